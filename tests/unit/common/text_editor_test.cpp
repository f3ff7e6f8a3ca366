// The full-screen text editor on the scripted backend: the text each editing key leaves,
// word wrap on the screen, paging through a text longer than the screen, the limit, and
// the screen put back as it was.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "common/platform/dos_keys.h"
#include "common/platform/scripted_console.h"
#include "common/text_editor.h"

namespace qf {
namespace {

class TextEditorTest : public ::testing::Test {
protected:
    ScriptedConsole console;
    Screen screen{console};
    TextEditorSettings settings;
    bool insert = true;

    // The keys, then Ctrl+W: the text kept.
    std::optional<std::string> Edit(const std::string& text, const std::string& keys, bool save = true) {
        console.addKeys(keys);
        if (save) console.addKeys("{C-w}");
        return EditText(screen, text, settings, insert);
    }
    // What the editor showed on a row of the screen (1-25) as the last key was read.
    std::string Row(int row) const { return RowText(console.video(), row); }
};

TEST_F(TextEditorTest, EditingKeys) {
    struct Case {
        const char* name;
        const char* text;
        const char* keys;
        bool insert;
        const char* kept;
    };
    const Case cases[] = {
        {"typing into an empty text", "", "Keep dry", true, "Keep dry"},
        {"insert mode pushes the rest on", "Keep dry", "{C-d}{C-d}{C-d}{C-d}{C-d}very ", true, "Keep very dry"},
        {"overwrite mode types over", "Keep dry", "{C-d}{C-d}{C-d}{C-d}{C-d}wet", false, "Keep wet"},
        {"overwrite mode adds at the end", "ab", "{End}cd", false, "abcd"},
        {"Ins toggles to overwrite", "abc", "{Ins}X", true, "Xbc"},
        {"Ctrl+V toggles to insert", "abc", "{C-v}X", false, "Xabc"},
        {"Del deletes under the cursor", "abc", "{Del}", true, "bc"},
        {"Ctrl+G too", "abc", "{Right}{C-g}", true, "ac"},
        {"Del at a line end joins the next", "ab\r\ncd", "{Right}{Right}{Del}", true, "abcd"},
        {"Backspace deletes before the cursor", "abc", "{Right}{Right}{BS}", true, "ac"},
        {"Backspace at a line start joins the one before", "ab\r\ncd", "{Down}{BS}", true, "abcd"},
        {"Backspace at the text's start does nothing", "ab", "{BS}", true, "ab"},
        {"Enter breaks the line in insert mode", "abcd", "{Right}{Right}{Enter}", true, "ab\r\ncd"},
        {"Enter goes to the next line when overwriting", "ab\r\ncd", "{Right}{Enter}X", false, "ab\r\nXd"},
        {"Enter past the last line starts one", "ab", "{Enter}cd", false, "ab\r\ncd"},
        {"Ctrl+N breaks the line, the cursor stays", "abcd", "{Right}{Right}{C-n}X", true, "abX\r\ncd"},
        // The column typed to is kept through the shorter line between.
        {"Up and Down keep the column", "abcd\r\nxy\r\nefgh", "{Right}{Right}{Right}{Down}{Down}Z{Up}{Up}W", true,
         "abcdW\r\nxy\r\nefgZh"},
        {"Ctrl+X and Ctrl+E as Down and Up", "ab\r\ncd", "{C-x}1{C-e}2", true, "a2b\r\n1cd"},
        {"Left at a line start goes to the end before", "ab\r\ncd", "{Down}{Left}X", true, "abX\r\ncd"},
        {"Right at a line end goes to the next start", "ab\r\ncd", "{End}{Right}X", true, "ab\r\nXcd"},
        {"Home and End go by words", "one two three", "{End}{End}X{Home}Y", true, "one two YXthree"},
        {"Ctrl+Left and Ctrl+Right the ends of the line", "one two", "{C-Right}X{C-Left}Y", true, "Yone twoX"},
        {"Ctrl+T deletes the word to the right", "one two three", "{End}{C-t}", true, "one three"},
        {"Ctrl+Y deletes the line", "one\r\ntwo\r\nthree", "{Down}{C-y}", true, "one\r\nthree"},
        {"Ctrl+Y on the only line empties it", "one", "{C-y}X", true, "X"},
        {"blank lines at the end are dropped", "ab", "{C-Right}{Enter}{Enter}  ", true, "ab"},
        {"a text of blanks alone is empty", "ab", "{Del}{Del}   ", true, ""},
        {"a soft return only wraps", "one \x8d\ntwo", "{C-Right}X", true, "one twoX"},
        {"a lone line feed ends a line", "one\ntwo", "{Down}X", true, "one\r\nXtwo"},
    };
    for (const Case& c : cases) {
        insert = c.insert;
        EXPECT_EQ(Edit(c.text, c.keys), std::optional<std::string>(c.kept)) << c.name;
        EXPECT_EQ(console.keysLeft(), 0u) << c.name;
    }
}

TEST_F(TextEditorTest, CtrlEndKeepsTheTextEscAndCtrlQDropIt) {
    console.addKeys("abc");
    console.addKey(CtrlEndKey());
    EXPECT_EQ(EditText(screen, "", settings, insert), std::optional<std::string>("abc"));
    EXPECT_EQ(Edit("old", "new{Esc}", false), std::nullopt);
    EXPECT_EQ(Edit("old", "new{C-q}", false), std::nullopt);
}

TEST_F(TextEditorTest, TheScreenShowsTheLinesWrappedWithTitleAndIns) {
    settings.lineWidth = 20;
    settings.title = "Edit: NOTES";
    // Keys read while the editor draws: the rows are looked at through a console that
    // takes a picture at the last key.
    class Snapshot : public ScriptedConsole {
    public:
        Key readKey() override {
            if (keysLeft() == 1) rows = {RowText(video(), 1), RowText(video(), 2), RowText(video(), 3),
                                         RowText(video(), 4)};
            if (keysLeft() == 1) cursor = {video().cursorRow, video().cursorColumn};
            return ScriptedConsole::readKey();
        }
        std::vector<std::string> rows;
        std::pair<int, int> cursor;
    } snapshot;
    Screen shown(snapshot);
    // Four words of four letters and a blank fill the line of 20; the fifth word goes on
    // to the next line. The text keeps one paragraph: the wrap is only the screen's.
    snapshot.addKeys("aaaa bbbb cccc dddd eeee ffff{Enter}xxxxxxxxxxxxxxxxxxxxxxxyy{C-w}");
    insert = true;
    EXPECT_EQ(EditText(shown, "", settings, insert),
              std::optional<std::string>("aaaa bbbb cccc dddd eeee ffff\r\nxxxxxxxxxxxxxxxxxxxxxxxyy"));
    const auto padded = [](std::string text) {
        text.resize(80, ' ');
        return text;
    };
    std::string top = padded("Edit: NOTES");
    top.replace(60, 3, "Ins");
    EXPECT_EQ(snapshot.rows[0], top);
    EXPECT_EQ(snapshot.rows[1], padded("aaaa bbbb cccc dddd "));
    EXPECT_EQ(snapshot.rows[2], padded("eeee ffff"));
    EXPECT_EQ(snapshot.rows[3], padded("xxxxxxxxxxxxxxxxxxxx"));  // a word longer than the line breaks at its width
    EXPECT_EQ(snapshot.cursor, (std::pair<int, int>{5, 6}));
}

TEST_F(TextEditorTest, PgUpAndPgDnPageThroughALongText) {
    std::string text;
    for (int line = 1; line <= 60; ++line) text += (line > 1 ? "\r\n" : "") + ("line " + std::to_string(line));
    class Rows : public ScriptedConsole {
    public:
        Key readKey() override {
            if (keysLeft() > 0) {
                second.push_back(RowText(video(), 2, 1, 10));
                cursorRow.push_back(video().cursorRow);
            }
            return ScriptedConsole::readKey();
        }
        std::vector<std::string> second;
        std::vector<int> cursorRow;
    } rows;
    Screen shown(rows);
    rows.addKeys("{PgDn}{PgDn}{PgDn}{PgUp}{C-r}{C-c}X{C-w}");
    const auto kept = EditText(shown, text, settings, insert);
    ASSERT_TRUE(kept);
    // The first line shown: 1, then a screenful (24 lines) on each time, held at the
    // last screenful; the cursor keeps its row until the end of the text.
    const std::vector<std::string> tops{"line 1    ", "line 25   ", "line 37   ", "line 37   ",
                                        "line 13   ", "line 1    ", "line 25   "};
    for (std::size_t i = 0; i < tops.size(); ++i) EXPECT_EQ(rows.second.at(i), tops[i]) << "key " << i;
    EXPECT_EQ(rows.cursorRow.at(2), 2 + 48 - 36);  // line 49 on the third screen
    EXPECT_EQ(rows.cursorRow.at(3), 2 + 59 - 36);  // then the last line
    EXPECT_NE(kept->find("\r\nXline 36\r\n"), std::string::npos);
}

TEST_F(TextEditorTest, HoldsFiveThousandCharactersAndRefusesPastTheLimit) {
    std::string keys(6000, 'w');
    for (std::size_t i = 7; i < keys.size(); i += 8) keys[i] = ' ';
    auto kept = Edit("", keys);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, keys);
    EXPECT_TRUE(console.bells.empty());

    settings.limit = 10;
    kept = Edit("", "abcdefgh{Enter}ij");
    EXPECT_EQ(kept, std::optional<std::string>("abcdefgh"));
    EXPECT_EQ(console.bells.size(), 2u);
}

TEST_F(TextEditorTest, PutsBackEveryCellAndTheCursor) {
    for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
            screen.WriteCell(row, column, static_cast<std::uint8_t>('A' + (row + column) % 26),
                             static_cast<std::uint16_t>((row * 7 + column) % 128));
    screen.SetCursor(7, 33);
    const VideoBuffer before = console.video();
    Edit("some text", "more{Enter}and more");
    for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            ASSERT_EQ(console.video().at(row, column).character, before.at(row, column).character) << row << "," << column;
            ASSERT_EQ(console.video().at(row, column).attribute, before.at(row, column).attribute) << row << "," << column;
        }
    EXPECT_EQ(screen.cursorRow(), 7);
    EXPECT_EQ(screen.cursorColumn(), 33);
}

// Any keys on narrow lines: nothing breaks, the text stays within its limit, and a text
// kept comes back the same when it is edited again with no key.
TEST_F(TextEditorTest, RandomKeysKeepTheTextWhole) {
    const char* pool[] = {"a", "b", " ", " ", "xyz ", "{Enter}", "{C-n}", "{Left}", "{Right}", "{Up}", "{Down}",
                          "{Home}", "{End}", "{C-Left}", "{C-Right}", "{PgUp}", "{PgDn}", "{Ins}", "{Del}", "{BS}",
                          "{C-t}", "{C-y}", "{F1}", "{Tab}"};
    std::mt19937 random(1986);
    settings.lineWidth = 7;
    settings.limit = 300;
    std::string text = "one two three four\r\nfive";
    for (int round = 0; round < 300; ++round) {
        std::string keys;
        for (int k = 0; k < 40; ++k) keys += pool[random() % std::size(pool)];
        const auto kept = Edit(text, keys);
        ASSERT_TRUE(kept) << keys;
        EXPECT_LE(kept->size(), settings.limit) << keys;
        EXPECT_GE(screen.cursorRow(), 1);
        EXPECT_EQ(Edit(*kept, ""), kept) << keys;
        if (round % 2 == 0) text = *kept;
    }
}

}  // namespace
}  // namespace qf
