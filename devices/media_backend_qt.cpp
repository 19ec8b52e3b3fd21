// The sound and media module over Qt Multimedia; see media_backend.h. Tones are played
// through QAudioSink, wave files through QSoundEffect, and the media commands of `mci`
// run over QMediaPlayer, one player per open alias.
#include "devices/media_backend.h"

#include "devices/tone_generator.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set by kestrelMediaBackend before the caller gets the function table, so the functions below use
// it without a null check.
const KestrelMediaHost* gHost = nullptr;

// Lets events run until the condition holds or the time is up.
template <typename Done> void runUntil(Done done, qint64 milliseconds) {
    // Qt reports loading, playback and device changes through events, so a plain sleep would never
    // see the condition change. The 200 microsecond pause keeps the loop from taking a whole
    // processor core. The time limit is checked between rounds, and the caller must test the
    // condition again to learn which of the two ended the wait.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
}

// Holds the program's queued callbacks for as long as the object lives, so that every return path
// releases them. Copying is deleted because a copy would release the hold a second time. Holds do
// not nest: the host keeps a single one, and the first release ends it.
class CallbackHold {
  public:
    CallbackHold() { gHost->holdCallbacks(1); }
    ~CallbackHold() { gHost->holdCallbacks(0); }
    CallbackHold(const CallbackHold&) = delete;
    CallbackHold& operator=(const CallbackHold&) = delete;
};

int hasOutput() {
    return QMediaDevices::defaultAudioOutput().isNull() ? 0 : 1;
}

// ---- tones ------------------------------------------------------------------------------

// The tone's samples in the device's format: every channel gets the mono sample.
QByteArray framesFor(const std::vector<std::int16_t>& mono, const QAudioFormat& format) {
    const int channels = format.channelCount();
    const int bytes = format.bytesPerSample();
    // Zero-filled, so a sample format the switch does not know leaves its bytes at zero. 100
    // samples for 2 channels of 2 bytes make 400 bytes.
    QByteArray data(qsizetype(mono.size()) * channels * bytes, '\0');
    char* out = data.data();
    for (std::int16_t sample : mono) {
        for (int c = 0; c < channels; ++c, out += bytes) {
            switch (format.sampleFormat()) {
            // Unsigned 8-bit sound has its silence at 128: -32768 becomes 0, 0 becomes 128 and
            // 32767 becomes 255.
            case QAudioFormat::UInt8:
                *reinterpret_cast<quint8*>(out) = quint8(128 + sample / 256);
                break;
            case QAudioFormat::Int16: *reinterpret_cast<qint16*>(out) = sample; break;
            // Widening before the multiplication keeps the range exact: -32768 gives the smallest
            // 32-bit value, and 32767 gives 2147418112, which still fits.
            case QAudioFormat::Int32:
                *reinterpret_cast<qint32*>(out) = qint32(sample) * 65536;
                break;
            case QAudioFormat::Float:
                *reinterpret_cast<float*>(out) = float(sample) / 32768.0f;
                break;
            default: break;
            }
        }
    }
    return data;
}

int playTone(int frequency, int milliseconds) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return KestrelMediaNoOutput;
    QAudioFormat format = device.preferredFormat();
    // Keeps the device's own rate and channel count and changes only the sample type. If the
    // device refuses 16-bit samples, its preferred format stays and framesFor converts to it.
    QAudioFormat wanted = format;
    wanted.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(wanted)) format = wanted;
    QByteArray data = framesFor(
        kestrel::devices::toneSamples(frequency, milliseconds, format.sampleRate()), format);
    // The buffer reads from data and the sink reads from the buffer, neither taking a copy, so
    // both must be declared before the sink and outlive it.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(device, format);
    CallbackHold hold;
    sink.start(&buffer);
    if (sink.error() != QAudio::NoError) return KestrelMediaOutputFailed;
    // Done when the output has run dry; the margin only guards against an output that
    // never says so.
    runUntil([&] { return sink.state() != QAudio::ActiveState || gHost->haltRequested(); },
             qint64(std::max(milliseconds, 0)) + 1000);
    sink.stop();
    return KestrelMediaOk;
}

// ---- wave files -------------------------------------------------------------------------

constexpr int kPlayAsynchronously = 1;
constexpr int kPlayLooping = 8;

// The one wave being played, null when there is none. It is global because an asynchronous or
// looping sound must outlive the call that started it.
std::unique_ptr<QSoundEffect> gWave;

void stopWave() {
    if (gWave) gWave->stop();
    gWave.reset();
}

int playWave(const char* utf8Path, int flags) {
    // Whatever was playing stops first, even if the new file then turns out to be unplayable.
    stopWave();
    if (!*utf8Path) return KestrelMediaOk;
    if (!hasOutput()) return KestrelMediaNoOutput;
    gWave = std::make_unique<QSoundEffect>();
    gWave->setSource(
        QUrl::fromLocalFile(QFileInfo(QString::fromUtf8(utf8Path)).absoluteFilePath()));
    if (flags & kPlayLooping) gWave->setLoopCount(QSoundEffect::Infinite);
    // QSoundEffect loads in the background. A file still loading after five seconds is treated
    // like a broken one, since only Ready is accepted below.
    runUntil([] { return gWave->status() != QSoundEffect::Loading; }, 5000);
    if (gWave->status() != QSoundEffect::Ready) {
        stopWave();
        return KestrelMediaCannotPlayWave;
    }
    gWave->play();
    // A looping sound never ends by itself, so it returns at once even without the asynchronous
    // flag: flags 1, 8 and 9 all return here, while 0 waits below.
    if (flags & (kPlayAsynchronously | kPlayLooping)) return KestrelMediaOk;
    CallbackHold hold;
    // The limit of one day is only a bound for runUntil; the wait normally ends with the sound or
    // with a halt request.
    runUntil([] { return !gWave->isPlaying() || gHost->haltRequested(); }, 24 * 3600 * 1000);
    stopWave();
    return KestrelMediaOk;
}

// ---- media commands ---------------------------------------------------------------------

struct OpenMedium {
    std::unique_ptr<QMediaPlayer> player;
    // The player only refers to its output and does not own it, so the two are kept together here.
    std::unique_ptr<QAudioOutput> output;
    qint64 stopAt = -1; // "play ... to N": where playing stops
    // Set afresh by each play, so a play without "notify" cancels a notification still pending
    // from an earlier one.
    bool notifyWhenDone = false;
};

// Keyed by alias in lower case (aliases compare without regard to case).
std::map<std::string, OpenMedium> gMedia;

// An empty initialiser means success with no answer; a lone code carries an empty answer.
struct Outcome {
    int result = KestrelMediaOk;
    std::string answer;
};

std::string lowered(std::string word) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of UTF-8 text can have.
    for (char& c : word)
        c = char(std::tolower((unsigned char)c));
    return word;
}

std::vector<std::string> wordsOf(const std::string& command) {
    // Any run of white space separates words, and quotation marks are ordinary characters.
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The value after a keyword (`alias A`, `from N`), if the keyword is there.
std::optional<std::string> valueAfter(const std::vector<std::string>& words,
                                      std::string_view keyword) {
    // Words 0 and 1 are the verb and the device or file, so a device called "from" is not taken
    // for a keyword. A keyword that ends the command has no value and counts as absent. The
    // keyword must be passed in lower case.
    for (std::size_t i = 2; i + 1 < words.size(); ++i)
        if (lowered(words[i]) == keyword) return words[i + 1];
    return std::nullopt;
}

bool hasWord(const std::vector<std::string>& words, std::string_view flag) {
    for (std::size_t i = 2; i < words.size(); ++i)
        if (lowered(words[i]) == flag) return true;
    return false;
}

std::optional<qint64> position(const std::string& text) {
    // Digits only, so "-5" and "1.5" are refused. At most 15 of them keep the value below 10^15,
    // so the sum cannot overflow a qint64.
    if (text.empty() || text.size() > 15) return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (!std::isdigit((unsigned char)c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

void finished(OpenMedium& medium) {
    if (!medium.notifyWhenDone) return;
    // Cleared before the host is told, so one play notifies at most once although both the end of
    // the medium and a "to" position can lead here.
    medium.notifyWhenDone = false;
    gHost->mediaFinished();
}

Outcome openMedium(const std::vector<std::string>& words) {
    if (words.size() < 2) return {KestrelMediaNameMissing};
    const QFileInfo file(QString::fromStdString(words[1]));
    if (!file.isFile()) return {KestrelMediaNotFound};
    // Without an alias the file name as typed becomes the key: "open Song.mp3 alias Tune" is kept
    // as "tune", "open Song.mp3" as "song.mp3". Later commands lower their device word in the same
    // way.
    const std::string alias = lowered(valueAfter(words, "alias").value_or(words[1]));
    if (gMedia.count(alias)) return {KestrelMediaAliasInUse};
    // Built outside gMedia, so a file that fails to load leaves no entry and its player is
    // destroyed on return.
    OpenMedium medium;
    medium.player = std::make_unique<QMediaPlayer>();
    medium.output = std::make_unique<QAudioOutput>();
    medium.player->setAudioOutput(medium.output.get());
    medium.player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    QMediaPlayer* player = medium.player.get();
    // Loading goes on in the background. Invalid media ends the wait early; a timeout leaves
    // another status than LoadedMedia, so both are reported as not openable.
    runUntil(
        [player] {
            const auto status = player->mediaStatus();
            return status != QMediaPlayer::LoadingMedia && status != QMediaPlayer::NoMedia;
        },
        5000);
    if (player->mediaStatus() != QMediaPlayer::LoadedMedia) return {KestrelMediaCannotOpen};
    // The handlers below capture the map's entry, not the local that has been moved from. Entries
    // of a std::map keep their address when others are added or removed, so the reference lasts as
    // long as the entry. The player pointer stays good too, as the move passes on ownership only.
    OpenMedium& kept = gMedia[alias] = std::move(medium);
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged,
                     [&kept](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia) finished(kept);
                     });
    QObject::connect(player, &QMediaPlayer::positionChanged, [&kept](qint64 at) {
        // Positions are reported in steps, so the first one at or past the mark counts: with
        // stopAt 5000, a report of 4950 passes and 5050 pauses.
        if (kept.stopAt < 0 || at < kept.stopAt) return;
        // Cleared before pausing, so a further position report cannot stop and notify again, and a
        // later resume plays on.
        kept.stopAt = -1;
        kept.player->pause();
        finished(kept);
    });
    return {};
}

Outcome play(OpenMedium& medium, const std::vector<std::string>& words) {
    if (!hasOutput()) return {KestrelMediaNoOutput};
    std::optional<qint64> from, to;
    // A missing keyword is fine, but one with an unreadable position is an error. Both positions
    // are read before the player is touched, so a bad command changes nothing.
    if (auto text = valueAfter(words, "from"); text && !(from = position(*text)))
        return {KestrelMediaBadPosition};
    if (auto text = valueAfter(words, "to"); text && !(to = position(*text)))
        return {KestrelMediaBadPosition};
    if (from) medium.player->setPosition(*from);
    // "play a from 1000 to 5000" starts at 1000 and sets the mark to 5000; without "to", -1 lets
    // it run to the end.
    medium.stopAt = to.value_or(-1);
    medium.notifyWhenDone = hasWord(words, "notify");
    medium.player->play();
    if (hasWord(words, "wait")) {
        QMediaPlayer* player = medium.player.get();
        // Reaching the "to" mark pauses the player, which leaves PlayingState and so ends this
        // wait just as the end of the medium does.
        runUntil(
            [player] {
                return player->playbackState() != QMediaPlayer::PlayingState ||
                       gHost->haltRequested();
            },
            24 * 3600 * 1000);
    }
    return {};
}

bool isReady(QMediaPlayer::MediaStatus status) {
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
           status == QMediaPlayer::EndOfMedia;
}

Outcome status(const OpenMedium& medium, const std::vector<std::string>& words) {
    if (words.size() < 3) return {KestrelMediaStatusMissing};
    const std::string item = lowered(words[2]);
    const QMediaPlayer& player = *medium.player;
    if (item == "length") return {KestrelMediaOk, std::to_string(player.duration())};
    if (item == "position") return {KestrelMediaOk, std::to_string(player.position())};
    if (item == "ready") return {KestrelMediaOk, isReady(player.mediaStatus()) ? "true" : "false"};
    if (item == "mode") {
        // The stop command pauses the player, so the mode after it is "paused"; "stopped" is the
        // state before the first play and after the medium has run out.
        switch (player.playbackState()) {
        case QMediaPlayer::PlayingState: return {KestrelMediaOk, "playing"};
        case QMediaPlayer::PausedState: return {KestrelMediaOk, "paused"};
        case QMediaPlayer::StoppedState: return {KestrelMediaOk, "stopped"};
        }
    }
    return {KestrelMediaUnknownStatus};
}

Outcome seek(OpenMedium& medium, const std::vector<std::string>& words) {
    const std::optional<std::string> target = valueAfter(words, "to");
    if (!target) return {KestrelMediaBadPosition};
    const std::string where = lowered(*target);
    // Pausing comes before the target is read, so the medium is not left playing after any seek
    // that names one.
    medium.player->pause();
    if (where == "start")
        medium.player->setPosition(0);
    else if (where == "end")
        medium.player->setPosition(medium.player->duration());
    else if (const std::optional<qint64> at = position(where))
        medium.player->setPosition(*at);
    else
        return {KestrelMediaBadPosition};
    return {};
}

Outcome setOption(const std::vector<std::string>& words) {
    // Positions are always milliseconds; asking for them is all that is understood.
    if (words.size() == 5 && lowered(words[2]) == "time" && lowered(words[3]) == "format" &&
        (lowered(words[4]) == "milliseconds" || lowered(words[4]) == "ms"))
        return {};
    return {KestrelMediaUnsupported};
}

Outcome runCommand(const std::string& command) {
    const std::vector<std::string> words = wordsOf(command);
    if (words.empty()) return {KestrelMediaUnknownCommand};
    const std::string verb = lowered(words[0]);
    if (verb == "open") return openMedium(words);
    // Tested before the lookup, so "close all" closes everything even if a medium has the alias
    // "all".
    if (verb == "close" && words.size() >= 2 && lowered(words[1]) == "all") {
        gMedia.clear();
        return {};
    }
    static const char* const kDeviceVerbs[] = {"play", "pause",  "resume", "stop",
                                               "seek", "status", "set",    "close"};
    // The verb is checked before the device, which decides the error: "jump" is an unknown
    // command, "play" alone lacks a name, and "play x" with no such alias is not open.
    if (std::find(std::begin(kDeviceVerbs), std::end(kDeviceVerbs), verb) == std::end(kDeviceVerbs))
        return {KestrelMediaUnknownCommand};
    if (words.size() < 2) return {KestrelMediaNameMissing};
    auto found = gMedia.find(lowered(words[1]));
    if (found == gMedia.end()) return {KestrelMediaNotOpen};
    OpenMedium& medium = found->second;
    if (verb == "play") return play(medium, words);
    if (verb == "pause") medium.player->pause();
    if (verb == "resume") medium.player->play();
    if (verb == "stop") {
        medium.player->pause();
        // Forgetting the mark lets a later resume run to the end, whereas pause keeps it and a
        // resumed medium still stops there.
        medium.stopAt = -1;
    }
    if (verb == "seek") return seek(medium, words);
    if (verb == "status") return status(medium, words);
    if (verb == "set") return setOption(words);
    // Destroys the player and its output and leaves medium dangling, so nothing may use it after
    // this.
    if (verb == "close") gMedia.erase(found);
    return {};
}

int command(const char* utf8Command, char* answer, std::size_t answerSize) {
    const Outcome outcome = runCommand(utf8Command);
    // Leaves room for the closing NUL: a buffer of 256 takes up to 255 bytes, and longer answers
    // are cut. The size must be at least 1, or the unsigned subtraction wraps round.
    const std::size_t length = std::min(outcome.answer.size(), answerSize - 1);
    std::memcpy(answer, outcome.answer.data(), length);
    answer[length] = '\0';
    return outcome.result;
}

void stopAll() {
    stopWave();
    gMedia.clear();
}

// Initialised by position, so the order must follow the fields of KestrelMediaBackend.
const KestrelMediaBackend kBackend = {
    kMediaBackendVersion, hasOutput, playTone, playWave, stopAll, command};

} // namespace

// C linkage and default visibility keep the plain name findable by dlsym.
extern "C" __attribute__((visibility("default"))) const KestrelMediaBackend*
kestrelMediaBackend(const KestrelMediaHost* host) {
    // Only the pointer is kept, so the host table must live as long as the module is used.
    gHost = host;
    return &kBackend;
}
