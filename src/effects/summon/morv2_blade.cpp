// The blade and the strike: the blade's stored model drawn at the creature's bone 18 with
// a pulsing glow, nine afterimages and a trail of gouraud quads per swing, sparkles off
// the creature's body, then the camera's visit of every target, where a target whose
// result carries flag 0 is cut in two on the screen instead of being struck.
#include <array>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/battle_layers.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/chunk.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/morv2.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// Draws the blade and carries out the strike through small tasks that other tasks add. Two
// spawners each run for nine frames of a swing and sample the blade's place into arrays the
// drawing tasks read, so a later swing reuses the same entries. The samples are kept in the
// effect's frame and morv2_view_effect is put in front of them at each draw, so that matrix has to
// be current. The target view picks one target at a time, steers the camera and hands a flagged
// target to the cut, which restores the state flags the view saved. Afterimages and trail quads go
// on drawing in a paused frame while their counters stand still.
constexpr int32_t ROW_SPARKLE = 4;

// ---- the blade's model: nine cross-sections of three points down the bone's -y (the
// edge at x 100, the back at x -22), nineteen gouraud quads and twelve triangles.
constexpr int32_t SECTIONS = 9, BLADE_VERTICES = SECTIONS * 3;
constexpr int32_t BLADE_TRIANGLES = 12, BLADE_QUADS = 19;
// The exact sum of what build_blade writes: 4 for the vertex block's size, 27 x 8 = 216, 8 for the
// empty textured groups, 4 + 12 x 20 = 244 and 4 + 19 x 24 = 460, in all 932. The builder writes
// by position alone, so a section or face added there needs these counts changed too.
constexpr size_t BLADE_BYTES =
    4 + BLADE_VERTICES * 8 + 4 + 4 + 4 + BLADE_TRIANGLES * 20 + 4 + BLADE_QUADS * 24;

// Red lies in the lowest byte and the packet's code in the highest: colour(0, 128, 255, 0) is
// 0x00ff8000. The shades below keep code 0, and the face helpers put the real code into a face's
// first colour only.
constexpr uint32_t colour(int32_t r, int32_t g, int32_t b, uint32_t code) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | code << 24;
}

// Appends little-endian values at a running position, which gives the stored mesh the same bytes
// on any host.
struct blade_builder {
    std::array<uint8_t, BLADE_BYTES> bytes{};
    size_t at = 0;
    void u16(uint16_t v) {
        put_le16(bytes.data() + at, v);
        at += 2;
    }
    void u32(uint32_t v) {
        put_le32(bytes.data() + at, v);
        at += 4;
    }
};

// Vertex k (0 edge, 1 and 2 the back) of section i, as a byte offset.
uint16_t corner(int32_t i, int32_t k) {
    // Vertices lie eight bytes apart, three to a section, so corner(8, 2) is 26 x 8 = 208, the
    // last vertex.
    return uint16_t((3 * i + k) * 8);
}

std::array<uint8_t, BLADE_BYTES> build_blade(void) {
    blade_builder b;
    // The vertex block opens with its length in bytes, 27 x 8 = 216, not with a count.
    b.u32(BLADE_VERTICES * 8);
    for (int32_t i = 0; i < SECTIONS; i++) {
        // The division truncates: section 0 is at y -39, section 4 at -39 - 821 = -860 and section
        // 8 at -1682.
        const int16_t y = int16_t(-39 - 1643 * i / (SECTIONS - 1));
        const int16_t points[3][3] = {{100, y, -190}, {-22, y, -40}, {-22, y, -347}};
        for (const auto &p : points) {
            b.u16(uint16_t(p[0]));
            b.u16(uint16_t(p[1]));
            b.u16(uint16_t(p[2]));
            b.u16(0);
        }
    }
    b.u16(0); // no textured triangles; their page word
    b.u16(0x20);
    b.u16(0); // no textured quads
    b.u16(0);
    const uint32_t BLUE = colour(0, 128, 255, 0), MID = colour(0, 64, 128, 0),
                   DEEP = colour(0, 32, 128, 0), DARK = colour(0, 16, 64, 0),
                   DIM = colour(0, 0, 32, 0), WHITE = colour(255, 255, 255, 0);
    b.u16(BLADE_TRIANGLES);
    b.u16(0);
    const auto triangle = [&](uint16_t p, uint16_t q, uint16_t r, uint32_t c0, uint32_t c1,
                              uint32_t c2) {
        // The fourth word pads the three offsets to eight bytes, so a triangle takes 8 + 12 = 20.
        b.u16(p), b.u16(q), b.u16(r), b.u16(0);
        b.u32(c0 | 0x30u << 24), b.u32(c1), b.u32(c2);
    };
    triangle(corner(0, 0), corner(0, 1), corner(0, 2), WHITE, DIM, DIM);
    triangle(corner(8, 0), corner(8, 1), corner(8, 2), WHITE, 0, 0);
    // From section 3 on the back is made of triangle pairs: with the two end caps 2 + 5 x 2 = 12
    // triangles. The three segments before it are quads, 8 x 2 + 3 = 19. A change to either split
    // has to keep BLADE_TRIANGLES and BLADE_QUADS in step.
    for (int32_t g = 3; g < 8; g++) {
        triangle(corner(g, 1), corner(g, 2), corner(g + 1, 1), DIM, DIM, 0);
        triangle(corner(g, 2), corner(g + 1, 2), corner(g + 1, 1), DIM, 0, 0);
    }
    b.u16(BLADE_QUADS);
    b.u16(0);
    const auto quad = [&](uint16_t p, uint16_t q, uint16_t r, uint16_t s, uint32_t c0, uint32_t c1,
                          uint32_t c2, uint32_t c3) {
        b.u16(p), b.u16(q), b.u16(r), b.u16(s);
        b.u32(c0 | 0x38u << 24), b.u32(c1), b.u32(c2), b.u32(c3);
    };
    // Two side faces per segment share the bright edge at vertex 0. Each segment starts again from
    // BLUE, so the shading repeats down the blade instead of running through.
    for (int32_t g = 0; g < 8; g++) {
        quad(corner(g, 0), corner(g, 1), corner(g + 1, 0), corner(g + 1, 1), BLUE, DEEP, MID, DARK);
        quad(corner(g, 0), corner(g, 2), corner(g + 1, 0), corner(g + 1, 2), BLUE, DARK, MID, DIM);
    }
    for (int32_t g = 0; g < 3; g++)
        quad(corner(g, 1), corner(g, 2), corner(g + 1, 1), corner(g + 1, 2), DIM, DIM, 0, 0);
    return b.bytes;
}

std::array<uint8_t, BLADE_BYTES> blade_bytes = build_blade();
mesh_blob blade_model;
int32_t blade_opened = -1;

const mesh_blob *blade(void) {
    // Opened on first use; a result of 0 or more keeps later draws from opening it again.
    if (blade_opened < 0)
        blade_opened =
            mesh_blob_open(blade_bytes.data(), blade_bytes.size(), "morv2 blade", &blade_model);
    return &blade_model;
}

// The blade's copy of the drawer: the gouraud groups as stored (no textured faces to
// halve), cued toward the far colour by the record's factor.
chunk_model_draw glow_record = {nullptr, 0x88, 0, 0, 0x20, 0};
// Shared by all live afterimages, so each writes its own shade just before it draws.
chunk_model_draw afterimage_record = {nullptr, 0x88, 0, 0, 0x20, 0};

// Draws with the matrix and far colour the caller has loaded, so both have to be set before the
// call.
void draw_blade(chunk_model_draw &record) {
    record.mesh = blade();
    effect_cursor_cell = draw_chunk_model(&record, &CHUNK_FORM_AS_STORED);
}

// ---- afterimages and the trail

psx_matrix afterimages[9];

struct trail_edge {
    psx_svector inner, outer;
};
// One edge from a swing's first frame and four from each of the other eight: 1 + 8 x 4 = 33.
trail_edge trail[33];
// Two points in the blade's own frame, 1400 apart along y. The trail passes the same 1400 to
// trail_stretch, so the two have to change together.
const psx_svector TRAIL_INNER = {0, -100, -500, 0}, TRAIL_OUTER = {0, -1500, -500, 0};
const uint8_t TRAIL_COLOUR[3] = {0, 128, 255};

struct afterimage_data {
    int16_t index;
};
struct trail_data {
    // Edges written so far; 0 means the swing has no first edge yet.
    int16_t entries;
};
struct quad_data {
    // entry is the later of the quad's two edges and is at least 1, because entry - 1 is read too;
    // index places the quad on the swing's fade clock.
    int16_t index, entry;
};
struct sparkle_data {
    psx_svector point;
    int16_t pad[8];
    int16_t scale; // the slot's fifteenth word
};
struct view_data {
    int16_t target;
};
struct cut_data {
    int16_t target;
    int16_t x, y, depth;
};

// The blade's place in the effect's frame: view x effect taken out of bone 18's matrix.
int32_t blade_in_effect(psx_matrix *out) {
    const psx_matrix *bone = summon_bone_matrix(SUMMON_CREATURE, MORV2_BLADE_BONE);
    // Without a bone matrix out stays unwritten, and the 0 makes the spawners skip this frame.
    if (!bone) return 0;
    relative_matrix(&morv2_view_effect, bone, out);
    return 1;
}

// Fades to black by a ninth a step, up to shade 8 x 4096 / 9 = 3640. The limit on age plus index
// shortens the late images: index 8 is added eight frames after index 0 and ends at age 7, so
// images 6, 7 and 8 go out together.
void fx_morv2_afterimage(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1, i = slot_data<afterimage_data>(s).index;
    if (c + i >= 15 || c >= 9) {
        fx_end(s);
        return;
    }
    afterimage_record.shade = int16_t(c * 4096 / 9);
    psx_matrix m;
    psx_comp_matrix(&morv2_view_effect, &afterimages[i], &m);
    summon_load_matrix(&m);
    psx_set_far_color(0, 0, 0);
    psx_update_transform();
    draw_blade(afterimage_record);
    if (!fx_paused()) s.word1++;
}

// Where the interpolated edge falls short of the blade's length along its own direction.
psx_svector trail_stretch(const psx_svector &a, const psx_svector &b, int32_t length) {
    // u has length 4096, so length * u >> 12 is the wanted edge. For an edge that has shrunk to
    // 1300 along one axis the result is 1400 - 1300 = 100 along that axis.
    psx_vector d = {b.x - a.x, b.y - a.y, b.z - a.z}, u;
    psx_vector_normal(&d, &u);
    return {int16_t(a.x + (length * u.x >> 12) - b.x), int16_t(a.y + (length * u.y >> 12) - b.y),
            int16_t(a.z + (length * u.z >> 12) - b.z), 0};
}

// Draws the strip between edges entry - 1 and entry. Up to a = 35 the fade follows the quad's own
// count; after that c - a is the constant 36 - index, so the fade stands still for six steps and
// then the quad ends. Index 4 stops at w0 = 32 x 4096 / 36 = 3640, index 35 at 113.
void fx_morv2_trail_quad(int32_t) {
    task_slot &s = fx_running_slot();
    const quad_data &d = slot_data<quad_data>(s);
    const int32_t c = s.word1;
    int32_t a = c + d.index, w0, w1;
    if (a > 35) {
        a -= 36;
        if (a > 23) {
            fx_end(s);
            return;
        }
        w1 = (c - a + 1) * 4096 / 36;
        w0 = (c - a) * 4096 / 36;
    } else {
        w1 = (c + 1) * 4096 / 36;
        w0 = c * 4096 / 36;
    }
    summon_load_matrix(&morv2_view_effect);
    psx_update_transform();
    const trail_edge &before = trail[d.entry - 1], &own = trail[d.entry];
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers4(&before.inner, &before.outer, &own.inner, &own.outer, &screen, &flag);
    // A projection that sets either of these flag bits is not drawn, but the quad still ages.
    if (!(flag & 0x60000)) {
        uint8_t newer[4] = {}, older[4] = {};
        // The earlier edge is cued one step further than the later one. The next quad along starts
        // one count lower, so a shared edge gets one colour from both: w0 at count 3 equals w1 at
        // count 2.
        psx_depth_cue(TRAIL_COLOUR, w1, newer);
        psx_depth_cue(TRAIL_COLOUR, w0, older);
        const uint32_t n = le32(newer), o = le32(older);
        const uint32_t colours[4] = {n, n, o, o};
        summon_draw_gouraud(0x3a, colours, 4);
    }
    if (!fx_paused()) s.word1 = int16_t(s.word1 + 4);
}

// ---- the target views and the cut

psx_svector view_focus, view_eye;
// Holds the flags of a target to be cut from the first frame of its view until the cut puts them
// back.
uint32_t saved_flags[FX_ACTORS];
// base keeps the corners as they were before the slide, so each position is worked out afresh and
// rounding does not pile up.
struct cut_quad {
    int16_t base[4][2];
    uint8_t packet[40];
};
cut_quad cut_quads[2];
// One set of cut state serves every target: cuts start 15 counts apart and each is over at count
// 9.
int32_t slide[2], slide_speed;
int32_t cut_tilt;
int16_t cut_viewport[4] = {768, 0, 256, 256};

// Two textured quads cut level (tilt s) through the target's screen point.
void make_cut_quads(int32_t x, int32_t y, int32_t s) {
    // With tilt 0 both ends of the cut lie at 128. The upper half takes texture rows 0 to 128 and
    // screen rows y - 128 to y, the lower half 128 to 255 and y to y + 127.
    const int32_t left = 128 + (s * -128 >> 12), right = 128 + (s * 127 >> 12);
    const int32_t half = fx_view.scale == 2 ? 0 : 1;
    const int32_t v[2][4] = {{0, 0, left, right}, {left, right, 255, 255}};
    const int32_t cy[2][4] = {{-128, -128, s * -128 >> 12, s * 127 >> 12},
                              {s * -128 >> 12, s * 127 >> 12, 127, 127}};
    for (int32_t q = 0; q < 2; q++) {
        cut_quad &c = cut_quads[q];
        std::memset(c.packet, 0, sizeof c.packet);
        // The top byte counts the words after this one: 4 + 9 x 4 = 40, the packet's size.
        put_le32(c.packet, 0x09000000);
        c.packet[4] = c.packet[5] = c.packet[6] = 128;
        c.packet[7] = 0x2c;
        for (int32_t k = 0; k < 4; k++) {
            c.base[k][0] = int16_t(x + (k & 1 ? 127 : -128));
            c.base[k][1] = int16_t(y + cy[q][k]);
            uint8_t *uv = c.packet + 12 + 8 * k;
            uv[0] = uint8_t((k & 1 ? 255 : 0) >> half);
            uv[1] = uint8_t(v[q][k] >> half);
        }
        put_le16(c.packet + 14, 0);     // palette
        put_le16(c.packet + 22, 0x12c); // texture page
    }
}

// Slides a half along the cut: x moves by d, y by t 4096ths of it. With the level cut the halves
// part sideways only.
void move_cut_quad(int32_t d, int32_t t, cut_quad &q) {
    if (t < 0) d = -d;
    for (int32_t k = 0; k < 4; k++) {
        put_le16(q.packet + 8 + 8 * k, uint16_t(q.base[k][0] + d));
        put_le16(q.packet + 10 + 8 * k, uint16_t(q.base[k][1] + (t * d >> 12)));
    }
}

// Count 0 is the setup and waits out a pause, so it happens once: it finds the target on the
// screen, ends its action and starts the flash. Counts 1 to 8 draw the halves, and count 9 ends
// the task.
void fx_morv2_cut(int32_t) {
    task_slot &s = fx_running_slot();
    cut_data &d = slot_data<cut_data>(s);
    const int32_t c = s.word1;
    const bool held = fx_paused();
    if (c >= 9) {
        fx_end(s);
        return;
    }
    if (c == 0) {
        const int16_t size = int16_t(fx_view.scale == 2 ? 256 : 128);
        cut_viewport[0] = int16_t(fx_view.x);
        cut_viewport[1] = int16_t(fx_view.y);
        cut_viewport[2] = cut_viewport[3] = size;
        if (!held) {
            // The target's root on the screen, and the depth the halves are drawn at.
            if (const psx_matrix *root = summon_bone_matrix(d.target, 0)) {
                summon_load_matrix(root);
                psx_update_transform();
                const psx_svector origin = {0, 0, 0, 0};
                int16_t xy[2] = {0, 0};
                int32_t p = 0, flag = 0;
                d.depth = int16_t(psx_rot_trans_pers_float(&origin, xy, &p, &flag));
                d.x = xy[0];
                d.y = xy[1];
            }
            // The flags go back first, so played_actor_done runs without the bit the view added.
            fx_actors[d.target].state_flags = saved_flags[d.target];
            played_actor_done(d.target);
            cut_tilt = 0;
            make_cut_quads(d.x, d.y, cut_tilt);
            slide[0] = slide[1] = 0;
            slide_speed = 8;
            screen_flash_in(1);
            s.word1++;
        }
        return;
    }
    if (c == 1) screen_flash_out(3);
    slide[0] += slide_speed;
    slide[1] -= slide_speed;
    // The shift rounds down, so the speed drops by one a step, 8, 7, 6 down to 1. In an unbroken
    // run the slide goes 8, 15, 21, 26, 30, 33, 35, 36.
    slide_speed = slide_speed * 4080 >> 12;
    move_cut_quad(slide[0], cut_tilt, cut_quads[0]);
    move_cut_quad(slide[1], cut_tilt, cut_quads[1]);
    // The halves show the target's picture when the battle has grabbed one for the cut;
    // no layer is claimed here, so the layer slot is the battle's (-1: none).
    prim_batch *picture = battle_layer_object(-1);
    psx_bind_texture(11, 4, picture);
    psx_bind_texture(11, 1, picture);
    for (cut_quad &q : cut_quads) {
        psx_set_2d(psx_get_last_z(), psx_get_last_w());
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(q.packet));
    }
    effect_cursor_cell = cut_quads[1].packet;
    if (!held) s.word1++;
}

} // namespace

void morv2_draw_glow(void) {
    const psx_matrix *bone = summon_bone_matrix(SUMMON_CREATURE, MORV2_BLADE_BONE);
    if (!bone) return;
    // A pulse of five counts round 1024: count 0 gives 1024, count 1 about 1997, count 4 about 50.
    // The shade stays within 0 to 2048, half way to black at most.
    glow_record.shade =
        int16_t((psx_rsin((morv2_glow_counter % 5) * 4096 / 5) * 1024 >> 12) + 1024);
    summon_load_matrix(bone);
    psx_set_far_color(0, 0, 0);
    psx_update_transform();
    draw_blade(glow_record);
}

void fx_morv2_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    const sparkle_data &d = slot_data<sparkle_data>(s);
    static effect_sprite_draw record = {nullptr, nullptr, 128, 128, 128, 0, 0x0200, nullptr};
    record.table = static_cast<spt_record *>(render_object_get_sprite(ROW_SPARKLE, morv2_set));
    record.page_batch = fx_world.common_texture(1);
    effect_matrix_at(&d.point, d.scale, 0);
    record.frame = uint16_t(s.word1 | 0x8000);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&record, nullptr, 12, effect_cursor_cell));
    // A missing table has no frame count to end on: the sparkle ends at once.
    fx_sprite_advance(s, record.table);
}

// Each sparkle uses five random numbers: a joint, an offset of -200 to 199 on each axis and a
// scale of 4096 to 8191. Adding stops at the first refused slot, so the count is an upper limit.
void morv2_add_sparkles(int32_t count) {
    static const int16_t JOINTS[6] = {22, 26, 30, 34, 42, 47};
    for (int32_t k = 0; k < count; k++) {
        sparkle_data *d = fx_add<sparkle_data>(fx_morv2_sparkle);
        if (!d) return;
        const int32_t r = host_rand();
        actor_joint_position(SUMMON_CREATURE, JOINTS[r % 6], &d->point);
        d->point.x = int16_t(d->point.x + host_rand() % 400 - 200);
        d->point.y = int16_t(d->point.y + host_rand() % 400 - 200);
        d->point.z = int16_t(d->point.z + host_rand() % 400 - 200);
        d->scale = int16_t(host_rand() % 4096 + 4096);
    }
}

// c is both the array entry and the image's index. A frame without a bone matrix or a free slot
// loses its image and the count goes on. A swing begun less than nine frames after the last would
// move images that are still drawn.
void fx_morv2_afterimage_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (blade_in_effect(&afterimages[c]))
        if (afterimage_data *d = fx_add<afterimage_data>(fx_morv2_afterimage))
            d->index = int16_t(c);
    if (++s.word1 >= 9) fx_end(s);
}

void fx_morv2_trail(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    trail_data &d = slot_data<trail_data>(s);
    const int32_t c = s.word1;
    psx_matrix r;
    if (blade_in_effect(&r)) {
        summon_load_matrix(&r);
        const psx_svector a = summon_transform(TRAIL_INNER), b = summon_transform(TRAIL_OUTER);
        if (d.entries == 0) {
            trail[0] = {a, b};
            d.entries = 1;
        } else {
            for (int32_t i = 1; i <= 4 && d.entries < 33; i++) {
                const int32_t g = i * 1024;
                // p is the edge added last, also inside this loop, so the weights 1/4, 1/2, 3/4
                // and 1 build on each other: before stretching the edges lie 1/4, 5/8, 29/32 and
                // all of the way to the present one.
                const trail_edge &p = trail[d.entries - 1];
                const auto mix = [g](int16_t now, int16_t was) {
                    return int16_t((now * g + was * (4096 - g)) >> 12);
                };
                const psx_svector ia = {mix(a.x, p.inner.x), mix(a.y, p.inner.y),
                                        mix(a.z, p.inner.z), 0};
                const psx_svector ib = {mix(b.x, p.outer.x), mix(b.y, p.outer.y),
                                        mix(b.z, p.outer.z), 0};
                // Mixing the end points of a turning edge shortens it. Adding st once to the inner
                // and twice to the outer end restores the 1400 and pushes the edge outward: ends
                // at 0 and 1300 become 100 and 1500.
                const psx_svector st = trail_stretch(ia, ib, 1400);
                trail[d.entries] = {
                    {int16_t(ia.x + st.x), int16_t(ia.y + st.y), int16_t(ia.z + st.z), 0},
                    {int16_t(ib.x + 2 * st.x), int16_t(ib.y + 2 * st.y), int16_t(ib.z + 2 * st.z),
                     0}};
                if (task_slot *q = fx_add_task(fx_morv2_trail_quad)) {
                    // The start is staggered, 3 for i = 1 down to 0 for i = 4, so count plus index
                    // begins at 4 x c + 3 for all four quads and they fade as one gradient.
                    q->word1 = int16_t(4 - i);
                    slot_data<quad_data>(*q) = {int16_t(i + 4 * c - 1), d.entries};
                }
                d.entries++;
            }
        }
    }
    if (++s.word1 >= 9) fx_end(s);
}

// Count 0 of each 15 finds a target and places the camera; count 3 starts the cut and steps past
// the target, so the next search begins behind it. With actors 1 and 3 as targets, counts 0 to 14
// show actor 1 and 15 to 29 actor 3.
void fx_morv2_target_view(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    view_data &d = slot_data<view_data>(s);
    const int32_t c = s.word1 % 15;
    if (c == 0) {
        // The search stops at actor 9: a mask with fewer targets than the frames allow
        // ends the views.
        while (d.target < FX_ACTORS && !(morv2_targets >> d.target & 1))
            d.target++;
        if (d.target >= FX_ACTORS) {
            fx_end(s);
            return;
        }
        const int16_t t = d.target;
        if (result_flag0_mask() >> t & 1) {
            // Has to be read before the bit is set below, as the cut writes this value back.
            saved_flags[t] = fx_actors[t].state_flags;
            fx_actors[t].state_flags |= 0x10;
            play_effect_sound(0x20, 64, 419);
        } else {
            queue_hit_event(t);
        }
        actor_joint_position(t, fx_world.actor_joint(t, 0), &view_focus);
        psx_svector angles = {0, 1024, 0, 0};
        // x varies by up to an eighth of a turn either way and z by up to half a turn one way,
        // after the fixed quarter turn about y.
        angles.x = int16_t(host_rand() % 1024 - 512);
        angles.z = int16_t(-(host_rand() & 0x7ff));
        psx_matrix r{};
        psx_rot_matrix_yxz(&angles, &r);
        // The eye's distance is 20 times the actor's size, so it grows with the target.
        const psx_svector away = {int16_t(fx_world.actor_size(t) * 20), 0, 0, 0};
        psx_svector v;
        psx_apply_matrix_sv(&r, &away, &v);
        view_eye = {int16_t(view_focus.x + v.x), int16_t(view_focus.y + v.y),
                    int16_t(view_focus.z + v.z), 0};
    } else if (c == 3) {
        if (result_flag0_mask() >> d.target & 1)
            if (cut_data *cut = fx_add<cut_data>(fx_morv2_cut)) cut->target = d.target;
        d.target++;
    }
    // The eye and focus are chosen at count 0 only, but are written on each frame to hold the
    // camera through the visit.
    if (camera_script_out.eye) {
        camera_script_out.eye->x = view_eye.x;
        camera_script_out.eye->y = view_eye.y;
        camera_script_out.eye->z = view_eye.z;
    }
    if (camera_script_out.focus) {
        camera_script_out.focus->x = view_focus.x;
        camera_script_out.focus->y = view_focus.y;
        camera_script_out.focus->z = view_focus.z;
    }
    if (++s.word1 >= morv2_per_target) fx_end(s);
}
