// Effects on the five channels and from the cache: loading whole buffers, playing,
// the channel setters and fades, pause and resume.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dbg/dbg.h"
#include "file/file.h"
#include "mem/mem.h"
#include "sound/acm.h"
#include "sound/dx_snd.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

// Plays effects from buffers held in one of three places: the cache by effect id, a channel, or a
// stream. sound_load reads audio.dat through sound_build_buffer and gives the result to the cache
// or to a channel; sound_play sets it up and starts it, while sound_play_multi turns a single id
// into a stream. Volume and pitch are kept per channel in g_sound, so they outlast the buffer and
// are applied again when the next effect starts. Channels 1 to 4 take settings, and the effect
// timer must be stopped before streams are closed.
static const char SRC[] = "lib/src/sound/sound_effects";

static int valid_id(int32_t id) {
    return id >= 1 && id <= SOUND_EFFECT_COUNT;
}

static int present(int32_t id) {
    return valid_id(id) && g_sound.effects[id].size != 0 && g_sound.effects[id].format;
}

// Names the effect being read or played, for the errors that its data causes: its
// entry in audio.fmt says where its samples lie in audio.dat and how they are kept.
struct effect_reading {
    explicit effect_reading(int32_t id)
        : reading((snprintf(name, sizeof name, "%s effect %d (audio.fmt entry)",
                            g_sound.audio_dat_path, int(id)),
                   name)) {}
    char name[sizeof g_sound.audio_dat_path + 32];
    data_file_reading reading;
};

// Reads the samples straight into the locked buffer. The lock starts at 0 and covers the whole
// buffer, so it does not wrap and the second region stays unused. Zeroing first means that a short
// read leaves silence behind.
static host_ds_buffer build_pcm(sound_effect_entry *entry, file_handle *file) {
    host_ds_buffer buffer = dx_sound_buffer_create(entry->size, entry->format);
    if (!buffer) return nullptr;
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!dx_sound_buffer_lock(buffer, entry->size, &p1, &n1, &p2, &n2, 0)) {
        dx_sound_buffer_release(buffer);
        return nullptr;
    }
    memset(p1, 0, n1);
    file_read(int32_t(n1), p1, file);
    dx_sound_buffer_unlock(buffer, p1, n1, p2, n2);
    return buffer;
}

// Reads the packed data, converts it in one go and copies it into a PCM buffer sized by what was
// really decoded. If the read or an allocation fails, no buffer is made and the result is null.
static host_ds_buffer build_adpcm(sound_effect_entry *entry, file_handle *file) {
    auto *packed = static_cast<uint8_t *>(mem_malloc(int32_t(entry->size), SRC, __LINE__));
    if (!packed) return nullptr;
    host_ds_buffer buffer = nullptr;
    host_wave_format pcm;
    acm_pcm_format(entry->format, &pcm);
    host_acm_stream stream = nullptr;
    if (file_read(int32_t(entry->size), packed, file) &&
        acm_open(&stream, entry->format, &pcm, 0)) {
        uint32_t output = acm_output_size(stream, entry->size);
        auto *decoded =
            output ? static_cast<uint8_t *>(mem_malloc(int32_t(output), SRC, __LINE__)) : nullptr;
        host_acm_header header;
        uint32_t made = 0;
        if (decoded && acm_prepare(stream, &header, packed, entry->size, decoded, output)) {
            acm_convert(stream, &header, 0);
            // Taken before the header is unprepared. This count, not the estimate from
            // acm_output_size, tells how much of the block is sound.
            made = header.dst_length_used;
            acm_unprepare(stream, &header);
        }
        acm_close(stream);
        // A looping effect plays up to its loop end, but never past what was decoded.
        uint32_t size = made;
        if (entry->loop && entry->loop_end && entry->loop_end < made) size = entry->loop_end;
        if (size) buffer = dx_sound_buffer_create(size, &pcm);
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        if (buffer && dx_sound_buffer_lock(buffer, size, &p1, &n1, &p2, &n2, 0)) {
            memcpy(p1, decoded, n1);
            dx_sound_buffer_unlock(buffer, p1, n1, p2, n2);
        }
        mem_free(decoded, SRC, __LINE__);
    }
    mem_free(packed, SRC, __LINE__);
    return buffer;
}

// Reads from the file's current position, so the caller seeks to the entry first. Sizes above
// 0x7FFFFFFF are refused because they are cast to int32_t for the read and the allocation.
host_ds_buffer sound_build_buffer(sound_effect_entry *entry, file_handle *file) {
    if (!entry->format || entry->size == 0 || entry->size > 0x7FFFFFFFu) return nullptr;
    if (entry->format->format_tag == HOST_WAVE_FORMAT_PCM) return build_pcm(entry, file);
    if (entry->format->format_tag == HOST_WAVE_FORMAT_ADPCM) return build_adpcm(entry, file);
    debug_printf("ERROR: audio.fmt effect of wave format %u, neither PCM nor MS-ADPCM\n",
                 unsigned(entry->format->format_tag));
    return nullptr;
}

// With a holder the caller owns the new buffer; without one the cache keeps it until sound_free.
// For an effect already cached it returns 1 and leaves holder untouched, so a caller that passes a
// holder must look in the cache first, as sound_play does.
int sound_load(int32_t id, host_ds_buffer *holder) {
    if (!valid_id(id) || !g_sound.on) return 0;
    if (g_sound.cache[id]) return 1;
    if (!present(id)) return 0;
    sound_effect_entry *entry = &g_sound.effects[id];
    effect_reading reading(id);
    if (!file_seek(g_sound.audio_dat, int32_t(entry->offset))) return 0;
    host_ds_buffer buffer = sound_build_buffer(entry, g_sound.audio_dat);
    if (!buffer) return 0;
    if (holder) {
        *holder = buffer;
    } else {
        g_sound.cache[id] = buffer;
    }
    return 1;
}

void sound_free(int32_t id) {
    if (!valid_id(id) || !g_sound.cache[id]) return;
    dx_sound_buffer_release(g_sound.cache[id]);
    g_sound.cache[id] = nullptr;
}

// Pitch 127 adds one whole base rate and -128 takes off half of it, an octave each way. At 22050,
// pitch 64 gives 22050 + 11111 = 33161 and -64 gives 22050 - 5512 = 16538; the change is cut
// toward zero.
int32_t sound_pitch_to_frequency(int32_t pitch, int32_t base_frequency) {
    double base = double(base_frequency);
    int64_t change = pitch >= 0 ? int64_t(std::trunc(double(pitch) / 127.0 * base))
                                : int64_t(std::trunc(double(pitch) / 128.0 * (base / 2.0)));
    // A rate from a damaged audio.fmt can pass the range: the device then refuses it.
    return int32_t(std::clamp<int64_t>(base_frequency + change, INT32_MIN, INT32_MAX));
}

// Rewinds the channel's buffer when it already holds this effect, else swaps in a duplicate of the
// cached buffer or a fresh load. Id 0 only stops the channel, as it fails valid_id right after.
// The channel is checked first because it indexes the array.
void sound_play(int32_t pan, int32_t id, int32_t channel) {
    if (channel < 1 || channel > SOUND_CHANNEL_COUNT) return;
    sound_channel *c = &g_sound.channels[channel];
    if (id == 0 && c->buffer) dx_sound_buffer_stop(c->buffer);
    if (!valid_id(id) || !g_sound.on || !present(id)) return;
    effect_reading reading(id);
    if (c->effect_id == id && c->buffer) {
        dx_sound_buffer_set_position(c->buffer, 0);
    } else {
        // Channels take no new effect while a streamed effect plays.
        if (g_sound.playing_stream) return;
        dx_sound_buffer_release(c->buffer);
        // Nulled so that a failed load leaves the channel empty. effect_id is set even then, but
        // the next call for the same id loads again because the buffer is null.
        c->buffer = nullptr;
        if (g_sound.cache[id]) {
            c->buffer = dx_sound_buffer_duplicate(g_sound.cache[id]);
        } else {
            sound_load(id, &c->buffer);
        }
        c->effect_id = id;
    }
    if (!c->buffer) return;
    const sound_effect_entry *entry = &g_sound.effects[id];
    c->base_frequency = int32_t(entry->format->samples_per_sec);
    // Going through the setter also ends a pan fade still running on the channel; volume and pitch
    // keep theirs and apply their current values.
    sound_set_pan(pan, channel);
    dx_sound_buffer_set_volume(c->buffer, sound_volume_value(c->volume.current));
    dx_sound_buffer_set_frequency(
        c->buffer, uint32_t(sound_pitch_to_frequency(c->pitch.current, c->base_frequency)));
    dx_sound_buffer_play(c->buffer, entry->loop == 1 ? uint32_t(HOST_DSBPLAY_LOOPING) : 0u);
}

void sound_play_ui(int32_t id) {
    if (!g_sound.on || !valid_id(id)) return;
    if (!g_sound.cache[id]) sound_load(id, nullptr);
    sound_play(64, id, 5);
}

// A ring that is refilled has to play in a loop even for a sound that ends. Only a one-shot buffer
// holds the whole sound and may stop by itself.
int sound_stream_start(sound_stream *stream) {
    int once = stream->one_shot && !stream->loop;
    return dx_sound_buffer_play(stream->buffer, once ? 0u : uint32_t(HOST_DSBPLAY_LOOPING));
}

void (*sound_play_observer)(int32_t id);

// Two or more ids go to channels 1 to 4; a single id is streamed in slot 1. When id2 is 0, id3 and
// id4 are ignored. Streams already open are closed in both cases, and the observer hears of the
// ids even when sound is off.
void sound_play_multi(int32_t pan, int32_t id1, int32_t id2, int32_t id3, int32_t id4) {
    // A call of one id plays only that one.
    if (sound_play_observer)
        for (int32_t id : {id1, id2, id2 ? id3 : 0, id2 ? id4 : 0})
            if (id) sound_play_observer(id);
    if (!g_sound.on) return;
    // The timer goes first, since its proc refills the streams closed below. Stopping it also
    // zeroes playing_stream, without which sound_play would refuse new effects.
    if (g_sound.playing_stream) sound_effect_timer_stop();
    for (int32_t n = 1; n <= SOUND_STREAM_COUNT; n++) {
        sound_stream_close(&g_sound.streams[n]);
        g_sound.streams[n].paused = 0;
    }
    if (id2 != 0) {
        sound_play(pan, id1, 1);
        sound_play(pan, id2, 2);
        if (id3) sound_play(pan, id3, 3);
        if (id4) sound_play(pan, id4, 4);
        return;
    }
    if (!present(id1)) return;
    sound_stream *stream = &g_sound.streams[1];
    g_sound.playing_stream = 1;
    if (!sound_effect_stream_open(id1, stream)) {
        // No stream plays: channels may take effects again.
        sound_stream_close(stream);
        g_sound.playing_stream = 0;
        return;
    }
    g_sound.queued[1] = id1;
    // Channel 1 gives up its buffer, so its last effect does not sound along with the stream.
    dx_sound_buffer_release(g_sound.channels[1].buffer);
    g_sound.channels[1].buffer = nullptr;
    dx_sound_buffer_set_pan(stream->buffer, sound_pan_value(pan));
    sound_stream_start(stream);
    stream->playing = 1;
    sound_effect_timer_start();
}

void sound_pause_effects(void) {
    if (!g_sound.on) return;
    for (int32_t n = 1; n <= SOUND_STREAM_COUNT; n++) {
        sound_stream *s = &g_sound.streams[n];
        if (s->buffer) {
            // Set before the stop: a refill that found a one-shot buffer stopped but not paused
            // would take it for finished and close it.
            s->paused = 1;
            dx_sound_buffer_stop(s->buffer);
        }
        if (g_sound.channels[n].buffer) dx_sound_buffer_stop(g_sound.channels[n].buffer);
    }
}

void sound_resume_effects(void) {
    if (!g_sound.on) return;
    for (int32_t n = 1; n <= SOUND_STREAM_COUNT; n++) {
        sound_stream *s = &g_sound.streams[n];
        if (s->buffer) {
            s->paused = 0;
            sound_stream_start(s);
        }
        sound_channel *c = &g_sound.channels[n];
        if (!c->buffer) continue;
        int loops = valid_id(c->effect_id) && g_sound.effects[c->effect_id].loop;
        if (loops) {
            dx_sound_buffer_play(c->buffer, HOST_DSBPLAY_LOOPING);
        } else if (dx_sound_buffer_get_position(c->buffer) != 0) {
            // A non-looping buffer at position 0 has ended or been rewound, so only one that was
            // stopped midway goes on.
            dx_sound_buffer_play(c->buffer, 0);
        }
    }
}

// Clears the queue as well, so nothing follows the closed streams. Channel buffers are kept but
// rewound, which makes sound_resume_effects leave those that do not loop silent.
void sound_stop_effects(void) {
    if (!g_sound.on) return;
    sound_effect_timer_stop();
    for (int32_t n = 1; n <= SOUND_STREAM_COUNT; n++) {
        sound_stream_close(&g_sound.streams[n]);
        g_sound.queued[n] = 0;
        sound_channel *c = &g_sound.channels[n];
        if (c->buffer) {
            dx_sound_buffer_stop(c->buffer);
            dx_sound_buffer_set_position(c->buffer, 0);
        }
    }
}

// Sets pan, volume and frequency of a cached buffer and plays it from the start.
static int play_cached_once(int32_t id, int32_t pan, int32_t volume, int32_t pitch) {
    host_ds_buffer b = g_sound.cache[id];
    const sound_effect_entry *entry = &g_sound.effects[id];
    effect_reading reading(id);
    dx_sound_buffer_set_position(b, 0);
    dx_sound_buffer_set_pan(b, sound_pan_value(pan));
    dx_sound_buffer_set_volume(b, sound_volume_value(volume));
    dx_sound_buffer_set_frequency(
        b, uint32_t(sound_pitch_to_frequency(pitch, int32_t(entry->format->samples_per_sec))));
    return dx_sound_buffer_play(b, entry->loop ? uint32_t(HOST_DSBPLAY_LOOPING) : 0u);
}

int sound_play_cached(int32_t id, int32_t pan, int32_t volume, int32_t pitch) {
    if (!g_sound.on || !present(id)) return 0;
    if (!g_sound.cache[id] && !sound_load(id, nullptr)) return 0;
    int result = play_cached_once(id, pan, volume, pitch);
    if (result == -1) {
        // A lost buffer is reloaded once.
        sound_free(id);
        // The buffer has to be freed before this call, because sound_load returns 1 at once for an
        // id still in the cache.
        if (!sound_load(id, nullptr)) return 0;
        result = play_cached_once(id, pan, volume, pitch);
    }
    return result == 1;
}

// Null when sound is off, the id is out of range or the effect is not loaded. A non-null result
// therefore also proves that the id may index g_sound.effects.
static host_ds_buffer cached(int32_t id) {
    return g_sound.on && valid_id(id) ? g_sound.cache[id] : nullptr;
}

void sound_cached_play(int32_t id) {
    host_ds_buffer b = cached(id);
    if (!b) return;
    dx_sound_buffer_set_position(b, 0);
    dx_sound_buffer_play(b, g_sound.effects[id].loop ? uint32_t(HOST_DSBPLAY_LOOPING) : 0u);
}

void sound_cached_stop_rewind(int32_t id) {
    host_ds_buffer b = cached(id);
    if (!b) return;
    dx_sound_buffer_stop(b);
    dx_sound_buffer_set_position(b, 0);
}

void sound_cached_stop(int32_t id) {
    dx_sound_buffer_stop(cached(id));
}

void sound_cached_resume(int32_t id) {
    host_ds_buffer b = cached(id);
    if (!b) return;
    if (g_sound.effects[id].loop) {
        dx_sound_buffer_play(b, HOST_DSBPLAY_LOOPING);
    } else if (dx_sound_buffer_get_position(b) != 0) {
        dx_sound_buffer_play(b, 0);
    }
}

// The low byte of a cached-buffer setting; 127 when its bit 7 is set.
static int32_t low_byte_value(int32_t value) {
    uint8_t v = uint8_t(value);
    return v & 0x80 ? 127 : v;
}

void sound_cached_set_volume(int32_t id, int32_t volume) {
    dx_sound_buffer_set_volume(cached(id), sound_volume_value(low_byte_value(volume)));
}

void sound_cached_set_pan(int32_t id, int32_t pan) {
    dx_sound_buffer_set_pan(cached(id), sound_pan_value(low_byte_value(pan)));
}

void sound_cached_set_pitch(int32_t id, int32_t pitch) {
    host_ds_buffer b = cached(id);
    if (!b) return;
    int32_t rate = int32_t(g_sound.effects[id].format->samples_per_sec);
    dx_sound_buffer_set_frequency(b, uint32_t(sound_pitch_to_frequency(uint8_t(pitch), rate)));
}

// --- channel settings ------------------------------------------------------------------

static sound_channel *setting_channel(int32_t channel) {
    if (!g_sound.on || channel < 1 || channel > 4) return nullptr;
    return &g_sound.channels[channel];
}

// Current and target are made equal, so a set value replaces a fade still under way.
static void set_value(sound_transition *t, int32_t value) {
    t->current = t->target = value;
    t->active = 0;
}

// Only records the fade; no buffer changes here. The rate is in steps per second at 60 frames a
// second, cut toward zero: from 20 to 120 over 30 frames it is 100 / 0.5 = 200.
static void fade_value(sound_transition *t, int32_t target, int32_t frames) {
    if (target == t->current) return;
    // A fade over no frames takes one.
    if (frames <= 0) frames = 1;
    t->target = target;
    t->elapsed = 0;
    t->rate = int32_t(std::trunc(double(target - t->current) / (double(frames) / 60.0)));
    t->active = 0;
    g_sound.pending = 1;
}

void sound_set_volume(int32_t volume, int32_t channel) {
    sound_channel *c = setting_channel(channel);
    // The mask refuses negative values and those above 127, such as 128 or 200, and the channel
    // stays as it was.
    if (!c || (volume & ~0x7F)) return;
    set_value(&c->volume, volume);
    sound_apply_volume(channel);
}

void sound_fade_volume(int32_t target, int32_t channel, int32_t frames) {
    sound_channel *c = setting_channel(channel);
    if (!c || (target & ~0x7F)) return;
    fade_value(&c->volume, target, frames);
}

void sound_set_pan(int32_t pan, int32_t channel) {
    sound_channel *c = setting_channel(channel);
    if (!c || (pan & ~0x7F)) return;
    set_value(&c->pan, pan);
    sound_apply_pan(channel);
}

void sound_fade_pan(int32_t target, int32_t channel, int32_t frames) {
    sound_channel *c = setting_channel(channel);
    if (!c || (target & ~0x7F)) return;
    fade_value(&c->pan, target, frames);
}

void sound_set_pitch(int32_t pitch, int32_t channel) {
    sound_channel *c = setting_channel(channel);
    if (!c) return;
    // Pitch is a signed byte, so a larger value wraps instead of being refused: 200 becomes -56.
    set_value(&c->pitch, int8_t(pitch));
    sound_apply_pitch(channel);
}

void sound_fade_pitch(int32_t target, int32_t channel, int32_t frames) {
    sound_channel *c = setting_channel(channel);
    if (!c) return;
    fade_value(&c->pitch, int8_t(target), frames);
}

void sound_set_volume_all(int32_t volume) {
    for (int32_t ch = 1; ch <= SOUND_CHANNEL_COUNT; ch++)
        sound_set_volume(volume, ch);
}

void sound_fade_volume_all(int32_t target, int32_t frames) {
    for (int32_t ch = 1; ch <= SOUND_CHANNEL_COUNT; ch++)
        sound_fade_volume(target, ch, frames);
}

void sound_set_pan_all(int32_t pan) {
    for (int32_t ch = 1; ch <= SOUND_CHANNEL_COUNT; ch++)
        sound_set_pan(pan, ch);
}

void sound_fade_pan_all(int32_t target, int32_t frames) {
    for (int32_t ch = 1; ch <= SOUND_CHANNEL_COUNT; ch++)
        sound_fade_pan(target, ch, frames);
}

void sound_set_pitch_all(int32_t pitch) {
    for (int32_t ch = 1; ch <= SOUND_CHANNEL_COUNT; ch++)
        sound_set_pitch(pitch, ch);
}

void sound_fade_pitch_all(int32_t target, int32_t frames) {
    for (int32_t ch = 1; ch <= SOUND_CHANNEL_COUNT; ch++)
        sound_fade_pitch(target, ch, frames);
}
