// The media library (demuxers, decoders, the scaler), opened on first use rather than
// linked: its codecs pull a hundred more shared libraries into every process, and only
// movies and compressed sound use it. The headers still give the types and the inline
// helpers; every function the host calls is reached through one table.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

// Each function by the library that holds it: util, codec, format, scale.
#define HOST_MEDIA_FUNCTIONS(X)                                                                    \
    X(util, av_log_set_level)                                                                      \
    X(util, av_frame_alloc)                                                                        \
    X(util, av_frame_free)                                                                         \
    X(util, av_frame_unref)                                                                        \
    X(util, av_get_packed_sample_fmt)                                                              \
    X(util, av_sample_fmt_is_planar)                                                               \
    X(util, av_get_bytes_per_sample)                                                               \
    X(util, av_channel_layout_default)                                                             \
    X(codec, av_packet_alloc)                                                                      \
    X(codec, av_packet_free)                                                                       \
    X(codec, av_packet_unref)                                                                      \
    X(codec, avcodec_find_decoder)                                                                 \
    X(codec, avcodec_alloc_context3)                                                               \
    X(codec, avcodec_free_context)                                                                 \
    X(codec, avcodec_parameters_to_context)                                                        \
    X(codec, avcodec_open2)                                                                        \
    X(codec, avcodec_send_packet)                                                                  \
    X(codec, avcodec_receive_frame)                                                                \
    X(codec, avcodec_flush_buffers)                                                                \
    X(format, av_find_input_format)                                                                \
    X(format, avformat_open_input)                                                                 \
    X(format, avformat_find_stream_info)                                                           \
    X(format, av_find_best_stream)                                                                 \
    X(format, av_read_frame)                                                                       \
    X(format, av_seek_frame)                                                                       \
    X(format, avformat_seek_file)                                                                  \
    X(format, avformat_close_input)                                                                \
    X(scale, sws_getContext)                                                                       \
    X(scale, sws_scale)                                                                            \
    X(scale, sws_freeContext)

// The functions under their own names and types.
struct host_media_api {
#define HOST_MEDIA_MEMBER(library, name) decltype(&::name) name = nullptr;
    HOST_MEDIA_FUNCTIONS(HOST_MEDIA_MEMBER)
#undef HOST_MEDIA_MEMBER
};

// The table, the libraries opened by the first call from any thread; null for the
// process when a library or a function is missing, said once on the debugger's output.
// Whoever holds an object of the library got it through a non-null table, and frees it
// through the same one.
const host_media_api *host_media(void);
