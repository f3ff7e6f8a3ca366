#pragma once
// A designer on the scripted backend, with helpers to place fields, run one command
// against a key script and read the screen; and a fresh working directory per test.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/platform/scripted_console.h"
#include "common/text_util.h"
#include "designer/designer.h"

namespace qf::test {

class TempDirectory {
public:
    TempDirectory() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "qf_designer_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        std::filesystem::current_path(path_);
    }
    ~TempDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

struct DesignerRig {
    ScriptedConsole console;
    Designer d{console};
    bool scriptRanOut = false;

    DesignerRig() {
        SetLimits(d.limits);
        d.Clear();
    }

    // Draws a field with F5 from (row, column); returns its number.
    int AddField(int row, int column, int length) {
        d.SetCursor(row, column);
        for (int i = 0; i < length; ++i) d.CreateOrExtendField();
        return d.FieldAt(row, column);
    }

    // Runs one designer command with these keys; a script that runs out stops it there.
    void Run(const std::function<void()>& command, const std::string& keys) {
        console.addKeys(keys);
        scriptRanOut = false;
        try {
            command();
        } catch (const ScriptExhausted&) {
            scriptRanOut = true;
        }
    }
    // F6 on the first cell of field n.
    void FieldForm(int n, const std::string& keys) {
        const FieldDef& f = d.fieldTable.slot(n);
        d.SetCursor(f.row, f.column);
        Run([this] { d.EditFieldDefinition(); }, keys);
    }

    std::string Text(int row, int from, int to) const { return RowText(console.video(), row, from, to); }
    std::string Message() const { return Trim(Text(25, 16, 59)); }
    struct CellPos { int row; int column; bool operator==(const CellPos&) const = default; };
    CellPos Cursor() const { return {console.video().cursorRow, console.video().cursorColumn}; }
};

}  // namespace qf::test
