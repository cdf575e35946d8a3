// The MIDI module: chooses the output device and its kind of MIDI data, loads a
// SoundFont bank when the device takes one, keeps the device volume to give it back at
// the end, and plays a standard MIDI file through a stream with loop markers, volume
// and tempo control.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"
#include "host/host_midi.h"
#include "host/host_window.h"

constexpr int32_t MIDI_TRACK_MAX = 64;
constexpr int32_t MIDI_BUFFER_COUNT = 6;
constexpr int32_t MIDI_BUFFER_SIZE = 1024;
constexpr int32_t MIDI_BUFFER_FULL = 960;
constexpr int32_t MIDI_MUSIC_COUNT = 99;

struct midi_track {
    // The track's bytes: its start, its length and the read position.
    byte_reader bytes;
    uint32_t time;
    uint8_t running_status;
    int32_t ended;
    int32_t index;
};

struct midi_stream_buffer {
    host_midi_header header;
    uint8_t data[MIDI_BUFFER_SIZE];
    int32_t used;
};

struct sf_bank_node {
    int32_t bank;
    char file_name[1040];
    sf_bank_node *next;
};

struct midi_state {
    int32_t initialised;
    uint16_t saved_volume;
    uint32_t device_id;
    host_midi_stream stream;
    int32_t data_type;
    int32_t stream_state;
    int32_t volume;
    int32_t master;
    uint32_t base_tempo;
    char folder[128];
    uint8_t *file;
    int32_t file_size;
    const uint8_t *file_read;
    uint16_t format;
    uint16_t track_count;
    uint16_t division;
    midi_track tracks[MIDI_TRACK_MAX];
    // Tracks as they were at the loop start; as large as the table it copies.
    midi_track loop_tracks[MIDI_TRACK_MAX];
    int32_t loop_start_found;
    uint32_t loop_start;
    uint32_t loop_end;
    uint32_t last_event_time;
    uint32_t smallest_time;
    int32_t current_track;
    midi_stream_buffer buffers[MIDI_BUFFER_COUNT];
    int32_t next_buffer;
    int32_t end_of_data;
    int32_t logging;
    // SoundFont manager.
    int32_t sf_loaded;
    host_library sf_library;
    const host_sf_table *sf_table;
    uint16_t sf_device;
    int32_t sf_device_opened;
    uint16_t sf_setting;
    sf_bank_node *sf_banks;
};

extern midi_state g_midi;

int midi_init(const char *midi_folder, host_window window);
void midi_shutdown(void);
int midi_pause(void);
int midi_restart(void);
void midi_stop(void);
int midi_is_playing(void);
void midi_set_master(int32_t percent);
void midi_set_volume(int32_t volume);
void midi_set_tempo(int32_t tempo);
// The device volume word for a volume, master and saved volume: w | w << 16.
uint32_t midi_volume_word(int32_t volume, int32_t master, uint16_t saved);
// The tempo for a base tempo and a signed-byte tempo value.
uint32_t midi_tempo_value(uint32_t base_tempo, int32_t tempo);
void midi_volume_fade(int32_t a, int32_t b);
void midi_volume_from_c(int32_t a, int32_t b, int32_t c);
void midi_tempo_fade(int32_t a, int32_t b);
void midi_tempo_from_c(int32_t a, int32_t b, int32_t c);

int midi_read_file(int32_t music_id);
int midi_fill_streams(void);
void midi_set_folder(const char *folder);
const char *midi_music_name(int32_t music_id);
// The two play entries: both start the streamed music of that id, as music plays here;
// the further arguments are not used.
void midi_play_music(int32_t music_id, int32_t unused1, int32_t unused2);
void midi_play(int32_t music_id, int32_t unused);

// File reading and stream filling, usable on a file given directly.
int midi_use_file(const uint8_t *bytes, int32_t size);
// Reads the header and track table (steps before the stream opens); 1 when the file
// starts with "MThd".
int midi_read_tracks(void);
int midi_fill_buffer(midi_stream_buffer *buffer);
void midi_stream_proc(host_midi_stream stream, uint32_t message, uintptr_t instance,
                      uintptr_t param1, uintptr_t param2);
int midi_stream_open(void);
void midi_stream_close(void);

// SoundFont manager: the memory size in bytes, 0 when there is none.
uint32_t sf_manager_open(uint32_t midi_device);
int sf_load_bank(const char *path);
void sf_manager_close(void);
