// The label primitives turn their input into its print form (at most 255 characters)
// and hand it, as UTF-8, to the label drawing; font names cross in the build's code page.
#include "graphics/label_primitives.h"

#include "core/codepage.h"
#include "core/host.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/texts.h"
#include "graphics/labels.h"
#include "graphics/turtle_world.h"
#include "prims/readers.h"

namespace kestrel {

namespace {

using graphics::LabelFont;

// Said once: without the text module labels cannot be drawn or measured.
void warnIfNoText() {
    static bool warned = false;
    if (warned || graphics::textRasteriserLoaded()) return;
    warned = true;
    host().showMessageBox(localise("Error"),
                          localise("Labels are unavailable: the text module could not be loaded."));
}

NodeRef primLabel(NodeRef inputs) {
    warnIfNoText();
    graphics::drawLabel(graphics::turtleWorld(), toUtf8(formatToText(inputAt(inputs, 0))));
    return gUnbound;
}

NodeRef primLabelsize(NodeRef inputs) {
    warnIfNoText();
    const graphics::TextExtent extent =
        graphics::labelExtent(toUtf8(formatToText(inputAt(inputs, 0))));
    return makeList(makeInteger(extent.width), makeInteger(extent.height));
}

NodeRef wordOf(const std::string& codePageText) {
    return makeString(std::string_view(codePageText));
}

void listFamilies(const std::string& face) {
    std::string text =
        localise("Sorry, no font named %s was found.  Choose one of the following:\n");
    // Built by joining rather than replace(), which GCC 12 wrongly warns may overlap.
    if (const auto at = text.find("%s"); at != std::string::npos)
        text = text.substr(0, at) + face + text.substr(at + 2);
    for (const std::string& family : graphics::fontFamilies()) {
        text += '[';
        text += fromUtf8(family);
        text += "]\n";
    }
    commanderSink().write(text);
}

// Reads one optional field of the font list into target; false after a throw.
template <typename Field> bool readField(NodeRef& rest, Field& target, bool anySign, bool asByte) {
    if (!isPairList(rest)) return true;
    const auto value = anySign ? readInteger(first(rest)) : readNonNegativeInteger(first(rest));
    if (!value) return false;
    target = asByte ? Field(std::uint8_t(*value)) : Field(*value);
    rest = kestrel::rest(rest);
    return true;
}

NodeRef primSetlabelfont(NodeRef inputs) {
    const NodeRef list = readList(inputAt(inputs, 0));
    if (list == gUnbound) return gUnbound;
    addRef(list);
    LabelFont& font = graphics::labelFont();
    if (!isPairList(list)) {
        listFamilies("");
        dropRef(list);
        return gUnbound;
    }
    // 1. The face: an installed family takes over the whole description.
    const std::string face = formatToText(first(list));
    if (const auto found = graphics::findFontFamily(toUtf8(face))) {
        font = LabelFont{};
        font.face = fromUtf8(*found);
    } else {
        listFamilies(face);
    }
    // 2. The fields that follow, each only when present.
    NodeRef rest = kestrel::rest(list);
    const bool ok =
        readField(rest, font.height, true, false) && readField(rest, font.width, false, false) &&
        readField(rest, font.orientation, false, false) &&
        readField(rest, font.weight, false, false) && readField(rest, font.italic, false, true) &&
        readField(rest, font.underline, false, true) &&
        readField(rest, font.strikeOut, false, true) &&
        readField(rest, font.charSet, false, true) &&
        readField(rest, font.outPrecision, false, true) &&
        readField(rest, font.clipPrecision, false, true) &&
        readField(rest, font.quality, false, true) &&
        readField(rest, font.pitchAndFamily, false, true);
    (void)ok;
    dropRef(list);
    return gUnbound;
}

NodeRef primLabelfont(NodeRef) {
    const LabelFont& f = graphics::labelFont();
    ListBuilder list;
    list.append(wordOf(f.face));
    for (const std::int32_t field :
         {f.height, f.width, f.orientation, f.weight, std::int32_t(f.italic),
          std::int32_t(f.underline), std::int32_t(f.strikeOut), std::int32_t(f.charSet),
          std::int32_t(f.outPrecision), std::int32_t(f.clipPrecision), std::int32_t(f.quality),
          std::int32_t(f.pitchAndFamily)})
        list.append(makeInteger(field));
    return list.take();
}

NodeRef primFontfacenames(NodeRef) {
    ListBuilder list;
    for (const std::string& family : graphics::fontFamilies())
        list.append(wordOf(fromUtf8(family)));
    return list.take();
}

} // namespace

void registerLabelPrimitives() {
    bindPrimitive("label", primLabel);
    bindPrimitive("labelsize", primLabelsize);
    bindPrimitive("setlabelfont", primSetlabelfont);
    bindPrimitive("labelfont", primLabelfont);
    bindPrimitive("fontfacenames", primFontfacenames);
}

} // namespace kestrel
