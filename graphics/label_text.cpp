/*
 * Measures and draws label text, and lists font families, through a separate shared library opened
 * at run time, so the program still runs without it. The first call that needs the library loads
 * it and looks up its entry points; later calls reuse them. Fonts are passed with the face name
 * converted to UTF-8, and buffers the library hands back are copied and then returned to it for
 * freeing. Without the library, queries give an empty result.
 */
#include "graphics/label_text.h"

#include "core/codepage.h"
#include "graphics/text_module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace kestrel::graphics {

namespace {

// Either all entries are set or all are null, so testing any one of them tells whether the module
// is usable.
struct TextModule {
    KestrelTextMeasure measure = nullptr;
    KestrelTextRender render = nullptr;
    KestrelTextFamilies families = nullptr;
    KestrelTextFindFamily findFamily = nullptr;
    KestrelTextFree release = nullptr;
    KestrelTextMakeApplication makeApplication = nullptr;
};

// Empty when the link cannot be read, which openModule skips.
std::filesystem::path programFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

// The module beside the program, else where the build put it (for the test programs).
void* openModule() {
    for (const std::filesystem::path& folder :
         {programFolder(), std::filesystem::path(KESTREL_TEXT_MODULE_DIR)}) {
        if (folder.empty()) continue;
        // RTLD_NOW makes a module with unresolved functions fail here, where the next folder can
        // still be tried, not at a later call. The handle is never closed, so the function
        // pointers stay valid until exit.
        if (void* handle = dlopen((folder / "libkestrel_text.so").c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    }
    return nullptr;
}

// Loaded once; every entry null when the module cannot be found.
const TextModule& textModule() {
    // A failed load is remembered too: the static is initialised once and no later call tries
    // again.
    static const TextModule module = [] {
        TextModule m;
        void* handle = openModule();
        if (!handle) return m;
        m.measure = reinterpret_cast<KestrelTextMeasure>(dlsym(handle, "kestrel_text_measure"));
        m.render = reinterpret_cast<KestrelTextRender>(dlsym(handle, "kestrel_text_render"));
        m.families = reinterpret_cast<KestrelTextFamilies>(dlsym(handle, "kestrel_text_families"));
        m.findFamily =
            reinterpret_cast<KestrelTextFindFamily>(dlsym(handle, "kestrel_text_find_family"));
        m.release = reinterpret_cast<KestrelTextFree>(dlsym(handle, "kestrel_text_free"));
        m.makeApplication = reinterpret_cast<KestrelTextMakeApplication>(
            dlsym(handle, "kestrel_text_make_application"));
        // One missing entry clears them all, so a module that does not fit counts as absent.
        if (!m.measure || !m.render || !m.families || !m.findFamily || !m.release ||
            !m.makeApplication)
            m = {};
        return m;
    }();
    return module;
}

// The result keeps a bare pointer into utf8Face, so that string must outlive it. Callers therefore
// hold the converted face in a local variable and don't pass a temporary.
KestrelTextFont moduleFont(const LabelFont& font, const std::string& utf8Face) {
    return {utf8Face.c_str(), font.height, font.width,     font.escapement,
            font.weight,      font.italic, font.underline, font.strikeOut};
}

// Copies the text before freeing it through the module's own release function; null gives an empty
// string.
std::string takeText(char* text) {
    std::string out = text ? text : "";
    if (text) textModule().release(text);
    return out;
}

} // namespace

bool textRasteriserLoaded() {
    return textModule().measure != nullptr;
}

bool makeTextApplication() {
    const TextModule& m = textModule();
    return m.makeApplication && m.makeApplication() != 0;
}

std::optional<TextExtent> measureText(const LabelFont& font, std::string_view utf8) {
    const TextModule& m = textModule();
    if (!m.measure) return std::nullopt;
    const std::string face = toUtf8(font.face);
    const KestrelTextFont request = moduleFont(font, face);
    TextExtent extent;
    if (!m.measure(&request, utf8.data(), utf8.size(), &extent.width, &extent.height))
        return std::nullopt;
    return extent;
}

std::optional<TextMask> renderText(const LabelFont& font, std::string_view utf8) {
    const TextModule& m = textModule();
    // Empty text has nothing to draw and never reaches the module, whereas measureText does pass
    // it on.
    if (!m.render || utf8.empty()) return std::nullopt;
    const std::string face = toUtf8(font.face);
    const KestrelTextFont request = moduleFont(font, face);
    unsigned char* covered = nullptr;
    TextMask mask;
    if (!m.render(&request, utf8.data(), utf8.size(), &covered, &mask.width, &mask.height,
                  &mask.originX, &mask.originY))
        return std::nullopt;
    // One byte per pixel: a mask 3 wide and 2 high takes 6 bytes. The copy has to be made before
    // the release below.
    mask.covered.assign(covered, covered + std::size_t(mask.width) * std::size_t(mask.height));
    m.release(covered);
    return mask;
}

std::vector<std::string> fontFamilies() {
    const TextModule& m = textModule();
    std::vector<std::string> names;
    if (!m.families) return names;
    const std::string joined = takeText(m.families());
    std::size_t start = 0;
    while (start < joined.size()) {
        // The last name needs no newline after it: "A\nBC" gives "A", then find returns npos,
        // which min turns into the length 4, giving "BC". A newline at the very end adds no empty
        // name.
        const std::size_t end = std::min(joined.find('\n', start), joined.size());
        names.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::optional<std::string> findFontFamily(std::string_view utf8Name) {
    const TextModule& m = textModule();
    if (!m.findFamily) return std::nullopt;
    // The view need not end in a null character, so a temporary string supplies one; it lives
    // until the call returns.
    char* found = m.findFamily(std::string(utf8Name).c_str());
    if (!found) return std::nullopt;
    return takeText(found);
}

} // namespace kestrel::graphics

// The font library keeps a few blocks for the life of the process, which the leak check
// at exit of a sanitizer build would otherwise report.
#if defined(__SANITIZE_ADDRESS__)
#define KESTREL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREL_LEAK_CHECKED 1
#endif
#endif
#ifdef KESTREL_LEAK_CHECKED
// LeakSanitizer finds this hook by its exact name, hence the C linkage and the place outside the
// namespaces. Leaks whose stack passes through the named library are left out of the report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
