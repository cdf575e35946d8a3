// Point in triangle, the ground under a point and the walkability rules by walk mode.
#include "wm/terrain/wm_ground.h"

#include <cstdlib>

#include "wm/module/wm_module.h"

// Finds the ground under a point of a terrain block and decides whether a walk mode may stand on
// it. wm_find_ground tries the caller's cache of triangles, then scans the block, taking hit and
// height from wm_point_in_triangle and the verdict from wm_terrain_walkable. That verdict also
// depends on wm_walk, which has to be current before a query.
wm_walk_context wm_walk;

namespace {

// Kind k becomes bit k, so {4, 5, 6} gives 0x70. Kinds must lie in 0 to 31.
constexpr uint32_t bits(std::initializer_list<int> kinds) {
    uint32_t m = 0;
    for (int k : kinds)
        m |= 1u << k;
    return m;
}

constexpr uint32_t SET_W = bits({0, 1, 7, 8, 9, 10, 11, 13, 14, 16, 17, 19, 20, 25, 28, 29});
constexpr uint32_t SET_WP = SET_W | bits({30});
constexpr uint32_t SET_G = bits({0, 1, 7, 8, 9, 10, 11, 13, 14, 16, 17, 19, 20, 25});
constexpr uint32_t SET_T = bits({13, 14, 29});
constexpr uint32_t SET_F = bits({0, 1, 4, 8, 9, 10, 11, 13, 14, 16, 17, 19, 20, 24, 25, 28, 29});
constexpr uint32_t SET_L = bits({4, 5, 6});
constexpr uint32_t SET_U = bits({3, 15, 18, 26});
constexpr uint32_t SET_V = bits({3, 18, 26});
// Indexed by model19_set; the empty last set also serves values outside the table and lets nothing
// pass.
constexpr uint32_t MODEL19_SETS[6] = {
    SET_W,
    SET_W | bits({2}),
    SET_W | bits({4, 5, 6}),
    SET_W | bits({2, 4, 5, 6, 12, 22}),
    SET_W | bits({2, 3, 4, 5, 6, 12, 22, 24, 26}),
    0,
};

bool in(uint32_t set, int k) {
    return (set >> k) & 1u;
}

} // namespace

int wm_point_in_triangle(const wm_float_vertex c[3], float x, float z, int32_t *height) {
    for (int i = 0; i < 3; i++) {
        const wm_float_vertex &a = c[i], &b = c[(i + 1) % 3];
        float ex = b.x - a.x, ez = b.z - a.z, wx = x - a.x, wz = z - a.z;
        // Corner order matters: (0,0), (8,0), (0,8) in x and z accepts (1,1), the reverse order
        // rejects it. Points on an edge count as inside.
        if (ez * wx - ex * wz > 0.0f) return 0;
    }
    float ax = c[1].x - c[0].x, ay = c[1].y - c[0].y, az = c[1].z - c[0].z;
    float bx = c[2].x - c[0].x, by = c[2].y - c[0].y, bz = c[2].z - c[0].z;
    float nx = (ay * bz - az * by) / 256.0f, ny = (az * bx - ax * bz) / 256.0f,
          nz = (ax * by - ay * bx) / 256.0f;
    float h;
    // Solves the corners' plane for y; the 256 cancels out. ny is 0 when the triangle is edge-on
    // from above, so the mean height avoids a division by zero.
    if (ny != 0.0f)
        h = (nx * (c[0].x - x) + nz * (c[0].z - z) + ny * c[0].y) / ny;
    else
        h = (c[0].y + c[1].y + c[2].y) / 3.0f;
    if (height) *height = int32_t(h);
    return 1;
}

int wm_terrain_walkable(uint16_t terrain, int32_t mode) {
    const int k = terrain & 31;
    // Event code 7 bars a triangle only in the cases that test b. With s false, attribute 0xE7
    // (kind 7, code 7) is refused in mode 4 when boarding_state is 2 and allowed otherwise.
    const bool b = ((terrain >> 5) & 7) != 7;
    const wm_walk_context &w = wm_walk;
    const bool s = (w.player_kind == 13 || w.player_kind == 14) && mode == w.player_model;
    const bool off = w.boarding_state == 2;
    switch (mode) {
    case 0:
    case 1:
    case 2:
        return s ? in(SET_T, k) : in(SET_WP, k);
    case 3:
        if (off) return in(SET_G, k) && b;
        return w.landing ? k == 0 : 1;
    case 4:
        return (s ? in(SET_T, k) : in(SET_W, k)) && (!off || b);
    case 5:
        if (w.player_fixed_height) {
            if (off) return in(SET_L, k);
            return w.landing ? in(SET_L, k) : 1;
        }
        return off ? (k == 11 || k == 17) : in(SET_L, k);
    case 6:
        return off ? in(SET_G, k) && b : in(SET_F, k);
    case 8:
        return in(SET_V, k);
    case 13:
        return off ? in(SET_G, k) && b : in(SET_U, k);
    case 19: {
        if (off) return (s ? in(SET_T, k) : in(SET_W, k)) && b;
        if (s) return in(SET_T, k);
        int set = w.model19_set < 0 || w.model19_set > 5 ? 5 : w.model19_set;
        return in(MODEL19_SETS[set], k);
    }
    case 100:
        return k == 7;
    default:
        return 1;
    }
}

int wm_find_ground(const wm_block *block, const wm_float_vertex *vertices, int32_t x, int32_t z,
                   wm_triangle_cache *cache, int32_t *height, const wm_block_triangle **triangle,
                   uint16_t *terrain, int32_t mode) {
    const wm_block_triangle *found = nullptr;
    int32_t found_height = 0;
    uint16_t word = 0;
    int walkable = 0;
    bool decided = false;
    // The caller passes the last height in through height, which is overwritten at the end.
    const int32_t last = height ? *height : 0;
    auto corners = [&](const wm_block_triangle &t, wm_float_vertex c[3]) {
        for (int i = 0; i < 3; i++)
            c[i] = vertices[t.vertex[i]];
    };
    const float fx = float(x), fz = float(z);
    if (cache && block) {
        for (const wm_triangle_cache_entry &e : cache->entry) {
            if (!e.triangle || e.column != block->column || e.row != block->row) continue;
            const wm_block_triangle *t = e.triangle;
            // The record may have been decoded again since, so the pointer must lie within its
            // current triangles.
            if (t < block->triangles || t >= block->triangles + block->triangle_count) continue;
            wm_float_vertex c[3];
            corners(*t, c);
            int32_t h;
            if (!wm_point_in_triangle(c, fx, fz, &h)) continue;
            // A cache hit settles the query even when it is not walkable, and the scan is skipped.
            decided = true;
            word = wm_terrain_word(*t);
            found_height = h;
            if (wm_terrain_walkable(t->attribute, mode)) {
                found = t;
                walkable = 1;
            }
            break;
        }
    }
    if (!decided && block) {
        int64_t best = 0x7FFFFFFF;
        const wm_block_triangle *best_t = nullptr;
        int32_t best_h = 0;
        for (int i = 0; i < block->triangle_count; i++) {
            const wm_block_triangle &t = block->triangles[i];
            wm_float_vertex c[3];
            corners(t, c);
            int32_t h;
            if (!wm_point_in_triangle(c, fx, fz, &h)) continue;
            // Among stacked triangles the one nearest the last height wins: from 100, heights 90
            // and 400 differ by 10 and 300, so 90 is taken. Modes 3 and 5 and variant 2 take the
            // smallest height instead.
            int64_t diff = (mode == 3 || mode == 5 || wm_variant == 2)
                               ? int64_t(h)
                               : std::llabs(int64_t(h) - last);
            if (diff < best) {
                best = diff;
                best_t = &t;
                best_h = h;
            }
        }
        if (best_t) {
            if (cache) {
                // Shifts the entries down so the newest comes first and the oldest drops out.
                for (int i = WM_TRIANGLE_CACHE - 1; i > 0; i--)
                    cache->entry[i] = cache->entry[i - 1];
                cache->entry[0] = {best_t, block->column, block->row};
            }
            word = wm_terrain_word(*best_t);
            found_height = best_h;
            if (wm_terrain_walkable(best_t->attribute, mode)) {
                found = best_t;
                walkable = 1;
            }
        }
    }
    // Terrain and height describe the triangle hit even if it is not walkable, while triangle is
    // then null. With nothing under the point, height and terrain are 0.
    if (terrain) *terrain = word;
    if (height) *height = found_height;
    if (triangle) *triangle = found;
    return walkable;
}

// The float copy without the view: the drawing makes its own copy with the view, so
// only checks of the ground queries call this.
void wm_block_float_vertices(const wm_block *block, wm_float_vertex *out) {
    // The caller's array needs room for vertex_count entries, at most 128 for a decoded block.
    for (int i = 0; i < block->vertex_count; i++)
        out[i] = {float(block->vertices[i].x), float(block->vertices[i].y),
                  float(block->vertices[i].z)};
}
