// Host sound: the software mixer behind the DirectSound-shaped buffers, the SDL audio
// device it feeds, and the MS-ADPCM conversion streams, decoded by the media library
// block by block under our own size and block rules.
#include "host/host_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "bytes/bytes.h"
#include "host/host_internal.h"
#include "host/host_media.h"
#include "host/host_window.h"

namespace {

struct sound_data {
    std::vector<uint8_t> bytes;
    host_wave_format format;
};

} // namespace

struct host_dsound_rec {
    int level;
};

struct host_ds_buffer_rec {
    int primary;
    std::shared_ptr<sound_data> data;
    uint32_t size;
    int playing;
    int looping;
    int lost;
    uint64_t position; // source frames, 32.32 fixed point
    int32_t volume;
    int32_t pan;
    uint32_t frequency; // 0: the format's rate
    float left, right;
};

// A conversion stream: one decoder of its own, so that streams converted on the timer
// thread and on the main thread never share state.
struct host_acm_stream_rec {
    const host_media_api *av; // the library its decoder is of
    host_wave_format src;
    uint32_t samples_per_block;
    AVCodecContext *codec;
    AVPacket *packet;
    AVFrame *frame;
    std::vector<uint8_t> scratch; // one padded block
};

namespace {

// The mixer lock guards the buffer list and every buffer's playing state; data bytes
// are written by their locker and read by the mixer without it, as with the original.
std::mutex g_lock;
std::vector<host_ds_buffer_rec *> g_buffers;
std::vector<int32_t> g_mix;
// Guards opening and closing the SDL device with the first and last object.
std::mutex g_device_lock;
int g_devices;
SDL_AudioDeviceID g_device;
int g_manual;

uint32_t frame_bytes(const host_ds_buffer_rec *b) {
    return b->data->format.block_align;
}

uint32_t rate_of(const host_ds_buffer_rec *b) {
    return b->frequency ? b->frequency : b->data->format.samples_per_sec;
}

// A sample of a frame that lies inside the buffer.
int32_t sample_at(const uint8_t *p, int bits) {
    if (bits == 8) return (int32_t(p[0]) - 128) << 8;
    return int16_t(le16(p));
}

// Mixes one buffer into the accumulator (stereo pairs) and moves its position.
void mix_buffer(host_ds_buffer_rec *b, int32_t *acc, uint32_t frames) {
    const host_wave_format &f = b->data->format;
    const uint8_t *bytes = b->data->bytes.data();
    uint32_t align = f.block_align;
    uint32_t count = b->size / align;
    if (count == 0) {
        b->playing = 0;
        return;
    }
    uint64_t step = (uint64_t(rate_of(b)) << 32) / HOST_SOUND_RATE;
    uint64_t end = uint64_t(count) << 32;
    int stereo = f.channels == 2;
    int bits = f.bits_per_sample;
    int bytes_per_sample = bits / 8;
    for (uint32_t i = 0; i < frames; i++) {
        uint32_t at = uint32_t(b->position >> 32);
        uint32_t next = at + 1;
        if (next >= count) next = b->looping ? 0 : at;
        float frac = float(uint32_t(b->position)) * (1.0f / 4294967296.0f);
        const uint8_t *p0 = bytes + size_t(at) * align;
        const uint8_t *p1 = bytes + size_t(next) * align;
        float l0 = float(sample_at(p0, bits)), l1 = float(sample_at(p1, bits));
        float r0 = l0, r1 = l1;
        if (stereo) {
            r0 = float(sample_at(p0 + bytes_per_sample, bits));
            r1 = float(sample_at(p1 + bytes_per_sample, bits));
        }
        float l = l0 + (l1 - l0) * frac;
        float r = r0 + (r1 - r0) * frac;
        acc[2 * i] += int32_t(std::lrint(l * b->left));
        acc[2 * i + 1] += int32_t(std::lrint(r * b->right));
        b->position += step;
        if (b->position >= end) {
            if (b->looping) {
                b->position %= end;
            } else {
                b->playing = 0;
                b->position = 0;
                return;
            }
        }
    }
}

// Moves a buffer's position on as mixing `frames` frames would, without its samples: a
// looping buffer wraps, another stops (rewound) once it passes its end.
void advance_buffer(host_ds_buffer_rec *b, uint32_t frames) {
    uint32_t count = b->size / frame_bytes(b);
    if (count == 0) {
        b->playing = 0;
        return;
    }
    // A step of many frames can pass 64 bits of 32.32 position.
    using wide = unsigned __int128;
    const uint64_t step = (uint64_t(rate_of(b)) << 32) / HOST_SOUND_RATE;
    const wide end = wide(count) << 32;
    const wide to = b->position + wide(step) * frames;
    if (to < end) {
        b->position = uint64_t(to);
    } else if (b->looping) {
        b->position = uint64_t(to % end);
    } else {
        b->playing = 0;
        b->position = 0;
    }
}

// Mixes frames of every playing buffer into out (stereo), under the lock. Without out
// nobody hears them: the buffers only move on.
void mix_locked(int16_t *out, uint32_t frames) {
    if (!out) {
        for (host_ds_buffer_rec *b : g_buffers)
            if (!b->primary && b->playing && !b->lost) advance_buffer(b, frames);
        return;
    }
    if (g_mix.size() < size_t(frames) * 2) g_mix.resize(size_t(frames) * 2);
    std::fill(g_mix.begin(), g_mix.begin() + size_t(frames) * 2, 0);
    for (host_ds_buffer_rec *b : g_buffers)
        if (!b->primary && b->playing && !b->lost) mix_buffer(b, g_mix.data(), frames);
    for (size_t i = 0; i < size_t(frames) * 2; i++)
        out[i] = int16_t(std::clamp(g_mix[i], int32_t(-32768), int32_t(32767)));
}

void audio_callback(void *, Uint8 *stream, int len) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_manual) {
        memset(stream, 0, size_t(len));
        return;
    }
    mix_locked(reinterpret_cast<int16_t *>(stream), uint32_t(len) / 4);
}

// The system sound library prints its own complaints (a missing card, an unknown PCM)
// straight to standard error while SDL probes it. They are debugger chatter: routed to
// the debugger's output, as the engine's own lines are.
void system_sound_error(const char *file, int line, const char *function, int err,
                        const char *format, ...) {
    (void)err;
    if (!host_debugger_attached()) return;
    char text[512];
    int at = snprintf(text, sizeof text, "ALSA lib %s:%d:(%s) ", file ? file : "", line,
                      function ? function : "");
    if (at < 0 || size_t(at) >= sizeof text) at = 0;
    va_list args;
    va_start(args, format);
    vsnprintf(text + at, sizeof text - size_t(at), format ? format : "", args);
    va_end(args);
    size_t n = strlen(text);
    if (n + 1 < sizeof text) {
        text[n] = '\n';
        text[n + 1] = 0;
    }
    host_debugger_output(text);
}

void quiet_system_sound_library(void) {
    static int done = 0;
    if (done) return;
    done = 1;
    // Kept loaded: SDL opens the same library and must find the handler in place.
    void *library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    using handler = void (*)(const char *, int, const char *, int, const char *, ...);
    auto set_handler =
        reinterpret_cast<int (*)(handler)>(dlsym(library, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(system_sound_error);
}

int open_device_quietly(void) {
    quiet_system_sound_library();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{}, have{};
    want.freq = int(HOST_SOUND_RATE);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // Small device blocks keep the play cursor moving well within a 40 ms refill tick.
    want.samples = 512;
    want.callback = audio_callback;
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!g_device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(g_device, 0);
    return 1;
}

// Without a device the game plays on silently; the player is told once.
int open_device(void) {
    if (open_device_quietly()) return 1;
    static int told = 0;
    if (!told) {
        told = 1;
        char line[320];
        snprintf(line, sizeof line, "host sound: no audio device: %.200s\n", SDL_GetError());
        host_debugger_output(line);
        host_notice("no audio device: sound is off\n");
    }
    return 0;
}

void close_device(void) {
    if (g_device) SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int format_playable(const host_wave_format *f) {
    if (f->format_tag != HOST_WAVE_FORMAT_PCM) return 0;
    if (f->channels != 1 && f->channels != 2) return 0;
    if (f->bits_per_sample != 8 && f->bits_per_sample != 16) return 0;
    if (f->samples_per_sec < HOST_DSBFREQUENCY_MIN || f->samples_per_sec > HOST_DSBFREQUENCY_MAX)
        return 0;
    return f->block_align == f->channels * f->bits_per_sample / 8;
}

float gain_of(int32_t centibels) {
    if (centibels <= HOST_DSBVOLUME_MIN) return 0.0f;
    return float(std::pow(10.0, double(centibels) / 2000.0));
}

} // namespace

void host_sound_gains(int32_t volume, int32_t pan, float *left, float *right) {
    float v = gain_of(volume);
    *left = v * (pan > 0 ? gain_of(-pan) : 1.0f);
    *right = v * (pan < 0 ? gain_of(pan) : 1.0f);
}

uint32_t host_ds_create(const uint8_t *guid, host_dsound *out) {
    if (!out) return HOST_DSERR_INVALIDPARAM;
    *out = nullptr;
    // One device exists: a device named by a saved identifier is taken to be it.
    (void)guid;
    std::lock_guard<std::mutex> hold(g_device_lock);
    if (g_devices == 0 && !open_device()) return HOST_DSERR_NODRIVER;
    host_dsound ds = new (std::nothrow) host_dsound_rec{};
    if (!ds) {
        if (g_devices == 0) close_device();
        return HOST_DSERR_OUTOFMEMORY;
    }
    g_devices++;
    *out = ds;
    return HOST_DS_OK;
}

uint32_t host_ds_set_cooperative_level(host_dsound ds, host_window window, uint32_t level) {
    if (!ds || level < HOST_DSSCL_NORMAL || level > 4) return HOST_DSERR_INVALIDPARAM;
    ds->level = int(level);
    return HOST_DS_OK;
}

void host_ds_release(host_dsound ds) {
    if (!ds) return;
    delete ds;
    // Closing waits for a running callback, so the mixer lock is not held here.
    std::lock_guard<std::mutex> hold(g_device_lock);
    if (--g_devices == 0) close_device();
}

uint32_t host_ds_create_buffer(host_dsound ds, const host_ds_buffer_desc *desc,
                               host_ds_buffer *out) {
    if (!out) return HOST_DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!ds || !desc || desc->size < sizeof(host_ds_buffer_desc)) return HOST_DSERR_INVALIDPARAM;
    auto data = std::make_shared<sound_data>();
    int primary = (desc->flags & HOST_DSBCAPS_PRIMARYBUFFER) != 0;
    if (primary) {
        if (desc->buffer_bytes || desc->format) return HOST_DSERR_INVALIDPARAM;
        data->format = {HOST_WAVE_FORMAT_PCM, 2, HOST_SOUND_RATE, HOST_SOUND_RATE * 4, 4, 16, 0};
        data->bytes.assign(HOST_SOUND_RATE * 4 / 10, 0);
    } else {
        if (!desc->format || desc->buffer_bytes < 4 || desc->buffer_bytes > 0x0FFFFFFFu)
            return HOST_DSERR_INVALIDPARAM;
        if (!format_playable(desc->format)) return HOST_DSERR_BADFORMAT;
        data->format = *desc->format;
        data->format.extra_size = 0;
        try {
            data->bytes.assign(desc->buffer_bytes, 0);
        } catch (const std::bad_alloc &) {
            return HOST_DSERR_OUTOFMEMORY;
        }
    }
    host_ds_buffer b = new (std::nothrow) host_ds_buffer_rec{};
    if (!b) return HOST_DSERR_OUTOFMEMORY;
    b->primary = primary;
    b->size = uint32_t(data->bytes.size());
    b->data = std::move(data);
    b->left = b->right = 1.0f;
    std::lock_guard<std::mutex> hold(g_lock);
    g_buffers.push_back(b);
    *out = b;
    return HOST_DS_OK;
}

uint32_t host_ds_duplicate(host_dsound ds, host_ds_buffer original, host_ds_buffer *out) {
    if (!out) return HOST_DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!ds || !original) return HOST_DSERR_INVALIDPARAM;
    if (original->primary) return HOST_DSERR_INVALIDCALL;
    host_ds_buffer b = new (std::nothrow) host_ds_buffer_rec{};
    if (!b) return HOST_DSERR_OUTOFMEMORY;
    std::lock_guard<std::mutex> hold(g_lock);
    b->data = original->data;
    b->size = original->size;
    b->volume = original->volume;
    b->pan = original->pan;
    b->frequency = original->frequency;
    b->left = original->left;
    b->right = original->right;
    g_buffers.push_back(b);
    *out = b;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_release(host_ds_buffer buffer) {
    if (!buffer) return HOST_DSERR_INVALIDPARAM;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_buffers.erase(std::remove(g_buffers.begin(), g_buffers.end(), buffer), g_buffers.end());
    }
    delete buffer;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_set_format(host_ds_buffer buffer, const host_wave_format *format) {
    if (!buffer || !format) return HOST_DSERR_INVALIDPARAM;
    if (!buffer->primary) return HOST_DSERR_INVALIDCALL;
    if (!format_playable(format)) return HOST_DSERR_BADFORMAT;
    std::lock_guard<std::mutex> hold(g_lock);
    buffer->data->format = *format;
    buffer->data->format.extra_size = 0;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_lock(host_ds_buffer buffer, uint32_t offset, uint32_t bytes, void **part1,
                             uint32_t *bytes1, void **part2, uint32_t *bytes2, uint32_t flags) {
    if (!buffer || !part1 || !bytes1) return HOST_DSERR_INVALIDPARAM;
    if (buffer->primary) return HOST_DSERR_INVALIDCALL;
    if (offset >= buffer->size || bytes == 0 || bytes > buffer->size)
        return HOST_DSERR_INVALIDPARAM;
    if (buffer->lost) return HOST_DSERR_BUFFERLOST;
    uint8_t *base = buffer->data->bytes.data();
    uint32_t first = std::min(bytes, buffer->size - offset);
    *part1 = base + offset;
    *bytes1 = first;
    if (part2) *part2 = first < bytes ? base : nullptr;
    if (bytes2) *bytes2 = first < bytes ? bytes - first : 0;
    if (first < bytes && (!part2 || !bytes2)) return HOST_DSERR_INVALIDPARAM;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_unlock(host_ds_buffer buffer, void *part1, uint32_t bytes1, void *part2,
                               uint32_t bytes2) {
    if (!buffer) return HOST_DSERR_INVALIDPARAM;
    const uint8_t *base = buffer->data->bytes.data();
    const uint8_t *p = static_cast<const uint8_t *>(part1);
    if (p && (p < base || p + bytes1 > base + buffer->size)) return HOST_DSERR_INVALIDPARAM;
    if (part2 && (part2 != base || bytes2 > buffer->size)) return HOST_DSERR_INVALIDPARAM;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_set_position(host_ds_buffer buffer, uint32_t offset) {
    if (!buffer) return HOST_DSERR_INVALIDPARAM;
    if (buffer->primary) return HOST_DSERR_INVALIDCALL;
    if (offset >= buffer->size) return HOST_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_lock);
    buffer->position = uint64_t(offset / frame_bytes(buffer)) << 32;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_get_position(host_ds_buffer buffer, uint32_t *play, uint32_t *write) {
    if (!buffer) return HOST_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_lock);
    uint32_t cursor = uint32_t(buffer->position >> 32) * frame_bytes(buffer);
    if (play) *play = cursor;
    if (write) {
        // The mixer reads about 15 ms ahead of what is heard.
        uint32_t ahead = rate_of(buffer) * frame_bytes(buffer) * 15 / 1000;
        *write = buffer->playing ? (cursor + ahead) % buffer->size : cursor;
    }
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_play(host_ds_buffer buffer, uint32_t flags) {
    if (!buffer) return HOST_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_lock);
    if (buffer->lost) return HOST_DSERR_BUFFERLOST;
    if (buffer->primary && !(flags & HOST_DSBPLAY_LOOPING)) return HOST_DSERR_INVALIDPARAM;
    buffer->playing = 1;
    buffer->looping = (flags & HOST_DSBPLAY_LOOPING) != 0;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_stop(host_ds_buffer buffer) {
    if (!buffer) return HOST_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_lock);
    buffer->playing = 0;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_get_status(host_ds_buffer buffer, uint32_t *status) {
    if (!buffer || !status) return HOST_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_lock);
    uint32_t s = 0;
    if (buffer->playing) s |= HOST_DSBSTATUS_PLAYING;
    if (buffer->playing && buffer->looping) s |= HOST_DSBSTATUS_LOOPING;
    if (buffer->lost) s |= HOST_DSBSTATUS_BUFFERLOST;
    *status = s;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_set_volume(host_ds_buffer buffer, int32_t volume) {
    if (!buffer || volume < HOST_DSBVOLUME_MIN || volume > HOST_DSBVOLUME_MAX)
        return HOST_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_lock);
    buffer->volume = volume;
    host_sound_gains(buffer->volume, buffer->pan, &buffer->left, &buffer->right);
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_set_pan(host_ds_buffer buffer, int32_t pan) {
    if (!buffer || pan < HOST_DSBPAN_LEFT || pan > HOST_DSBPAN_RIGHT)
        return HOST_DSERR_INVALIDPARAM;
    if (buffer->primary) return HOST_DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(g_lock);
    buffer->pan = pan;
    host_sound_gains(buffer->volume, buffer->pan, &buffer->left, &buffer->right);
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_set_frequency(host_ds_buffer buffer, uint32_t frequency) {
    if (!buffer) return HOST_DSERR_INVALIDPARAM;
    if (frequency && (frequency < HOST_DSBFREQUENCY_MIN || frequency > HOST_DSBFREQUENCY_MAX))
        return HOST_DSERR_INVALIDPARAM;
    if (buffer->primary) return HOST_DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(g_lock);
    buffer->frequency = frequency;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_get_volume(host_ds_buffer buffer, int32_t *volume) {
    if (!buffer || !volume) return HOST_DSERR_INVALIDPARAM;
    *volume = buffer->volume;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_get_pan(host_ds_buffer buffer, int32_t *pan) {
    if (!buffer || !pan) return HOST_DSERR_INVALIDPARAM;
    *pan = buffer->pan;
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_get_frequency(host_ds_buffer buffer, uint32_t *frequency) {
    if (!buffer || !frequency) return HOST_DSERR_INVALIDPARAM;
    *frequency = rate_of(buffer);
    return HOST_DS_OK;
}

uint32_t host_ds_buffer_restore(host_ds_buffer buffer) {
    if (!buffer) return HOST_DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_lock);
    buffer->lost = 0;
    return HOST_DS_OK;
}

void host_sound_set_manual(int on) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_manual = on;
}

void host_sound_step(uint32_t frames, int16_t *out) {
    std::lock_guard<std::mutex> hold(g_lock);
    mix_locked(out, frames);
}

void host_ds_buffer_lose(host_ds_buffer buffer) {
    if (!buffer) return;
    std::lock_guard<std::mutex> hold(g_lock);
    buffer->lost = 1;
    buffer->playing = 0;
}

// --- conversion streams: MS-ADPCM through the media decoder ----------------------------

namespace {

// The seven coefficient pairs of MS-ADPCM. The decoder knows only these, so a format
// that lists others is refused rather than decoded with the wrong predictors.
const int16_t standard_coef[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                     {240, 0}, {460, -208}, {392, -232}};

uint32_t decoded_block_bytes(const host_acm_stream_rec *s) {
    return s->samples_per_block * s->src.channels * 2;
}

// Frames a block of length bytes holds: two in its header, then a nibble per sample.
uint32_t block_frames(const host_acm_stream_rec *s, uint32_t length) {
    uint32_t ch = s->src.channels;
    if (length < 7 * ch) return 0;
    return std::min(s->samples_per_block, (length - 7 * ch) * 2 / ch + 2);
}

// Decodes one block (a whole one, or a partial last one of at least its header) into
// out as interleaved samples; returns the frames written, at most max_frames. A block
// with a predictor beyond the seven, which the decoder would refuse, comes out as
// silence of its length, so the blocks after it keep their place in time.
uint32_t decode_block(host_acm_stream_rec *s, const uint8_t *block, uint32_t length, int16_t *out,
                      uint32_t max_frames) {
    uint32_t ch = s->src.channels;
    uint32_t frames = std::min(block_frames(s, length), max_frames);
    if (frames == 0) return 0;
    memset(out, 0, size_t(frames) * ch * 2);
    for (uint32_t k = 0; k < ch; k++)
        if (block[k] >= 7) return frames;
    // The decoder may read a little past the packet: it gets a padded copy.
    memcpy(s->scratch.data(), block, length);
    memset(s->scratch.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    s->packet->data = s->scratch.data();
    s->packet->size = int(length);
    if (s->av->avcodec_send_packet(s->codec, s->packet) < 0) return frames;
    uint32_t done = 0;
    while (s->av->avcodec_receive_frame(s->codec, s->frame) == 0) {
        uint32_t n = std::min(uint32_t(std::max(s->frame->nb_samples, 0)), frames - done);
        int16_t *to = out + size_t(done) * ch;
        if (s->frame->format == AV_SAMPLE_FMT_S16) {
            memcpy(to, s->frame->data[0], size_t(n) * ch * 2);
        } else if (s->frame->format == AV_SAMPLE_FMT_S16P) {
            for (uint32_t k = 0; k < ch; k++) {
                const int16_t *lane = reinterpret_cast<const int16_t *>(s->frame->data[k]);
                for (uint32_t i = 0; i < n; i++)
                    to[i * ch + k] = lane[i];
            }
        }
        done += n;
        s->av->av_frame_unref(s->frame);
    }
    return frames;
}

void stream_free(host_acm_stream_rec *s) {
    s->av->avcodec_free_context(&s->codec);
    s->av->av_packet_free(&s->packet);
    s->av->av_frame_free(&s->frame);
    delete s;
}

} // namespace

uint32_t host_acm_open(host_acm_stream *out, const host_wave_format *src,
                       const host_wave_format *dst, uint32_t flags) {
    if (!out) return HOST_MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (!src || !dst) return HOST_MMSYSERR_INVALPARAM;
    if (flags & ~uint32_t(HOST_ACM_STREAMOPENF_ASYNC)) return HOST_MMSYSERR_INVALFLAG;
    if (src->format_tag != HOST_WAVE_FORMAT_ADPCM || dst->format_tag != HOST_WAVE_FORMAT_PCM)
        return HOST_ACMERR_NOTPOSSIBLE;
    uint32_t ch = src->channels;
    if ((ch != 1 && ch != 2) || dst->channels != ch || dst->bits_per_sample != 16 ||
        dst->samples_per_sec != src->samples_per_sec || src->bits_per_sample != 4 ||
        src->block_align <= 7 * ch || src->samples_per_sec == 0)
        return HOST_ACMERR_NOTPOSSIBLE;
    // The extra bytes: samples per block, the coefficient count and the pairs.
    byte_reader extra(reinterpret_cast<const uint8_t *>(src) + sizeof(host_wave_format),
                      src->extra_size);
    uint32_t samples_per_block = extra.u16();
    uint32_t coef_count = extra.u16();
    int standard = coef_count == 7;
    for (uint32_t i = 0; i < 7 && standard; i++) {
        int16_t c1 = extra.i16(), c2 = extra.i16();
        standard = c1 == standard_coef[i][0] && c2 == standard_coef[i][1];
    }
    // The block holds two header samples and two nibbles a byte per channel.
    uint32_t fits = (src->block_align - 7 * ch) * 2 / ch + 2;
    if (!extra.ok() || !standard || samples_per_block < 2 || samples_per_block > fits)
        return HOST_ACMERR_NOTPOSSIBLE;
    // Without the library there is no decoder, as when it lacks this one.
    const host_media_api *av = host_media();
    if (!av) return HOST_ACMERR_NOTPOSSIBLE;
    const AVCodec *decoder = av->avcodec_find_decoder(AV_CODEC_ID_ADPCM_MS);
    if (!decoder) return HOST_ACMERR_NOTPOSSIBLE;
    // The decoder's own warnings (a damaged block's runaway step) would go straight to
    // stderr; a stream speaks only through its results.
    av->av_log_set_level(AV_LOG_QUIET);
    host_acm_stream s = new (std::nothrow) host_acm_stream_rec{};
    if (!s) return HOST_MMSYSERR_NOMEM;
    s->av = av;
    s->src = *src;
    s->samples_per_block = samples_per_block;
    s->codec = av->avcodec_alloc_context3(decoder);
    s->packet = av->av_packet_alloc();
    s->frame = av->av_frame_alloc();
    if (!s->codec || !s->packet || !s->frame) {
        stream_free(s);
        return HOST_MMSYSERR_NOMEM;
    }
    s->codec->sample_rate = int(src->samples_per_sec);
    av->av_channel_layout_default(&s->codec->ch_layout, int(ch));
    s->codec->block_align = src->block_align;
    s->codec->bits_per_coded_sample = 4;
    s->codec->thread_count = 1;
    try {
        s->scratch.assign(size_t(src->block_align) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    } catch (const std::bad_alloc &) {
        stream_free(s);
        return HOST_MMSYSERR_NOMEM;
    }
    if (av->avcodec_open2(s->codec, decoder, nullptr) < 0) {
        stream_free(s);
        return HOST_ACMERR_NOTPOSSIBLE;
    }
    *out = s;
    return HOST_MMSYSERR_NOERROR;
}

uint32_t host_acm_close(host_acm_stream stream) {
    if (!stream) return HOST_MMSYSERR_INVALHANDLE;
    stream_free(stream);
    return HOST_MMSYSERR_NOERROR;
}

uint32_t host_acm_size(host_acm_stream stream, uint32_t input, uint32_t *output, uint32_t flags) {
    if (!stream) return HOST_MMSYSERR_INVALHANDLE;
    if (!output) return HOST_MMSYSERR_INVALPARAM;
    uint32_t align = stream->src.block_align;
    uint32_t decoded = decoded_block_bytes(stream);
    uint64_t result;
    if (flags == HOST_ACM_STREAMSIZEF_SOURCE) {
        result = uint64_t(input / align) * decoded;
    } else if (flags == HOST_ACM_STREAMSIZEF_DESTINATION) {
        result = uint64_t(input / decoded) * align;
    } else {
        return HOST_MMSYSERR_INVALFLAG;
    }
    if (result == 0 || result > 0xFFFFFFFFu) return HOST_ACMERR_NOTPOSSIBLE;
    *output = uint32_t(result);
    return HOST_MMSYSERR_NOERROR;
}

uint32_t host_acm_prepare(host_acm_stream stream, host_acm_header *header) {
    if (!stream) return HOST_MMSYSERR_INVALHANDLE;
    if (!header || header->size < sizeof(host_acm_header) || !header->src || !header->dst)
        return HOST_MMSYSERR_INVALPARAM;
    header->status |= HOST_ACMSTREAMHEADER_STATUSF_PREPARED;
    return HOST_MMSYSERR_NOERROR;
}

uint32_t host_acm_unprepare(host_acm_stream stream, host_acm_header *header) {
    if (!stream) return HOST_MMSYSERR_INVALHANDLE;
    if (!header) return HOST_MMSYSERR_INVALPARAM;
    if (!(header->status & HOST_ACMSTREAMHEADER_STATUSF_PREPARED)) return HOST_ACMERR_UNPREPARED;
    header->status &= ~uint32_t(HOST_ACMSTREAMHEADER_STATUSF_PREPARED);
    return HOST_MMSYSERR_NOERROR;
}

uint32_t host_acm_convert(host_acm_stream stream, host_acm_header *header, uint32_t flags) {
    if (!stream) return HOST_MMSYSERR_INVALHANDLE;
    if (!header) return HOST_MMSYSERR_INVALPARAM;
    if (flags & ~uint32_t(HOST_ACM_STREAMCONVERTF_BLOCKALIGN)) return HOST_MMSYSERR_INVALFLAG;
    if (!(header->status & HOST_ACMSTREAMHEADER_STATUSF_PREPARED)) return HOST_ACMERR_UNPREPARED;
    uint32_t ch = stream->src.channels;
    uint32_t align = stream->src.block_align;
    uint32_t frame = ch * 2;
    uint32_t used = 0, produced = 0;
    // Decoded through a block copy: the destination need not be aligned for samples.
    std::vector<int16_t> block;
    while (used < header->src_length) {
        uint32_t length = std::min(align, header->src_length - used);
        if (length < align && (flags & HOST_ACM_STREAMCONVERTF_BLOCKALIGN)) break;
        uint32_t room = (header->dst_length - produced) / frame;
        // A whole block goes only where all of its output fits.
        if (length == align && room < stream->samples_per_block) break;
        block.resize(size_t(stream->samples_per_block) * ch);
        uint32_t frames = decode_block(stream, header->src + used, length, block.data(),
                                       std::min(room, stream->samples_per_block));
        memcpy(header->dst + produced, block.data(), size_t(frames) * frame);
        used += length;
        produced += frames * frame;
        if (length < align) break;
    }
    header->src_length_used = used;
    header->dst_length_used = produced;
    header->status |= HOST_ACMSTREAMHEADER_STATUSF_DONE;
    return HOST_MMSYSERR_NOERROR;
}
