// A sequencer client for the MIDI test: makes a port named "Kestrel test listener" that
// takes MIDI from others, prints "ready", then prints each event it receives as its
// bytes in decimal, one event a line, until the given number of seconds has passed.
#include <alsa/asoundlib.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, 0) < 0) return 2;
    snd_seq_set_client_name(seq, "Kestrel test listener");
    if (snd_seq_create_simple_port(
            seq, "Kestrel test listener", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION) < 0)
        return 2;
    snd_midi_event_t* decoder = nullptr;
    snd_midi_event_new(1024, &decoder);
    snd_midi_event_no_status(decoder, 1);
    std::printf("ready\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pollfd fds[4];
        const int count = snd_seq_poll_descriptors(seq, fds, 4, POLLIN);
        if (poll(fds, nfds_t(count), 100) <= 0) continue;
        snd_seq_event_t* event = nullptr;
        while (snd_seq_event_input(seq, &event) >= 0 && event) {
            unsigned char bytes[1024];
            const long length = snd_midi_event_decode(decoder, bytes, sizeof bytes, event);
            for (long i = 0; i < length; ++i)
                std::printf(i ? " %d" : "%d", bytes[i]);
            if (length > 0) std::printf("\n");
            std::fflush(stdout);
            if (snd_seq_event_input_pending(seq, 0) == 0) break;
        }
    }
    snd_seq_close(seq);
    return 0;
}
