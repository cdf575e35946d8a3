// Writer of standard MIDI files: tracks of timed events (channel messages with running
// status, system exclusive, tempo and marker meta events such as the loopStart/loopEnd
// markers) in a format 0 or 1 file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct midi_event {
    uint32_t tick = 0;          // absolute time in ticks
    std::vector<uint8_t> bytes; // status byte first; sysex and meta as below
};

struct midi_track_data {
    std::vector<midi_event> events; // in time order
    bool running_status = true;     // leave out repeated channel status bytes
    bool end_of_track = true;       // append FF 2F 00 after the last event
};

std::vector<uint8_t> midi_varlen(uint32_t value);
midi_event midi_short(uint32_t tick, uint8_t status, uint8_t data1, uint8_t data2);
midi_event midi_program(uint32_t tick, uint8_t channel, uint8_t program);
midi_event midi_tempo(uint32_t tick, uint32_t micros_per_quarter);
midi_event midi_marker(uint32_t tick, const std::string &text);
midi_event midi_meta(uint32_t tick, uint8_t type, const std::vector<uint8_t> &data);
// F0, the variable-length size of data, then data (which should end with F7).
midi_event midi_sysex(uint32_t tick, const std::vector<uint8_t> &data);

std::vector<uint8_t> midi_track_bytes(const midi_track_data &track);
std::vector<uint8_t> midi_file_bytes(uint16_t format, uint16_t division,
                                     const std::vector<midi_track_data> &tracks);
