/*
 * Loads the sound module on demand and joins it to the running program. mediaBackend finds the
 * library, hands it the host table and keeps the function table it gets back. Through the host
 * table the module holds back callbacks, asks about a halt and reports a finished medium, which
 * queues the stored callback. Result codes become localised texts here, so the module needs none
 * of its own.
 */
#include "devices/media_loader.h"

#include "core/run_state.h"
#include "core/texts.h"
#include "devices/event_loop.h"
#include "prims/events.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace kestrel::devices {

namespace {

std::string gNotifyCallback;

std::filesystem::path moduleBesideProgram() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no closing NUL, hence the spare byte in the buffer. If it fails, the bare
    // name leaves the search to the dynamic loader.
    if (length <= 0) return "libkestrel-media.so";
    buffer[length] = '\0';
    return std::filesystem::path(buffer).parent_path() / "libkestrel-media.so";
}

// Engaged while the module holds callbacks back; emplacing again replaces the hold and does not
// count up.
std::optional<DrainHold> gHold;

void holdCallbacks(int held) {
    if (held)
        gHold.emplace();
    else
        gHold.reset();
}

int haltRequested() {
    return gFlags.haltRequested ? 1 : 0;
}

void mediaFinished() {
    // Only queued here, because the module calls this from inside its player's event handlers.
    enqueueCallback(CallKind::NoYieldCallback, gNotifyCallback);
    postDrain();
}

const KestrelMediaHost kHost = {holdCallbacks, haltRequested, mediaFinished};

const KestrelMediaBackend* gBackend = nullptr;

} // namespace

const KestrelMediaBackend* mediaBackend() {
    // Only success is remembered, so after a failure the next call tries again.
    if (gBackend) return gBackend;
    if (!ensureEventLoop()) return nullptr;
    void* module = dlopen(moduleBesideProgram().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return nullptr;
    auto entry = reinterpret_cast<KestrelMediaEntry>(dlsym(module, "kestrelMediaBackend"));
    const KestrelMediaBackend* backend = entry ? entry(&kHost) : nullptr;
    // The version is checked before any function of the table is called, since another version
    // could lay the table out differently.
    if (!backend || backend->version != kMediaBackendVersion) {
        dlclose(module);
        return nullptr;
    }
    gBackend = backend;
    return gBackend;
}

std::string mediaResultText(int result) {
    switch (KestrelMediaResult(result)) {
    case KestrelMediaOk: return {};
    case KestrelMediaNoOutput: return localise("No sound output device");
    case KestrelMediaOutputFailed: return localise("The sound output could not be started");
    case KestrelMediaCannotPlayWave: return localise("Could not play the wave file");
    case KestrelMediaNameMissing: return localise("A device or file name is missing");
    case KestrelMediaNotFound: return localise("Cannot find the specified device or file");
    case KestrelMediaCannotOpen: return localise("Cannot open the media file");
    case KestrelMediaAliasInUse: return localise("The alias is already in use");
    case KestrelMediaNotOpen: return localise("The device is not open");
    case KestrelMediaUnsupported: return localise("The device does not support this command");
    case KestrelMediaBadPosition: return localise("A position is out of range");
    case KestrelMediaStatusMissing: return localise("The status item is missing");
    case KestrelMediaUnknownStatus: return localise("Unknown status item");
    case KestrelMediaUnknownCommand: return localise("Unrecognized command");
    }
    // Reached by numbers outside the enumeration, which the cast above lets through.
    return localise("Unrecognized command");
}

void stopMedia() {
    if (gBackend) gBackend->stopAll();
}

void setMediaNotifyCallback(std::string callback) {
    gNotifyCallback = std::move(callback);
}

} // namespace kestrel::devices
