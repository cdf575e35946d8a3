/*
 * Plays a whirlwind on the first of the given targets, as a set of tasks. start_fx_night loads the
 * module and the meshes, then begin_fx_night adds a one-run setup, which measures the target, maps
 * the funnel's texture and adds the main task. That task's counter is the timeline: it spawns the
 * funnel, puffs, ribbons and winged shapes, drives the stage fade and queues the hit. Each spawned
 * task has its own copy of position and motion and ends itself, while the draw cursor, sprite
 * records and trail rings are shared globals. If the setup or main task can't be added, the target
 * is struck at once.
 */
#include "effects/limit/night.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *night_handle;

namespace {

constexpr int32_t ROW_SPARK = 0, ROW_SMOKE = 1, ROW_WING = 2, ROW_AIR = 4;
constexpr int32_t WHIRL_SOUND = 362, WINGS_SOUND = 379, AIR_SOUND = 539;
constexpr int32_t WING_SCALE = 6225, TRAIL = 8;

// ---- the meshes, as their writer made them; the funnel's u and v are mapped at each start
#include "effects/limit/night_meshes.inc"
constexpr int32_t RING = 24;

uint8_t night_vortex_bytes[sizeof NIGHT_FUNNEL_TABLE];
uint8_t night_swirl_bytes[sizeof NIGHT_RIBBON_TABLE];
mesh_blob night_vortex, night_swirl_mesh;

// Opens both meshes once, with a non-null vertex pointer marking one as ready. They are opened on
// writable copies because night_map_vortex rewrites texture coordinates in the funnel's records,
// and the tables themselves stay as they are.
void make_meshes(void) {
    if (!night_vortex.vertices) {
        std::memcpy(night_vortex_bytes, NIGHT_FUNNEL_TABLE, sizeof night_vortex_bytes);
        mesh_blob_open(night_vortex_bytes, sizeof night_vortex_bytes, "NIGHT VORTEX",
                       &night_vortex);
    }
    if (!night_swirl_mesh.vertices) {
        std::memcpy(night_swirl_bytes, NIGHT_RIBBON_TABLE, sizeof night_swirl_bytes);
        mesh_blob_open(night_swirl_bytes, sizeof night_swirl_bytes, "NIGHT SWIRL",
                       &night_swirl_mesh);
    }
}

// ---- the module's records
uint32_t night_targets;
int32_t night_actor;
int32_t night_first_target;
void *night_cursor;

struct order_entry {
    int16_t angle;
    uint8_t quad;
    uint8_t upper;
};
order_entry night_upper_order[RING], night_lower_order[RING];

// head is the next slot to write and tail the oldest in use; last and before_last are the two
// newest slots, or -1 until enough points are pushed. capacity must not exceed the 20 entries of
// refs.
struct trail_ring {
    int32_t head, tail, count, capacity, last, before_last;
    int32_t refs[20];
};
trail_ring night_trail_rings[4];
psx_svector night_trail_points[4][20];

effect_sprite_draw night_smoke_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw night_puff_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

const psx_vector REFERENCE_AXIS = {0, 0, -4096};

struct main_data {
    psx_svector point; // words 2-5
    int16_t spare[6];
    int16_t spread; // word 12
};
struct vortex_data {
    psx_svector point;
    int16_t angle, speed;    // words 6, 7
    int16_t flat, flat_step; // words 8, 9
    int16_t high, high_step; // words 10, 11
};
struct puff_data {
    psx_svector point;
    int16_t spare[6];
    int16_t scale;   // word 12
    int16_t palette; // word 13
};
struct swirl_data {
    psx_svector point;
    int16_t angle, speed;   // words 6, 7
    int16_t tilt_x, spare;  // word 8
    int16_t tilt_z, spare2; // word 10
    int16_t scale, growth;  // words 12, 13
    int16_t life;           // word 14
};
struct arm_data {
    int16_t centre[3];    // words 2-4
    int16_t delay;        // word 5
    int16_t angle, speed; // words 6, 7
    int16_t radius;       // word 8
    int16_t spare[3];
    int16_t scale;       // word 12
    int16_t rise;        // word 13
    int16_t index;       // word 14
    int16_t delay_count; // word 15
};

void load(const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

void load_in_view(psx_matrix m) {
    psx_matrix placed;
    psx_comp_matrix(fx_camera(), &m, &placed);
    load(placed);
}

// Keeps one slot empty, so head meeting tail after a push means full. With a capacity of 8, the
// eighth push wraps head to 0 and lifts count to 8; that meets tail, so the oldest point is
// dropped, tail goes to 1 and count returns to 7.
void night_trail_push(trail_ring &r, int32_t p) {
    r.before_last = r.last;
    r.last = r.head;
    r.refs[r.head] = p;
    r.head = r.head + 1 >= r.capacity ? 0 : r.head + 1;
    if (r.count < r.capacity) r.count++;
    if (r.head == r.tail) {
        r.tail = r.tail + 1 >= r.capacity ? 0 : r.tail + 1;
        r.count--;
    }
}

// Texture coordinates follow the four 16-bit vertex offsets of a 20-byte record, and corner 0
// stands apart from the others, hence the table. Casting const away relies on the records lying in
// night_vortex_bytes, which is writable.
uint8_t *quad_uv(int32_t k, int32_t corner) {
    const uint8_t *rec = night_vortex.sections[1].records + 20 * k;
    static const int32_t at[4] = {8, 12, 14, 16};
    return const_cast<uint8_t *>(rec) + at[corner];
}

// ---- the tasks
void fx_night_vortex(int32_t) {
    task_slot &s = fx_running_slot();
    vortex_data &d = slot_data<vortex_data>(s);
    const int32_t f = s.word1;
    psx_matrix m{};
    const psx_svector turn = {0, d.angle, 0, 0};
    psx_rot_matrix(&turn, &m);
    m.t[0] = d.point.x, m.t[1] = d.point.y, m.t[2] = d.point.z;
    // high starts at 0, so the funnel begins flat on the floor and rises as it is scaled; 4096 is
    // full size.
    const psx_vector scale = {d.flat, d.high, d.flat};
    psx_scale_matrix(&m, &scale);
    load_in_view(m);
    psx_bind_texture(9, 4, render_object_get_batch(ROW_AIR, night_handle));
    psx_bind_texture(9, 1, render_object_get_batch(ROW_AIR + 1, night_handle));
    psx_bind_texture(11, 4, render_object_get_batch(ROW_AIR + 2, night_handle));
    psx_bind_texture(11, 1, render_object_get_batch(ROW_AIR + 3, night_handle));
    const mesh_draw record = {&night_vortex,
                              MESH_BOTH_SIDES | MESH_SEMI,
                              0,
                              int16_t(f >= 24 ? 128 - (f - 24) * 10 : 128),
                              0x20,
                              0};
    night_cursor = draw_effect_mesh(&record, nullptr, 12, night_cursor);
    if (f >= 36) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.angle = int16_t(d.angle + d.speed);
    d.speed = int16_t(d.speed - (d.speed >> 6));
    d.flat = int16_t(d.flat + d.flat_step);
    if (f < 22) d.high = int16_t(d.high + d.high_step);
    if (f == 0) limit_sound_at(AIR_SOUND, &d.point);
    s.word1++;
}

void fx_night_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    night_puff_draw.palette = d.palette;
    effect_matrix_at(&d.point, d.scale, -(d.scale >> 4));
    limit_draw_sprite(&night_puff_draw, night_handle, ROW_SPARK, s.word1 | 0x8000, &night_cursor);
    if (s.word1 >= 8) {
        fx_end(s);
        return;
    }
    if (!fx_paused()) s.word1++;
}

// The ribbon's quads, each corner's grey level taking A and then moving toward B by a.
void night_draw_swirl(const uint8_t *a_rgb, const uint8_t *b_rgb, int32_t a) {
    const mesh_section &sec = night_swirl()->sections[3];
    for (int32_t q = 0; q < sec.count; q++) {
        const uint8_t *rec = sec.records + 24 * q;
        psx_svector v[4];
        for (int32_t i = 0; i < 4; i++)
            mesh_get_vertex(&night_swirl_mesh, le16(rec + 2 * i) / 8, &v[i]);
        psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
        psx_gte_project_vertices3();
        // The facing has to be read before the fourth vertex is projected, as that shifts the
        // first three screen points along. Just edge-on quads are dropped, so the ribbon shows
        // from both sides.
        int32_t facing = 0;
        psx_gte_store_nclip(&facing);
        if (facing == 0) continue;
        psx_gte_set_vertex3(&v[3]);
        psx_gte_project_vertex3();
        int32_t depth = 0;
        psx_gte_store_otz_avg(&depth);
        uint8_t *packet = psx_get_prim_buffer();
        std::memset(packet, 0, 36);
        packet[3] = 8;
        for (int32_t i = 0; i < 4; i++) {
            const uint8_t g = rec[8 + 4 * i];
            uint8_t *out = packet + 4 + 8 * i;
            if (g == 0) continue;
            uint8_t base[3];
            // A far colour of black first dims A by the grey: 64 gives a weight of 2048 and so
            // half of A, 128 gives 0 and A in full. The second cue then moves that result toward
            // B, which isn't dimmed.
            psx_set_far_color(0, 0, 0);
            psx_depth_cue(a_rgb, 4096 - 32 * g, base);
            psx_set_far_color(b_rgb[0], b_rgb[1], b_rgb[2]);
            psx_depth_cue(base, a, out);
        }
        packet[7] = 0x3a;
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
        night_cursor = packet;
    }
}

void fx_night_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    swirl_data &d = slot_data<swirl_data>(s);
    const int32_t f = s.word1;
    psx_matrix tilt{}, spin{};
    const psx_svector t_angles = {d.tilt_x, 0, d.tilt_z, 0}, s_angles = {0, d.angle, 0, 0};
    psx_rot_matrix(&t_angles, &tilt);
    psx_rot_matrix(&s_angles, &spin);
    // The product lands in spin, so the ribbon turns about its own axis first and is tilted
    // afterwards; swapping the two would make the tilt itself sweep round.
    psx_mul_matrix2(&tilt, &spin);
    spin.t[0] = d.point.x, spin.t[1] = d.point.y, spin.t[2] = d.point.z;
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&spin, &scale);
    load_in_view(spin);
    static const uint8_t red[3] = {128, 8, 16}, purple[3] = {96, 8, 128}, blue[3] = {16, 8, 128},
                         black[3] = {0, 0, 0};
    // Life is cut into thirds, and the second restarts the weight from 0. With a life of 20, b is
    // 6 and the weight climbs by 682 a run, so run 3 gives 2046, about half way from red to
    // purple.
    const int32_t b = d.life / 3;
    if (f < b)
        night_draw_swirl(red, purple, 4096 / b * f);
    else if (f < 2 * b)
        night_draw_swirl(purple, blue, 4096 / b * (f - b));
    else
        night_draw_swirl(blue, black, (f - 9) * 512);
    if (f >= d.life) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.angle = int16_t(d.angle + d.speed);
    d.scale = int16_t(d.scale + d.growth);
    d.growth = int16_t(d.growth + (d.growth >> 4));
    s.word1++;
}

void fx_night_arm(int32_t) {
    task_slot &s = fx_running_slot();
    arm_data &d = slot_data<arm_data>(s);
    const bool paused = fx_paused() != 0;
    if (d.delay_count < d.delay) {
        if (!paused) d.delay_count++;
        return;
    }
    const int32_t n = d.index & 3;
    trail_ring &ring = night_trail_rings[n];
    psx_matrix turn{};
    const psx_svector angles = {0, d.angle, 0, 0};
    psx_rot_matrix(&angles, &turn);
    const psx_svector out = {0, 0, int16_t(-d.radius), 0};
    psx_svector p;
    psx_apply_matrix_sv(&turn, &out, &p);
    p = {int16_t(p.x + d.centre[0]), int16_t(p.y + d.centre[1]), int16_t(p.z + d.centre[2]), 0};
    // The point goes into the head slot before the push moves head on, so refs ends up holding
    // each point's own slot. Nothing is pushed in a pause, or repeated points would crowd out the
    // trail and lose the heading.
    if (!paused) {
        night_trail_points[n][ring.head] = p;
        night_trail_push(ring, ring.head);
    }
    const int32_t f = s.word1;
    // One point gives no heading, so the first run just records it and turns on.
    if (f == 0) {
        if (!paused) {
            s.word1 = 1;
            d.angle = int16_t(d.angle + d.speed);
        }
        return;
    }
    // When a pause falls right after the first point, before_last is still -1; the newest point
    // then stands in for both, which avoids an index of -1.
    const psx_svector &last = night_trail_points[n][ring.refs[ring.last]];
    const psx_svector &before =
        night_trail_points[n][ring.refs[ring.before_last < 0 ? ring.last : ring.before_last]];
    const psx_vector dv = {last.x - before.x, last.y - before.y, last.z - before.z};
    // The wing is aimed in two turns, from the reference axis to the level heading and from there
    // to the true one. Going through the level heading keeps it from rolling to one side as it
    // climbs.
    const psx_vector flat = {dv.x, 0, dv.z};
    psx_vector h, dn, axis1, axis2;
    psx_vector_normal(&flat, &h);
    psx_vector_normal(&dv, &dn);
    psx_matrix r1{}, r2{};
    axis_angle_matrix(vector_angle(&REFERENCE_AXIS, &h, &axis1), &r1, &axis1);
    axis_angle_matrix(vector_angle(&h, &dn, &axis2), &r2, &axis2);
    psx_mul_matrix2(&r2, &r1);
    r1.t[0] = last.x, r1.t[1] = last.y, r1.t[2] = last.z;
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&r1, &scale);
    load_in_view(r1);
    // Fades in over runs 1 to 3 and out from run 20. At run 28, the last, the model's fade is 8 *
    // 512 = 4096 and the smoke's grey is 112 - 112 = 0, so nothing vanishes abruptly.
    int32_t fade = 0, c = 112;
    if (f <= 3) fade = 4096 - 512 * f, c = 14 * f;
    if (f >= 20) fade = (f - 20) * 512, c = 112 - 14 * (f - 20);
    effect_model_draw record = {
        render_object_get_model(ROW_WING, night_handle), 0x88, 0, int16_t(fade), 0, 0};
    psx_set_far_color(0, 0, 0);
    night_cursor = draw_effect_model(&record, nullptr, 12, night_cursor);
    night_smoke_draw.r = night_smoke_draw.g = night_smoke_draw.b = uint8_t(c);
    for (int32_t k = 0, i = ring.tail; k < ring.count;
         k++, i = i + 1 >= ring.capacity ? 0 : i + 1) {
        effect_matrix_at(&night_trail_points[n][ring.refs[i]], 7200, -450);
        limit_draw_sprite(&night_smoke_draw, night_handle, ROW_SMOKE, 2 * k, &night_cursor);
    }
    if (f > 27) {
        fx_end(s);
        return;
    }
    if (paused) return;
    d.angle = int16_t(d.angle + d.speed);
    d.speed = int16_t(d.speed + (d.speed >> 6));
    d.centre[1] = int16_t(d.centre[1] + d.rise);
    d.rise = int16_t(d.rise + (f > 11 ? d.rise / 12 : d.rise >> 4));
    s.word1++;
}

void add_puff(const main_data &m) {
    // k is two thirds of the spread and sets the offset on each axis. The widest spread, 1900,
    // gives 633 * 2 = 1266, the same figure the size is capped at below.
    const int32_t k = m.spread / 3 * 2;
    psx_svector p = m.point;
    p.x = int16_t(p.x + fx_rand_mod(2 * k) - k);
    p.y = int16_t(p.y + fx_rand_mod(2 * k) - k);
    p.z = int16_t(p.z + fx_rand_mod(2 * k) - k);
    const int32_t scale = ((k < 1266 ? k : 1266) * 16) * (host_rand() % 2304 + 1536) >> 12;
    const int16_t palette = int16_t(host_rand() % 3 * 64);
    if (puff_data *d = fx_add<puff_data>(fx_night_puff)) {
        d->point = p;
        d->scale = int16_t(scale);
        d->palette = palette;
    }
}

void add_swirl(const main_data &m, int32_t t) {
    swirl_data d{};
    d.point = m.point;
    d.angle = int16_t(host_rand() % 4096);
    d.speed = int16_t(host_rand() % 170 + 128);
    if (d.angle & 1) d.speed = int16_t(-d.speed);
    d.tilt_x = int16_t(host_rand() % 1024 - 512);
    // Ribbons start two runs apart, so t * 700 moves each tilt on by 1400 of 4096: 2932, 236 and
    // 1636 for the first three, plus up to 499 of scatter. This spreads them round the target.
    d.tilt_z = int16_t(((t * 700) & 4095) + host_rand() % 500);
    const int32_t q = m.spread * 4096 / 1350;
    d.scale = int16_t(q * (host_rand() % 1536 + 2816) >> 12);
    d.growth = int16_t(q >> 4);
    d.life = int16_t(host_rand() % 9 + 17);
    if (swirl_data *slot = fx_add<swirl_data>(fx_night_swirl)) *slot = d;
}

void add_arms(const main_data &m) {
    for (int32_t i = 0; i < 4; i++) {
        arm_data d{};
        d.centre[0] = m.point.x, d.centre[1] = -108, d.centre[2] = m.point.z;
        d.delay = int16_t(host_rand() % 8 + i);
        d.angle = int16_t(host_rand() % 4096);
        d.speed = int16_t(host_rand() % 120 + 70);
        if (d.angle & 1) d.speed = int16_t(-d.speed);
        d.radius = int16_t(m.spread + (m.spread >> 1) + host_rand() % 200);
        d.scale = WING_SCALE;
        d.rise = int16_t(-(host_rand() % 50 + 28));
        d.index = int16_t(i);
        // Empties the ring for this start, since it is global and may hold an earlier trail.
        night_trail_rings[i] = {0, 0, 0, TRAIL, -1, -1, {}};
        if (arm_data *slot = fx_add<arm_data>(fx_night_arm)) *slot = d;
    }
}

void fx_night_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int32_t t = s.word1;
    // Darkens in steps of 341, from 0 to 1705, then holds 2048 up to run 77. From there it falls
    // by 256 a run and reaches 0 at run 85, the run on which the task ends.
    if (t < 6) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(t * 341);
    } else {
        stage_fade_level = int16_t(t <= 76 ? 2048 : 2048 - (t - 77) * 256);
    }
    if (t == 13) screen_flash_in(1);
    if (t == 15) screen_flash_out(2);
    if (t == 21)
        if (vortex_data *v = fx_add<vortex_data>(fx_night_vortex)) {
            const int32_t flat = d.spread * 4096 / 655;
            *v = {{d.point.x, 0, d.point.z, 0}, 0, 288, int16_t(flat), int16_t((flat >> 1) / 22), 0,
                  int16_t(flat / 3 * 2 / 22)};
        }
    if (t >= 36 && t <= 56) add_puff(d), add_puff(d);
    if (t >= 51 && t <= 63 && t % 2 == 1) add_swirl(d, t);
    if (t == 50) limit_sound_at(WHIRL_SOUND, &d.point);
    if (t == 60) {
        add_arms(d);
        limit_sound_at(WINGS_SOUND, &d.point);
    }
    if (t == 65) queue_hit_event(int16_t(night_first_target));
    if (t == 85) {
        play_effect_sound(32, pan_of_point(&d.point), 0);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_night_setup(int32_t) {
    fx_end(fx_running_slot());
    main_data *d = fx_add<main_data>(fx_night_main);
    if (!d) {
        // Without a main task nothing would queue the hit, so it is dealt here.
        limit_strike_now(night_first_target);
        return;
    }
    limit_hit_point(night_first_target, &d->point);
    d->spread = int16_t(night_spread(fx_world.actor_size(night_first_target)));
    night_map_vortex();
}

} // namespace

const mesh_blob *night_vortex_mesh(void) {
    make_meshes();
    return &night_vortex;
}

const mesh_blob *night_swirl(void) {
    make_meshes();
    return &night_swirl_mesh;
}

// Both branches meet at 1900: a size of 1468 gives 1468 + 432, and anything larger is held there.
// That bound keeps the 16-bit scales derived from the spread in range.
int32_t night_spread(int32_t size) {
    return size < 1469 ? size + 432 : 1900;
}

// Wraps the texture once round the funnel. The quads are split into an upper and a lower band,
// each is sorted by bearing, and quads of equal rank then share one strip of u. Rank stands for
// position, so the bands must have equally many quads.
void night_map_vortex(void) {
    const mesh_section &sec = night_vortex_mesh()->sections[1];
    int32_t upper = 0, lower = 0;
    for (int32_t k = 0; k < sec.count && k < 2 * RING; k++) {
        int32_t sx = 0, sy = 0, sz = 0;
        for (int32_t i = 0; i < 4; i++) {
            psx_svector v;
            mesh_get_vertex(&night_vortex, le16(sec.records + 20 * k + 2 * i) / 8, &v);
            sx += v.x, sy += v.y, sz += v.z;
            quad_uv(k, i)[0] = 0;
        }
        const psx_vector c = {sx / 4, 0, sz / 4};
        psx_vector u, axis;
        psx_vector_normal(&c, &u);
        // The angle alone doesn't tell which side of the reference axis the quad is on; the sign
        // of the rotation axis does, and extends it to a whole turn.
        int32_t a = vector_angle(&REFERENCE_AXIS, &u, &axis);
        if (axis.y > 0) a = 4096 - a;
        const order_entry e = {int16_t(a), uint8_t(k), uint8_t(sy / 4 < -555)};
        if (e.upper && upper < RING)
            night_upper_order[upper++] = e;
        else if (!e.upper && lower < RING)
            night_lower_order[lower++] = e;
    }
    const int32_t n = sec.count / 2;
    for (order_entry *list : {night_upper_order, night_lower_order})
        for (int32_t j = 0; j + 1 < n; j++)
            for (int32_t l = j + 1; l < n; l++)
                if (list[l].angle < list[j].angle) {
                    const order_entry swap = list[j];
                    list[j] = list[l];
                    list[l] = swap;
                }
    // u counts down from 255. For 24 quads, 256 / 24 is 10 with 16 over, so the first 8 take 10
    // columns and the other 16 take 11, which sums to 256; the last step would give -1 and is held
    // at 0.
    int32_t u = 255;
    for (int32_t k = 0; k < n; k++) {
        int32_t next = k < n - 256 % n ? u - 256 / n : u - 256 / n - 1;
        if (next < 0) next = 0;
        const int32_t up = night_upper_order[k].quad, low = night_lower_order[k].quad;
        // The bands meet on row 192: the upper one runs from there to 128 and the lower one to
        // 255, with u swapped within their corner pairs.
        const uint8_t up_uv[4][2] = {
            {uint8_t(next), 192}, {uint8_t(u), 192}, {uint8_t(next), 128}, {uint8_t(u), 128}};
        const uint8_t low_uv[4][2] = {
            {uint8_t(u), 192}, {uint8_t(next), 192}, {uint8_t(u), 255}, {uint8_t(next), 255}};
        for (int32_t i = 0; i < 4; i++) {
            std::memcpy(quad_uv(up, i), up_uv[i], 2);
            std::memcpy(quad_uv(low, i), low_uv[i], 2);
        }
        u = next;
    }
}

void load_fx_night(void) {
    fx_load_module(&night_handle, "limit2/night");
}

void begin_fx_night(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    night_cursor = psx_get_prim_buffer();
    night_targets = targets;
    night_first_target = fx_first_target(targets);
    night_actor = actor;
    if (!fx_add_task(fx_night_setup)) limit_strike_now(night_first_target);
}

int32_t start_fx_night(uint16_t targets, int32_t actor) {
    load_fx_night();
    make_meshes();
    if (fx_has_targets(targets)) begin_fx_night(targets, actor);
    return 0;
}
