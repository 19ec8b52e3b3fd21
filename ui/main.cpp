// kestrel-9999, kestrel-1049 and kestrel: the same program, linked with different text tables.
#include "ui/program_entry.h"

int main(int argc, char** argv) {
    return kestrel::runProgram(argc, argv);
}
