// rova1's two holds. Type 4 tilts the target about its joint entry 10 and carries it in
// the hand until a ring spreads under the hand and debris flies up. Type 6 hangs the
// target under the hand, rises with it, comes down and drives it head first into its own
// place, where a falling streak, two spinning bursts, a sonic ring and five rings mark the
// landing.
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_scene_ops.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/rova1.h"
#include "graphics/psxgraph.h"
#include "host/host_rand.h"

namespace {

// Runs two holds, each as a pair of tasks on matching counters: the main task starts effects,
// sounds and the hit event, while a hold task poses the target and, in type 6, also moves the
// actor. The hold renews rova1_hand, which the main task uses to place sounds and debris, and
// rova1_hold.position serves as the target's saved place for both. Type 4 closes both tasks on
// count 47 and type 6 on count 60, so a change to one length must be made in the other too. Here y
// grows downward.
const psx_matrix IDENTITY = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};

void set_point(int16_t *w, const psx_svector &p) {
    w[2] = p.x, w[3] = p.y, w[4] = p.z;
}

psx_svector point_of(const int16_t *w) {
    return {w[2], w[3], w[4], 0};
}

// A missing actor gives the origin, so callers that only measure from it need no test of their
// own.
psx_svector position_of(const fx_actor *a) {
    return a ? psx_svector{a->x, a->y, a->z, 0} : psx_svector{0, 0, 0, 0};
}

// Writes the position alone and leaves the rotation as it is. The actor must exist; the holds
// check that before they get here.
void place(fx_actor *a, const psx_svector &p) {
    a->x = p.x, a->y = p.y, a->z = p.z;
}

// Renews the shared point from the current pose. The holds then adjust it, so a later call in the
// same run would undo their change.
void hand_point(void) {
    const psx_svector ahead = {0, 0, -100, 0};
    fx_rova1_bone_point(rova1_actor, 32, &ahead, &rova1_hand);
}

// ---- the model tasks

// Rings on the floor and round the landing: scale^3, fading to black toward the far
// colour; word 9 the speed's decay divisor (0: it keeps its speed).
void run_ring(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const psx_svector at = point_of(w);
    fx_rova1_place(&IDENTITY, w[6], w[6], w[6], &at);
    psx_set_far_color(0, 0, 0);
    fx_rova1_draw_model(ROVA1_ROW_RING, fx_rova1_fade(s.word1, w[13], w[12]), 0);
    fx_rova1_grow(s, w[9]);
}

// This and the next routine share one body; the rings differ only in the words add_ring gives
// them.
void fx_rova1_ground_ring(int32_t arg) {
    run_ring(arg);
}
void fx_rova1_ring(int32_t arg) {
    run_ring(arg);
}

// Size and growth both start at scale. It returns null when no task could be added, and the ring
// is then simply left out.
task_slot *add_ring(task_routine routine, const psx_svector &at, int32_t scale, int32_t decay,
                    int32_t life, int32_t fade_start) {
    task_slot *s = fx_add_task(routine);
    if (!s) return nullptr;
    int16_t *w = rova1_words(*s);
    set_point(w, at);
    w[6] = w[7] = int16_t(scale);
    w[9] = int16_t(decay);
    w[12] = int16_t(life);
    w[13] = int16_t(fade_start);
    return s;
}

void fx_rova1_spin_burst(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const psx_svector angles = {0, w[8], 0, 0}, at = point_of(w);
    psx_matrix turn{};
    psx_rot_matrix_yxz(&angles, &turn);
    // A quarter taller than it is wide at any size.
    fx_rova1_place(&turn, w[6], w[6] + (w[6] >> 2), w[6], &at);
    fx_rova1_draw_model(ROVA1_ROW_EXP_1, fx_rova1_grey(s.word1, w[13], w[12]), w[11]);
    if (!fx_rova1_grow(s, 6)) return;
    w[8] = int16_t(w[8] + w[9]);
    // Loses a sixth per run: 300 becomes 250, then 209. Division rounds toward zero for both
    // signs, so the burst that spins the other way slows down equally.
    w[9] = int16_t(w[9] - w[9] / 6);
}

void fx_rova1_sonic_ring(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const psx_svector at = point_of(w);
    fx_rova1_place(&IDENTITY, w[6], w[6], w[6], &at);
    fx_rova1_draw_model(ROVA1_ROW_SONIC, fx_rova1_grey(s.word1, w[13], w[12]), 0);
    fx_rova1_grow(s, 6);
}

void add_spin_burst(const psx_svector &at, int32_t scale, int32_t spin, int32_t blend) {
    const int32_t angle = host_rand() % 4096;
    task_slot *s = fx_add_task(fx_rova1_spin_burst);
    if (!s) return;
    int16_t *w = rova1_words(*s);
    set_point(w, at);
    w[6] = w[7] = int16_t(scale);
    w[8] = int16_t(angle);
    w[9] = int16_t(spin);
    w[11] = int16_t(blend);
    w[12] = 18;
    w[13] = 12;
}

// The streak that falls onto the landing place along the target's way down.
void fx_rova1_streak_model(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const psx_svector p = position_of(fx_actor_of(w[10]));
    // Points from where the target is now to its saved place, so the streak follows the path of
    // the fall and is turned to lie along it.
    psx_vector u = {rova1_hold.position.x - p.x, rova1_hold.position.y - p.y,
                    rova1_hold.position.z - p.z};
    psx_vector_normal(&u, &u);
    const psx_vector up = {0, 4096, 0};
    psx_vector axis{};
    const int32_t angle = vector_angle(&up, &u, &axis);
    psx_matrix turn{};
    axis_angle_matrix(angle, &turn, &axis);
    const int32_t size = w[6];
    // Divides first, so a size of 1000 gives 666. The model is set that far ahead of the target
    // along its way.
    const int32_t k = size / 3 * 2;
    const psx_svector at = {int16_t(p.x + (k * u.x >> 12)),
                            int16_t(p.y + (k * u.y >> 12) - rova1_top + rova1_bottom),
                            int16_t(p.z + (k * u.z >> 12)), 0};
    // A size of 840 is drawn at 4096, the natural scale.
    const int32_t scale = size * 4096 / 840;
    fx_rova1_place(&turn, scale, scale, scale, &at);
    fx_rova1_draw_model(ROVA1_ROW_METEO, 128, (s.word1 & 1) * 64);
    if (s.word1 >= w[12]) {
        fx_end(s);
        return;
    }
    if (!fx_paused()) s.word1++;
}

// ---- the holds

void fx_rova1_carry(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t c = s.word1, target = w[10];
    fx_actor *t = fx_actor_of(target);
    if (!t) {
        fx_end(s);
        return;
    }
    if (c == 0) {
        fx_rova1_hold_first(target, 1);
        s.word1++;
        return;
    }
    const psx_svector &saved = rova1_hold.position;
    if (c == 1) {
        hand_point();
        fx_world.actor_joint_position(target, fx_world.actor_joint(target, 10), &rova1_grab);
        const int32_t dz = rova1_grab.z - saved.z;
        // With x at 0 the vector stays in the y-z plane, as does the up vector, so the axis found
        // below lies along x. The -1 stands in when the joint is straight above or below, where
        // the two would be parallel and give no axis.
        psx_vector v = {0, rova1_grab.y - saved.y, dz ? dz : -1};
        psx_vector_normal(&v, &v);
        const psx_vector up = {0, 4096, 0};
        int32_t angle = vector_angle(&v, &up, &rova1_axis);
        const psx_svector actor = position_of(fx_actor_of(rova1_actor));
        const int32_t dy = actor.y, dz2 = actor.z - saved.z;
        // Reversing the axis and taking 4096 - angle reaches the same attitude by turning the
        // other way round. The sign of this product, taken with the actor's position, chooses the
        // way.
        if (dy * v.y + dz2 * v.z <= 0) {
            rova1_axis = {-rova1_axis.x, -rova1_axis.y, -rova1_axis.z};
            angle = 4096 - angle;
        }
        // Shared over counts 1 to 14. An angle of 1024 gives 73 a run, 1022 in the end.
        w[6] = int16_t(angle / 14);
    }
    hand_point();
    psx_svector q = {0, 0, 0, 0};
    fx_world.actor_joint_position(rova1_actor, 28, &q);
    // Moves the point a quarter of the way toward joint 28, so the grip lies between the two.
    rova1_hand.x = int16_t(rova1_hand.x + (q.x - rova1_hand.x) / 4);
    rova1_hand.y = int16_t(rova1_hand.y + (q.y - rova1_hand.y) / 4);
    rova1_hand.z = int16_t(rova1_hand.z + (q.z - rova1_hand.z) / 4);
    rova1_offset = {int16_t(rova1_hand.x - rova1_grab.x), int16_t(rova1_hand.y - rova1_grab.y),
                    int16_t(rova1_hand.z - rova1_grab.z), 0};
    if (c < 15) t->rot_x = int16_t(t->rot_x + w[6]);
    // The target turns about its joint entry 10, which follows the hand.
    psx_matrix turn{};
    axis_angle_matrix(t->rot_x, &turn, &rova1_axis);
    const psx_svector g = {int16_t(rova1_grab.x - saved.x), int16_t(rova1_grab.y - saved.y),
                           int16_t(rova1_grab.z - saved.z), 0};
    psx_vector rg;
    psx_apply_matrix(&turn, &g, &rg);
    // Taking away the turned offset holds the joint still during the turn, and rova1_offset then
    // carries that joint from where it was grabbed to the hand.
    place(t, {int16_t(saved.x + g.x - rg.x + rova1_offset.x),
              int16_t(saved.y + g.y - rg.y + rova1_offset.y),
              int16_t(saved.z + g.z - rg.z + rova1_offset.z), 0});
    fx_rova1_hold_close(s, target, 47);
}

void fx_rova1_lift(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t c = s.word1, target = w[10];
    fx_actor *t = fx_actor_of(target);
    fx_actor *self = fx_actor_of(rova1_actor);
    if (!t || !self) {
        fx_end(s);
        return;
    }
    if (c == 0) {
        // Measured before the target is moved, because the later heights are built on its standing
        // pose. Companions can only widen the range, so the group is treated as one body.
        fx_rova1_extent(target, &rova1_top, &rova1_bottom);
        rova1_home = position_of(self);
        w[8] = 840;
        w[9] = 466;
        fx_rova1_hold_first(target, 0);
        for (int32_t i = 0; i < rova1_hold.companion_count; i++) {
            int16_t top, bottom;
            fx_rova1_extent(rova1_hold.companions[i], &top, &bottom);
            if (top < rova1_top) rova1_top = top;
            if (bottom > rova1_bottom) rova1_bottom = bottom;
        }
        s.word1++;
        return;
    }
    const psx_svector &saved = rova1_hold.position;
    hand_point();
    if (c >= 31 && c <= 35) {
        self->y = int16_t(self->y - w[8]);
        // The hand point was read before the actor rose in this run, so it needs the same step or
        // the target would trail behind. Five steps of 840 make a rise of 4200.
        rova1_hand.y = int16_t(rova1_hand.y - w[8]);
    }
    // Nine steps of 466 come down 4194, 6 short of the rise; count 60 removes the rest by
    // restoring the stored height.
    if (c >= 48 && c <= 56) self->y = int16_t(self->y + w[9]);
    if (c >= 8 && c <= 44) {
        // The target's lowest joint hangs at the hand.
        place(t, rova1_hand);
        t->y = int16_t(t->y - (rova1_bottom - saved.y));
        if (c >= 19) t->facing = int16_t(fx_scene_ops.actor_anim_angle(rova1_actor));
        // Gives the target its first 840 one run before the actor starts to rise.
        if (c == 30) t->y = int16_t(t->y - 840);
        if (c == 44) {
            w[2] = t->x, w[3] = int16_t(t->y - rova1_bottom), w[4] = t->z, w[5] = 0;
            // Five equal steps lead to the saved x and z and take y to about -rova1_bottom. Adding
            // rova1_top + rova1_bottom in the fall then brings the target to rova1_top, where the
            // landing holds it without a jump.
            rova1_offset = {int16_t((saved.x - t->x) / 5), int16_t(-t->y / 5),
                            int16_t((saved.z - t->z) / 5), 0};
        }
    }
    if (c >= 45 && c <= 49) {
        w[2] = int16_t(w[2] + rova1_offset.x);
        w[3] = int16_t(w[3] + rova1_offset.y);
        w[4] = int16_t(w[4] + rova1_offset.z);
        place(t, {w[2], w[3], w[4], 0});
        t->y = int16_t(t->y + rova1_top + rova1_bottom);
        t->rot_x = 2048;
    }
    if (c >= 50) {
        // Head first into its own place, spinning slower until run 60.
        place(t, saved);
        t->y = rova1_top;
        t->rot_x = 2048;
        // Turns 1280 on count 50, 1152 on 51 and nothing on 60.
        t->facing = int16_t(t->facing + (60 - c) * 128);
    }
    if (c >= 60) self->y = rova1_home.y;
    fx_rova1_hold_close(s, target, 60);
}

// Word 10 carries the target. The main tasks queue the hit themselves, so it still comes if no
// hold could be added.
void add_hold(task_routine routine, int32_t target) {
    task_slot *s = fx_add_task(routine);
    if (s) rova1_words(*s)[10] = int16_t(target);
}

void debris_round_hand(int32_t size) {
    const int32_t r = size + 320;
    // The floor of 320 keeps debris visible round small targets: the scale is then 2560 to 5758.
    const int32_t half = r >> 1 > 320 ? r >> 1 : 320;
    for (int32_t i = 0; i < 6; i++) {
        const int32_t x = rova1_hand.x + fx_rand_mod(2 * r) - r;
        const int32_t y = -fx_rand_mod(r);
        const int32_t z = rova1_hand.z + fx_rand_mod(2 * r) - r;
        const psx_svector at = {int16_t(x), int16_t(y), int16_t(z), 0};
        fx_rova1_add_flash(1, &at, (half * 16) * (host_rand() % 2560 + 2048) >> 12, 0);
    }
}

} // namespace

// Walks the joints in their present pose, so it must be called before the target is turned or
// moved. The top is the smallest y. Without joints both results are the actor's own y, or 0 if
// there is no actor.
void fx_rova1_extent(int32_t actor, int16_t *top, int16_t *bottom) {
    const fx_actor *a = fx_actor_of(actor);
    const int32_t joints = a ? a->joint_count : 0;
    if (joints <= 0) {
        const int16_t y = a ? a->y : 0;
        *top = *bottom = y;
        return;
    }
    int32_t lo = 32767, hi = -32768;
    for (int32_t j = 0; j < joints; j++) {
        psx_svector p = {0, 0, 0, 0};
        fx_world.actor_joint_position(actor, j, &p);
        if (p.y < lo) lo = p.y;
        if (p.y > hi) hi = p.y;
    }
    *top = int16_t(lo);
    *bottom = int16_t(hi);
}

void fx_rova1_main_4(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t *w = rova1_words(s);
    const int32_t c = s.word1, first = w[10];
    const int32_t size = fx_world.actor_size(first);
    if (c == 0) add_hold(fx_rova1_carry, first);
    if (c == 36) play_effect_sound(32, pan_of_point(&rova1_hand), 231);
    if (c == 42) {
        const int32_t r = size + 320;
        const psx_svector floor = {rova1_hand.x, 0, rova1_hand.z, 0};
        // A size of 580 gives 1024. The decay of 0 keeps the ring spreading at an even speed
        // across the floor.
        add_ring(fx_rova1_ground_ring, floor, r * 4096 / 900 / 4, 0, 10, 6);
        play_effect_sound(32, pan_of_point(&rova1_hand), 20);
    }
    if (c == 42 || c == 43) debris_round_hand(size);
    if (c == 34) {
        actor_glint(rova1_actor);
        fx_rova1_sparkle_pair(1);
    }
    // Only odd counts shift the camera; the last count of the range is even and returns it to 0.
    if (c >= 43 && c <= 46) camera_shake = int16_t((c & 1) * 160);
    if (c == 43) queue_hit_event(first);
    if (c >= 47) {
        camera_shake = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_rova1_main_6(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t c = s.word1, first = w[10];
    if (c == 0) add_hold(fx_rova1_lift, first);
    if (c == 9) play_effect_sound(32, pan_of_point(&rova1_hand), 21);
    if (c == 31) play_effect_sound(32, pan_of_point(&rova1_hand), 33);
    if (c == 45) {
        const int32_t size = fx_world.actor_size(first) + 680;
        // Fixed once here and reused for the bursts and rings, so the landing effects keep one
        // measure, at most 1900.
        w[6] = int16_t(size < 1900 ? size : 1900);
        task_slot *streak = fx_add_task(fx_rova1_streak_model);
        if (streak) {
            int16_t *sw = rova1_words(*streak);
            sw[6] = w[6];
            sw[10] = int16_t(first);
            // Matches the five falling steps of the hold, counts 45 to 49.
            sw[12] = 5;
        }
    }
    const int32_t size = w[6];
    const psx_svector landing = {rova1_hold.position.x, 0, rova1_hold.position.z, 0};
    if (c == 50) {
        const int32_t spin = host_rand() % 180 + 262;
        add_spin_burst(landing, size * 4096 / 900 / 3, spin, 0);
        const int32_t spin2 = host_rand() % 180 + 262;
        // Smaller than the first burst and spinning against it, with another blend value.
        add_spin_burst(landing, size * 4096 / 1100 / 3, -spin2, 64);
        task_slot *sonic = fx_add_task(fx_rova1_sonic_ring);
        if (sonic) {
            int16_t *sw = rova1_words(*sonic);
            set_point(sw, landing);
            sw[6] = sw[7] = int16_t(size * 4096 / 1130 / 3);
            sw[12] = 18;
            sw[13] = 12;
        }
        play_effect_sound(32, pan_of_point(&rova1_hold.position), 250);
    }
    // Odd counts from 51 to 59 give k as 1, 3, 5, 7 and 9, one ring each. At a size of 800 the
    // first lies 480 to 534 up and the last 2000 to 2486.
    if (c >= 51 && c <= 59 && (c & 1)) {
        const int32_t k = c - 50;
        const int32_t y = -(size * (k * (host_rand() % 55 + 190) + 290) / 800);
        // Two draws in one sum come in no set order: the first is taken first.
        const int32_t spread = host_rand() % 300;
        // A divisor, so a larger value makes a smaller ring. The added 220 keeps it away from zero
        // and bounds the largest ring.
        const int32_t t = spread + k * (host_rand() % 25) + 220;
        const psx_svector at = {landing.x, int16_t(y), landing.z, 0};
        add_ring(fx_rova1_ring, at, size * 4096 / t / 4, 5, 10, 4);
    }
    if (c == 28 || c == 58) {
        actor_glint(rova1_actor);
        fx_rova1_sparkle_pair(1);
        fx_rova1_sparkle_pair(0);
    }
    if (c >= 49 && c <= 56) camera_shake = int16_t((c & 1) * 250);
    // Five counts after the target reaches its place, while the camera still shakes.
    if (c == 55) queue_hit_event(first);
    if (c >= 60) {
        camera_shake = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}
