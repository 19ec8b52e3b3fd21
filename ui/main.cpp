// kestrel-9999 and kestrel-1049: the same program, linked with different text tables.
#include "ui/console_host.h"

int main(int argc, char** argv) {
    return kestrel::runConsole(argc, argv);
}
