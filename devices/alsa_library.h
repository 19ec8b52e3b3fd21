// The ALSA sequencer library, opened on the first `midiopen` rather than linked: loading
// it costs a fifth of the program's start-up, and most programs play no MIDI.
//
// The entries carry the library's own names and types; every one is set when the library
// loaded, none when it did not.
#pragma once

#include <alsa/asoundlib.h>

#include <string>

namespace kestrel::devices {

#define KESTREL_ALSA_FUNCTIONS(X)                                                                  \
    X(snd_lib_error_set_handler)                                                                   \
    X(snd_strerror)                                                                                \
    X(snd_midi_event_new)                                                                          \
    X(snd_midi_event_free)                                                                         \
    X(snd_midi_event_encode)                                                                       \
    X(snd_midi_event_reset_encode)                                                                 \
    X(snd_midi_event_resize_buffer)                                                                \
    X(snd_seq_open)                                                                                \
    X(snd_seq_close)                                                                               \
    X(snd_seq_client_id)                                                                           \
    X(snd_seq_set_client_name)                                                                     \
    X(snd_seq_client_info_sizeof)                                                                  \
    X(snd_seq_client_info_get_client)                                                              \
    X(snd_seq_client_info_set_client)                                                              \
    X(snd_seq_query_next_client)                                                                   \
    X(snd_seq_port_info_sizeof)                                                                    \
    X(snd_seq_port_info_get_capability)                                                            \
    X(snd_seq_port_info_get_name)                                                                  \
    X(snd_seq_port_info_get_port)                                                                  \
    X(snd_seq_port_info_set_client)                                                                \
    X(snd_seq_port_info_set_port)                                                                  \
    X(snd_seq_query_next_port)                                                                     \
    X(snd_seq_create_simple_port)                                                                  \
    X(snd_seq_connect_to)                                                                          \
    X(snd_seq_event_output_direct)                                                                 \
    X(snd_seq_drain_output)

struct AlsaLibrary {
#define KESTREL_ALSA_ENTRY(name) decltype(&::name) name = nullptr;
    KESTREL_ALSA_FUNCTIONS(KESTREL_ALSA_ENTRY)
#undef KESTREL_ALSA_ENTRY
};

// The library, loaded on the first call; null when it cannot be, with the system's
// reason in `whyNot`.
const AlsaLibrary* alsaLibrary(std::string& whyNot);

} // namespace kestrel::devices
