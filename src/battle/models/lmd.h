// Raw LMD parts (a vertex block and four polygon groups addressing a console texture
// page and palette) made into polygon data: with their texture coordinates kept as
// stored, as the small models of the battle data folder are, or normalised to small
// textures cut out of the model's TIM, one texture file per page and palette used.
#pragma once

#include <cstdint>

struct battle_load_opts;
struct polygon_data;
struct render_setup;
struct tim_image;

// Console texture-page and palette words.
inline int32_t clut_x(uint32_t clut) {
    return int32_t(clut & 0x3F) * 16;
}
inline int32_t clut_y(uint32_t clut) {
    return int32_t((clut & 0xFFFF) >> 6);
}
inline int32_t page_x(uint32_t tpage) {
    return int32_t(tpage & 0x0F) * 64;
}
inline int32_t page_y(uint32_t tpage) {
    return int32_t(tpage & 0x30) * 16;
}
inline int32_t semi_mode(uint32_t tpage) {
    return int32_t(tpage >> 5) & 3;
}
inline int32_t colour_mode(uint32_t tpage) {
    return int32_t(tpage >> 7) & 3;
}
inline int32_t texels_per_word(uint32_t tpage) {
    static const int32_t TEXELS[4] = {4, 2, 1, 0};
    return TEXELS[colour_mode(tpage)];
}

enum : int32_t { LMD_COLLECT = 0, LMD_EMIT = 1, LMD_RAW = 2 };
constexpr int32_t LMD_MAX_KEYS = 100;

// One page and palette pair of a model section and the texture cut out for it.
struct texture_rect {
    // Counted while the pages are gathered; nothing reads the count.
    int32_t tri_count; // a quad counts 2
    int32_t clut;
    int32_t tpage;
    float min_u, max_u, min_v, max_v;
    float range_u, range_v;
    int32_t index;            // its texture number
    float origin_x, origin_y; // where the cut starts in the TIM image, in texels
    float tex_width, tex_height;
};

struct lmd_context {
    int32_t mode;
    const char *name; // the model file's name: texture files are named from it
    int32_t key_count;
    uint32_t keys[LMD_MAX_KEYS]; // tpage << 16 | clut; the position is the texture number
    texture_rect rects[LMD_MAX_KEYS];
    int32_t bounds_set;
    int32_t clut_min_x, clut_min_y, clut_max_x, clut_max_y;
    int32_t page_min_x, page_min_y, page_max_x, page_max_y;
    int32_t whole_page;
    render_setup *setup;
    // Texture number of key 0. The sections of one model (body, then each weapon) number
    // their textures on from each other, so that no section's files replace another's.
    int32_t first_texture;
    // Keys that got a texture file: the first `cut_count` (a model has ten at most).
    int32_t cut_count;
};

lmd_context *lmd_context_create(int32_t mode, tim_image *tim);
void lmd_context_free(lmd_context *context);
// The cut rect of a key, null when it has none (and always outside the emit mode).
texture_rect *find_texture_rect(uint32_t tpage, uint32_t clut, lmd_context *context);

// Collect mode gathers the part's texture use and gives null; the emit modes give the
// polygon data, null with an error line for a part that is short, empty or whose groups
// run past `size`. A polygon naming a vertex past the block is dropped with a line.
polygon_data *lmd_to_polygon(battle_load_opts *opts, const uint8_t *part, int32_t size,
                             lmd_context *context, tim_image *tim);
// Cuts and saves N.Tnn for every collected key; returns how many were saved.
int32_t build_part_textures(lmd_context *context, tim_image *tim);
// Texture numbers this context gives its polygons: first_texture plus its cut keys.
int32_t lmd_texture_count(const lmd_context *context);

// Raw LMD parts into polygon data, texture coordinates kept as stored.
polygon_data *lmd_to_polygon_raw(const uint8_t *data, int32_t size, const char *name);
