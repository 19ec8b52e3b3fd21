/*
 * Sends MIDI messages from Logo programs to one output port through the ALSA sequencer. midiopen
 * loads the library, picks a destination, connects a port of its own to it and keeps the result in
 * gMidi, which the other primitives need. midimessage turns a list of numbers into sequencer
 * events and sends them at once, without a queue. Failures of the library come back as Logo errors
 * carrying its text.
 */
#include "devices/midi.h"

#include "core/errors.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/strings.h"
#include "core/texts.h"
#include "devices/alsa_library.h"
#include "prims/readers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::devices {

namespace {

// Either wholly filled or wholly empty; a non-null sequencer is the sign that an output is open.
struct MidiOutput {
    snd_seq_t* sequencer = nullptr;
    snd_midi_event_t* encoder = nullptr;
    int port = -1;
};
MidiOutput gMidi;
// Set by the first midiopen that found the library; an open output implies it.
const AlsaLibrary* gAlsa = nullptr;

struct Destination {
    int client = 0;
    int port = 0;
    std::string name;
};

NodeRef midiError(const std::string& systemText) {
    // Keeps at most the first 255 bytes of the text.
    NodeRef text = makeString(systemText.substr(0, 255));
    return raiseError(ErrorKind::MidiError, text);
}

// The ports that take MIDI from other clients, in the sequencer's order.
std::vector<Destination> destinations(snd_seq_t* sequencer) {
    std::vector<Destination> found;
    // The library hides the layout of these records and tells their size only at run time, so
    // zeroed byte buffers serve as storage and free themselves.
    std::vector<char> clientInfo(gAlsa->snd_seq_client_info_sizeof());
    std::vector<char> portInfo(gAlsa->snd_seq_port_info_sizeof());
    auto* client = reinterpret_cast<snd_seq_client_info_t*>(clientInfo.data());
    auto* port = reinterpret_cast<snd_seq_port_info_t*>(portInfo.data());
    // A query looks for the next number after the one in the record, so -1 makes it begin with the
    // first client; the ports below start the same way.
    gAlsa->snd_seq_client_info_set_client(client, -1);
    const int self = gAlsa->snd_seq_client_id(sequencer);
    while (gAlsa->snd_seq_query_next_client(sequencer, client) >= 0) {
        const int id = gAlsa->snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
        gAlsa->snd_seq_port_info_set_client(port, id);
        gAlsa->snd_seq_port_info_set_port(port, -1);
        while (gAlsa->snd_seq_query_next_port(sequencer, port) >= 0) {
            const unsigned wanted = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
            // Both bits are required, since the port must accept events and also allow others to
            // subscribe to it for writing.
            if ((gAlsa->snd_seq_port_info_get_capability(port) & wanted) != wanted) continue;
            found.push_back({id, gAlsa->snd_seq_port_info_get_port(port),
                             gAlsa->snd_seq_port_info_get_name(port)});
        }
    }
    return found;
}

// The sequencer library would print its own failures; they are reported here instead.
void quietLibraryError(const char*, int, const char*, int, const char*, ...) {}

void release() {
    // With nothing open neither branch runs, so gAlsa may still be null here.
    if (gMidi.encoder) gAlsa->snd_midi_event_free(gMidi.encoder);
    if (gMidi.sequencer) gAlsa->snd_seq_close(gMidi.sequencer);
    gMidi = MidiOutput{};
}

NodeRef primMidiopen(NodeRef inputs) {
    if (gMidi.sequencer) return raiseError(ErrorKind::MidiAlreadyOpen, kNil);
    // -1 stands for no choice and takes the first port. With three ports found, -1 and 0 both mean
    // the first, 2 means the last, and 3 is an invalid device.
    std::int32_t device = -1;
    if (inputs) {
        const std::optional<std::int32_t> given = readInteger(inputAt(inputs, 0));
        if (!given) return gUnbound;
        device = *given;
    }
    std::string whyNot;
    gAlsa = alsaLibrary(whyNot);
    if (!gAlsa) return midiError(whyNot);
    gAlsa->snd_lib_error_set_handler(quietLibraryError);
    snd_seq_t* sequencer = nullptr;
    if (const int status = gAlsa->snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0);
        status < 0)
        return midiError(gAlsa->snd_strerror(status));
    const std::vector<Destination> found = destinations(sequencer);
    if (device < -1 || device >= std::int32_t(found.size())) {
        gAlsa->snd_seq_close(sequencer);
        if (found.empty() && device == -1) return midiError(localise("No MIDI output port"));
        return raiseError(ErrorKind::MidiInvalidDevice, kNil);
    }
    const Destination& target = found[device == -1 ? 0 : std::size_t(device)];
    gAlsa->snd_seq_set_client_name(sequencer, "Kestrel Logo");
    const int port = gAlsa->snd_seq_create_simple_port(
        sequencer, "MIDI out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // Each step runs only if the one before succeeded, so status holds the first failure. Closing
    // the sequencer then gives up the port and its connection as well.
    int status = port;
    if (status >= 0)
        status = gAlsa->snd_seq_connect_to(sequencer, port, target.client, target.port);
    snd_midi_event_t* encoder = nullptr;
    if (status >= 0) status = gAlsa->snd_midi_event_new(256, &encoder);
    if (status < 0) {
        gAlsa->snd_seq_close(sequencer);
        return midiError(gAlsa->snd_strerror(status));
    }
    // Stored only when every step has succeeded, so a failed midiopen leaves the output closed and
    // can be repeated.
    gMidi = MidiOutput{sequencer, encoder, port};
    return parseText(target.name.data(), target.name.size(), false, PlainString);
}

NodeRef primMidiclose(NodeRef) {
    if (!gMidi.sequencer) return raiseError(ErrorKind::MidiNotOpen, kNil);
    release();
    return gUnbound;
}

int sendEvent(snd_seq_event_t& event) {
    snd_seq_ev_set_source(&event, gMidi.port);
    // Addressed to the subscribers of the port, which is how the event reaches the destination
    // connected in midiopen.
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    const int status = gAlsa->snd_seq_event_output_direct(gMidi.sequencer, &event);
    // Success can be a positive number, which is turned into 0 so that callers need only test for
    // a negative status.
    return status < 0 ? status : 0;
}

// Encodes the bytes of one message and sends the event they make.
int sendBytes(const std::vector<unsigned char>& bytes) {
    // Drops anything a previous, incomplete message left in the encoder, so each message has to
    // bring its own status byte.
    gAlsa->snd_midi_event_reset_encode(gMidi.encoder);
    gAlsa->snd_midi_event_resize_buffer(gMidi.encoder, bytes.size() + 1);
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    const long used =
        gAlsa->snd_midi_event_encode(gMidi.encoder, bytes.data(), long(bytes.size()), &event);
    if (used < 0) return int(used);
    if (event.type == SND_SEQ_EVENT_NONE) return -EINVAL; // not a whole message
    return sendEvent(event);
}

NodeRef primMidimessage(NodeRef inputs) {
    if (!gMidi.sequencer) return raiseError(ErrorKind::MidiNotOpen, kNil);
    NodeRef list = inputAt(inputs, 0);
    if (!isPairList(list)) return raiseError(ErrorKind::BadInput, list);
    std::vector<unsigned char> bytes;
    for (NodeRef p = list; p; p = rest(p)) {
        const std::optional<std::int32_t> value = readInteger(first(p));
        if (!value) return gUnbound;
        // Only the low eight bits count: 256 is sent as 0 and -1 as 255.
        bytes.push_back((unsigned char)(*value & 0xff));
    }
    // A system exclusive message may have any length, so the whole list goes out as one event and
    // is not cut into threes. The event only points at the bytes, which therefore must live until
    // it has been sent.
    if (bytes[0] == 0xF0) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_sysex(&event, bytes.size(), bytes.data());
        if (const int status = sendEvent(event); status < 0)
            return midiError(gAlsa->snd_strerror(status));
        return gUnbound;
    }
    // A list can hold several messages of three bytes: 144 60 100 128 60 0 is sent as two. Five
    // bytes give a group of three and one of two. If a group fails, those before it have already
    // been sent.
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t length = std::min<std::size_t>(3, bytes.size() - at);
        std::vector<unsigned char> group(bytes.begin() + long(at),
                                         bytes.begin() + long(at + length));
        if (const int status = sendBytes(group); status < 0)
            return midiError(gAlsa->snd_strerror(status));
    }
    gAlsa->snd_seq_drain_output(gMidi.sequencer);
    return gUnbound;
}

} // namespace

void registerMidiPrimitives() {
    bindPrimitive("midiopen", primMidiopen);
    bindPrimitive("midiclose", primMidiclose);
    bindPrimitive("midimessage", primMidimessage);
}

void closeMidi() {
    // Unlike midiclose, this raises no error when no output is open.
    release();
}

} // namespace kestrel::devices
