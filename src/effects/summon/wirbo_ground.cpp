// The torn ground: the stage floor round the effect rendered from above into two layers,
// three rock models of the module's own textured with that picture; 100 rocks rising
// while the funnel stands, then 250 more carried by a private particle pool up to the sky
// (each leaving a black hole, each making smoke puffs there), and the targets of result
// flag 0 thrown up twice and struck at the top.
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/chunk.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/wirbo.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

constexpr int32_t ROW_PUFF = 20;
constexpr int32_t SKY = -20000;

// Callbacks and states are parallel arrays: entry i of one belongs to entry i of the other, so
// both keep the length that wirbo_pool is given.
fx_particle_fn particle_fns[WIRBO_PARTICLES];
fx_particle particle_states[WIRBO_PARTICLES];

} // namespace

fx_particle_pool wirbo_pool = {particle_fns, particle_states, WIRBO_PARTICLES};
// In this file the count only grows, through the debris spawner. It has to be 0 when a play
// begins, or the table fills early and later stones leave no hole.
int32_t wirbo_hole_count;
int32_t wirbo_layers[2] = {-1, -1};

namespace {

// ---- the rocks: twenty-faced stones (an icosahedron stretched to each rock's extents),
// 12 vertices and 20 textured triangles, built once into the module's data.

constexpr int32_t ROCKS = 3, ROCK_VERTICES = 12, ROCK_FACES = 20;
// 4 bytes of vertex length, 96 of vertices, 4 of face count and page, 320 of faces and 12 of
// closing zeros make 436. A change to the writer in wirbo_make_rock has to change this sum too.
static_assert(4 + ROCK_VERTICES * 8 + 4 + ROCK_FACES * 16 + 3 * 4 == WIRBO_ROCK_BYTES);
constexpr int32_t ROCK_STRIDE = 440;
constexpr uint16_t ROCK_PAGE = 0x12c;

// Opposite corners of a stone's box. Negative y is up, as everywhere in the effect.
struct extent {
    int16_t lo[3], hi[3];
};
const extent ROCK_EXTENTS[ROCKS] = {{{-2034, -1367, -2972}, {2497, 1410, 2394}},
                                    {{-2486, -5046, -2366}, {2180, 3312, 2269}},
                                    {{-1497, -2400, -1736}, {1633, 1177, 1715}}};
// Unit icosahedron (x 1000), its faces by vertex.
const int16_t ICO[ROCK_VERTICES][3] = {{-526, 851, 0},  {526, 851, 0},   {-526, -851, 0},
                                       {526, -851, 0},  {0, -526, 851},  {0, 526, 851},
                                       {0, -526, -851}, {0, 526, -851},  {851, 0, -526},
                                       {851, 0, 526},   {-851, 0, -526}, {-851, 0, 526}};
const uint8_t ICO_FACES[ROCK_FACES][3] = {
    {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
    {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
    {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};

uint8_t rock_bytes[ROCKS][ROCK_STRIDE];
mesh_blob rock_models[ROCKS];

// Takes the pointer by reference and moves it on, so consecutive calls lay fields out in file
// order. Negative values are stored in two's complement.
void put16(uint8_t *&p, int32_t v) {
    put_le16(p, uint16_t(v));
    p += 2;
}

void build_rocks(void) {
    // The first model's vertex pointer doubles as the "already built" mark, so the call is cheap
    // enough to make before every draw.
    if (rock_models[0].vertices) return;
    static const uint8_t UV[4] = {128, 166, 0, 42};
    for (int32_t r = 0; r < ROCKS; r++)
        wirbo_make_rock(rock_bytes[r], ROCK_EXTENTS[r].lo, ROCK_EXTENTS[r].hi, UV, 96, 219, r,
                        &rock_models[r]);
}

chunk_model_draw rock_record = {nullptr, MESH_OWN_INTENSITY, 0, 0, 0x20, 0};

// A layer that was not captured gives a null picture, so the index -1 never reaches layer_object.
prim_batch *layer_picture(int32_t i) {
    return wirbo_layers[i] >= 0 ? fx_world.layer_object(wirbo_layers[i]) : nullptr;
}

// Shared by the spawned rocks and the pool debris. The single rock_record is refilled on each
// call, and the stone's matrix has to be current before the transform is updated and the model
// drawn.
void draw_rock(const psx_matrix &m, int32_t model) {
    build_rocks();
    // Keeps the table index in range whatever the caller's field holds; debris keeps its model in
    // the same field that later becomes its end mark.
    if (model < 0 || model >= ROCKS) model = 0;
    rock_record.mesh = &rock_models[model];
    summon_load_matrix(&m);
    psx_update_transform();
    prim_batch *quads = layer_picture(0), *triangles = layer_picture(1);
    psx_bind_texture(9, 4, triangles);
    psx_bind_texture(9, 1, triangles);
    psx_bind_texture(11, 4, quads);
    psx_bind_texture(11, 1, quads);
    effect_cursor_cell = draw_chunk_model(&rock_record, &CHUNK_FORM_COMMON);
}

// A tumbling stone's matrix: turned by its angle bytes, placed, scaled, through view x
// effect.
psx_matrix tumble_matrix(const psx_svector &at, const int16_t angle_bytes[3], int32_t scale) {
    // A byte counts 256 steps a turn and the matrix code 4096, hence the 16: byte 64 becomes 1024,
    // a quarter turn.
    const psx_svector angles = {int16_t((angle_bytes[0] & 0xff) * 16),
                                int16_t((angle_bytes[1] & 0xff) * 16),
                                int16_t((angle_bytes[2] & 0xff) * 16), 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&m, &s);
    // The local matrix has to be complete, turn, place and scale, before it is put behind the
    // view. The result replaces it in m.
    psx_comp_matrix(&wirbo_view_effect, &m, &m);
    return m;
}

// ---- the ground picture

// Effect space seen from straight above at 1/8, x mirrored.
const psx_matrix TOP_DOWN = {{{-512, 0, 0}, {0, 0, 512}, {0, 512, 0}}, {0, -875, 8192}};
psx_matrix grab_matrix;

// Overwrites both layer indexes without freeing what they held, so fx_wirbo_free_layers has to run
// before a second capture.
void create_layers(const psx_matrix &m, int32_t size) {
    summon_load_matrix(&m);
    // The quad layer first, then the triangle layer; a failed first one does not stop the
    // second.
    static const int32_t BATCH_KINDS[2] = {12, 4};
    for (int32_t i = 0; i < 2; i++) {
        const fx_floor_capture request = {&m,   fx_view.x,           fx_view.y, size,
                                          size, {1, BATCH_KINDS[i]}, 4};
        wirbo_layers[i] = fx_world.capture_floor(&request);
        if (wirbo_layers[i] < 0 && i == 1) return;
    }
}

// ---- pool particles

void debris_rise(fx_particle *p);

// One animation frame of a smoke puff. The flag picks the space of the position: the effect's
// frame for puffs left by debris, world coordinates for those round a thrown actor. The push of
// -1000 brings the puff toward the eye in both cases.
void puff_draw(fx_particle *p, bool world) {
    static effect_sprite_draw pool_puff = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    static effect_sprite_draw world_puff = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    effect_sprite_draw &record = world ? world_puff : pool_puff;
    if (world)
        effect_matrix_at(&p->position, p->scale, -1000);
    else
        fx_wirbo_point_matrix(p->position, p->scale, -1000);
    record.frame = uint16_t(p->frame);
    summon_draw_sprite(&record, ROW_PUFF, wirbo_set);
    // A paused puff is still drawn but keeps its frame.
    if (fx_paused()) return;
    // A missing or empty table would keep the puff, and so the effect, alive for ever.
    const int32_t frames = fx_sprite_frames(record.table);
    // The frame is raised after the draw, so a table of 8 frames shows 0 to 7 once each and the
    // puff ends with the last.
    if (++p->frame >= frames) p->end = -1;
}
void pool_puff(fx_particle *p) {
    puff_draw(p, false);
}
void world_puff(fx_particle *p) {
    puff_draw(p, true);
}

// Debris: end = the rock model, frame = climbs done, speed = (angle bytes x, y, z),
// a = the vertical speed.
void debris_rise(fx_particle *p) {
    const int16_t angles[3] = {p->speed.x, p->speed.y, p->speed.z};
    draw_rock(tumble_matrix(p->position, angles, p->scale), p->end);
    if (fx_paused()) return;
    // The move uses the speed of the frame before. From rest the speed goes 0, -50, -99 and so on,
    // losing a thirty-second and gaining 50 upward each frame, so it levels off at -1600.
    p->position.y = int16_t(p->position.y + p->a);
    // Up is negative, so a y greater than SKY means the stone is still below it.
    if (p->position.y > SKY) {
        p->a = int16_t((p->a * 3968 >> 12) - 50);
        p->speed.x = int16_t((p->speed.x + 1) & 0xff);
        p->speed.y = int16_t((p->speed.y + 8) & 0xff);
        p->speed.z = int16_t((p->speed.z + 16) & 0xff);
        return;
    }
    // Each arrival at the sky leaves a puff. A full pool only costs the puff; the stone carries on
    // below.
    if (fx_particle *puff = fx_wirbo_add_particle(pool_puff)) {
        puff->position = {p->position.x, SKY, p->position.z, 0};
        // The largest value is 0x4fff + 0x3000 = 0x7fff, exactly the top of int16_t; a wider range
        // would turn the scale negative.
        puff->scale = int16_t(host_rand() % 0x5000 + 0x3000);
    }
    // The first arrival sends the stone back down at 100 to 299 a frame. The same drag and pull
    // then turn it round, and the second arrival ends it.
    if (p->frame == 0) {
        p->frame = 1;
        p->position.y = SKY;
        p->a = int16_t(host_rand() % 200 + 100);
    } else {
        p->end = -1;
    }
}

// ---- effect tasks

struct rock_data {
    int16_t model;
    psx_svector at;
    int16_t speed;
    int16_t angle[3];
    int16_t scale;
};

// Rises at constant speed, unlike the pool debris. With the counter starting at 0 it is drawn 15
// times and moved 14, so a speed of -400 lifts it 5600.
void fx_wirbo_rock(int32_t) {
    task_slot &s = fx_running_slot();
    rock_data &d = slot_data<rock_data>(s);
    draw_rock(tumble_matrix(d.at, d.angle, d.scale), d.model);
    if (fx_paused()) return;
    if (++s.word1 >= 15) {
        fx_end(s);
        return;
    }
    d.at.y = int16_t(d.at.y + d.speed);
    d.angle[0] = int16_t((d.angle[0] + 1) & 0xff);
    d.angle[1] = int16_t((d.angle[1] + 16) & 0xff);
    d.angle[2] = int16_t((d.angle[2] + 32) & 0xff);
}

// Six corners in order round a rough circle on the ground, written by the debris spawner and read
// by fx_wirbo_holes.
struct hole {
    psx_svector corner[6];
};
hole holes[WIRBO_HOLES];

// Corners go in strip order, a and b along one edge, c and d along the opposite one. A flagged
// transform drops the quad before a packet is taken.
void draw_hole_quad(const psx_svector &a, const psx_svector &b, const psx_svector &c,
                    const psx_svector &d) {
    int32_t screen = 0, flag = 0;
    psx_rot_average4(&a, &b, &c, &d, &screen, &flag);
    if (flag & 0x60000) return;
    uint8_t *p = psx_get_prim_buffer();
    // No screen coordinates are written into the packet, so the draw has to follow directly on the
    // transform of its own four corners.
    std::memset(p, 0, 40);
    // Length 5 and code 0x28 are the PlayStation's flat four-cornered polygon; the zero colour
    // bytes make it black.
    put_le32(p, 0x05000000);
    put_le32(p + 4, 0x28000000);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

struct lift_data {
    int16_t actor;
    int16_t climbs;
    int16_t speed;
};

// Moves an actor rather than drawing anything, so a pause can leave at the very top. Two climbs
// are made, and the hit is queued at the end of the second.
void fx_wirbo_lift(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    lift_data &d = slot_data<lift_data>(s);
    // The actor is looked up afresh each frame, and the task ends quietly if it is gone.
    fx_actor *a = fx_actor_of(d.actor);
    if (!a) {
        fx_end(s);
        return;
    }
    const int32_t size = fx_world.actor_size(d.actor);
    // There is no drag here: after n frames from rest the climb is 25 * n * (n + 1). An actor of
    // size 0 starting at y 0 passes SKY on frame 28, at 20300.
    d.speed = int16_t(d.speed - 50);
    a->y = int16_t(a->y + d.speed);
    if (a->y - size > SKY) return;
    // Undoes the overshoot so that y - size is exactly SKY.
    a->y = int16_t(size + SKY);
    for (int32_t i = 0; i < 5; i++) {
        // 819 is a fifth of a turn, so each puff falls at random within its own fifth of the
        // circle and the five cannot bunch together.
        const int32_t b = i * 819 + host_rand() % 819;
        const psx_svector at = {int16_t(a->x + (size * psx_rsin(b) >> 12)), SKY,
                                int16_t(a->z + (size * psx_rcos(b) >> 12)), 0};
        // Drawn before the pool is asked for room, so a full pool does not shift the random
        // numbers that follow.
        const int16_t scale = int16_t(host_rand() % 20480 + 0x3000);
        if (fx_particle *puff = fx_wirbo_add_particle(world_puff)) {
            puff->position = at;
            puff->scale = scale;
        }
    }
    if (d.climbs) {
        // The task leaves the actor up at the sky; it does not bring it down again.
        queue_hit_event(d.actor);
        fx_end(s);
        return;
    }
    // Positive, so the actor first drops by 200 to 399 less the 50 a frame, then climbs again.
    d.speed = int16_t(host_rand() % 200 + 200);
    d.climbs = 1;
}

} // namespace

void wirbo_make_rock(uint8_t *bytes, const int16_t lo[3], const int16_t hi[3], const uint8_t uv[4],
                     int32_t grey_lo, int32_t grey_hi, int32_t seed, mesh_blob *out) {
    uint8_t *p = bytes;
    // The vertex block is preceded by its length in bytes, 96.
    put_le32(p, ROCK_VERTICES * 8);
    p += 4;
    uint8_t u[ROCK_VERTICES], v[ROCK_VERTICES];
    for (int32_t i = 0; i < ROCK_VERTICES; i++) {
        // Maps -851..851 onto lo..hi, both ends exact. For the first rock's x, 526 becomes -2034 +
        // 1377 * 4531 / 1702 = 1631.
        for (int32_t k = 0; k < 3; k++)
            put16(p, lo[k] + (ICO[i][k] + 851) * (hi[k] - lo[k]) / 1702);
        put16(p, 0);
        // The stone shows a patch of the ground picture.
        u[i] = uint8_t(uv[0] + (ICO[i][0] + 851) * (uv[1] - uv[0]) / 1702);
        // The picture is laid on from above: u follows x and v follows z, while height plays no
        // part.
        v[i] = uint8_t(uv[2] + (ICO[i][2] + 851) * (uv[3] - uv[2]) / 1702);
    }
    put16(p, ROCK_FACES), put16(p, ROCK_PAGE);
    for (int32_t f = 0; f < ROCK_FACES; f++) {
        const uint8_t *t = ICO_FACES[f];
        // Faces name their vertices by byte offset, eight bytes each, so vertex 11 is written as
        // 88.
        put16(p, t[0] * 8), put16(p, t[1] * 8), put16(p, t[2] * 8);
        // A fixed scatter of greys, the same on every run: with 96 to 219 and seed 0, face 4 gets
        // 96 + 164 % 124 = 136. grey_hi must not be below grey_lo, as the divisor is their
        // difference plus one.
        put16(p, grey_lo + (f * 41 + seed * 17) % (grey_hi - grey_lo + 1));
        *p++ = u[t[0]], *p++ = v[t[0]], put16(p, 0);
        *p++ = u[t[1]], *p++ = v[t[1]], *p++ = u[t[2]], *p++ = v[t[2]];
    }
    for (int32_t k = 0; k < 3; k++)
        put16(p, 0), put16(p, 0);
    mesh_blob_open(bytes, WIRBO_ROCK_BYTES, "ROCK", out);
}

psx_matrix *summon_point_matrix_pushed(const psx_matrix *view_effect, const psx_svector &point,
                                       int32_t scale, int32_t push, psx_matrix *out) {
    summon_load_matrix(view_effect);
    psx_vector v;
    int32_t flag = 0;
    // Only the point goes through the view; the matrix built from it has no rotation, which is
    // what makes a sprite face the screen.
    psx_rot_trans(&point, &v, &flag);
    // The eye is the origin of view space, so the normalised point is the ray. A point at z 8000
    // straight ahead with push -1000 lands at 7000.
    if (push) {
        psx_vector n;
        psx_vector_normal(&v, &n);
        v.x += push * n.x >> 12;
        v.y += push * n.y >> 12;
        v.z += push * n.z >> 12;
    }
    // 4096 is natural size, and the narrowing means a scale must stay at or below 32767.
    const int16_t s = int16_t(scale);
    *out = {{{s, 0, 0}, {0, s, 0}, {0, 0, s}}, {v.x, v.y, v.z}};
    summon_load_matrix(out);
    return out;
}

psx_matrix *fx_wirbo_point_matrix(const psx_svector &point, int32_t scale, int32_t push) {
    // One matrix serves all callers, so the returned pointer is good only until the next call.
    static psx_matrix point_matrix;
    return summon_point_matrix_pushed(&wirbo_view_effect, point, scale, push, &point_matrix);
}

void fx_wirbo_grab_ground(void) {
    const int32_t size = fx_view.scale == 2 ? 256 : 128;
    const int32_t c = wirbo_effect_matrix.m[0][0];
    // Builds the inverse of an effect matrix that is unturned or turned by half. For an offset of
    // 3000 the floor point z 3000 maps to 3000 - 3000, or with the half turn to -3000 + 3000, the
    // effect's origin both times.
    const int32_t t = wirbo_angles.y ? wirbo_effect_matrix.t[2] : -wirbo_effect_matrix.t[2];
    const psx_matrix to_effect = {{{int16_t(c), 0, 0}, {0, 4096, 0}, {0, 0, int16_t(c)}},
                                  {0, 0, t}};
    psx_comp_matrix(&TOP_DOWN, &to_effect, &grab_matrix);
    create_layers(grab_matrix, size);
}

void fx_wirbo_free_layers(void) {
    // The index is cleared as each layer goes, so a second call does nothing and layer_picture
    // stops handing the layer out.
    for (int32_t i : {1, 0})
        if (wirbo_layers[i] >= 0) {
            fx_world.free_layer(wirbo_layers[i]);
            wirbo_layers[i] = -1;
        }
}

void fx_wirbo_clear_particles(void) {
    clear_particle_pool(&wirbo_pool);
}

fx_particle *fx_wirbo_add_particle(fx_particle_fn callback) {
    return add_particle(callback, &wirbo_pool);
}

void fx_wirbo_rock_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // Two a frame for 50 frames make the 100 stones. When no task can be added the frame still
    // counts, so the number falls short rather than the time running longer.
    for (int32_t i = 0; i < 2; i++) {
        rock_data *d = fx_add<rock_data>(fx_wirbo_rock);
        if (!d) break;
        d->model = int16_t(host_rand() % 3);
        const int32_t a = host_rand() & 0xfff;
        const int32_t r = host_rand() % 4000 + 1000;
        // Stones start on the ground in a ring 1000 to 4999 from z 7000, the funnel's centre.
        d->at = {int16_t(r * psx_rsin(a) >> 12), 0, int16_t((r * psx_rcos(a) >> 12) + 7000), 0};
        d->speed = int16_t(-(host_rand() % 200 + 400));
        const int32_t bytes = host_rand() & 0xffffff;
        d->angle[0] = int16_t(bytes & 0xff);
        d->angle[1] = int16_t(bytes >> 8 & 0xff);
        d->angle[2] = int16_t(bytes >> 16 & 0xff);
        d->scale = int16_t(host_rand() % 384 + 128);
    }
    if (++s.word1 >= 50) fx_end(s);
}

void fx_wirbo_debris_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 5; i++) {
        fx_particle *p = fx_wirbo_add_particle(debris_rise);
        // A full pool makes no stone; the numbers are drawn all the same so that the holes
        // stay where they would be.
        fx_particle scratch{};
        fx_particle &d = p ? *p : scratch;
        d.end = int16_t(host_rand() % 3);
        const int32_t a = host_rand() & 0xfff;
        const int32_t r = host_rand() % 7000 + 3000;
        const int32_t x = r * psx_rsin(a) >> 12, z = r * psx_rcos(a) >> 12;
        d.position = {int16_t(x), 0, int16_t(z + 7000), 0};
        // Debris starts from rest; debris_rise builds up its speed.
        d.a = 0;
        const int32_t bytes = host_rand() & 0xffffff;
        d.speed = {int16_t(bytes & 0xff), int16_t(bytes >> 8 & 0xff), int16_t(bytes >> 16 & 0xff),
                   0};
        const int32_t scale = host_rand() % 1536 + 256;
        d.scale = int16_t(scale);
        // The table holds 250 holes: five a frame over the spawner's 50 frames.
        if (wirbo_hole_count >= WIRBO_HOLES) continue;
        hole &h = holes[wirbo_hole_count];
        // The hole grows with its stone: scale 1024 gives a radius of 1250.
        const int32_t q = scale * 5000 >> 12;
        for (int32_t j = 0; j < 6; j++) {
            // Corners are a sixth of a turn apart, 682, and the scatter stops at 511, so they keep
            // their order and the outline cannot cross itself.
            const int32_t b = j * 682 + (host_rand() & 0x1ff);
            h.corner[j] = {int16_t(x + (q * psx_rsin(b) >> 12)), 0,
                           int16_t(z + (q * psx_rcos(b) >> 12) + 7000), 0};
        }
        wirbo_hole_count++;
    }
    if (++s.word1 >= 50) fx_end(s);
}

void fx_wirbo_holes(int32_t) {
    task_slot &s = fx_running_slot();
    summon_load_matrix(&wirbo_view_effect);
    psx_update_transform();
    for (int32_t i = 0; i < wirbo_hole_count && i < WIRBO_HOLES; i++) {
        const psx_svector *c = holes[i].corner;
        // The hexagon is split along the line from corner 0 to corner 3 into two quads that share
        // that edge.
        draw_hole_quad(c[1], c[2], c[0], c[3]);
        draw_hole_quad(c[0], c[3], c[5], c[4]);
    }
    effect_cursor_cell = psx_get_prim_buffer();
    // The holes are drawn first, so they stay on screen in a pause while their 45 frames stand
    // still.
    if (fx_paused()) return;
    if (++s.word1 >= 45) fx_end(s);
}

void fx_wirbo_lift_target(int16_t actor, int16_t) {
    // Starts with no climbs and no speed. If no task can be added, the actor is neither thrown nor
    // struck by this path.
    if (lift_data *d = fx_add<lift_data>(fx_wirbo_lift)) *d = {actor, 0, 0};
}
