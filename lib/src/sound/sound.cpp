// Sound start-up and shutdown, the effect directory and music names, the channels and
// the per-frame step of their volume, pan and pitch transitions.
#include "sound/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dbg/dbg.h"
#include "file/file.h"
#include "host/host_time.h"
#include "mem/mem.h"
#include "sound/dx_snd.h"
#include "sound/sound_internal.h"
#include "sound/sound_settings.h"

// Starts and stops sound, reads the effect directory and music names into g_sound, and moves each
// channel's volume, pan and pitch toward their targets. sound_init clears g_sound, creates the
// device and primary buffer, reads audio.fmt and only then turns sound on. After that,
// sound_update steps the transitions while pending is set and applies the values to the buffers,
// with g_sound_last_tick carrying the time between calls. Effects, music and channels are numbered
// from 1.
static const char SRC[] = "lib/src/sound/sound";

sound_state g_sound;
uint32_t g_sound_last_tick;

// Maps volume 0-127 to DirectSound's hundredths of a decibel, from -10000 for silence to 0 for
// full; index 64 is -900, 9 dB down. The pan table is built from these values too, so a change
// here moves both.
static const int32_t volume_table[128] = {
    -10000, -9546, -9205, -8876, -8559, -8253, -7958, -7673, -7398, -7133, -6878, -6631, -6393,
    -6164,  -5942, -5729, -5523, -5324, -5132, -4948, -4769, -4597, -4431, -4271, -4116, -3967,
    -3824,  -3685, -3551, -3422, -3298, -3178, -3062, -2950, -2842, -2738, -2638, -2541, -2448,
    -2358,  -2271, -2187, -2106, -2028, -1953, -1880, -1810, -1743, -1678, -1615, -1554, -1496,
    -1439,  -1385, -1333, -1282, -1233, -1186, -1140, -1097, -1054, -1013, -974,  -936,  -900,
    -864,   -830,  -797,  -765,  -735,  -705,  -677,  -649,  -623,  -597,  -573,  -549,  -526,
    -504,   -482,  -462,  -442,  -423,  -404,  -386,  -369,  -353,  -337,  -321,  -306,  -292,
    -278,   -265,  -252,  -239,  -227,  -216,  -205,  -194,  -183,  -173,  -164,  -154,  -145,
    -137,   -128,  -120,  -112,  -105,  -98,   -91,   -84,   -77,   -71,   -65,   -59,   -53,
    -48,    -43,   -38,   -33,   -28,   -24,   -19,   -15,   -11,   -7,    0,
};

static int32_t pan_table[128];

// The left half takes every second volume: 63 gets volume_table[126], -7, and 0 gets
// volume_table[0], -10000. The right half negates them and has one step fewer, so it starts at
// volume_table[124]: 65 gets 15 and 127 still reaches 10000.
static void build_pan_table(void) {
    for (int k = 1; k <= 64; k++)
        pan_table[64 - k] = volume_table[128 - 2 * k];
    pan_table[64] = 0;
    for (int k = 1; k <= 63; k++)
        pan_table[64 + k] = -volume_table[126 - 2 * k];
}

static int32_t table_index(int32_t value) {
    return value < 0 ? 0 : value > 127 ? 127 : value;
}

int32_t sound_volume_value(int32_t volume) {
    return volume_table[table_index(volume)];
}

int32_t sound_pan_value(int32_t pan) {
    // Entry 0 is -10000 once built, so 0 there means the table is not filled yet; this lets the
    // function work before sound_init.
    if (pan_table[0] == 0) build_pan_table();
    return pan_table[table_index(pan)];
}

// A folder name into its field; a longer one, which no data path of the settings makes, is
// cut with a line saying so.
static void copy_folder(const char *path, char *out) {
    if (!path) path = "";
    size_t length = strlen(path);
    if (length >= size_t(SOUND_FOLDER_SIZE)) {
        debug_printf("sound folder name too long: %s\n", path);
        length = SOUND_FOLDER_SIZE - 1;
    }
    memcpy(out, path, length);
    out[length] = 0;
}

void sound_set_effect_folder(const char *path) {
    copy_folder(path, g_sound.effect_folder);
}

void sound_set_music_folder(const char *path) {
    copy_folder(path, g_sound.music_folder);
}

void sound_set_spare_pointer(void *pointer) {
    g_sound.spare_pointer = pointer;
}

void *sound_get_spare_pointer(void) {
    return g_sound.spare_pointer;
}

void sound_set_spare_file(file_handle *file) {
    g_sound.spare_file = file;
}

file_handle *sound_get_spare_file(void) {
    return g_sound.spare_file;
}

// Play goes on without what a missing file holds; the person is told, once a file.
static void missing_sound_file(const char *path, const char *without) {
    char line[SOUND_FOLDER_SIZE + 96];
    snprintf(line, sizeof line, "ERROR: COULD NOT OPEN FILE %s: the game plays without %s\n", path,
             without);
    debug_print(line);
    debug_refusal(path, line);
}

void sound_read_music_idx(void) {
    char path[SOUND_FOLDER_SIZE + 16];
    snprintf(path, sizeof path, "%s\\music.idx", g_sound.music_folder);
    file_handle *file = file_open(FILE_MODE_READ_TEXT, path);
    if (!file) return missing_sound_file(path, "music");
    // Read a chunk at a time: a read of the file for each character costs a system call.
    char chunk[512];
    int32_t have = 0, at = 0;
    bool ended = false; // past the end no read is tried again for each missing name
    auto next = [&](char *c) {
        if (at == have) {
            have = ended ? 0 : file_read_some(int32_t(sizeof chunk), chunk, file);
            at = 0;
            if (have <= 0) {
                have = 0;
                ended = true;
                return false;
            }
        }
        *c = chunk[at++];
        return true;
    };
    for (int32_t id = 1; id <= SOUND_MUSIC_COUNT; id++) {
        char name[SOUND_MUSIC_NAME_SIZE];
        int32_t length = 0;
        char c;
        // A longer line keeps its first 19 characters; the rest of it is skipped.
        while (next(&c) && c != '\n')
            if (length < SOUND_MUSIC_NAME_SIZE - 1) name[length++] = c;
        // Where the file ends early the remaining ids get an empty name and not null: a file of 40
        // lines leaves 41 to 98 empty.
        name[length] = 0;
        g_sound.music_names[id] = mem_strdup(name);
    }
    file_close(file);
}

// audio.fmt held whole: one read of the file rather than three for each effect.
namespace {
struct fmt_bytes {
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

// Takes exactly size bytes; 0 where the file ends first.
int read_exact(void *out, int32_t size, fmt_bytes *file) {
    if (size < 0 || file->bytes.size() - file->at < size_t(size)) return 0;
    memcpy(out, file->bytes.data() + file->at, size_t(size));
    file->at += size_t(size);
    return 1;
}
} // namespace

int sound_read_audio_fmt(void) {
    char path[SOUND_FOLDER_SIZE + 16];
    snprintf(path, sizeof path, "%s\\audio.fmt", g_sound.effect_folder);
    snprintf(g_sound.audio_dat_path, sizeof g_sound.audio_dat_path, "%s\\audio.dat",
             g_sound.effect_folder);
    file_handle *fmt_file = file_open(FILE_MODE_READ, path);
    file_handle *dat = file_open(FILE_MODE_READ, g_sound.audio_dat_path);
    if (!fmt_file || !dat) {
        missing_sound_file(!fmt_file ? path : g_sound.audio_dat_path, "sound effects");
        file_close(fmt_file);
        file_close(dat);
        return 0;
    }
    fmt_bytes fmt_held;
    fmt_bytes *fmt = &fmt_held;
    // Past the last effect's record nothing is read.
    constexpr int64_t FMT_MOST =
        int64_t(SOUND_EFFECT_COUNT) * (SOUND_FMT_HEADER_SIZE + 18 + 0xFFFF);
    // The cap is 750 * (24 + 18 + 65535) = 49182750 bytes, which fits int32_t, so the narrowing
    // loses nothing for a larger file.
    int32_t fmt_size = int32_t(std::min<int64_t>(file_size(fmt_file), FMT_MOST));
    if (fmt_size > 0) {
        fmt->bytes.resize(size_t(fmt_size));
        int32_t got = file_read_some(fmt_size, fmt->bytes.data(), fmt_file);
        fmt->bytes.resize(size_t(got > 0 ? got : 0));
    }
    file_close(fmt_file);
    // Missing files leave the sound off as before; damaged ones are named.
    data_file_reading reading(path);
    int64_t dat_size = file_size(dat);
    for (int32_t id = 1; id <= SOUND_EFFECT_COUNT; id++) {
        sound_effect_entry *e = &g_sound.effects[id];
        uint8_t head[SOUND_FMT_HEADER_SIZE], wave[18];
        // A short directory leaves the remaining effects absent.
        if (!read_exact(head, sizeof head, fmt) || !read_exact(wave, sizeof wave, fmt)) {
            debug_printf("ERROR: audio.fmt ends at effect %d\n", id);
            break;
        }
        byte_reader entry(head, sizeof head);
        io_fields(entry, *e);
        // An effect whose samples do not lie inside audio.dat is left absent.
        if (e->size && int64_t(e->offset) + int64_t(e->size) > dat_size) {
            // The sum is made in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in
            // 32 bits and pass the test.
            debug_printf("ERROR: audio.fmt effect %d at %u (%u bytes) lies outside audio.dat's "
                         "%lld bytes\n",
                         id, unsigned(e->offset), unsigned(e->size), (long long)dat_size);
            // Only the size is cleared. The format is still read below, because its extra bytes
            // must be passed over for the next record to start at the right place.
            e->size = 0;
        }
        host_wave_format read{};
        byte_reader wave_format(wave, sizeof wave);
        io_fields(wave_format, read);
        // A PCM record's extra-size word is not read.
        uint16_t extra = read.format_tag == HOST_WAVE_FORMAT_ADPCM ? read.extra_size : 0;
        // One block holds the 18-byte structure with the extra bytes right behind it: a PCM effect
        // takes 18 bytes, an ADPCM one with 32 extra bytes takes 50.
        auto *format = static_cast<host_wave_format *>(mem_malloc(18 + extra, SRC, __LINE__));
        if (!format) {
            file_close(dat);
            return 0;
        }
        *format = read;
        format->extra_size = extra;
        e->format = format;
        if (extra && !read_exact(reinterpret_cast<uint8_t *>(format) + 18, extra, fmt)) {
            debug_printf("ERROR: audio.fmt ends at effect %d\n", id);
            // This format's extra bytes were not filled in, so the effect is marked absent.
            // Earlier effects stay usable and the function still returns 1.
            e->size = 0;
            break;
        }
    }
    g_sound.audio_dat = dat;
    return 1;
}

void sound_channel_init(int32_t channel, int32_t pan, int32_t base_frequency) {
    if (channel < 1 || channel > SOUND_CHANNEL_COUNT) return;
    sound_channel *c = &g_sound.channels[channel];
    c->volume.current = c->volume.target = 127;
    c->pan.current = c->pan.target = pan;
    c->pitch.current = c->pitch.target = 0;
    c->base_frequency = base_frequency;
}

static void free_effect_formats(void) {
    for (int32_t id = 1; id <= SOUND_EFFECT_COUNT; id++) {
        mem_free(g_sound.effects[id].format, SRC, __LINE__);
        g_sound.effects[id].format = nullptr;
    }
}

int sound_init(const char *sound_folder, const char *music_folder, host_window window) {
    debug_print("initializing sound...\n");
    // Forgets pointers without releasing what they hold, so running sound needs sound_shutdown
    // first. The folder arguments must not point into g_sound, as they are copied after this.
    memset(&g_sound, 0, sizeof g_sound);
    build_pan_table();
    copy_folder(sound_folder, g_sound.effect_folder);
    copy_folder(music_folder, g_sound.music_folder);
    sound_read_music_idx();
    uint8_t guid[16];
    int have_guid = 0;
    if (sound_settings_open_key()) {
        have_guid = sound_settings_read_sound_guid(guid);
        sound_settings_close_key();
    }
    if (!dx_sound_create(window, have_guid ? guid : nullptr)) return 0;
    debug_print("creating dsound primary buffer\n");
    // The fields depend on each other: 2 channels of 16 bits make a block of 4 bytes, and 44100 *
    // 4 gives 176400 bytes per second.
    host_wave_format primary = {HOST_WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    g_sound.primary = dx_sound_primary_buffer(&primary);
    if (!g_sound.primary) {
        dx_sound_release();
        return 0;
    }
    debug_print("reading audio file\n");
    if (!sound_read_audio_fmt()) {
        // Formats read before a failure are freed with the rest of the start-up.
        free_effect_formats();
        dx_sound_buffer_release(g_sound.primary);
        g_sound.primary = nullptr;
        dx_sound_release();
        return 0;
    }
    // Must precede the sound_update call below, which returns at once while on is 0 and would
    // leave g_sound_last_tick unset.
    g_sound.on = 1;
    debug_print("loading static sounds\n");
    for (int32_t id = 1; id <= 4; id++)
        sound_load(id, nullptr);
    // With pending 0 the update only records the time, so the first transition is not measured
    // from tick 0.
    g_sound.pending = 0;
    sound_update();
    const host_wave_format *f2 = g_sound.effects[2].format;
    int32_t base = f2 ? int32_t(f2->samples_per_sec) : 0;
    for (int32_t ch = 1; ch <= SOUND_CHANNEL_COUNT; ch++)
        sound_channel_init(ch, 64, base);
    debug_print("sound initialized\n");
    return 1;
}

// Each timer is stopped before the matching streams are closed, and the device is released after
// the buffers. Pointers are set to null on the way, so a later call does not release them twice.
void sound_shutdown(void) {
    sound_effect_timer_stop();
    for (int32_t n = 1; n <= SOUND_STREAM_COUNT; n++) {
        sound_stream_close(&g_sound.streams[n]);
        dx_sound_buffer_release(g_sound.channels[n].buffer);
        g_sound.channels[n].buffer = nullptr;
    }
    sound_music_timer_stop();
    sound_stream_close(&g_sound.music_stream);
    file_close(g_sound.music_file);
    g_sound.music_file = nullptr;
    for (int32_t id = 1; id <= SOUND_EFFECT_COUNT; id++) {
        dx_sound_buffer_release(g_sound.cache[id]);
        g_sound.cache[id] = nullptr;
    }
    free_effect_formats();
    for (int32_t id = 1; id <= SOUND_MUSIC_COUNT; id++) {
        mem_free(g_sound.music_names[id], SRC, __LINE__);
        g_sound.music_names[id] = nullptr;
    }
    mem_free(g_sound.music_entry.format, SRC, __LINE__);
    g_sound.music_entry.format = nullptr;
    dx_sound_buffer_release(g_sound.primary);
    g_sound.primary = nullptr;
    file_close(g_sound.audio_dat);
    g_sound.audio_dat = nullptr;
    dx_sound_release();
    g_sound.on = 0;
}

// One step of a transition; 1 when its value changed.
static int step_transition(sound_transition *t, uint32_t now) {
    if (t->current == t->target) return 0;
    // The first call only arms the transition: the time since the last tick may lie partly before
    // the request, so counting starts with the next call.
    if (!t->active) {
        t->active = 1;
        return 0;
    }
    // Unsigned subtraction survives a wrap of the tick counter: last 0xFFFFFFF0 and now 0x10 give
    // 32 ms.
    t->elapsed = int32_t(uint32_t(t->elapsed) + (now - g_sound_last_tick));
    // At rate 10 and 16 ms a call, six calls gather 96 ms and give step 0; the seventh makes 112
    // ms and step 1, and the time starts again from 0. The product is 64-bit so that it cannot
    // overflow.
    int32_t step = int32_t(int64_t(t->elapsed) * t->rate / 1000);
    if (step != 0) t->elapsed = 0;
    t->current += step;
    // Stops an overshoot: 125 plus a step of 5 toward 127 makes 130 and is set back to 127. The
    // rate's sign must point toward the target, because a step the other way also lands here and
    // jumps straight to it.
    if ((step < 0 && t->current < t->target) || (step > 0 && t->current > t->target))
        t->current = t->target;
    if (t->current == t->target) t->active = 0;
    return 1;
}

// The channel's own buffer and the stream of the same number both get the value. The caller must
// pass a channel from 1 to 5.
void sound_apply_volume(int32_t channel) {
    int32_t value = sound_volume_value(g_sound.channels[channel].volume.current);
    dx_sound_buffer_set_volume(g_sound.channels[channel].buffer, value);
    dx_sound_buffer_set_volume(g_sound.streams[channel].buffer, value);
}

void sound_apply_pan(int32_t channel) {
    int32_t value = sound_pan_value(g_sound.channels[channel].pan.current);
    dx_sound_buffer_set_pan(g_sound.channels[channel].buffer, value);
    dx_sound_buffer_set_pan(g_sound.streams[channel].buffer, value);
}

void sound_apply_pitch(int32_t channel) {
    sound_channel *c = &g_sound.channels[channel];
    int32_t f = sound_pitch_to_frequency(c->pitch.current, c->base_frequency);
    dx_sound_buffer_set_frequency(c->buffer, uint32_t(f));
    dx_sound_buffer_set_frequency(g_sound.streams[channel].buffer, uint32_t(f));
}

void sound_update(void) {
    if (!g_sound.on) return;
    uint32_t now = host_time_ms();
    if (g_sound.pending) {
        // Cleared first, then set again by any channel still short of a target. Code that sets a
        // new target must also set pending, or no step is taken.
        g_sound.pending = 0;
        for (int32_t ch = 1; ch <= SOUND_CHANNEL_COUNT; ch++) {
            sound_channel *c = &g_sound.channels[ch];
            if (step_transition(&c->volume, now)) sound_apply_volume(ch);
            if (step_transition(&c->pan, now)) sound_apply_pan(ch);
            if (step_transition(&c->pitch, now)) sound_apply_pitch(ch);
            if (c->volume.current != c->volume.target || c->pan.current != c->pan.target ||
                c->pitch.current != c->pitch.target)
                g_sound.pending = 1;
        }
    }
    // Recorded even with nothing pending, so a new transition is measured from the previous update
    // and not from the end of the last transition.
    g_sound_last_tick = now;
}
