// The background's layers: the image (section 3), the four layers built from it and the
// tile map (section 5) or read prebuilt from section 8, the 42 texture pages the layers'
// texels are copied into, and the development dumps of all of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "field/field.h"
#include "graphics/psx.h"

struct tex_data;
struct prim_batch;

constexpr int32_t BG_PAGE_COUNT = 42;
constexpr int32_t BG_PAGE_SIDE = 256;
constexpr int32_t BG_PAGE_BYTES_8 = 65536;
constexpr int32_t BG_PAGE_BYTES_16 = 131072;
constexpr int32_t BG_SUB_ENTRY_COUNT = 256;

// First pages of the fixed ranges.
constexpr int32_t BG_PAGE_8_FIRST = 0;
constexpr int32_t BG_PAGE_8_ADD_FIRST = 15;  // blended, blend modes 1-3
constexpr int32_t BG_PAGE_8_HALF_FIRST = 24; // blended, blend mode 0
constexpr int32_t BG_PAGE_16_FIRST = 26;
constexpr int32_t BG_PAGE_16_ADD_FIRST = 33;
constexpr int32_t BG_PAGE_16_HALF_FIRST = 40;

enum : uint16_t { BG_DEPTH_4 = 0, BG_DEPTH_8 = 1, BG_DEPTH_16 = 2 };
// The fixed depth words of the layers without their own.
constexpr uint16_t BG_BACK_DEPTH = 0x0FFF;
constexpr uint16_t BG_LOWER_DEPTH = 0x1000;
constexpr uint16_t BG_UPPER_DEPTH = 0;

// --- the image (section 3) ---------------------------------------------------------------

struct bg_image_block {
    uint32_t length;
    uint16_t x, y;
    uint32_t row_bytes; // width in 16-bit units x 2
    uint16_t height;
    const uint8_t *pixels; // inside the section; null when absent
};

struct bg_image_state {
    uint32_t palette_length;
    uint16_t palette_x, palette_y, entries_per_palette, palette_count;
    const uint8_t *palette_colours; // inside the section
    bg_image_block image[2];
    uint32_t second_present; // the second block's length word
};
extern bg_image_state bg_image;

// --- the layers ----------------------------------------------------------------------------

// One per-frame record of the surface path (16 bytes).
struct bg_sub_entry {
    int16_t x, y;
    uint16_t word4;
    uint8_t blend_mode, pad7;
    uint16_t source_pixel, blended_pixel;
    uint16_t spare12, spare14;
};

struct bg_tile {
    int16_t x, y;
    float z;
    int16_t surface_x, surface_y;
    uint16_t u, v;
    float fu, fv;
    uint16_t ub, vb;
    int32_t src_left, src_top, src_right, src_bottom;
    uint16_t width, height;
    uint16_t palette_row;
    uint16_t depth_word;
    uint8_t state_param, state_mask;
    bg_sub_entry sub_entries[BG_SUB_ENTRY_COUNT];
    int32_t sub_entry_count;
    int32_t blend_flag;
    int32_t drawn_flag;
    int32_t visited_flag, done_flag;
    int32_t spare;
    int32_t source_image; // 0 first image block, 1 second
    uint16_t blend_mode;
    uint16_t page;
    uint16_t blend_page;
    uint16_t depth_kind;
};

struct bg_page_range {
    uint16_t first, end;
};
// The cover uses all four ranges; the plains only the two blended ones.
enum : int32_t {
    BG_RANGE_8 = 0,
    BG_RANGE_8_BLENDED = 1,
    BG_RANGE_16 = 2,
    BG_RANGE_16_BLENDED = 3,
    BG_RANGE_COUNT = 4,
};

struct bg_depth_pair {
    uint16_t tile, depth;
};

enum : int32_t {
    BG_LAYER_BACK = 0,
    BG_LAYER_COVER = 1,
    BG_LAYER_LOWER = 2,
    BG_LAYER_UPPER = 3,
    BG_LAYER_COUNT = 4,
};

struct bg_layer {
    uint16_t width, height;
    int16_t origin_x, origin_y;
    uint16_t tile_count;
    std::vector<bg_tile> tiles;
    uint16_t palette_kind, current_palette; // back layer
    int32_t present;
    std::vector<int32_t> draw_order;
    std::vector<bg_depth_pair> depth_order; // cover
    bg_page_range ranges[BG_RANGE_COUNT];
    uint16_t mode_word; // plains, from a prebuilt file only
    // The surface path's own.
    void *surface;
    int32_t surface_flags;
};
extern bg_layer bg_layers[BG_LAYER_COUNT];

// --- the texture pages ---------------------------------------------------------------------

struct bg_texture_page {
    tex_data *texture;
    std::vector<uint8_t> pixels; // 256 rows of 256 texels (8-bit, or 16-bit little-endian)
    prim_batch *batch;
    int32_t in_use;
    int32_t spare;
    int32_t quads_this_frame;
    uint16_t size_class; // 0: 16x16 tiles, 1: 32x32 tiles
    uint16_t depth_kind; // 1: 8-bit, 2: 16-bit
};
extern bg_texture_page bg_pages[BG_PAGE_COUNT];

// Page placement of one layer (or of the back and cover layers together). Each kind has
// its first page, a counter of tiles placed and the page of the last tile placed
// relative to the first.
enum : int32_t {
    BG_PLACE_8 = 0,   // 4-bit and 8-bit, unblended
    BG_PLACE_8_HALF,  // 8-bit blended, mode 0 (cover)
    BG_PLACE_8_ADD,   // 8-bit blended, modes 1-3 (cover); any mode (plains)
    BG_PLACE_16,      // 16-bit unblended
    BG_PLACE_16_HALF, // 16-bit blended, mode 0 (cover)
    BG_PLACE_16_ADD,  // 16-bit blended, modes 1-3 (cover); any mode (plains)
    BG_PLACE_KINDS,
};
struct bg_placement {
    int32_t base[BG_PLACE_KINDS];
    int32_t counter[BG_PLACE_KINDS];
    int32_t last_relative[BG_PLACE_KINDS];
    int32_t tiles_per_page; // 256 for 16x16 tiles, 64 for 32x32
};
extern bg_placement bg_place;

// Places the next tile of a kind: its page and texel position. 0 with one debug line when
// the page would lie past the last page.
int bg_place_tile(bg_placement *place, int32_t kind, uint16_t *page, uint16_t *u, uint16_t *v);

// --- the page and palette words ------------------------------------------------------------

struct tpage_fields {
    uint16_t depth_kind; // bits 7-8
    int32_t page_x;      // bits 0-4 x 64
    int32_t page_y;      // 256 for bit 4, plus 512 for bit 11
    uint16_t blend_mode; // bits 5-6
};
tpage_fields bg_decode_tpage_word(uint16_t word);
int32_t bg_decode_clut_word(uint16_t word);

// --- operations ----------------------------------------------------------------------------

// The map's background released: the layers with their page textures and batches.
void bg_free_layers(void);
// The layers alone emptied (before a build or a prebuilt load fills them again).
void bg_clear_layers(void);
void bg_orders_free(void);
// Section 3: the palettes (converted) and both image blocks: 1, or 0 with one debug line.
int parse_bg_image(void);
int parse_bg_image_from(const uint8_t *section, uint32_t size);
// The same for an image that starts with a TIM header.
int parse_bg_image_tim(const uint8_t *buffer, uint32_t size);
// The palette block as its own file; 1 when written.
int write_fpl(void);
int write_fpl_to(std::vector<uint8_t> *out);
// Section 8 (or the loose ".fda").
int load_prebuilt_background(void);
int load_prebuilt_background_from(const uint8_t *data, uint32_t size);
int write_prebuilt_background(void);
int write_prebuilt_background_to(std::vector<uint8_t> *out);
int build_background(void);
// Fills the order and returns how many tiles it lists; entries past those are -1.
int32_t bg_order_by_palette(int32_t *order, int32_t tile_count, const bg_tile *tiles,
                            int32_t palette_count);
// Frees every page's pixels and clears its records (tools and tests that build without
// the page set-up of a running field).
void bg_pages_clear(void);
float sprite_depth(const psx_matrix *camera, int32_t depth_word, int32_t screen_x,
                   int32_t screen_y);
int render_back_to_image(int32_t *group_reached);
// The back layer's image of render_back_to_image (16-bit pixels).
extern std::vector<uint16_t> bg_back_image;

// A loose development file of the current map: field data path + name + "\" + name +
// extension. Empty when the name is unknown or unsafe in a path.
std::string bg_map_file_path(const char *extension);

// --- debug dumps (in the working folder) ---------------------------------------------------

int dump_sprite_tst(void);
int dump_bk_tst(void);
int dump_cover_tst(void);
int dump_lower_tst(void);
int dump_upper_tst(void);
void dump_tst_tst(void);
// The same texts into an open stream (the layer dumps' headings included).
int bg_dump_sprites_to(FILE *f);
int bg_dump_layer_to(int32_t layer, FILE *f);
