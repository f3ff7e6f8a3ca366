#include "compiler/database.h"

#include <gtest/gtest.h>

#include "common/platform/runtime_error.h"
#include "common/xbase/ndx.h"
#include "compiler_test_support.h"
#include "tests/support/calendar_date.h"

namespace qf {
namespace {

using testing::Date;
using testing::Field;
using testing::Table;
using testing::Text;
using testing::Word;

TEST(DatabaseFile, TwoStoredFieldsAndACalculatedOne) {
    const FieldTable table = Table({Field("name", "F", "C", 20), Field("TOTAL", "C", "N", 8, 2),
                                    Field("PRICE", "0", "N", 8, 2)});
    const Bytes file = xbase::EncodeEmptyTable(DatabaseColumns(table), Date(1987, 3, 7), false);

    ASSERT_EQ(file.size(), 98u);
    EXPECT_EQ(file[0], 0x03);
    EXPECT_EQ(file[1], 87);
    EXPECT_EQ(file[2], 3);
    EXPECT_EQ(file[3], 7);
    EXPECT_EQ(Text(file, 4, 4), std::string(4, '\0'));
    EXPECT_EQ(Word(file, 8), 97);
    EXPECT_EQ(Word(file, 10), 29);
    EXPECT_EQ(Text(file, 12, 20), std::string(20, '\0'));

    // Descriptors: the name upper-cased and zero-filled to 11 bytes, type, length, decimals.
    EXPECT_EQ(Text(file, 32, 11), std::string("NAME") + std::string(7, '\0'));
    EXPECT_EQ(file[32 + 11], 'C');
    EXPECT_EQ(Text(file, 32 + 12, 4), std::string(4, '\0'));
    EXPECT_EQ(file[32 + 16], 20);
    EXPECT_EQ(file[32 + 17], 0);
    EXPECT_EQ(Text(file, 32 + 18, 14), std::string(14, '\0'));
    EXPECT_EQ(Text(file, 64, 11), std::string("PRICE") + std::string(6, '\0'));
    EXPECT_EQ(file[64 + 11], 'N');
    EXPECT_EQ(file[64 + 16], 8);
    EXPECT_EQ(file[64 + 17], 2);

    // The header's end mark, then the end-of-file mark and nothing more.
    EXPECT_EQ(file[96], 0x0D);
    EXPECT_EQ(file[97], 0x1A);
}

// A reader that counts records from the file's size finds none, however short a record.
TEST(DatabaseFile, EndsRightAfterTheHeader) {
    const std::vector<DatabaseColumn> columns{{"A", 'C', 1, 0}, {"B", 'L', 1, 0}, {"C", 'N', 3, 0}};
    for (std::size_t count = 0; count <= columns.size(); ++count) {
        const std::vector<DatabaseColumn> some(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(count));
        const Bytes file = xbase::EncodeEmptyTable(some, Date(1987, 1, 1), false);
        const std::size_t headerLength = 32 * (count + 1) + 1;
        SCOPED_TRACE(count);
        ASSERT_EQ(file.size(), headerLength + 1);
        EXPECT_EQ(static_cast<std::size_t>(Word(file, 8)), headerLength);
        EXPECT_EQ(file[headerLength - 1], 0x0D);
        EXPECT_EQ(file[headerLength], 0x1A);
    }
}

TEST(DatabaseFile, ColumnsFollowTheFieldTable) {
    const FieldTable table = Table({Field("NOTES", "F", "M", 40, 3), Field("SHOWN", "D", "C", 5),
                                    Field("KEY", "2", "D", 8), Field("CALC", "C", "N", 4)});
    const std::vector<DatabaseColumn> expected{
        {"NOTES", 'M', 10, 3},  // memo: always 10 long, decimals as stored
        {"SHOWN", 'C', 5, 0},   // a Display field is stored like a File field
        {"KEY", 'D', 8, 0},
    };
    EXPECT_EQ(DatabaseColumns(table), expected);
}

TEST(DatabaseFile, MemoMarkAndDecimalsLowByte) {
    const Bytes file = xbase::EncodeEmptyTable({{"NOTES", 'm', 10, 0}, {"N", 'N', 5, 0}}, Date(2026, 12, 20), true);
    EXPECT_EQ(file[0], 0x83);
    EXPECT_EQ(file[1], 126);
    EXPECT_EQ(file[32 + 11], 'M');

    FieldTable table = Table({Field("BIG", "F", "N", 10, 0x0102)});
    EXPECT_EQ(DatabaseColumns(table).front().decimals, 2);
}

TEST(DatabaseFile, EmptyMemoFile) {
    const Bytes memo = xbase::EmptyMemoFile();
    ASSERT_EQ(memo.size(), 512u);
    EXPECT_EQ(memo[0], 0x01);
    EXPECT_EQ(std::count(memo.begin() + 1, memo.end(), 0), 511);
}

class BuildDatabaseTest : public ::testing::Test {
protected:
    BuildDatabaseTest() {
        c.system.files[0].databaseName = "CUSTOMER";
        c.system.files[0].indexName = "CUSTIDX ";
        c.fields = Table({Field("NAME", "F", "C", 20), Field("NOTES", "F", "M", 10)});
        c.hasMemo = true;
        c.report = [this](const std::string& text) { listing += text; };
    }
    testing::ScratchDir dir;
    Compilation c;
    std::string listing;
};

TEST_F(BuildDatabaseTest, KeepsAnExistingDatabaseUnlessReplaced) {
    testing::ScratchDir::Write("CUSTOMER.DBF", "old database");
    testing::ScratchDir::Write("CUSTOMER.DBT", "old memos");
    testing::ScratchDir::Write("CUSTIDX.NDX", "old index");
    BuildDatabase(c, Date(1987, 1, 1));
    EXPECT_EQ(listing, "Creating database CUSTOMER\nUsing existing database\n");
    EXPECT_EQ(testing::ScratchDir::Read("CUSTOMER.DBF"), "old database");
    EXPECT_EQ(testing::ScratchDir::Read("CUSTOMER.DBT"), "old memos");
    EXPECT_EQ(testing::ScratchDir::Read("CUSTIDX.NDX"), "old index");
    EXPECT_EQ(c.replace, 'N');
}

TEST_F(BuildDatabaseTest, BuildsAMissingDatabaseAndDeletesTheApplicationsIndex) {
    testing::ScratchDir::Write("CUSTIDX.NDX", "stale index");
    testing::ScratchDir::Write("CUSTOMER.NDX", "another file");
    BuildDatabase(c, Date(1987, 1, 1));
    EXPECT_EQ(listing,
              "Creating database CUSTOMER\n"
              "Building new database CUSTOMER.DBF\n"
              "Old index deleted\n"
              "Building memo file CUSTOMER.DBT\n");
    EXPECT_EQ(c.replace, 'Y');
    EXPECT_FALSE(std::filesystem::exists("CUSTIDX.NDX"));
    EXPECT_TRUE(std::filesystem::exists("CUSTOMER.NDX"));
    const Bytes dbf = xbase::EncodeEmptyTable(DatabaseColumns(c.fields), Date(1987, 1, 1), true);
    EXPECT_EQ(testing::ScratchDir::Read("CUSTOMER.DBF"), std::string(dbf.begin(), dbf.end()));
    EXPECT_EQ(testing::ScratchDir::Read("CUSTOMER.DBT"), std::string(1, '\x01') + std::string(511, '\0'));
}

TEST_F(BuildDatabaseTest, ReplacesUnderTheOutputPath) {
    std::filesystem::create_directory("out");
    c.params.outputPath = "OUT\\";
    c.replace = 'Y';
    c.system.files[0].databaseName = "CUST    ";
    c.system.files[0].indexName = "";  // the database name names the index then
    testing::ScratchDir::Write("CUST.NDX", "index");
    testing::ScratchDir::Write("out/CUST.DBF", "old database");
    BuildDatabase(c, Date(1987, 1, 1));
    EXPECT_EQ(listing,
              "Creating database CUST    \n"
              "Building new database CUST.DBF\n"
              "Old index deleted\n"
              "Building memo file CUST.DBT\n");
    EXPECT_EQ(std::filesystem::file_size("out/CUST.DBF"), 32u * 3 + 2);
    EXPECT_EQ(std::filesystem::file_size("out/CUST.DBT"), 512u);
    EXPECT_FALSE(std::filesystem::exists("CUST.NDX"));
}

TEST_F(BuildDatabaseTest, DatabaseThatCannotBeWrittenEndsTheProgram) {
    c.params.outputPath = "NOSUCH\\";
    try {
        BuildDatabase(c, Date(1987, 1, 1));
        ADD_FAILURE() << "no run-time error";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.report(), "Runtime error 3 at write NOSUCH\\CUSTOMER.DBF.");
    }
    // The memo file that could not be written either was passed over in silence; there
    // was no old index to speak of.
    EXPECT_EQ(listing,
              "Creating database CUSTOMER\n"
              "Building new database CUSTOMER.DBF\n"
              "Building memo file CUSTOMER.DBT\n");
}

TEST_F(BuildDatabaseTest, DatabaseThatCannotBeReplacedKeepsItsMemos) {
    testing::ScratchDir::Write("CUSTOMER.DBF", "old database");
    testing::ScratchDir::Write("CUSTOMER.DBT", "old memos");
    std::filesystem::permissions("CUSTOMER.DBF", std::filesystem::perms::owner_read);
    c.replace = 'Y';
    try {
        BuildDatabase(c, Date(1987, 1, 1));
        ADD_FAILURE() << "no run-time error";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.report(), "Runtime error 5 at write CUSTOMER.DBF.");
    }
    EXPECT_EQ(testing::ScratchDir::Read("CUSTOMER.DBF"), "old database");
    EXPECT_EQ(testing::ScratchDir::Read("CUSTOMER.DBT"), "old memos");
}

TEST_F(BuildDatabaseTest, NoIndexToDeleteAndNoMemo) {
    c.fields = Table({Field("NAME", "F", "C", 20)});
    c.hasMemo = false;
    BuildDatabase(c, Date(1987, 1, 1));
    EXPECT_EQ(listing,
              "Creating database CUSTOMER\n"
              "Building new database CUSTOMER.DBF\n");
    EXPECT_EQ(testing::ScratchDir::Entries(), std::vector<std::string>{"CUSTOMER.DBF"});
}

// An existing database is kept with its index while the index holds the key the
// application builds; one of another key (the key fields changed, or a date keyed by
// its two-digit year before) goes, so that the application builds it again.
TEST_F(BuildDatabaseTest, KeepsTheIndexOfAnExistingDatabaseOnlyWhenItHoldsTheKey) {
    const struct {
        const char* stored;  // the index's key expression; nullptr: a file that is no index
        bool deleted;
    } cases[] = {
        {"NAME+STR(YEAR(BORN)*10000+MONTH(BORN)*100+DAY(BORN),8)", false},
        {"name+str(year(born)*10000+month(born)*100+day(born),8)", false},
        {"NAME+SUBSTR(DTOC(BORN),7,2)+SUBSTR(DTOC(BORN),1,2)+SUBSTR(DTOC(BORN),4,2)", true},
        {"NAME", true},
        {nullptr, false},
    };
    c.fields = Table({Field("NAME", "0", "C", 20), Field("BORN", "1", "D", 8), Field("NOTES", "F", "M", 10)});
    c.fields.hasKeyFields = true;
    c.fields.highestKeyDigit = '1';
    c.fields.keyFieldNames[0] = c.fields.slot(1).fieldName;
    c.fields.keyFieldNames[1] = c.fields.slot(2).fieldName;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.stored ? test.stored : "no index");
        testing::ScratchDir dir;
        testing::ScratchDir::Write("CUSTOMER.DBF", "old database");
        const Bytes header = xbase::EncodeIndexHeader(
            xbase::NewIndexHeader(test.stored ? test.stored : "", xbase::KeyType::Character, 28));
        const std::string index = test.stored ? std::string(header.begin(), header.end()) : "old index";
        testing::ScratchDir::Write("CUSTIDX.NDX", index);
        listing.clear();
        BuildDatabase(c, Date(1987, 1, 1));
        EXPECT_EQ(listing, std::string("Creating database CUSTOMER\nUsing existing database\n") +
                               (test.deleted ? "Old index deleted\n" : ""));
        EXPECT_EQ(std::filesystem::exists("CUSTIDX.NDX"), !test.deleted);
        if (!test.deleted) {
            EXPECT_EQ(testing::ScratchDir::Read("CUSTIDX.NDX"), index);
        }
        EXPECT_EQ(testing::ScratchDir::Read("CUSTOMER.DBF"), "old database");
    }
}

}  // namespace
}  // namespace qf
