// The window program of kestrel-9999, kestrel-1049 and kestrel, which start it when they
// have a display (see program_entry.h).
#include "ui/desktop_program.h"

int main(int argc, char** argv) {
    return kestrel::runDesktopProgram(argc, argv);
}
