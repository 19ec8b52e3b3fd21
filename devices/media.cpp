#include "devices/media.h"

#include "core/codepage.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/texts.h"
#include "devices/device_errors.h"
#include "devices/event_loop.h"
#include "prims/events.h"
#include "prims/readers.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kestrel::devices {

namespace {

struct OpenMedium {
    std::unique_ptr<QMediaPlayer> player;
    std::unique_ptr<QAudioOutput> output;
    qint64 stopAt = -1; // "play ... to N": the position where playing stops
    bool notifyWhenDone = false;
};

// Keyed by alias in lower case (aliases compare without regard to case).
std::map<std::string, OpenMedium> gMedia;
std::string gNotifyCallback;

// What a command answers: its text, or the failure to show.
struct Outcome {
    std::string text;
    std::string failure;
};

Outcome failed(const std::string& failure) {
    return {std::string(), failure};
}

std::string lowered(std::string word) {
    for (char& c : word)
        c = char(lowerChar((unsigned char)c));
    return word;
}

std::vector<std::string> wordsOf(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The value after a keyword (`alias A`, `from N`), if the keyword is there.
std::optional<std::string> valueAfter(const std::vector<std::string>& words,
                                      std::string_view keyword) {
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
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (used != text.size() || value < 0) return std::nullopt;
        return qint64(value);
    } catch (...) {
        return std::nullopt;
    }
}

void finished(OpenMedium& medium) {
    if (!medium.notifyWhenDone) return;
    medium.notifyWhenDone = false;
    enqueueCallback(CallKind::NoYieldCallback, gNotifyCallback);
    postDrain();
}

Outcome openMedium(const std::vector<std::string>& words) {
    if (words.size() < 2) return failed(localise("A device or file name is missing"));
    const QFileInfo file(QString::fromStdString(toUtf8(words[1])));
    if (!file.isFile()) return failed(localise("Cannot find the specified device or file"));
    const std::string alias = lowered(valueAfter(words, "alias").value_or(words[1]));
    if (gMedia.count(alias)) return failed(localise("The alias is already in use"));
    OpenMedium medium;
    medium.player = std::make_unique<QMediaPlayer>();
    medium.output = std::make_unique<QAudioOutput>();
    medium.player->setAudioOutput(medium.output.get());
    medium.player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    QMediaPlayer* player = medium.player.get();
    runEventsUntil(
        [player] {
            const auto status = player->mediaStatus();
            return status != QMediaPlayer::LoadingMedia && status != QMediaPlayer::NoMedia;
        },
        5000);
    if (player->mediaStatus() != QMediaPlayer::LoadedMedia)
        return failed(localise("Cannot open the media file"));
    OpenMedium& kept = gMedia[alias] = std::move(medium);
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged,
                     [&kept](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia) finished(kept);
                     });
    QObject::connect(player, &QMediaPlayer::positionChanged, [&kept](qint64 at) {
        if (kept.stopAt < 0 || at < kept.stopAt) return;
        kept.stopAt = -1;
        kept.player->pause();
        finished(kept);
    });
    return {};
}

Outcome play(OpenMedium& medium, const std::vector<std::string>& words) {
    if (QMediaDevices::defaultAudioOutput().isNull())
        return failed(localise("No sound output device"));
    std::optional<qint64> from, to;
    if (auto text = valueAfter(words, "from"); text && !(from = position(*text)))
        return failed(localise("A position is out of range"));
    if (auto text = valueAfter(words, "to"); text && !(to = position(*text)))
        return failed(localise("A position is out of range"));
    if (from) medium.player->setPosition(*from);
    medium.stopAt = to.value_or(-1);
    medium.notifyWhenDone = hasWord(words, "notify");
    medium.player->play();
    if (hasWord(words, "wait")) {
        QMediaPlayer* player = medium.player.get();
        runEventsUntil(
            [player] {
                return player->playbackState() != QMediaPlayer::PlayingState ||
                       gFlags.haltRequested;
            },
            24 * 3600 * 1000);
    }
    return {};
}

Outcome status(const OpenMedium& medium, const std::vector<std::string>& words) {
    if (words.size() < 3) return failed(localise("The status item is missing"));
    const std::string item = lowered(words[2]);
    const QMediaPlayer& player = *medium.player;
    if (item == "length") return {std::to_string(player.duration())};
    if (item == "position") return {std::to_string(player.position())};
    if (item == "ready")
        return {player.mediaStatus() == QMediaPlayer::LoadedMedia ||
                        player.mediaStatus() == QMediaPlayer::BufferedMedia ||
                        player.mediaStatus() == QMediaPlayer::EndOfMedia
                    ? "true"
                    : "false"};
    if (item == "mode") {
        switch (player.playbackState()) {
        case QMediaPlayer::PlayingState: return {"playing"};
        case QMediaPlayer::PausedState: return {"paused"};
        case QMediaPlayer::StoppedState: return {"stopped"};
        }
    }
    return failed(localise("Unknown status item"));
}

Outcome seek(OpenMedium& medium, const std::vector<std::string>& words) {
    const std::optional<std::string> target = valueAfter(words, "to");
    if (!target) return failed(localise("A position is out of range"));
    const std::string where = lowered(*target);
    medium.player->pause();
    if (where == "start") {
        medium.player->setPosition(0);
    } else if (where == "end") {
        medium.player->setPosition(medium.player->duration());
    } else if (const std::optional<qint64> at = position(where)) {
        medium.player->setPosition(*at);
    } else {
        return failed(localise("A position is out of range"));
    }
    return {};
}

Outcome setOption(const std::vector<std::string>& words) {
    // Positions are always milliseconds; asking for them is all that is understood.
    if (words.size() == 5 && lowered(words[2]) == "time" && lowered(words[3]) == "format" &&
        (lowered(words[4]) == "milliseconds" || lowered(words[4]) == "ms"))
        return {};
    return failed(localise("The device does not support this command"));
}

Outcome runCommand(const std::string& command) {
    const std::vector<std::string> words = wordsOf(command);
    if (words.empty()) return failed(localise("Unrecognized command"));
    const std::string verb = lowered(words[0]);
    if (verb == "open") return openMedium(words);
    if (verb == "close" && words.size() >= 2 && lowered(words[1]) == "all") {
        closeMedia();
        return {};
    }
    static const char* const kDeviceVerbs[] = {"play", "pause",  "resume", "stop",
                                               "seek", "status", "set",    "close"};
    if (std::find(std::begin(kDeviceVerbs), std::end(kDeviceVerbs), verb) == std::end(kDeviceVerbs))
        return failed(localise("Unrecognized command"));
    if (words.size() < 2) return failed(localise("A device or file name is missing"));
    auto found = gMedia.find(lowered(words[1]));
    if (found == gMedia.end()) return failed(localise("The device is not open"));
    OpenMedium& medium = found->second;
    if (verb == "play") return play(medium, words);
    if (verb == "pause") medium.player->pause();
    if (verb == "resume") medium.player->play();
    if (verb == "stop") {
        medium.player->pause();
        medium.stopAt = -1;
    }
    if (verb == "seek") return seek(medium, words);
    if (verb == "status") return status(medium, words);
    if (verb == "set") return setOption(words);
    if (verb == "close") gMedia.erase(found);
    return {};
}

NodeRef primMci(NodeRef inputs) {
    const std::string command = formatToText(inputAt(inputs, 0));
    if (rest(inputs)) gNotifyCallback = formatToText(inputAt(inputs, 1));
    ensureEventLoop();
    const Outcome outcome = runCommand(command);
    if (!outcome.failure.empty()) return reportErrorAndStop(localise("MCI Error"), outcome.failure);
    if (outcome.text.empty()) return gUnbound;
    return parseText(outcome.text.data(), outcome.text.size(), false, PlainString);
}

} // namespace

void registerMediaPrimitives() {
    bindPrimitive("mci", primMci);
}

void closeMedia() {
    gMedia.clear();
}

} // namespace kestrel::devices
