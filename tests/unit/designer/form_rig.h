#pragma once
// A designer on the scripted backend, with helpers to place fields, run one command
// against a key script and read the screen.
#include <deque>
#include <functional>
#include <string>

#include "common/platform/scripted_console.h"
#include "common/text_util.h"
#include "designer/designer.h"

namespace qf::testing {

// A scripted console that, when its keys run out, runs the next probe (checks made in
// the middle of a command) and takes the keys it returns.
class ProbingConsole : public ScriptedConsole {
public:
    std::deque<std::function<std::string()>> probes;
    int endRow = 0, endColumn = 0;  // the cursor when the keys ran out
    Key readKey() override {
        while (keysLeft() == 0 && !probes.empty()) {
            auto probe = std::move(probes.front());
            probes.pop_front();
            addKeys(probe());
        }
        if (keysLeft() == 0) {
            endRow = video().cursorRow;
            endColumn = video().cursorColumn;
        }
        return ScriptedConsole::readKey();
    }
};

struct DesignerRig {
    ProbingConsole console;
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
    // Checks to make when the keys given so far are used up; returns the keys after them.
    void Then(std::function<std::string()> probe) { console.probes.push_back(std::move(probe)); }

    // F6 on the first cell of field n.
    void FieldForm(int n, const std::string& keys) {
        const FieldDef& f = d.fieldTable.slot(n);
        d.SetCursor(f.row, f.column);
        Run([this] { d.EditFieldDefinition(); }, keys);
    }

    std::string Text(int row, int from, int to) const { return RowText(console.video(), row, from, to); }
    std::string Message() const { return Trim(Text(25, 16, 59)); }
    // Where the cursor waited when the script ran out, else where it is now.
    CellPosition Cursor() const {
        if (scriptRanOut) return {console.endRow, console.endColumn};
        return {console.video().cursorRow, console.video().cursorColumn};
    }
};

}  // namespace qf::testing
