// The sound module: start-up and shutdown, the effect directory (audio.fmt, audio.dat)
// and the music names (music.idx), five channels with volume, pan and pitch
// transitions, effects played on channels or streamed, streamed WAV music and the
// game's sound command entry point. With sound off every operation does nothing.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"
#include "host/host_sound.h"

struct file_handle;

constexpr int32_t SOUND_EFFECT_COUNT = 750;
constexpr int32_t SOUND_MUSIC_COUNT = 98;
constexpr int32_t SOUND_CHANNEL_COUNT = 5;
constexpr int32_t SOUND_STREAM_COUNT = 5;
// As long as the game's path buffers: every data path the settings accept, with its
// "sound" or "music" joined, fits.
constexpr int32_t SOUND_FOLDER_SIZE = 256;
constexpr int32_t SOUND_MUSIC_NAME_SIZE = 20; // 19 characters
// The music folder, a separator, a name and ".wav".
constexpr int32_t SOUND_MUSIC_PATH_SIZE = SOUND_FOLDER_SIZE + SOUND_MUSIC_NAME_SIZE + 8;
constexpr int32_t SOUND_FMT_HEADER_SIZE = 24;

struct sound_effect_entry {
    uint32_t size; // 0: no effect under this id
    uint32_t offset;
    uint8_t loop;
    uint8_t unused[3];
    uint32_t loop_restart; // position in the data file
    uint32_t loop_start;   // bytes of decoded data (MS-ADPCM)
    uint32_t loop_end;
    host_wave_format *format; // owned: 18 bytes plus the extra bytes
};

// The file records, each listed once for reading and writing.
// An audio.fmt record: these 24 bytes, then the effect's wave format.
template <class Io, record_of<sound_effect_entry> R> void io_fields(Io &io, R &e) {
    io.field(e.size);
    io.field(e.offset);
    io.field(e.loop);
    io.field(e.unused);
    io.field(e.loop_restart);
    io.field(e.loop_start);
    io.field(e.loop_end);
}

// A wave format; without its extra-size word it is a WAV file's 16-byte PCM "fmt "
// chunk. The record is packed, so its fields travel through copies.
template <class Io, record_of<host_wave_format> R>
void wave_format_fields(Io &io, R &f, bool with_extra_size) {
    uint16_t tag = f.format_tag, channels = f.channels;
    uint32_t rate = f.samples_per_sec, average = f.avg_bytes_per_sec;
    uint16_t align = f.block_align, bits = f.bits_per_sample, extra = f.extra_size;
    io.field(tag);
    io.field(channels);
    io.field(rate);
    io.field(average);
    io.field(align);
    io.field(bits);
    if (with_extra_size) io.field(extra);
    if constexpr (Io::reading) {
        f.format_tag = tag;
        f.channels = channels;
        f.samples_per_sec = rate;
        f.avg_bytes_per_sec = average;
        f.block_align = align;
        f.bits_per_sample = bits;
        f.extra_size = extra;
    }
}

// The 18-byte wave format; the extra bytes (MS-ADPCM) follow it.
template <class Io, record_of<host_wave_format> R> void io_fields(Io &io, R &f) {
    wave_format_fields(io, f, true);
}

// The part of a WAV "smpl" chunk that is read: the loop count, then the first loop's
// start and end sample frames (at 44 and 48); the words between are 0 when written.
struct wav_sample_loop {
    uint32_t loop_count;
    uint32_t start;
    uint32_t end;
};
constexpr int32_t WAV_SAMPLE_LOOP_SIZE = 52;

template <class Io, record_of<wav_sample_loop> R> void io_fields(Io &io, R &s) {
    io.skip(28);
    io.field(s.loop_count);
    io.skip(12); // sampler data, cue point id, loop type
    io.field(s.start);
    io.field(s.end);
}

struct sound_transition {
    int32_t active;
    int32_t current;
    int32_t target;
    int32_t rate; // steps per second
    int32_t elapsed;
};

struct sound_channel {
    sound_transition volume; // 0-127
    sound_transition pan;    // 0-127, 64 the centre
    sound_transition pitch;  // -128 to 127, 0 the sound's own rate
    int32_t base_frequency;
    int32_t effect_id;
    host_ds_buffer buffer; // owned
};

struct sound_stream {
    host_ds_buffer buffer; // the ring, owned
    sound_effect_entry *entry;
    int32_t music;
    uint32_t ring_size;
    uint32_t chunk_size;
    int32_t playing;
    int32_t paused;
    int32_t source_finished;
    int32_t source_left;
    int32_t play_left;
    uint32_t write_position;
    uint32_t last_cursor;
    int32_t loop;
    int32_t stop_request;
    int32_t one_shot;
    uint8_t *source; // owned
    uint32_t source_chunk;
    uint8_t *decoded; // owned
    host_acm_stream conversion;
    host_acm_header header;
    int32_t conversion_ended;
    uint32_t total;
    uint32_t last_read_position;
    int32_t loop_skip;
    uint32_t loop_offset;
    uint32_t total_before_loop;
};

// --- start-up, data files and channels ------------------------------------------------

int sound_init(const char *sound_folder, const char *music_folder, host_window window);
void sound_shutdown(void);
void sound_update(void);
void sound_read_music_idx(void);
int sound_read_audio_fmt(void);
void sound_channel_init(int32_t channel, int32_t pan, int32_t base_frequency);
void sound_set_effect_folder(const char *path);
void sound_set_music_folder(const char *path);
// DirectSound values of a 0-127 volume or pan.
int32_t sound_volume_value(int32_t volume);
int32_t sound_pan_value(int32_t pan);
// Spare slots that nothing else uses.
void sound_set_spare_pointer(void *pointer);
void *sound_get_spare_pointer(void);
void sound_set_spare_file(file_handle *file);
file_handle *sound_get_spare_file(void);

// --- effects, fades and streaming -----------------------------------------------------

void sound_play(int32_t pan, int32_t id, int32_t channel);
void sound_play_ui(int32_t id);
void sound_play_multi(int32_t pan, int32_t id1, int32_t id2, int32_t id3, int32_t id4);
// Told each effect id a multi-sound call or a channel command (SoundAccessSection 40-43)
// asks for, whether or not sound is on (null: no one); the effect tracer counts the sounds
// of a run by it.
extern void (*sound_play_observer)(int32_t id);
void sound_pause_effects(void);
void sound_resume_effects(void);
void sound_stop_effects(void);
// Holder null: the cache slot. 1 when the effect is (now) loaded.
int sound_load(int32_t id, host_ds_buffer *holder);
void sound_free(int32_t id);
int sound_play_cached(int32_t id, int32_t pan, int32_t volume, int32_t pitch);
// Operations on a cached buffer.
void sound_cached_play(int32_t id);
void sound_cached_stop_rewind(int32_t id);
void sound_cached_stop(int32_t id);
void sound_cached_resume(int32_t id);
void sound_cached_set_volume(int32_t id, int32_t volume);
void sound_cached_set_pan(int32_t id, int32_t pan);
void sound_cached_set_pitch(int32_t id, int32_t pitch);

void sound_set_volume(int32_t volume, int32_t channel);
void sound_fade_volume(int32_t target, int32_t channel, int32_t frames);
void sound_set_pan(int32_t pan, int32_t channel);
void sound_fade_pan(int32_t target, int32_t channel, int32_t frames);
void sound_set_pitch(int32_t pitch, int32_t channel);
void sound_fade_pitch(int32_t target, int32_t channel, int32_t frames);
void sound_set_volume_all(int32_t volume);
void sound_fade_volume_all(int32_t target, int32_t frames);
void sound_set_pan_all(int32_t pan);
void sound_fade_pan_all(int32_t target, int32_t frames);
void sound_set_pitch_all(int32_t pitch);
void sound_fade_pitch_all(int32_t target, int32_t frames);
int32_t sound_pitch_to_frequency(int32_t pitch, int32_t base_frequency);

int sound_effect_stream_open(int32_t id, sound_stream *stream);
int sound_stream_open(sound_stream *stream, file_handle *source);
int sound_stream_refill(sound_stream *stream);
int32_t sound_stream_chunk(sound_stream *stream, file_handle *source);
void sound_buffer_write(const uint8_t *source, uint32_t length, host_ds_buffer buffer,
                        uint32_t position, uint32_t size);
void sound_stream_close(sound_stream *stream);
int sound_stream_next(void);
int sound_effect_timer_start(void);
void sound_effect_timer_stop(void);
void sound_effect_timer_proc(uint32_t id, uintptr_t user);
int sound_music_timer_start(void);
void sound_music_timer_stop(void);
void sound_music_timer_proc(uint32_t id, uintptr_t user);

// --- music ---------------------------------------------------------------------------

void sound_play_music(int32_t id);
void sound_stop_music(void);
int sound_music_playing(void);
void sound_pause_music(void);
void sound_resume_music(void);
void sound_music_set(int32_t id);
int sound_music_open(void);
int sound_read_wav(sound_effect_entry *entry);

// --- command entry point -------------------------------------------------------------

// The command codes of SoundAccessSection. A code naming a group of four (the _CH codes)
// is the first of them: channel n (1-4) is the code plus n - 1 (sound_channel_code).
// Codes 36-39 repeat 32-35; 212-214 and 216-218 carry one name.
enum sound_code : uint16_t {
    SOUND_CHANGE = 16,
    SOUND_CHANGE_20 = 20,
    SOUND_FAIL = 21,
    SOUND_CHANGE_24 = 24,
    SOUND_CHANGE_25 = 25,
    SOUND_PLAY_MULTI1 = 32,
    SOUND_PLAY_MULTI2 = 33,
    SOUND_PLAY_MULTI3 = 34,
    SOUND_PLAY_MULTI4 = 35,
    SOUND_PLAY_MULTI1_B = 36,
    SOUND_PLAY_MULTI2_B = 37,
    SOUND_PLAY_MULTI3_B = 38,
    SOUND_PLAY_MULTI4_B = 39,
    SOUND_PLAY_CH = 40, // 40-43
    SOUND_PLAY_UI = 48,
    SOUND_RESUME_ALL = 152,
    SOUND_PAUSE_ALL = 153,
    SOUND_RESUME_MUSIC = 154,
    SOUND_PAUSE_MUSIC = 155,
    SOUND_RESUME_EFFECTS = 156,
    SOUND_PAUSE_EFFECTS = 157,
    SOUND_VOLUME_CH = 160,      // 160-163
    SOUND_VOLUME_FADE_CH = 164, // 164-167
    SOUND_PAN_CH = 168,         // 168-171
    SOUND_PAN_FADE_CH = 172,    // 172-175
    SOUND_PITCH_CH = 176,       // 176-179
    SOUND_PITCH_FADE_CH = 180,  // 180-183
    SOUND_VOLUME_ALL = 184,
    SOUND_VOLUME_FADE_ALL = 185,
    SOUND_PAN_ALL = 186,
    SOUND_PAN_FADE_ALL = 187,
    SOUND_PITCH_ALL = 188,
    SOUND_PITCH_FADE_ALL = 189,
    SOUND_MUSIC_VOLUME = 192,
    SOUND_MUSIC_VOLUME_FADE = 193,
    SOUND_MUSIC_VOLUME_C = 194,
    SOUND_MUSIC_TEMPO = 208,
    SOUND_MUSIC_TEMPO_FADE = 209,
    SOUND_MUSIC_TEMPO_C = 210,
    SOUND_MUSIC_212 = 212, // 212-214: nothing; 216-218: as 208-210
    SOUND_MUSIC_STOP = 240,
    SOUND_EFFECTS_STOP = 241,
    // Sent before and after a battle request is stored; no operation answers them.
    SOUND_BATTLE_REQUEST_START = 244,
    SOUND_BATTLE_REQUEST_END = 245,
};

// The code of channel 1-4 in a group of four.
constexpr uint16_t sound_channel_code(sound_code first, int32_t channel) {
    return uint16_t(first + channel - 1);
}

extern int32_t music_kind;
int32_t music_kind_of(int32_t music_id);
int SoundAccessSection(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
