// The driver of limit2/rova1 and what its hit types share: the start and the seven hit
// entries, the bone points, the strands and the four ribbon trails along them, the spark
// burst, the light rays, the model bursts, the flash and debris sprites, sparkle pairs and
// the hold that carries a target and the actors on its spot.
#include "effects/limit/rova1.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/actor_pose.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *rova1_handle;

// rova1_strand_next is the first strand the next trail will take; trails claim strands in threes.
int32_t rova1_mask, rova1_actor, rova1_strand_next;
rova1_strand rova1_strands[ROVA1_STRANDS];
psx_svector rova1_strand_points[ROVA1_STRANDS][ROVA1_STRAND_POINTS];
psx_svector rova1_circle[ROVA1_CIRCLE];
psx_svector rova1_ring_outer[ROVA1_CIRCLE], rova1_ring_inner[ROVA1_CIRCLE];
rova1_spark rova1_particles[ROVA1_PARTICLES];
// Null until fx_rova1_init has run; the spark task then falls back on rova1_particles itself.
rova1_spark *rova1_particle_base;
uint8_t *rova1_cursor;
uint8_t *rova1_shadow_cursor;
psx_svector rova1_centre, rova1_hand, rova1_home;
rova1_hold_state rova1_hold;
psx_svector rova1_grab, rova1_offset, rova1_pivot;
psx_vector rova1_axis;
int16_t rova1_top, rova1_bottom, rova1_height;
int16_t rova1_lunge[2];
int32_t rova1_layer = -1;

// The hits come from the actor's script, which nothing in play makes run the start entry
// first: the first hit prepares the module itself.
int32_t rova1_ready;

namespace {

effect_sprite_draw rova1_flash_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw rova1_debris_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw rova1_model = {};

constexpr uint32_t HELD_BITS = 0x01 | 0x10;

// Indexed by hit type less one, so type 1 runs fx_rova1_main_1.
const task_routine MAINS[7] = {fx_rova1_main_1, fx_rova1_main_2, fx_rova1_main_3, fx_rova1_main_4,
                               fx_rova1_main_5, fx_rova1_main_6, fx_rova1_main_7};

// An empty target mask starts nothing. Otherwise the module is prepared once, on the first hit,
// because the main tasks need its model handle, circle tables and packet cursor. The result is 0
// on both paths and tells the caller nothing.
int32_t prepare_hit(uint16_t targets, int32_t actor, int32_t type) {
    if (!fx_has_targets(targets)) return 0;
    if (!rova1_ready) fx_rova1_init();
    begin_fx_rova1(targets, actor, type);
    return 0;
}

// Directions are fixed point with 4096 as one, so dir.x = 2048 with length 600 adds 2048 * 600 >>
// 12 = 300.
psx_svector add_scaled(const psx_svector &at, const psx_vector &dir, int32_t length) {
    return {int16_t(at.x + (dir.x * length >> 12)), int16_t(at.y + (dir.y * length >> 12)),
            int16_t(at.z + (dir.z * length >> 12)), at.pad};
}

// The result is 32 bits wide because the difference of two 16-bit coordinates may not fit in 16
// bits.
psx_vector difference(const psx_svector &a, const psx_svector &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Strand and ray points are kept in world space, so the view has to be loaded before projecting
// them; otherwise they would go through the matrix of whatever was drawn last.
void load_camera(void) {
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
}

// A later projection overwrites the slot, so a vertex that is needed again has to be copied out.
void keep_slot(int32_t slot, float *out) {
    psx_gte_get_vertex(slot, out);
}

// ---- strands and trails

enum trail_kind { TRAIL_FIST, TRAIL_FIST_7, TRAIL_SWING, TRAIL_SWEEP };

// A point of strand k written into its store at the head, then pushed.
void push_point(int32_t k, const psx_svector &p) {
    rova1_strand &s = rova1_strands[k];
    // The store and the pointer ring share one index: the push records this address at s.head, so
    // the point must be written at the same place.
    psx_svector *at = &rova1_strand_points[k][s.head];
    *at = p;
    fx_rova1_strand_push(&s, at);
}

void push_arc_point(int32_t k, const psx_svector &p, const psx_svector &centre, int32_t step) {
    fx_rova1_strand_push_arc(&rova1_strands[k], rova1_strand_points[k], &p, &centre, step);
}

// Adds the current pose to the three strands from base. Strand base is the bright middle line of
// the ribbon, and base + 1 and base + 2 are its dark edges.
void grow_trail(trail_kind kind, int32_t base) {
    const int32_t actor = rova1_actor;
    switch (kind) {
    case TRAIL_FIST:
    case TRAIL_FIST_7: {
        const int16_t z = kind == TRAIL_FIST ? -80 : -130;
        // The offsets are in the frame of bone 32. The edges lie 120 to either side of the middle
        // line, which gives a ribbon 240 wide.
        const psx_svector offsets[3] = {{-170, 0, z, 0}, {-110, -120, z, 0}, {-110, 120, z, 0}};
        for (int32_t k = 0; k < 3; k++) {
            psx_svector p;
            fx_rova1_bone_point(actor, 32, &offsets[k], &p);
            push_point(base + k, p);
        }
        break;
    }
    case TRAIL_SWING: {
        const psx_svector zero = {0, 0, 0, 0};
        psx_svector p1, p23;
        fx_rova1_bone_point(actor, 1, &zero, &p1);
        fx_rova1_bone_point(actor, 23, &zero, &p23);
        psx_vector dir = difference(p23, p1);
        psx_vector_normal(&dir, &dir);
        // Both points lie on the line from bone 1 through bone 23, at 600 and 300 from bone 1. The
        // two edge strands take the same near point, so both halves of the ribbon span the same
        // band.
        const psx_svector far = add_scaled(p1, dir, 600), near = add_scaled(p1, dir, 300);
        push_arc_point(base, far, p1, 192);
        push_arc_point(base + 1, near, p1, 192);
        push_arc_point(base + 2, near, p1, 192);
        break;
    }
    case TRAIL_SWEEP: {
        const psx_svector zero = {0, 0, 0, 0};
        psx_svector q, f;
        fx_rova1_bone_point(actor, 16, &zero, &q);
        // The pivot is dropped to height 0 and the direction has no y part, so the sweep turns in
        // a horizontal plane whatever the height of the two bones.
        q.y = 0;
        fx_rova1_bone_point(actor, 23, &zero, &f);
        psx_vector dir = {f.x - q.x, 0, f.z - q.z};
        psx_vector_normal(&dir, &dir);
        const psx_svector tip = {int16_t(f.x + (dir.x * 300 >> 12)), f.y,
                                 int16_t(f.z + (dir.z * 300 >> 12)), f.pad};
        psx_svector high = f, low = f;
        // The edges run at fixed heights while the tip keeps the bone's own height.
        high.y = -60;
        low.y = -10;
        push_arc_point(base, tip, q, 128);
        push_arc_point(base + 1, high, q, 128);
        push_arc_point(base + 2, low, q, 128);
        break;
    }
    }
}

// The projected step of the three strands (strands 1, 2 and 0 in slots 0-2).
struct trail_step {
    float v[3][4];
};

trail_step project_step(int32_t base, int32_t t) {
    trail_step out{};
    const psx_svector *p1 = rova1_strands[base + 1].points[t];
    const psx_svector *p2 = rova1_strands[base + 2].points[t];
    const psx_svector *p0 = rova1_strands[base].points[t];
    // A strand without a point at this index gives an all-zero step, and fx_rova1_packet does not
    // divide by a zero w.
    if (!p0 || !p1 || !p2) return out;
    int32_t flag = 0;
    psx_rot_trans_pers3(p1, p2, p0, nullptr, &flag);
    for (int32_t i = 0; i < 3; i++)
        keep_slot(i, out.v[i]);
    return out;
}

struct trail_colours {
    uint8_t edge[3], middle[3];
};

void trail_segment(const trail_step &now, const trail_step &before, trail_colours *colours,
                   int32_t i, int32_t n) {
    // The blend rises from the oldest point to the newest: with n = 3 the three segments end at
    // 1365, 2730 and 4095 of 4096.
    const int32_t p = i * (4096 / n);
    // The colours the last segment ended with become the start of this one, so neighbouring
    // segments meet without a visible step.
    const trail_colours was = *colours;
    static const uint8_t EDGE[3] = {0, 0, 6}, MIDDLE[3] = {2, 2, 40};
    psx_set_far_color(16, 16, 32);
    psx_depth_cue(EDGE, p, colours->edge);
    psx_set_far_color(88, 88, 120);
    psx_depth_cue(MIDDLE, p, colours->middle);
    // Slots: 0 strand 1, 1 strand 2, 2 strand 0.
    const float *from_a[4] = {now.v[0], now.v[2], before.v[0], before.v[2]};
    // Quad a spans strand 1 to the middle line and quad b the middle line to strand 2. The colour
    // tables below follow the same vertex order: two of this step, then two of the step before.
    const float *from_b[4] = {now.v[2], now.v[1], before.v[2], before.v[1]};
    float a[4][4], b[4][4];
    for (int32_t k = 0; k < 4; k++)
        for (int32_t c = 0; c < 4; c++) {
            a[k][c] = from_a[k][c];
            b[k][c] = from_b[k][c];
        }
    const uint8_t rgb_a[4][3] = {{colours->edge[0], colours->edge[1], colours->edge[2]},
                                 {colours->middle[0], colours->middle[1], colours->middle[2]},
                                 {was.edge[0], was.edge[1], was.edge[2]},
                                 {was.middle[0], was.middle[1], was.middle[2]}};
    const uint8_t rgb_b[4][3] = {{colours->middle[0], colours->middle[1], colours->middle[2]},
                                 {colours->edge[0], colours->edge[1], colours->edge[2]},
                                 {was.middle[0], was.middle[1], was.middle[2]},
                                 {was.edge[0], was.edge[1], was.edge[2]}};
    // 0x3A is the GPU's semi-transparent, Gouraud-shaded quad.
    fx_rova1_packet(0x3A, 4, a, rgb_a);
    fx_rova1_packet(0x3A, 4, b, rgb_b);
}

void draw_trail(int32_t base) {
    const rova1_strand &s0 = rova1_strands[base];
    // Nothing pushed yet (the battle paused on the trail's first run): nothing to draw.
    if (s0.count <= 0 || s0.capacity <= 0) return;
    load_camera();
    trail_colours colours = {{0, 0, 6}, {2, 2, 40}};
    // A single point gives n = 0, so the loop is skipped and trail_segment never divides by zero.
    const int32_t n = s0.count - 1;
    int32_t t = s0.tail;
    trail_step now = project_step(base, t);
    for (int32_t i = 1; i <= n; i++) {
        const trail_step before = now;
        // The walk starts at the oldest point and wraps with the ring, so the segments are drawn
        // in the order the points were pushed.
        if (++t >= s0.capacity) t = 0;
        now = project_step(base, t);
        trail_segment(now, before, &colours, i, n);
    }
}

// 1 when the trail has shrunk away.
int32_t shrink_trail(int32_t base) {
    rova1_strand &s0 = rova1_strands[base];
    // Only the tail and the count move, and the points stay in the store: the ribbon shortens from
    // its oldest end.
    for (int32_t k = 0; k < 3; k++) {
        rova1_strand &s = rova1_strands[base + k];
        s.tail++;
        s.count--;
    }
    if (s0.tail >= s0.capacity)
        for (int32_t k = 0; k < 3; k++)
            rova1_strands[base + k].tail = 0;
    return s0.count <= 0;
}

// A trail first grows for w[13] runs, then loses its oldest points until it is empty. The sweep
// differs: it keeps growing while it shrinks and is cut off at run 12.
void run_trail(trail_kind kind) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t base = w[12];
    // Three records from the base, never past the last.
    if (base < 0 || base > ROVA1_STRANDS - 3) {
        fx_end(s);
        return;
    }
    const int32_t paused = fx_paused();
    const int32_t c = s.word1;
    if (!paused && (kind == TRAIL_SWEEP || c < w[13])) grow_trail(kind, base);
    // The first run only lays down points, because a ribbon needs two steps before there is
    // anything between them to draw.
    if (c == 0) {
        s.word1++;
        return;
    }
    draw_trail(base);
    if (kind == TRAIL_SWEEP && c >= 12) {
        fx_end(s);
        return;
    }
    // A paused trail is still drawn, but it neither shrinks nor counts the run.
    if (paused) return;
    if (c >= w[13]) {
        // The sweep still gains at least one point on each run, so dropping a single one would
        // never shorten it.
        const int32_t times = kind == TRAIL_SWEEP ? 5 : 1;
        for (int32_t i = 0; i < times; i++)
            if (shrink_trail(base)) {
                fx_end(s);
                return;
            }
    }
    s.word1++;
}

// ---- sparks, rays, bursts, sprites

void fx_rova1_sparks(int32_t) {
    // Live sparks are drawn and moved before new ones are spawned, so a spark first appears on the
    // run after its birth, at its full size. The words used here are those laid out by
    // fx_rova1_add_sparks.
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t paused = fx_paused();
    rova1_spark *sparks = rova1_particle_base ? rova1_particle_base : rova1_particles;
    for (int32_t i = 0; i < ROVA1_PARTICLES; i++) {
        rova1_spark &p = sparks[i];
        if (!p.live) continue;
        const psx_matrix *m = effect_matrix_at(&p.position, p.size, -(p.size >> 3));
        // A spark whose centre is not in front of the view is not drawn, but it still moves and
        // ages.
        if (m->t[2] > 0) {
            const uint8_t centre[3] = {uint8_t(32 + p.colour), 48, 82}, rim[3] = {2, 4, 16};
            fx_rova1_disc(8, centre, rim);
        }
        if (paused) continue;
        p.position.x = int16_t(p.position.x + p.velocity[0]);
        p.position.y = int16_t(p.position.y + p.velocity[1]);
        p.position.z = int16_t(p.position.z + p.velocity[2]);
        // The shrinking speeds up with age: the first five runs take 0, 2, 4, 6 and 8, or 20 in
        // all.
        p.size = int16_t(p.size - 2 * p.age);
        // The test precedes the increment, so a spark is drawn at ages 0 to w[13]: a particle life
        // of 3 gives four draws.
        if (p.age >= w[13]) p.live = 0;
        p.age++;
    }
    if (paused) return;
    // The task ends on its own run count, whether or not sparks are still live.
    if (s.word1 >= w[12]) {
        fx_end(s);
        return;
    }
    if (s.word1 < w[8]) {
        const int32_t d = w[6] * 16;
        for (int32_t k = 0; k < w[9]; k++) {
            rova1_spark *p = nullptr;
            for (int32_t i = 0; i < ROVA1_PARTICLES && !p; i++)
                if (!sparks[i].live) p = &sparks[i];
            // With no free record the rest of this run's sparks are dropped.
            if (!p) break;
            p->live = 1;
            p->age = 0;
            p->position = {w[2], w[3], w[4], w[5]};
            const int32_t x = host_rand() % 4096 - 2048, y = host_rand() % 4096 - 2048,
                          z = host_rand() % 4096 - 2048;
            // A random point of a cube is scaled to length 4096, which leaves only its direction;
            // the speed is applied afterwards.
            psx_vector dir = {x, y, z};
            psx_vector_normal(&dir, &dir);
            const int32_t speed = w[7] + fx_rand_mod(w[7] >> 1);
            p->velocity[0] = int16_t(dir.x * speed >> 12);
            p->velocity[1] = int16_t(dir.y * speed >> 12);
            p->velocity[2] = int16_t(dir.z * speed >> 12);
            p->colour = int16_t(host_rand() % 48);
            // The factor runs from 2560 to 4607 of 4096. For w[6] = 10, d is 160 and the sizes
            // fall between 100 and 179.
            p->size = int16_t(d * (host_rand() % 2048 + 2560) >> 12);
        }
    }
    s.word1++;
}

void fx_rova1_ray(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const psx_vector d = {w[2], w[3], w[4]}, e = {w[6], w[7], w[8]};
    // The ray is a thin triangle from the shared centre to a, which lies w[12] along the
    // direction, and on to b, which lies w[10] to the side of a. The bright vertex is at the
    // centre and the two outer ones are nearly black.
    const psx_svector a = add_scaled(rova1_centre, d, w[12]);
    const psx_svector b = add_scaled(a, e, w[10]);
    load_camera();
    int32_t flag = 0;
    if (psx_rot_trans_pers3(&rova1_centre, &a, &b, nullptr, &flag) > 0) {
        float v[3][4];
        for (int32_t i = 0; i < 3; i++)
            keep_slot(i, v[i]);
        const uint8_t rgb[3][3] = {{128, 128, 160}, {4, 4, 4}, {4, 4, 4}};
        fx_rova1_packet(0x32, 3, v, rgb);
    }
    if (s.word1 >= w[14]) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    // The width rises for the first half of the life and falls for the second. With life 10 and
    // step 20 it starts at 20, reaches 120 after five runs and is back at 20 on the last draw.
    w[10] = int16_t(s.word1 < (w[14] >> 1) ? w[10] + w[11] : w[10] - w[11]);
    w[12] = int16_t(w[12] + w[13]);
    psx_matrix turn{};
    // The side vector turns about the ray by 30 to 89 units of 4096, roughly 3 to 8 degrees a run,
    // so the triangle twists as it lengthens.
    axis_angle_matrix(host_rand() % 60 + 30, &turn, &d);
    psx_svector side = {w[6], w[7], w[8], 0}, turned;
    psx_apply_matrix_sv(&turn, &side, &turned);
    w[6] = turned.x, w[7] = turned.y, w[8] = turned.z;
    if (w[15]) {
        const psx_vector e2 = {turned.x, turned.y, turned.z};
        // Bending moves the tip sideways by w[5] and takes the direction from the centre to the
        // moved tip. It has to be brought back to unit length, since the tip is found as direction
        // times w[12].
        const psx_svector bent = add_scaled(a, e2, w[5]);
        psx_svector dir = {int16_t(bent.x - rova1_centre.x), int16_t(bent.y - rova1_centre.y),
                           int16_t(bent.z - rova1_centre.z), 0};
        psx_svector unit;
        psx_vector_normal_ss(&dir, &unit);
        w[2] = unit.x, w[3] = unit.y, w[4] = unit.z;
    }
    s.word1++;
}

const int16_t BURST_SCALES[] = {512, 1280, 4096, 1024, 256};
const int16_t BURST_SCALES_2[] = {2560, 4096, 1024};

void run_burst(const int16_t *table, int32_t last) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    // The index is held at last, so the table is never read past its end. The final entry is drawn
    // once and the task then ends.
    const int32_t c = s.word1 < last ? s.word1 : last;
    // For w[6] = 4096 the table entry is the scale itself, so the first burst swells 512, 1280,
    // 4096 and collapses through 1024 to 256.
    const int32_t scale = w[6] * table[c] >> 12;
    const psx_svector at = {w[2], w[3], w[4], w[5]};
    effect_matrix_at(&at, scale, -(scale >> 4));
    fx_rova1_draw_model(ROVA1_ROW_HIT_3, 0, 0);
    if (s.word1 >= last) {
        fx_end(s);
        return;
    }
    if (!fx_paused()) s.word1++;
}

void fx_rova1_burst_model(int32_t) {
    run_burst(BURST_SCALES, 4);
}
void fx_rova1_burst_model_2(int32_t) {
    run_burst(BURST_SCALES_2, 2);
}

void run_sprite(int32_t row, effect_sprite_draw *record) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    record->table = static_cast<spt_record *>(render_object_get_sprite(row, rova1_handle));
    record->page_batch = render_object_get_batch(row, rova1_handle);
    record->frame = uint16_t(s.word1 | 0x8000);
    record->palette = int16_t(w[12] * 64);
    const psx_svector at = {w[2], w[3], w[4], 0};
    effect_matrix_at(&at, w[6], -(w[6] >> 3));
    rova1_cursor = static_cast<uint8_t *>(draw_effect_sprite(record, nullptr, 12, rova1_cursor));
    // Frames 0 to 7 are shown, one a run, and the task ends in the run that drew frame 7.
    if (s.word1 >= 7) {
        fx_end(s);
        return;
    }
    if (!fx_paused()) s.word1++;
}

void fx_rova1_flash(int32_t) {
    run_sprite(ROVA1_ROW_HIT_1, &rova1_flash_sprite);
}
void fx_rova1_debris(int32_t) {
    run_sprite(ROVA1_ROW_HIT_2, &rova1_debris_sprite);
}

} // namespace

// ---- the driver

void load_fx_rova1(void) {
    fx_load_module(&rova1_handle, "limit2/rova1");
}

// Gives every hit type its common ground: particle base, packet cursors, model handle and the
// circle tables. Setting rova1_ready keeps prepare_hit from repeating the work, while a call
// through start_fx_rova1 does it all again.
void fx_rova1_init(void) {
    rova1_particle_base = rova1_particles;
    rova1_shadow_cursor = rova1_cursor = psx_get_prim_buffer();
    load_fx_rova1();
    fx_rova1_circle(8, 256);
    fx_rova1_circle_into(rova1_ring_outer, ROVA1_CIRCLE, 512);
    fx_rova1_circle_into(rova1_ring_inner, ROVA1_CIRCLE, 384);
    rova1_ready = 1;
}

int32_t start_fx_rova1(uint16_t, int32_t) {
    fx_rova1_init();
    return 0;
}

int32_t start_fx_rova1_hit_1(uint16_t targets, int32_t actor) {
    return prepare_hit(targets, actor, 1);
}
int32_t start_fx_rova1_hit_2(uint16_t targets, int32_t actor) {
    return prepare_hit(targets, actor, 2);
}
int32_t start_fx_rova1_hit_3(uint16_t targets, int32_t actor) {
    return prepare_hit(targets, actor, 3);
}
int32_t start_fx_rova1_hit_4(uint16_t targets, int32_t actor) {
    return prepare_hit(targets, actor, 4);
}
int32_t start_fx_rova1_hit_5(uint16_t targets, int32_t actor) {
    return prepare_hit(targets, actor, 5);
}
int32_t start_fx_rova1_hit_6(uint16_t targets, int32_t actor) {
    return prepare_hit(targets, actor, 6);
}
int32_t start_fx_rova1_hit_7(uint16_t targets, int32_t actor) {
    return prepare_hit(targets, actor, 7);
}

// A type outside 1 to 7 leaves all state untouched. The main task receives its first target and
// type in words 10 and 11, and the actor and mask go into the shared variables that the trails and
// sparkles read later.
void begin_fx_rova1(uint16_t mask, int32_t actor, int32_t type) {
    if (type < 1 || type > 7) return;
    const int32_t first = fx_rova1_first_target(mask);
    task_slot *s = fx_add_task(MAINS[type - 1]);
    if (s) {
        int16_t *w = rova1_words(*s);
        w[10] = int16_t(first);
        w[11] = int16_t(type);
        w[12] = 0;
        // Only a timeline that runs can clear it again.
        if (type == 7) effect_busy = 1;
    } else if (first < FX_NO_TARGET) {
        // With no free task slot there is no timeline to land the hit, so the first target is
        // struck at once.
        limit_strike_now(first);
    }
    rova1_mask = mask;
    rova1_actor = actor;
    // The trails of a new hit start again from strand 0 and take over the strands of an earlier
    // one.
    rova1_strand_next = 0;
}

int32_t fx_rova1_first_target(uint32_t mask) {
    return fx_first_target(mask);
}

void fx_rova1_bone_point(int32_t actor, int32_t bone, const psx_svector *offset, psx_svector *out) {
    const psx_matrix *m = fx_world.actor_bone_matrix(actor, bone);
    if (!m) {
        // No such bone: the actor's own place stands in.
        limit_actor_point(actor, out);
        return;
    }
    psx_matrix world;
    // The camera is taken out of the bone's matrix here, so the result is a world point that can
    // be stored in a strand and projected again on later runs after the view has moved.
    relative_matrix(fx_camera(), m, &world);
    psx_vector v;
    psx_apply_matrix(&world, offset, &v);
    *out = {int16_t(v.x + world.t[0]), int16_t(v.y + world.t[1]), int16_t(v.z + world.t[2]), 0};
}

psx_svector fx_rova1_hit_joint(int32_t actor) {
    psx_svector p;
    return *limit_hit_point(actor, &p);
}

void fx_rova1_circle_into(psx_svector *table, int32_t n, int32_t r) {
    if (n <= 0) return;
    // Angles are in 4096ths of a turn. For n = 8 the step is 512, so with r = 256 point 1 lies at
    // 256 * 2896 >> 12 = 181 on both x and y.
    const int32_t step = 4096 / n;
    for (int32_t i = 0; i < n; i++)
        table[i] = {int16_t(r * psx_rcos(i * step) >> 12), int16_t(r * psx_rsin(i * step) >> 12), 0,
                    0};
}

void fx_rova1_circle(int32_t n, int32_t r) {
    // The count is clipped to the size of the table.
    fx_rova1_circle_into(rova1_circle, n < ROVA1_CIRCLE ? n : ROVA1_CIRCLE, r);
}

// A ring that drops its oldest point when full. One place always stays unused, because head
// meeting tail would otherwise look like an empty ring. With capacity 4, the fourth push brings
// head back to 0, moves tail to 1 and leaves the count at 3.
void fx_rova1_strand_push(rova1_strand *s, psx_svector *point) {
    if (s->capacity <= 0) return;
    s->last = s->head;
    s->points[s->head] = point;
    if (++s->head >= s->capacity) s->head = 0;
    if (++s->count > s->capacity) s->count = s->capacity;
    if (s->head == s->tail) {
        if (++s->tail >= s->capacity) s->tail = 0;
        s->count--;
    }
}

// Fills a wide gap between the newest point and the new one with points turned about the centre,
// so a fast swing still draws a curve. With step 192, an angle of 600 gives k = 3; radii 300 and
// 600 then place points at 192 and 384 with radii 400 and 500, and the given point follows.
void fx_rova1_strand_push_arc(rova1_strand *s, psx_svector *store, const psx_svector *point,
                              const psx_svector *centre, int32_t step) {
    if (s->capacity <= 0) return;
    // The newest point is read through last, as head already names the next place to write. Its
    // offset from the centre is taken before any push, so overwriting the store cannot disturb the
    // arc.
    const psx_svector *newest = s->count > 0 ? s->points[s->last] : nullptr;
    if (newest && step > 0) {
        psx_vector u = difference(*newest, *centre), v = difference(*point, *centre), axis;
        // vector_normal returns the squared length while scaling the vector in place, so radius
        // and direction both come from one call.
        int32_t r0 = psx_sqrt(psx_vector_normal(&u, &u));
        const int32_t r1 = psx_sqrt(psx_vector_normal(&v, &v));
        const int32_t angle = vector_angle(&u, &v, &axis);
        int32_t k = angle / step;
        if (k > 1) {
            if (k > 3) k--;
            const int32_t dr = (r1 - r0) / k;
            for (int32_t i = 1; i < k; i++) {
                r0 += dr;
                psx_matrix turn{};
                axis_angle_matrix(step * i, &turn, &axis);
                psx_vector wv;
                psx_apply_matrix_lv(&turn, &u, &wv);
                psx_svector *at = &store[s->head];
                *at = {int16_t(centre->x + (r0 * wv.x >> 12)),
                       int16_t(centre->y + (r0 * wv.y >> 12)),
                       int16_t(centre->z + (r0 * wv.z >> 12)), 0};
                fx_rova1_strand_push(s, at);
            }
        }
    }
    psx_svector *at = &store[s->head];
    *at = *point;
    fx_rova1_strand_push(s, at);
}

// Claims three strands in a row and tells the trail task its base through w[12] and its growing
// runs through w[13]. Emptying the strands matters for the arc push, which would otherwise join
// the new trail to the last point of an old one.
task_slot *fx_rova1_add_trail(task_routine trail, int32_t capacity, int32_t growth) {
    task_slot *s = fx_add_task(trail);
    if (!s) return nullptr;
    int16_t *w = rova1_words(*s);
    w[12] = int16_t(rova1_strand_next);
    w[13] = int16_t(growth);
    for (int32_t k = 0; k < 3; k++) {
        rova1_strand &r = rova1_strands[rova1_strand_next];
        r.count = r.tail = r.head = 0;
        r.capacity = capacity < ROVA1_STRAND_POINTS ? capacity : ROVA1_STRAND_POINTS;
        rova1_strand_next = (rova1_strand_next + 1) % ROVA1_STRANDS;
    }
    return s;
}

void fx_rova1_trail(int32_t) {
    run_trail(TRAIL_FIST);
}
void fx_rova1_trail_7(int32_t) {
    run_trail(TRAIL_FIST_7);
}
void fx_rova1_swing_trail(int32_t) {
    run_trail(TRAIL_SWING);
}
void fx_rova1_sweep_trail(int32_t) {
    run_trail(TRAIL_SWEEP);
}

void fx_rova1_packet(uint8_t code, int32_t n, const float (*slots)[4], const uint8_t (*rgb)[3]) {
    uint8_t *b = rova1_cursor ? rova1_cursor : psx_get_prim_buffer();
    if (!b || n < 2 || n > 4) return;
    for (int32_t i = 0; i < 4 + 8 * n; i++)
        b[i] = 0;
    // The packet length counts words after the tag, two for each vertex: colour and screen
    // position.
    b[3] = uint8_t(n == 2 ? 4 : n == 3 ? 6 : 8);
    for (int32_t i = 0; i < n; i++) {
        uint8_t *c = b + 4 + 8 * i;
        c[0] = rgb[i][0], c[1] = rgb[i][1], c[2] = rgb[i][2];
        // Only the first colour word carries the command code.
        c[3] = i == 0 ? code : 0;
        const float *v = slots[i];
        uint32_t sxy = 0;
        // A vertex with no positive w keeps screen position 0 instead of being divided by it.
        if (v[3] > 0.0f) psx_pack_sxy(v[0] / v[3], v[1] / v[3], v[3], &sxy);
        c[4] = uint8_t(sxy), c[5] = uint8_t(sxy >> 8), c[6] = uint8_t(sxy >> 16),
        c[7] = uint8_t(sxy >> 24);
        // The float vertices go back into the slots because the caller may have projected other
        // points since. The cursor does not move, so the next packet is built over this one.
        psx_gte_set_vertex(i, v);
    }
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(b));
}

// Draws a fan around the local origin using the matrix the caller has loaded. n has to match the
// number of points last written to rova1_circle, which is 8 after fx_rova1_init.
void fx_rova1_disc(int32_t n, const uint8_t *centre, const uint8_t *rim) {
    if (n <= 0) return;
    psx_update_transform();
    const psx_svector origin = {0, 0, 0, 0};
    float v[3][4];
    psx_project_slot0(&origin);
    keep_slot(0, v[0]);
    psx_project_slot0(&rova1_circle[0]);
    keep_slot(0, v[2]);
    const uint8_t rgb[3][3] = {
        {centre[0], centre[1], centre[2]}, {rim[0], rim[1], rim[2]}, {rim[0], rim[1], rim[2]}};
    for (int32_t i = 1; i <= n; i++) {
        // The last triangle returns to point 0 and closes the disc.
        psx_project_slot0(&rova1_circle[i == n ? 0 : i % ROVA1_CIRCLE]);
        keep_slot(0, v[1]);
        fx_rova1_packet(0x32, 3, v, rgb);
        for (int32_t c = 0; c < 4; c++)
            v[2][c] = v[1][c];
    }
}

// All spark tasks work on the same records, so adding a burst also removes the sparks of one that
// is still running.
task_slot *fx_rova1_add_sparks(const psx_svector *at, int32_t size, int32_t speed, int32_t runs,
                               int32_t per_run, int32_t life, int32_t particle_life) {
    task_slot *s = fx_add_task(fx_rova1_sparks);
    if (s) {
        int16_t *w = rova1_words(*s);
        w[2] = at->x, w[3] = at->y, w[4] = at->z, w[5] = at->pad;
        w[6] = int16_t(size);
        w[7] = int16_t(speed);
        w[8] = int16_t(runs);
        w[9] = int16_t(per_run);
        w[12] = int16_t(life);
        w[13] = int16_t(particle_life);
    }
    // The new burst starts from an empty array.
    for (rova1_spark &p : rova1_particles)
        p.live = 0;
    return s;
}

task_slot *fx_rova1_add_ray(int32_t life, int32_t bend, int32_t bend_step, int32_t width_step,
                            int32_t length, int32_t length_step) {
    const int32_t x = host_rand() % 4096 - 2048, y = host_rand() % 4096 - 2048,
                  z = host_rand() % 4096 - 2048;
    psx_vector d = {x, y, z};
    psx_vector_normal(&d, &d);
    // This vector is perpendicular to d, as the products in their dot product cancel: d = (1, 0,
    // 0) gives (0, 1, 1). The random turn about d then lets the flat side of the ray face any way.
    psx_vector e0 = {-d.y - d.z, d.x - d.z, d.x + d.y}, e;
    psx_vector_normal(&e0, &e0);
    psx_matrix turn{};
    axis_angle_matrix(host_rand() % 4096, &turn, &d);
    psx_apply_matrix_lv(&turn, &e0, &e);
    task_slot *s = fx_add_task(fx_rova1_ray);
    if (!s) return nullptr;
    int16_t *w = rova1_words(*s);
    w[2] = int16_t(d.x), w[3] = int16_t(d.y), w[4] = int16_t(d.z);
    w[5] = int16_t(bend_step);
    w[6] = int16_t(e.x), w[7] = int16_t(e.y), w[8] = int16_t(e.z);
    // The width starts at one step rather than zero, so the first triangle already has an area.
    w[10] = w[11] = int16_t(width_step);
    w[12] = int16_t(length);
    w[13] = int16_t(length_step);
    w[14] = int16_t(life);
    w[15] = int16_t(bend);
    return s;
}

task_slot *fx_rova1_add_burst(int32_t second, const psx_svector *at, int32_t scale) {
    task_slot *s = fx_add_task(second ? fx_rova1_burst_model_2 : fx_rova1_burst_model);
    if (!s) return nullptr;
    int16_t *w = rova1_words(*s);
    w[2] = at->x, w[3] = at->y, w[4] = at->z, w[5] = at->pad;
    w[6] = int16_t(scale);
    return s;
}

task_slot *fx_rova1_add_flash(int32_t debris, const psx_svector *point, int32_t scale,
                              int32_t row) {
    task_slot *s = fx_add_task(debris ? fx_rova1_debris : fx_rova1_flash);
    if (!s) return nullptr;
    int16_t *w = rova1_words(*s);
    w[2] = point->x, w[3] = point->y, w[4] = point->z;
    w[6] = int16_t(scale);
    w[12] = int16_t(row);
    return s;
}

int32_t fx_rova1_jitter(int32_t n) {
    return fx_rand_mod(2 * n) - n;
}

void fx_rova1_sparkle_pair(int32_t flag) {
    psx_svector p = {0, 0, 0, 0};
    fx_world.actor_joint_position(rova1_actor, flag ? 23 : 16, &p);
    sparkle_at_point(&p, 4096, 4096);
    // The second sparkle is offset from the first, not from a fresh joint position: up to 50
    // either way in x and z, and 0 to 29 in y.
    p.x = int16_t(p.x + host_rand() % 100 - 50);
    p.y = int16_t(p.y + host_rand() % 30);
    p.z = int16_t(p.z + host_rand() % 100 - 50);
    sparkle_at_point(&p, 4096, 4096);
}

void fx_rova1_place(const psx_matrix *rotation, int32_t sx, int32_t sy, int32_t sz,
                    const psx_svector *at) {
    // The scaling works on a copy because the caller's rotation is reused, and the position is
    // filled in afterwards so that it stays in the caller's units.
    psx_matrix local = *rotation, work;
    const psx_vector scale = {sx, sy, sz};
    psx_scale_matrix(&local, &scale);
    local.t[0] = at->x, local.t[1] = at->y, local.t[2] = at->z;
    fx_local_current(&local, &work);
}

// One record serves every model, so each field is set again on each draw and nothing carries over
// from the previous one.
void fx_rova1_draw_model(int32_t row, int32_t fade, int32_t blend) {
    rova1_model.model = render_object_get_model(row, rova1_handle);
    rova1_model.mirror = 0;
    rova1_model.uv_scroll = 0;
    rova1_model.fade = int16_t(fade);
    rova1_model.texture_variant = 0;
    rova1_model.palette = int16_t(blend);
    rova1_cursor =
        static_cast<uint8_t *>(draw_effect_model(&rova1_model, nullptr, 12, rova1_cursor));
}

int32_t fx_rova1_fade(int32_t c, int32_t start, int32_t life) {
    if (c < start || life <= start) return 0;
    // With start 4 and life 12, c = 8 gives 512 * 4 = 2048, half faded. Dividing first rounds
    // down, so a span of 3 ends at 4095 rather than 4096.
    return 4096 / (life - start) * (c - start);
}

int32_t fx_rova1_grey(int32_t c, int32_t start, int32_t life) {
    if (c < start || life <= start) return 128;
    // Falls from 128 towards 0: with start 4 and life 12, c = 8 gives 128 - 16 * 4 = 64.
    return 128 - 128 / (life - start) * (c - start);
}

// ---- the hold

void fx_rova1_hold_first(int32_t target, int32_t face_home) {
    fx_actor *t = fx_actor_of(target);
    rova1_hold.companion_count = 0;
    if (!t) return;
    rova1_hold.position = {t->x, t->y, t->z, 0};
    rova1_hold.rotation = {t->rot_x, t->facing, t->rot_z, 0};
    // The target's flags are kept in entry 12, while companions use the entry of their own actor
    // number.
    rova1_hold.state[12] = t->state_flags;
    if (face_home) t->facing = t->home_facing;
    t->state_flags |= HELD_BITS;
    for (int32_t a = 0; a < FX_ACTORS; a++) {
        fx_actor *o = fx_actor_of(a);
        // Standing on the same spot means equal x and z; height is not compared.
        if (a == target || o->x != rova1_hold.position.x || o->z != rova1_hold.position.z) continue;
        rova1_hold.state[a] = o->state_flags;
        o->state_flags |= HELD_BITS;
        rova1_hold.companions[rova1_hold.companion_count++] = a;
    }
}

void fx_rova1_hold_follow(int32_t target) {
    for (int32_t i = 0; i < rova1_hold.companion_count; i++)
        actor_pose_copy(target, rova1_hold.companions[i]);
}

namespace {

void put_back(int32_t actor, uint32_t saved) {
    fx_actor *a = fx_actor_of(actor);
    if (!a) return;
    // Position and rotation are the ones saved from the target, for companions as well; only the
    // flags were saved for each actor.
    const actor_pose pose = {rova1_hold.position.x,
                             rova1_hold.position.y,
                             rova1_hold.position.z,
                             rova1_hold.rotation.x,
                             rova1_hold.rotation.y,
                             rova1_hold.rotation.z,
                             saved};
    a->x = pose.x, a->z = pose.z;
    actor_pose_land(actor, &pose, HELD_BITS);
}

} // namespace

// The companions copy the target once more before the release, and the run that reaches last both
// releases the hold and ends the task.
void fx_rova1_hold_close(task_slot &s, int32_t target, int32_t last) {
    fx_rova1_hold_follow(target);
    if (s.word1 >= last) {
        fx_rova1_hold_last(target);
        fx_end(s);
        return;
    }
    s.word1++;
}

// Returns 1 only when a step was taken. A 0 means either that the task has ended or that the
// battle is paused, so callers cannot tell the two apart from the result.
int32_t fx_rova1_grow(task_slot &s, int32_t decay) {
    int16_t *w = rova1_words(s);
    if (s.word1 >= w[12]) {
        fx_end(s);
        return 0;
    }
    if (fx_paused()) return 0;
    w[6] = int16_t(w[6] + w[7]);
    // Growth slows by a fraction of itself: with decay 4, a step of 100 becomes 75 and then 57. A
    // decay of 0 keeps the step constant and avoids the division.
    if (decay) w[7] = int16_t(w[7] - w[7] / decay);
    s.word1++;
    return 1;
}

// Undoes fx_rova1_hold_first for the target and for each companion it recorded, giving back the
// flags saved for each.
void fx_rova1_hold_last(int32_t target) {
    put_back(target, rova1_hold.state[12]);
    for (int32_t i = 0; i < rova1_hold.companion_count; i++) {
        const int32_t a = rova1_hold.companions[i];
        put_back(a, rova1_hold.state[a]);
    }
}
