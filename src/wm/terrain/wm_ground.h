// Ground queries on a terrain block: the triangle under a point, its height and terrain
// word, and whether a walk mode may stand on it.
#pragma once

#include <cstdint>

#include "wm/terrain/wm_block.h"

constexpr int32_t WM_TRIANGLE_CACHE = 6;

struct wm_triangle_cache_entry {
    const wm_block_triangle *triangle;
    int16_t column, row;
};

struct wm_triangle_cache {
    wm_triangle_cache_entry entry[WM_TRIANGLE_CACHE];
};

// The float copy of a block's vertices that the drawing's vertex step made.
struct wm_float_vertex {
    float x, y, z;
};

// The terrain word of a triangle: byte 3 | byte 11 << 8.
inline uint16_t wm_terrain_word(const wm_block_triangle &t) {
    return uint16_t(t.attribute | (t.texture & 0xFF00));
}

// The state the walkability rules read: the boarding state, a landing under way, the
// player's model, kind and fixed height, and model 19's terrain set.
struct wm_walk_context {
    int32_t boarding_state;
    int32_t landing;
    int32_t player_model;
    int32_t player_kind;
    int32_t player_fixed_height;
    int32_t model19_set;
};
extern wm_walk_context wm_walk;

int wm_point_in_triangle(const wm_float_vertex c[3], float x, float z, int32_t *height);
int wm_terrain_walkable(uint16_t terrain, int32_t mode);
int wm_find_ground(const wm_block *block, const wm_float_vertex *vertices, int32_t x, int32_t z,
                   wm_triangle_cache *cache, int32_t *height, const wm_block_triangle **triangle,
                   uint16_t *terrain, int32_t mode);
// The float copy of a block's vertices, made without the drawing.
void wm_block_float_vertices(const wm_block *block, wm_float_vertex *out);
