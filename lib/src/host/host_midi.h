// Host MIDI output: an emulated device list (one silent device; -1 is the mapper), its
// caps and volume, MIDI streams that consume queued event buffers at their times and
// report each finished buffer to the stream's callback on the player thread, and the
// run-time SoundFont manager library (absent unless one is installed).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t HOST_MIDI_MAPPER = 0xffffffffu;

// Results (multimedia codes).
constexpr uint32_t HOST_MM_OK = 0;
constexpr uint32_t HOST_MM_BAD_DEVICE = 2;
constexpr uint32_t HOST_MM_INVALID_HANDLE = 5;
constexpr uint32_t HOST_MM_INVALID_PARAM = 11;
constexpr uint32_t HOST_MIDI_UNPREPARED = 64;
constexpr uint32_t HOST_MIDI_STILL_PLAYING = 65;

// Stream callback messages.
constexpr uint32_t HOST_MOM_OPEN = 967;
constexpr uint32_t HOST_MOM_CLOSE = 968;
constexpr uint32_t HOST_MOM_DONE = 969;

// Header flags.
constexpr uint32_t HOST_MHDR_DONE = 1;
constexpr uint32_t HOST_MHDR_PREPARED = 2;
constexpr uint32_t HOST_MHDR_INQUEUE = 4;

// Stream event words: the top byte says the kind.
constexpr uint32_t HOST_MEVT_TEMPO = 0x01000000u;
constexpr uint32_t HOST_MEVT_LONG = 0x80000000u;

struct host_midi_out_caps {
    uint16_t mid;
    uint16_t pid;
    uint32_t driver_version;
    char name[32];
    uint16_t technology;
    uint16_t voices;
    uint16_t notes;
    uint16_t channel_mask;
    uint32_t support;
};

struct host_midi_header {
    uint8_t *data;
    uint32_t buffer_length;
    uint32_t bytes_recorded;
    uintptr_t user;
    uint32_t flags;
    uint32_t offset;
    host_midi_header *next;
    uintptr_t reserved[2];
};

using host_midi_stream = struct host_midi_stream_rec *;
using host_midi_stream_proc = void (*)(host_midi_stream stream, uint32_t message,
                                       uintptr_t instance, uintptr_t param1, uintptr_t param2);

// The emulated device (settable for tests): present or not, manufacturer and product
// ids, name and the device volume. Default: present, mid 1, pid 102, volume 0xffffffff.
void host_midi_set_device(int present, uint16_t mid, uint16_t pid, const char *name,
                          uint32_t volume);
// Manual mode: no player thread; host_midi_step finishes the buffer at the head of the
// queue of a running stream on the caller's thread. Returns 1 when a buffer finished.
void host_midi_set_manual(int on);
int host_midi_step(host_midi_stream stream);
// Short and tempo events consumed since the stream opened (tests).
size_t host_midi_consumed(host_midi_stream stream, uint32_t *out, size_t capacity);

uint32_t host_midi_out_count(void);
uint32_t host_midi_out_get_caps(uint32_t device, host_midi_out_caps *caps, uint32_t size);
uint32_t host_midi_out_get_volume(host_midi_stream stream, uint32_t *volume);
uint32_t host_midi_out_set_volume(host_midi_stream stream, uint32_t volume);

// Opens paused; the callback gets HOST_MOM_OPEN at once.
uint32_t host_midi_stream_open(host_midi_stream *out, uint32_t *device, host_midi_stream_proc proc,
                               uintptr_t instance);
uint32_t host_midi_stream_close(host_midi_stream stream);
uint32_t host_midi_prepare_header(host_midi_stream stream, host_midi_header *header, uint32_t size);
uint32_t host_midi_unprepare_header(host_midi_stream stream, host_midi_header *header,
                                    uint32_t size);
uint32_t host_midi_stream_out(host_midi_stream stream, host_midi_header *header, uint32_t size);
uint32_t host_midi_stream_restart(host_midi_stream stream);
uint32_t host_midi_stream_pause(host_midi_stream stream);
// Returns every queued buffer as done and pauses.
uint32_t host_midi_stream_stop(host_midi_stream stream);
uint32_t host_midi_stream_set_tempo(host_midi_stream stream, uint32_t tempo);
uint32_t host_midi_stream_set_time_division(host_midi_stream stream, uint32_t division);
uint32_t host_midi_stream_get_tempo(host_midi_stream stream, uint32_t *tempo);

// SoundFont manager library. The table's entries are used by position.
struct host_sf_text_record {
    uint32_t size;
    char *text;
    uint16_t value;
};
struct host_sf_table {
    int32_t (*get_devices)(uint16_t *count_record);
    int32_t (*get_caps)(uint16_t device, uint8_t *caps); // 102 bytes, first word 102
    void *entry3;
    void *entry4;
    int32_t (*open)(uint16_t device);
    int32_t (*close)(uint16_t device);
    int32_t (*is_bank_used)(uint16_t device, uint16_t *bank_record);
    int32_t (*query_memory)(uint16_t device, uint32_t *total, uint32_t *available);
    void *entry9;
    int32_t (*query_setting)(uint16_t device, host_sf_text_record *record);
    int32_t (*restore_setting)(uint16_t device, uint16_t setting);
    int32_t (*load_bank)(uint16_t device, uint16_t *bank_record, host_sf_text_record *path);
    void *entry13;
    int32_t (*bank_file_name)(uint16_t device, uint16_t *bank_record, host_sf_text_record *out);
    int32_t (*clear_bank)(uint16_t device, uint32_t *bank);
    void *entry16;
    void *entry17;
    void *entry18;
};
using host_sf_manager_proc = int32_t (*)(uint32_t version, const host_sf_table **out);
using host_library = struct host_library_rec *;

// Installs the manager behind the library name (null: no library, the default).
void host_sf_install(host_sf_manager_proc proc);
host_library host_load_library(const char *name);
void *host_library_entry(host_library library, const char *name);
void host_free_library(host_library library);
