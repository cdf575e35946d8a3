// The track of triangles the followers walk: built one triangle an update from under the
// player across walkable ground, away from the player in the camera's direction (or
// towards a fixed point inside one area), then walked by up to three followers.
#pragma once

#include <cstdint>

struct wm_block;

constexpr int32_t WM_TRACK_ENTRIES = 40;
constexpr int32_t WM_TRACK_VISITED = 20;

struct wm_track_entry {
    wm_block *block;
    int16_t triangle;
    uint8_t edges; // bits 0-2: edges (0-1), (1-2), (2-0) used
};

struct wm_follower {
    int32_t flags; // 1 advance, 2 towards the end, 4 to be placed, 8 walking
    int32_t entry;
    int32_t target_x, target_z;
    int32_t heading;
    int32_t last_distance;
};

struct wm_track_build {
    wm_track_entry entries[WM_TRACK_ENTRIES];
    int32_t count;
    int32_t cursor; // the last entry, -1 none
    int32_t end;
    wm_block *visited[WM_TRACK_VISITED];
    int32_t visited_count;
    int32_t crossing; // 0 none, 1 west, 2 north, 3 east, 4 south, -1 failed
    int32_t cross_column, cross_row, cross_x, cross_z;
    int32_t target_mode;
    int32_t stop_requested; // the track's end is awaited (wm_track_stop)
    wm_follower followers[3];
};
extern wm_track_build wm_track_data;

void wm_track_clear(void);
// Starts a track on the triangle (states 0, 2 and 3 only), the player at (x, z).
void wm_track_start(wm_block *block, int32_t triangle, int32_t x, int32_t z);
// One build step; `angle` is the direction the camera looks, (x, z) the player.
void wm_track_step(int32_t angle, int32_t x, int32_t z);
// A drawn block: completes a pending crossing into it.
void wm_track_cross(wm_block *block);
// 1 complete, -1 failed, 0 otherwise.
int32_t wm_track_result(void);
// Sends the current actor's follower along a complete track (mode 1-3).
void wm_track_follow(int32_t mode);
// Ends the track: back to idle unless a build runs, whose end then either gives the
// player control back (failed) or frames the track with the camera (complete).
void wm_track_stop(void);
// Per update: the build step, mode 3's start and the followers' walk.
void wm_track_frame(int32_t angle);
// The centre of an entry's triangle in world units.
void wm_track_centre(int32_t entry, int32_t *x, int32_t *z);
