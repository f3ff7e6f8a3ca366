#include "common/program_main.h"
#include "designer/designer.h"

int main(int argc, char** argv) {
    const qf::ProgramInfo info{
        "qform",
        "the qFORM screen designer: paint an 80 x 24 screen, place and define its fields",
        "Keys on the canvas:\n"
        "  F1 help (F1 again: special characters)   F2 lock column   F3/F4 insert/delete line\n"
        "  F5 create/extend field   F6 field definition   F7 paint colour   F8 paint on/off\n"
        "  F9 copy line (press on the source row, then on the target row)\n"
        "  F10 command line: Clear Dir dOs Load Parms Save Quit\n"
        "  Ins/Del insert/delete a character up to the lock column   Ctrl+C centre line\n"
        "  Ctrl+R ruler   Ctrl+PgUp/PgDn/Right/Left repeat the last special character\n"
        "  PgUp/PgDn previous/next field\n",
    };
    return qf::ProgramMain(argc, argv, info, [](qf::Console& console) {
        qf::Designer designer(console);
        designer.Run();
    });
}
