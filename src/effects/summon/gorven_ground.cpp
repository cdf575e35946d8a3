// The stone summon's ground: the stage floor grabbed from above into four layers (quads and
// triangles, each opaque and additive), the module's ground models textured with it and
// drawn face by face: the mound that rises into a hill and bursts, the slab that is levered
// up about its hinge carrying the enemies, sheds debris, tips over and breaks, and the dark
// pit under it.
#include <cstring>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/chunk.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/gorven.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

#include "effects/summon/gorven_ground.inc"

static_assert(sizeof GORVEN_MOUND_BYTES == 3564 && sizeof GORVEN_SLAB_BYTES == 4180);
static_assert(sizeof GORVEN_PIT_BYTES == 896 && sizeof GORVEN_DEBRIS_BYTES == 156);
// The hill holds one 8-byte vertex for each mound vertex, in the same order; the morph and
// hill_vertex both pair them by index.
static_assert(sizeof GORVEN_HILL_BYTES == GORVEN_MOUND_VERTICES * 8);

// The working blocks the tasks reshape; the tables above are their first copies.
uint8_t mound_bytes[sizeof GORVEN_MOUND_BYTES];
uint8_t slab_bytes[sizeof GORVEN_SLAB_BYTES];
uint8_t pit_bytes[sizeof GORVEN_PIT_BYTES];
uint8_t debris_bytes[sizeof GORVEN_DEBRIS_BYTES];
// Empty until fx_gorven_reset_ground opens them on the working blocks. Anything that reads their
// sections or vertices has to come after it.
chunk_model mound, slab, pit, debris;

// This module's drawer: the page word's bits 0x19f with the record's, a face's own grey
// under flag 0x80 (else 128), front faces only (a textured triangle edge-on is left out),
// nothing cued or blended, coordinates halved on the half-size picture.
const mesh_form GORVEN_FORM = {0x19F, MESH_OWN_INTENSITY, 128, 0, 0, 1};

chunk_model_draw mound_record = {&mound, MESH_OWN_INTENSITY, 0, 0, 0x20, 0};
chunk_model_draw slab_record = {&slab, MESH_OWN_INTENSITY, 0, 0, 0x20, 0};
// Alone among these records the pit carries MESH_SEMI, and the slab task binds the additive layers
// before drawing it.
chunk_model_draw pit_record = {&pit, MESH_OWN_INTENSITY | MESH_SEMI, 0, 0, 0x40, 0};
chunk_model_draw debris_record = {&debris, MESH_OWN_INTENSITY, 0, 0, 0x20, 0};
// The model is filled in by the mound task on each of its frames.
effect_model_draw ground_record = {nullptr, 0x88, 0, 0, 0x40, 0};

const psx_matrix IDENTITY = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
// Just the translation changes, so the pit stays flat on the ground while the slab above it tilts.
psx_matrix pit_matrix = IDENTITY;
// Looking down along y at scale 1; the turned view mirrors x and z.
psx_matrix top_view = {{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, {0, 0, 0}};
psx_matrix turned_top_view = {{{-4096, 0, 0}, {0, 0, 4096}, {0, 4096, 0}}, {0, 0, 0}};

// Each layer's grab: the colour-key flag, the batch kind and the blend mode.
struct layer_grab {
    int32_t layer, colour_key, batch_kind, mode;
};
// The order here differs from the enum's, so an entry's layer field, not its position, says which
// slot of gorven.layers it fills.
const layer_grab GRABS[GORVEN_LAYERS] = {
    {GORVEN_QUAD_OPAQUE, 0, 12, 4},
    {GORVEN_QUAD_ADDITIVE, 0, 12, 1},
    {GORVEN_TRIANGLE_OPAQUE, 1, 4, 4},
    {GORVEN_TRIANGLE_ADDITIVE, 1, 4, 1},
};

gorven_fragment mound_pieces[GORVEN_MOUND_PIECES];
gorven_fragment slab_pieces[GORVEN_SLAB_PIECES];
// The mound's vertices as they were at its frame 0. Each step of the rise blends from these and
// not from the reshaped mesh, so rounding does not build up.
psx_svector saved_mound[GORVEN_MOUND_VERTICES];

// The weight is the share of the saved shape in 4096ths, and the step is what the next frame takes
// off it.
struct mound_data {
    int16_t pad[4];
    int16_t weight, step; // words 6 and 7
};

// Matches the first three words of the bursts' point_data, so a copy of this struct is enough to
// give a burst its place.
struct slab_data {
    int16_t point[3];
};

struct debris_data {
    int16_t position[3];
    int16_t pad;
    int16_t speed[3];
    int16_t pad2;
    int16_t size;
    // A byte counts 16 angle units, so 256 steps make the full turn of 4096 and the byte's own
    // overflow wraps the angle.
    uint8_t angles[3];
    uint8_t spin[3];
};

// Copies the first table and opens the model on the copy, leaving the table intact for the next
// play. The size must fit both arrays.
void open_block(uint8_t *bytes, const uint8_t *first, size_t size, const char *name,
                chunk_model *out) {
    std::memcpy(bytes, first, size);
    mesh_blob_open(bytes, size, name, out);
}

// In this module kind 9 goes with the triangle layers and kind 11 with the quad layers. A layer
// that was never captured binds a null texture.
void bind(int32_t kind, int32_t set, int32_t layer) {
    const int32_t index = gorven.layers[layer];
    psx_bind_texture(kind, set, index >= 0 ? fx_world.layer_object(index) : nullptr);
}

void draw_model(const chunk_model_draw *record) {
    effect_cursor_cell = draw_chunk_model(record, &GORVEN_FORM);
}

// Faces store their corners as byte offsets into the vertex block, 8 bytes a vertex, so offset 24
// is vertex 3.
psx_svector vertex_at(const chunk_model &m, int32_t offset) {
    psx_svector v{};
    mesh_get_vertex(&m, offset / 8, &v);
    return v;
}

// One face of a block drawn as a piece under m, its corners about their centre.
void draw_piece(const chunk_model &block, const uint8_t *rec, int32_t corners, gorven_fragment &f,
                const psx_matrix &m, bool lands, uint16_t page) {
    psx_svector v[4];
    int32_t sum[3] = {};
    for (int32_t i = 0; i < corners; i++) {
        v[i] = vertex_at(block, int16_t(le16(rec + 2 * i)));
        sum[0] += v[i].x, sum[1] += v[i].y, sum[2] += v[i].z;
    }
    // Taking the corners relative to their mean makes the piece spin about its own middle instead
    // of the model's origin; the mean is added back in the translation.
    const int32_t centre[3] = {sum[0] / corners, sum[1] / corners, sum[2] / corners};
    for (int32_t i = 0; i < corners; i++)
        v[i] = {int16_t(v[i].x - centre[0]), int16_t(v[i].y - centre[1]),
                int16_t(v[i].z - centre[2]), 0};
    psx_matrix own, placed;
    psx_rot_matrix_yxz(&f.angles, &own);
    for (int32_t r = 0; r < 3; r++)
        own.t[r] = centre[r] + f.offset[r];
    // A mound piece that reaches the ground lies on it and slides on along z.
    if (lands && own.t[1] > 0) {
        // The draw comes before move_piece, which uses the speed and then adds the fall. Clearing
        // it on each draw keeps the y offset from growing, while z is left to run.
        f.speed[0] = f.speed[1] = 0;
        own.t[1] = 0;
    }
    psx_comp_matrix(&m, &own, &placed);
    summon_load_matrix(&placed);
    // The transform has to be updated after the matrix is loaded and before the corners are
    // projected.
    psx_update_transform();
    psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
    psx_gte_project_vertices3();
    const bool quad = corners == 4;
    if (quad) {
        // The first call takes three corners at once; a quad's fourth needs a projection of its
        // own.
        psx_gte_set_vertex3(&v[3]);
        psx_gte_project_vertex3();
    }
    int32_t flag = 0;
    psx_gte_store_flag(&flag);
    // A corner that raised either projection flag drops the piece for this frame, before any
    // packet is filled.
    if (flag & 0x60000) return;
    // A fully faded triangle is skipped here. Quads have no such test and depend on their task
    // ending in time.
    if (!quad && f.fade >= 4096) return;
    uint8_t *packet = psx_get_prim_buffer();
    // 40 bytes is the quad's size, a tag word and nine more. The triangle uses 32 of them.
    std::memset(packet, 0, 40);
    packet[3] = quad ? 9 : 7;
    const uint8_t g = rec[quad ? 18 : 6];
    uint8_t rgb[3] = {g, g, g};
    uint8_t code = quad ? 0x2C : 0x24;
    // From half way on the grey is drawn toward the far colour, which the callers set to black,
    // and the packet becomes semi-transparent. At fade 3072 a grey of 128 is down to 32.
    if (f.fade >= 2048) {
        uint8_t cued[3];
        psx_depth_cue(rgb, f.fade, cued);
        std::memcpy(rgb, cued, 3);
        code |= 0x02;
    }
    std::memcpy(packet + 4, rgb, 3);
    packet[7] = code;
    // Texture coordinates sit in the low halves of the packet's words at 12, 20, 28 and 36; the
    // page shares the second of them.
    std::memcpy(packet + 12, rec + 8, 4);
    std::memcpy(packet + 20, rec + 12, 2);
    put_le16(packet + 22, page);
    std::memcpy(packet + 28, rec + 14, 2);
    if (quad) std::memcpy(packet + 36, rec + 16, 2);
    // At the smaller picture the floor was grabbed at half size, so coordinates halve too: 190
    // becomes 95. The list covers the quad's last pair as well, which is zero for a triangle.
    if (fx_view.scale != 2)
        for (int32_t at : {12, 13, 20, 21, 28, 29, 36, 37})
            packet[at] >>= 1;
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
}

uint16_t page_of(const chunk_model_draw &record) {
    return uint16_t((record.mesh->sections[0].word & 0x19F) | uint16_t(record.page_bits));
}

// Pairs faces with fragments by a running index, triangles first and then quads, the order in
// which fx_gorven_init_slab_fragments fills the table. Changing one order means changing both.
void draw_pieces(const chunk_model_draw &record, const psx_matrix &m, gorven_fragment *table,
                 int32_t count, bool lands) {
    const chunk_model &block = *record.mesh;
    if (!block.vertices) return;
    const uint16_t page = page_of(record);
    const mesh_section &tris = block.sections[0];
    int32_t k = 0;
    for (int32_t i = 0; i < tris.count && k < count; i++, k++)
        draw_piece(block, tris.records + i * MESH_RECORD_SIZE[0], 3, table[k], m, lands, page);
    // A landing block, the mound, is drawn from its triangles alone.
    if (lands) return;
    const mesh_section &quads = block.sections[1];
    for (int32_t i = 0; i < quads.count && k < count; i++, k++)
        draw_piece(block, quads.records + i * MESH_RECORD_SIZE[1], 4, table[k], m, false, page);
}

// The offset takes the old speed before the fall is added: with y speed -200 and fall 50 a piece
// moves -200, then -150, then -100. y grows downward, so it rises and then drops.
void move_piece(gorven_fragment &f, int32_t fall) {
    for (int32_t r = 0; r < 3; r++)
        f.offset[r] = int16_t(f.offset[r] + f.speed[r]);
    f.speed[1] = int16_t(f.speed[1] + fall);
    f.angles.x = int16_t(f.angles.x + f.spin[0]);
    f.angles.y = int16_t(f.angles.y + f.spin[1]);
    f.angles.z = int16_t(f.angles.z + f.spin[2]);
}

void spin_piece(gorven_fragment &f) {
    // 0 to 255 angle units a frame on each axis, up to about a sixteenth of a turn.
    for (int32_t r = 0; r < 3; r++)
        f.spin[r] = int16_t(host_rand() & 0xff);
}

void view_of(const psx_matrix &placed, psx_matrix *out) {
    psx_comp_matrix(fx_camera(), &placed, out);
}

} // namespace

// Puts back the shapes that an earlier play may have changed, above all the mound, whose vertices
// are left in their risen state.
void fx_gorven_reset_ground(void) {
    open_block(mound_bytes, GORVEN_MOUND_BYTES, sizeof mound_bytes, "GORVEN MOUND", &mound);
    open_block(slab_bytes, GORVEN_SLAB_BYTES, sizeof slab_bytes, "GORVEN SLAB", &slab);
    open_block(pit_bytes, GORVEN_PIT_BYTES, sizeof pit_bytes, "GORVEN PIT", &pit);
    open_block(debris_bytes, GORVEN_DEBRIS_BYTES, sizeof debris_bytes, "GORVEN DEBRIS", &debris);
}

void fx_gorven_ground_layers(const int16_t *p, const int16_t *rect) {
    const psx_matrix *e = &gorven.effect;
    psx_matrix *view = gorven.angles.y == 0 ? &top_view : &turned_top_view;
    const int32_t sign = gorven.angles.y == 0 ? -1 : 1;
    view->t[0] = sign * p[0] - e->t[0];
    view->t[1] = sign * p[2] - e->t[2];
    view->t[2] = p[1];
    summon_load_matrix(view);
    // Only a layer the module does not hold yet is claimed: a held one stays held (and is
    // given back at the end) rather than be overwritten and never freed.
    for (const layer_grab &g : GRABS) {
        if (gorven.layers[g.layer] >= 0) continue;
        const fx_floor_capture request = {
            view, rect[0], rect[1], rect[2], rect[3], {g.colour_key, g.batch_kind}, g.mode};
        const int32_t index = fx_world.capture_floor(&request);
        // A failed capture leaves the entry at -1, so a later grab tries it again and bind uses no
        // texture meanwhile.
        if (index >= 0) gorven.layers[g.layer] = index;
    }
}

// The weights are in 4096ths and need not lie between 0 and 4096: the mound passes a negative one
// to go past the second point. Results are cut toward zero and must fit 16 bits; pad is left
// alone.
void fx_gorven_lerp_vertex(const psx_svector *a, const psx_svector *b, int32_t wa, int32_t wb,
                           psx_svector *out) {
    const float fa = float(wa) / 4096.0f, fb = float(wb) / 4096.0f;
    out->x = int16_t(float(a->x) * fa + float(b->x) * fb);
    out->y = int16_t(float(a->y) * fa + float(b->y) * fb);
    out->z = int16_t(float(a->z) * fa + float(b->z) * fb);
}

psx_svector fx_gorven_mound_vertex(int32_t i) {
    psx_svector v{};
    mesh_get_vertex(&mound, i, &v);
    return v;
}

static psx_svector hill_vertex(int32_t i) {
    // An index outside the hill gives the origin instead of reading beyond the table.
    if (i < 0 || i >= GORVEN_MOUND_VERTICES) return {};
    const uint8_t *p = GORVEN_HILL_BYTES + 8 * i;
    return {int16_t(le16(p)), int16_t(le16(p + 2)), int16_t(le16(p + 4)), 0};
}

// The index is the caller's choice; the bursts keep it below GORVEN_PIT_VERTICES with a remainder.
psx_svector fx_gorven_pit_vertex(int32_t i) {
    psx_svector v{};
    mesh_get_vertex(&pit, i, &v);
    return v;
}

// The pieces' tables, read only by the tests (the drawers walk them in place).
const gorven_fragment *fx_gorven_mound_pieces(void) {
    return mound_pieces;
}
const gorven_fragment *fx_gorven_slab_pieces(void) {
    return slab_pieces;
}

// Gives each mound triangle a speed along its face normal, taken from the finished hill and not
// from the mesh, which is still in its starting shape when this runs. Fades stay 0, so the pieces
// rest until the mound task starts them.
void fx_gorven_init_mound_fragments(void) {
    std::memset(mound_pieces, 0, sizeof mound_pieces);
    const mesh_section &tris = mound.sections[0];
    for (int32_t k = 0; k < GORVEN_MOUND_PIECES && k < tris.count; k++) {
        const uint8_t *rec = tris.records + k * MESH_RECORD_SIZE[0];
        psx_svector v[3];
        for (int32_t i = 0; i < 3; i++)
            v[i] = hill_vertex(int16_t(le16(rec + 2 * i)) / 8);
        const psx_vector a = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
        const psx_vector b = {v[2].x - v[1].x, v[2].y - v[1].y, v[2].z - v[1].z};
        psx_vector n, unit;
        psx_outer_product0(&a, &b, &n);
        // All three parts are halved together, which keeps the direction, until each is within
        // 0x4000. The sum of three such squares is at most 805306368 and so fits 32 bits when the
        // vector is normalized.
        auto outside = [](int32_t x) { return x < -0x4000 || x > 0x4000; };
        while (outside(n.x) || outside(n.y) || outside(n.z))
            n.x >>= 1, n.y >>= 1, n.z >>= 1;
        psx_vector_normal(&n, &unit);
        gorven_fragment &f = mound_pieces[k];
        // A unit part of 4096 becomes a speed of 200 a frame, with the sign reversed.
        f.speed[0] = int16_t(-unit.x * 200 >> 12);
        f.speed[1] = int16_t(-unit.y * 200 >> 12);
        f.speed[2] = int16_t(-unit.z * 200 >> 12);
        spin_piece(f);
    }
}

void fx_gorven_init_slab_fragments(void) {
    std::memset(slab_pieces, 0, sizeof slab_pieces);
    int32_t k = 0;
    for (int32_t s = 0; s < 2; s++) {
        const mesh_section &sec = slab.sections[s];
        // Triangles move outward at 1/32 of their first corner's distance from the hinge and quads
        // at 1/16: x 1600 gives 50 or 100.
        const int32_t shift = s == 0 ? 5 : 4;
        for (int32_t i = 0; i < sec.count && k < GORVEN_SLAB_PIECES; i++, k++) {
            const psx_svector v =
                vertex_at(slab, int16_t(le16(sec.records + i * MESH_RECORD_SIZE[s])));
            gorven_fragment &f = slab_pieces[k];
            f.speed[0] = int16_t(v.x >> shift);
            // 10 to 199 along the slab's own y. By the time it breaks the slab has turned 1910 of
            // the 2048 units of a half turn, so this positive y points upward in the world.
            f.speed[1] = int16_t(host_rand() % 190 + 10);
            f.speed[2] = int16_t(v.z >> shift);
            spin_piece(f);
        }
    }
}

void fx_gorven_lift_targets(void) {
    const uint16_t flagged = result_flag0_mask();
    gorven.lifted = flagged;
    for (int32_t i = 4; i < 10; i++) {
        const fx_actor &a = fx_actors[i];
        // Saved for all six enemies before anything has moved. Each carry starts from these places
        // rather than from the last frame's, so errors do not add up.
        gorven.saved[i][0] = a.x, gorven.saved[i][1] = a.y, gorven.saved[i][2] = a.z;
        gorven.saved[i][3] = a.home_x;
        if (flagged >> i & 1) continue;
        // An enemy standing exactly where a carried target stands rides along.
        for (int32_t j = 4; j < 10; j++)
            if ((flagged >> j & 1) && fx_actors[j].x == a.x && fx_actors[j].z == a.z)
                gorven.lifted = uint16_t(gorven.lifted | 1 << i);
    }
}

// Takes each carried enemy from its saved place into the effect's frame, turns it about the hinge
// by the slab's angle and writes the result back to the world. The matrix calls apply rotation
// alone, so the translation is removed before and added after by hand.
void fx_gorven_carry_targets(const psx_svector *angles, int32_t slide) {
    const psx_matrix &e = gorven.effect;
    psx_matrix inverse, turn;
    psx_matrix_from_words(&e, &inverse);
    psx_rot_matrix_yxz(angles, &turn);
    for (int32_t i = 4; i < 10; i++) {
        if (!(gorven.lifted >> i & 1)) continue;
        fx_actor &a = fx_actors[i];
        psx_svector d = {int16_t(gorven.saved[i][0] - e.t[0]), int16_t(gorven.saved[i][1] - e.t[1]),
                         int16_t(gorven.saved[i][2] - e.t[2]), 0};
        psx_svector local, turned, back;
        psx_apply_matrix_sv(&inverse, &d, &local);
        // Moves the origin to the hinge at 5000, with 100 more for each count of slide. An enemy
        // at local z 3000 starts at -2000 and reaches 0 at slide 20, from where its position is
        // left alone.
        local.z = int16_t(local.z + 100 * slide - 5000);
        // Past the hinge line the enemy is no longer moved, only tilted.
        if (local.z < 0) {
            psx_apply_matrix_sv(&turn, &local, &turned);
            turned.z = int16_t(turned.z + 5000);
            psx_apply_matrix_sv(&e, &turned, &back);
            a.x = int16_t(back.x + e.t[0]), a.y = int16_t(back.y + e.t[1]);
            a.z = int16_t(back.z + e.t[2]);
        }
        a.rot_x = int16_t(-angles->x);
    }
}

// Draws the whole mesh on counts 0 to 14, reshaping it during the first ten, then the flying
// pieces with the ground model to 74, and ends at 75. Drawing comes before the update, so a frame
// shows the shape left by the one before.
void fx_gorven_mound(int32_t) {
    task_slot &s = fx_running_slot();
    mound_data &d = slot_data<mound_data>(s);
    const int32_t t = s.word1;
    ground_record.model = render_object_get_model(GORVEN_ROW_GROUND, gorven.set);
    // A pause on count 0 repeats this harmlessly, since the mesh is not reshaped until the count
    // can move on.
    if (t == 0) {
        for (int32_t i = 0; i < GORVEN_MOUND_VERTICES; i++)
            saved_mound[i] = fx_gorven_mound_vertex(i);
        d.weight = 4096, d.step = 1280;
    }
    psx_matrix m;
    view_of(gorven.effect, &m);
    if (t < 15) {
        summon_load_matrix(&m);
        psx_update_transform();
        bind(9, 4, GORVEN_TRIANGLE_OPAQUE);
        bind(9, 1, GORVEN_TRIANGLE_OPAQUE);
        draw_model(&mound_record);
    } else if (t < 75) {
        // The first pieces to start have fade 99 * 21 = 2079 when drawn at count 35, just past the
        // 2048 where draw_piece turns semi-transparent. The additive layer takes over on that same
        // count.
        const int32_t layer = t - 15 <= 19 ? GORVEN_TRIANGLE_OPAQUE : GORVEN_TRIANGLE_ADDITIVE;
        psx_set_far_color(0, 0, 0);
        bind(9, 4, layer);
        bind(9, 1, layer);
        draw_pieces(mound_record, m, mound_pieces, GORVEN_MOUND_PIECES, true);
        // Drawing the pieces loads a matrix for each one, so the effect's own has to be loaded
        // again for the ground model.
        summon_load_matrix(&m);
        effect_cursor_cell = static_cast<uint8_t *>(
            draw_effect_model(&ground_record, nullptr, 0, effect_cursor_cell));
    } else {
        fx_end(s);
        return;
    }
    // Everything above still draws during a pause; the shape, the pieces and the count wait.
    if (fx_paused()) return;
    // The weight runs 2816, 1684, 700, -136 and so on to -2096, then settles at -2044 as the step
    // turns negative. The hill's share ends at 6140 / 4096, about 1.5, so a vertex going from y 0
    // to -1000 stops at -1499.
    if (t < 10) {
        d.weight = int16_t(d.weight - d.step);
        d.step = int16_t(d.step - 148);
        for (int32_t i = 0; i < GORVEN_MOUND_VERTICES; i++) {
            const psx_svector hill = hill_vertex(i);
            psx_svector v{};
            fx_gorven_lerp_vertex(&saved_mound[i], &hill, d.weight, 4096 - d.weight, &v);
            mesh_set_vertex(&mound, i, &v);
        }
    } else if (t >= 15) {
        const int32_t k = t - 15;
        // 41 frames of five puffs make up to 205.
        if (k < 41) fx_gorven_puff_spawner();
        // Starts a quarter of the pieces on each of four frames: 0, 4, 8 first, then 1, 5, 9. Any
        // fade but 0 marks a piece as started.
        if (k < 4)
            for (int32_t i = k; i < GORVEN_MOUND_PIECES; i += 4)
                mound_pieces[i].fade = 99;
        for (gorven_fragment &f : mound_pieces) {
            if (f.fade == 0) continue;
            move_piece(f, 50);
            // Stops growing once past 4096, at 4158, so it cannot run on and overflow.
            if (f.fade < 4096) f.fade = int16_t(f.fade + 99);
        }
    }
    s.word1++;
}

// Levers the slab up to 176 in ten frames, holds it for twenty, swings it on faster and faster to
// 1910 by count 64, then draws it as pieces up to 79 over the flat pit. It also carries the
// enemies and starts the puffs, the smoke and the debris.
void fx_gorven_slab(int32_t) {
    task_slot &s = fx_running_slot();
    const slab_data &d = slot_data<slab_data>(s);
    const int32_t t = s.word1;
    const bool paused = fx_paused();
    // A reference into the shared state, written twice on a moving frame: first for the enemies,
    // then for the drawing. The last value, -1910, stays in force for the pieces.
    int16_t &a = gorven.slab_angles.x;
    // The enemies ride with the next frame's angle, the slab is drawn at this one's.
    if (t < 10) {
        // A pause on this count would otherwise start the burst again on each paused frame.
        if (t == 0 && !paused)
            if (slab_data *b = fx_add<slab_data>(fx_gorven_puff_burst)) *b = d;
        // At count 4 the enemies get 5 * 176 / 10 = 88 and the slab 70.
        a = int16_t(-((t + 1) * 176 / 10));
        fx_gorven_carry_targets(&gorven.slab_angles, 0);
        a = int16_t(-(t * 176 / 10));
    } else if (t < 30) {
        a = -176;
        fx_gorven_carry_targets(&gorven.slab_angles, 0);
    } else if (t < 65) {
        const int32_t k = t - 30;
        // The square makes the swing speed up: at k 10 the enemies get 121 * 3 / 2 + 176 = 357 and
        // the slab 326. The 176 continues from the held angle without a jump.
        a = int16_t(-((k + 1) * (k + 1) * 3 / 2 + 176));
        fx_gorven_carry_targets(&gorven.slab_angles, k);
        a = int16_t(-(k * k * 3 / 2 + 176));
    } else if (t == 65 && !paused) {
        if (slab_data *b = fx_add<slab_data>(fx_gorven_smoke_burst)) *b = d;
    }
    psx_matrix r, placed, viewed;
    psx_rot_matrix(&gorven.slab_angles, &r);
    r.t[0] = d.point[0], r.t[1] = d.point[1], r.t[2] = d.point[2];
    pit_matrix.t[0] = d.point[0], pit_matrix.t[1] = d.point[1], pit_matrix.t[2] = d.point[2];
    // Kept apart from the viewed matrix because the debris below needs world positions.
    psx_comp_matrix(&gorven.effect, &r, &placed);
    view_of(placed, &viewed);
    if (t < 65) {
        summon_load_matrix(&viewed);
        psx_update_transform();
        bind(9, 4, GORVEN_TRIANGLE_OPAQUE);
        bind(11, 4, GORVEN_QUAD_OPAQUE);
        draw_model(&slab_record);
    } else if (t < 80) {
        psx_set_far_color(0, 0, 0);
        bind(9, 1, GORVEN_TRIANGLE_ADDITIVE);
        bind(11, 1, GORVEN_QUAD_ADDITIVE);
        draw_pieces(slab_record, viewed, slab_pieces, GORVEN_SLAB_PIECES, false);
    } else {
        // There is no return here, so the pit is drawn once more on the closing frame.
        fx_end(s);
    }
    psx_matrix pit_placed, pit_viewed;
    psx_comp_matrix(&gorven.effect, &pit_matrix, &pit_placed);
    view_of(pit_placed, &pit_viewed);
    summon_load_matrix(&pit_viewed);
    psx_update_transform();
    bind(9, 1, GORVEN_TRIANGLE_ADDITIVE);
    bind(11, 1, GORVEN_QUAD_ADDITIVE);
    draw_model(&pit_record);
    if (paused) return;
    if (t < 64) {
        // Loads the slab's world matrix without the camera: the debris tasks keep world positions
        // and apply the camera themselves.
        summon_load_matrix(&placed);
        for (int32_t i = 0; i < 2; i++) {
            debris_data *b = fx_add<debris_data>(fx_gorven_debris);
            // A random vertex number times 8, since vertex_at expects a byte offset.
            const psx_svector at =
                summon_transform(vertex_at(slab, host_rand() % GORVEN_SLAB_VERTICES * 8));
            uint8_t angles[3], spin[3];
            for (uint8_t &x : angles)
                x = uint8_t(host_rand() & 0xff);
            for (uint8_t &x : spin)
                x = uint8_t(host_rand() & 0xf);
            const int16_t size = int16_t(host_rand() % 3072 + 1024);
            // As with the puffs, the random numbers are taken whether or not a slot was free.
            if (!b) continue;
            b->position[0] = at.x, b->position[1] = at.y, b->position[2] = at.z;
            std::memcpy(b->angles, angles, 3);
            std::memcpy(b->spin, spin, 3);
            b->size = size;
        }
    } else if (t < 79) {
        // Runs on counts 64 to 78, 15 times, so the fade ends at 15 * 273 = 4095, one short of the
        // 4096 at which triangles vanish. A longer break needs a smaller step. Nothing falls here;
        // speeds shrink to 15/16 each frame.
        for (gorven_fragment &f : slab_pieces) {
            move_piece(f, 0);
            for (int16_t &v : f.speed)
                v = int16_t(v * 3840 >> 12);
            f.fade = int16_t(f.fade + 273);
        }
    }
    s.word1++;
}

// Moves and draws one chunk for 15 frames, textured opaque for ten and additive for five. Its
// position is in world space, set by the slab task.
void fx_gorven_debris(int32_t) {
    task_slot &s = fx_running_slot();
    debris_data &d = slot_data<debris_data>(s);
    const bool paused = fx_paused();
    if (!paused) {
        for (int32_t r = 0; r < 3; r++)
            d.angles[r] = uint8_t(d.angles[r] + d.spin[r]);
        d.position[0] = int16_t(d.position[0] + d.speed[0]);
        d.position[1] = int16_t(d.position[1] + d.speed[1]);
        // y grows downward: a chunk below the ground bounces back at a quarter speed.
        if (d.position[1] > 0) {
            // The overshoot is mirrored: y 40 at speed 60 becomes y -40 at speed -15.
            d.position[1] = int16_t(-d.position[1]);
            d.speed[1] = int16_t(-d.speed[1] >> 2);
        }
        // The fall is added after the move and the bounce, so it first tells on the next frame.
        d.speed[1] = int16_t(d.speed[1] + 20);
    }
    const int32_t t = s.word1;
    if (t >= 15) {
        fx_end(s);
        return;
    }
    if (t < 10) {
        bind(9, 4, GORVEN_TRIANGLE_OPAQUE);
        bind(11, 4, GORVEN_QUAD_OPAQUE);
    } else {
        bind(9, 1, GORVEN_TRIANGLE_ADDITIVE);
        bind(11, 1, GORVEN_QUAD_ADDITIVE);
    }
    const psx_svector angles = {int16_t(d.angles[0] * 16), int16_t(d.angles[1] * 16),
                                int16_t(d.angles[2] * 16), 0};
    psx_matrix w, viewed;
    psx_rot_matrix_yxz(&angles, &w);
    const psx_vector scale = {d.size, d.size, d.size};
    // Size goes in before the position and the camera, so it grows the chunk about its own origin.
    psx_scale_matrix(&w, &scale);
    w.t[0] = d.position[0], w.t[1] = d.position[1], w.t[2] = d.position[2];
    view_of(w, &viewed);
    summon_load_matrix(&viewed);
    psx_set_far_color(0, 0, 0);
    psx_update_transform();
    draw_model(&debris_record);
    if (!paused) s.word1++;
}
