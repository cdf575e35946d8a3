// The picture behind the summon: the earth, the star sphere and the scrolling space
// backdrop while the battle is in space, then the black screen with the two morphing sky
// models, the twinkle and the star burst. The sky models come from loose files of the
// battle data folder, so their offsets are checked before anything is drawn from them.
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/greldon3.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

namespace {

constexpr int32_t BACKDROP_FRAMES = 550;
// The backdrop's depth, at the back of everything the summon draws, and the nebulae's
// just before it.
constexpr float BACK_Z = 0.9999f, NEBULA_Z = 0.999f;
// The place where the sky models come to rest; the twinkle and the star burst are centred on it
// too.
constexpr int16_t SKY_Y = -592, SKY_Z = 4096;

struct earth_data {
    int16_t inner[3];
    int16_t spare;
    int16_t outer[3];
};

effect_model_draw earth_record[2] = {};
effect_model_draw stars_record = {};
effect_model_draw twinkle_record = {};
effect_model_draw burst_record = {};

// Half size and 15000 units ahead. fx_greldon3_stars combines it with the view by a product of
// rotations only, so the stars turn with the view but stay centred in front of the camera.
const psx_matrix STAR_SPHERE = {{{2048, 0, 0}, {0, 2048, 0}, {0, 0, 2048}}, {0, 0, 15000}};

struct screen_sprite {
    int16_t x, y;
    uint8_t u, v;
    int16_t width, height;
    uint8_t r, g, b, code;
    uint16_t palette;
};

screen_sprite cosmos_tile = {0, 0, 0, 0, 256, 256, 128, 128, 128, 0x64, 0x7888};
screen_sprite nebulae[3] = {
    {0, 0, 0, 0, 96, 96, 128, 128, 128, 0x66, 0x3fb0},
    {0, 0, 0, 0, 128, 128, 128, 128, 128, 0x66, 0x3f70},
    {0, 0, 0, 0, 64, 64, 128, 128, 128, 0x66, 0x3f30},
};
const int16_t NEBULA_ANCHORS[3][2] = {{200, 900}, {800, 500}, {500, 100}};

greldon3_sky_draw sky_records[2] = {{nullptr, 0, 0xa8, 0, 0x20}, {nullptr, 0, 0xa8, 0, 0x20}};

// One semi-transparent sprite packet at its screen place.
void draw_sprite_2d(const screen_sprite &s, float z) {
    uint8_t p[20] = {};
    p[3] = 4;
    p[4] = s.r;
    p[5] = s.g;
    p[6] = s.b;
    p[7] = uint8_t(s.code | 2);
    put_le16(p + 8, uint16_t(s.x));
    put_le16(p + 10, uint16_t(s.y));
    p[12] = s.u;
    p[13] = s.v;
    put_le16(p + 14, s.palette);
    put_le16(p + 16, uint16_t(s.width));
    put_le16(p + 18, uint16_t(s.height));
    psx_set_2d(z, 1.0f);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

// Non-negative remainder.
int32_t wrap(int32_t v, int32_t n) {
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
}

// ---- the sky models

struct sky_walk {
    const uint8_t *deltas;
    size_t delta_size;
    int32_t morph;
    const effect_prim_list *list;
    int32_t quads;      // textured quads seen
    int32_t bad;        // a quad naming a vertex or delta outside its file
    int32_t reuse_from; // quads from this index take the texture words of the one before
    uint32_t kept[4];   // those words
    uint16_t page;
    uint8_t grey_own;
    uint8_t semi;
    int16_t fade;
    int32_t draw; // 0 the checking pass
};

// Blends one vertex towards its second shape: a delta of 100 at morph 2048 adds 50. ref is a byte
// offset, and the three 16-bit values read there need ref + 6 to lie within the delta file.
// Returns 0 if either file falls short, and the caller then marks the whole model bad.
int32_t morphed_vertex(sky_walk &w, int16_t ref, psx_svector *out) {
    if (!effect_prim_vertex(w.list, ref, out)) return 0;
    // A delta stands at the vertex's own offset of the vertex block.
    if (ref < 0 || size_t(ref) + 6 > w.delta_size) return 0;
    const uint8_t *d = w.deltas + ref;
    out->x = int16_t(out->x + (w.morph * int16_t(le16(d)) >> 12));
    out->y = int16_t(out->y + (w.morph * int16_t(le16(d + 2)) >> 12));
    out->z = int16_t(out->z + (w.morph * int16_t(le16(d + 4)) >> 12));
    return 1;
}

// Called for each entry in both passes. The first pass counts the quads and tries all four corners
// of each; the second repeats the same count, so that the indexes agree, and draws.
void visit_sky_entry(const effect_prim_entry *e, void *context) {
    sky_walk &w = *static_cast<sky_walk *>(context);
    // Only the textured quads are drawn.
    if (e->group != 1) return;
    const int32_t i = w.quads++;
    psx_svector v[4];
    for (int32_t k = 0; k < 4; k++)
        if (!morphed_vertex(w, e->refs[k], &v[k])) w.bad = 1;
    if (!w.draw || w.bad) return;
    uint32_t words[4] = {e->words[0], e->words[1], e->words[2], e->words[3]};
    // With 100 quads reuse_from is 78: quad 77 saves its texture words here and quads 78 to 99 are
    // drawn with them.
    if (i == w.reuse_from - 1) std::memcpy(w.kept, words, sizeof words);
    if (w.reuse_from > 0 && i >= w.reuse_from) std::memcpy(words, w.kept, sizeof words);
    psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
    psx_gte_project_vertices3();
    psx_gte_set_vertex3(&v[3]);
    psx_gte_project_vertex3();
    uint8_t p[40] = {};
    p[3] = 9;
    uint8_t g = w.grey_own ? e->shade : uint8_t(w.fade);
    p[4] = p[5] = p[6] = g;
    if (w.fade) {
        const uint8_t in[4] = {g, g, g, 0};
        uint8_t out[4] = {};
        psx_depth_cue(in, w.fade, out);
        p[4] = out[0], p[5] = out[1], p[6] = out[2];
    }
    p[7] = uint8_t(0x2c | (w.semi ? 2 : 0));
    // The first word goes in whole, texture place and palette; of the others only the low half,
    // since the second corner's upper half must hold the page instead.
    put_le32(p + 12, words[0]);
    put_le16(p + 20, uint16_t(words[1]));
    put_le16(p + 22, w.page);
    put_le16(p + 28, uint16_t(words[2]));
    put_le16(p + 36, uint16_t(words[3]));
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

} // namespace

// Walks the model twice, first with draw at 0 to count and check, then to draw, so that a bad quad
// late in the file cannot leave half a model on the screen. Returns 0 when data is missing or the
// check fails, 1 after the drawing pass.
int32_t greldon3_draw_sky(const greldon3_sky_draw &record, const uint8_t *deltas, size_t delta_size,
                          int32_t morph, int32_t reuse_last_22) {
    if (!record.model || !deltas) return 0;
    effect_prim_list list{};
    sky_walk w{};
    w.deltas = deltas;
    w.delta_size = delta_size;
    w.morph = morph;
    w.list = &list;
    // The files come from outside the module: a model whose sections overrun the file or
    // whose quads name a vertex outside either file is not drawn at all.
    if (!effect_prim_walk(record.model, record.size, &list, visit_sky_entry, &w) || w.bad) return 0;
    // The first model's last 22 quads draw with the texture words of the quad before them
    // (a model of 22 quads or fewer keeps its own).
    const int32_t quads = list.counts[1];
    w.reuse_from = reuse_last_22 && quads > 22 ? quads - 22 : 0;
    // Counting must start again, or the second pass would index its quads from the end of the
    // first and the reuse would hit the wrong ones.
    w.quads = 0;
    w.draw = 1;
    // The mask drops bits 5 and 6, the blend mode of a texture page, and the record supplies them.
    w.page = uint16_t((list.group_words[0] & 0x19f) | record.page_bits);
    w.grey_own = (record.flags & 0x80) != 0;
    w.semi = (record.flags & 0x08) != 0;
    w.fade = record.fade;
    effect_prim_walk(record.model, record.size, &list, visit_sky_entry, &w);
    return 1;
}

// Turns the view into a scroll, a sideways and b up and down, at 2048 units to the full turn. That
// is eight 256-pixel tiles, so the backdrop does not jump where the angle wraps. An unturned view
// gives a = 1024 / 2 = 512 and b = 0.
void greldon3_backdrop_offsets(const psx_matrix &v, int32_t *a, int32_t *b) {
    psx_matrix m = {{{4096, 0, 0}, {0, v.m[1][1], int16_t(-v.m[1][2])}, {0, v.m[1][2], v.m[1][1]}},
                    {0, 0, 0}};
    psx_mul_matrix2(&v, &m);
    *a = psx_ratan2(m.m[2][2], m.m[0][2]) * 2048 >> 12;
    // psx_vector_normal returns the sum of the squares, so its root is the horizontal length of
    // the view's third column; the unit vector itself is not needed.
    const psx_vector side = {v.m[0][2], 0, v.m[2][2]};
    psx_vector unit;
    const int32_t l = psx_sqrt(psx_vector_normal(&side, &unit));
    *b = psx_ratan2(v.m[1][2], l) * 2048 >> 12;
}

void fx_greldon3_earth(int32_t) {
    task_slot &s = fx_running_slot();
    earth_data &d = slot_data<earth_data>(s);
    const int32_t f = s.word1;
    if (f >= BACKDROP_FRAMES) {
        fx_end(s);
        return;
    }
    // The earth goes black in one step at frame 110, stays so to frame 200 and comes back over 55
    // frames: frame 227 gives 4096 - 2010 = 2086.
    int16_t fade = 0;
    if (f >= 110 && f < 200)
        fade = 4096;
    else if (f >= 200 && f < 255)
        fade = int16_t(4096 - (f - 200) * 4096 / 55);
    const psx_vector scale = {12288, 12288, 12288};
    const int16_t *angles[2] = {d.inner, d.outer};
    for (int32_t k = 0; k < 2; k++) {
        psx_matrix m = {};
        const psx_svector a = {angles[k][0], angles[k][1], angles[k][2], 0};
        psx_rot_matrix_yxz(&a, &m);
        psx_scale_matrix(&m, &scale);
        psx_set_far_color(0, 0, 0);
        earth_record[k].fade = fade;
        greldon3_draw_in_view(earth_record[k], G3_ROW_EARTH_INNER + k, m);
    }
    if (fx_paused()) return;
    s.word1++;
    d.outer[1] = int16_t(d.outer[1] - 4);
}

void fx_greldon3_stars(int32_t) {
    task_slot &s = fx_running_slot();
    psx_matrix m = STAR_SPHERE;
    psx_mul_matrix0(&greldon3_view_effect, &STAR_SPHERE, &m);
    const psx_vector rows = {3584, 3584, 3584};
    psx_scale_matrix_l(&m, &rows);
    greldon3_draw_row_at(stars_record, G3_ROW_STARS, m);
    fx_draw_advance(s, BACKDROP_FRAMES);
}

void fx_greldon3_cosmos(int32_t) {
    task_slot &s = fx_running_slot();
    int32_t a = 0, b = 0;
    greldon3_backdrop_offsets(greldon3_view_effect, &a, &b);
    // Masking keeps the corner between -255 and 0 for negative offsets as well. The tiles span 768
    // by 512 pixels, so at the furthest shift 513 by 257 are still covered.
    const int16_t x0 = int16_t(-(a & 255)), y0 = int16_t(-(b & 255));
    psx_bind_texture(11, 1, render_object_get_batch(G3_ROW_COSMOS, greldon3_set));
    static const int16_t TILES[6][2] = {{0, 0},     {256, 0},   {512, 0},
                                        {512, 256}, {256, 256}, {0, 256}};
    for (const auto &t : TILES) {
        cosmos_tile.x = int16_t(x0 + t[0]);
        cosmos_tile.y = int16_t(y0 + t[1]);
        draw_sprite_2d(cosmos_tile, BACK_Z);
    }
    for (int32_t k = 0; k < 3; k++) {
        // Doubling makes the nebulae drift twice as fast as the cosmos. The range becomes -256 to
        // 1278, so even the widest, 128 pixels, is wholly past the left edge when it wraps. With a
        // = 512 the first stands at (456 - 128) * 2 = 656.
        nebulae[k].x = int16_t((wrap(NEBULA_ANCHORS[k][0] - a, 768) - 128) * 2);
        nebulae[k].y = int16_t((wrap(NEBULA_ANCHORS[k][1] - b, 768) - 128) * 2);
        psx_bind_texture(11, 1, render_object_get_batch(G3_ROW_NEBULA + k, greldon3_set));
        draw_sprite_2d(nebulae[k], NEBULA_Z);
    }
    fx_draw_advance(s, BACKDROP_FRAMES);
}

// Frames 0 to 39 slide both models into place, frames 40 to 54 tumble, swell and morph them. The
// angles in use before frame 40 are those already in greldon3_sky_angles, so they have to be set
// before this task starts.
void fx_greldon3_sky(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 55) {
        fx_end(s);
        return;
    }
    if (f == 0) {
        sky_records[0].model = greldon3_sky_files[SKY_A_LMD].data;
        sky_records[0].size = size_t(greldon3_sky_files[SKY_A_LMD].size);
        sky_records[1].model = greldon3_sky_files[SKY_C_LMD].data;
        sky_records[1].size = size_t(greldon3_sky_files[SKY_C_LMD].size);
    }
    int32_t morph = 0, scale = 4096;
    if (f < 40) {
        const int32_t u = f * 4096 / 40;
        for (psx_matrix &m : greldon3_sky_matrix) {
            m.t[0] = (u * 40 >> 12) - 40;
            m.t[1] = (u * -40 >> 12) - 552;
            m.t[2] = SKY_Z;
        }
    } else {
        // The slide stops just short: on frame 39 u is 3993, leaving x at -2 and y at -591. This
        // puts the models exactly on their resting place.
        if (f == 40)
            for (psx_matrix &m : greldon3_sky_matrix) {
                m.t[0] = 0;
                m.t[1] = SKY_Y;
                m.t[2] = SKY_Z;
            }
        const int32_t t = (f - 40) * 4096 / 15;
        scale = (t * 1536 >> 12) + 4096;
        const int32_t e = greldon3_ease(t, -752);
        greldon3_sky_angles[0].x = int16_t((e * 2048 >> 12) + 1024);
        greldon3_sky_angles[1].x = int16_t((e * 1536 >> 12) + 1024);
        morph = greldon3_ease(t, 1023);
    }
    const psx_vector sv = {scale, scale, scale};
    const greldon3_file *deltas[2] = {&greldon3_sky_files[SKY_B_PLY],
                                      &greldon3_sky_files[SKY_D_PLY]};
    const int32_t rows[2] = {G3_ROW_SKY_A, G3_ROW_SKY_B};
    for (int32_t k = 0; k < 2; k++) {
        // The rotation is written afresh each frame before scaling, so the scale never builds up.
        psx_matrix &m = greldon3_sky_matrix[k];
        psx_rot_matrix_yxz(&greldon3_sky_angles[k], &m);
        psx_scale_matrix(&m, &sv);
        // In camera space: the sky does not turn with the view.
        summon_load_matrix(&m);
        psx_update_transform();
        // A missing file costs only its own model; the other is drawn and the frames still count.
        if (!sky_records[k].model || !deltas[k]->data) continue;
        psx_bind_texture(11, 4, render_object_get_batch(rows[k], greldon3_set));
        psx_bind_texture(11, 1, render_object_get_batch(rows[k] + 1, greldon3_set));
        greldon3_draw_sky(sky_records[k], deltas[k]->data, size_t(deltas[k]->size), morph, k == 0);
    }
    if (!fx_paused()) s.word1++;
}

void fx_greldon3_blackout(int32_t) {
    task_slot &s = fx_running_slot();
    // Room for the recorder, which reads a tile as three points.
    uint8_t p[24] = {};
    // Three words make a plain rectangle, here of the view's size; the colour bytes stay 0, which
    // is black.
    p[3] = 3;
    p[7] = 0x60;
    put_le16(p + 8, uint16_t(fx_view.x));
    put_le16(p + 10, uint16_t(fx_view.y));
    put_le16(p + 12, uint16_t(fx_view.width));
    put_le16(p + 14, uint16_t(fx_view.height));
    psx_set_2d(BACK_Z, 1.0f);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    fx_draw_advance(s, 70);
}

void fx_greldon3_twinkle(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 20) {
        fx_end(s);
        return;
    }
    // Nothing shows for the first ten frames; then it takes five to grow and five to shrink.
    // 4194304 is 1024 * 4096, so frame 15 stands at the full 1024, and frame 19 is down to 205.
    if (f >= 10) {
        const int32_t sc = f < 15 ? ((f - 10) * 4096 / 5) * 1024 >> 12
                                  : (4194304 - ((f - 15) * 4096 / 5) * 1024) >> 12;
        const psx_svector a = {0, 0, int16_t((f * 4096 / 10) * 1536 >> 12), 0};
        psx_matrix m = {{}, {0, SKY_Y, SKY_Z}};
        psx_rot_matrix_yxz(&a, &m);
        const psx_vector v = {sc, sc, sc};
        psx_scale_matrix(&m, &v);
        greldon3_draw_row_at(twinkle_record, G3_ROW_TWINKLE, m);
    }
    if (!fx_paused()) s.word1++;
}

void fx_greldon3_star_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 45) {
        fx_end(s);
        return;
    }
    // Grows from 16 to 1008 as the easing runs from 0 to 4096; the added 16 keeps the scale above
    // zero at the start.
    const int16_t sc = int16_t((greldon3_ease(f * 4096 / 45, -752) * 992 >> 12) + 16);
    const psx_matrix m = {{{sc, 0, 0}, {0, sc, 0}, {0, 0, sc}}, {0, SKY_Y, SKY_Z}};
    greldon3_draw_row_at(burst_record, G3_ROW_TERA, m);
    if (!fx_paused()) s.word1++;
}
