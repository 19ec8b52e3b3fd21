#include "devices/device_module.h"

#include "core/texts.h"
#include "devices/device_errors.h"

#include <dlfcn.h>

#include <filesystem>

namespace kestrel::devices {

namespace {

const char kModuleName[] = "libkestrel-devices.so";

std::filesystem::path programFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

// The module beside the program, else where the build put it (for the test programs).
void* openModule() {
    for (const std::filesystem::path& folder :
         {programFolder(), std::filesystem::path(KESTREL_DEVICE_MODULE_DIR)}) {
        if (folder.empty()) continue;
        if (void* handle = dlopen((folder / kModuleName).c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    }
    return nullptr;
}

void notifyTarget(void* target, int event, long long value) {
    static_cast<DeviceTarget*>(target)->onDeviceEvent(event, value);
}

const KestrelDeviceHost kHost = {notifyTarget};

const KestrelDeviceBackend* gBackend = nullptr;
bool gTried = false;

} // namespace

const KestrelDeviceBackend* deviceBackend() {
    if (gBackend || gTried) return gBackend;
    gTried = true;
    void* module = openModule();
    if (!module) return nullptr;
    auto entry = reinterpret_cast<KestrelDeviceEntry>(dlsym(module, "kestrelDeviceBackend"));
    const KestrelDeviceBackend* backend = entry ? entry(&kHost) : nullptr;
    if (!backend || backend->version != kDeviceBackendVersion) {
        dlclose(module);
        return nullptr;
    }
    gBackend = backend;
    return gBackend;
}

const KestrelDeviceBackend* loadedDeviceBackend() {
    return gBackend;
}

NodeRef deviceModuleMissing() {
    return reportErrorAndStop(localise("Error"), localise("The device module is missing"));
}

} // namespace kestrel::devices
