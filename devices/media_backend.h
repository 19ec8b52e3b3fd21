// The sound and media module: Qt Multimedia behind a plain C interface, in a shared
// module of its own (kestrel-media) that the program loads the first time a sound or
// media primitive runs, so that a program that never makes a sound does not pay for
// loading the media libraries at start-up.
//
// Only plain C types cross this interface, so that the program and the module need not
// share a C++ runtime. Results are codes; the program turns them into its own texts.
#pragma once

#include <cstddef>

extern "C" {

constexpr int kMediaBackendVersion = 1;

enum KestrelMediaResult {
    KestrelMediaOk = 0,
    KestrelMediaNoOutput,       // no audio output device
    KestrelMediaOutputFailed,   // the output would not start
    KestrelMediaCannotPlayWave, // the wave file is not playable
    KestrelMediaNameMissing,    // mci: no device or file name
    KestrelMediaNotFound,       // mci: no such device or file
    KestrelMediaCannotOpen,     // mci: the file is not media
    KestrelMediaAliasInUse,     // mci: the alias names an open device
    KestrelMediaNotOpen,        // mci: the device is not open
    KestrelMediaUnsupported,    // mci: the device does not do that
    KestrelMediaBadPosition,    // mci: a position that is not one
    KestrelMediaStatusMissing,  // mci: status without an item
    KestrelMediaUnknownStatus,  // mci: an item status does not know
    KestrelMediaUnknownCommand, // mci: not a command
};

// What the module asks of the program.
struct KestrelMediaHost {
    // While held, queued Logo callbacks do not run (a tone holds the program).
    void (*holdCallbacks)(int held);
    // True when the user asked the running program to halt.
    int (*haltRequested)(void);
    // A command given with "notify" has finished.
    void (*mediaFinished)(void);
};

struct KestrelMediaBackend {
    int version;
    int (*hasOutput)(void);
    // Plays a square-wave tone to its end.
    int (*playTone)(int frequency, int milliseconds);
    // flags as `playwave` takes them; an empty path stops what plays.
    int (*playWave)(const char* utf8Path, int flags);
    void (*stopAll)(void);
    // Runs one media command; a non-empty answer goes into `answer` (NUL-terminated).
    int (*command)(const char* utf8Command, char* answer, std::size_t answerSize);
};

// The module's one export.
typedef const KestrelMediaBackend* (*KestrelMediaEntry)(const KestrelMediaHost* host);
const KestrelMediaBackend* kestrelMediaBackend(const KestrelMediaHost* host);
}
