// The thunder summon's three machines: the bolts, grown as a tree of nodes, wiggled from
// their roots and drawn as textured quads; the dome of ice, whose triangles start at the
// bolts' nodes, fly to their places, close, stand and burst outward; and the ground wave
// through a picture of the stage floor that lifts every enemy standing on it.
#include <cstring>
#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/chunk.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/vorne.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

#include "effects/summon/vorne_dome.inc"

constexpr int32_t DOME_SIZE = sizeof VORNE_DOME_BYTES;
static_assert(DOME_SIZE == 5668);
// The working copy that the model dome is opened on, so dome's sections read from these bytes.
// fx_vorne_reset_dome fills both, and has to run before anything here asks for a triangle.
uint8_t dome_bytes[DOME_SIZE];
chunk_model dome;
chunk_model_draw dome_record = {&dome, MESH_OWN_INTENSITY, 0, 0, 0x20, 0};
const psx_matrix IDENTITY = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
// Where the dome stands in the effect's frame.
const psx_matrix PLACEMENT = IDENTITY;

constexpr uint16_t BOLT_PAGE = 0x2c, BOLT_PALETTE = 0x7808;
constexpr uint16_t WAVE_PAGE = 300;
constexpr uint32_t NO_SHADOW = 0x10;
// Ring 32 lies at 12192 and not at 32 x 384 = 12288. The floor picture has 4 texels to a ring, 96
// units to a texel, and its outer edge is 127 texels from the middle: 127 x 96 = 12192.
constexpr int32_t RING_STEP = 384, OUTER_RADIUS = 12192;
// Projection flag bits that rule a shape out: with either one set, the triangle or quad is not
// drawn.
constexpr int32_t CLIPPED = 0x60000;

// These three records are shared by every sprite of their kind. Their table and page batch start
// null and are filled from the file set just before each use.
effect_sprite_draw spark_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw shatter_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw converge_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Looking down at a quarter scale.
const psx_matrix TOP_VIEW = {{{1024, 0, 0}, {0, 0, -1024}, {0, 1024, 0}}, {0, -1250, 12288}};

// The texture corners of each ground quad, as drawn at 640x480 or halved.
uint8_t wave_uv[VORNE_WAVE_RINGS][VORNE_WAVE_SEGMENTS][4][2];

uint8_t bolt_cells[VORNE_BOLT_CELLS][8];
// Fills the table once, before any effect runs. The low two bits of f choose a 64-texel column, 4
// mirrors it left to right, 8 top to bottom, and 16 takes the row below, unmirrored. For f = 5 the
// column starts at 64, so the left edge reads 127 and the right 65, with v running from 0 to 63.
const bool cells_made = [] {
    for (int32_t f = 0; f < VORNE_BOLT_CELLS; f++) {
        uint8_t *c = bolt_cells[f];
        const int32_t u = 64 * (f & 3);
        if (f >= 16) {
            const uint8_t q[8] = {uint8_t(u), 64,  uint8_t(u + 63), 64,
                                  uint8_t(u), 127, uint8_t(u + 63), 127};
            std::memcpy(c, q, 8);
            continue;
        }
        const int32_t l = f & 4 ? u + 63 : u, r = f & 4 ? u + 1 : u + 63;
        const int32_t top = f & 8 ? 63 : 0, bottom = f & 8 ? 1 : 63;
        const uint8_t q[8] = {uint8_t(l), uint8_t(top),    uint8_t(r), uint8_t(top),
                              uint8_t(l), uint8_t(bottom), uint8_t(r), uint8_t(bottom)};
        std::memcpy(c, q, 8);
    }
    return true;
}();

// Words 2-4 the point, 6-8 the velocity, 11 the countdown to the next branch.
struct bolt_data {
    // The growing end of the bolt. The velocity is added to it once per node, and a branch moves
    // it back to an older node.
    int16_t point[3];
    int16_t pad;
    int16_t velocity[3];
    int16_t pad2[2];
    int16_t countdown;
};

struct spark_data {
    int16_t point[3];
    int16_t pad[5];
    int16_t size;
};

// What the actor had before the wave: the low half of its state flags and its y, taken on the
// lift's first call and put back on its last.
struct lift_data {
    int16_t flags, height;
};

const uint8_t *dome_record_at(int32_t k) {
    return dome.sections[0].records + k * MESH_RECORD_SIZE[0];
}

// Capped at the table size, because the normal, start, end and uv tables are all indexed by the
// dome's triangle number.
int32_t triangle_count(void) {
    const int32_t n = dome.sections[0].count;
    return n < VORNE_TRIANGLES ? n : VORNE_TRIANGLES;
}

// A record stores eight times the vertex number, so a stored 40 means vertex 5.
psx_svector corner(const uint8_t *rec, int32_t i) {
    psx_svector v{};
    mesh_get_vertex(&dome, int16_t(le16(rec + 2 * i)) / 8, &v);
    return v;
}

// The colour sits at byte 4 of a packet. A cue of 0 leaves the grey as it is and skips the depth
// cue; larger cues move it toward the far colour that was set last, which the caller has to choose
// first.
void set_rgb(uint8_t *packet, uint8_t grey, int32_t cue) {
    const uint8_t rgb[3] = {grey, grey, grey};
    if (cue) {
        psx_depth_cue(rgb, cue, packet + 4);
        return;
    }
    std::memcpy(packet + 4, rgb, 3);
}

// A textured triangle from the corners projected last: grey cued toward the far colour.
void draw_triangle(uint8_t grey, int32_t cue, uint16_t page, uint16_t palette, const uint16_t *uv) {
    // Seven words follow the tag word, hence the 32 bytes. The screen positions at bytes 8, 16 and
    // 24 stay zero, since the corners come from the last projection; no other projection may come
    // between that and this call.
    uint8_t *p = psx_get_prim_buffer();
    std::memset(p, 0, 32);
    p[3] = 7;
    set_rgb(p, grey, cue);
    p[7] = 0x26;
    put_le16(p + 12, uv[0]);
    put_le16(p + 14, palette);
    put_le16(p + 20, uv[1]);
    put_le16(p + 22, page);
    put_le16(p + 28, uv[2]);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    effect_cursor_cell = p;
}

// A textured quad from the corners projected last.
void draw_quad(const uint8_t *rgb, uint8_t code, uint16_t page, uint16_t palette,
               const uint8_t *uv) {
    // Nine words follow the tag. The corner texels lie 8 bytes apart from byte 12, and the palette
    // and page fill the spare halves beside the first and second pair. The code byte decides the
    // blending: the bolts pass 0x2e, the floor the opaque 0x2c.
    uint8_t *p = psx_get_prim_buffer();
    std::memset(p, 0, 40);
    p[3] = 9;
    std::memcpy(p + 4, rgb, 3);
    p[7] = code;
    for (int32_t c = 0; c < 4; c++)
        p[12 + 8 * c] = uv[2 * c], p[13 + 8 * c] = uv[2 * c + 1];
    put_le16(p + 14, palette);
    put_le16(p + 22, page);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    effect_cursor_cell = p;
}

uint16_t dome_page(void) {
    // The mask drops bits 5 and 6, the blend mode of a PlayStation texture page, so that the
    // record's page bits decide how the dome blends.
    return uint16_t((dome.sections[0].word & 0x19F) | uint16_t(dome_record.page_bits));
}

// The triangle's corners about its centre, projected under W x M with M's translation
// given; 1 when it is on screen. The centre comes back in m.
int32_t project_triangle(const uint8_t *rec, const psx_matrix &w, psx_matrix &mm, const int32_t *t,
                         psx_matrix *g) {
    // M turns the piece about its own centre because the corners are made relative to that centre
    // first. The centre is rounded just as in centre_of, so with no turn and a translation equal
    // to the centre, the piece lands exactly where the model has it.
    for (int32_t i = 0; i < 3; i++)
        mm.t[i] = t[i];
    psx_comp_matrix(&w, &mm, g);
    summon_load_matrix(g);
    psx_update_transform();
    psx_svector v[3];
    int32_t m[3] = {};
    for (int32_t i = 0; i < 3; i++) {
        v[i] = corner(rec, i);
        m[0] += v[i].x, m[1] += v[i].y, m[2] += v[i].z;
    }
    for (int32_t &c : m)
        c /= 3;
    for (psx_svector &c : v)
        c = {int16_t(c.x - m[0]), int16_t(c.y - m[1]), int16_t(c.z - m[2]), 0};
    psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
    psx_gte_project_vertices3();
    int32_t flag = 0;
    psx_gte_store_flag(&flag);
    return !(flag & CLIPPED);
}

void centre_of(const uint8_t *rec, int32_t *m) {
    m[0] = m[1] = m[2] = 0;
    for (int32_t i = 0; i < 3; i++) {
        const psx_svector v = corner(rec, i);
        m[0] += v.x, m[1] += v.y, m[2] += v.z;
    }
    for (int32_t i = 0; i < 3; i++)
        m[i] /= 3;
}

// A triangle record holds three corner words at 0, 2 and 4, the grey at 6, the first uv at 8, the
// palette at 10 and the other two uvs at 12 and 14.
void dome_uv(const uint8_t *rec, uint16_t *uv) {
    uv[0] = le16(rec + 8), uv[1] = le16(rec + 12), uv[2] = le16(rec + 14);
}

void draw_dome_layer(const uint8_t *rec, int32_t cue) {
    uint16_t uv[3];
    dome_uv(rec, uv);
    draw_triangle(rec[6], cue, dome_page(), le16(rec + 10), uv);
}

void draw_bolt_layer(int32_t k, int32_t cue) {
    draw_triangle(128, cue, BOLT_PAGE, BOLT_PALETTE, vorne.uv[k]);
}

int32_t term(const vorne_table_entry &e, int32_t i) {
    return i == 0 ? e.x : i == 1 ? e.y : e.z;
}

// Every triangle of the dome, each about its own centre m: place(k, m, t) gives its
// translation under W, draw(k, rec, shown, g) its layers (shown: it is on screen).
template <class Place, class Draw>
void each_piece(const psx_matrix &w, psx_matrix &mm, Place place, Draw draw) {
    // Black as the far colour makes every cue below a fade to black: 0 is full brightness, 4096 is
    // gone.
    psx_set_far_color(0, 0, 0);
    for (int32_t k = 0; k < triangle_count(); k++) {
        const uint8_t *rec = dome_record_at(k);
        int32_t m[3], t[3];
        centre_of(rec, m);
        for (int32_t i = 0; i < 3; i++)
            t[i] = place(k, m[i], i);
        psx_matrix g;
        const int32_t shown = project_triangle(rec, w, mm, t, &g);
        // Called for pieces off screen too, as the shatter still draws their explosions. draw may
        // overwrite g: it belongs to this piece alone, and the next one loads its own matrix.
        draw(k, rec, shown, g);
    }
}

// The record's sprite under g turned to the screen and scaled.
void draw_sprite_at(psx_matrix &g, int32_t scale, const effect_sprite_draw &record) {
    // Replacing the rotation by a plain scale, with 4096 as full size, makes the sprite face the
    // screen. The translation is kept, so it stays where the piece was.
    for (int32_t i = 0; i < 3; i++)
        for (int32_t j = 0; j < 3; j++)
            g.m[i][j] = int16_t(i == j ? scale : 0);
    summon_load_matrix(&g);
    psx_update_transform();
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&record, nullptr, 12, effect_cursor_cell));
}

// Moves each piece from its start (e = 0) to its dome place plus its end offset (e = 4096). With m
// = 1000, end = 500, start = -3000 and e = 1024, the result is 375 - 2250 = -1875. f darkens the
// bolt layer while it brings up the dome layer.
uint8_t *fx_vorne_draw_fly_in(int32_t e, int32_t f, const psx_matrix &w, psx_matrix &mm) {
    each_piece(
        w, mm,
        [e](int32_t k, int32_t m, int32_t i) {
            return ((m + term(vorne.end[k], i)) * e + term(vorne.start[k], i) * (4096 - e)) >> 12;
        },
        [f](int32_t k, const uint8_t *rec, int32_t shown, psx_matrix &) {
            if (!shown) return;
            // The bolt's own piece shows from the first frame (the dome layer is black
            // then), so the segments go on without a gap after the bolts stop drawing.
            draw_bolt_layer(k, f);
            if (f) draw_dome_layer(rec, 4096 - f);
        });
    return effect_cursor_cell;
}

// Takes over where the fly-in leaves off: at a = 4096 a piece stands at its centre plus the end
// offset, at a = 0 at its place in the dome. The layers meet as well, since f = 2048 shows both at
// half in either function. Once f is 0 the bolt layer would be black and is left out.
uint8_t *fx_vorne_draw_contraction(int32_t a, int32_t f, const psx_matrix &w, psx_matrix &mm) {
    each_piece(
        w, mm,
        [a](int32_t k, int32_t m, int32_t i) { return m + (term(vorne.end[k], i) * a >> 12); },
        [f](int32_t k, const uint8_t *rec, int32_t shown, psx_matrix &) {
            if (!shown) return;
            draw_dome_layer(rec, f);
            if (f) draw_bolt_layer(k, 4096 - f);
        });
    return effect_cursor_cell;
}

// Pushes each piece along its normal, which is 2000 units long, so e = 4096 puts it 2000 units out
// from its place.
uint8_t *fx_vorne_draw_shatter(int32_t e, int32_t f, const psx_matrix &w, psx_matrix &mm) {
    each_piece(
        w, mm,
        [e](int32_t k, int32_t m, int32_t i) { return m + (term(vorne.normal[k], i) * e >> 12); },
        [f](int32_t k, const uint8_t *rec, int32_t shown, psx_matrix &g) {
            if (shown) draw_dome_layer(rec, f);
            // An explosion at every second piece, growing as the dome fades.
            if (f && !(k & 1)) draw_sprite_at(g, 2 * f, shatter_record);
        });
    return effect_cursor_cell;
}

// Uses the same even pieces that exploded in the shatter. At a = 4096 they start where the
// shatter's full throw ends, centre plus normal, and as a falls to 0 they run together at the
// effect's origin. Only the translation of mm counts, because the sprites discard the rotation.
uint8_t *fx_vorne_draw_converge(int32_t a, const psx_matrix &w, psx_matrix &mm) {
    for (int32_t k = 0; k < triangle_count(); k += 2) {
        int32_t m[3];
        centre_of(dome_record_at(k), m);
        for (int32_t i = 0; i < 3; i++)
            mm.t[i] = (m[i] + term(vorne.normal[k], i)) * a >> 12;
        psx_matrix g;
        psx_comp_matrix(&w, &mm, &g);
        draw_sprite_at(g, 0x2000, converge_record);
    }
    return effect_cursor_cell;
}

uint8_t *fx_vorne_draw_model(const chunk_model_draw *record) {
    effect_cursor_cell = draw_chunk_model(record, &CHUNK_FORM_AS_STORED);
    return effect_cursor_cell;
}

// The two textures of a pair are neighbouring rows of the file set, which is why the row numbers
// of the dome and the flying pieces leave a gap after them.
void bind_pair(int32_t kind, int32_t row) {
    psx_bind_texture(kind, 4, render_object_get_batch(row, vorne.set));
    psx_bind_texture(kind, 1, render_object_get_batch(row + 1, vorne.set));
}

void dome_matrix(psx_matrix *w) {
    psx_comp_matrix(&vorne.view_effect, &PLACEMENT, w);
}

// ---- the bolts

vorne_bolt_node *new_node(void) {
    // Hands out the next free node without claiming it. The caller fills it and then raises
    // node_count; until then a second call returns the same node.
    if (vorne.node_count >= VORNE_NODES) return nullptr;
    return &vorne.nodes[vorne.node_count];
}

// Draws one frame of a spark, word1 being the frame, and lets fx_sprite_advance step it on. The
// record is filled again on every call because all sparks share it.
void fx_vorne_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const spark_data &d = slot_data<spark_data>(s);
    spark_record.table =
        static_cast<spt_record *>(render_object_get_sprite(VORNE_ROW_SPARK, vorne.set));
    spark_record.page_batch = fx_world.common_texture(3);
    fx_vorne_point_matrix(d.point, d.size, -1000);
    spark_record.frame = uint16_t(s.word1 | 0x8000);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&spark_record, nullptr, 12, effect_cursor_cell));
    // Without its table a spark has no length to end on: it ends at once.
    fx_sprite_advance(s, spark_record.table);
}

// Grows one bolt, two nodes a call. word0 is the node the next one hangs from, word1 the number of
// nodes grown so far. A bolt ends at 14 nodes besides its root, so ten bolts of 15 just fill the
// 150 nodes; when the table is full a bolt simply stops.
void fx_vorne_bolt(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    bolt_data &d = slot_data<bolt_data>(s);
    // The first call makes the root, which also needs a free bolt record. Without either the task
    // ends before it has drawn anything into the tree.
    if (s.word1 == 0) {
        vorne_bolt_node *root = new_node();
        if (!root || vorne.bolt_count >= VORNE_BOLTS) {
            fx_end(s);
            return;
        }
        const uint8_t cell = uint8_t((host_rand() & 0xf) + 16);
        const int16_t radius = int16_t(host_rand() % 500);
        const int16_t width = int16_t(host_rand() % 300 + 1200);
        *root = {VORNE_NO_PARENT,
                 cell,
                 uint8_t(vorne.bolt_count),
                 0,
                 radius,
                 width,
                 0,
                 0,
                 d.point[0],
                 d.point[1],
                 d.point[2],
                 0};
        vorne_bolt_record &r = vorne.bolts[vorne.bolt_count];
        r.r[0] = r.r[1] = r.r[3] = r.r[5] = 0;
        s.word0 = int16_t(vorne.node_count++);
        vorne.bolt_count++;
    }
    for (int32_t step = 0; step < 2; step++) {
        for (int32_t i = 0; i < 3; i++)
            d.point[i] = int16_t(d.point[i] + d.velocity[i]);
        // Sideways speed drops by an eighth at each node while the fall stays the same, so a trunk
        // bends toward the vertical: 800 becomes 700, then 612.
        d.velocity[0] = int16_t(d.velocity[0] * 3584 >> 12);
        d.velocity[2] = int16_t(d.velocity[2] * 3584 >> 12);
        vorne_bolt_node *n = new_node();
        if (!n) {
            fx_end(s);
            return;
        }
        const uint8_t cell = uint8_t((host_rand() & 0xf) | 16);
        const int16_t radius = int16_t(host_rand() % 500);
        const int16_t width = int16_t(host_rand() % 300 + 1200);
        // The index fits the byte and can't be taken for VORNE_NO_PARENT, since node numbers stop
        // at 149. A parent always has a lower number than its child, which the wiggle and the
        // drawing both depend on.
        vorne_bolt_node &parent = vorne.nodes[s.word0];
        *n = {uint8_t(s.word0), cell,       parent.bolt, 0, radius, width, 0, 0,
              d.point[0],       d.point[1], d.point[2],  0};
        // Only the newest node of a bolt is its tip.
        parent.cell &= 0xef;
        s.word0 = int16_t(vorne.node_count++);
        const int32_t t = ++s.word1;
        if (t >= 14) {
            fx_end(s);
            return;
        }
        if (--d.countdown != 0) continue;
        // The spawner's countdown of 10 runs out here for the first time, at the foot of the
        // trunk: ten falls of 1000 from -10000 bring it to height 0. The node loses its tip mark
        // by hand, because growth goes on from an older node and it gets no child to clear it. It
        // throws the sparks.
        if (t == 10) {
            n->cell &= 0xef;
            n->spark = 128;
        }
        // k sets both how far to climb back and how many nodes the branch gets before the next
        // one. At t = 10 it is 1 to 4: with k = 3 the bolt climbs four nodes, grows three and
        // branches again at t = 13. As t is below 14 here, the divisor is at least 1.
        const int32_t k = host_rand() % (14 - t) + 1;
        // Back up the bolt k + 1 nodes (never past its root) and branch off sideways.
        int32_t at = s.word0;
        for (int32_t up = 0; up < k + 1 && vorne.nodes[at].parent != VORNE_NO_PARENT; up++)
            at = vorne.nodes[at].parent;
        s.word0 = int16_t(at);
        const vorne_bolt_node &from = vorne.nodes[at];
        d.point[0] = from.x, d.point[1] = from.y, d.point[2] = from.z;
        // The direction of the segment that leads to the branching node. A root has no such
        // segment, so D would stay zero.
        psx_svector D = {0, 0, 0, 0};
        if (from.parent != VORNE_NO_PARENT) {
            const vorne_bolt_node &p = vorne.nodes[from.parent];
            D = {int16_t(from.x - p.x), int16_t(from.y - p.y), int16_t(from.z - p.z), 0};
        }
        // 128 to 511 of the 4096 units in a turn, about 11 to 45 degrees, with the sign taken from
        // the segment's x. Turning D keeps its length, so the branch's first step is as long as
        // the segment it leaves.
        int32_t angle = host_rand() % 384 + 128;
        if (D.x < 0) angle = -angle;
        const psx_svector turn = {0, 0, int16_t(angle), 0};
        psx_matrix r;
        psx_rot_matrix_yxz(&turn, &r);
        psx_svector v;
        psx_apply_matrix_sv(&r, &D, &v);
        d.velocity[0] = v.x, d.velocity[1] = v.y, d.velocity[2] = v.z;
        d.countdown = int16_t(k);
    }
}

int16_t wiggle(int32_t angle, int32_t scale) {
    return int16_t(psx_rsin(angle) * scale >> 12);
}

// Runs from the newest node to the oldest, so a child copies its parent before the parent changes.
// Each movement of the root therefore travels down the bolt one node per call; going upward
// through the table would swing the whole bolt at once.
void fx_vorne_wiggle_bolts(void) {
    for (int32_t i = vorne.node_count - 1; i >= 0; i--) {
        vorne_bolt_node &n = vorne.nodes[i];
        if (n.parent == VORNE_NO_PARENT) {
            // Sines of random walks keep the motion smooth and bounded. r[0] and r[1] drive the
            // two angles directly; r[3] drives r[2], which gives the radius, and r[5] drives r[4],
            // which gives the width. The radius stays within 0 to 500 and the width within 1200 to
            // 1500.
            vorne_bolt_record &r = vorne.bolts[n.bolt % VORNE_BOLTS];
            r.r[0] = int16_t(r.r[0] + (host_rand() & 511) - 256);
            r.r[1] = int16_t(r.r[1] + (host_rand() & 511) - 256);
            r.r[3] = int16_t(r.r[3] + (host_rand() & 511) - 256);
            r.r[2] = int16_t(r.r[2] + wiggle(r.r[3], 256));
            r.r[5] = int16_t(r.r[5] + (host_rand() & 31) - 16);
            r.r[4] = int16_t(r.r[4] + wiggle(r.r[5], 256));
            n.cell = uint8_t(host_rand() & 0xf);
            n.angle1 = int16_t(n.angle1 + wiggle(r.r[0], 256));
            n.angle2 = int16_t(n.angle2 + wiggle(r.r[1], 256));
            n.radius = int16_t(wiggle(r.r[2], 250) + 250);
            n.width = int16_t(wiggle(r.r[4], 150) + 1350);
            continue;
        }
        const vorne_bolt_node &p = vorne.nodes[n.parent];
        n.angle1 = p.angle1, n.angle2 = p.angle2, n.width = p.width;
        // The swing widens by 100 per node, so the lower parts of a bolt whip further than its
        // top.
        n.radius = int16_t(p.radius + 100);
        // The whole bolt flickers through the root's texture cells, but each node keeps its own
        // tip bit.
        n.cell = uint8_t((n.cell & 0x10) | (p.cell & 0xf));
    }
}

void fx_vorne_draw_bolts(void) {
    summon_load_matrix(&vorne.view_effect);
    psx_update_transform();
    psx_bind_texture(11, 1, render_object_get_batch(VORNE_ROW_BOLT, vorne.set));
    static psx_svector shown[VORNE_NODES];
    const uint8_t grey[3] = {128, 128, 128};
    // Going upward means the parent's displayed point is already in shown when its child needs it.
    for (int32_t i = 0; i < vorne.node_count; i++) {
        vorne_bolt_node &n = vorne.nodes[i];
        shown[i] = fx_vorne_displayed_point(n);
        if (n.parent == VORNE_NO_PARENT) continue;
        const psx_svector &pp = shown[n.parent], &p = shown[i];
        // The strip is widened along x only, from the parent's point to the node's. The right edge
        // is the left edge plus the full width, so an odd width loses nothing to the halving.
        const int16_t half = int16_t(n.width / 2);
        const psx_svector v0 = {int16_t(pp.x - half), pp.y, pp.z, 0};
        const psx_svector v1 = {int16_t(v0.x + n.width), pp.y, pp.z, 0};
        const psx_svector v2 = {int16_t(p.x - half), p.y, p.z, 0};
        const psx_svector v3 = {int16_t(v2.x + n.width), p.y, p.z, 0};
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers4(&v0, &v1, &v2, &v3, &screen, &flag);
        if (!(flag & CLIPPED))
            draw_quad(grey, 0x2e, BOLT_PAGE, BOLT_PALETTE, fx_vorne_bolt_cell(n.cell));
        if (!n.spark || fx_paused()) continue;
        // The low seven bits count drawn frames, so a spark leaves at 128, 131, 134 and so on: at
        // once, then every third frame. Bit 7 is set again after each step to keep the node
        // throwing.
        if ((n.spark & 0x7f) % 3 == 0) {
            const int16_t size = int16_t((host_rand() & 0xfff) + 0x6000);
            if (spark_data *sd = fx_add<spark_data>(fx_vorne_spark)) {
                sd->point[0] = int16_t((v2.x + v3.x) / 2), sd->point[1] = v2.y, sd->point[2] = v2.z;
                sd->size = size;
            }
            // The spark's matrix replaced the bolts'.
            summon_load_matrix(&vorne.view_effect);
            psx_update_transform();
            psx_bind_texture(11, 1, render_object_get_batch(VORNE_ROW_BOLT, vorne.set));
        }
        n.spark = uint8_t((n.spark + 1) | 128);
    }
}

// Hands the drawn bolts over to the dome: each segment becomes two triangles, and triangle k of
// the dome takes entry k. Ten bolts give at most 140 segments, just the 280 entries. The normals
// must have been computed before this, as the end offsets contain them.
void fx_vorne_bolts_to_triangles(void) {
    int32_t k = 0;
    for (int32_t i = 0; i < vorne.node_count && k < VORNE_TRIANGLES; i++) {
        if (fx_vorne_node_parent(i) < 0) continue;
        const vorne_bolt_node &n = vorne.nodes[i];
        const psx_svector p = fx_vorne_displayed_point(n);
        const int32_t du = 64 * (n.cell & 3), dv = n.cell & 4 ? 64 : 0;
        static const uint8_t TRI[2][3][2] = {{{0, 0}, {63, 0}, {32, 32}},
                                             {{0, 63}, {0, 0}, {32, 32}}};
        for (int32_t j = 0; j < 2 && k < VORNE_TRIANGLES; j++, k++) {
            vorne.start[k] = {p.x, p.y, p.z, 0};
            const vorne_table_entry &nm = vorne.normal[k];
            // The end offset is the normal plus a quarter of the node's position. A normal x of
            // 1200 and a node x of -2000 give 1200 - 500 = 700.
            vorne.end[k] = {int16_t(nm.x + (p.x * 1024 >> 12)), int16_t(nm.y + (p.y * 1024 >> 12)),
                            int16_t(nm.z + (p.z * 1024 >> 12)), 0};
            // Two of the four triangles that meet in the middle of a 64-texel cell, packed with u
            // in the low byte and v in the high one. For cell 6 the middle corner is u 160, v 96,
            // stored as 0x60a0.
            for (int32_t c = 0; c < 3; c++)
                vorne.uv[k][c] = uint16_t((TRI[j][c][0] + du) | (TRI[j][c][1] + dv) << 8);
        }
    }
}

// ---- the ground wave

void fx_vorne_build_wave_grid(void) {
    const bool halve = fx_view.scale != 2;
    // Lays the rings flat round the blast point, 16 points to a ring and 256 angle units apart.
    // Ring 0 has radius 0, so its points coincide and the innermost quads close to triangles.
    for (int32_t i = 0; i <= VORNE_WAVE_RINGS; i++) {
        const int32_t r = i < VORNE_WAVE_RINGS ? RING_STEP * i : OUTER_RADIUS;
        for (int32_t j = 0; j < VORNE_WAVE_SEGMENTS; j++)
            vorne.grid[i][j] = {int16_t(r * psx_rsin(256 * j) >> 12), 0,
                                int16_t((-r * psx_rcos(256 * j) >> 12) + VORNE_BLAST_Z), 0};
    }
    for (int32_t i = 0; i < VORNE_WAVE_RINGS; i++) {
        // The outermost radius is 127 and not 128: 128 + 128 would be 256 and wrap to 0 in the
        // byte, smearing the picture across the rim.
        const int32_t ri = 4 * i, ro = i == VORNE_WAVE_RINGS - 1 ? 127 : 4 * i + 4;
        for (int32_t j = 0; j < VORNE_WAVE_SEGMENTS; j++) {
            uint8_t *uv = wave_uv[i][j][0];
            // The corner order, inner pair then outer pair with the next segment second, has to
            // match the order in which draw_wave passes the grid points.
            const int32_t radius[4] = {ri, ri, ro, ro};
            for (int32_t c = 0; c < 4; c++) {
                const int32_t a = 256 * (j + (c & 1));
                int32_t u = 128 + (radius[c] * psx_rsin(a) >> 12);
                int32_t v = 128 + (radius[c] * psx_rcos(a) >> 12);
                // The picture is half size below 640x480.
                if (halve) u >>= 1, v >>= 1;
                uv[2 * c] = uint8_t(u), uv[2 * c + 1] = uint8_t(v);
            }
        }
    }
}

// Moves every ring's height one ring outward and puts the new one in the middle, so the wave
// travels 384 units a call. The loop must start at the outside; from the inside it would spread
// ring 0's height over the whole floor at once.
void fx_vorne_push_wave(int32_t height) {
    for (int32_t i = VORNE_WAVE_RINGS; i >= 1; i--)
        for (int32_t j = 0; j < VORNE_WAVE_SEGMENTS; j++)
            vorne.grid[i][j].y = vorne.grid[i - 1][j].y;
    for (psx_svector &v : vorne.grid[0])
        v.y = int16_t(height);
}

void fx_vorne_alloc_layer(const psx_matrix &m, const int16_t *rect) {
    summon_load_matrix(&m);
    // A layer a play cut short still holds is given back rather than lost.
    if (vorne.layer >= 0) {
        fx_world.free_layer(vorne.layer);
        vorne.layer = -1;
    }
    const fx_floor_capture request = {&m, rect[0], rect[1], rect[2], rect[3], {0, 12}, 4};
    // A negative index means no layer was made. vorne.layer then stays -1, and draw_wave binds no
    // texture.
    const int32_t index = fx_world.capture_floor(&request);
    if (index >= 0) vorne.layer = index;
}

void fx_vorne_ground_layer(void) {
    // The picture is 256 texels wide at scale 2 and 128 otherwise. fx_vorne_build_wave_grid tests
    // the same scale to halve its texture corners, so the two have to change together.
    const bool wide = fx_view.scale == 2;
    const int16_t rect[4] = {int16_t(fx_view.x), int16_t(fx_view.y), int16_t(wide ? 256 : 128),
                             int16_t(wide ? 256 : 128)};
    // TOP_VIEW's shift of -1250 is a quarter of the blast distance: with no further offset, z =
    // -5000 comes to 1250 - 1250 = 0, the middle of the picture, where the texture corners have
    // their centre.
    psx_matrix local = IDENTITY, l;
    local.m[0][0] = local.m[2][2] = vorne.effect.m[0][0];
    local.t[2] = vorne.angles.y != 0 ? vorne.effect.t[2] : -vorne.effect.t[2];
    psx_comp_matrix(&TOP_VIEW, &local, &l);
    fx_vorne_alloc_layer(l, rect);
}

void draw_wave(void) {
    // The floor picture takes the stage's colour and fade, so that it darkens and tints along with
    // the stage.
    psx_set_far_color(stage_colour[0], stage_colour[1], stage_colour[2]);
    const uint8_t grey[3] = {128, 128, 128};
    uint8_t rgb[3];
    psx_depth_cue(grey, stage_fade_level, rgb);
    summon_load_matrix(&vorne.view_effect);
    psx_update_transform();
    psx_bind_texture(11, 4, vorne.layer >= 0 ? fx_world.layer_object(vorne.layer) : nullptr);
    for (int32_t i = 0; i < VORNE_WAVE_RINGS; i++)
        for (int32_t j = 0; j < VORNE_WAVE_SEGMENTS; j++) {
            // The last segment joins the first, which closes the ring.
            const int32_t n = (j + 1) % VORNE_WAVE_SEGMENTS;
            int32_t screen = 0, flag = 0;
            psx_rot_trans_pers4(&vorne.grid[i][j], &vorne.grid[i][n], &vorne.grid[i + 1][j],
                                &vorne.grid[i + 1][n], &screen, &flag);
            if (flag & CLIPPED) continue;
            draw_quad(rgb, 0x2c, WAVE_PAGE, 0, wave_uv[i][j][0]);
        }
}

// Sets one actor on the wave for 75 calls, the same count as fx_vorne_ground_wave, and reads the
// height from the grid that task moves. If the actor is gone, the task ends without restoring
// anything.
void fx_vorne_lift(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    lift_data &d = slot_data<lift_data>(s);
    fx_actor *a = fx_actor_of(s.word0);
    if (!a) {
        fx_end(s);
        return;
    }
    if (s.word1 == 0) d.flags = int16_t(a->state_flags & 0xffff), d.height = a->y;
    // The blast point is turned and shifted into the world, where the actor's position is given.
    // Only x and z count, so being lifted does not change the distance.
    const psx_svector blast = {0, 0, VORNE_BLAST_Z, 0};
    psx_svector p;
    psx_apply_matrix_sv(&vorne.effect, &blast, &p);
    const psx_vector D = {a->x - (p.x + vorne.effect.t[0]), 0, a->z - (p.z + vorne.effect.t[2])};
    psx_vector unit;
    // psx_vector_normal returns the squared length, hence the root.
    const int32_t distance = psx_sqrt(psx_vector_normal(&D, &unit));
    const int16_t height = int16_t(fx_vorne_wave_height(distance));
    a->y = height;
    // The shadow would stay on the floor under a lifted actor.
    if (height != d.height) a->state_flags |= NO_SHADOW;
    if (++s.word1 < 75) return;
    // Only the shadow bit goes back to its old value; other flags that changed during the wave are
    // kept.
    a->y = d.height;
    a->state_flags = (a->state_flags & ~NO_SHADOW) | (uint16_t(d.flags) & NO_SHADOW);
    fx_end(s);
}

} // namespace

void fx_vorne_reset_dome(void) {
    std::memcpy(dome_bytes, VORNE_DOME_BYTES, sizeof dome_bytes);
    mesh_blob_open(dome_bytes, sizeof dome_bytes, "VORNE DOME", &dome);
}

// Numbers outside the tree also give -1, so a caller can't tell them from a root.
int32_t fx_vorne_node_parent(int32_t node) {
    if (node < 0 || node >= vorne.node_count) return -1;
    const uint8_t p = vorne.nodes[node].parent;
    return p == VORNE_NO_PARENT ? -1 : p;
}

// Adds two circles of the same radius in the level plane, so a node strays at most twice its
// radius and its height never changes. With radius 500, angle1 = 1024 and angle2 = 0 it moves 500
// in x and 500 in z.
psx_svector fx_vorne_displayed_point(const vorne_bolt_node &n) {
    const int32_t r = n.radius;
    return {int16_t(n.x + (psx_rsin(n.angle1) * r >> 12) + (psx_rsin(n.angle2) * r >> 12)), n.y,
            int16_t(n.z + (psx_rcos(n.angle1) * r >> 12) + (psx_rcos(n.angle2) * r >> 12)), 0};
}

const uint8_t *fx_vorne_bolt_cell(int32_t f) {
    return bolt_cells[f & (VORNE_BOLT_CELLS - 1)];
}

// Reads only the first point of each ring, as all 16 share one height, and blends between two
// rings. A distance of 960 is halfway from ring 2 to ring 3 and gives the mean of both.
int32_t fx_vorne_wave_height(int32_t distance) {
    if (distance < 0) distance = 0;
    const int32_t ring = distance / RING_STEP;
    // Past the outermost ring the floor keeps that ring's height: there is no ring 33.
    if (ring >= VORNE_WAVE_RINGS) return vorne.grid[VORNE_WAVE_RINGS][0].y;
    const int32_t w = (distance % RING_STEP) * 4096 / RING_STEP;
    return (vorne.grid[ring][0].y * (4096 - w) + vorne.grid[ring + 1][0].y * w) >> 12;
}

// Starts up to two bolts a call; word0 counts those left, so ten take five calls. Each direction
// is 45 to 135 degrees on from the last, which spreads the bolts round the centre. A bolt that
// gets no slot still uses up its count.
void fx_vorne_bolt_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 2; i++) {
        bolt_data *d = fx_add<bolt_data>(fx_vorne_bolt);
        vorne.spawn_angle = int16_t(vorne.spawn_angle + (host_rand() & 0x3ff) + 512);
        const int32_t r = host_rand() % 700 + 100;
        if (d) {
            // These three numbers belong together: a start 10000 up, a fall of 1000 per node and a
            // countdown of 10 make the first branch and the sparks fall at height 0.
            d->point[1] = -10000;
            d->velocity[0] = int16_t(r * psx_rsin(vorne.spawn_angle) >> 12);
            d->velocity[1] = 1000;
            d->velocity[2] = int16_t(r * psx_rcos(vorne.spawn_angle) >> 12);
            d->countdown = 10;
        }
        if (--s.word0 <= 0) {
            fx_end(s);
            return;
        }
    }
}

// Draws the bolts for 45 frames, then flies their pieces toward the dome for 15. A pause stops the
// count and the wiggle but not the drawing, so the picture stands still instead of vanishing.
void fx_vorne_lightning(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 60) {
        fx_end(s);
        return;
    }
    if (t < 45) {
        if (!fx_paused()) fx_vorne_wiggle_bolts();
        fx_vorne_draw_bolts();
    } else {
        // A pause on this frame repeats the conversion, which does no harm: the nodes don't move
        // meanwhile and give the same tables.
        if (t == 45) fx_vorne_bolts_to_triangles();
        const int32_t d = (t - 45) * 4096 / 15;
        const int32_t e = fx_vorne_ease(d, 960);
        // The dome layer begins in the second half of the flight: d is 1911 at t = 52, so f is
        // still 0, and 2184 at t = 53, so f is 136.
        const int32_t f = d >= 2048 ? d - 2048 : 0;
        psx_matrix w, m;
        dome_matrix(&w);
        const psx_svector turn = {0, int16_t(d), 0, 0};
        psx_rot_matrix_yxz(&turn, &m);
        bind_pair(9, VORNE_ROW_FLYING);
        fx_vorne_draw_fly_in(e, f, w, m);
    }
    if (!fx_paused()) s.word1++;
}

// Runs once and ends, leaving for each triangle a vector of length 2000 at right angles to its
// face. The fly-in, shatter and converge all take their offsets from these.
void fx_vorne_dome_normals(int32_t) {
    task_slot &s = fx_running_slot();
    for (int32_t k = 0; k < triangle_count(); k++) {
        const uint8_t *rec = dome_record_at(k);
        const psx_svector p0 = corner(rec, 0), p1 = corner(rec, 1), p2 = corner(rec, 2);
        const psx_vector a = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
        const psx_vector b = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        psx_vector n;
        psx_outer_product0(&a, &b, &n);
        // Halving all three parts together keeps the direction and brings each within 16384, so
        // the sum of their squares is at most 805306368 and fits 32 bits.
        auto outside = [](int32_t v) { return v < -16384 || v > 16384; };
        while (outside(n.x) || outside(n.y) || outside(n.z))
            n.x >>= 1, n.y >>= 1, n.z >>= 1;
        psx_vector unit;
        psx_vector_normal(&n, &unit);
        vorne.normal[k] = {int16_t(unit.x * 2000 >> 12), int16_t(unit.y * 2000 >> 12),
                           int16_t(unit.z * 2000 >> 12), 0};
    }
    fx_end(s);
}

// Closes for 15 frames, stands for 20 and bursts for 20. The moving acts draw the triangles of
// section 0 one by one.
void fx_vorne_ice_dome(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 55) {
        fx_end(s);
        return;
    }
    psx_matrix w, m;
    dome_matrix(&w);
    if (t < 15) {
        const int32_t d = t * 4096 / 15;
        const int32_t a = 4096 - fx_vorne_ease(d, -767);
        const int32_t f = d < 2048 ? 2048 - d : 0;
        const psx_svector turn = {0, int16_t(d < 3072 ? 2048 - d * 4096 / 3072 : 0), 0, 0};
        psx_rot_matrix_yxz(&turn, &m);
        bind_pair(9, VORNE_ROW_DOME_TRIANGLES);
        fx_vorne_draw_contraction(a, f, w, m);
    } else if (t < 35) {
        // The standing dome is drawn as a whole model, so this is the one act that binds the quad
        // textures as well.
        summon_load_matrix(&w);
        psx_update_transform();
        bind_pair(9, VORNE_ROW_DOME_TRIANGLES);
        bind_pair(11, VORNE_ROW_DOME_QUADS);
        fx_vorne_draw_model(&dome_record);
    } else {
        const int32_t d = (t - 35) * 4096 / 20;
        const int32_t e = fx_vorne_ease(d, 767);
        // Fade, explosions and shrinking all start halfway through the burst. At t = 50, d is 3072
        // and f 2048: the pieces are half dark, scaled to 3072 of 4096, and the explosions have
        // reached full size.
        const int32_t f = d >= 2048 ? 2 * d - 4096 : 0;
        const psx_svector turn = {int16_t(d), int16_t(2 * d), 0, 0};
        psx_rot_matrix_yxz(&turn, &m);
        const int32_t sc = (f * -2048 >> 12) + 4096;
        const psx_vector scale = {sc, sc, sc};
        psx_scale_matrix(&m, &scale);
        bind_pair(9, VORNE_ROW_DOME_TRIANGLES);
        shatter_record.table =
            static_cast<spt_record *>(render_object_get_sprite(VORNE_ROW_EXPLOSION, vorne.set));
        shatter_record.page_batch = render_object_get_batch(VORNE_ROW_EXPLOSION, vorne.set);
        fx_vorne_draw_shatter(e, f, w, m);
    }
    if (!fx_paused()) s.word1++;
}

void fx_vorne_converge(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 25) {
        fx_end(s);
        return;
    }
    converge_record.table =
        static_cast<spt_record *>(render_object_get_sprite(VORNE_ROW_EXPLOSION, vorne.set));
    converge_record.page_batch = render_object_get_batch(VORNE_ROW_EXPLOSION, vorne.set);
    const int32_t a = 4096 - fx_vorne_ease(t * 4096 / 25, -384);
    psx_matrix w, m = IDENTITY;
    dome_matrix(&w);
    fx_vorne_draw_converge(a, w, m);
    if (!fx_paused()) s.word1++;
}

// Takes the picture and builds the grid on the first running call, waits until t = 13, sends out
// heights for 30 calls and then flattens the floor from the middle outward.
void fx_vorne_ground_wave(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 75) {
        fx_end(s);
        return;
    }
    // Under a pause t stays 0, so this is put off to the first running call and not lost.
    if (t == 0 && !fx_paused()) {
        fx_vorne_ground_layer();
        fx_vorne_build_wave_grid();
    }
    if (t < 13) {
        if (!fx_paused()) s.word1++;
        return;
    }
    if (!fx_paused()) {
        // Five swings in 30 calls, fading out. The sine is shifted to run from 0 to 4096 and
        // negated, so heights lie between -1000 and 0 and the floor only rises. At t = 13 the
        // height is -500; at t = 28, with half the amplitude, -250.
        const int32_t u = (t - 13) * 4096 / 30;
        const int32_t amp = (u * -1000 >> 12) + 1000;
        if (t - 13 < 30)
            fx_vorne_push_wave((-((psx_rsin(5 * u) + 4096) / 2) * amp) >> 12);
        else
            fx_vorne_push_wave(0);
    }
    draw_wave();
    if (!fx_paused()) s.word1++;
}

void fx_vorne_start_lift(int16_t actor, int16_t) {
    // word0 carries the actor to fx_vorne_lift. If no task can be added, the actor just stays on
    // the floor.
    if (task_slot *s = fx_add_task(fx_vorne_lift)) s->word0 = actor;
}
