#pragma once
// @ r,c SAY, @ r,c GET, CLEAR GETS and READ of dBASE III on the screen layer. Rows and
// columns are dBASE's (row 0-24, column 0-79: row 0 is the screen's first row). A GET
// shows its value in the enhanced attribute as soon as it is given; READ then edits the
// pending GETs in turn and hands back their values and the key that ended it.
//
// The keys of a READ: Left/Right (Ctrl+S/Ctrl+D) within a GET and on to the GET before
// or after, Home/End (Ctrl+A/Ctrl+F) to its start and past its last character, Ins
// (Ctrl+V) insert or overwrite, Del (Ctrl+G), Backspace, Ctrl+T the word to the right,
// Ctrl+Y the rest of the GET; Enter and Down (Ctrl+X) the next GET, Up (Ctrl+E) the one
// before. A memo's GET (showing "memo", or "MEMO" when it holds text) takes no typing:
// Ctrl+PgDn or Ctrl+Home there opens the memo editor over the whole screen
// (common/text_editor.h), whose Ctrl+W or Ctrl+End gives the GET the text, Esc keeps the
// memo as it was; the screen is put back after it. From the last GET Enter and Down,
// and from the first Up, end the READ, as do PgUp/PgDn (Ctrl+R/Ctrl+C), Ctrl+W and
// Ctrl+End (all keeping the values) and Esc (Ctrl+Q), which drops the changes of the GET
// it is typed in. Typing past the end of a GET goes on to the next one unless CONFIRM is
// on.
//
// A GET is checked when the cursor leaves it after a change: a date must exist ("Invalid
// date"), and a RANGE holds its bounds ("Range: lo - hi"). The message stands on row 0
// ending by column 79 and starting at most at column 60, the cursor after it, until the
// next key blanks it; the cursor goes back to the GET's start. "Ins" (or blanks, when
// insert mode is off) stands at column 60 of row 0 from the start of each READ.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/screen.h"
#include "runner/picture_template.h"
#include "runner/read_keys.h"
#include "runner/read_value.h"

namespace qf::runner {

// The SET commands a READ obeys, and the colours of SAY and GET.
struct ReadSettings {
    bool confirm = false;     // SET CONFIRM: a full GET waits for Enter
    bool bell = true;         // SET BELL: a full GET and a refused key ring
    bool scoreboard = true;   // messages and "Ins" on row 0
    bool intensity = true;    // SET INTENSITY: GETs in the enhanced attribute
    std::uint8_t standard = kBlankAttr;
    std::uint8_t enhanced = kReverseAttr;
};

struct GetRange {
    GetValue low;
    GetValue high;
};

struct PendingGet {
    int row = 0;
    int column = 0;
    std::string name;  // the variable or field, for the interpreter
    GetValue value;
    std::string picture;
    std::optional<GetRange> range;
};

struct ReadResult {
    int readKey = kReadKeyNone;  // READKEY(), with kReadKeyUpdated added when a value changed
    int lastKey = 0;             // INKEY() code of the key that ended the READ
    std::vector<PendingGet> gets;  // every GET with its value after the READ
    // UPDATED(): a GET's value differs from the one it started with.
    bool updated() const { return (readKey & kReadKeyUpdated) != 0; }
};

class GetList {
public:
    // The lifetime of `screen` must exceed that of the GetList.
    explicit GetList(Screen& screen) : screen_(screen) {}

    ReadSettings settings;

    // @ r,c SAY: the value through its picture in the standard attribute; the cursor is
    // left after it.
    void Say(int row, int column, const GetValue& value, const std::string& picture = "");
    // @ r,c GET: shown at once and pending until READ or CLEAR GETS.
    void Get(PendingGet get);
    // CLEAR GETS: the pending GETs are dropped; the screen keeps them as shown.
    void ClearGets() { gets_.clear(); }
    const std::vector<PendingGet>& pending() const { return gets_; }

    // READ: edits the pending GETs; returns at once when there is none. The GETs stay
    // pending afterwards only with `save` (READ SAVE).
    ReadResult Read(bool save = false);

private:
    class Session;
    void Show(int row, int column, const std::string& text, std::uint8_t attribute);
    Screen& screen_;
    std::vector<PendingGet> gets_;
    bool insert_ = false;  // Ins toggles it for this READ and the ones after
};

// The screen cell of a GET's position: dBASE's row and column counted from 0, carried on
// to the next row past column 79.
CellPosition GetCell(int row, int column, int position);

}  // namespace qf::runner
