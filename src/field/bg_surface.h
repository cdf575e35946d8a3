// The background's second way to the screen: 32x32 cells of the layers blitted from
// memory surfaces into a 320x240 work surface, the semi-transparent cover pixels
// blended in software, and the work surface stretched onto the back surface. The field
// frame does not take this way; what the rest of the field uses from here is the record
// of the display objects, the empty release hook and set_vector3.
#pragma once

#include <cstddef>
#include <cstdint>

#include "field/bg_build.h"
#include "field/bg_tiles.h"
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

// Sets the display mode and makes a flipping primary surface with one back buffer, whose
// colour key becomes 0. On failure the reason goes to message (cut to its size) and 0 is
// returned; what was created so far stays.
int field_set_video_mode(int32_t width, int32_t height, int32_t bits, char *message,
                         size_t message_size);

// One image block (0 or 1) copied onto the back surface through the current background
// palette row (4- and 8-bit) or as direct colours (16-bit), then presented: 1, or 0
// without the block, a back surface or a 16-bit one.
int bg_image_to_back_surface(const bg_image_state *image, int32_t block);
// Set by bg_image_show.
extern int32_t bg_image_shown;
// The map's first image block on the back surface: 1.
int bg_image_show(void);

// The parsed small tiles ordered by their depth word, smallest first.
void map_tiles_sort(void);
// The depth word of a parsed small tile (the pair 0x80, 0x80 marks none: 0).
uint16_t map_tile_depth(const map_tile &tile);

// What the window fill needs of a message window: its state and its rectangle in
// 320x240 units.
struct field_window_box {
    int32_t state;
    int32_t x, y, width, height;
};
// 1 when the last field_windows_fill found a window to fill.
extern int32_t field_windows_filled;
// Fills the doubled rectangle of the first window whose state is 2 or 6.
void field_windows_fill(const field_window_box *windows, int32_t count);

// The field's sprite image: its palette block and one image block, read from a picture
// of the section-3 block layout.
struct field_sprite_image_record {
    uint32_t palette_length;
    uint16_t palette_x, palette_y, entries_per_palette, palette_count;
    bg_image_block image;
};
extern field_sprite_image_record field_sprite_image;
// Reads the two blocks and converts the palettes into the sprite palette table: 1, or 0
// with one debug line when a block does not fit.
int sprite_image_parse(const uint8_t *data, uint32_t size);
// The map release's hook: nothing to do.
void bg_surface_release_hook(void);
