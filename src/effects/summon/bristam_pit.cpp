// The caved-in ground: the stage floor grabbed from above into four layers (quads and
// triangles, opaque and additive), a ground model of the module's own textured with it and
// morphed through ten keyframes into a pit, darker the deeper a face lies; rocks thrown
// out round the rising creature and round the targets, and black scorch marks.
#include <cstring>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/chunk.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/bristam.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/wirbo.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Turns one capture of the stage floor into the skin of a sinking bowl and of flying debris, and
// lays dark marks over the ground. fx_bristam_reset_pit has to run before the pit task, because
// the morph starts from the vertices it restores. The pit task fills bristam_layers on its first
// unpaused call; the pit drawer and both kinds of rock bind those pictures, so they are released
// by a separate call and not when the pit ends. Each rock keeps its state in its own task slot,
// while the pit mesh, its deltas and the scorch table are single shared copies.
int32_t bristam_layers[4] = {-1, -1, -1, -1};

namespace {

// These values index bristam_layers, and fx_bristam_grab_ground fills the layers in the same
// order, so its KINDS table must change together with this list.
enum { QUAD_OPAQUE, QUAD_ADDITIVE, TRI_OPAQUE, TRI_ADDITIVE };

// ---- the pit model: a disc of 12 rings of 50 points round a centre and an outer ring of
// 100 on the rim; 550 quads between the rings, 205 triangles (the centre's fan, the rim's
// band and five more over the centre), the rest of the 887 vertices unused.

constexpr int32_t RING = 50, RINGS = 12, RIM = 100, RADIUS = 6000;
constexpr int32_t TRIANGLES = 205, QUADS = 550;
// 1 + 600 + 100 = 701. Vertices 701 to 886 fall through both cases of plan_of, so they sit at the
// centre and sink with it, but no face refers to them.
constexpr int32_t USED = 1 + RING * RINGS + RIM;
// The sum follows the order in which build_pit writes: 4 for the size word, 7096 for vertices, 4 +
// 3280 for triangles, 4 + 11000 for quads and 8 closing zero bytes, 21396 in all. A change to ring
// or face counts must keep it true, or the writer would run past the buffer.
static_assert(4 + BRISTAM_PIT_VERTICES * 8 + 4 + TRIANGLES * 16 + 4 + QUADS * 20 + 8 ==
              BRISTAM_PIT_BYTES);
constexpr uint16_t PAGE_WORD = 0x12c;
constexpr int32_t STORED_DEPTH = 11584;
const int32_t KEY_DEPTH[BRISTAM_KEYFRAMES] = {12334, 14584, 15334, 16834, 18334,
                                              19834, 21334, 23084, 25085, 27544};

uint8_t pit_initial[BRISTAM_PIT_BYTES];
uint8_t pit_bytes[BRISTAM_PIT_BYTES];
mesh_blob pit;
psx_svector keyframes[BRISTAM_KEYFRAMES][BRISTAM_PIT_VERTICES];
// Offsets of the vertices from the keyframe being approached, taken once at the start of each
// four-step leg and then scaled down by morph_blend.
psx_svector deltas[BRISTAM_PIT_VERTICES];

void put16(uint8_t *&p, int32_t v) {
    put_le16(p, uint16_t(v));
    p += 2;
}

// Ring 0 is the single centre vertex. j wraps, so callers may pass j + 1 for the last point and
// close the ring: ring_vertex(1, 50) is vertex 1 again.
int32_t ring_vertex(int32_t ring, int32_t j) {
    return ring == 0 ? 0 : 1 + (ring - 1) * RING + (j % RING);
}
int32_t rim_vertex(int32_t j) {
    return 1 + RING * RINGS + (j % RIM);
}

// The plan position of vertex i and how deep a pit of depth 4096 is there (0-4096).
void plan_of(int32_t i, int32_t *x, int32_t *z, int32_t *fall) {
    int32_t r = 0, a = 0;
    if (i >= 1 && i < 1 + RING * RINGS) {
        r = ((i - 1) / RING + 1) * RADIUS / RINGS;
        a = ((i - 1) % RING) * 4096 / RING;
    } else if (i >= 1 + RING * RINGS && i < USED) {
        r = RADIUS + 100;
        a = (i - 1 - RING * RINGS) * 4096 / RIM;
    }
    *x = psx_rsin(a) * r >> 12;
    *z = psx_rcos(a) * r >> 12;
    // The bowl is a parabola. Ring 6 has r 3000, so q is 2048 and the fall 4096 - 1024 = 3072,
    // three quarters of the full depth. The rim lies at 6100, beyond RADIUS, and is held at 4096
    // so that its fall is 0 and it stays level with the ground.
    const int32_t q = r >= RADIUS ? 4096 : r * 4096 / RADIUS;
    *fall = 4096 - (q * q >> 12);
}

// The ground picture's texel over a point of the model: the model lies a quarter turn
// round in the effect's frame, 1500 nearer the caster.
void uv_of(int32_t i, uint8_t *u, uint8_t *v) {
    int32_t x, z, fall;
    plan_of(i, &x, &z, &fall);
    // This is the same turn and shift as PIT_MATRIX in draw_pit_model; if one changes alone, the
    // picture slides off the ground it was taken from. The centre gives ez = -1500, hence texel
    // 119, 128.
    const int32_t ex = z, ez = -x - 1500;
    const int32_t pu = 96 - ez / 64, pv = 128 - ex / 48;
    *u = uint8_t(pu < 0 ? 0 : pu > 191 ? 191 : pu);
    *v = uint8_t(pv < 0 ? 0 : pv > 255 ? 255 : pv);
}

// Corners are stored as byte offsets into the vertex array, 8 per vertex, which is why
// draw_pit_model divides them by 8. The record must come to 16 bytes.
void put_triangle(uint8_t *&p, int32_t a, int32_t b, int32_t c, int32_t grey) {
    uint8_t uv[6];
    const int32_t vs[3] = {a, b, c};
    for (int32_t k = 0; k < 3; k++)
        uv_of(vs[k], &uv[2 * k], &uv[2 * k + 1]);
    put16(p, a * 8), put16(p, b * 8), put16(p, c * 8), put16(p, grey);
    *p++ = uv[0], *p++ = uv[1], put16(p, 0);
    *p++ = uv[2], *p++ = uv[3], *p++ = uv[4], *p++ = uv[5];
}

// build_pit passes the two inner corners first and the two outer ones last, so the first three
// already include an outer corner. draw_pit_model relies on this when it looks at only three of
// the four. The record must come to 20 bytes.
void put_quad(uint8_t *&p, int32_t a, int32_t b, int32_t c, int32_t d, int32_t grey) {
    uint8_t uv[8];
    const int32_t vs[4] = {a, b, c, d};
    for (int32_t k = 0; k < 4; k++)
        uv_of(vs[k], &uv[2 * k], &uv[2 * k + 1]);
    put16(p, a * 8), put16(p, b * 8), put16(p, c * 8), put16(p, d * 8);
    *p++ = uv[0], *p++ = uv[1], put16(p, 0);
    for (int32_t k = 2; k < 8; k++)
        *p++ = uv[k];
    put16(p, grey);
}

void build_pit(void) {
    // The first byte doubles as the built flag: it is the low byte of 887 * 8 = 7096, which is
    // 0xb8 and so not zero.
    if (pit_initial[0]) return;
    uint8_t *p = pit_initial;
    put_le32(p, BRISTAM_PIT_VERTICES * 8);
    p += 4;
    for (int32_t i = 0; i < BRISTAM_PIT_VERTICES; i++) {
        int32_t x, z, fall;
        plan_of(i, &x, &z, &fall);
        // Positive y is down. The stored shape is a bowl 11584 deep at its centre, a little
        // shallower than the first keyframe at 12334, and the first morph leg starts from it.
        put16(p, x), put16(p, fall * STORED_DEPTH >> 12), put16(p, z), put16(p, 0);
        for (int32_t k = 0; k < BRISTAM_KEYFRAMES; k++)
            keyframes[k][i] = {int16_t(x), int16_t(fall * fx_bristam_keyframe_depth(k) >> 12),
                               int16_t(z), 0};
    }
    put16(p, TRIANGLES), put16(p, PAGE_WORD);
    for (int32_t j = 0; j < RING; j++)
        put_triangle(p, 0, ring_vertex(1, j), ring_vertex(1, j + 1), 128);
    for (int32_t j = 0; j < RING; j++) {
        const int32_t a = ring_vertex(RINGS, j), b = ring_vertex(RINGS, j + 1);
        put_triangle(p, a, rim_vertex(2 * j), rim_vertex(2 * j + 1), 63);
        put_triangle(p, a, rim_vertex(2 * j + 1), b, 63);
        put_triangle(p, b, rim_vertex(2 * j + 1), rim_vertex(2 * j + 2), 63);
    }
    // Five wide triangles repeat part of the fan, each from point 10j to 10j + 5 of the first
    // ring. They bring the count to 50 + 150 + 5 = 205, which the section header above already
    // promises.
    for (int32_t j = 0; j < 5; j++)
        put_triangle(p, 0, ring_vertex(1, 10 * j), ring_vertex(1, 10 * j + 5), 128);
    put16(p, QUADS), put16(p, 0);
    for (int32_t ring = 1; ring < RINGS; ring++)
        for (int32_t j = 0; j < RING; j++)
            put_quad(p, ring_vertex(ring, j), ring_vertex(ring, j + 1), ring_vertex(ring + 1, j),
                     ring_vertex(ring + 1, j + 1), 128);
    put16(p, 0), put16(p, 0), put16(p, 0), put16(p, 0);
}

// Measures from the vertices as they stand, not from the previous keyframe, so a leg starts
// wherever the last one stopped.
void morph_deltas(int32_t k) {
    for (int32_t i = 0; i < BRISTAM_PIT_VERTICES; i++) {
        const psx_svector v = fx_bristam_pit_vertex(i);
        deltas[i] = {int16_t(v.x - keyframes[k][i].x), int16_t(v.y - keyframes[k][i].y),
                     int16_t(v.z - keyframes[k][i].z), 0};
    }
}

// At a = 4096 the offset vanishes and the vertex lands exactly on the key, so rounding does not
// build up from leg to leg. In the second leg the centre's offset is 12334 - 14584 = -2250; the
// first step, a = 1024, keeps three quarters of it and gives 14584 - 1688 = 12896.
void morph_blend(int32_t k, int32_t a) {
    for (int32_t i = 0; i < BRISTAM_PIT_VERTICES; i++) {
        const psx_svector &key = keyframes[k][i], &d = deltas[i];
        const psx_svector v = {int16_t(key.x + (d.x * (4096 - a) >> 12)),
                               int16_t(key.y + (d.y * (4096 - a) >> 12)),
                               int16_t(key.z + (d.z * (4096 - a) >> 12)), 0};
        mesh_set_vertex(&pit, i, &v);
    }
}

prim_batch *layer_picture(int32_t i) {
    return bristam_layers[i] >= 0 ? fx_world.layer_object(bristam_layers[i]) : nullptr;
}

// The pit's drawer darkens each textured face by the depth of the shallowest of its first
// three corners (black 16384 below the ground): one face at a time, its own cue.
void draw_pit_model(void) {
    const psx_matrix PIT_MATRIX = {{{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}}, {0, 0, -1500}};
    psx_matrix m;
    psx_comp_matrix(&bristam_view_effect, &PIT_MATRIX, &m);
    summon_load_matrix(&m);
    psx_update_transform();
    prim_batch *tri = layer_picture(TRI_OPAQUE), *quad = layer_picture(QUAD_OPAQUE);
    psx_bind_texture(9, 4, tri);
    psx_bind_texture(9, 1, tri);
    psx_bind_texture(11, 4, quad);
    psx_bind_texture(11, 1, quad);
    psx_set_far_color(0, 0, 0);
    for (int32_t section = 0; section < 2; section++) {
        const mesh_section &all = pit.sections[section];
        const int32_t size = MESH_RECORD_SIZE[section];
        for (int32_t f = 0; f < all.count; f++) {
            const uint8_t *record = all.records + f * size;
            int32_t shallow = 0x7fff;
            for (int32_t k = 0; k < 3; k++) {
                psx_svector v{};
                mesh_get_vertex(&pit, int16_t(le16(record + 2 * k)) / 8, &v);
                if (v.y < shallow) shallow = v.y;
            }
            // A one-face mesh that borrows the pit's vertex array, so the offsets in the record
            // stay valid. The word from the triangle header is passed along for quads as well.
            mesh_blob face{};
            face.vertices = pit.vertices;
            face.vertex_bytes = pit.vertex_bytes;
            face.sections[0].word = pit.sections[0].word;
            face.sections[section].records = record;
            face.sections[section].count = 1;
            // A shallowest corner at 8000 gives 2000, about half way to black. Faces that touch
            // ring 12 or the rim have a corner at 0 and are not darkened at all.
            const int32_t cue = shallow >> 2;
            const chunk_model_draw one = {&face, MESH_OWN_INTENSITY,
                                          0,     int16_t(cue > 4096 ? 4096 : cue < 0 ? 0 : cue),
                                          0x20,  0};
            draw_chunk_model(&one, &CHUNK_FORM_COMMON);
        }
    }
    // The loop drops what each draw returns, so the cursor is taken once from the primitive buffer
    // after the last face.
    effect_cursor_cell = psx_get_prim_buffer();
}

// ---- the rocks

constexpr int32_t ROCKS = 3;
struct rock_shape {
    int16_t lo[3], hi[3];
    uint8_t uv[4];
    int16_t grey_hi;
};
const rock_shape ROCK_SHAPES[ROCKS] = {
    {{-2307, -2010, -2541}, {2730, 2081, 1526}, {163, 226, 141, 221}, 164},
    {{-4888, -2056, -8643}, {6559, 2704, 6530}, {145, 247, 12, 218}, 172},
    {{-3661, -742, -3619}, {3005, 2171, 3935}, {69, 168, 49, 231}, 169}};
uint8_t rock_bytes[ROCKS][440];
mesh_blob rocks[ROCKS];

void build_rocks(void) {
    if (rocks[0].vertices) return;
    for (int32_t r = 0; r < ROCKS; r++)
        wirbo_make_rock(rock_bytes[r], ROCK_SHAPES[r].lo, ROCK_SHAPES[r].hi, ROCK_SHAPES[r].uv, 64,
                        ROCK_SHAPES[r].grey_hi, r, &rocks[r]);
}

struct rock_data {
    int16_t model;
    psx_svector at;
    int16_t speed[3];
    int16_t angle[3];
    int16_t scale;
};

// Opaque while young, then fading through the additive pictures.
void draw_rock(const rock_data &d, int32_t c, int32_t fade_from, int32_t fade_frames) {
    build_rocks();
    chunk_model_draw record = {
        &rocks[d.model >= 0 && d.model < ROCKS ? d.model : 0], MESH_OWN_INTENSITY, 0, 0, 0x20, 0};
    if (c < fade_from) {
        psx_bind_texture(9, 4, layer_picture(TRI_OPAQUE));
        psx_bind_texture(11, 4, layer_picture(QUAD_OPAQUE));
    } else {
        record.flags = MESH_OWN_INTENSITY | MESH_SEMI;
        // For a rock with fade_from 10 and fade_frames 5 the shade runs from 0 at count 10 to 3276
        // at count 14. With additive drawing, nearing black means vanishing.
        record.shade = int16_t((c - fade_from) * 4096 / fade_frames);
        psx_bind_texture(9, 1, layer_picture(TRI_ADDITIVE));
        psx_bind_texture(11, 1, layer_picture(QUAD_ADDITIVE));
    }
    // Angles are kept as bytes, 256 to a turn; times 16 makes them the 4096 to a turn that the
    // matrix call takes.
    const psx_svector angles = {int16_t((d.angle[0] & 0xff) * 16),
                                int16_t((d.angle[1] & 0xff) * 16),
                                int16_t((d.angle[2] & 0xff) * 16), 0};
    psx_matrix m{};
    psx_rot_matrix(&angles, &m);
    m.t[0] = d.at.x, m.t[1] = d.at.y, m.t[2] = d.at.z;
    const psx_vector s = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &s);
    psx_comp_matrix(&bristam_view_effect, &m, &m);
    summon_load_matrix(&m);
    psx_set_far_color(0, 0, 0);
    psx_update_transform();
    effect_cursor_cell = draw_chunk_model(&record, &CHUNK_FORM_COMMON);
}

void fx_bristam_rock(int32_t) {
    task_slot &s = fx_running_slot();
    rock_data &d = slot_data<rock_data>(s);
    const int32_t c = s.word1;
    if (c >= 15) {
        fx_end(s);
        return;
    }
    draw_rock(d, c, 10, 5);
    if (fx_paused()) return;
    s.word1++;
    d.at.x = int16_t(d.at.x + d.speed[0]);
    d.at.y = int16_t(d.at.y + d.speed[1]);
    // Ground level is y 0 and heights are negative, so this is the landing: the rock goes at once,
    // even if it has not begun to fade.
    if (d.at.y >= 1) {
        fx_end(s);
        return;
    }
    d.at.z = int16_t(d.at.z + d.speed[2]);
    d.speed[0] = int16_t(d.speed[0] * 3840 >> 12);
    // Drag takes a sixteenth and gravity adds 50, so a rock released at rest falls by 0, 50, 96,
    // then 140 a frame.
    d.speed[1] = int16_t((d.speed[1] * 3840 >> 12) + 50);
    d.speed[2] = int16_t(d.speed[2] * 3840 >> 12);
    d.angle[0] = int16_t((d.angle[0] + 8) & 0xff);
    d.angle[1] = int16_t((d.angle[1] + 16) & 0xff);
    d.angle[2] = int16_t((d.angle[2] + 32) & 0xff);
}

void fx_bristam_thrown_rock(int32_t) {
    task_slot &s = fx_running_slot();
    rock_data &d = slot_data<rock_data>(s);
    const int32_t c = s.word1;
    if (c >= 14) {
        fx_end(s);
        return;
    }
    draw_rock(d, c, 8, 6);
    if (fx_paused()) return;
    s.word1++;
    // Only the height changes, and nothing pulls the rock back: the fixed 30 keeps it climbing
    // while its own speed dies away. A start speed of -400 lifts it 430 in the first frame and 355
    // in the next.
    d.at.y = int16_t(d.at.y + d.speed[1] - 30);
    d.speed[1] = int16_t(d.speed[1] * 3328 >> 12);
    d.angle[0] = int16_t((d.angle[0] + 4) & 0xff);
    d.angle[1] = int16_t((d.angle[1] + 8) & 0xff);
    d.angle[2] = int16_t((d.angle[2] + 21) & 0xff);
}

void angle_bytes(int16_t out[3]) {
    const int32_t bytes = host_rand() & 0xffffff;
    out[0] = int16_t(bytes & 0xff);
    out[1] = int16_t(bytes >> 8 & 0xff);
    out[2] = int16_t(bytes >> 16 & 0xff);
}

// ---- the scorch marks

psx_svector scorch[100][3];

void fx_bristam_scorch(int32_t) {
    task_slot &s = fx_running_slot();
    summon_load_matrix(&bristam_view_effect);
    psx_update_transform();
    for (const auto &t : scorch) {
        int32_t screen = 0, flag = 0;
        psx_rot_average3(&t[0], &t[1], &t[2], &screen, &flag);
        // These flag bits report a depth out of range or an overflow in the perspective divide;
        // such a triangle has no usable screen position and is left out for this frame.
        if (flag & 0x60000) continue;
        uint8_t *p = psx_get_prim_buffer();
        std::memset(p, 0, 32);
        // A packet four words long holding a flat opaque triangle whose colour bytes are zero,
        // that is, black.
        put_le32(p, 0x04000000);
        put_le32(p + 4, 0x20000000);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    }
    effect_cursor_cell = psx_get_prim_buffer();
    if (fx_paused()) return;
    if (++s.word1 >= 41) fx_end(s);
}

} // namespace

void fx_bristam_reset_pit(void) {
    build_pit();
    std::memcpy(pit_bytes, pit_initial, sizeof pit_bytes);
    // The mesh is opened on pit_bytes only once; later calls just refresh the bytes beneath it.
    if (!pit.vertices) mesh_blob_open(pit_bytes, sizeof pit_bytes, "BRISTAM PIT", &pit);
}

psx_svector fx_bristam_pit_vertex(int32_t i) {
    psx_svector v{};
    mesh_get_vertex(&pit, i, &v);
    return v;
}

int32_t fx_bristam_keyframe_depth(int32_t k) {
    return k >= 0 && k < BRISTAM_KEYFRAMES ? KEY_DEPTH[k] : 0;
}

void fx_bristam_grab_ground(void) {
    const int32_t wide = fx_view.scale == 2;
    const int32_t c = bristam_effect_matrix.m[0][0];
    // Builds the inverse of the effect matrix, leaving out its x and y shift. With no turn the
    // inverse shift is -t; with a half turn the two sign changes cancel and it is +t. Only m[0][0]
    // is used for the rotation, so other angles are not covered.
    const int32_t t = bristam_angles.y ? bristam_effect_matrix.t[2] : -bristam_effect_matrix.t[2];
    const psx_matrix to_effect = {{{int16_t(c), 0, 0}, {0, 4096, 0}, {0, 0, int16_t(c)}},
                                  {0, 0, t}};
    static const psx_matrix TOP_DOWN = {{{0, 0, -1536}, {-2048, 0, 0}, {0, 2048, 0}},
                                        {-563, 0, 12288}};
    static psx_matrix grab;
    psx_comp_matrix(&TOP_DOWN, &to_effect, &grab);
    summon_load_matrix(&grab);
    static const int32_t KINDS[4][2] = {{12, 4}, {12, 1}, {4, 4}, {4, 1}};
    for (int32_t i = 0; i < 4; i++) {
        const fx_floor_capture request = {&grab,           fx_view.x,        fx_view.y,
                                          wide ? 192 : 96, wide ? 256 : 128, {0, KINDS[i][0]},
                                          KINDS[i][1]};
        bristam_layers[i] = fx_world.capture_floor(&request);
        if (bristam_layers[i] < 0 && i == 3) return;
    }
}

void fx_bristam_free_layers(void) {
    for (int32_t i : {TRI_OPAQUE, TRI_ADDITIVE, QUAD_OPAQUE, QUAD_ADDITIVE})
        if (bristam_layers[i] >= 0) {
            fx_world.free_layer(bristam_layers[i]);
            // Back to -1, so a repeated call frees nothing twice and layer_picture returns null
            // from here on.
            bristam_layers[i] = -1;
        }
}

void fx_bristam_pit(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    const bool held = fx_paused();
    if (t >= 101) {
        fx_end(s);
        return;
    }
    // The capture waits for the first unpaused call, and nothing is drawn on that call. Counts 1
    // to 40 then morph and draw, and 41 to 100 keep drawing the finished pit.
    if (t == 0) {
        if (!held) {
            fx_bristam_grab_ground();
            s.word1++;
        }
        return;
    }
    // The morph steps only on unpaused calls: a held call repeating the step of its frame
    // would take the deltas again from vertices already blended and creep on.
    if (t <= 40 && !held) {
        // Four steps go to each keyframe: count 5 gives m = 4 and k = 1, so new deltas are taken
        // and a quarter of the way is covered; count 40 completes keyframe 9.
        const int32_t m = t - 1, k = m / 4;
        if (m % 4 == 0) morph_deltas(k);
        morph_blend(k, ((m % 4) + 1) * 4096 / 4);
    }
    draw_pit_model();
    if (!held) s.word1++;
}

void fx_bristam_rock_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 3; i++) {
        rock_data *d = fx_add<rock_data>(fx_bristam_rock);
        if (!d) break;
        d->model = int16_t(host_rand() % 3);
        // Runs from -768 to 2815, which leaves out an eighth of the circle around 3072, the side
        // of lowest z. The same angle sets both place and speed, so rocks fly outward.
        const int32_t e = host_rand() % 3584 - 768;
        // The height is tied to the creature, so the band from which rocks break out, 3001 to 7000
        // above its y, climbs as it rises.
        const int32_t y = host_rand() % 4000 + fx_actors[SUMMON_CREATURE].y - 7000;
        d->at = {int16_t(psx_rcos(e) * 3000 >> 12), int16_t(y),
                 int16_t((psx_rsin(e) * 1500 >> 12) - 500), 0};
        const int32_t l = host_rand() % 70 + 80;
        d->speed[0] = int16_t(l * psx_rcos(e) >> 12);
        d->speed[1] = 0;
        d->speed[2] = int16_t(l * psx_rsin(e) >> 12);
        angle_bytes(d->angle);
        d->scale = int16_t((host_rand() & 0xff) + 80);
    }
    if (++s.word1 >= 50) fx_end(s);
}

void fx_bristam_throw_rocks(void) {
    for (int32_t i = 0; i < 40; i++) {
        rock_data *d = fx_add<rock_data>(fx_bristam_thrown_rock);
        if (!d) break;
        d->model = int16_t(host_rand() % 3);
        const int32_t a = host_rand() & 0xfff;
        const int32_t r = host_rand() % 4500 + 500;
        d->at = {int16_t(r * psx_rsin(a) >> 12), 0, int16_t((r * psx_rcos(a) >> 12) + 5000), 0};
        d->speed[1] = int16_t(-(host_rand() % 600 + 200));
        d->scale = int16_t((host_rand() & 0x1ff) + 80);
        angle_bytes(d->angle);
    }
}

void fx_bristam_start_scorch(void) {
    for (auto &t : scorch) {
        int32_t a = host_rand() & 0xfff;
        const int32_t r = host_rand() % 4500 + 500;
        const int32_t cx = r * psx_rsin(a) >> 12, cz = (r * psx_rcos(a) >> 12) + 5000;
        for (int32_t j = 0; j < 3; j++) {
            // Each step is 0x200 to 0x6ff and two together stay below a full turn of 0x1000, so
            // the three corners on the circle of radius 1000 cannot coincide.
            a += host_rand() % 0x500 + 0x200;
            t[j] = {int16_t(cx + (psx_rsin(a) * 1000 >> 12)), 0,
                    int16_t(cz + (psx_rcos(a) * 1000 >> 12)), 0};
        }
    }
    fx_add_task(fx_bristam_scorch);
}
