#include "devices/windowless.h"

#include "core/errors.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/texts.h"
#include "devices/device_errors.h"
#include "prims/readers.h"

namespace kestrel::devices {

namespace {

constexpr const char* kWindowPrimitives[] = {
    "windowcreate",      "dialogcreate",         "windowenable",     "dialogenable",
    "windowdelete",      "dialogdelete",         "staticcreate",     "staticupdate",
    "staticdelete",      "listboxcreate",        "listboxaddstring", "listboxdeletestring",
    "listboxgetselect",  "listboxenable",        "listboxdelete",    "comboboxcreate",
    "comboboxaddstring", "comboboxdeletestring", "comboboxgettext",  "comboboxsettext",
    "comboboxenable",    "comboboxdelete",       "buttoncreate",     "buttonupdate",
    "buttonenable",      "buttondelete",         "scrollbarcreate",  "scrollbarset",
    "scrollbarget",      "scrollbarenable",      "scrollbardelete",  "groupboxcreate",
    "groupboxdelete",    "radiobuttoncreate",    "radiobuttonget",   "radiobuttonset",
    "radiobuttonenable", "radiobuttondelete",    "checkboxcreate",   "checkboxget",
    "checkboxset",       "checkboxenable",       "checkboxdelete",
};

NodeRef primNeedsWindows(NodeRef) {
    return reportErrorAndStop(localise("Windows"),
                              localise("Logo-built windows and controls need the desktop program"));
}

// No window exists, so a name names none.
NodeRef primDebugwindows(NodeRef inputs) {
    if (inputs == kNil) return gUnbound;
    const std::string name = formatToText(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    return raiseError(ErrorKind::DoesNotExist, makeString(name));
}

} // namespace

void registerWindowlessPrimitives() {
    for (const char* name : kWindowPrimitives)
        bindPrimitive(name, primNeedsWindows);
    bindPrimitive("debugwindows", primDebugwindows);
}

} // namespace kestrel::devices
