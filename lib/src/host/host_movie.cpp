// Multimedia streams on the platform's media decoders: the container is demuxed and
// the video decoded on the caller's thread when a frame is due, converted into the
// sample surface's 16-bit pixels. The frame clock starts when the stream runs. The
// sound track is decoded whole at open into one host sound buffer, which plays, stops
// and rewinds with the stream; the mixer keeps its time, the frame clock the video's.
#include "host/host_movie.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <unistd.h>

#include "host/host_display.h"
#include "host/host_file.h"
#include "host/host_media.h"
#include "host/host_sound.h"
#include "host/host_time.h"

// Decoded sound beyond this many bytes is dropped, so that a long or damaged track
// cannot take all memory; the movie then goes on silently.
static const size_t AUDIO_BYTES_LIMIT = size_t(64) << 20;

// The sizes and formats a scaler converts between. Compared here rather than left to
// sws_getCachedContext, which remakes the scaler on every call when it has changed its
// own flags (as it does for an odd output width).
struct scaler_shape {
    int from_w = 0, from_h = 0, from_format = -1, to_w = 0, to_h = 0, to_format = -1;
    bool operator==(const scaler_shape &) const = default;
};

struct host_mmstream {
    const host_media_api *av = nullptr; // the media library, from the first open on
    int initialised = 0;
    int has_video = 0;
    int has_audio = 0;
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    int video_index = -1;
    SwsContext *scaler = nullptr;
    scaler_shape shape; // what the scaler was made for
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    int width = 0, height = 0;
    double fps = 15.0;
    host_surface *surface = nullptr;
    int running = 0;
    int pending = 0;  // an update was asked for
    int done = 0;     // the asked frame is in the surface (until the next update)
    int at_end = 0;   // the decoder has given its last frame
    int64_t next = 0; // number of the next frame to show
    uint32_t start_ms = 0;
    host_dsound sound = nullptr;
    host_ds_buffer track = nullptr; // the whole sound track, when there is one
    int track_done = 0;             // it has played to its end (until the next seek)
    uint32_t audio_result = 0;
};

uint32_t host_mmstream_create(host_mmstream **out) {
    if (!out) return HOST_E_POINTER;
    *out = new (std::nothrow) host_mmstream;
    return *out ? 0u : uint32_t(HOST_E_FAIL);
}

uint32_t host_mmstream_initialize(host_mmstream *s) {
    if (!s) return HOST_E_POINTER;
    s->initialised = 1;
    return 0;
}

uint32_t host_mmstream_add_video(host_mmstream *s, host_ddraw *dd) {
    if (!s || !s->initialised) return HOST_E_FAIL;
    if (!dd) return HOST_E_POINTER; // frames need a display to make their surface on
    s->has_video = 1;
    return 0;
}

uint32_t host_mmstream_add_audio(host_mmstream *s) {
    if (!s || !s->initialised) return HOST_E_FAIL;
    if (!s->sound) {
        uint32_t r = host_ds_create(nullptr, &s->sound);
        if (r) return r;
        host_ds_set_cooperative_level(s->sound, nullptr, HOST_DSSCL_NORMAL);
    }
    s->has_audio = 1;
    return 0;
}

static void release_track(host_mmstream *s) {
    if (s->track) host_ds_buffer_release(s->track);
    s->track = nullptr;
    s->track_done = 0;
    s->audio_result = 0;
}

// One decoded sample as 16 bits.
static int16_t sample_s16(const uint8_t *p, AVSampleFormat packed) {
    int32_t v = 0;
    switch (packed) {
    case AV_SAMPLE_FMT_U8:
        return int16_t((int32_t(p[0]) - 128) * 256);
    case AV_SAMPLE_FMT_S16: {
        int16_t x;
        memcpy(&x, p, 2);
        return x;
    }
    case AV_SAMPLE_FMT_S32: {
        memcpy(&v, p, 4);
        return int16_t(v >> 16);
    }
    case AV_SAMPLE_FMT_S64: {
        int64_t x;
        memcpy(&x, p, 8);
        return int16_t(x >> 48);
    }
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_DBL: {
        double x;
        if (packed == AV_SAMPLE_FMT_FLT) {
            float f;
            memcpy(&f, p, 4);
            x = f;
        } else {
            memcpy(&x, p, 8);
        }
        if (!(x == x)) return 0; // not a number
        return int16_t(std::lrint(std::clamp(x, -1.0, 1.0) * 32767.0));
    }
    default:
        return 0;
    }
}

// Appends a decoded frame as interleaved 16-bit samples of `channels` channels (the
// first ones of the frame); false once the limit is reached.
static bool append_frame(const host_media_api &av, const AVFrame *f, int source_channels,
                         int channels, std::vector<int16_t> *pcm) {
    AVSampleFormat format = AVSampleFormat(f->format);
    AVSampleFormat packed = av.av_get_packed_sample_fmt(format);
    int planar = av.av_sample_fmt_is_planar(format);
    int bytes = av.av_get_bytes_per_sample(format);
    if (bytes <= 0 || f->nb_samples <= 0 || !f->extended_data) return true;
    size_t room = (AUDIO_BYTES_LIMIT / 2 - pcm->size()) / size_t(channels);
    size_t n = std::min(size_t(f->nb_samples), room);
    // Grown once a frame, not a sample at a time.
    size_t at = pcm->size();
    pcm->resize(at + n * size_t(channels));
    int16_t *out = pcm->data() + at;
    // Interleaved 16-bit samples of every channel are what is kept: copied whole.
    if (format == AV_SAMPLE_FMT_S16 && channels == source_channels) {
        memcpy(out, f->extended_data[0], n * size_t(channels) * 2);
        return n == size_t(f->nb_samples);
    }
    for (size_t i = 0; i < n; i++)
        for (int c = 0; c < channels; c++) {
            const uint8_t *p = planar
                                   ? f->extended_data[c] + i * size_t(bytes)
                                   : f->extended_data[0] +
                                         (i * size_t(source_channels) + size_t(c)) * size_t(bytes);
            *out++ = sample_s16(p, packed);
        }
    return n == size_t(f->nb_samples);
}

// Decodes the file's sound track whole; 0 with the samples (none when the file has no
// track), else a failure code. The track and its parameters are those the video's
// opening found in `probed`; a second reader of the same kind only reads its packets
// (and looks at the streams again only when they were found by reading).
static uint32_t decode_track(const host_media_api &av, const char *resolved,
                             AVFormatContext *probed, std::vector<int16_t> *pcm, int *channels,
                             int *rate) {
    const uint32_t bad = HOST_VFW_E_INVALID_FILE_FORMAT;
    const AVCodec *decoder = nullptr;
    int index = av.av_find_best_stream(probed, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index == AVERROR_STREAM_NOT_FOUND) return 0; // a silent movie
    if (index < 0 || !decoder) return bad;
    AVFormatContext *format = nullptr;
    if (av.avformat_open_input(&format, resolved, probed->iformat, nullptr) < 0) return bad;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = av.av_packet_alloc();
    AVFrame *frame = av.av_frame_alloc();
    uint32_t r = 0;
    if (!packet || !frame) {
        r = HOST_E_FAIL;
    } else if (index >= int(format->nb_streams) &&
               (av.avformat_find_stream_info(format, nullptr) < 0 ||
                index >= int(format->nb_streams))) {
        r = bad;
    }
    if (!r) {
        codec = av.avcodec_alloc_context3(decoder);
        if (!codec ||
            av.avcodec_parameters_to_context(codec, probed->streams[index]->codecpar) < 0 ||
            av.avcodec_open2(codec, decoder, nullptr) < 0)
            r = bad;
    }
    if (!r && codec) {
        int source_channels = codec->ch_layout.nb_channels;
        *channels = std::min(source_channels, 2);
        *rate = codec->sample_rate;
        if (source_channels < 1 || *rate < 1) r = bad;
        bool room = true, draining = false;
        while (!r && room) {
            int got = av.avcodec_receive_frame(codec, frame);
            if (got == 0) {
                // Frames whose layout differs from the opened one are not mixed in.
                if (frame->ch_layout.nb_channels == source_channels)
                    room = append_frame(av, frame, source_channels, *channels, pcm);
                av.av_frame_unref(frame);
                continue;
            }
            if (got == AVERROR_EOF || draining) break;
            if (got != AVERROR(EAGAIN)) break;
            if (av.av_read_frame(format, packet) < 0) {
                av.avcodec_send_packet(codec, nullptr);
                draining = true; // receive until the decoder's end
                continue;
            }
            // A damaged packet is skipped; the rest of the track still plays.
            if (packet->stream_index == index) av.avcodec_send_packet(codec, packet);
            av.av_packet_unref(packet);
        }
        if (!r && pcm->empty()) r = bad;
    }
    av.av_frame_free(&frame);
    av.av_packet_free(&packet);
    av.avcodec_free_context(&codec);
    av.avformat_close_input(&format);
    return r;
}

// Loads the sound track into one sound buffer; 0 also when the file has none.
static uint32_t open_track(host_mmstream *s, const char *resolved) {
    std::vector<int16_t> pcm;
    int channels = 0, rate = 0;
    uint32_t r = decode_track(*s->av, resolved, s->format, &pcm, &channels, &rate);
    if (r || pcm.empty()) return r;
    size_t bytes = pcm.size() * 2;
    if (bytes < 4) return 0; // too short to be heard
    uint16_t block = uint16_t(channels * 2);
    bytes -= bytes % block;
    host_wave_format wave = {HOST_WAVE_FORMAT_PCM,
                             uint16_t(channels),
                             uint32_t(rate),
                             uint32_t(rate) * block,
                             block,
                             16,
                             0};
    host_ds_buffer_desc desc{};
    desc.size = sizeof desc;
    desc.flags = HOST_DSBCAPS_GETCURRENTPOSITION2;
    desc.buffer_bytes = uint32_t(bytes);
    desc.format = &wave;
    r = host_ds_create_buffer(s->sound, &desc, &s->track);
    if (r) return s->track = nullptr, r;
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    r = host_ds_buffer_lock(s->track, 0, uint32_t(bytes), &part1, &bytes1, &part2, &bytes2, 0);
    if (!r) {
        memcpy(part1, pcm.data(), bytes1);
        r = host_ds_buffer_unlock(s->track, part1, bytes1, part2, bytes2);
    }
    if (r) {
        host_ds_buffer_release(s->track);
        s->track = nullptr;
    }
    return r;
}

// The scaler of the stream closed last, kept for the next one: making a scaler costs
// more than decoding a short movie's frames, and one movie after another has the same
// sizes and formats.
static std::mutex g_spare_lock;
static SwsContext *g_spare_scaler;
static scaler_shape g_spare_shape;

static void keep_scaler(host_mmstream *s) {
    if (!s->scaler) return;
    std::lock_guard<std::mutex> hold(g_spare_lock);
    s->av->sws_freeContext(g_spare_scaler);
    g_spare_scaler = s->scaler;
    g_spare_shape = s->shape;
    s->scaler = nullptr;
}

// The stream's scaler for a shape: its own, the spare, or a new one; null on failure.
static SwsContext *scaler_for(host_mmstream *s, const scaler_shape &shape) {
    if (s->scaler && s->shape == shape) return s->scaler;
    {
        std::lock_guard<std::mutex> hold(g_spare_lock);
        if (!s->scaler && g_spare_scaler && g_spare_shape == shape) {
            s->scaler = g_spare_scaler;
            s->shape = shape;
            g_spare_scaler = nullptr;
            return s->scaler;
        }
    }
    s->av->sws_freeContext(s->scaler);
    s->scaler = s->av->sws_getContext(shape.from_w, shape.from_h, AVPixelFormat(shape.from_format),
                                      shape.to_w, shape.to_h, AVPixelFormat(shape.to_format),
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
    s->shape = s->scaler ? shape : scaler_shape{};
    return s->scaler;
}

static void close_decoder(host_mmstream *s) {
    s->video_index = -1;
    if (!s->av) return; // nothing was opened
    keep_scaler(s);
    s->av->av_frame_free(&s->frame);
    s->av->av_packet_free(&s->packet);
    s->av->avcodec_free_context(&s->codec);
    s->av->avformat_close_input(&s->format);
}

uint32_t host_mmstream_open_file(host_mmstream *s, const char *path) {
    if (!s || !path || !s->has_video) return HOST_E_FAIL;
    close_decoder(s);
    release_track(s);
    char resolved[4096];
    if (!host_resolve_path(path, resolved, sizeof resolved)) return HOST_E_FILE_NOT_FOUND;
    uint32_t bad = HOST_VFW_E_INVALID_FILE_FORMAT;
    if (access(resolved, R_OK) != 0) return HOST_E_FILE_NOT_FOUND;
    // Without the library no file can be read: it fails as one the library refuses.
    s->av = host_media();
    if (!s->av) return bad;
    const host_media_api &av = *s->av;
    av.av_log_set_level(AV_LOG_QUIET);
    // The movies are AVI files: their reader is tried first, which spares asking every
    // reader the library has whether it knows the file; a file it refuses is probed.
    const AVInputFormat *avi = av.av_find_input_format("avi");
    if (!avi || av.avformat_open_input(&s->format, resolved, avi, nullptr) < 0) {
        s->format = nullptr;
        if (av.avformat_open_input(&s->format, resolved, nullptr, nullptr) < 0) {
            s->format = nullptr;
            return bad;
        }
    }
    if (av.avformat_find_stream_info(s->format, nullptr) < 0) return close_decoder(s), bad;
    const AVCodec *decoder = nullptr;
    s->video_index = av.av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s->video_index < 0 || !decoder) return close_decoder(s), bad;
    AVStream *st = s->format->streams[s->video_index];
    s->codec = av.avcodec_alloc_context3(decoder);
    if (!s->codec || av.avcodec_parameters_to_context(s->codec, st->codecpar) < 0 ||
        av.avcodec_open2(s->codec, decoder, nullptr) < 0)
        return close_decoder(s), bad;
    s->width = s->codec->width;
    s->height = s->codec->height;
    if (s->width < 1 || s->height < 1 || s->width > 4096 || s->height > 4096)
        return close_decoder(s), bad;
    AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    s->fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 15.0;
    if (s->fps < 1.0 || s->fps > 240.0) s->fps = 15.0;
    s->packet = av.av_packet_alloc();
    s->frame = av.av_frame_alloc();
    if (!s->packet || !s->frame) return close_decoder(s), HOST_E_FAIL;
    s->next = 0;
    s->at_end = 0;
    if (s->has_audio) s->audio_result = open_track(s, resolved);
    return 0;
}

uint32_t host_mmstream_audio_result(host_mmstream *s) {
    return s ? s->audio_result : HOST_E_POINTER;
}

uint32_t host_mmstream_get_format(host_mmstream *s, host_surface_desc *desc) {
    if (!s || !desc) return HOST_E_POINTER;
    if (!s->codec) return HOST_E_FAIL;
    std::memset(desc, 0, sizeof *desc);
    desc->size = sizeof *desc;
    desc->flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PIXELFORMAT;
    desc->width = uint32_t(s->width);
    desc->height = uint32_t(s->height);
    desc->pixel_format.size = sizeof desc->pixel_format;
    desc->pixel_format.flags = HOST_DDPF_RGB;
    desc->pixel_format.rgb_bit_count = 16;
    desc->pixel_format.r_mask = 0xF800;
    desc->pixel_format.g_mask = 0x07E0;
    desc->pixel_format.b_mask = 0x001F;
    desc->caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
    return 0;
}

uint32_t host_mmstream_create_sample(host_mmstream *s, host_surface *surface) {
    if (!s || !surface) return HOST_E_POINTER;
    if (!s->codec) return HOST_E_FAIL;
    s->surface = surface;
    s->pending = s->done = 0;
    return 0;
}

uint32_t host_mmstream_set_state(host_mmstream *s, int run) {
    if (!s || !s->codec) return HOST_E_FAIL;
    uint32_t now = host_time_ms();
    if (run && !s->running) {
        // Resume where the clock stopped: the next frame is due at once.
        s->start_ms = now - uint32_t(double(s->next) * 1000.0 / s->fps);
        s->running = 1;
        // A track that has played out stays quiet until the stream is rewound.
        if (s->track && !s->track_done) host_ds_buffer_play(s->track, 0);
    } else if (!run && s->running) {
        s->running = 0;
        if (s->track) {
            uint32_t status = 0;
            host_ds_buffer_get_status(s->track, &status);
            if (!(status & HOST_DSBSTATUS_PLAYING)) s->track_done = 1;
            host_ds_buffer_stop(s->track);
        }
    }
    return 0;
}

uint32_t host_mmstream_update(host_mmstream *s) {
    if (!s || !s->surface) return HOST_E_FAIL;
    s->pending = 1;
    s->done = 0;
    return 0;
}

// Decodes the next frame into s->frame; false at the end of the stream.
static bool decode_next(host_mmstream *s) {
    const host_media_api &av = *s->av;
    for (;;) {
        int r = av.avcodec_receive_frame(s->codec, s->frame);
        if (r == 0) return true;
        if (r == AVERROR_EOF) return false;
        if (r != AVERROR(EAGAIN)) return false;
        r = av.av_read_frame(s->format, s->packet);
        if (r < 0) {
            av.avcodec_send_packet(s->codec, nullptr); // drain what the decoder holds
            continue;
        }
        if (s->packet->stream_index == s->video_index) av.avcodec_send_packet(s->codec, s->packet);
        av.av_packet_unref(s->packet);
    }
}

// The decoder's name for a surface's RGB layout, or none for layouts it has no name for.
static AVPixelFormat surface_format(const host_ddpixelformat &f) {
    if (!(f.flags & HOST_DDPF_RGB)) return AV_PIX_FMT_NONE;
    if (f.rgb_bit_count == 16 && f.r_mask == 0xF800 && f.g_mask == 0x07E0 && f.b_mask == 0x001F)
        return AV_PIX_FMT_RGB565LE;
    if (f.rgb_bit_count == 16 && f.r_mask == 0x7C00 && f.g_mask == 0x03E0 && f.b_mask == 0x001F)
        return AV_PIX_FMT_RGB555LE;
    if (f.rgb_bit_count == 32 && f.r_mask == 0xFF0000 && f.g_mask == 0xFF00 && f.b_mask == 0xFF)
        return AV_PIX_FMT_BGR0; // bytes in memory: blue, green, red, unused
    if (f.rgb_bit_count == 32 && f.r_mask == 0xFF && f.g_mask == 0xFF00 && f.b_mask == 0xFF0000)
        return AV_PIX_FMT_RGB0;
    return AV_PIX_FMT_NONE;
}

static uint32_t put_frame(host_mmstream *s) {
    host_surface_desc d{};
    d.size = sizeof d;
    uint32_t r = host_surface_lock(s->surface, nullptr, &d, HOST_DDLOCK_WAIT);
    if (r) return r;
    int w = int(d.width), h = int(d.height);
    AVPixelFormat target = surface_format(d.pixel_format);
    if (target == AV_PIX_FMT_NONE) {
        host_surface_unlock(s->surface, d.surface);
        return HOST_E_INVALIDARG;
    }
    scaler_for(s, {s->frame->width, s->frame->height, s->frame->format, w, h, int(target)});
    if (s->scaler) {
        uint8_t *planes[4] = {static_cast<uint8_t *>(d.surface), nullptr, nullptr, nullptr};
        int pitches[4] = {d.pitch, 0, 0, 0};
        s->av->sws_scale(s->scaler, s->frame->data, s->frame->linesize, 0, s->frame->height, planes,
                         pitches);
    }
    host_surface_unlock(s->surface, d.surface);
    return s->scaler ? 0u : uint32_t(HOST_E_FAIL);
}

uint32_t host_mmstream_complete(host_mmstream *s, uint32_t wait_ms) {
    if (!s || !s->surface || !s->running) return HOST_E_FAIL;
    if (s->at_end) return HOST_MS_S_ENDOFSTREAM;
    if (!s->pending) return s->done ? 0u : uint32_t(HOST_MS_S_NOUPDATE);
    uint32_t due = s->start_ms + uint32_t(double(s->next) * 1000.0 / s->fps);
    int32_t ahead = int32_t(due - host_time_ms());
    if (ahead > 0) {
        if (uint32_t(ahead) > wait_ms) {
            host_sleep_ms(wait_ms);
            return HOST_MS_S_NOUPDATE;
        }
        host_sleep_ms(uint32_t(ahead));
    }
    if (!decode_next(s)) {
        s->at_end = 1;
        return HOST_MS_S_ENDOFSTREAM;
    }
    s->next++;
    s->pending = 0;
    s->done = 1;
    uint32_t r = put_frame(s);
    s->av->av_frame_unref(s->frame);
    return r;
}

uint32_t host_mmstream_seek(host_mmstream *s, int64_t frame) {
    if (!s || !s->format) return HOST_E_FAIL;
    if (frame != 0) return HOST_E_INVALIDARG; // only rewinding is asked for
    // There is a file, so the library is open.
    const host_media_api &av = *s->av;
    if (av.av_seek_frame(s->format, s->video_index, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        av.avformat_seek_file(s->format, -1, INT64_MIN, 0, 0, 0) < 0)
        return HOST_E_FAIL;
    av.avcodec_flush_buffers(s->codec);
    s->next = 0;
    s->at_end = 0;
    s->start_ms = host_time_ms();
    if (s->track) {
        host_ds_buffer_stop(s->track);
        host_ds_buffer_set_position(s->track, 0);
        s->track_done = 0;
        if (s->running) host_ds_buffer_play(s->track, 0);
    }
    return 0;
}

uint32_t host_mmstream_position(host_mmstream *s, int64_t *frame) {
    if (!s || !frame) return HOST_E_POINTER;
    if (!s->format) return HOST_E_FAIL;
    *frame = s->next > 0 ? s->next - 1 : 0;
    return 0;
}

void host_mmstream_release(host_mmstream *s) {
    if (!s) return;
    close_decoder(s);
    release_track(s);
    if (s->sound) host_ds_release(s->sound);
    delete s;
}
