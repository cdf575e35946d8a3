// The background's second way to the screen: 32x32 cells of the layers blitted from
// memory surfaces into a 320x240 work surface, the semi-transparent cover pixels
// blended in software, and the work surface stretched onto the back surface. The field
// frame does not take this way; what the rest of the field uses from here is the record
// of the display objects, the empty release hook and set_vector3.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct app_record;
struct host_ddraw;
struct host_surface;
struct host_rect;
struct bg_tile;

// The display objects recorded at field start-up; the page release waits for them.
extern host_ddraw *field_dd_object;
extern host_surface *field_primary_surface, *field_back_surface;
extern int32_t field_dd_objects_recorded;

// The surfaces this way reads; nothing in the field creates them.
struct bg_surface_set {
    host_surface *work;   // 320x240 target of the cell blits
    host_surface *back;   // the back layer as one picture
    host_surface *cover;  // cells of the cover layer
    host_surface *lower;  // cells of the lower plain
    host_surface *upper;  // cells of the upper plain
    host_surface *cursor; // one 32x32 cell
};
extern bg_surface_set bg_surfaces;
// The plains' drawn-this-frame flags: lower, upper.
extern int32_t bg_plain_drawn[2];

// The models' depth list this way draws around: the first two entries.
struct bg_model_depth {
    uint16_t depth;
    int16_t x, y;
};
extern bg_model_depth bg_model_depths[16];
extern int32_t bg_model_depth_count;

// A blit that keeps finding its surface lost gives up after this many tries.
constexpr int32_t SURFACE_LOST_RETRIES = 8;

void field_record_dd_objects(app_record *app);
int field_init_dd(app_record *app);
host_surface *surface_create(int32_t width, int32_t height);
void surface_set_key(host_surface *surface, uint32_t value, uint32_t key_flags);
int surface_lock(host_surface *surface, void **pixels, int32_t *pitch);
int surface_unlock(host_surface *surface);
int surface_blt(host_surface *dest, host_surface *src, const host_rect *src_rect,
                const host_rect *dest_rect, uint32_t flags, void *effects);
// Flags: 1 takes the source colour key.
int surface_blt_fast(host_surface *dest, host_surface *src, const host_rect *src_rect, int32_t x,
                     int32_t y, uint32_t flags);
void surface_release(host_surface *surface);
int surface_clear(void);
int surface_clear_locked(void);
int surface_clear_bars(void);
uint16_t *field_alloc_pixels(int32_t width, int32_t height);
int bg_surface_frame(int32_t scroll_x, int32_t scroll_y);
void bg_surface_cover_all(uint16_t threshold);
int bg_surface_clamp_scroll(int32_t *x, int32_t *y);
// Blends the sub-entries of the drawn cover tiles that are not done into a 16-bit
// buffer whose origin is the work surface's: 1.
int bg_blend_cover(uint16_t *pixels, int32_t pitch_pixels, int32_t width, int32_t height,
                   int32_t scroll_x, int32_t scroll_y);
// One tile's sub-entries into a buffer of the same kind.
void bg_blend_tile(bg_tile &tile, uint16_t *pixels, int32_t pitch_pixels, int32_t width,
                   int32_t height, int32_t scroll_x, int32_t scroll_y);
// 1 when a model at the screen point (with its depth word) stands near a cover tile.
int bg_model_near(const bg_tile &tile, int32_t scroll_x, int32_t scroll_y,
                  const bg_model_depth &model);
int field_window_fill(int32_t x, int32_t y, int32_t width, int32_t height);
void field_cursor_blit(int32_t x, int32_t y);
void set_vector3(psx_vector *vector, int32_t x, int32_t y, int32_t z);
// The map release's hook: nothing to do.
void bg_surface_release_hook(void);
