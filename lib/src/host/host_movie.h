// Multimedia streams for movies: a movie file opened for reading, its video decoded
// frame by frame into a surface through one stream sample, at the file's frame rate,
// and its sound track played on the host sound device while the stream runs.
// Positions are frame numbers. Results are 0 for success, or a failure code.
#pragma once

#include <cstdint>

struct host_ddraw;
struct host_surface;
struct host_surface_desc;
struct host_mmstream;

enum : uint32_t {
    HOST_MS_S_NOUPDATE = 0x40001u,    // no new frame yet
    HOST_MS_S_ENDOFSTREAM = 0x40003u, // the stream has no more frames
    HOST_E_FAIL = 0x80004005u,
    HOST_E_POINTER = 0x80004003u,
    HOST_E_FILE_NOT_FOUND = 0x80070002u,
    HOST_E_INVALIDARG = 0x80070057u,
    HOST_VFW_E_INVALID_FILE_FORMAT = 0x8004022Fu,
};

uint32_t host_mmstream_create(host_mmstream **out);
uint32_t host_mmstream_initialize(host_mmstream *stream);
// The video's surfaces are made on dd, which must be given.
uint32_t host_mmstream_add_video(host_mmstream *stream, host_ddraw *dd);
// Takes the sound device for the file's sound track.
uint32_t host_mmstream_add_audio(host_mmstream *stream);
// The path is a data path (resolved against the data root). With an audio stream added
// the whole sound track is decoded here; its failure does not fail the open (see below).
uint32_t host_mmstream_open_file(host_mmstream *stream, const char *path);
// After opening: 0 when the sound track is ready to play or the file (or the stream)
// has none, else why it cannot be played; the movie then plays silently.
uint32_t host_mmstream_audio_result(host_mmstream *stream);
// The movie's size in a surface description (16-bit 565, system memory).
uint32_t host_mmstream_get_format(host_mmstream *stream, host_surface_desc *desc);
// The stream's one sample decodes into this surface (scaled to the surface's size, in
// its pixel format: 16-bit 565 or 555, or 32-bit RGB).
uint32_t host_mmstream_create_sample(host_mmstream *stream, host_surface *surface);
// Running starts the stream's clock and its sound; stopping halts both where they are.
uint32_t host_mmstream_set_state(host_mmstream *stream, int run);
// Asks the sample for its next frame.
uint32_t host_mmstream_update(host_mmstream *stream);
// Waits up to wait_ms for the asked frame: 0 when it is in the surface (and so on
// until the next update is asked), HOST_MS_S_NOUPDATE when it is not due yet or none was
// asked, HOST_MS_S_ENDOFSTREAM at the end.
uint32_t host_mmstream_complete(host_mmstream *stream, uint32_t wait_ms);
// Only frame 0 can be sought; the sound starts again with it.
uint32_t host_mmstream_seek(host_mmstream *stream, int64_t frame);
uint32_t host_mmstream_position(host_mmstream *stream, int64_t *frame);
void host_mmstream_release(host_mmstream *stream);
