/*
 * Opens the ALSA library at run time and fills one shared table of function pointers. Only the
 * first request tries; its outcome is kept, so later requests get the same table or the same
 * stored reason.
 */
#include "devices/alsa_library.h"

#include <dlfcn.h>

namespace kestrel::devices {

namespace {

bool gTried = false;
bool gLoaded = false;
std::string gWhyNot;
AlsaLibrary gLibrary;

bool load() {
    void* handle = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        gWhyNot = dlerror();
        return false;
    }
// One missing symbol abandons the whole load. The reason is copied before dlclose, which may
// replace dlerror's text, and the table is reset so that no pointer leads into the closed library.
#define KESTREL_ALSA_LOOKUP(name)                                                                  \
    gLibrary.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                     \
    if (!gLibrary.name) {                                                                          \
        gWhyNot = dlerror();                                                                       \
        gLibrary = AlsaLibrary{};                                                                  \
        dlclose(handle);                                                                           \
        return false;                                                                              \
    }
    KESTREL_ALSA_FUNCTIONS(KESTREL_ALSA_LOOKUP)
#undef KESTREL_ALSA_LOOKUP
    return true;
}

} // namespace

const AlsaLibrary* alsaLibrary(std::string& whyNot) {
    if (!gTried) {
        gTried = true;
        gLoaded = load();
    }
    if (!gLoaded) whyNot = gWhyNot;
    return gLoaded ? &gLibrary : nullptr;
}

} // namespace kestrel::devices
