#include "devices/sound.h"

#include "core/codepage.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/texts.h"
#include "devices/device_errors.h"
#include "devices/media_loader.h"
#include "prims/readers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace kestrel::devices {

namespace {

NodeRef soundError(const std::string& text) {
    return reportErrorAndStop(localise("Sound Error"), text);
}

// The module with an output to play on, or the error already shown.
const KestrelMediaBackend* soundOutput() {
    const KestrelMediaBackend* backend = mediaBackend();
    if (!backend) {
        soundError(localise("The sound and media module is missing"));
        return nullptr;
    }
    if (!backend->hasOutput()) {
        soundError(localise("No sound output device"));
        return nullptr;
    }
    return backend;
}

std::int32_t cutToInteger(double v) {
    return std::int32_t(std::clamp(std::trunc(v), -2e9, 2e9));
}

bool play(const KestrelMediaBackend& backend, std::int32_t frequency, std::int32_t duration) {
    const int result = backend.playTone(frequency, duration);
    if (result == KestrelMediaOk) return true;
    soundError(mediaResultText(result));
    return false;
}

NodeRef primTone(NodeRef inputs) {
    NodeRef frequency = readNumber(inputAt(inputs, 0));
    if (frequency == gUnbound) return gUnbound;
    const double hertz = numberValue(frequency);
    NodeRef duration = readNumber(inputAt(inputs, 1));
    if (duration == gUnbound) return gUnbound;
    const double milliseconds = numberValue(duration);
    const KestrelMediaBackend* backend = soundOutput();
    if (backend) play(*backend, cutToInteger(hertz), cutToInteger(milliseconds));
    return gUnbound;
}

NodeRef primSound(NodeRef inputs) {
    NodeRef list = inputAt(inputs, 0);
    if (!isList(list)) return soundError(localise("Bad input"));
    if (listLength(list) % 2 != 0) return soundError(localise("Input is not paired"));
    std::vector<std::pair<std::int32_t, std::int32_t>> tones;
    for (NodeRef p = list; p; p = rest(rest(p))) {
        const std::optional<std::int32_t> frequency = readInteger(first(p));
        if (!frequency) return gUnbound;
        const std::optional<std::int32_t> duration = readInteger(first(rest(p)));
        if (!duration) return gUnbound;
        tones.emplace_back(*frequency, *duration);
    }
    if (tones.empty()) return gUnbound;
    const KestrelMediaBackend* backend = soundOutput();
    if (!backend) return gUnbound;
    for (const auto& [frequency, duration] : tones)
        if (gFlags.haltRequested || !play(*backend, frequency, duration)) break;
    return gUnbound;
}

bool isRegularFile(const std::string& utf8Path) {
    struct stat info {};
    return ::stat(utf8Path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

NodeRef primPlaywave(NodeRef inputs) {
    const std::string file = formatToText(inputAt(inputs, 0));
    const std::optional<std::int32_t> flags = readNonNegativeInteger(inputAt(inputs, 1));
    if (!flags) return gUnbound;
    if (file.empty()) {
        stopMedia();
        return gUnbound;
    }
    const std::string path = toUtf8(file);
    if (!isRegularFile(path)) return soundError(localise("Could not open the wave file"));
    const KestrelMediaBackend* backend = soundOutput();
    if (!backend) return gUnbound;
    const int result = backend->playWave(path.c_str(), *flags);
    if (result != KestrelMediaOk) return soundError(mediaResultText(result));
    return gUnbound;
}

} // namespace

void registerSoundPrimitives() {
    bindPrimitive("tone", primTone);
    bindPrimitive("sound", primSound);
    bindPrimitive("playwave", primPlaywave);
}

} // namespace kestrel::devices
