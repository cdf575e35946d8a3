// Each target's task dims the stage toward amber, starts a spiral every 5 frames from
// frame 25 to 45 and at frame 70 bursts twenty sparks from its hit joint, strikes it and
// brightens the stage. A spiral leaves two stars a frame in the shared records while its
// radius shrinks and its descent slows; the runner draws each star four times, smaller
// and darker each time.
#include "effects/limit/s_guard.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Plays an effect on each target, with tasks that share one table of short-lived star records. A
// start clears the table, queues the task that draws and ages the records, then adds the target
// tasks and a sound task. A target's task adds spirals, which write records and draw nothing
// themselves, and later sparks, which draw themselves from their own slot data. A record is free
// again once its life runs out, so nothing has to hand it back.
render_object *s_guard_set;

namespace {

constexpr int32_t S_GUARD_SOUND = 125;
constexpr int32_t ROW_STARS = 0;
constexpr int16_t SOUND_AT = 32, FIRST_SPIRAL = 25, LAST_SPIRAL = 45, BURST_AT = 70;
constexpr int32_t SPIRAL_RUNS = 20, SPARKS = 20;

struct star {
    int16_t life; // drawn while above 0, 2 less each run
    psx_svector point;
    int16_t size;
    int16_t spin;
};

struct target_data {
    int16_t target;
    psx_svector point;
};

struct spiral_data {
    int16_t turn; // 0: the angle is used negated
    psx_svector point;
    int16_t radius;
    int16_t angle;
    int16_t descent;
    int16_t size;
    int16_t spin;
};

struct spark_data {
    int16_t hold;
    psx_svector point;
    psx_svector velocity;
    int16_t size;
    int16_t spin;
};

star s_guard_stars[S_GUARD_STARS];
uint16_t s_guard_targets;
void *s_guard_cursor;
effect_sprite_draw star_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw burst_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

void draw_star(effect_sprite_draw &sprite, int32_t grey) {
    sprite.table = static_cast<spt_record *>(render_object_get_sprite(ROW_STARS, s_guard_set));
    sprite.page_batch = render_object_get_batch(ROW_STARS, s_guard_set);
    sprite.r = sprite.g = sprite.b = uint8_t(grey);
    s_guard_cursor = draw_effect_sprite(&sprite, nullptr, 12, s_guard_cursor);
}

// A screen-facing matrix turned by spin about the line of sight and scaled, made current.
void load_spun(psx_matrix &m, int16_t spin, int32_t scale) {
    const psx_svector angles = {0, 0, spin, 0};
    // The turn is written first because the scaling multiplies what is already in the matrix. Both
    // callers have put the translation in m by then, and these two calls leave it as it is.
    psx_rot_matrix_yxz(&angles, &m);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&m, &s);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

void s_guard_clear_stars(void) {
    for (star &s : s_guard_stars)
        s.life = 0;
}

// Returns a free record without claiming it; the caller claims it by setting a life above 0 before
// asking again. Gives nullptr when the table is full.
star *s_guard_new_star(void) {
    for (star &s : s_guard_stars)
        if (s.life <= 0) return &s;
    return nullptr;
}

void fx_s_guard_stars(int32_t) {
    task_slot &slot = fx_running_slot();
    int32_t live = 0;
    for (star &s : s_guard_stars) {
        if (s.life <= 0) continue;
        live++;
        const psx_matrix *view = fx_camera();
        // The camera is loaded again for each star because load_spun replaces the current matrix
        // with the star's own.
        psx_set_rot_matrix(view);
        psx_set_trans_matrix(view);
        psx_vector at;
        int32_t flag = 0;
        psx_rot_trans(&s.point, &at, &flag);
        psx_matrix m{};
        m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
        // A star of size 4096 that starts with life 8 is drawn at 4096, 3072, 2048 and 1024, with
        // greys 128, 96, 64 and 32.
        load_spun(m, s.spin, s.size * (s.life * 4096 / 8) >> 12);
        draw_star(star_sprite, s.life * 128 / 8);
        s.life = int16_t(s.life - 2);
    }
    // Before the first spiral no star is live, but with one target this task, the target's and the
    // sound's make three, so the runner stays. Sparks do not need it, as they use no records.
    if (!live && effect_tasks.live < 3) fx_end(slot);
}

void fx_s_guard_spark(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    int32_t grey = 128;
    // Full grey for the first 5 to 9 runs, then five fading draws at 128, 103, 77, 52 and 26
    // before the task ends.
    if (s.word1 >= d.hold) {
        const int32_t c = s.word1 - d.hold;
        if (c > 4) {
            fx_end(s);
            return;
        }
        grey = 128 - c * 128 / 5;
    }
    psx_matrix m{};
    effect_matrix_into(&d.point, 0, &m);
    load_spun(m, d.spin, d.size);
    draw_star(burst_sprite, grey);
    if (!fx_paused()) {
        s.word1++;
        // The spark moves at its present speed first and is then slowed to seven eighths, so the
        // first move is the longest.
        d.point = {int16_t(d.point.x + d.velocity.x), int16_t(d.point.y + d.velocity.y),
                   int16_t(d.point.z + d.velocity.z), 0};
        d.velocity = {int16_t(d.velocity.x * 3584 >> 12), int16_t(d.velocity.y * 3584 >> 12),
                      int16_t(d.velocity.z * 3584 >> 12), 0};
    }
    // Outside the pause test, so a paused spark keeps turning in place.
    d.spin = int16_t(d.spin + 256);
}

void fx_s_guard_spiral(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    spiral_data &d = slot_data<spiral_data>(s);
    for (int32_t j = 0; j < 2; j++) {
        // Negating the angle only here mirrors the path, while the stored angle grows the same way
        // for both directions.
        const int32_t b = d.turn ? d.angle : -d.angle;
        if (star *st = s_guard_new_star()) {
            // The second star of a run is the newer one and gets one more life, so size and grey
            // step evenly along the trail.
            st->life = int16_t(7 + j);
            st->point = {int16_t(d.point.x + (d.radius * psx_rsin(b) >> 12)), d.point.y,
                         int16_t(d.point.z + (d.radius * psx_rcos(b) >> 12)), 0};
            st->size = d.size;
            st->spin = d.spin;
        }
        // Shrinks from 5000 to 411 in 12 steps and then stays. A radius above 500 cannot drop
        // below 407 in one step, so the division below never meets 0.
        if (d.radius > 500) d.radius = int16_t(d.radius * 3328 >> 12);
        // The angle step grows as the radius shrinks, from 33 at 4062 to 332 at 411, which keeps
        // the star's speed along the circle nearly even.
        d.angle = int16_t(d.angle + 136533 / d.radius);
        d.point.y = int16_t(d.point.y + d.descent);
        // Slows by an eighth a step until it reaches 30, so the spiral keeps sinking. Over its 40
        // steps it comes down 4658 units in all, against a starting height of 4500 to 5499.
        if (d.descent > 30) d.descent = int16_t(d.descent * 3584 >> 12);
        d.spin = int16_t(d.spin + 256);
    }
    if (++s.word1 >= SPIRAL_RUNS) fx_end(s);
}

// The five spirals start a fifth of a turn apart.
void add_spiral(const target_data &t, int32_t f) {
    const int16_t y = int16_t(-(host_rand() % 1000 + 4500));
    const int16_t size = int16_t(host_rand() % 4096 + 2048);
    const int16_t turn = int16_t(host_rand() & 1);
    const int16_t spin = int16_t(host_rand() & 0xfff);
    if (spiral_data *d = fx_add<spiral_data>(fx_s_guard_spiral))
        *d = {turn, {t.point.x, y, t.point.z, 0},
              5000, int16_t((f - FIRST_SPIRAL) / 5 * 4096 / 5),
              550,  size,
              spin};
}

// Up at 300-499, tilted up to a quarter turn from straight up, any heading.
void add_spark(const target_data &t) {
    const int16_t hold = int16_t(host_rand() % 5 + 5);
    const int16_t size = int16_t(host_rand() % 4096 + 2048);
    const int16_t ax = int16_t(host_rand() % 2048 - 1024);
    const int16_t ay = int16_t(host_rand() & 0xfff);
    const psx_svector up = {0, int16_t(-(host_rand() % 200 + 300)), 0, 0};
    const int16_t spin = int16_t(host_rand() & 0xfff);
    const psx_svector angles = {ax, ay, 0, 0};
    psx_matrix turn{};
    psx_rot_matrix_yxz(&angles, &turn);
    psx_svector v;
    psx_apply_matrix_sv(&turn, &up, &v);
    if (spark_data *d = fx_add<spark_data>(fx_s_guard_spark))
        *d = {hold, t.point, {v.x, v.y, v.z, 0}, size, spin};
}

void fx_s_guard_target(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &d = slot_data<target_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        // Several targets reach this on the same frame and write the same values, so the stage is
        // not dimmed further for each one.
        stage_colour[0] = 128, stage_colour[1] = 96, stage_colour[2] = 0;
        start_stage_dim(2048, 10);
    }
    if (f >= FIRST_SPIRAL && f <= LAST_SPIRAL && (f - FIRST_SPIRAL) % 5 == 0) add_spiral(d, f);
    if (f == BURST_AT) {
        for (int32_t i = 0; i < SPARKS; i++)
            add_spark(d);
        // The hit does not depend on the sparks, so the target is struck even if none of them
        // found a slot.
        queue_hit_event(d.target);
        start_stage_dim(0, 10);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_s_guard_sound(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == SOUND_AT) {
        play_effect_sound(32, pan_of_targets(s_guard_targets), S_GUARD_SOUND);
        fx_end(s);
        return;
    }
    s.word1++;
}

void s_guard_per_target(int16_t target, int16_t) {
    if (target_data *d = fx_add<target_data>(fx_s_guard_target)) {
        d->target = target;
        // The joint is read once, when the effect begins; the spirals and the sparks use this
        // stored point even if the actor moves later.
        actor_joint_position(target, fx_world.actor_joint(target, 0), &d->point);
    } else {
        // With no slot for its task the target would never get its hit, so it is struck here
        // instead.
        limit_strike_now(target);
    }
}

} // namespace

void load_fx_s_guard(void) {
    fx_load_module(&s_guard_set, "LIMIT/S_GUARD");
}

void begin_fx_s_guard(uint16_t targets, int32_t actor) {
    // The table outlives a run, so leftover stars have to be cleared before the runner sees them.
    s_guard_clear_stars();
    fx_add_task(fx_s_guard_stars);
    s_guard_targets = targets;
    limit_for_each_target(targets, int16_t(actor), 0, s_guard_per_target);
    fx_add_task(fx_s_guard_sound);
}

int32_t start_fx_s_guard(uint16_t targets, int32_t actor) {
    load_fx_s_guard();
    if (fx_has_targets(targets)) begin_fx_s_guard(targets, actor);
    return 0;
}
