#include "devices/sound.h"

#include "core/codepage.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/texts.h"
#include "devices/device_errors.h"
#include "devices/event_loop.h"
#include "devices/tone_generator.h"
#include "prims/readers.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel::devices {

namespace {

NodeRef soundError(const std::string& text) {
    return reportErrorAndStop(localise("Sound Error"), text);
}

std::optional<QAudioDevice> audioOutput() {
    ensureEventLoop();
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return std::nullopt;
    return device;
}

NodeRef noAudioOutput() {
    return soundError(localise("No sound output device"));
}

// The tone's samples in the device's format: every channel gets the mono sample.
QByteArray framesFor(const std::vector<std::int16_t>& mono, const QAudioFormat& format) {
    const int channels = format.channelCount();
    const int bytes = format.bytesPerSample();
    QByteArray data(qsizetype(mono.size()) * channels * bytes, '\0');
    char* out = data.data();
    for (std::int16_t sample : mono) {
        for (int c = 0; c < channels; ++c, out += bytes) {
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8:
                *reinterpret_cast<quint8*>(out) = quint8(128 + sample / 256);
                break;
            case QAudioFormat::Int16: *reinterpret_cast<qint16*>(out) = sample; break;
            case QAudioFormat::Int32: *reinterpret_cast<qint32*>(out) = qint32(sample) << 16; break;
            case QAudioFormat::Float:
                *reinterpret_cast<float*>(out) = float(sample) / 32768.0f;
                break;
            default: break;
            }
        }
    }
    return data;
}

// Plays one tone to its end; false when the output would not start.
bool playTone(const QAudioDevice& device, std::int32_t frequency, std::int32_t milliseconds) {
    QAudioFormat format = device.preferredFormat();
    QAudioFormat wanted = format;
    wanted.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(wanted)) format = wanted;
    QByteArray data = framesFor(toneSamples(frequency, milliseconds, format.sampleRate()), format);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(device, format);
    DrainHold hold;
    sink.start(&buffer);
    if (sink.error() != QAudio::NoError) return false;
    // Done when the output has run dry; the margin only guards against an output that
    // never reports it.
    runEventsUntil([&] { return sink.state() != QAudio::ActiveState || gFlags.haltRequested; },
                   milliseconds + 1000);
    sink.stop();
    return true;
}

NodeRef primTone(NodeRef inputs) {
    NodeRef frequency = readNumber(inputAt(inputs, 0));
    if (frequency == gUnbound) return gUnbound;
    const double hertz = numberValue(frequency);
    NodeRef duration = readNumber(inputAt(inputs, 1));
    if (duration == gUnbound) return gUnbound;
    const double milliseconds = numberValue(duration);
    const std::optional<QAudioDevice> device = audioOutput();
    if (!device) return noAudioOutput();
    const auto cut = [](double v) { return std::int32_t(std::clamp(std::trunc(v), -2e9, 2e9)); };
    if (!playTone(*device, cut(hertz), cut(milliseconds)))
        return soundError(localise("The sound output could not be started"));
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
    const std::optional<QAudioDevice> device = audioOutput();
    if (!device) return noAudioOutput();
    for (const auto& [frequency, duration] : tones) {
        if (gFlags.haltRequested) break;
        if (!playTone(*device, frequency, duration))
            return soundError(localise("The sound output could not be started"));
    }
    return gUnbound;
}

// ---- wave files ------------------------------------------------------------------------

constexpr std::int32_t kPlayAsynchronously = 1;
constexpr std::int32_t kPlayLooping = 8;

std::unique_ptr<QSoundEffect> gWave;

NodeRef primPlaywave(NodeRef inputs) {
    const std::string file = formatToText(inputAt(inputs, 0));
    const std::optional<std::int32_t> flags = readNonNegativeInteger(inputAt(inputs, 1));
    if (!flags) return gUnbound;
    if (file.empty()) {
        stopSounds();
        return gUnbound;
    }
    const QString path = QString::fromStdString(toUtf8(file));
    if (!QFileInfo(path).isFile()) return soundError(localise("Could not open the wave file"));
    if (!audioOutput()) return noAudioOutput();
    stopSounds();
    gWave = std::make_unique<QSoundEffect>();
    gWave->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (*flags & kPlayLooping) gWave->setLoopCount(QSoundEffect::Infinite);
    runEventsUntil([] { return gWave->status() != QSoundEffect::Loading; }, 5000);
    if (gWave->status() != QSoundEffect::Ready) {
        stopSounds();
        return soundError(localise("Could not play the wave file"));
    }
    gWave->play();
    if (*flags & (kPlayAsynchronously | kPlayLooping)) return gUnbound;
    DrainHold hold;
    runEventsUntil([] { return !gWave->isPlaying() || gFlags.haltRequested; }, 24 * 3600 * 1000);
    stopSounds();
    return gUnbound;
}

} // namespace

void registerSoundPrimitives() {
    bindPrimitive("tone", primTone);
    bindPrimitive("sound", primSound);
    bindPrimitive("playwave", primPlaywave);
}

void stopSounds() {
    if (gWave) gWave->stop();
    gWave.reset();
}

} // namespace kestrel::devices
