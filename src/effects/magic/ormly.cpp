// Form A: the figure rises in front of the targets for half a second while sparks burst
// outward from the targets' centre (several) or drift down around the one target; every
// target is struck at frame 40. Form B: rings spread and motes rise (or fall), the figure
// comes up (or down) at frame 28 while everything but the targets goes dark, and the
// targets are struck at frame 60. The dimming keeps each actor's tint and gives it back.
#include "effects/magic/ormly.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/summon/summon_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// The rings take model 1 of this module and the motes take sprite 0 with batch 0, so load_fx_ormly
// has to come before a form B run.
render_object *ormly_set;

namespace {

constexpr int32_t FORM_A_SOUND = 382, FORM_B_SOUND = 423;
constexpr int32_t SPARK_TEXTURE = 1;
// The sparks' palette word of each variant.
constexpr int16_t SPARK_PALETTE[2] = {0x78c7, 0x7947};
constexpr int16_t SPARK_MODE = 0x3a;
constexpr int32_t MAX_RADIUS = 950;
constexpr int16_t GROUP_SPARK_Y = -1568;
constexpr int32_t GROUP_DISTANCE = 2688;
// Added to the figure's y on 15 frames, so it covers 630 of the 672 by which fx_ormly_setup starts
// it off the spark point. The way back is 13 steps, 546.
constexpr int16_t RISE_STEP = 42;
constexpr int32_t SPARK_SCALE = 8874;

// One set of run state for every task of the effect. The begin functions store the mask and the
// actor, start_ormly the variant, and the tasks read them again on later frames, so they must stay
// unchanged until the run is over.
uint16_t ormly_mask;
int32_t ormly_actor;
int32_t ormly_variant;
int32_t ormly_first;

// What the dimming takes from every actor and gives back.
struct tint_save {
    int32_t level;
    uint8_t colour[3];
};
// Filled at frame 0 of fx_ormly_dim and written back at its frame 75. In between it holds the
// actors' own tints, because the dimming overwrites the live values.
tint_save ormly_saved[FX_ACTORS];

// draw_spark fills in u, palette and batch before each draw, so the values given here for those
// three are only placeholders until then.
effect_cell_draw arc_cell = {-16, -16, 0, 64, 31, 31, 128, 128, 128, SPARK_MODE, 0x78c7, nullptr};
effect_cell_draw drift_cell = {-16, -16, 0, 64, 31, 31, 128, 128, 128, SPARK_MODE, 0x78c7, nullptr};
effect_sprite_draw mote_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw ring_model = {nullptr, 8, 0, 0, 32, 0};
psx_matrix ormly_work;

// The draw routines return the place where the next packet goes. Storing it lets the following
// draw continue there instead of starting from the old position.
void *cursor(void *next) {
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

// Falls back on one zeroed static record when fx_actor_of gives null, so the setups can read y or
// facing without a test. The record is shared and handed out by reference: callers here only read
// it, and a write would show in later fallbacks.
fx_actor &actor_record(int32_t a) {
    static fx_actor none;
    fx_actor *r = fx_actor_of(a);
    return r ? *r : none;
}

void move_extra_y(int32_t dy) {
    fx_actor &extra = fx_actors[SUMMON_CREATURE];
    extra.y = int16_t(extra.y + dy);
}

void strike_all(void) {
    summon_strike(ormly_mask);
}

// ---- form A

struct figure_path {
    psx_svector point;
    int16_t facing;
    int16_t step;
};

struct spark_spawn {
    psx_svector point;
    int16_t radius, width; // the single target's R and 2R; the group's distance
};

struct spark_arc_data {
    psx_svector point;
    int16_t velocity[3];
    int16_t scale;
    int16_t gravity;
};

struct spark_drift_data {
    psx_svector point;
    int16_t scale;
    int16_t fall;
};

void draw_spark(effect_cell_draw &cell, const psx_svector &point, int32_t scale, int32_t u) {
    cell.u = uint8_t(u);
    // Each run sets its variant's colour, so one run's colour never carries into the next.
    cell.palette = SPARK_PALETTE[ormly_variant & 1];
    cell.batch = fx_world.common_texture(SPARK_TEXTURE);
    effect_matrix_at(&point, scale, -(scale / 16));
    cursor(draw_common_sprite(&cell, nullptr, 12, effect_cursor_cell));
}

void fx_ormly_spark_arc(int32_t) {
    task_slot &s = fx_running_slot();
    spark_arc_data &d = slot_data<spark_arc_data>(s);
    // Each 32-wide cell lasts two frames: frames 0 and 1 give u 0, frames 2 and 3 give 32, and the
    // last frame, 14, gives 224.
    draw_spark(arc_cell, d.point, d.scale, (s.word1 / 2) * 32);
    // Tested after drawing, so the final position is still shown once. Gravity pulls toward +y, so
    // a y above 0 means the spark has dropped past height 0.
    if (s.word1 >= 14 || d.point.y > 0) {
        fx_end(s);
        return;
    }
    // A paused spark is still drawn, but neither moves nor ages. The drift, ring and mote tasks
    // keep the same order: draw, test for the end, test for the pause, move.
    if (fx_paused()) return;
    d.point.x = int16_t(d.point.x + d.velocity[0]);
    d.point.y = int16_t(d.point.y + d.velocity[1]);
    d.point.z = int16_t(d.point.z + d.velocity[2]);
    // The pull itself weakens by a sixteenth a frame: in a group run it starts at 1568 / 24 = 65,
    // then 61, then 58. A launch speed of -250 therefore turns positive after five frames.
    d.velocity[1] = int16_t(d.velocity[1] + d.gravity);
    d.gravity = int16_t(d.gravity - (d.gravity >> 4));
    s.word1++;
}

void fx_ormly_spark_drift(int32_t) {
    task_slot &s = fx_running_slot();
    spark_drift_data &d = slot_data<spark_drift_data>(s);
    draw_spark(drift_cell, d.point, d.scale, s.word1 * 32);
    if (s.word1 >= 10) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.point.y = int16_t(d.point.y + d.fall);
    // The fall loses an eighth a frame, so the spark starts fast and settles: 160 becomes 140,
    // then 123.
    d.fall = int16_t(d.fall - d.fall / 8);
    s.word1++;
}

// Scales the base by 2560 to 5631 in 4096ths: a roll of 0 gives 5546 and a roll of 3071 gives
// 12199, which still fits 16 bits.
int16_t spark_scale(void) {
    return int16_t(SPARK_SCALE * (2560 + host_rand() % 3072) / 4096);
}

// Ends the spawner at its last frame; 1 when it did.
int32_t spawner_over(task_slot &s) {
    if (s.word1 < 45) return 0;
    fx_end(s);
    return 1;
}

void fx_ormly_sparks_group(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const spark_spawn &d = slot_data<spark_spawn>(s);
    if (spawner_over(s)) return;
    // Four frames of 16 sparks make 64 arcs. The spawner then idles until spawner_over ends it at
    // 45.
    if (s.word1 >= 18 && s.word1 <= 21)
        for (int i = 0; i < 16; i++) {
            // With y at 0 the direction lies flat, and normalising brings its length to 4096,
            // which is why the velocities below divide by 4096.
            const psx_vector raw = {(host_rand() & 4095) - 2048, 0, (host_rand() & 4095) - 2048};
            psx_vector dir;
            psx_vector_normal(&raw, &dir);
            const int32_t distance = d.radius + host_rand() % 448;
            const int16_t vy = int16_t(-250 - host_rand() % 60);
            const int16_t scale = spark_scale();
            // The random rolls come before the slot request, so a spark dropped for want of a slot
            // uses up as many random numbers as one that is shown.
            spark_arc_data *a = fx_add<spark_arc_data>(fx_ormly_spark_arc);
            if (!a) continue;
            a->point = d.point;
            // A sixteenth of the distance each frame: 2688 straight along x gives 168. An arc
            // moves at most 14 times, so it covers 2352 of that.
            a->velocity[0] = int16_t(distance * dir.x / 4096 / 16);
            a->velocity[1] = vy;
            a->velocity[2] = int16_t(distance * dir.z / 4096 / 16);
            a->scale = scale;
            a->gravity = int16_t(-d.point.y / 24);
        }
    s.word1++;
}

void fx_ormly_sparks_single(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const spark_spawn &d = slot_data<spark_spawn>(s);
    if (spawner_over(s)) return;
    if (s.word1 >= 18 && s.word1 <= 28)
        for (int i = 0; i < 2; i++) {
            // width is twice radius, so taking radius off the roll centres the spread on the
            // target. Two sparks on each of frames 18 to 28 make 22.
            const int16_t x = int16_t(d.point.x + fx_rand_mod(d.width) - d.radius);
            const int16_t y = int16_t(d.point.y + host_rand() % 100 - 300);
            const int16_t z = int16_t(d.point.z + fx_rand_mod(d.width) - d.radius);
            const int16_t scale = spark_scale();
            // A larger target gets faster sparks: a radius of 950 gives a base of 158, and the
            // roll adds up to 99.
            const int16_t fall = int16_t(d.radius / 6 + host_rand() % 100);
            if (spark_drift_data *p = fx_add<spark_drift_data>(fx_ormly_spark_drift))
                *p = {{x, y, z, 0}, scale, fall};
        }
    s.word1++;
}

// The figure's timeline of form A runs on through the pause.
void fx_ormly_main(int32_t) {
    task_slot &s = fx_running_slot();
    const figure_path &d = slot_data<figure_path>(s);
    const int32_t c = s.word1;
    if (c == 1) summon_creature_enters(d.point.x, d.point.y, d.point.z, d.facing);
    if (c >= 2 && c <= 16) move_extra_y(d.step);
    if (c == 32) summon_creature_leaves();
    if (c >= 33 && c <= 45) move_extra_y(-d.step);
    // The strike falls eight frames after the figure is told to leave, while its y is still being
    // moved back. word1 grows on every call, so this fires once.
    if (c == 40) strike_all();
    if (c >= 45) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Runs once and works out the point that both the sparks and the figure use. A single target gets
// drifting sparks sized to it, several get the outward burst from their centre.
void fx_ormly_setup(int32_t) {
    fx_end(fx_running_slot());
    ormly_first = fx_first_target(ormly_mask);
    figure_path *path = fx_add<figure_path>(fx_ormly_main);
    psx_svector point;
    if (count_targets(ormly_mask) == 1) {
        const int32_t t = ormly_first;
        psx_svector above;
        actor_joint_position(t, fx_world.actor_joint(t, 0), &point);
        actor_joint_position(t, fx_world.actor_joint(t, 10), &above);
        // x and z stay those of joint 0; only the height is taken from joint 10, moved a further
        // 448 toward -y.
        point.y = int16_t(above.y - 448);
        // The spread follows the target's size up to a limit: size 600 gives 824, while size 800
        // would give 1024 and is cut to 950.
        int32_t r = fx_world.actor_size(t) + 224;
        if (r > MAX_RADIUS) r = MAX_RADIUS;
        if (spark_spawn *sp = fx_add<spark_spawn>(fx_ormly_sparks_single))
            *sp = {point, int16_t(r), int16_t(2 * r)};
    } else {
        targets_centre(ormly_mask, &point);
        // The centre's own height is replaced by a fixed one. The arcs' gravity is derived from
        // this y, so changing it also changes how fast they come down.
        point.y = GROUP_SPARK_Y;
        if (spark_spawn *sp = fx_add<spark_spawn>(fx_ormly_sparks_group))
            *sp = {point, int16_t(GROUP_DISTANCE), 0};
    }
    // The slot was requested before the point was known, so it is filled only now. Without one,
    // the sparks already added still play.
    if (!path) return;
    path->point = point;
    path->point.y = int16_t(point.y - 672);
    // Turns the figure to face opposite to the acting actor. 4096 is a full turn and the mask
    // wraps it: 1024 becomes 3072, and 3000 becomes 952.
    path->facing = int16_t((actor_record(ormly_actor).facing + 2048) & 4095);
    path->step = RISE_STEP;
}

// ---- form B

struct form_b_path {
    psx_svector point;
    int16_t facing;
    int16_t radius;
    // Motes a frame beyond the basic four: 0 for one target and 1 for several, so 60 or 75 over
    // the 15 mote frames.
    int16_t extra;
};

struct ring_data {
    psx_svector point;
    int16_t angle;
    int16_t wide, growth;
    int16_t tall, shrink;
};

struct mote_data {
    psx_svector point;
    int16_t speed;
    int16_t scale;
};

void fx_ormly_ring(int32_t) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    const int32_t c = s.word1;
    const psx_svector angles = {0, d.angle, 0, 0};
    psx_matrix local;
    psx_rot_matrix(&angles, &local);
    const psx_vector scale = {d.wide, d.tall, d.wide};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.point.x;
    local.t[1] = d.point.y;
    local.t[2] = d.point.z;
    fx_local_current(&local, &ormly_work);
    ring_model.model = render_object_get_model(1, ormly_set);
    // Full strength for frames 0 to 2, then 16 less each frame: 112 at frame 3 and 0 at frame 10,
    // the last one drawn.
    ring_model.fade = int16_t(c < 2 ? 128 : 160 - 16 * c);
    cursor(draw_effect_model(&ring_model, nullptr, 12, effect_cursor_cell));
    if (c >= 10) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.wide = int16_t(d.wide + d.growth);
    // Held at 0 because a negative scale would turn the ring upside down. For one target the
    // height shrinks from 2730 to 117 over the ten steps.
    d.tall = int16_t(d.tall - d.shrink < 0 ? 0 : d.tall - d.shrink);
    d.shrink = int16_t(d.shrink - d.shrink / 16);
    s.word1++;
}

void fx_ormly_mote(int32_t) {
    task_slot &s = fx_running_slot();
    mote_data &d = slot_data<mote_data>(s);
    const int32_t c = s.word1;
    effect_matrix_at(&d.point, d.scale, -(d.scale / 8));
    mote_sprite.table = static_cast<spt_record *>(render_object_get_sprite(0, ormly_set));
    mote_sprite.page_batch = render_object_get_batch(0, ormly_set);
    // Dims in even steps from 128 to 32 at frame 16, the last frame drawn.
    mote_sprite.r = mote_sprite.g = mote_sprite.b = uint8_t(128 - 6 * c);
    mote_sprite.frame = 0;
    cursor(draw_effect_sprite(&mote_sprite, nullptr, 12, effect_cursor_cell));
    if (c >= 16) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.point.y = int16_t(d.point.y + d.speed);
    d.speed = int16_t(d.speed - d.speed / 16);
    s.word1++;
}

// The figure of form B: in at its frame 1, out at 26, moving half steps to 15.
void fx_ormly_figure(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const figure_path &d = slot_data<figure_path>(s);
    const int32_t c = s.word1;
    if (c == 1) summon_creature_enters(d.point.x, d.point.y, d.point.z, d.facing);
    if (c == 26) summon_creature_leaves();
    // Keeps moving the figure after it is told to leave at 26. A step of 60 adds 30 on each of
    // frames 2 to 15, 420 together, then 60 a frame until 42.
    if (c >= 2) move_extra_y(c <= 15 ? d.step / 2 : d.step);
    if (c >= 42) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// The shared timeline of both directions; falling changes the ring's turn, the motes' start and
// speed, and the figure's step and start. Frames and counts are the same for both.
void form_b_main(int32_t falling) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const form_b_path &d = slot_data<form_b_path>(s);
    const int32_t c = s.word1;
    // True at 12, 15, 18, 21, 24, 27 and 30, so seven rings.
    if (c >= 10 && c <= 32 && c % 3 == 0)
        if (ring_data *r = fx_add<ring_data>(fx_ormly_ring)) {
            // Radius 700 counts as scale one, 4096. One target gives wide 2048 growing by 512 and
            // tall 2730 with a first shrink of 341; several, with radius 1400, give about double.
            const int32_t k = d.radius * 4096 / 700;
            const int16_t tall = int16_t((k / 3) * 2);
            *r = {d.point,        int16_t(falling ? 0 : 2048),
                  int16_t(k / 2), int16_t(k / 8),
                  tall,           int16_t(tall / 8)};
        }
    if (c >= 24 && c <= 38)
        for (int i = 0; i < d.extra + 4; i++) {
            const int32_t r = d.radius;
            const int16_t x = int16_t(d.point.x + fx_rand_mod(2 * r) - r);
            const int16_t z = int16_t(d.point.z + fx_rand_mod(2 * r) - r);
            // Falling motes begin 100 to 332 toward +y from the path point and keep going that
            // way; rising ones begin up to 232 toward -y with a negative speed.
            const int16_t y = int16_t(falling ? d.point.y + 100 + host_rand() % 233
                                              : d.point.y - host_rand() % 233);
            const int16_t speed =
                int16_t(falling ? 90 + host_rand() % 100 : -100 - host_rand() % 120);
            const int16_t scale = int16_t(1365 * (2048 + host_rand() % 3072) / 4096);
            if (mote_data *m = fx_add<mote_data>(fx_ormly_mote)) *m = {{x, y, z, 0}, speed, scale};
        }
    if (c == 28)
        if (figure_path *f = fx_add<figure_path>(fx_ormly_figure)) {
            *f = {d.point, d.facing, int16_t(falling ? 60 : -80)};
            // The falling path point lies 2560 off the target's y, so the figure starts 2048 off
            // it.
            if (falling) f->point.y = int16_t(f->point.y + 512);
        }
    if (c == 60) strike_all();
    if (c >= 75) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_ormly_main_rise(int32_t) {
    form_b_main(0);
}
void fx_ormly_main_fall(int32_t) {
    form_b_main(1);
}

void set_tint_level(uint16_t who, int32_t level) {
    for (int32_t a = 0; a < FX_ACTORS; a++)
        if (who >> a & 1) fx_actors[a].pulse = level;
}

void fx_ormly_dim(int32_t) {
    // form_b_main makes the same test, so both counters stand still together. The targets are thus
    // lit again by 56, ahead of the strike at 60.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    constexpr uint16_t EVERY = (1u << FX_ACTORS) - 1;
    if (c == 0)
        for (int32_t a = 0; a < FX_ACTORS; a++) {
            // Each value is saved before it is zeroed; the other order would lose the actor's tint
            // for good.
            fx_actor &r = fx_actors[a];
            ormly_saved[a].level = r.pulse;
            for (int k = 0; k < 3; k++) {
                ormly_saved[a].colour[k] = r.colour[k];
                r.colour[k] = 0;
            }
            r.pulse = 0;
        }
    if (c < 10) {
        // Rises from 0 to 3681 at frame 9. The actors stay at that level, while the stage goes on
        // to the full 4096.
        set_tint_level(EVERY, 409 * c);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(409 * c);
    } else if (c < 67) {
        stage_fade_level = 4096;
    }
    // Brings only the targets back out of the dark: 12722 - 227 * 38 is 4096, and at frame 56 the
    // level is down to 10.
    if (c >= 38 && c <= 56) set_tint_level(ormly_mask, 12722 - 227 * c);
    if (c >= 67) {
        // The other actors and the stage follow later: 4096 at frame 67, 512 less each frame, 0 at
        // 75. The targets are left out, as they are already lit.
        set_tint_level(uint16_t(EVERY & ~ormly_mask), 38400 - 512 * c);
        stage_fade_level = int16_t(38400 - 512 * c);
    }
    if (c >= 75) {
        // Puts back the saved values themselves, since an actor may have had a tint of its own
        // before the effect.
        for (int32_t a = 0; a < FX_ACTORS; a++) {
            fx_actors[a].pulse = ormly_saved[a].level;
            for (int k = 0; k < 3; k++)
                fx_actors[a].colour[k] = ormly_saved[a].colour[k];
        }
        stage_fade_level = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_ormly_setup_1(int32_t) {
    fx_end(fx_running_slot());
    ormly_first = fx_first_target(ormly_mask);
    const int32_t t = ormly_first;
    form_b_path path{};
    task_routine main = fx_ormly_main_rise;
    if (count_targets(ormly_mask) == 1) {
        actor_joint_position(t, fx_world.actor_joint(t, 0), &path.point);
        const int32_t floor_y = actor_record(t).y;
        path.point.y = int16_t(ormly_variant ? floor_y - 2560 : floor_y);
        // Only a single target can get the falling form; with several, the variant makes no
        // difference and the rising routine runs.
        if (ormly_variant) main = fx_ormly_main_fall;
        path.facing = actor_record(t).facing;
        path.radius = 700;
        path.extra = 0;
    } else {
        targets_centre(ormly_mask, &path.point);
        path.point.y = actor_record(ormly_actor).y;
        path.facing = actor_record(ormly_actor).facing;
        path.radius = 1400;
        path.extra = 1;
    }
    if (form_b_path *m = fx_add<form_b_path>(main)) *m = path;
    play_effect_sound(' ', pan_of_targets(ormly_mask), FORM_B_SOUND);
    fx_add_task(fx_ormly_dim);
}

// Loads the module and stores the variant before begin, because begin does not set it. A mask
// without targets starts no task, and the result is still 0.
int32_t start_ormly(uint16_t targets, int32_t actor, int32_t variant,
                    void (*begin)(uint16_t, int32_t)) {
    load_fx_ormly();
    ormly_variant = variant;
    if (fx_has_targets(targets)) begin(targets, actor);
    return 0;
}

} // namespace

void load_fx_ormly(void) {
    fx_load_module(&ormly_set, "magic/ormly");
}

// The setup task reads the mask and the actor only when it runs, so storing them after adding it
// is enough. A direct caller must have loaded the module, and gets the variant of the last start.
void begin_fx_ormly_0(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    fx_add_task(fx_ormly_setup);
    ormly_mask = targets;
    ormly_actor = actor;
    fx_opening_sound(targets, FORM_A_SOUND);
}

void begin_fx_ormly_1(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    fx_add_task(fx_ormly_setup_1);
    ormly_mask = targets;
    ormly_actor = actor;
}

int32_t start_fx_ormly_0(uint16_t targets, int32_t actor) {
    return start_ormly(targets, actor, 0, begin_fx_ormly_0);
}
int32_t start_fx_ormly_1(uint16_t targets, int32_t actor) {
    return start_ormly(targets, actor, 0, begin_fx_ormly_1);
}
// Form B draws no sparks, so here variant 1 chooses the falling direction for a single target, not
// a colour.
int32_t start_fx_ormly_2(uint16_t targets, int32_t actor) {
    return start_ormly(targets, actor, 1, begin_fx_ormly_1);
}
int32_t start_fx_ormly_3(uint16_t targets, int32_t actor) {
    return start_ormly(targets, actor, 1, begin_fx_ormly_0);
}
