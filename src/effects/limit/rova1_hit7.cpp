// rova1's longest blow: the stage darkens while a glow gathers before the fist and green
// streaks fly into it; every actor freezes, rays burst from the glow and the floor under
// the target is grabbed into a picture; the actor lunges, rocks of that floor, a burst and
// explosion models blow up round the target, which is knocked high, spins and lands head
// first; then the stage brightens again.
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/limit/rova1.h"
#include "graphics/psxgraph.h"
#include "host/host_rand.h"

namespace {

// Runs the blow from one counter, word1 of the main task: fixed counts start separate tasks for
// the disc, streaks, rocks, explosions and the target's flight, which then keep counters of their
// own. On count 68 the main task stores the impact point, the blast size and a floor picture, and
// the burst, blast and rocks of counts 85 to 94 read them back from words 2 to 6 and rova1_layer.
// The fist point in rova1_hand is renewed first on each main run, because the disc and streaks
// steer by it. Here y grows downward and the floor lies at 0.
constexpr int32_t STREAK_POOL_LIMIT = 90;
constexpr uint32_t ANIMATION_HELD = 0x0002;
// Rock kinds: their scale ratios (a, b).
constexpr int32_t ROCK_RATIO[3][2] = {{600, 400}, {550, 350}, {750, 550}};

// A plain cast to int16_t would wrap: 40000 would turn into -25536. This stops it at 32767
// instead.
int16_t saturate(int32_t v) {
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// Word 5 travels along as the pad, so an impact point keeps the fourth value it had when it was
// stored.
psx_svector point_of(const int16_t *w) {
    return {w[2], w[3], w[4], w[5]};
}

// Changes just the held bit, so the other draw flags survive. The main task sets it on count 68
// and clears it on count 82; without the second call the actors would stay frozen after the blow.
void hold_animations(int32_t on) {
    for (int32_t a = 0; a < FX_ACTORS; a++) {
        fx_actor *f = fx_actor_of(a);
        f->draw_flags = on ? f->draw_flags | ANIMATION_HELD : f->draw_flags & ~ANIMATION_HELD;
    }
}

// Waits twelve counts undrawn, then draws first and updates afterwards, so a paused battle still
// shows the disc at its last size. Word 6 is the size, word 7 its opening growth and word 8 the
// phase of the pulse.
void fx_rova1_charge_disc(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t c = s.word1;
    if (c < 12) {
        if (!fx_paused()) s.word1++;
        return;
    }
    // The fade toward black takes the last four counts: 0 at count 84, 2048 at 86 and 4096, fully
    // black, at 88, where the task ends.
    const int32_t p = c < 84 ? 0 : (c - 84) * 1024;
    static const uint8_t CENTRE[3] = {136, 136, 16}, RIM[3] = {4, 4, 0};
    uint8_t centre[3], rim[3];
    psx_set_far_color(0, 0, 0);
    psx_depth_cue(CENTRE, p, centre);
    psx_depth_cue(RIM, p, rim);
    effect_matrix_at(&rova1_hand, w[6], -(w[6] >> 4));
    fx_rova1_disc(ROVA1_CIRCLE, centre, rim);
    if (c >= 88) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    if (c < 18) {
        // Six runs at 150 each open the disc to 900 before the pulse takes over.
        w[6] = int16_t(w[6] + w[7]);
    } else if (c < 68) {
        // The sine is added to the size, not used as the size, so the pulse builds up and drops
        // back: the disc swings between roughly 900 and 1700, once in about eleven runs.
        w[6] = int16_t(w[6] + (psx_rsin(w[8]) * 240 >> 12));
        w[8] = int16_t(w[8] + 380);
    } else {
        // Loses an eighth per run. Below 8 the shift gives 0, so the size rests at a few units
        // until the fade is over.
        w[6] = int16_t(w[6] - (w[6] >> 3));
        if (w[6] < 0) w[6] = 0;
    }
    s.word1++;
}

// Word 6 is the length, 7 the length lost per run, 8 the speed and 9 the green level. The
// direction is worked out afresh on each run from the current fist point, so a streak bends after
// a moving fist.
void fx_rova1_charge_streak(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const psx_svector pos = {w[2], w[3], w[4], 0};
    psx_vector u = {rova1_hand.x - pos.x, rova1_hand.y - pos.y, rova1_hand.z - pos.z};
    // psx_vector_normal returns the squared length and scales u so that 4096 stands for one; the
    // root is therefore the true distance to the hand.
    const int32_t dist = psx_sqrt(psx_vector_normal(&u, &u));
    // The tail lies behind the head, on the side away from the hand, by the remaining length.
    const psx_svector tail = {int16_t(pos.x - (u.x * w[6] >> 12)),
                              int16_t(pos.y - (u.y * w[6] >> 12)),
                              int16_t(pos.z - (u.z * w[6] >> 12)), 0};
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    int32_t flag = 0;
    // Both ends must be projected before the two vertex slots are read back below.
    psx_rot_trans_pers1(&pos, nullptr, &flag);
    psx_rot_trans_pers1b(&tail, nullptr, &flag);
    float v[2][4];
    psx_gte_get_vertex(0, v[0]);
    psx_gte_get_vertex(1, v[1]);
    const int32_t g = w[9] + 56;
    const uint8_t green = uint8_t(g > 255 ? 255 : g);
    const uint8_t rgb[2][3] = {{32, green, 32}, {32, green, 32}};
    fx_rova1_packet(0x52, 2, v, rgb);
    // The last two distances are kept so that a growing one can be noticed. With a still hand the
    // fastest streak moves 77 a run, too little to jump the 120 wide zone round it, so the growth
    // test matters when the fist itself moves.
    w[12] = w[13];
    w[13] = saturate(dist);
    // It ends once it reaches the hand or has passed it, or has burnt its length away.
    if (dist < 60 || w[12] < w[13] || w[6] < 0) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    w[2] = int16_t(w[2] + (u.x * w[8] >> 12));
    w[3] = int16_t(w[3] + (u.y * w[8] >> 12));
    w[4] = int16_t(w[4] + (u.z * w[8] >> 12));
    w[6] = int16_t(w[6] - w[7]);
    // The loss grows by an eighth per run, so a streak shortens slowly at first and then quickly.
    w[7] = int16_t(w[7] + (w[7] >> 3));
    w[9] = int16_t(w[9] + 1);
    s.word1++;
}

// Called on fifty counts with up to six streaks each. Later ones start farther out, move faster
// and glow brighter, since c feeds the distance, loss, speed and green: the start distance is 458
// to 697 at count 12 and 899 to 1138 at count 61.
void add_streaks(int32_t c) {
    for (int32_t i = 0; i < 6; i++) {
        // Tested again for each streak because the ones just added count as well. It keeps this
        // shower from filling the task pool that the later stages also draw from.
        if (effect_tasks.live >= STREAK_POOL_LIMIT) continue;
        const int32_t x = host_rand() % 4096 - 2048, y = host_rand() % 4096 - 2048,
                      z = host_rand() % 4096 - 2048;
        psx_vector dir = {x, y, z};
        psx_vector_normal(&dir, &dir);
        const int32_t r = c * 9 + host_rand() % 240 + 350;
        const int32_t length = host_rand() % 100 + 210;
        const int32_t loss = (c >> 1) + host_rand() % 16 + 16;
        const int32_t speed = (c >> 1) + host_rand() % 26 + 22;
        const int32_t green = (c >> 1) + host_rand() % 56 + 10;
        task_slot *s = fx_add_task(fx_rova1_charge_streak);
        if (!s) continue;
        int16_t *w = rova1_words(*s);
        w[2] = int16_t(rova1_hand.x + (dir.x * r >> 12));
        w[3] = int16_t(rova1_hand.y + (dir.y * r >> 12));
        w[4] = int16_t(rova1_hand.z + (dir.z * r >> 12));
        w[6] = int16_t(length);
        w[7] = int16_t(loss);
        w[8] = int16_t(speed);
        w[9] = int16_t(green);
        // Larger than any starting distance, so the first comparison can't take the streak for one
        // that has passed the hand.
        w[12] = w[13] = 10000;
    }
}

// The floor round (x, z), w by d, seen from above into a picture of width x height.
void fx_rova1_floor_layer(int32_t x, int32_t z, int32_t w, int32_t d, int32_t width,
                          int32_t height) {
    // World units per picture pixel, at least 1 so that the divisions below hold for a small area.
    // A width of 2000 on 128 pixels gives 15.
    const int32_t a = w / width > 0 ? w / width : 1, b = d / height > 0 ? d / height : 1;
    const fx_actor *self = fx_actor_of(rova1_actor);
    // This is 0 only when the actor faces exactly 2048; any other facing gives the half turn. The
    // signs of the offsets below must change with it, or the picture would be centred on the wrong
    // piece of floor.
    const int32_t c = ((self ? self->facing : 0) + 2048) & 0xfff;
    const psx_svector angles = {1024, int16_t(c ? 2048 : 0), 0, 0};
    psx_matrix m{};
    psx_rot_matrix(&angles, &m);
    m.t[0] = c ? x / a : -(x / a);
    m.t[1] = c ? -(z / b) : z / b;
    m.t[2] = 512;
    // The middle scale of 1 out of 4096 all but removes height, leaving a flat plan of the floor.
    const psx_vector scale = {4096 / a, 1, 4096 / b};
    psx_scale_matrix(&m, &scale);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    const fx_floor_capture request = {&m, 0, 0, width, height, {1, 12}, 4};
    rova1_layer = fx_world.capture_floor(&request);
}

// Draws the tumbling rock with the captured floor as its texture, then its shadow, and only then
// moves it. Words 7 and 9 are the fall speed and its gain, 11 and 13 the two spins, and 14 the
// life.
void fx_rova1_rock(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    // A kind outside 0 to 2 falls back to the first, which keeps the model row among the three
    // rocks.
    const int32_t kind = w[12] >= 0 && w[12] < 3 ? w[12] : 0;
    const int32_t row = ROVA1_ROW_ROCK + kind;
    const psx_svector angles = {w[6], 0, w[8], 0}, at = point_of(w);
    psx_matrix turn{};
    psx_rot_matrix(&angles, &turn);
    fx_rova1_place(&turn, w[10], w[10], w[10], &at);
    psx_set_far_color(0, 0, 0);
    set_draw_texture_override(fx_world.layer_object(rova1_layer));
    fx_rova1_draw_model(row, 0, 0);
    // The shadow: the same rock flattened on the floor in black, shrinking over its last
    // four runs.
    const int32_t life = w[14];
    // With a scale of 1000 and a life of 12, the shadow is 1000 at count 8, 500 at count 10 and 0
    // at count 12.
    const int32_t sc = s.word1 < life - 4 ? w[10] : w[10] - (w[10] / 4) * (s.word1 - (life - 4));
    // Word 5 keeps the starting angle, so the shadow holds one heading while words 6 and 8 tumble
    // the rock.
    const psx_svector flat = {0, w[5], 0, 0}, floor = {w[2], 0, w[4], 0};
    psx_matrix shadow{};
    psx_rot_matrix_yxz(&flat, &shadow);
    fx_rova1_place(&shadow, sc, 0, sc, &floor);
    psx_set_far_color(0, 0, 0);
    // The shadow is written through its own packet cursor. The advanced value must be stored back
    // before the normal cursor returns, or the next shadow would overwrite this one.
    uint8_t *cursor = rova1_cursor;
    rova1_cursor = rova1_shadow_cursor;
    fx_rova1_draw_model(row, 4096, 0);
    rova1_shadow_cursor = rova1_cursor;
    rova1_cursor = cursor;
    // A positive y means the rock has sunk through the floor, which ends it even before its life
    // is over.
    if (w[3] > 0 || s.word1 >= life) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    w[3] = int16_t(w[3] + w[7]);
    w[7] = int16_t(w[7] + w[9]);
    w[9] = int16_t(w[9] + (w[9] >> 4));
    w[6] = int16_t(w[6] + w[11]);
    w[8] = int16_t(w[8] + w[13]);
    s.word1++;
}

// A column has a fixed height in word 5 and only widens, while a ring grows equally in all
// directions. Word 5 is therefore kept out of the position's pad.
void run_explosion(int32_t column) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const psx_svector angles = {0, w[8], 0, 0}, at = {w[2], w[3], w[4], 0};
    psx_matrix turn{};
    psx_rot_matrix_yxz(&angles, &turn);
    if (column) {
        fx_rova1_place(&turn, w[6], w[5], w[6], &at);
        psx_set_far_color(0, 0, 0);
        fx_rova1_draw_model(ROVA1_ROW_EXP_3, fx_rova1_fade(s.word1, w[13], w[12]), 0);
    } else {
        fx_rova1_place(&turn, w[6], w[6], w[6], &at);
        fx_rova1_draw_model(ROVA1_ROW_EXP_2, fx_rova1_grey(s.word1, w[13], w[12]), 0);
    }
    // The turn is applied only when fx_rova1_grow reports that the task goes on, and only columns
    // spin.
    if (fx_rova1_grow(s, 6) && column) w[8] = int16_t(w[8] + w[9]);
}

void fx_rova1_exp_column(int32_t) {
    run_explosion(1);
}
void fx_rova1_exp_ring(int32_t) {
    run_explosion(0);
}

// The first run records the standing target and draws the random speeds; later runs move it. Words
// 6 and 7 are the spins until landing, after which word 7 counts the shaking runs instead.
void fx_rova1_knock_up(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t target = w[10];
    fx_actor *t = fx_actor_of(target);
    if (!t) {
        fx_end(s);
        return;
    }
    // A reference, so the first run reads the position as it stands after fx_rova1_hold_first.
    const psx_svector &saved = rova1_hold.position;
    if (s.word1 == 0) {
        fx_rova1_hold_first(target, 0);
        int16_t bottom;
        // The extent and the hit joint must be measured before the target is turned, since the
        // flight and the landing are both built on its standing pose.
        fx_rova1_extent(target, &rova1_top, &bottom);
        rova1_pivot = fx_rova1_hit_joint(target);
        w[6] = int16_t(host_rand() % 180 + 168);
        w[7] = int16_t(host_rand() % 208 + 150);
        w[8] = int16_t(-(host_rand() % 100 + 650));
        w[9] = int16_t(host_rand() % 14 + 38);
        rova1_height = saved.y;
        s.word1++;
        return;
    }
    // A first speed of -650 with a pull of 38 lifts the target about 4860 by step 13 and brings it
    // down on step 24, well inside the 31 counts of the hold.
    rova1_height = int16_t(rova1_height + w[8]);
    w[8] = int16_t(w[8] + w[9]);
    w[9] = int16_t(w[9] + (w[9] >> 4));
    t->rot_x = int16_t(t->rot_x + w[6]);
    t->rot_z = int16_t(t->rot_z + w[7]);
    // The target spins about its hit joint, which rides on the flight height.
    const psx_svector turn_angles = {t->rot_x, t->facing, t->rot_z, 0};
    psx_matrix r{};
    psx_rot_matrix_yxz(&turn_angles, &r);
    const psx_svector g = {int16_t(rova1_pivot.x - saved.x), int16_t(rova1_pivot.y - saved.y),
                           int16_t(rova1_pivot.z - saved.z), 0};
    psx_vector rg;
    psx_apply_matrix(&r, &g, &rg);
    if (rova1_height < saved.y && w[6] != 0) {
        // Taking away the turned offset keeps the joint fixed while the body revolves. For y the
        // terms reduce to rova1_height - rg.y, which puts the joint exactly at the flight height.
        t->x = int16_t(saved.x + g.x - rg.x);
        t->y = int16_t(saved.y + g.y - rg.y + rova1_height - rova1_pivot.y);
        t->z = int16_t(saved.z + g.z - rg.z);
    } else if (w[6] != 0 && w[7] != 0) {
        // Head first on its own spot.
        t->x = saved.x, t->y = rova1_top, t->z = saved.z;
        t->rot_x = 2048;
        t->facing = int16_t((w[6] + w[7]) * 4);
        t->rot_z = 0;
        // Zero spins mark the target as landed, so neither branch above runs again and the hit is
        // queued once. They must be cleared after the facing is taken from them.
        w[6] = w[7] = 0;
        queue_hit_event(int16_t(target));
    }
    // In flight word 7 is at least 150, so the shake waits for the landing and then lasts six
    // runs.
    if (w[7] < 6) {
        camera_shake = int16_t((s.word1 & 1) * 300);
        w[7]++;
    } else if ((w[7] == 6 || w[7] == 7) && !(s.word1 & 1)) {
        camera_shake = 0;
    }
    if (s.word1 >= 31) camera_shake = 0;
    fx_rova1_hold_close(s, target, 31);
}

// The ring lies on the floor, while three columns stand above one another at the impact's x and z.
// The random draws for a column come before its task is added, so a full pool doesn't change the
// random sequence.
void impact_blast(const int16_t *w) {
    const int32_t big = w[6];
    const psx_svector impact = point_of(w);
    const psx_svector floor = {impact.x, 0, impact.z, 0};
    const int32_t angle = host_rand() % 4096;
    if (task_slot *s = fx_add_task(fx_rova1_exp_ring)) {
        int16_t *rw = rova1_words(*s);
        rw[2] = floor.x, rw[3] = floor.y, rw[4] = floor.z;
        // A blast size of 1500 gives 1432. Size and growth start equal.
        rw[6] = rw[7] = int16_t(big * 4096 / 1430 / 3);
        rw[8] = int16_t(angle);
        rw[12] = 18;
        rw[13] = 12;
    }
    for (int32_t k = 0; k < 3; k++) {
        const int32_t m = host_rand() % 100;
        const int32_t size = big + k * (m + 100) + 100 + host_rand() % 200;
        // Measured up from the floor. The same m raises and widens a column: the first is 500 to
        // 1149 high, the third at least 1900.
        const int32_t y = -(k * (4 * m + 700) + host_rand() % 650 + 500);
        const int32_t turn = host_rand() % 4096, spin = host_rand() % 64 + 46;
        task_slot *s = fx_add_task(fx_rova1_exp_column);
        if (!s) continue;
        int16_t *cw = rova1_words(*s);
        cw[2] = impact.x, cw[3] = int16_t(y), cw[4] = impact.z;
        cw[5] = 2293;
        cw[6] = cw[7] = int16_t(size * 4096 / 1250 / 3);
        cw[8] = int16_t(turn);
        cw[9] = int16_t(spin);
        cw[12] = 18;
        cw[13] = 12;
    }
    play_effect_sound(32, pan_of_point(&impact), 374);
}

// Twelve rocks on each of six counts. They are spread over a square of side b, and taking away a
// centres it on the impact.
void throw_rocks(const int16_t *w) {
    const int32_t a = w[6] + (w[6] >> 1), b = 2 * a;
    const psx_svector impact = point_of(w);
    for (int32_t i = 0; i < 12; i++) {
        const int32_t kind = host_rand() % 3;
        const int32_t x = impact.x + fx_rand_mod(b) - a;
        const int32_t y = impact.y - (fx_rand_mod(a >> 2) + 450);
        const int32_t z = impact.z + fx_rand_mod(b) - a;
        const int32_t rise = -(host_rand() % 240 + 380);
        const int32_t gravity = host_rand() % 16 + 24;
        const int32_t angle = host_rand() % 4096;
        const int32_t x_spin = host_rand() % 180 + 96, z_spin = host_rand() % 200 + 78;
        const int32_t ratio = ROCK_RATIO[kind][1] * 4096 / ROCK_RATIO[kind][0];
        // The kind's ratio sets the base, 2730 for kind 0, and the random factor of 1280 to 6911
        // over 4096 makes rocks from about 853 to 4606.
        const int32_t scale = ratio * (host_rand() % 5632 + 1280) >> 12;
        const int32_t life = host_rand() % 10 + 12;
        task_slot *s = fx_add_task(fx_rova1_rock);
        if (!s) continue;
        int16_t *rw = rova1_words(*s);
        rw[2] = int16_t(x), rw[3] = int16_t(y), rw[4] = int16_t(z);
        // One random angle starts both tumbling axes and also fixes the heading of the shadow.
        rw[5] = rw[6] = rw[8] = int16_t(angle);
        rw[7] = int16_t(rise);
        rw[9] = int16_t(gravity);
        rw[10] = int16_t(scale);
        rw[11] = int16_t(x_spin);
        rw[12] = int16_t(kind);
        rw[13] = int16_t(z_spin);
        rw[14] = int16_t(life);
    }
}

} // namespace

void fx_rova1_main_7(int32_t) {
    const psx_svector ahead = {0, 0, -180, 0};
    // The glow follows the fist even while the battle is paused.
    fx_rova1_bone_point(rova1_actor, 32, &ahead, &rova1_hand);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t c = s.word1, first = w[10];
    if (c == 0) {
        if (task_slot *d = fx_add_task(fx_rova1_charge_disc)) {
            int16_t *dw = rova1_words(*d);
            dw[6] = 0;
            dw[7] = 150;
            dw[8] = 0;
        }
        fx_rova1_circle(ROVA1_CIRCLE, 1024);
    }
    if (c == 12) play_effect_sound(32, pan_of_point(&rova1_hand), 577);
    if (c >= 12 && c <= 61) add_streaks(c);
    if (c == 68) {
        hold_animations(1);
        const psx_svector impact = fx_rova1_hit_joint(first);
        w[2] = impact.x, w[3] = impact.y, w[4] = impact.z, w[5] = impact.pad;
        int32_t r = fx_world.actor_size(first) + 300;
        // The limits keep the blast size in word 6 between 1500 and 2850, which the ring, column
        // and burst scales rely on.
        r = r < 1000 ? 1000 : r > 1900 ? 1900 : r;
        w[6] = int16_t(r + (r >> 1));
        // Taken while the actors are frozen and before the blow, since the rocks need this picture
        // from count 89 on.
        fx_rova1_floor_layer(impact.x, impact.z, 2 * r, 2 * r, 128, 128);
        rova1_home = fx_rova1_hit_joint(rova1_actor);
        // A third of the way, because the lunge is applied on three counts. A distance of 900
        // gives steps of 300.
        rova1_lunge[0] = int16_t((impact.x - rova1_home.x) / 3);
        rova1_lunge[1] = int16_t((impact.z - rova1_home.z) / 3);
        push_effect_event(FX_EVENT_POLL_THREAD);
    }
    if (c >= 68 && c <= 70) {
        rova1_centre = rova1_hand;
        for (int32_t i = 0; i < 7; i++) {
            const int32_t bend_step = host_rand() % 96 + 126;
            const int32_t width = (host_rand() % 300 + 1000) / 10;
            fx_rova1_add_ray(10, 1, bend_step, width, 4500, 0);
        }
    }
    if (c == 82) hold_animations(0);
    if (c == 85) {
        const psx_svector impact = point_of(w);
        // Past 32767 the burst would turn inside out: the largest targets are capped.
        fx_rova1_add_burst(1, &impact, saturate(w[6] * 3 * 4096 / 1000));
    }
    if (c == 89) impact_blast(w);
    if (c >= 89 && c <= 94) throw_rocks(w);
    // The flight task queues the hit when the target lands. If it can't be added, the strike is
    // made at once, or the blow would have no result.
    if (c == 89) {
        if (task_slot *k = fx_add_task(fx_rova1_knock_up))
            rova1_words(*k)[10] = int16_t(first);
        else
            limit_strike_now(first);
    }
    if (c == 11 || c == 69 || (c >= 82 && c <= 87)) actor_glint(rova1_actor);
    // Even counts write 0, and the range ends on an even one, so this leaves no shift behind for
    // the landing shake.
    if (c >= 85 && c <= 94) camera_shake = int16_t((c & 1) * 340);
    if (c >= 84 && c <= 86) {
        if (fx_actor *self = fx_actor_of(rova1_actor)) {
            self->x = int16_t(self->x + rova1_lunge[0]);
            self->z = int16_t(self->z + rova1_lunge[1]);
        }
    }
    if (c == 82) fx_rova1_add_trail(fx_rova1_trail_7, 16, 10);
    // The level climbs by 128 a count to 1920, stays at 2048 up to count 116, then falls by 256 a
    // count to 256 before the end sets it to 0.
    if (c <= 15) stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    if (c <= 15)
        stage_fade_level = int16_t(c * 128);
    else if (c <= 116)
        stage_fade_level = 2048;
    else if (c <= 124)
        stage_fade_level = int16_t(2048 - (c - 117) * 256);
    // By now the last rocks, thrown on count 94 with lives of at most 21, have had time to finish
    // with the picture. Setting the index to -1 marks it as freed.
    if (c >= 125) {
        camera_shake = 0;
        stage_fade_level = 0;
        fx_end(s);
        effect_busy = 0;
        if (rova1_layer >= 0) {
            fx_world.free_layer(rova1_layer);
            rova1_layer = -1;
        }
        return;
    }
    s.word1++;
}
