// The ground of the second form's summon: the stage's ground grabbed from above into two
// render layers, a ground model of the module's own textured with those pictures, which
// rises twice, shakes and breaks into its faces; sparks and smoke on its rim and rocks
// falling back onto it while it rises.
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/chunk.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/greldon2.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// ---- the ground model: a disc of 243 vertices, 386 textured triangles and 48 textured
// quads in the mesh layout, built once into the module's data.

constexpr int32_t RING = 24, RINGS = 10, RIM_RING = 2;
// The middle, ten rings of 24, and two extra hubs at the end: 1 + 240 + 2 = 243.
constexpr int32_t VERTICES = 1 + RING * RINGS + 2;
// 24 triangles round the middle, 26 round the two hubs and 7 bands of 48 make 386; two outer bands
// of 24 make the quads. Together they are GRELDON2_FRAGMENTS, so a change here must change that
// count too.
constexpr int32_t TRIANGLES = 386, QUADS = 48;
// Vertex header and vertices, triangle header and records, quad header and records, then two empty
// sections: 4 + 1944 + 4 + 6176 + 4 + 960 + 4 + 4.
constexpr int32_t MODEL_BYTES = 4 + VERTICES * 8 + 4 + TRIANGLES * 16 + 4 + QUADS * 20 + 4 + 4;
static_assert(VERTICES == 243 && MODEL_BYTES == 9100);
constexpr uint16_t PAGE_WORD = 0x012c;
// The rings from the middle out (the rim's vertices, 49-72, come third in the block).
constexpr int32_t RING_ORDER[RINGS] = {0, 1, 3, 4, 5, 6, 7, 8, 9, RIM_RING};
// Indexed by a ring's place in the vertex block, not by distance: entry 2 is the rim, the widest.
// RING_ORDER is what sorts them from the middle out.
constexpr int32_t RING_RADIUS[RINGS] = {450, 900, 4150, 1350, 1800, 2250, 2700, 3150, 3600, 3900};

uint8_t model_bytes[MODEL_BYTES];
mesh_blob model;

// Each face alone about its own centre, for the shattering.
struct fragment_face {
    // Room for the larger case, a quad: four vertices of 8 bytes and a record of 20. The mesh
    // points into these two arrays, so a face must not be copied or moved once made.
    uint8_t vertices[32];
    uint8_t record[20];
    mesh_blob mesh;
    psx_svector centre;
};
fragment_face faces[GRELDON2_FRAGMENTS];

// The moving state of one piece; delay is the number of frames it still waits before it flies.
struct fragment_record {
    int16_t delay;
    psx_svector centre;
    int16_t speed[3];
    psx_svector angles;
};
fragment_record fragments[GRELDON2_FRAGMENTS];
// Kept from frame to frame, because step_fragments skips pieces that have flown far enough and
// leaves their matrix as it was.
psx_matrix fragment_matrices[GRELDON2_FRAGMENTS];

// The wrap lets a caller ask for j + 1 at the seam: vertex_of(0, 24) is vertex 1 again. Vertex 0
// is the middle, hence the leading 1.
int32_t vertex_of(int32_t ring, int32_t j) {
    return 1 + ring * RING + (j % RING);
}

// Low byte first, and p moves on, so the order of the calls is the layout of the block.
void put16(uint8_t *&p, int32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(uint32_t(v) >> 8);
    p += 2;
}

// The picture's texel under a ground point: the grab sees the ground from above, a
// quarter of its x across and half its z down, in a picture of 128 x 256 texels.
void uv_of(const psx_svector &v, uint8_t *u, uint8_t *t) {
    // The middle falls on texel (64, 128). The widest reach, 4480, gives 128 across or 256 down,
    // one past the edge, which is why both are clamped.
    const int32_t x = 64 + v.x / 70, y = 128 - v.z / 35;
    *u = uint8_t(x < 0 ? 0 : x > 127 ? 127 : x);
    *t = uint8_t(y < 0 ? 0 : y > 255 ? 255 : y);
}

psx_svector vertex_at(int32_t i) {
    // Reads back what build_model has written, so the vertex block must be complete before a face
    // is put.
    const uint8_t *p = model_bytes + 4 + i * 8;
    return {int16_t(p[0] | p[1] << 8), int16_t(p[2] | p[3] << 8), int16_t(p[4] | p[5] << 8), 0};
}

void put_triangle(uint8_t *&p, int32_t a, int32_t b, int32_t c) {
    uint8_t uv[6];
    const int32_t v[3] = {a, b, c};
    for (int32_t k = 0; k < 3; k++)
        uv_of(vertex_at(v[k]), &uv[2 * k], &uv[2 * k + 1]);
    // A face names its vertices by byte offset, 8 to a vertex, and make_face divides by 8 to get
    // the index back. The record is 16 bytes long.
    put16(p, a * 8), put16(p, b * 8), put16(p, c * 8), put16(p, 128);
    *p++ = uv[0], *p++ = uv[1], put16(p, 0);
    *p++ = uv[2], *p++ = uv[3], *p++ = uv[4], *p++ = uv[5];
}

void put_quad(uint8_t *&p, int32_t a, int32_t b, int32_t c, int32_t d) {
    uint8_t uv[8];
    const int32_t v[4] = {a, b, c, d};
    for (int32_t k = 0; k < 4; k++)
        uv_of(vertex_at(v[k]), &uv[2 * k], &uv[2 * k + 1]);
    // The corners go in strip order, two on the inner ring and then two on the outer, not round
    // the edge. Unlike in a triangle, the grey word comes last, which makes 20 bytes.
    put16(p, a * 8), put16(p, b * 8), put16(p, c * 8), put16(p, d * 8);
    *p++ = uv[0], *p++ = uv[1], put16(p, 0);
    for (int32_t k = 2; k < 8; k++)
        *p++ = uv[k];
    put16(p, 128);
}

// A face's own mesh: its vertices less their centre (truncating per axis), one record.
void make_face(int32_t index, int32_t section, const uint8_t *record) {
    fragment_face &f = faces[index];
    // Section 0 holds the triangles, section 1 the quads.
    const int32_t n = section == 0 ? 3 : 4;
    const int32_t size = section == 0 ? 16 : 20;
    std::memcpy(f.record, record, size_t(size));
    psx_svector v[4];
    int32_t sum[3] = {};
    for (int32_t k = 0; k < n; k++) {
        const int32_t ref = int16_t(record[2 * k] | record[2 * k + 1] << 8);
        v[k] = vertex_at(ref / 8);
        sum[0] += v[k].x, sum[1] += v[k].y, sum[2] += v[k].z;
        // The copied record must point into the face's own short vertex list, so its offsets
        // become 0, 8, 16 and, for a quad, 24.
        f.record[2 * k] = uint8_t(k * 8), f.record[2 * k + 1] = 0;
    }
    // Taking the centre out lets a piece spin about itself; init_fragments puts the centre back as
    // its starting place.
    f.centre = {int16_t(sum[0] / n), int16_t(sum[1] / n), int16_t(sum[2] / n), 0};
    std::memset(f.vertices, 0, sizeof f.vertices);
    for (int32_t k = 0; k < n; k++) {
        uint8_t *p = f.vertices + 8 * k;
        put16(p, v[k].x - f.centre.x), put16(p, v[k].y - f.centre.y);
        put16(p, v[k].z - f.centre.z);
    }
    f.mesh = {};
    f.mesh.vertices = f.vertices;
    f.mesh.vertex_bytes = n * 8;
    f.mesh.sections[section] = {f.record, 1, PAGE_WORD};
    // The whole model carries the page word in its triangle header alone, so a quad's mesh needs
    // it in section 0 too, though that section is empty.
    f.mesh.sections[0].word = PAGE_WORD;
}

void build_model(void) {
    // The sparks ask for rim points before the ground task starts, so whichever caller comes first
    // builds the model and the rest return here.
    if (model.vertices) return;
    uint8_t *p = model_bytes;
    put16(p, VERTICES * 8), put16(p, 0);
    // Most of the disc lies just above the floor; the rim wavers between 4150 and 4480.
    put16(p, 0), put16(p, -4), put16(p, 0), put16(p, 0);
    for (int32_t ring = 0; ring < RINGS; ring++)
        for (int32_t j = 0; j < RING; j++) {
            // Vertex 0 points along z, vertex 6 along x. 4096 / 24 is cut to whole units, so
            // vertex 1 stands at 170.
            const int32_t a = j * 4096 / RING;
            // The rim's wavering is a fixed pattern, the same in every play: j = 1 adds 137, j = 3
            // adds 411 % 331 = 80.
            const int32_t r =
                ring == RIM_RING ? RING_RADIUS[ring] + (j * 137 % 331) : RING_RADIUS[ring];
            put16(p, psx_rsin(a) * r >> 12), put16(p, -4), put16(p, psx_rcos(a) * r >> 12);
            put16(p, 0);
        }
    // Two more hubs beside the middle, whose fans lie over the middle's: more, smaller
    // pieces break off the centre.
    put16(p, -225), put16(p, -4), put16(p, 0), put16(p, 0);
    put16(p, 225), put16(p, -4), put16(p, 0), put16(p, 0);
    put16(p, TRIANGLES), put16(p, PAGE_WORD);
    for (int32_t j = 0; j < RING; j++)
        put_triangle(p, 0, vertex_of(0, j), vertex_of(0, j + 1));
    // Each hub spans 13 steps, a little over half the ring: the first from ring vertex 6 to 19,
    // the second from 18 past the seam to 7, so the two fans overlap slightly at both ends.
    for (int32_t j = 0; j < 13; j++) {
        put_triangle(p, VERTICES - 2, vertex_of(0, j + 6), vertex_of(0, j + 7));
        put_triangle(p, VERTICES - 1, vertex_of(0, j + 18), vertex_of(0, j + 19));
    }
    // Bands between the rings: triangle pairs, the outer two as quads.
    for (int32_t b = 0; b < RINGS - 3; b++)
        for (int32_t j = 0; j < RING; j++) {
            // Band 1 joins rings 1 and 3, radius 900 to 1350, stepping over the rim's place in the
            // block.
            const int32_t i0 = RING_ORDER[b], i1 = RING_ORDER[b + 1];
            put_triangle(p, vertex_of(i0, j), vertex_of(i1, j), vertex_of(i0, j + 1));
            put_triangle(p, vertex_of(i0, j + 1), vertex_of(i1, j), vertex_of(i1, j + 1));
        }
    put16(p, QUADS), put16(p, 0);
    for (int32_t b = RINGS - 3; b < RINGS - 1; b++)
        for (int32_t j = 0; j < RING; j++) {
            const int32_t i0 = RING_ORDER[b], i1 = RING_ORDER[b + 1];
            put_quad(p, vertex_of(i0, j), vertex_of(i0, j + 1), vertex_of(i1, j),
                     vertex_of(i1, j + 1));
        }
    // The two empty sections that close the layout.
    put16(p, 0), put16(p, 0), put16(p, 0), put16(p, 0);
    mesh_blob_open(model_bytes, sizeof model_bytes, "GRELDON2 GROUND", &model);
    // Runs on from the triangles into the quads, so faces 0 to 385 are triangles and 386 to 433
    // quads, in step with fragments and fragment_matrices.
    int32_t index = 0;
    for (int32_t section = 0; section < 2; section++) {
        const mesh_section &s = model.sections[section];
        for (int32_t k = 0; k < s.count; k++)
            make_face(index++, section, s.records + k * MESH_RECORD_SIZE[section]);
    }
}

// The ground's drawer culls no face; each face's grey comes from the model, cued by the
// record's fade toward the far colour.
chunk_model_draw ground_record = {&model, MESH_OWN_INTENSITY, 0, 0, 0x20, 0};

// ---- the grab

// Effect space seen from above: a quarter of x across, minus half of z down.
const psx_matrix TOP_DOWN = {{{1024, 0, 0}, {0, 0, -2048}, {0, 1024, 0}}, {0, 0, 8192}};

// Called before both the whole ground and its pieces are drawn. A layer that could not be grabbed
// is bound as null, so no earlier texture stays in its place.
void bind_layers(void) {
    prim_batch *quad =
        greldon2.layers[0] >= 0 ? fx_world.layer_object(greldon2.layers[0]) : nullptr;
    prim_batch *tri = greldon2.layers[1] >= 0 ? fx_world.layer_object(greldon2.layers[1]) : nullptr;
    psx_bind_texture(9, 4, tri);
    psx_bind_texture(9, 1, tri);
    psx_bind_texture(11, 4, quad);
    psx_bind_texture(11, 1, quad);
}

void create_layers(const psx_matrix &m, int32_t width, int32_t height) {
    summon_load_matrix(&m);
    // The quad layer first, then the triangle layer: a failed first one does not stop the
    // second.
    static const int32_t BATCH_KINDS[2] = {12, 4}; // textured quads, textured triangles
    for (int32_t i = 0; i < 2; i++) {
        const fx_floor_capture request = {&m,     fx_view.x,           fx_view.y, width,
                                          height, {0, BATCH_KINDS[i]}, 4};
        // A failed grab leaves a negative number here, which bind_layers and finish both read as
        // no layer.
        greldon2.layers[i] = fx_world.capture_floor(&request);
        if (greldon2.layers[i] < 0 && i == 1) return;
    }
}

// ---- the fragments

void init_fragments(void) {
    for (int32_t i = 0; i < GRELDON2_FRAGMENTS; i++) {
        fragment_record &f = fragments[i];
        const psx_svector c = faces[i].centre;
        f.centre = c;
        // The break runs across the disc along z: a piece at z -4400 goes at once, one at 0 waits
        // 22 frames and one at 4400 waits 44.
        f.delay = int16_t((c.z + 4500) * 45 / 9000);
        // Between an eighth and nearly three sixteenths of the offset, so pieces fly outward
        // faster the farther they lie from the middle. Measuring y from 1000 below gives each an
        // upward start of 126 to 189.
        const int32_t a = (host_rand() & 255) + 512;
        f.speed[0] = int16_t(a * c.x >> 12);
        f.speed[1] = int16_t(a * (c.y - 1000) >> 12);
        f.speed[2] = int16_t(host_rand() % 100);
        f.angles = {};
    }
}

// Moves the pieces only when not paused, but still remakes the matrices of those in play, so they
// follow the camera during a pause. A waiting piece is placed at its own centre and moves with the
// parent as part of the unbroken ground.
void step_fragments(const psx_matrix &parent) {
    const int32_t paused = fx_paused();
    for (int32_t i = 0; i < GRELDON2_FRAGMENTS; i++) {
        fragment_record &f = fragments[i];
        psx_matrix &m = fragment_matrices[i];
        if (!paused) {
            if (f.delay > 0) {
                f.delay--;
            } else if (f.centre.z >= 25000) {
                // Far enough: the face shrinks to a point.
                std::memset(m.m, 0, sizeof m.m);
                // The piece stays in the table with its zero matrix; later frames come back to
                // this branch.
                continue;
            } else {
                f.centre.x = int16_t(f.centre.x + f.speed[0]);
                f.centre.y = int16_t(f.centre.y + f.speed[1]);
                f.centre.z = int16_t(f.centre.z + f.speed[2]);
                // The sideways and upward speeds lose 1/32 a frame and die away. The z speed also
                // gains 50, which levels off near 1600, so a piece stopped at 25000 cannot run
                // past 16 bits.
                f.speed[0] = int16_t(f.speed[0] * 31 >> 5);
                f.speed[1] = int16_t(f.speed[1] * 31 >> 5);
                f.speed[2] = int16_t((f.speed[2] * 31 >> 5) + 50);
                // At 4096 to the turn the quickest spin goes round in under four frames. Overflow
                // does no harm, since 65536 is sixteen whole turns.
                f.angles.x = int16_t(f.angles.x + 18);
                f.angles.y = int16_t(f.angles.y + 564);
                f.angles.z = int16_t(f.angles.z + 1110);
            }
        } else if (f.delay <= 0 && f.centre.z >= 25000) {
            continue;
        }
        psx_matrix own;
        psx_rot_matrix_yxz(&f.angles, &own);
        own.t[0] = f.centre.x, own.t[1] = f.centre.y, own.t[2] = f.centre.z;
        psx_comp_matrix(&parent, &own, &m);
    }
}

// Each piece is a model of its own with its own matrix. It borrows the ground's flags but not its
// shade, which belongs to the rise.
void draw_fragments(void) {
    psx_set_far_color(0, 0, 0);
    for (int32_t i = 0; i < GRELDON2_FRAGMENTS; i++) {
        summon_load_matrix(&fragment_matrices[i]);
        psx_update_transform();
        const chunk_model_draw one = {&faces[i].mesh, ground_record.flags, 0, 0, 0x20, 0};
        effect_cursor_cell = draw_chunk_model(&one, &CHUNK_FORM_COMMON);
    }
}

// ---- sparks, smoke and rocks

effect_sprite_draw spark_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 512, nullptr};
effect_model_draw rock_record = {nullptr, 0x80, 0, 0, 0x20, 0};
// Shared scratch: each spark or smoke puff refills it just before drawing and keeps nothing in it
// between frames.
psx_matrix point_matrix;

// Sparks and smoke share this record; birth is the spawner's frame and only sparks use it.
struct spark_data {
    psx_svector position;
    int16_t birth;
    int16_t scale;
};

struct rock_data {
    psx_svector position;
    int16_t speed[3];
    int16_t kind;
    uint8_t angles[3];
    uint8_t pad;
    int16_t scale;
    int16_t base_fade;
};

// Lives in the task's slot and marks the pieces as already thrown.
struct ground_data {
    int16_t fragments_ready;
};

void fx_greldon2_spark(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    render_object *set = greldon2.set;
    spark_record.table =
        static_cast<spt_record *>(render_object_get_sprite(GRELDON2_ROW_SPARK, set));
    spark_record.page_batch = render_object_get_batch(GRELDON2_ROW_SPARK, set);
    // Pulled 1000 toward the eye, so the spark is not buried in the ground it sits on.
    fx_greldon2_point_matrix(d.position, d.scale, -1000, &point_matrix);
    if (point_matrix.t[2] > 0) {
        spark_record.frame = uint16_t(s.word1);
        effect_cursor_cell = static_cast<uint8_t *>(
            draw_effect_sprite(&spark_record, nullptr, 0, effect_cursor_cell));
    }
    // The slot may already be given up after the advance, so it must not be ended a second time.
    if (!fx_sprite_advance(s, spark_record.table) || s.word0 == -1) return;
    // All sparks go out with the first rise at frame 45: one born at 30 has at most 15 frames.
    if (d.birth + s.word1 >= 45) fx_end(s);
}

void fx_greldon2_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    smoke_record.table =
        static_cast<spt_record *>(render_object_get_sprite(GRELDON2_ROW_SMOKE, greldon2.set));
    // The cells come from the module's set, but the texture is a common one.
    smoke_record.page_batch = fx_world.common_texture(1);
    fx_greldon2_point_matrix(d.position, d.scale, 0, &point_matrix);
    // Every cell takes the record's palette, not its own.
    smoke_record.frame = uint16_t(s.word1 | 0x8000);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&smoke_record, nullptr, 0, effect_cursor_cell));
    fx_sprite_advance(s, smoke_record.table);
}

void fx_greldon2_rock(int32_t) {
    task_slot &s = fx_running_slot();
    rock_data &d = slot_data<rock_data>(s);
    const int32_t f = s.word1;
    if (f >= 25) {
        fx_end(s);
        return;
    }
    int32_t fade = 0;
    if (f < 20) {
        rock_record.model = render_object_get_model(GRELDON2_ROCK_ROWS[d.kind], greldon2.set);
        rock_record.mirror = 128;
    } else {
        rock_record.model =
            render_object_get_model(GRELDON2_ROCK_FADING_ROWS[d.kind], greldon2.set);
        rock_record.mirror = 136;
        // Over the last five frames: 0 at frame 20, 3276 at 24.
        fade = (f - 20) * 4096 / 5;
    }
    // Joins the two fades by multiplying what each leaves visible, so the sum cannot pass 4096.
    // With a base of 512, a fade of 0 becomes 512 and 3276 becomes 3379.
    if (d.base_fade) fade = 4096 - ((4096 - fade) * (4096 - d.base_fade) >> 12);
    rock_record.fade = int16_t(fade);
    const psx_svector angles = {d.angles[0], d.angles[1], d.angles[2], 0};
    psx_matrix own, m;
    psx_rot_matrix_yxz(&angles, &own);
    own.t[0] = d.position.x, own.t[1] = d.position.y, own.t[2] = d.position.z;
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&own, &scale);
    psx_comp_matrix(&greldon2.view_effect, &own, &m);
    summon_load_matrix(&m);
    psx_set_far_color(0, 0, 0);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&rock_record, nullptr, 0, effect_cursor_cell));
    // Drawn before this test, so a paused rock stays on the screen.
    if (fx_paused()) return;
    s.word1++;
    d.position.x = int16_t(d.position.x + d.speed[0]);
    d.position.y = int16_t(d.position.y + d.speed[1]);
    // Negative y is up, so this is a rock still in the air; it gains 50 of fall speed a frame.
    if (d.position.y < 1) {
        d.position.z = int16_t(d.position.z + d.speed[2]);
        d.speed[1] = int16_t(d.speed[1] + 50);
        d.angles[0] = uint8_t(d.angles[0] + 8);
        d.angles[1] = uint8_t(d.angles[1] + 32);
        d.angles[2] = uint8_t(d.angles[2] + 48);
    } else {
        // On the ground.
        fx_end(s);
    }
}

} // namespace

psx_svector fx_greldon2_rim_vertex(int32_t i) {
    build_model();
    return vertex_at(vertex_of(RIM_RING, i));
}

// A point on the straight edge between two neighbouring rim vertices, mixed by b in 4096ths. It is
// taken from the model as built, so sparks and smoke stay at floor level while the ground climbs
// away.
void fx_greldon2_rim_point(psx_svector *out) {
    const int32_t a = host_rand() % 24;
    const int32_t b = host_rand() & 0xfff;
    const psx_svector p = fx_greldon2_rim_vertex(a), q = fx_greldon2_rim_vertex((a + 1) % 24);
    out->x = int16_t((b * p.x + (4096 - b) * q.x) >> 12);
    out->y = int16_t((b * p.y + (4096 - b) * q.y) >> 12);
    out->z = int16_t((b * p.z + (4096 - b) * q.z) >> 12);
    out->pad = 0;
}

void fx_greldon2_point_matrix(const psx_svector &point, int32_t scale, int32_t push,
                              psx_matrix *out) {
    summon_point_matrix(&greldon2.view_effect, &point.x, int16_t(scale), out);
    if (push) {
        // Moving along the ray from the eye changes the depth but keeps the point at the same
        // place on the screen. With t (0, 0, 8000), a push of -1000 gives 7000.
        const psx_vector t = {out->t[0], out->t[1], out->t[2]};
        psx_vector n;
        psx_vector_normal(&t, &n);
        out->t[0] += n.x * push >> 12;
        out->t[1] += n.y * push >> 12;
        out->t[2] += n.z * push >> 12;
        // The matrix was changed after it was made current, so it has to be loaded again.
        summon_load_matrix(out);
    }
}

void fx_greldon2_grab_ground(void) {
    const int32_t wide = fx_view.scale == 2;
    // Back from the effect frame to the battle's.
    const int32_t c = greldon2.effect.m[0][0];
    const int32_t t = greldon2.angles.y ? greldon2.effect.t[2] : -greldon2.effect.t[2];
    const psx_matrix to_effect = {{{int16_t(c), 0, 0}, {0, 4096, 0}, {0, 0, int16_t(c)}},
                                  {0, 0, t}};
    psx_matrix grab;
    psx_comp_matrix(&TOP_DOWN, &to_effect, &grab);
    // The grab is twice as large each way when the view is drawn at scale 2.
    create_layers(grab, wide ? 128 : 64, wide ? 256 : 128);
}

void fx_greldon2_ground(int32_t) {
    task_slot &s = fx_running_slot();
    ground_data &d = slot_data<ground_data>(s);
    build_model();
    const int32_t f = s.word1;
    const int32_t paused = fx_paused();
    psx_matrix m;
    // The placement record is packed: its translation is written in place, never through
    // a pointer.
    psx_matrix &g = greldon2.ground;
    // Whole ground up to 464, pieces for the next 75 frames, then the end.
    if (f < 465) {
        if (f < 45) {
            const int32_t l = stage_fade_level;
            // Starts at the stage's own fade level, so the model takes over without a jump in
            // brightness, and falls to 0 over the first rise: from 2048 it is 1047 at frame 22.
            ground_record.shade = int16_t(l + ((-l * (f * 4096 / 45)) >> 12));
            if (!paused) g.t[1] -= 111;
        } else if (f < 145) {
            // The second climb starts again from 0 and reaches -20000 after 100 frames.
            if (f == 45) g.t[1] = 0, ground_record.shade = 0;
            if (!paused) g.t[1] -= 200;
        } else {
            const int32_t r = f - 145;
            if (r == 0) g.t[1] = 0;
            // Trembles 30 to either side for the last 45 frames before it breaks.
            if (r >= 275) g.t[0] = r & 1 ? 30 : -30;
        }
        psx_comp_matrix(&greldon2.view_effect, &greldon2.ground, &m);
        summon_load_matrix(&m);
        psx_set_far_color(stage_colour[0], stage_colour[1], stage_colour[2]);
        psx_update_transform();
        bind_layers();
        effect_cursor_cell = draw_chunk_model(&ground_record, &CHUNK_FORM_COMMON);
    } else {
        const int32_t r = f - 465;
        if (r >= 75) {
            fx_end(s);
            return;
        }
        // Set up once: a pause at this frame must not throw the pieces again.
        if (r == 0 && !d.fragments_ready) {
            init_fragments();
            d.fragments_ready = 1;
        }
        psx_matrix parent;
        // For 30 frames the broken ground tips, sinks and shakes near the floor, while its pieces
        // leave it one by one.
        if (r < 30) {
            const int32_t u = r * 4096 / 30;
            const psx_svector a = {int16_t(u * -64 >> 12), 0, int16_t(u * 128 >> 12), 0};
            psx_matrix own;
            psx_rot_matrix_yxz(&a, &own);
            own.t[0] = r & 1 ? 50 : -50, own.t[1] = 30 * r, own.t[2] = 30 * r;
            psx_comp_matrix(&greldon2.view_effect, &own, &parent);
        } else {
            // Then the same pieces go on at a sixteenth of the size, high in the sky. The point, x
            // -5000 and y -20000, matches where the tossed enemies begin their slanting fall.
            if (r == 30)
                greldon2.ground = {{{256, 0, 0}, {0, 256, 0}, {0, 0, 256}}, {-5000, -20000, 0}};
            psx_comp_matrix(&greldon2.view_effect, &greldon2.ground, &parent);
        }
        step_fragments(parent);
        bind_layers();
        draw_fragments();
    }
    if (!paused) s.word1++;
}

void fx_greldon2_spark_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 45) {
        fx_end(s);
        return;
    }
    // A rate in 256ths of a spark. The next line adds a changing remainder, so a rate below 256
    // gives a spark on some frames and none on others: frame 0 has 128 and gives none, frame 10
    // has 192 + 128 = 320 and gives one. From frame 20 it is one each frame.
    int32_t n = f < 20 ? ((f * 4096 / 20) * 128 >> 12) + 128 : 256;
    n += (n * f) & 255;
    for (int32_t k = 0; k < n >> 8; k++) {
        spark_data *d = fx_add<spark_data>(fx_greldon2_spark);
        if (!d) break;
        d->birth = int16_t(f);
        fx_greldon2_rim_point(&d->position);
        d->scale = int16_t((host_rand() & 0xfff) + 0x3000);
    }
    s.word1++;
}

void fx_greldon2_smoke_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    for (int32_t k = 0; k < 4; k++) {
        spark_data *d = fx_add<spark_data>(fx_greldon2_smoke);
        if (!d) break;
        fx_greldon2_rim_point(&d->position);
        // At most 0x7fff, the largest value the 16-bit scale can hold.
        d->scale = int16_t(host_rand() % 0x3000 + 0x5000);
    }
    // Four puffs on each of four frames, sixteen at the most.
    if (++s.word1 >= 4) fx_end(s);
}

void fx_greldon2_rock_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 120) {
        fx_end(s);
        return;
    }
    int32_t h = 0, count = 0, base_fade = 0;
    // Five rocks a frame during the first 25 frames, none until 45, then one a frame, already
    // slightly faded. The height h repeats the ground's own steps of 111 and 200 a frame, so both
    // must change together.
    if (f < 25) {
        h = -111 * f, count = 5;
    } else if (f >= 45) {
        h = (f - 45) * -200, count = 1, base_fade = 512;
    }
    for (int32_t k = 0; k < count; k++) {
        rock_data *d = fx_add<rock_data>(fx_greldon2_rock);
        if (!d) break;
        d->kind = int16_t(host_rand() % 3);
        const int32_t a = host_rand() & 0xfff;
        const int32_t px = psx_rsin(a) * 4000 >> 12, pz = psx_rcos(a) * 4000 >> 12;
        const int32_t m = host_rand() & 0xfff;
        // Spreads the rocks over a cone hanging under the disc: m near 4096 is its edge, 4000 out
        // at height h, and m = 0 its tip, 4000 below. A rock that starts at or under the floor is
        // drawn once and ended by its own task.
        d->position = {int16_t(m * px >> 12), int16_t(h + ((4096 - m) * 4000 >> 12)),
                       int16_t(m * pz >> 12), 0};
        const int32_t o = host_rand() % 100;
        d->speed[0] = int16_t(o * psx_rsin(m) >> 12);
        d->speed[1] = 0;
        d->speed[2] = int16_t(o * psx_rcos(m) >> 12);
        // Between a sixteenth and an eighth of the model's size.
        d->scale = int16_t((host_rand() & 255) + 256);
        const uint32_t bytes = uint32_t(host_rand());
        d->angles[0] = uint8_t(bytes), d->angles[1] = uint8_t(bytes >> 8);
        d->angles[2] = uint8_t(bytes >> 16);
        d->base_fade = int16_t(base_fade);
    }
    s.word1++;
}
