/*
 * Passes a Logo program's media command to the sound module as UTF-8 and parses the module's
 * answer back into Logo data. A failing command, or a module that cannot be had, ends in an error
 * box that stops the program.
 */
#include "devices/media.h"

#include "core/codepage.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/texts.h"
#include "devices/device_errors.h"
#include "devices/media_loader.h"
#include "prims/readers.h"

namespace kestrel::devices {

namespace {

NodeRef primMci(NodeRef inputs) {
    const std::string command = formatToText(inputAt(inputs, 0));
    // Stored before the command runs, so this very command can already notify with it.
    if (rest(inputs)) setMediaNotifyCallback(formatToText(inputAt(inputs, 1)));
    const KestrelMediaBackend* backend = mediaBackend();
    if (!backend)
        return reportErrorAndStop(localise("MCI Error"),
                                  localise("The sound and media module is missing"));
    char answer[256];
    const int result = backend->command(toUtf8(command).c_str(), answer, sizeof answer);
    if (result != KestrelMediaOk)
        return reportErrorAndStop(localise("MCI Error"), mediaResultText(result));
    const std::string text = fromUtf8(answer);
    if (text.empty()) return gUnbound;
    return parseText(text.data(), text.size(), false, PlainString);
}

} // namespace

void registerMediaPrimitives() {
    bindPrimitive("mci", primMci);
}

} // namespace kestrel::devices
