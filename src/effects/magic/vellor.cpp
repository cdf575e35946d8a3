// The figure is moved by writing the extra model's position (and in form 1 its turns)
// every frame; the scene shows and hides it by the events. The figure's tasks and the
// spawners run only while the battle runs (the pool holds them still); the puffs and
// sparks draw on while paused without moving. The dust and burst spawners leave the pool's
// last slots free.
#include "effects/magic/vellor.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Brings in an extra figure in one of two forms. Form 0 lowers it above the targets amid puffs,
// strikes them all and lifts it away; form 1 drops it at the caster and hops it to the first
// target, where it bounces off and tumbles. A start function adds a one-shot setup task, which
// reads the cast from globals and adds the figure's task; spawner tasks then turn into many
// short-lived sprite tasks. The cast, goal and hop state are single globals, so one cast is
// assumed to run at a time.
render_object *vellor_handle;

namespace {

constexpr int32_t EXTRA = 3;
constexpr int32_t ROW_PUFF = 0, ROW_DUST = 1;
constexpr int32_t SOUND_DESCEND = 415, SOUND_PUFFS = 414, SOUND_ENTER = 417, SOUND_HOP = 153,
                  SOUND_LEAP = 425;
// DESCENT taken 16 times is 672, the height the setups add above the resting point; change one and
// the other must follow.
constexpr int16_t FIGURE_SIZE = 1120, DESCENT = 42;
constexpr int32_t POOL_LIMIT = 95;

uint16_t vellor_targets;
int32_t vellor_actor, vellor_first;
psx_svector vellor_goal;           // G
int32_t hop_dx, hop_dz, hop_speed; // the hop direction (4096 long) and speed
int16_t tumble_x, tumble_z;
psx_vector vellor_forward; // R

effect_sprite_draw ring_record = {nullptr, nullptr, 104, 104, 104, 0, 0, nullptr};
effect_sprite_draw scatter_record = {nullptr, nullptr, 104, 104, 104, 0, 0, nullptr};
effect_sprite_draw dust_record = {nullptr, nullptr, 64, 64, 64, 0, 0, nullptr};
effect_sprite_draw spark_record = {nullptr, nullptr, 104, 104, 104, 0, 0, nullptr};
void *vellor_cursor;

// Form 0 keeps x, y and z fixed and derives each frame's height from step. Form 1 moves them, with
// state and rebound driving its stages.
struct figure_data {
    int16_t x, y, z;
    int16_t vx, vy, vz;
    int16_t accel, facing, size, step, state, rebound;
};
// radius is the least distance a sprite is thrown, or the orbit's radius for the ring; base scales
// the sprites of the dust ring and burst.
struct spawner_data {
    psx_svector point;
    int16_t radius, base;
};
struct puff_data {
    int16_t x, y, z;
    int16_t vx, vy, vz; // or the orbit angle and its step (ring puffs)
    int16_t scale, radius, yaw, yaw_step, accel, twinkle;
};

psx_svector joint_of(int32_t actor, int32_t slot) {
    psx_svector p;
    actor_joint_position(actor, fx_world.actor_joint(actor, slot), &p);
    return p;
}

int16_t facing_of(int32_t actor) {
    psx_svector root, angles;
    fx_world.actor_place(actor, &root, &angles);
    return angles.y;
}

// Facing 0 looks along negative z; the result is 4096 long.
psx_vector forward_of(int16_t facing) {
    const psx_svector angles = {0, facing, 0, 0};
    psx_matrix r;
    psx_rot_matrix(&angles, &r);
    const psx_vector ahead = {0, 0, -4096};
    psx_vector out;
    psx_apply_matrix_lv(&r, &ahead, &out);
    return out;
}

// The whole event is cleared first, so the words not set below go out as zero.
void enter(int16_t x, int16_t y, int16_t z, int16_t facing) {
    effect_event *e = push_effect_event(FX_EVENT_EXTRA_ENTER);
    for (int16_t &w : e->word)
        w = 0;
    e->word[2] = x, e->word[3] = y, e->word[4] = z;
    e->word[8] = facing;
}

void leave(void) {
    effect_event *e = push_effect_event(FX_EVENT_EXTRA_LEAVE);
    for (int16_t &w : e->word)
        w = 0;
}

void sound_at(int16_t x, int16_t y, int16_t z, int32_t id) {
    const psx_svector p = {x, y, z, 0};
    play_effect_sound(' ', pan_of_point(&p), id);
}

void place_extra(int16_t x, int16_t y, int16_t z) {
    if (fx_actor *a = fx_actor_of(EXTRA)) a->x = x, a->y = y, a->z = z;
}

// Bit a of the mask stands for actor a: a mask of 5 strikes actors 0 and 2.
void strike_all(void) {
    for (int16_t a = 0; a < 10; a++)
        if (vellor_targets & (1 << a)) queue_hit_event(a);
}

// A random horizontal direction, 4096 long.
psx_vector random_across(void) {
    const int32_t r1 = host_rand(), r2 = host_rand();
    const psx_vector raw = {(r1 & 4095) - 2048, 0, (r2 & 4095) - 2048};
    psx_vector u;
    psx_vector_normal(&raw, &u);
    return u;
}

// ---- puffs and sparks

void draw_puff(effect_sprite_draw *record, int32_t row, int32_t colour, int32_t frame) {
    record->table = static_cast<spt_record *>(render_object_get_sprite(row, vellor_handle));
    record->page_batch = render_object_get_batch(row, vellor_handle);
    record->r = record->g = record->b = uint8_t(colour < 0 ? 0 : colour > 255 ? 255 : colour);
    record->frame = uint16_t(frame);
    vellor_cursor = draw_effect_sprite(record, nullptr, 12, vellor_cursor);
}

// Scaling comes before the camera is composed in, so it enlarges the sprite without moving its
// position.
void place_turned(int16_t yaw, int32_t x, int32_t y, int32_t z, int32_t scale) {
    const psx_svector angles = {0, yaw, 0, 0};
    psx_matrix m;
    psx_rot_matrix(&angles, &m);
    m.t[0] = x, m.t[1] = y, m.t[2] = z;
    const psx_vector k = {scale, scale, scale};
    psx_scale_matrix(&m, &k);
    psx_comp_matrix(fx_camera(), &m, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

// Here vx is the orbit angle and vy its step, not a velocity. The puff circles its point at
// d.radius and turns with the orbit.
void fx_vellor_ring_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    const int32_t f = s.word1;
    const psx_svector angles = {0, d.vx, 0, 0};
    psx_matrix r;
    psx_rot_matrix(&angles, &r);
    const psx_svector out = {0, 0, d.radius, 0};
    psx_vector off;
    psx_apply_matrix(&r, &out, &off);
    place_turned(d.vx, d.x + off.x, d.y + off.y, d.z + off.z, d.scale);
    // Rises 13 a frame to 91, holds at 104 from frame 8, then falls 13 a frame from 21 to reach
    // exactly 0 at frame 29, where the task ends.
    draw_puff(&ring_record, ROW_PUFF, f <= 7 ? 13 * f : f <= 20 ? 104 : 104 - 13 * (f - 21), 0);
    if (f >= 29) fx_end(s);
    if (fx_paused()) return;
    d.vx = int16_t(d.vx + d.vy);
    s.word1++;
}

void fx_vellor_scatter_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    const int32_t f = s.word1;
    place_turned(d.yaw, d.x, d.y, d.z, d.scale);
    draw_puff(&scatter_record, ROW_PUFF, f <= 5 ? 17 * f : f <= 20 ? 104 : 104 - 13 * (f - 21), 0);
    if (f >= 29) fx_end(s);
    if (fx_paused()) return;
    d.x = int16_t(d.x + d.vx), d.y = int16_t(d.y + d.vy), d.z = int16_t(d.z + d.vz);
    d.vy = int16_t(d.vy + d.accel);
    // The pull weakens by a sixteenth a frame, 65 becoming 61, but below 16 the shift gives 0 and
    // it stays put, so a falling puff keeps speeding up.
    d.accel = int16_t(d.accel - (d.accel >> 4));
    d.yaw = int16_t(d.yaw + d.yaw_step);
    // At the floor the puff is thrown up again at 250 to 329 and its spin restarts at 16 to 63 a
    // frame, in the direction of its yaw's sign.
    if (d.y >= 0) {
        d.vy = int16_t(-(host_rand() % 80 + 250));
        d.accel = int16_t(d.accel + host_rand() % 50);
        const int32_t step = host_rand() % 48 + 16;
        d.yaw_step = int16_t(d.yaw < 0 ? -step : step);
    }
    s.word1++;
}

// The clock doubles as the sprite frame, 0 to 11. Height does not change, so dust slides outward
// level.
void fx_vellor_dust(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    const psx_svector at = {d.x, d.y, d.z, 0};
    effect_matrix_at(&at, d.scale, -(d.scale >> 3));
    draw_puff(&dust_record, ROW_DUST, 64, s.word1);
    if (s.word1 >= 11) fx_end(s);
    if (fx_paused()) return;
    d.x = int16_t(d.x + d.vx), d.z = int16_t(d.z + d.vz);
    s.word1++;
}

void fx_vellor_burst_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    const int32_t f = s.word1;
    const psx_svector at = {d.x, d.y, d.z, 0};
    effect_matrix_at(&at, d.scale, -(d.scale >> 3));
    int32_t colour = f <= 5 ? 17 * f : f <= 11 ? 104 : 104 - 13 * (f - 12);
    // Doubles the brightness on one frame in four, 104 becoming 208; the random twinkle keeps the
    // sparks from flashing together.
    if (f % 4 == d.twinkle) colour <<= 1;
    draw_puff(&spark_record, ROW_PUFF, colour, 0);
    if (f >= 20) fx_end(s);
    if (fx_paused()) return;
    d.x = int16_t(d.x + d.vx), d.y = int16_t(d.y + d.vy), d.z = int16_t(d.z + d.vz);
    d.vy = int16_t(d.vy + d.accel);
    d.accel = int16_t(d.accel - (d.accel >> 4));
    if (d.y >= 0) {
        d.vy = int16_t(-(host_rand() % 300 + 40));
        d.accel = int16_t(d.accel + host_rand() % 50);
    }
    s.word1++;
}

// ---- spawners

void fx_vellor_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const spawner_data &d = slot_data<spawner_data>(s);
    // Frame 17 comes just after the figure finishes its 16-frame descent, the two tasks having
    // been added together.
    if (s.word1 == 17) {
        for (int16_t i = 0; i < 8; i++)
            if (puff_data *p = fx_add<puff_data>(fx_vellor_ring_puff)) {
                *p = puff_data{};
                p->x = d.point.x, p->y = d.point.y, p->z = d.point.z;
                // Eight puffs stand 512 apart, an eighth of a turn each, and move on by 85 a
                // frame.
                p->vx = int16_t(i * 512), p->vy = 85;
                p->scale = 2730, p->radius = d.radius;
            }
        sound_at(d.point.x, d.point.y, d.point.z, SOUND_PUFFS);
    }
    if (s.word1 >= 60) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_vellor_scatter(int32_t) {
    task_slot &s = fx_running_slot();
    const spawner_data &d = slot_data<spawner_data>(s);
    const int16_t f = s.word1;
    // Four frames of 18 make up to 72 puffs. The random numbers are drawn before the slot is asked
    // for, so a full pool skips a puff without shifting the random sequence.
    if (f >= 17 && f <= 20)
        for (int32_t i = 0; i < 18; i++) {
            const psx_vector u = random_across();
            const psx_vector ahead = {0, 0, 4096};
            psx_vector cross;
            // The angle to +z comes without a side, so the sign of the cross product's y decides
            // whether the yaw is negative.
            int32_t yaw = vector_angle(&ahead, &u, &cross);
            if (cross.y < 0) yaw = -yaw;
            const int32_t e = d.radius + host_rand() % 448;
            const int16_t vy = int16_t(-(host_rand() % 60 + 250));
            puff_data *p = fx_add<puff_data>(fx_vellor_scatter_puff);
            if (!p) continue;
            *p = puff_data{};
            p->x = d.point.x, p->y = d.point.y, p->z = d.point.z;
            // u is 4096 long, so >> 12 leaves a distance of e, covered in 16 frames: along x, e =
            // 2688 gives 168 a frame.
            p->vx = int16_t(((e * u.x) >> 12) / 16);
            p->vz = int16_t(((e * u.z) >> 12) / 16);
            p->vy = vy;
            p->scale = 2730;
            p->yaw = int16_t(yaw);
            // A higher starting point pulls harder: -1568 gives 65.
            p->accel = int16_t(-d.point.y / 24);
        }
    if (f == 17) sound_at(d.point.x, d.point.y, d.point.z, SOUND_PUFFS);
    if (f >= 60) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_vellor_dust_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const spawner_data &d = slot_data<spawner_data>(s);
    if (s.word1 == 1) {
        // The live count is tested before each sprite, so the loop stops early in a crowded pool
        // and the ring is merely thinner.
        for (int32_t i = 0; i < 22 && effect_tasks.live <= POOL_LIMIT; i++) {
            const psx_vector u = random_across();
            const int32_t e = d.radius + host_rand() % 448;
            // With base 5461 this gives scales from 3413 to 6142.
            const int32_t scale = (d.base * ((host_rand() & 2047) + 2560)) >> 12;
            puff_data *p = fx_add<puff_data>(fx_vellor_dust);
            if (!p) break;
            *p = puff_data{};
            p->x = d.point.x, p->y = int16_t(d.point.y - 60), p->z = d.point.z;
            p->vx = int16_t(((e * u.x) >> 12) / 12);
            p->vz = int16_t(((e * u.z) >> 12) / 12);
            p->scale = int16_t(scale);
        }
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_vellor_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const spawner_data &d = slot_data<spawner_data>(s);
    if (s.word1 == 1) {
        for (int32_t i = 0; i < 24 && effect_tasks.live <= POOL_LIMIT; i++) {
            const psx_vector u = random_across();
            const int32_t e = d.radius + host_rand() % 672 + 224;
            const int16_t vy = int16_t(-(host_rand() % 380 + 60));
            // With base 2730 this gives scales from 1706 to 3753.
            const int32_t scale = (d.base * (host_rand() % 3072 + 2560)) >> 12;
            const int16_t twinkle = int16_t(host_rand() % 4);
            const int16_t accel = int16_t(host_rand() % 72 + 28);
            puff_data *p = fx_add<puff_data>(fx_vellor_burst_puff);
            if (!p) break;
            *p = puff_data{};
            p->x = d.point.x, p->y = d.point.y, p->z = d.point.z;
            p->vx = int16_t(((e * u.x) >> 12) / 10);
            p->vz = int16_t(((e * u.z) >> 12) / 10);
            p->vy = vy;
            p->scale = int16_t(scale);
            p->twinkle = twinkle;
            p->accel = accel;
        }
        fx_end(s);
        return;
    }
    s.word1++;
}

// A full pool simply leaves that spawner out.
void add_spawner(task_routine routine, int16_t x, int16_t y, int16_t z, int16_t radius,
                 int16_t base) {
    if (spawner_data *d = fx_add<spawner_data>(routine)) *d = {{x, y, z, 0}, radius, base};
}

// ---- form 0

void fx_vellor_main(int32_t) {
    task_slot &s = fx_running_slot();
    const figure_data &d = slot_data<figure_data>(s);
    const int16_t f = s.word1;
    if (f == 1) {
        enter(d.x, d.y, d.z, d.facing);
        sound_at(d.x, d.y, d.z, SOUND_DESCEND);
    }
    // The height is worked out from the unchanged d.y, reaching 672 below it at frame 16.
    if (f >= 1 && f <= 16) place_extra(d.x, int16_t(d.y + d.step * f), d.z);
    if (f == 42) leave();
    // Retraces the descent upward, from 630 at frame 42 to 0 at frame 57. The leave event goes out
    // as the climb starts, and the hit comes during it, at 54.
    if (f >= 42 && f <= 57) place_extra(d.x, int16_t(d.y + d.step * (16 - (f - 41))), d.z);
    if (f == 54) strike_all();
    if (f >= 60) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Runs once, ending its own slot first. A single target gets a ring 448 above its joint 10;
// several get a scatter over their centre at a fixed height. If the figure found no slot the
// spawner still plays, but nothing is struck.
void fx_vellor_setup_0(int32_t) {
    fx_end(fx_running_slot());
    const int32_t count = count_targets(vellor_targets);
    const int32_t first = fx_first_target(vellor_targets);
    figure_data *m = fx_add<figure_data>(fx_vellor_main);
    psx_svector point;
    if (count == 1) {
        point = joint_of(first, 0);
        point.y = int16_t(joint_of(first, 10).y - 448);
        add_spawner(fx_vellor_ring, point.x, point.y, point.z, FIGURE_SIZE, 0);
    } else {
        targets_centre(vellor_targets, &point);
        point.y = -1568;
        add_spawner(fx_vellor_scatter, point.x, point.y, point.z, 2688, 0);
    }
    if (!m) return;
    *m = figure_data{};
    m->x = point.x, m->y = int16_t(point.y - 672), m->z = point.z;
    // Turns the figure half round from the caster's facing and wraps it: 3000 becomes 952.
    m->facing = int16_t((facing_of(vellor_actor) + 2048) & 4095);
    m->step = DESCENT;
}

// ---- form 1

void hop_velocity(figure_data &d, int32_t speed, int16_t vy, int16_t accel) {
    d.vx = int16_t((speed * hop_dx) >> 12);
    d.vz = int16_t((speed * hop_dz) >> 12);
    d.vy = vy;
    d.accel = accel;
}

// Position moves by the old velocity before that changes. fx_vellor_hop_frames repeats this order
// and the same decay, so the two must be changed together.
void fall(figure_data &d) {
    d.x = int16_t(d.x + d.vx), d.y = int16_t(d.y + d.vy), d.z = int16_t(d.z + d.vz);
    d.vy = int16_t(d.vy + d.accel);
    d.accel = int16_t(d.accel - (d.accel >> 4));
}

// The first step of a jump: it lifts the figure without moving it sideways or weakening accel. The
// prediction in fx_vellor_hop_frames starts with the same step.
void leap_off(figure_data &d) {
    d.y = int16_t(d.y + d.vy);
    d.vy = int16_t(d.vy + d.accel);
}

// Runs each time the figure touches down: it aims at the goal again, then either hops once more or
// makes the final leap.
void on_the_floor(figure_data &d) {
    if (vellor_actor == vellor_first) vellor_goal = joint_of(vellor_first, 10);
    const int32_t n = fx_vellor_hop_frames(0, -380, 96, 0);
    const psx_vector to = {vellor_goal.x - d.x, 0, vellor_goal.z - d.z};
    psx_vector dir;
    const int32_t q = psx_vector_normal(&to, &dir);
    hop_dx = dir.x, hop_dz = dir.z;
    // Two hops' worth of ground. n works out as 8 here, so at speed 110 reach is 1760. q is a
    // squared distance, hence the comparison with reach * reach in 64 bits.
    const int64_t reach = int64_t(2) * hop_speed * n;
    if (int64_t(q) > reach * reach) {
        hop_velocity(d, hop_speed, -380, 96);
        leap_off(d);
        hop_speed += 20;
        sound_at(d.x, d.y, d.z, SOUND_HOP);
        return;
    }
    // The leap's time comes from its height alone, and the distance is divided by it to get the
    // speed. m is held at 1 or more because it is a divisor.
    int32_t m = fx_vellor_hop_frames(0, -1800, 220, vellor_goal.y);
    if (m < 1) m = 1;
    hop_velocity(d, psx_sqrt(q) / m, -1800, 220);
    leap_off(d);
    d.state = 3;
    sound_at(d.x, d.y, d.z, SOUND_LEAP);
}

void landed_on_target(figure_data &d) {
    tumble_x = int16_t(host_rand() % 66 + 132);
    // A negative dot product means the hop ran against the caster's forward direction, so the
    // tumble is reversed.
    if ((int64_t(hop_dx) * vellor_forward.x + int64_t(hop_dz) * vellor_forward.z) < 0)
        tumble_x = int16_t(-tumble_x);
    const int16_t m = int16_t(host_rand() % 24 + 48);
    tumble_z = host_rand() % 2 == 0 ? int16_t(-m) : int16_t(0);
    const int32_t s = host_rand() % 80 + 160;
    const int16_t vy = int16_t(-(host_rand() % 120 + 400));
    hop_velocity(d, s, vy, int16_t(host_rand() % 40 + 70));
    leap_off(d);
    d.state = 4;
    // Starting rebound at 0 sets off the burst and the tumbling in fx_vellor_hop on this same
    // frame.
    d.rebound = 0;
}

// State 0 enters, 1 descends, 2 hops along the floor, 3 leaps at the goal, 4 bounces off and 5
// ends the task. Each pass makes one step and then writes the position to the extra actor.
void fx_vellor_hop(int32_t) {
    task_slot &s = fx_running_slot();
    figure_data &d = slot_data<figure_data>(s);
    switch (d.state) {
    case 0:
        enter(d.x, d.y, d.z, d.facing);
        d.state = 1;
        sound_at(d.x, d.y, d.z, SOUND_ENTER);
        break;
    case 1:
        d.y = int16_t(d.y + d.step);
        if (s.word1 >= 17) {
            hop_velocity(d, hop_speed, -300, 68);
            hop_speed += 20;
            d.state = 2;
            sound_at(d.x, d.y, d.z, SOUND_DESCEND);
        }
        break;
    case 2:
        if (d.y < 0) {
            fall(d);
            // Stopping at exactly 0 sends the next pass to on_the_floor and makes this one add a
            // dust ring.
            if (d.y > 0) d.y = 0;
        } else {
            on_the_floor(d);
        }
        break;
    case 3:
        // The velocity test keeps a leap from counting as landed while it is still rising past the
        // goal's height.
        if (d.y < vellor_goal.y || d.vy < 0) {
            fall(d);
            if (d.y > vellor_goal.y) d.y = vellor_goal.y;
        } else {
            landed_on_target(d);
        }
        break;
    case 4:
        if (d.rebound < 20) {
            fall(d);
            // Rebounds happen at 160 above the floor, not on it, so this state raises no dust
            // rings.
            if (d.y > -160) d.y = -160;
        }
        if (d.rebound == 20) d.state = 5;
        // Form 1 strikes just the first target, and queues the leave event with the hit.
        if (d.rebound == 4) {
            leave();
            queue_hit_event(int16_t(vellor_first));
        }
        if (d.y >= -160) {
            d.vy = int16_t(-(host_rand() % 50 + 250));
            d.accel = int16_t(host_rand() % 30 + 50);
            leap_off(d);
        }
        d.rebound++;
        break;
    default:
        d.state = 6;
        fx_end(s);
        return;
    }
    place_extra(d.x, d.y, d.z);
    // The starting value of 99 keeps both this and the burst below off until landed_on_target
    // resets it. The tumble then lasts 20 frames, and the increment in state 4 lets the burst fire
    // once.
    if (d.rebound < 20)
        if (fx_actor *a = fx_actor_of(EXTRA)) {
            a->rot_x = int16_t(a->rot_x + tumble_x);
            a->rot_z = int16_t(a->rot_z + tumble_z);
        }
    if (d.y >= 0) add_spawner(fx_vellor_dust_ring, d.x, d.y, d.z, FIGURE_SIZE, 5461);
    if (d.rebound == 0) add_spawner(fx_vellor_burst, d.x, d.y, d.z, FIGURE_SIZE, 2730);
    s.word1++;
}

// When the caster is its own first target there is no direction to take, so the hops follow the
// caster's forward direction instead.
void fx_vellor_setup_1(int32_t) {
    fx_end(fx_running_slot());
    vellor_first = fx_first_target(vellor_targets);
    const psx_svector from = joint_of(vellor_actor, 0);
    const int16_t facing = facing_of(vellor_actor);
    figure_data *d = fx_add<figure_data>(fx_vellor_hop);
    const int16_t top = int16_t(joint_of(vellor_actor, 10).y - 448 - 672);
    vellor_goal = joint_of(vellor_first, 10);
    // Keeps the leap's end above the floor when the joint's height is zero or lower.
    if (vellor_goal.y >= 0) vellor_goal.y = -100;
    vellor_forward = forward_of(facing);
    if (vellor_actor != vellor_first) {
        const psx_vector to = {vellor_goal.x - from.x, 0, vellor_goal.z - from.z};
        psx_vector dir;
        psx_vector_normal(&to, &dir);
        hop_dx = dir.x, hop_dz = dir.z;
    } else {
        hop_dx = vellor_forward.x, hop_dz = vellor_forward.z;
    }
    hop_speed = 90;
    tumble_x = tumble_z = 0;
    if (!d) return;
    *d = figure_data{};
    d->x = from.x, d->y = top, d->z = from.z;
    d->facing = facing;
    d->size = FIGURE_SIZE;
    d->step = DESCENT;
    d->rebound = 99;
}

// The setup task reads these globals when it runs, so they have to be set before its first frame.
void begin_fx_vellor(uint16_t targets, int32_t actor, int32_t form) {
    fx_begin_draw_list();
    fx_add_task(form == 1 ? fx_vellor_setup_1 : fx_vellor_setup_0);
    vellor_targets = targets;
    vellor_actor = actor;
}

int32_t start_form(uint16_t targets, int32_t actor, int32_t form) {
    load_fx_vellor();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_vellor(targets, actor, form);
    return 0;
}

} // namespace

// Predicts the landing by stepping one leap_off and then repeated falls. For vy -380 and a 96 over
// floor 0, the height is -261 after the eighth fall and 82 after the ninth, returned as 8.
int32_t fx_vellor_hop_frames(int32_t y, int32_t vy, int32_t a, int32_t floor) {
    y += vy, vy += a;
    for (int32_t i = 0; i < 99; i++) {
        y += vy, vy += a, a -= a >> 4;
        // The vy test matters for a raised floor: with floor -600 a rising jump at -380 already
        // satisfies y >= floor. A jump that does not land within 99 falls returns 99.
        if (y >= floor && vy > 0) return i;
    }
    return 99;
}

void load_fx_vellor(void) {
    fx_load_module(&vellor_handle, "blue/vellor");
}

int32_t start_fx_vellor_0(uint16_t targets, int32_t actor) {
    return start_form(targets, actor, 0);
}

int32_t start_fx_vellor_1(uint16_t targets, int32_t actor) {
    return start_form(targets, actor, 1);
}
