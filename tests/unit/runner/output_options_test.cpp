// Options R, L, M and S of the generated example run by qfrun on the scripted backend:
// the files they write read back byte for byte, and the screens they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_rig.h"
#include "common/text_util.h"
#include "common/xbase/dbf.h"
#include "tests/support/scratch_dir.h"

namespace qf::runner {
namespace {

using testing::CompileExample;
using testing::KeysThenStop;
using testing::RunApplication;
using testing::ScratchDir;

// Three members, in the order of the index (last name) as appended. Their first names
// differ in case, so that sorting on them with and without case gives other orders.
struct Member {
    const char *memno, *lname, *fname, *klass, *paid, *balance;
    bool active;
};
const Member kMembers[] = {
    {"00001", "ADAMS", "bob", "S", "20.00", "25.00", true},
    {"00002", "BAKER", "ANN", "J", "10.00", "15.00", false},
    {"00003", "CRUZ", "Carl", "A", "0.00", "60.00", true},
};

void AddMembers() {
    auto table = xbase::Table::Open("MEMBERS.DBF");
    for (const Member& m : kMembers) {
        const std::uint32_t r = table->appendBlank();
        for (const auto& [field, text] :
             {std::pair{"MEMNO", m.memno}, {"JOINED", "19870307"}, {"ACTIVE", m.active ? "T" : "F"},
              {"LNAME", m.lname}, {"FNAME", m.fname}, {"STREET", "1 MAIN ST"}, {"CITY", "Napa"}, {"STATE", "CA"},
              {"ZIP", "94558-0001"}, {"PHONE", "(707)555-0101"}, {"CLASS", m.klass}, {"PAID", m.paid},
              {"BALANCE", m.balance}})
            table->replace(r, *table->fieldIndex(field), text);
    }
}

// A member's line of the mail-merge data: every value in quotes, the dues calculated
// from the class, and the line end.
std::string MergeLine(const Member& m) {
    const std::string dues = std::string(m.klass) == "S" ? "45.00" : std::string(m.klass) == "J" ? "25.00" : "60.00";
    const auto number = [](const std::string& text) { return std::string(7 - text.size(), ' ') + text; };
    std::string line;
    for (const std::string& value :
         {std::string(m.memno), std::string("03/07/87"), std::string(m.active ? "TRUE" : "FALSE"), std::string(m.lname),
          std::string(m.fname), std::string("1 MAIN ST"), std::string("Napa"), std::string("CA"),
          std::string("94558-0001"), std::string("(707)555-0101"), std::string(m.klass), number(dues), number(m.paid),
          number(m.balance)})
        line += (line.empty() ? "\"" : ",\"") + value + "\"";
    return line + "\r\n";
}

const std::string kMergeNames = "MEMNO,JOINED,ACTIVE,LNAME,FNAME,STREET,CITY,STATE,ZIP,PHONE,CLASS,DUES,PAID,BALANCE";

// The main menu, then KEYS; the run ends on Q back on the menu.
void RunFromTheMenu(const std::string& keys) {
    KeysThenStop console(keys + "Q");
    EXPECT_EQ(RunApplication(console, "MEMBERS"), 0);
}

// The mail merge with NOSORT: no empty first line or record, no comma after the last
// value, every line ended (and the file by ^Z, as dBASE III closes it). The notes, a
// memo, are neither written nor named.
TEST(OutputOptions, MailMergeFilesAsTheWordProcessorsReadThem) {
    ScratchDir dir;
    CompileExample("DB3");
    AddMembers();
    RunFromTheMenu("M{Enter}NOSORT{Enter}{Enter}{Enter}");
    RunFromTheMenu("MMMWORD{Enter}NOSORT{Enter}MSWORD{C-y}{Enter}{Enter}");
    std::string records;
    for (const Member& m : kMembers) records += MergeLine(m);
    EXPECT_EQ(ScratchDir::Read("MMWORK.DOC"), ".OP\r\n.DF MMWORK.DAT\r\n.RV " + kMergeNames + "\r\n\x1a");
    EXPECT_EQ(ScratchDir::Read("MMWORK.DAT"), records + "\x1a");
    EXPECT_EQ(ScratchDir::Read("MMWORD.DOC"), kMergeNames + "\r\n" + records + "\x1a");
}

// A sort name whose field is sorted with C: the case of the first names is ignored.
TEST(OutputOptions, SortOrderCIgnoresCase) {
    ScratchDir dir;
    CompileExample("DB3");
    AddMembers();
    // S, A: the name, the work file, the form and the criterion as offered, FNAME with C;
    // saved, back to the menu.
    RunFromTheMenu("SABYFIRST{Enter}{Enter}{Enter}{Enter}FNAME{Enter}C{PgDn}SQ");
    const auto selection = xbase::Table::Open("VAVERE.DBF");
    ASSERT_EQ(selection->recordCount(), 1u);
    EXPECT_EQ(selection->fieldText(1, *selection->fieldIndex("SORTF1")), "FNAME     ");
    EXPECT_EQ(selection->fieldText(1, *selection->fieldIndex("SORTO1")), "C");

    RunFromTheMenu("M{Enter}BYFIRST{Enter}{Enter}{Enter}");
    // ANN, bob, Carl: BAKER, ADAMS, CRUZ (with case, Carl would come before bob).
    EXPECT_EQ(ScratchDir::Read("MMWORK.DAT"), MergeLine(kMembers[1]) + MergeLine(kMembers[0]) + MergeLine(kMembers[2]) + "\x1a");
}

// The form names the three orders; another is refused with them.
TEST(OutputOptions, SortOrderOtherThanACDIsRefused) {
    ScratchDir dir;
    CompileExample("DB3");
    KeysThenStop console("SABYFIRST{Enter}{Enter}{Enter}{Enter}FNAME{Enter}X{PgDn}S");
    EXPECT_EQ(RunApplication(console, "MEMBERS"), -1);
    EXPECT_EQ(RowText(console.video(), 11),
              PadRight("  Sort Fields, each with A (ascending), D (descending) or C (ignoring case):", 80));
    EXPECT_EQ(RowText(console.video(), 25),
              PadRight("The order of FNAME is A (ascending), D (descending) or C (ignoring case)", 80));
}

// The text as a file REPORT FORM or LABEL FORM writes, as lines without their ends.
std::vector<std::string> FileLines(const std::string& name) {
    std::string text = ScratchDir::Read(name);
    if (!text.empty() && text.back() == '\x1a') text.pop_back();
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// NOSORT leaves the form entry at the system's own form, which Enter prints; a report
// on the console starts on a cleared screen, its first line at the top.
TEST(OutputOptions, NosortPrintsTheSystemsFormAndTheConsoleReportStartsAtTheTop) {
    ScratchDir dir;
    CompileExample("DB3");
    AddMembers();
    const std::string toTheForm = "R{Enter}{Enter}{Enter}{Enter}NOSORT{Enter}";
    KeysThenStop form(toTheForm);
    EXPECT_EQ(RunApplication(form, "MEMBERS"), -1);
    EXPECT_EQ(RowText(form.video(), 17, 14, 21), "MEMBERS ");
    // Enter on the form and the criterion: the report, waiting for a key.
    KeysThenStop console(toTheForm + "{Enter}{Enter}");
    EXPECT_EQ(RunApplication(console, "MEMBERS"), -1);

    KeysThenStop printed;
    ScratchDir::Write("PRINT.PRG", "USE MEMBERS\r\nREPORT FORM MEMBERS TO FILE REPORT\r\n");
    ASSERT_EQ(RunApplication(printed, "PRINT"), 0);
    const std::vector<std::string> report = FileLines("REPORT.TXT");
    ASSERT_GT(report.size(), 5u);
    ASSERT_LT(report.size(), 24u);
    for (std::size_t k = 0; k < report.size(); ++k)
        EXPECT_EQ(RowText(console.video(), static_cast<int>(k) + 1), PadRight(report[k], 80)) << "row " << k + 1;
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(RowText(console.video(), row).find("PLEASE WAIT"), std::string::npos) << "row " << row;

    // Labels to a disk file: printer no, console no, disk yes, the file, NOSORT, the form.
    RunFromTheMenu("L{Enter}NYLABELS.TXT{Enter}NOSORT{Enter}{Enter}{Enter}");
    ScratchDir::Write("PRINT.PRG", "USE MEMBERS\r\nLABEL FORM MEMBERS TO FILE EXPECTED\r\n");
    ASSERT_EQ(RunApplication(printed, "PRINT"), 0);
    EXPECT_EQ(FileLines("LABELS.TXT"), FileLines("EXPECTED.TXT"));
    EXPECT_NE(ScratchDir::Read("LABELS.TXT").find("ADAMS"), std::string::npos);
}

}  // namespace
}  // namespace qf::runner
