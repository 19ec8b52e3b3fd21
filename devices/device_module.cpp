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

// The module beside the program; where none lies there, where the build put it (for the
// test programs). A module beside the program that does not load is not passed over.
void* openModule() {
    std::filesystem::path path = programFolder() / kModuleName;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        path = std::filesystem::path(KESTREL_DEVICE_MODULE_DIR) / kModuleName;
    return dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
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

NodeRef deviceModuleMissing() {
    return reportErrorAndStop(localise("Error"), localise("The device module is missing"));
}

} // namespace kestrel::devices
