#include "runner/user_interface.h"

namespace qf::runner {

void RecordingInterface::say(int row, int column, const Value& value, const std::string& picture, bool toPrinter) {
    std::string line = (toPrinter ? "PRINT " : "SAY ") + std::to_string(row) + "," + std::to_string(column) + " " +
                       DisplayText(value);
    if (!picture.empty()) line += " PICTURE " + picture;
    log.push_back(line);
    row_ = row;
    column_ = column + static_cast<int>(DisplayText(value).size());
}

void RecordingInterface::showGet(const GetField& get) {
    log.push_back("GET " + std::to_string(get.row) + "," + std::to_string(get.column) + " " + get.name + " " +
                  DisplayText(get.value));
}

void RecordingInterface::read(std::vector<GetField>& gets) {
    log.push_back("READ " + std::to_string(gets.size()));
    if (!reads.empty()) {
        auto edit = std::move(reads.front());
        reads.pop_front();
        edit(gets);
    }
}

void RecordingInterface::clearScreen() {
    log.push_back("CLEAR");
    row_ = column_ = 0;
}

void RecordingInterface::clearFrom(int row, int column, bool toEndOfScreen) {
    log.push_back((toEndOfScreen ? "CLEAR " : "CLEAR LINE ") + std::to_string(row) + "," + std::to_string(column));
}

void RecordingInterface::consoleText(const std::string& text) {
    console += text;
    log.push_back("? " + text);
}

void RecordingInterface::printerText(const std::string& text) { printer += text; }

int RecordingInterface::inkey() {
    if (keys.empty()) return 0;
    const int key = keys.front();
    keys.pop_front();
    return key;
}

int RecordingInterface::waitKey() {
    log.push_back("WAIT");
    if (keys.empty()) return 13;
    return inkey();
}

bool RecordingInterface::escapePressed() {
    if (keys.empty() || keys.front() != 27) return false;
    log.push_back("ESC");
    keys.pop_front();
    return true;
}

std::string RecordingInterface::acceptLine() {
    if (lines.empty()) return "";
    std::string line = lines.front();
    lines.pop_front();
    return line;
}

void RecordingInterface::callModule(const std::string& module, const std::string&) { log.push_back("CALL " + module); }


}  // namespace qf::runner
