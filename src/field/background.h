// The field background on screen: the 42 texture pages' textures and batches, the
// per-page tile lists that the layers fill every frame and the quads made from them,
// the page palettes the palette transfers refresh, the display's pixel format, and the
// per-frame collection of the four layers.
#pragma once

#include <cstdint>

#include "field/bg_build.h"
#include "field/bg_colour.h"
#include "field/bg_surface.h"
#include "field/field.h"

struct app_record;
struct prim_batch;
struct render_setup;

// The vertex colour of every background tile; 0x80FFFFFF untinted.
extern uint32_t bg_tint;
extern float bg_near_plane;
// The screen scroll last turned into a projection centre (x, y).
extern int32_t bg_scroll_words[2];
// Set at the end of a frame in which the palettes changed; cleared at a fresh map start.
extern int32_t bg_palette_latched;

// Where the camera puts the background this frame, in background pixels: the back and
// cover layers' scroll and the two plains' own positions. The camera writes them every
// frame; a fresh map shows the layers' top-left corner.
struct bg_scroll_positions {
    int32_t x, y;
    int32_t lower_x, lower_y;
    int32_t upper_x, upper_y;
};
extern bg_scroll_positions bg_scroll;

// The display's 16-bit format, captured when the module is entered.
struct bg_display_format {
    int32_t is_565;
    uint32_t red_mask, green_mask, blue_mask;
};
extern bg_display_format bg_display;

// --- tile lists ------------------------------------------------------------------------------

constexpr int32_t BG_TILE_LIST_ENTRIES = 256;
constexpr float BG_BACK_Z = 0.9997f;
constexpr float BG_LOWER_FAR_Z = 0.9998f;

struct bg_tile_entry {
    float x, y, z;
    float u, v;
    int32_t palette_row;
};
struct bg_tile_list {
    int32_t count;
    bg_tile_entry entries[BG_TILE_LIST_ENTRIES];
};
// 42 lists, one block allocated at field start-up; null before.
extern bg_tile_list *bg_tile_lists;
// Entries that found their page's list full this frame (they are not drawn).
extern int32_t bg_tiles_dropped;

int bg_tile_lists_alloc(void);
void bg_tile_lists_free(void);
void bg_tile_lists_reset(void);
// Appends one tile to its page's list, moved by the screen offset (and 8 x scale down).
// A full list drops the tile with one debug line per frame.
void bg_tile_add(float x, float y, float z, float u, float v, int32_t palette_row, int32_t page);

// --- pages -----------------------------------------------------------------------------------

int bg_pages_alloc(void);
int bg_pages_create_textures(app_record *app, render_setup *setup);
// Flushes the batch of each page first..end-1 that is in use and has quads; returns end.
int32_t bg_draw_pages(app_record *app, int32_t first, int32_t end);
void bg_pages_reset(void);
void bg_pages_free(void);
void bg_pages_free_pixels(void);
void bg_build_page_quads(void);
void bg_pages_set_palette(int32_t first, int32_t count, const uint8_t *bgra, int32_t palette_index);

int field_capture_pixel_format(app_record *app);
int dump_pal_tst(int32_t palette_count);
void bg_palette_clear_changed(void);
// bg_palette_latch is the colour module's (bg_colour.h).
void bg_palette_latch(void);
void bg_palette_latch_clear(void);

// --- layer collection (bg_layers.cpp) --------------------------------------------------------

int bg_collect_tiles(int32_t scroll_x, int32_t scroll_y);
void bg_collect_back(int32_t scroll_x, int32_t scroll_y);
void bg_collect_cover(int32_t scroll_x, int32_t scroll_y);
int bg_collect_lower(int32_t x, int32_t y);
int bg_collect_upper(int32_t x, int32_t y);
int bg_draw_cover_direct(int32_t scroll_x, int32_t scroll_y);
void bg_page_quad(prim_batch *batch, float x, float y, float z, float u, float v, float span_u,
                  float span_v, int32_t palette_row, float width, float height, int32_t depth_kind);
// A tile is shown when its parameter is 0 or its mask meets the parameter's layer byte.
int bg_tile_shown(const bg_tile &tile);
// The plains' periods from the map information: lower width, height, upper width, height.
void bg_plain_sizes(int32_t out[4]);
