// Magic 23 (and item 47). Each target's part keeps its own shatter table, taken in the
// order the targets are placed.
#include "effects/magic/quenlar.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/frame/mesh.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

// Stages the effect target by target: a placing callback takes a joint position and a radius once
// and hands them to three independent tasks, one for the main body, one for the glow and one that
// releases the four orbiting models. The same callback fills that target's shatter table, which
// the main task starts to use at frame 33. The tables hold offsets that change as the mesh is
// drawn, so two bodies on one table would disturb each other. The body mesh is built from the
// constant tables here and shared by all targets.
render_object *quenlar_handle;
quenlar_piece quenlar_shatter[QUENLAR_TABLES][QUENLAR_FACES];
int32_t quenlar_target_count;

namespace {

constexpr int32_t PLACE_SOUND = 134;
constexpr int32_t ROW_TRI_TEXTURE = 0, ROW_QUAD_TEXTURE = 1, ROW_ORBIT = 2, ROW_TURNING = 3,
                  ROW_GLOW = 4;
constexpr int32_t SHATTER_FRAME = 33, HIT_FRAME = 44, MAIN_LIFE = 54, GLOW_LIFE = 52;
// Each orbiting model gets a life of 50 less its release frame, which is 38, 34, 30 and 26, so all
// four finish together.
constexpr int16_t ORBIT_FRAMES[4] = {12, 16, 20, 24};
constexpr int16_t MAIN_SCALE = 500 * 4096 / 2000, GLOW_SCALE = 500 * 4096 / 675,
                  ORBIT_SCALE = 500 * 4096 / 1900, ORBIT_BASE = 500;
constexpr int32_t PIECE_SPEED = 384;

struct main_data {
    psx_svector position; // words 2-5
    int16_t angle, spin, radius, spare, scale, spare2[2];
    int16_t target, table; // words 13, 14
};
struct glow_data {
    psx_svector position;
    int16_t spare[2];
    int16_t radius, spare2, scale;
};
struct orbits_data {
    psx_svector position;
    int16_t spare[2];
    int16_t radius, base, scale, spare2[2];
    int16_t next;
};
struct orbit_data {
    psx_svector position;
    int16_t angle, spin, radius, height, scale, step, life, copy;
};

void *quenlar_cursor;

// ---- the body's mesh

constexpr int16_t VERTICES[10][3] = {
    {-445, 445, -445}, {-445, -445, -445}, {445, -445, -445}, {445, 445, -445}, {445, 445, 445},
    {445, -445, 445},  {-445, -445, 445},  {-445, 445, 445},  {0, -1141, 0},    {0, 1141, 0}};
struct face {
    uint8_t v[4];
    uint8_t uv[4][2];
};
constexpr face TRIANGLES[8] = {
    {{3, 9, 4}, {{125, 125}, {64, 0}, {0, 125}}}, {{0, 9, 3}, {{0, 0}, {64, 125}, {125, 0}}},
    {{7, 9, 0}, {{125, 0}, {0, 64}, {125, 125}}}, {{4, 9, 7}, {{0, 125}, {125, 64}, {0, 0}}},
    {{5, 8, 2}, {{125, 0}, {0, 64}, {125, 125}}}, {{6, 8, 5}, {{0, 125}, {125, 64}, {0, 0}}},
    {{1, 8, 6}, {{0, 125}, {61, 0}, {125, 125}}}, {{2, 8, 1}, {{0, 0}, {125, 64}, {0, 125}}},
};
// Corners run in strip order, so the two triangles are corners 0, 1, 2 and 1, 2, 3; exchanging the
// middle pair reverses the winding and keeps the same outline.
constexpr uint8_t QUADS[4][4] = {{7, 0, 6, 1}, {3, 4, 2, 5}, {4, 7, 5, 6}, {0, 3, 1, 2}};
constexpr uint8_t QUAD_UV[4][2] = {{0, 125}, {125, 125}, {0, 0}, {125, 0}};
constexpr uint16_t BODY_PAGE = 0xac, BODY_PALETTE = 0x3ff0, BODY_INTENSITY = 0x0280;
// A length word and ten 8-byte vertices, then a 4-byte header before sixteen 16-byte triangles,
// another before eight 20-byte quads, and two empty headers: 516 bytes. build_body writes without
// a bounds check, so this sum must change whenever the tables or record layouts do.
constexpr size_t BODY_BYTES = 4 + 80 + 4 + 16 * 16 + 4 + 8 * 20 + 4 + 4;

uint8_t body_bytes[BODY_BYTES];
mesh_blob body;
int32_t body_built;

uint16_t uv_word(const uint8_t *uv) {
    return uint16_t(uv[0] | uv[1] << 8);
}

void build_body(void) {
    uint8_t *p = body_bytes;
    auto put16 = [&p](uint16_t v) {
        put_le16(p, v);
        p += 2;
    };
    put_le32(p, 80);
    p += 4;
    for (const auto &v : VERTICES)
        put16(uint16_t(v[0])), put16(uint16_t(v[1])), put16(uint16_t(v[2])), put16(0);
    put16(16), put16(BODY_PAGE);
    // Triangles 8-15: the first eight with their last two vertices (and coordinates)
    // swapped, the other winding.
    for (int32_t pass = 0; pass < 2; pass++)
        for (const face &t : TRIANGLES) {
            const int32_t b = pass ? 2 : 1, c = pass ? 1 : 2;
            // Vertices are stored as byte offsets into 8-byte entries, so vertex 4 is written as
            // 32; face_vertex divides by 8 to get the index back.
            put16(uint16_t(8 * t.v[0])), put16(uint16_t(8 * t.v[b])), put16(uint16_t(8 * t.v[c]));
            put16(BODY_INTENSITY);
            put16(uv_word(t.uv[0])), put16(BODY_PALETTE);
            put16(uv_word(t.uv[b])), put16(uv_word(t.uv[c]));
        }
    put16(8), put16(0);
    // Quads 4-7: the second and third vertices swapped.
    for (int32_t pass = 0; pass < 2; pass++)
        for (const auto &q : QUADS) {
            const int32_t order[4] = {0, pass ? 2 : 1, pass ? 1 : 2, 3};
            for (int32_t i : order)
                put16(uint16_t(8 * q[i]));
            // Coordinates start at byte 8 here as in the triangle records, where the intensity
            // fills bytes 6 and 7; quads carry theirs at the end. quenlar_draw_mesh relies on that
            // shared position.
            put16(uv_word(QUAD_UV[order[0]])), put16(BODY_PALETTE);
            for (int32_t i = 1; i < 4; i++)
                put16(uv_word(QUAD_UV[order[i]]));
            put16(BODY_INTENSITY);
        }
    put16(0), put16(0);
    put16(0), put16(0);
}

psx_svector face_vertex(const mesh_blob *mesh, const uint8_t *rec, int32_t i) {
    psx_svector v = {};
    mesh_get_vertex(mesh, le16(rec + 2 * i) / 8, &v);
    return v;
}

// ---- tasks

void draw_row(int32_t row, uint32_t flags, int16_t fade, int16_t variant) {
    skill_draw_model(quenlar_handle, row, flags, fade, variant, &quenlar_cursor);
}

// F x v + p, the point r in front of the target toward the camera and the like.
psx_svector turned_point(const psx_matrix &face, const psx_svector &v, const psx_svector &p) {
    psx_vector out = {};
    psx_apply_matrix(&face, &v, &out);
    return {int16_t(p.x + out.x), int16_t(p.y + out.y), int16_t(p.z + out.z), 0};
}

void load_scaled(psx_matrix &m, const psx_svector &at, int32_t scale) {
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    const psx_vector k = {scale, scale, scale};
    psx_scale_matrix(&m, &k);
    psx_matrix work;
    fx_local_current(&m, &work);
}

void fx_quenlar_orbit(int32_t) {
    task_slot &s = fx_running_slot();
    orbit_data &d = slot_data<orbit_data>(s);
    const int16_t f = s.word1;
    psx_matrix face = {}, rz = {}, m = {};
    skill_face_camera(&d.position, &face);
    const psx_svector angles = {0, 0, d.angle, 0};
    psx_rot_matrix(&angles, &rz);
    const psx_svector out = {0, int16_t(-d.height), int16_t(-d.radius), 0};
    psx_svector offset = {};
    psx_apply_matrix_sv(&rz, &out, &offset);
    psx_mul_matrix0(&face, &rz, &m);
    load_scaled(m, turned_point(face, offset, d.position), d.scale);
    int32_t fade = f <= 7 ? 16 * f : 128;
    // For the first model, with a life of 38, the fade-out starts from 128 on frame 30 and reaches
    // 0 on frame 38.
    if (f >= d.life - 8) fade = 128 - 16 * (f - (d.life - 8));
    draw_row(ROW_ORBIT, 8, int16_t(fade), 32);
    if (fx_paused()) return;
    // Life less 17 is the same moment for all four: released at 12 with a life of 38, the first
    // starts moving at 12 + 21 = 33, the count at which the main task shatters its body.
    if (f >= d.life - 17) {
        d.angle = int16_t(d.angle + d.spin);
        d.height = int16_t(d.height + d.step);
    }
    fx_draw_advance(s, d.life + 1);
}

void fx_quenlar_orbits(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    orbits_data &d = slot_data<orbits_data>(s);
    const int16_t f = s.word1;
    if (d.next < 4 && f == ORBIT_FRAMES[d.next]) {
        if (orbit_data *o = fx_add<orbit_data>(fx_quenlar_orbit)) {
            o->position = d.position;
            o->angle = int16_t(d.next * 1024);
            o->spin = 128;
            o->radius = d.radius;
            o->height = int16_t((d.base >> 1) + (d.base >> 2));
            o->scale = d.scale;
            o->step = int16_t(d.base >> 3);
            o->life = int16_t(50 - ORBIT_FRAMES[d.next]);
            o->copy = d.next;
        }
        // Counts up even if no slot was free. The frame test is an equality, so a model left
        // pending would never match again and this task would never end.
        d.next++;
    }
    if (d.next >= 4) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Runs opposite to the models' fades: 4096 on frame 0, 512 on frame 7, 0 from 8 to 43, then 512
// more a frame until it reaches 4096 at 51.
int16_t glow_fade(int32_t f) {
    if (f <= 7) return int16_t((8 - f) * 512);
    if (f <= 42) return 0;
    const int32_t v = (f - 43) * 512;
    return int16_t(v < 4096 ? v : 4096);
}

void fx_quenlar_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const glow_data &d = slot_data<glow_data>(s);
    psx_matrix face = {};
    skill_face_camera(&d.position, &face);
    const psx_svector ahead = {0, 0, int16_t(-d.radius), 0};
    psx_svector out = {};
    psx_apply_matrix_sv(&face, &ahead, &out);
    const psx_svector at = {int16_t(d.position.x + out.x), int16_t(d.position.y + out.y),
                            int16_t(d.position.z + out.z), 0};
    effect_matrix_at(&at, d.scale, 0);
    psx_set_far_color(0, 0, 0);
    draw_row(ROW_GLOW, 136, glow_fade(s.word1), 0);
    fx_draw_advance(s, GLOW_LIFE);
}

void fx_quenlar_main(int32_t) {
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    psx_matrix face = {}, ry = {}, m = {};
    skill_face_camera(&d.position, &face);
    const psx_svector angles = {0, d.angle, 0, 0};
    psx_rot_matrix(&angles, &ry);
    psx_mul_matrix0(&face, &ry, &m);
    const psx_svector ahead = {0, 0, int16_t(-d.radius), 0};
    load_scaled(m, turned_point(face, ahead, d.position), d.scale);
    if (f < SHATTER_FRAME) {
        draw_row(ROW_TURNING, 8, int16_t(f <= 7 ? 16 * f : 128), 32);
    } else {
        psx_update_transform();
        psx_bind_texture(9, 1, render_object_get_batch(ROW_TRI_TEXTURE, quenlar_handle));
        psx_bind_texture(11, 1, render_object_get_batch(ROW_QUAD_TEXTURE, quenlar_handle));
        const mesh_draw record = {quenlar_mesh(), 0, 0, 0, 0, 0};
        effect_cursor_cell =
            static_cast<uint8_t *>(quenlar_draw_mesh(&record, d.table, f - SHATTER_FRAME));
    }
    if (fx_paused()) return;
    if (f == HIT_FRAME) queue_hit_event(d.target);
    // The two flash calls fall on the frames just before 33, so that the white covers the change
    // from the turning model to the mesh.
    if (f == 31) screen_flash_in(1);
    if (f == 32) screen_flash_out(4);
    d.angle = int16_t(d.angle + d.spin);
    fx_draw_advance(s, MAIN_LIFE);
}

void fx_quenlar_place(int16_t target, int16_t) {
    const psx_svector at = skill_joint(target);
    const int16_t r = skill_radius(target, 224, 1266);
    // A play names at most ten actors; a table is never shared within one.
    const int32_t placed = quenlar_target_count;
    quenlar_target_count = placed + 1;
    const int32_t n = placed % QUENLAR_TABLES;
    if (main_data *d = fx_add<main_data>(fx_quenlar_main)) {
        d->position = at;
        d->radius = r;
        d->angle = 0;
        d->spin = 48;
        d->scale = MAIN_SCALE;
        d->target = target;
        d->table = int16_t(n);
    }
    if (glow_data *g = fx_add<glow_data>(fx_quenlar_glow)) {
        g->position = at;
        g->radius = r;
        g->scale = GLOW_SCALE;
    }
    if (orbits_data *o = fx_add<orbits_data>(fx_quenlar_orbits)) {
        o->position = at;
        o->radius = r;
        o->base = ORBIT_BASE;
        o->scale = ORBIT_SCALE;
        o->next = 0;
    }
    // Clears whatever an earlier play left in this table. It has to happen before the main task
    // reaches frame 33, and it runs even if that task got no slot.
    quenlar_build_shatter(n);
    play_effect_sound(32, pan_of_point(&at), PLACE_SOUND);
}

void begin_fx_quenlar(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    for_each_target_timed(targets, int16_t(actor), 6, fx_quenlar_place);
    quenlar_target_count = 0;
}

} // namespace

const mesh_blob *quenlar_mesh(void) {
    if (!body_built) {
        build_body();
        // A zero result leaves the flag clear, so the next call builds and opens the bytes again;
        // the address of body is returned either way, and the draw routine checks for missing
        // vertices.
        body_built = mesh_blob_open(body_bytes, sizeof body_bytes, "QUENLAR BODY", &body);
    }
    return &body;
}

void quenlar_build_shatter(int32_t n) {
    const mesh_blob *mesh = quenlar_mesh();
    // The double remainder brings n into 0 to 9 whatever its sign: 12 gives 2 and -1 gives 9.
    quenlar_piece *table =
        quenlar_shatter[((n % QUENLAR_TABLES) + QUENLAR_TABLES) % QUENLAR_TABLES];
    int32_t k = 0;
    for (int32_t s = 0; s < 2; s++)
        for (int32_t i = 0; i < mesh->sections[s].count && k < QUENLAR_FACES; i++, k++) {
            const uint8_t *rec = mesh->sections[s].records + i * MESH_RECORD_SIZE[s];
            const psx_svector a = face_vertex(mesh, rec, 0), b = face_vertex(mesh, rec, 1),
                              c = face_vertex(mesh, rec, 2);
            const psx_vector bc = {b.x - c.x, b.y - c.y, b.z - c.z};
            const psx_vector ab = {a.x - b.x, a.y - b.y, a.z - b.z};
            psx_vector cross = {}, normal = {};
            // The edges are b - c and a - b, so swapping b and c flips the sign of the product: a
            // face and its reversed twin move in opposite directions. Quad 7, 0, 6, 1 on the x =
            // -445 side gets a velocity of about (384, 0, 0), its twin about (-384, 0, 0). A quad
            // needs only three corners here because its four lie in one plane.
            psx_outer_product12(&bc, &ab, &cross);
            psx_vector_normal(&cross, &normal);
            quenlar_piece &piece = table[k];
            piece = {};
            piece.velocity[0] = int16_t(normal.x * PIECE_SPEED >> 12);
            piece.velocity[1] = int16_t(normal.y * PIECE_SPEED >> 12);
            piece.velocity[2] = int16_t(normal.z * PIECE_SPEED >> 12);
        }
}

void *quenlar_draw_mesh(const mesh_draw *record, int32_t n, int32_t k) {
    uint8_t *packet = psx_get_prim_buffer();
    const mesh_blob *mesh = record->mesh;
    if (!mesh || !mesh->vertices) return packet;
    quenlar_piece *table =
        quenlar_shatter[((n % QUENLAR_TABLES) + QUENLAR_TABLES) % QUENLAR_TABLES];
    const uint16_t page = mesh->sections[0].word;
    // Full grey, 128, up to k = 4, then 10 less a frame: 118 at 5, 8 at 16, and 0 from 17 on.
    const int32_t c = k <= 4 ? 128 : k >= 17 ? 0 : 128 - 10 * (k - 4);
    const int32_t paused = fx_paused();
    int32_t index = 0;
    for (int32_t s = 0; s < 2; s++) {
        const bool quad = s == 1;
        const int32_t corners = quad ? 4 : 3;
        // The index runs on across both sections, triangles 0 to 15 and quads 16 to 23, the order
        // in which quenlar_build_shatter filled the table.
        for (int32_t i = 0; i < mesh->sections[s].count && index < QUENLAR_FACES; i++, index++) {
            const uint8_t *rec = mesh->sections[s].records + i * MESH_RECORD_SIZE[s];
            quenlar_piece &piece = table[index];
            // Takes the offset before it is advanced, so the first frame shows the body whole. The
            // motion lives in the draw call: drawing one table twice in a frame would double its
            // speed.
            const int16_t o[3] = {piece.offset[0], piece.offset[1], piece.offset[2]};
            if (!paused)
                for (int32_t a = 0; a < 3; a++)
                    piece.offset[a] = int16_t(piece.offset[a] + piece.velocity[a]);
            psx_svector v[4];
            for (int32_t j = 0; j < corners; j++) {
                v[j] = face_vertex(mesh, rec, j);
                v[j].x = int16_t(v[j].x + o[0]);
                v[j].y = int16_t(v[j].y + o[1]);
                v[j].z = int16_t(v[j].z + o[2]);
            }
            psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
            psx_gte_project_vertices3();
            if (quad) {
                psx_gte_set_vertex3(&v[3]);
                psx_gte_project_vertex3();
            }
            // Each face is composed in the same 40 bytes, the size of the larger quad packet, so
            // they are cleared to keep one face's fields out of the next. The pointer does not
            // move, and the function returns it unchanged.
            std::memset(packet, 0, 40);
            // Lengths count the words after the tag: 7 for a flat textured triangle, 9 for a quad.
            // Codes 0x26 and 0x2e are those two shapes with semi-transparency on.
            packet[3] = quad ? 9 : 7;
            packet[4] = packet[5] = packet[6] = uint8_t(c);
            packet[7] = quad ? 0x2e : 0x26;
            const uint8_t *uv = rec + 8;
            std::memcpy(packet + 12, uv, 4); // uv of a with the palette
            std::memcpy(packet + 20, uv + 4, 2);
            // The page comes from the triangle section's header for quads too, since build_body
            // writes 0 in the quad section's.
            put_le16(packet + 22, page);
            std::memcpy(packet + 28, uv + 6, 2);
            if (quad) std::memcpy(packet + 36, uv + 8, 2);
            fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
        }
    }
    return packet;
}

void load_fx_quenlar(void) {
    fx_load_module(&quenlar_handle, "magic/quenlar");
}

int32_t start_fx_quenlar(uint16_t targets, int32_t actor) {
    load_fx_quenlar();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_quenlar(targets, actor);
    return 0;
}
