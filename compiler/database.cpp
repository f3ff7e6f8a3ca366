#include "compiler/database.h"

#include "common/text_util.h"
#include "common/xbase/ndx.h"
#include "compiler/generators.h"

namespace qf {

namespace {

// An index kept from an earlier compile whose key is not the one IND now builds (other
// key fields, or dates keyed by a two-digit year) would order and find by the old key:
// it is deleted, and the application builds it again on its first run.
void DeleteIndexOfAnotherKey(Compilation& c) {
    if (!c.indexed()) return;
    const FileDef& file = c.file();
    const std::string index = (Trim(file.indexName).empty() ? Trim(file.databaseName) : Trim(file.indexName)) + ".NDX";
    const std::optional<Bytes> bytes = ReadFileBytes(index);
    if (!bytes) return;
    std::string stored;
    try {
        stored = xbase::DecodeIndexHeader(*bytes).expression;
    } catch (const xbase::FormatError&) {
        return;  // not an index this compile can read: left as it is
    }
    if (ToUpper(Trim(stored)) == ToUpper(BuildKeyExpressions(c.fields).key)) return;
    if (!FileDeletable(index)) return;
    c.report("Old index deleted\n");
    // With the compile's other files, so that a compile that stops keeps the old index.
    if (c.files)
        c.files->Delete(index);
    else
        DeleteFile(index);
}

}  // namespace

bool HasColumn(const FieldDef& field) { return field.origin != "C"; }

DatabaseColumn ColumnOf(const FieldDef& field) {
    DatabaseColumn column;
    column.name = Trim(field.fieldName).substr(0, 10);
    column.type = field.fieldType.empty() ? ' ' : field.fieldType[0];
    column.length = column.type == 'M' ? 10 : field.length;
    column.decimals = static_cast<std::uint8_t>(field.decimals & 0xFF);
    return column;
}

std::vector<DatabaseColumn> DatabaseColumns(const FieldTable& fields) {
    std::vector<DatabaseColumn> columns;
    for (int n = 1; n <= fields.fieldCount; ++n)
        if (HasColumn(fields.slot(n))) columns.push_back(ColumnOf(fields.slot(n)));
    return columns;
}

void BuildDatabase(Compilation& c, const std::tm& today) {
    const FileDef& file = c.file();
    const std::string baseName = Trim(file.databaseName);
    c.report("Creating database " + file.databaseName.str() + "\n");

    const auto columns = DatabaseColumns(c.fields);
    const std::string databaseFile = baseName + ".DBF";
    const std::string databasePath = c.params.outputPath.str() + databaseFile;
    if (!FileExists(databasePath)) c.replace = 'Y';
    if (c.replace != 'Y') {
        c.report("Using existing database\n");
        DeleteIndexOfAnotherKey(c);
        return;
    }

    c.report("Building new database " + databaseFile + "\n");
    FileReplacement ownFiles;
    FileReplacement& files = c.files ? *c.files : ownFiles;
    // The application opens, and rebuilds when it is missing, the index of its index
    // name; a stale one of that name would be opened with the new, empty database.
    const std::string indexBase = Trim(file.indexName).empty() ? baseName : Trim(file.indexName);
    const std::string indexFile = indexBase + ".NDX";
    if (FileExists(indexFile)) {
        const bool deletable = FileDeletable(indexFile);
        c.report(deletable ? "Old index deleted\n" : "Cannot delete old index\n");
        if (deletable) files.Delete(indexFile);
    }

    const std::string memoFile = baseName + ".DBT";
    if (c.hasMemo) c.report("Building memo file " + memoFile + "\n");
    // A database that cannot be written stops the set: the old one keeps its memos.
    files.Replace(databasePath, xbase::EncodeEmptyTable(columns, today, c.hasMemo), FileLocation("write", databasePath));
    // A memo file that cannot be written does not stop the compilation.
    if (c.hasMemo) files.ReplaceIfPossible(c.params.outputPath.str() + memoFile, xbase::EmptyMemoFile());
    if (!c.files) ownFiles.Commit();
}

}  // namespace qf
