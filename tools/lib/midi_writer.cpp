// Standard MIDI file writer.
#include "midi_writer.h"

// Splits the value into groups of seven bits, lowest first, then writes them highest first with
// the top bit set on all but the last. 200 splits into 0x48 and 1 and is written 81 48. The loop
// runs at least once so that 0 still gives a byte, and five groups hold any 32-bit value.
std::vector<uint8_t> midi_varlen(uint32_t value) {
    std::vector<uint8_t> out;
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(value & 0x7f);
        value >>= 7;
    } while (value && n < 5);
    for (int i = n - 1; i >= 0; i--)
        out.push_back(uint8_t(groups[i] | (i ? 0x80 : 0)));
    return out;
}

midi_event midi_short(uint32_t tick, uint8_t status, uint8_t data1, uint8_t data2) {
    midi_event e;
    e.tick = tick;
    e.bytes = {status, data1};
    uint8_t kind = status & 0xf0;
    // Program change (Cn) and channel pressure (Dn) have one data byte; data2 is dropped for them.
    if (kind != 0xc0 && kind != 0xd0) e.bytes.push_back(data2);
    return e;
}

midi_event midi_program(uint32_t tick, uint8_t channel, uint8_t program) {
    return midi_short(tick, uint8_t(0xc0 | (channel & 15)), program, 0);
}

midi_event midi_meta(uint32_t tick, uint8_t type, const std::vector<uint8_t> &data) {
    midi_event e;
    e.tick = tick;
    e.bytes = {0xff, type};
    std::vector<uint8_t> len = midi_varlen(uint32_t(data.size()));
    e.bytes.insert(e.bytes.end(), len.begin(), len.end());
    e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    return e;
}

midi_event midi_tempo(uint32_t tick, uint32_t micros) {
    // Three bytes, high first: 500000 microseconds is 07 A1 20. Bits above the 24th are lost.
    return midi_meta(tick, 0x51, {uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)});
}

midi_event midi_marker(uint32_t tick, const std::string &text) {
    return midi_meta(tick, 6, std::vector<uint8_t>(text.begin(), text.end()));
}

midi_event midi_sysex(uint32_t tick, const std::vector<uint8_t> &data) {
    midi_event e;
    e.tick = tick;
    e.bytes = {0xf0};
    // The length counts the data alone, not the F0 in front of it.
    std::vector<uint8_t> len = midi_varlen(uint32_t(data.size()));
    e.bytes.insert(e.bytes.end(), len.begin(), len.end());
    e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    return e;
}

// Turns absolute ticks into the delta times a track stores, carrying the latest tick and the
// running status from event to event.
std::vector<uint8_t> midi_track_bytes(const midi_track_data &track) {
    std::vector<uint8_t> out;
    uint32_t last = 0;
    uint8_t running = 0;
    auto emit = [&](const midi_event &e) {
        // An event earlier than the one before gets delta 0, and last does not move back, so later
        // events keep their time: ticks 96, 90, 120 give 96, 0, 24.
        uint32_t delta = e.tick >= last ? e.tick - last : 0;
        last = e.tick > last ? e.tick : last;
        std::vector<uint8_t> d = midi_varlen(delta);
        out.insert(out.end(), d.begin(), d.end());
        if (e.bytes.empty()) return;
        uint8_t status = e.bytes[0];
        size_t from = 0;
        if (status < 0xf0) {
            // A repeated channel status is left out by copying from the first data byte on.
            if (track.running_status && status == running) from = 1;
            running = status;
        } else {
            // System exclusive and meta events cancel running status, so the next channel message
            // has to write its status again.
            running = 0;
        }
        out.insert(out.end(), e.bytes.begin() + long(from), e.bytes.end());
    };
    for (const midi_event &e : track.events)
        emit(e);
    // Placed at the latest tick, so its delta is 0.
    if (track.end_of_track) emit(midi_meta(last, 0x2f, {}));
    return out;
}

static void put_be(std::vector<uint8_t> &out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; i--)
        out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> midi_file_bytes(uint16_t format, uint16_t division,
                                     const std::vector<midi_track_data> &tracks) {
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    // The header's length: three 16-bit words follow.
    put_be(out, 6, 4);
    put_be(out, format, 2);
    put_be(out, uint32_t(tracks.size()), 2);
    put_be(out, division, 2);
    for (const midi_track_data &t : tracks) {
        // The body is built first because its length goes in front of it.
        std::vector<uint8_t> body = midi_track_bytes(t);
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        put_be(out, uint32_t(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}
