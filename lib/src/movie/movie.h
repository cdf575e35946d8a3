// The movie player: one movie file at a time, decoded through the host's multimedia
// stream into a movie surface and drawn each frame onto the back surface (blitted,
// centred or stretched) or, on a secondary 3-D display, through two textured quads.
// Its texts go to movie_log, which writes nothing unless a sink is set.
#pragma once

#include <cstdint>

#include "host/host_display.h"

struct host_mmstream;
struct host_dsound_rec;
struct host_ds_buffer_rec;

struct movie_rect {
    int32_t left, top, right, bottom;
};

struct movie_player {
    host_mmstream *stream;
    int32_t has_video_stream; // the primary video stream was added
    int32_t has_media_stream; // its surface stream was taken
    int32_t has_filter_graph;
    int32_t has_seeking; // positions can be read (in frames)
    int32_t has_sample;
    host_surface *surface;     // the movie surface the sample decodes into
    movie_rect movie;          // 0, 0, width, height
    movie_rect target;         // on a 640 x 480 screen
    host_surface *sts1, *sts2; // system-memory textures, 256 x 256 and 64 x 256
    host_surface *vts1, *vts2; // video-memory textures of the same sizes
    host_surface *st1, *st2, *vt1, *vt2;
    uint32_t th1, th2;
    int32_t loop;
    int32_t playing;
    int32_t ended;
    int32_t open;
    int32_t texture_path;
    int32_t stretch;
    int32_t new_frame; // the last update brought a frame
    host_d3d_device *device;
    // The sound objects of movie_sound_create.
    host_dsound_rec *sound;
    host_ds_buffer_rec *sound_primary, *sound_random;
};

// The player's state (read-only for callers).
const movie_player *movie_get_player(void);

void movie_startup(void);
void movie_cleanup(void);
void movie_init(void);
int movie_open(const char *path, int32_t loop);
int AMStart(void);
int movie_update(host_surface *surface);
int movie_stop(void);
void movie_close(void);
int movie_restore(void);
int32_t movie_get_frame(void);
int movie_is_stopped(void);
int movie_has_ended(void);
int movie_is_open(void);

// The movie and target rectangles of a width x height movie: doubled while smaller than
// the screen and halved once when larger, with stretching; then centred.
void movie_set_rects(uint32_t width, uint32_t height, int32_t stretch, movie_player *player);

// Prints a surface's description under a label.
void movie_log_surface(const char *label, host_surface *surface);
int movie_sound_create(void);
void movie_release_sound(void);

using movie_log_sink = void (*)(const char *text);
void movie_log(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Tests see the movie texts through a sink; null (the default) drops them.
void movie_set_log_sink(movie_log_sink sink);
