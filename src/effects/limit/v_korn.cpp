// The timeline lives 100 runs: the force burst from run 54, the dome, rings, spirals and
// sparks from run 60, the strike at run 80. The dome lives 20 runs and the shatter 20
// after it.
#include "effects/limit/v_korn.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/frame/mesh.h"
#include "effects/limit/key_shape.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *v_korn_handle;
uint16_t v_korn_mask;
int32_t v_korn_morph;
psx_svector v_korn_last, v_korn_motion;
psx_svector v_korn_piece_velocity[V_KORN_PIECES];
psx_svector v_korn_piece_offset[V_KORN_PIECES];
psx_svector v_korn_dome1_a[V_KORN_DOME_VERTICES], v_korn_dome1_b[V_KORN_DOME_VERTICES];
psx_svector v_korn_dome3_a[V_KORN_DOME_VERTICES], v_korn_dome3_b[V_KORN_DOME_VERTICES];

namespace {

constexpr int32_t ROW_FORCE = 0, ROW_SPIRAL = 1, ROW_GLOW = 2, ROW_DOME1 = 5, ROW_DOME3 = 6,
                  ROW_DOME5 = 7, ROW_SPARK = 8, ROW_FLARE = 9;
constexpr int32_t v_korn_ring_rows[2] = {3, 4};
constexpr int16_t v_korn_ring_heights[3] = {-600, -400, -800};
constexpr int32_t MORPH_STEPS = 20;
constexpr int32_t RISE_SOUND = 48, FORCE_SOUND = 212, DOME_SOUND = 152, STRIKE_SOUND = 250;
constexpr int32_t FORCE_JOINT_ENTRY = 7;

struct main_data {
    psx_svector point; // words 2-4: P
    // The padding keeps actor at slot word 15: point with its fourth element covers words 2 to 5
    // and these nine cover 6 to 14.
    int16_t pad[9];
    int16_t actor; // 15
};
struct actor_data {
    psx_svector position; // words 2-4
    int16_t pad[9];
    int16_t actor; // 15
};
struct sprite_data {
    psx_svector position; // words 2-4
    psx_svector velocity; // 6-8
};
struct ring_data {
    psx_svector position; // words 2-4
    int16_t pad[7];
    int16_t kind; // 13
};
struct spiral_data {
    psx_svector position; // words 2-4
    int16_t tilt;         // 6
    int16_t turn;         // 7
    int16_t pad[2];
    int16_t step; // 10
    int16_t pad2;
    int16_t stretch; // 12
    int16_t sign;    // 13
};

effect_sprite_draw v_korn_flare_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw v_korn_spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw v_korn_ring_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw v_korn_spiral_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw v_korn_dome_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw v_korn_force_model = {nullptr, 0, 0, 0, 0, 0};
psx_vector v_korn_spiral_scale = {6000, 0, 24576};
mesh_draw v_korn_shatter_record = {nullptr, MESH_SEMI | MESH_OWN_INTENSITY, 0, 0, 0x20, 0};
void *v_korn_cursor;
psx_matrix v_korn_work;

// The dome's loose triangles: a top point and six rings of 16 (97 vertices and one spare)
// joined into 176 textured triangles of the first section.
constexpr int32_t MESH_VERTICES = 98, RINGS = 6, SEGMENTS = 16;
// Vertex byte count, 98 vertices of 8 bytes, section header, 176 records of 16 and three empty
// sections: 4 + 784 + 4 + 2816 + 12 = 3620. It must equal what build_mesh writes.
constexpr int32_t MESH_BYTES = 4 + MESH_VERTICES * 8 + 4 + V_KORN_PIECES * 16 + 3 * 4;
uint8_t v_korn_mesh_bytes[MESH_BYTES];
mesh_blob v_korn_mesh;

// seg wraps, so that the last triangle of a ring closes on its first vertex: ring 1, seg 16 gives
// 1 + 16 + 0 = 17, the same as seg 0.
int32_t ring_vertex(int32_t ring, int32_t seg) {
    return ring < 0 ? 0 : 1 + ring * SEGMENTS + (seg % SEGMENTS);
}

// Writes the dome as a little-endian mesh image, vertices first and then the sections, and opens
// it into v_korn_mesh. Once that has its vertices, later calls return at once. Shape entry 0 is
// the top, 1 to 96 are the rings and 97 stays zero.
void build_mesh(void) {
    if (v_korn_mesh.vertices) return;
    psx_svector shape[MESH_VERTICES] = {};
    key_shape_dome(shape + 1, RINGS * SEGMENTS, 250, 250);
    shape[0] = {0, -250, 0, 0};
    uint8_t *p = v_korn_mesh_bytes;
    put_le32(p, MESH_VERTICES * 8);
    p += 4;
    for (const psx_svector &v : shape) {
        put_le16(p, uint16_t(v.x)), put_le16(p + 2, uint16_t(v.y));
        put_le16(p + 4, uint16_t(v.z)), put_le16(p + 6, 0);
        p += 8;
    }
    put_le16(p, V_KORN_PIECES), put_le16(p + 2, 0x2f);
    p += 4;
    auto face = [&](int32_t a, int32_t b, int32_t c, int32_t ring, int32_t seg) {
        std::memset(p, 0, 16);
        // Vertices are stored as byte offsets, eight bytes apiece, which fx_v_korn_draw_shatter
        // divides by 8 again.
        put_le16(p, uint16_t(a * 8)), put_le16(p + 2, uint16_t(b * 8)),
            put_le16(p + 4, uint16_t(c * 8));
        p[6] = 128;
        // Each segment takes a 16 by 40 texel tile; the largest values, 15 * 16 + 15 = 255 and 5 *
        // 40 + 39 = 239, still fit a byte.
        p[8] = uint8_t(seg * 16), p[9] = uint8_t(ring * 40);
        p[12] = uint8_t(seg * 16 + 15), p[13] = uint8_t(ring * 40);
        p[14] = uint8_t(seg * 16), p[15] = uint8_t(ring * 40 + 39);
        p += 16;
    };
    // The cap is a fan of 16 triangles from the top; each of the five bands below has 16
    // four-sided cells cut along b-c into two. That makes 16 + 5 * 32 = 176, the count already
    // written in the section header.
    for (int32_t seg = 0; seg < SEGMENTS; seg++)
        face(0, ring_vertex(0, seg), ring_vertex(0, seg + 1), 0, seg);
    for (int32_t ring = 1; ring < RINGS; ring++)
        for (int32_t seg = 0; seg < SEGMENTS; seg++) {
            const int32_t a = ring_vertex(ring - 1, seg), b = ring_vertex(ring - 1, seg + 1);
            const int32_t c = ring_vertex(ring, seg), d = ring_vertex(ring, seg + 1);
            face(a, c, b, ring, seg);
            face(b, c, d, ring, seg);
        }
    std::memset(p, 0, 12); // the other three sections are empty
    mesh_blob_open(v_korn_mesh_bytes, MESH_BYTES, "V_KORN SHATTER", &v_korn_mesh);
}

void make_shapes(void) {
    if (v_korn_dome1_b[0].y) return;
    key_shape_dome(v_korn_dome1_a, V_KORN_DOME_VERTICES, 120, 20);
    key_shape_dome(v_korn_dome1_b, V_KORN_DOME_VERTICES, 250, 250);
    key_shape_dome(v_korn_dome3_a, V_KORN_DOME_VERTICES, 100, 10);
    key_shape_dome(v_korn_dome3_b, V_KORN_DOME_VERTICES, 230, 280);
}

// Writes the blend for v_korn_morph into the two loaded dome models themselves, so the module must
// be loaded and make_shapes run first.
void reshape(void) {
    key_shape_morph(render_object_get_model(ROW_DOME1, v_korn_handle), v_korn_dome1_a,
                    v_korn_dome1_b, V_KORN_DOME_VERTICES, v_korn_morph, MORPH_STEPS);
    key_shape_morph(render_object_get_model(ROW_DOME3, v_korn_handle), v_korn_dome3_a,
                    v_korn_dome3_b, V_KORN_DOME_VERTICES, v_korn_morph, MORPH_STEPS);
}

psx_matrix scaled_at(int32_t scale, const psx_svector &at) {
    psx_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(scale);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    return m;
}

// local null: the matrix is already current.
void draw_model(effect_model_draw &record, int32_t row, const psx_matrix *local) {
    if (local) fx_local_current(local, &v_korn_work);
    psx_set_far_color(0, 0, 0);
    record.model = render_object_get_model(row, v_korn_handle);
    v_korn_cursor = draw_effect_model(&record, nullptr, 12, v_korn_cursor);
}

void move(psx_svector &p, const psx_svector &v) {
    p.x = int16_t(p.x + v.x), p.y = int16_t(p.y + v.y), p.z = int16_t(p.z + v.z);
}

void sprite_task(effect_sprite_draw &sprite, int32_t row, bool moves) {
    task_slot &s = fx_running_slot();
    sprite_data &d = slot_data<sprite_data>(s);
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, v_korn_handle));
    sprite.table = table;
    sprite.page_batch = render_object_get_batch(row, v_korn_handle);
    sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, 8192, 0);
    v_korn_cursor = draw_effect_sprite(&sprite, nullptr, 12, v_korn_cursor);
    if (moves && !fx_paused()) move(d.position, d.velocity);
    fx_sprite_advance(s, table);
}

void fx_v_korn_flare(int32_t) {
    sprite_task(v_korn_flare_sprite, ROW_FLARE, false);
}

void fx_v_korn_spark(int32_t) {
    sprite_task(v_korn_spark_sprite, ROW_SPARK, true);
}

void fx_v_korn_force(int32_t) {
    task_slot &s = fx_running_slot();
    actor_data &d = slot_data<actor_data>(s);
    // Read anew on each run so the burst follows the actor's joint while it moves.
    actor_joint_position(d.actor, fx_world.actor_joint(d.actor, FORCE_JOINT_ENTRY), &d.position);
    psx_matrix look{}, up{}, local{};
    look_matrix(&v_korn_motion, &look);
    const psx_svector quarter = {1024, 0, 0, 0};
    psx_rot_matrix_yxz(&quarter, &up);
    psx_mul_matrix0(&look, &up, &local);
    fx_turned_current(&local, 8192, &d.position, &v_korn_work);
    draw_model(v_korn_force_model, ROW_FORCE, nullptr);
    fx_draw_advance(s, 6);
}

void fx_v_korn_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const ring_data &d = slot_data<ring_data>(s);
    // All rings share one model record, so the fade must be set before each draw. A new ring has
    // scale 0 and grows by 1200 a run while its fade rises by 200.
    v_korn_ring_model.fade = int16_t(s.word1 * 200);
    const psx_matrix local = scaled_at(s.word1 * 1200, d.position);
    draw_model(v_korn_ring_model, v_korn_ring_rows[d.kind], &local);
    fx_draw_advance(s, 20);
}

void fx_v_korn_spiral(int32_t) {
    task_slot &s = fx_running_slot();
    spiral_data &d = slot_data<spiral_data>(s);
    const int32_t c = s.word1;
    // The fade starts at count 20 without a jump: 20 * 200 - 4000 = 0, then 200 more each run up
    // to 3800 at 39.
    v_korn_spiral_model.fade = int16_t(c >= 20 ? c * 200 - 4000 : 0);
    // The tilt sways through a full sine in 8 runs, since 512 is an eighth of a turn, and the
    // shift by 6 cuts the peak of 4096 to 64. sign makes the two groups sway opposite ways.
    const psx_svector angles = {int16_t(d.tilt + d.sign * (psx_rsin(c * 512) >> 6)), d.turn, 0, 0};
    psx_matrix local{};
    psx_rot_matrix_yxz(&angles, &local);
    v_korn_spiral_scale.y = d.stretch;
    psx_scale_matrix(&local, &v_korn_spiral_scale);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    draw_model(v_korn_spiral_model, ROW_SPIRAL, &local);
    if (fx_paused()) return;
    if (c < 20) d.stretch = int16_t(d.stretch + 120);
    d.turn = int16_t(d.turn + d.step);
    if (++s.word1 >= 40) fx_end(s);
}

void fx_v_korn_shatter(int32_t) {
    task_slot &s = fx_running_slot();
    const sprite_data &d = slot_data<sprite_data>(s);
    render_object_get_model(ROW_DOME5, v_korn_handle);
    psx_matrix a{}, spin{};
    // 12288 carries on from the dome, whose last draw is at 19 * 200 + 8192 = 11992, so the size
    // hardly jumps at the break.
    const psx_matrix local = scaled_at(12288, d.position);
    psx_comp_matrix(fx_camera(), &local, &a);
    psx_identity_matrix(&spin);
    psx_rot_matrix_x(s.word1 * 256, &spin);
    psx_set_far_color(0, 0, 0);
    v_korn_shatter_record.mesh = v_korn_shatter_mesh();
    // The loose triangles take the sparks' texture.
    psx_bind_texture(9, 1, render_object_get_batch(ROW_SPARK, v_korn_handle));
    v_korn_cursor = fx_v_korn_draw_shatter(&v_korn_shatter_record, nullptr, 12, v_korn_cursor,
                                           v_korn_piece_offset, &a, &spin);
    if (fx_paused()) return;
    // Stepping after the draw makes the first picture the whole dome, with no spin and all offsets
    // still zero from fx_v_korn_scatter_init.
    fx_v_korn_scatter_step();
    if (++s.word1 >= 20) fx_end(s);
}

void fx_v_korn_dome(int32_t) {
    task_slot &s = fx_running_slot();
    const actor_data &d = slot_data<actor_data>(s);
    const psx_matrix local = scaled_at(s.word1 * 200 + 8192, d.position);
    draw_model(v_korn_dome_model, ROW_DOME1, &local);
    draw_model(v_korn_dome_model, ROW_DOME3, &local);
    draw_model(v_korn_dome_model, ROW_GLOW, &local);
    if (fx_paused()) return;
    // The shape is written after the draw, for the next run. At count 19 the morph reaches 20, its
    // full value, and the dome hands its place to the shatter task.
    v_korn_morph = s.word1 + 1;
    reshape();
    if (++s.word1 >= MORPH_STEPS) {
        if (sprite_data *p = fx_add<sprite_data>(fx_v_korn_shatter)) p->position = d.position;
        fx_actor_sound(DOME_SOUND, d.actor, 0);
        fx_end(s);
    }
}

void add_ring(const psx_svector &at, int16_t kind) {
    if (ring_data *r = fx_add<ring_data>(fx_v_korn_ring)) {
        r->position = at;
        r->kind = kind;
    }
}

void open_dome(main_data &d) {
    const psx_svector &p = d.point;
    add_ring(p, 0);
    if (sprite_data *f = fx_add<sprite_data>(fx_v_korn_flare)) f->position = p;
    for (int16_t i = 0; i < 8; i++)
        if (spiral_data *w = fx_add<spiral_data>(fx_v_korn_spiral)) {
            w->position = p;
            // Two groups of four at quarter turns: spirals 0 to 3 tilt by 512 and 4 to 7 by 768.
            // Turns of 4096 and more only wrap, so spiral 4 starts in line with spiral 0.
            w->tilt = int16_t(512 + (i / 4) * 256);
            w->turn = int16_t(i * 1024);
            w->step = 256;
            w->stretch = 1000;
            w->sign = i < 4 ? -1 : 1;
        }
    if (actor_data *m = fx_add<actor_data>(fx_v_korn_dome)) {
        m->position = p;
        m->actor = d.actor;
    }
    fx_actor_sound(DOME_SOUND, d.actor, 0);
}

void fx_v_korn_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t c = s.word1;
    psx_svector j;
    limit_hit_point(d.actor, &j);
    // Taken on every run, long before the burst, so that at run 54 the last point is one run old.
    // The very first difference is against an old or zero point, but no burst exists yet to use
    // it.
    v_korn_motion = {int16_t(j.x - v_korn_last.x), int16_t(j.y - v_korn_last.y),
                     int16_t(j.z - v_korn_last.z), 0};
    v_korn_last = j;
    if (c == 28) fx_actor_sound(RISE_SOUND, d.actor, 0);
    if (c == 54) {
        if (actor_data *f = fx_add<actor_data>(fx_v_korn_force)) f->actor = d.actor;
        fx_actor_sound(FORCE_SOUND, d.actor, 0);
    }
    if (c == 60) {
        // Fixed once at y 0 and before the uses below: the rings, spirals, dome and sparks start
        // from this point even if the actor moves on.
        d.point = {j.x, 0, j.z, 0};
        open_dome(d);
    }
    // (c - 60) / 2 turns runs 60, 62 and 64 into heights -600, -400 and -800. Kind 1 picks the
    // second ring row; the ring from open_dome takes the first.
    if (c == 60 || c == 62 || c == 64)
        add_ring({d.point.x, int16_t(d.point.y + v_korn_ring_heights[(c - 60) / 2]), d.point.z, 0},
                 1);
    // Three sparks on each of 20 runs make 60, each moving 300 a run outward at a random angle and
    // 0 to 99 upward.
    if (c >= 60 && c < 80)
        for (int32_t i = 0; i < 3; i++) {
            const int32_t r = host_rand() % 4096;
            const int16_t rise = int16_t(-(host_rand() % 100));
            if (sprite_data *p = fx_add<sprite_data>(fx_v_korn_spark)) {
                p->position = d.point;
                p->velocity = {int16_t(psx_rsin(r) * 300 >> 12), rise,
                               int16_t(psx_rcos(r) * 300 >> 12), 0};
            }
        }
    if (c == 80) {
        limit_strike_all(v_korn_mask);
        fx_actor_sound(STRIKE_SOUND, d.actor, 0);
    }
    if (++s.word1 > 99) fx_end(s);
}

} // namespace

const mesh_blob *v_korn_shatter_mesh(void) {
    build_mesh();
    return &v_korn_mesh;
}

// Gives each piece a zero offset and a random launch, up to 199 a run sideways and 100 to 199
// upward, as negative y is up. It must run before each play's shatter, since the last one leaves
// its offsets behind.
void fx_v_korn_scatter_init(void) {
    for (int32_t i = 0; i < V_KORN_PIECES; i++) {
        const int32_t a = host_rand() % 200, r = host_rand() % 4096;
        v_korn_piece_offset[i] = {0, 0, 0, 0};
        v_korn_piece_velocity[i] = {int16_t(psx_rcos(r) * a >> 12),
                                    int16_t(-(host_rand() % 100) - 100),
                                    int16_t(psx_rsin(r) * a >> 12), 0};
    }
}

void fx_v_korn_scatter_step(void) {
    for (int32_t i = 0; i < V_KORN_PIECES; i++) {
        psx_svector &o = v_korn_piece_offset[i];
        psx_svector &v = v_korn_piece_velocity[i];
        move(o, v);
        v.y = int16_t(v.y + 20);
        // Offsets count from the triangle's place in the dome, so 0 is its own starting height and
        // the bounce happens there. Launched at -100, a piece peaks at -300, is back at exactly 0
        // after 11 steps, and step 12 takes it to 120: it is put back to 0 and its speed, 140 by
        // then, becomes -140.
        if (o.y > 0) {
            o.y = 0;
            v.y = int16_t(-v.y);
        }
    }
}

// Projects and draws one triangle at a time from a single primitive buffer, which is refilled for
// each, and returns that buffer; the table, depth and cursor arguments are not used.
void *fx_v_korn_draw_shatter(const mesh_draw *record, void *, int32_t, void *,
                             const psx_svector *offsets, const psx_matrix *base,
                             const psx_matrix *spin) {
    uint8_t *packet = psx_get_prim_buffer();
    const mesh_blob *mesh = record ? record->mesh : nullptr;
    if (!mesh || !mesh->vertices) return packet;
    // The mask drops bits 5 and 6 of the section's page word so the record's page_bits can supply
    // them; 0x2f would leave 0x0f.
    const uint16_t page = uint16_t((mesh->sections[0].word & 0x19f) | uint16_t(record->page_bits));
    int32_t index = 0;
    // Textured triangles, then gouraud triangles; quads are not drawn.
    for (int32_t s : {0, 2}) {
        const mesh_section &sec = mesh->sections[s];
        const bool textured = s == 0;
        for (int32_t f = 0; f < sec.count; f++, index++) {
            if (index >= V_KORN_PIECES) return packet;
            const uint8_t *rec = sec.records + f * MESH_RECORD_SIZE[s];
            psx_svector v[3];
            for (int32_t i = 0; i < 3; i++)
                mesh_get_vertex(mesh, int16_t(le16(rec + 2 * i)) / 8, &v[i]);
            const psx_svector m = {int16_t((v[0].x + v[1].x + v[2].x) / 3),
                                   int16_t((v[0].y + v[1].y + v[2].y) / 3),
                                   int16_t((v[0].z + v[1].z + v[2].z) / 3), 0};
            // The vertices are made relative to centre m below and m is added back in the
            // translation, so the spin turns each piece about itself. With no spin and a zero
            // offset the two cancel and the vertex is exactly where the dome had it.
            psx_matrix piece = *spin, current{};
            piece.t[0] = m.x + offsets[index].x;
            piece.t[1] = m.y + offsets[index].y;
            piece.t[2] = m.z + offsets[index].z;
            psx_comp_matrix(base, &piece, &current);
            psx_set_rot_matrix(&current);
            psx_set_trans_matrix(&current);
            psx_update_transform();
            for (psx_svector &p : v)
                p = {int16_t(p.x - m.x), int16_t(p.y - m.y), int16_t(p.z - m.z), 0};
            psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
            psx_gte_project_vertices3();
            int32_t flag = 0;
            psx_gte_store_flag(&flag);
            // A triangle that sets either flag bit is dropped; index still advances in the loop
            // header, so later triangles keep their own offsets.
            if (flag & 0x60000) continue;
            std::memset(packet, 0, 40);
            uint8_t code;
            if (textured) {
                packet[3] = 7;
                code = 0x24;
                const uint8_t grey =
                    (record->flags & MESH_OWN_INTENSITY) ? rec[6] : uint8_t(record->shade);
                packet[4] = packet[5] = packet[6] = grey;
                std::memcpy(packet + 12, rec + 8, 4);
                std::memcpy(packet + 20, rec + 12, 2);
                put_le16(packet + 22, page);
                std::memcpy(packet + 28, rec + 14, 2);
            } else {
                packet[3] = 6;
                uint8_t rgb[3][3], cued[3][3];
                for (int32_t i = 0; i < 3; i++)
                    std::memcpy(rgb[i], rec + 8 + 4 * i, 3);
                psx_depth_cue3(rgb[0], rgb[1], rgb[2], record->shade, cued[0], cued[1], cued[2]);
                for (int32_t i = 0; i < 3; i++)
                    std::memcpy(packet + 4 + 8 * i, cued[i], 3);
                code = (record->flags & MESH_SEMI) ? 0x32 : 0x30;
            }
            if (record->flags & MESH_SEMI) code |= 0x02;
            packet[7] = code;
            fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
        }
    }
    return packet;
}

void load_fx_v_korn(void) {
    fx_load_module(&v_korn_handle, "LIMIT3/V_KORN");
}

void begin_fx_v_korn(uint16_t targets, int32_t actor) {
    v_korn_mask = targets;
    // Without a slot for the timeline the targets are struck at once. The pieces are reset either
    // way, ahead of the shatter that needs them some 80 runs later.
    if (main_data *d = fx_add<main_data>(fx_v_korn_main))
        d->actor = int16_t(actor);
    else
        limit_strike_all(targets);
    fx_v_korn_scatter_init();
}

int32_t start_fx_v_korn(uint16_t targets, int32_t actor) {
    load_fx_v_korn();
    // The order matters: reshape needs the loaded models and the finished shapes. A previous play
    // leaves the morph at 20, so step 0 is written back before the dome is first drawn.
    v_korn_morph = 0;
    make_shapes();
    reshape();
    if (fx_has_targets(targets)) begin_fx_v_korn(targets, actor);
    return 0;
}
