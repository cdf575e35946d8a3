/*
 * Runs one timeline task per target, which waits 15 runs and then strikes. The strike sets up a
 * frame of reference at the acting actor and adds the tasks that draw the blow, the sparks and the
 * waves inside it; it then either flings the target or queues its hit event. The timeline
 * recomposes the shared view matrix on each run, so it has to outlive the pieces that are placed
 * through it. A fling takes over the target's position, scale and spin, and hands them back from
 * the saved values when its runs are over.
 */
#include "effects/limit/durblow.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *durblow_handle;

namespace {

constexpr int32_t ROW_BLOW = 0, ROW_WAVE = 1, ROW_SPARK = 2;
constexpr int32_t BLOW_SOUND = 355;
constexpr int16_t STRIKE_RUN = 15, END_RUN = 60;
constexpr int32_t BLOW_RUNS = 15, WAVE_RUNS = 10, WAVES = 3, SPARK_SETS = 5, FLING_RUNS = 20;
// Set while the fling moves the target by hand.
constexpr uint32_t FLUNG_BIT = 0x10;
// The size of the shadow the flung target casts, at its full scale.
constexpr int32_t SHADOW_SIZE = 4096;

// The effect frame: turned like the acting actor, with its origin on the floor below that actor's
// hit point. The view matrix is the camera composed with it. Both are shared by the timelines of
// all targets, and each strike writes them anew.
psx_matrix durblow_matrix;
psx_matrix durblow_view_matrix;
psx_matrix durblow_shadow_matrix;
void *durblow_cursor;
// What a fling puts back, by target.
psx_svector durblow_home[10];
// Both tables are indexed by target number, so a flung target must lie in 0 to 9.
uint32_t durblow_flags_saved[10];

effect_model_draw blow_model = {nullptr, 0, 0, 0, 0x20, 0};
effect_model_draw wave_model = {nullptr, 0, 0, 0, 0x20, 0};
effect_model_draw shadow_model = {nullptr, 0, 0, 0, 0x40, 0};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Each target's timeline keeps its own target: several targets are each served.
struct main_data {
    int16_t target, actor;
};

struct piece_data {
    psx_svector point; // words 2-4, in the effect frame
    psx_svector angles;
    int16_t spare[3];
    int16_t size; // word 14
};

struct waves_data {
    int16_t made;
};

struct fling_data {
    psx_svector point;
    int16_t velocity[3];
    int16_t spare;
    int16_t offset[3];
    int16_t target;
    int16_t scale; // word 14
};

// The piece's rotation, at its point in the effect frame, scaled, made current.
void place_piece(psx_matrix &m, const psx_svector &point, int32_t s) {
    // The caller has already put the rotation in m. Composing with the view matrix carries the
    // point from the effect frame into the camera's view, so a point of (0, -500, -500) is above
    // the floor and on the actor's negative z side.
    m.t[0] = point.x, m.t[1] = point.y, m.t[2] = point.z;
    const psx_vector scale = {s, s, s};
    psx_scale_matrix(&m, &scale);
    psx_matrix work;
    psx_comp_matrix(&durblow_view_matrix, &m, &work);
    psx_set_rot_matrix(&work);
    psx_set_trans_matrix(&work);
}

void draw_model(effect_model_draw &record, int32_t row, int32_t fade) {
    psx_set_far_color(0, 0, 0);
    record.model = render_object_get_model(row, durblow_handle);
    record.fade = int16_t(fade);
    durblow_cursor = draw_effect_model(&record, nullptr, 12, durblow_cursor);
}

void fx_durblow_blow(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const int32_t run = s.word1;
    if (run >= BLOW_RUNS) {
        fx_end(s);
        return;
    }
    // Growth and fade share one ramp: run 0 gives scale 0, and the last run, 14, gives t = 3822
    // and scale 477.
    const int32_t t = run * 4096 / BLOW_RUNS;
    psx_matrix m{};
    psx_rot_matrix_yxz(&d.angles, &m);
    place_piece(m, d.point, t * 512 / 4096);
    draw_model(blow_model, ROW_BLOW, t);
    if (fx_paused()) return;
    d.angles.z = int16_t(d.angles.z + 32);
    s.word1++;
}

void fx_durblow_wave(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t run = s.word1;
    if (run >= WAVE_RUNS) {
        fx_end(s);
        return;
    }
    // Two passes through a quarter sine (1024 is a quarter turn, hence t / 4) make the shell burst
    // out fast and then slow down. At run 5, t goes from 2048 to 2896 to about 3670, so a size of
    // 512 is drawn at 458 while the fade is only halfway.
    int32_t t = run * 4096 / WAVE_RUNS;
    for (int32_t i = 0; i < 2; i++)
        t = psx_rsin(t / 4);
    psx_matrix m{};
    psx_rot_matrix_yxz(&d.angles, &m);
    place_piece(m, d.point, d.size * t / 4096);
    draw_model(wave_model, ROW_WAVE, run * 4096 / WAVE_RUNS);
    if (!fx_paused()) s.word1++;
}

void fx_durblow_waves(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    waves_data &w = slot_data<waves_data>(s);
    // Shells come at runs 0, 3 and 6, at z -500, -800 and -1100. A shell that finds no free slot
    // still counts, so the task ends after the third turn either way.
    if (s.word1 % 3 == 0) {
        if (piece_data *d = fx_add<piece_data>(fx_durblow_wave))
            *d = {{0, -500, int16_t(-(500 + 300 * w.made)), 0}, {0, 0, 0, 0}, {0, 0, 0}, 512};
        if (++w.made >= WAVES) {
            fx_end(s);
            return;
        }
    }
    s.word1++;
}

void fx_durblow_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    psx_matrix m{};
    const psx_svector tilt = {d.angles.x, 0, 0, 0};
    psx_rot_matrix_yxz(&tilt, &m);
    psx_rot_matrix_z(d.angles.z, &m);
    place_piece(m, d.point, d.size);
    fx_sprite_advance(
        s, limit_draw_sprite(&spark_sprite, durblow_handle, ROW_SPARK, s.word1, &durblow_cursor));
}

void fx_durblow_sparks(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 2; i++) {
        // The random angle, out of 4096 to the turn, serves twice: it picks the place on a circle
        // of radius 100 around the blow's centre and also the roll of the sprite, so a spark is
        // turned to match its place. The tilt falls between -576 and -449.
        const int16_t a = int16_t(host_rand() & 0xfff);
        const int16_t tilt = int16_t(host_rand() % 128 - 576);
        if (piece_data *d = fx_add<piece_data>(fx_durblow_spark))
            *d = {{int16_t(100 * psx_rsin(a) / 4096), int16_t(100 * psx_rcos(a) / 4096 - 500), -500,
                   0},
                  {tilt, 0, a, 0},
                  {0, 0, 0},
                  8192};
    }
    if (++s.word1 >= SPARK_SETS) fx_end(s);
}

void put_back(const fling_data &d) {
    fx_actor *t = fx_actor_of(d.target);
    if (!t) return;
    // The whole place comes back: the flung height would leave it in the air.
    const psx_svector &home = durblow_home[d.target];
    // The pitch goes to zero and not to a saved value. The done mark comes last, once the target
    // stands restored.
    t->scale = d.scale;
    t->x = home.x, t->y = home.y, t->z = home.z;
    t->rot_x = 0;
    t->state_flags = durblow_flags_saved[d.target];
    played_actor_done(d.target);
}

void draw_shadow(const fling_data &d, int32_t scale) {
    // Only x and z are taken from the flung point and the y row stays zero, so the shadow is flat
    // and remains at floor height however high the target flies.
    durblow_shadow_matrix = {};
    durblow_shadow_matrix.m[0][0] = int16_t(SHADOW_SIZE * scale / 4096);
    durblow_shadow_matrix.m[2][2] = int16_t(SHADOW_SIZE * scale / 4096);
    durblow_shadow_matrix.t[0] = d.point.x;
    durblow_shadow_matrix.t[2] = d.point.z;
    psx_matrix work;
    fx_local_current(&durblow_shadow_matrix, &work);
    shadow_model.model = fx_world.shadow_model(1);
    durblow_cursor = draw_effect_model(&shadow_model, nullptr, 12, durblow_cursor);
}

void fx_durblow_fling(int32_t) {
    task_slot &s = fx_running_slot();
    fling_data &d = slot_data<fling_data>(s);
    fx_actor *t = fx_actor_of(d.target);
    if (!fx_paused()) {
        // Counting comes before moving, so the target moves on counts 1 to 19 and is put back on
        // count 20. While paused this whole step is skipped, yet the target is still placed and
        // its shadow drawn below.
        if (++s.word1 >= FLING_RUNS) {
            put_back(d);
            fx_end(s);
            return;
        }
        d.point.x = int16_t(d.point.x + d.velocity[0]);
        d.point.y = int16_t(d.point.y + d.velocity[1]);
        d.point.z = int16_t(d.point.z + d.velocity[2]);
        // Gravity is added after the move. Starting from -500 the height changes by -500, -470,
        // -440 and so on, and after 19 moves the target is still 4370 above its start.
        d.velocity[1] = int16_t(d.velocity[1] + 30);
        if (t) t->rot_x = int16_t(t->rot_x + 512);
    }
    if (!t) return;
    // The hit joint follows the flung point while the target spins about it.
    const psx_svector angles = {t->rot_x, t->facing, t->rot_z, 0};
    const psx_svector offset = {d.offset[0], d.offset[1], d.offset[2], 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    psx_svector turned;
    psx_apply_matrix_sv(&m, &offset, &turned);
    // With no rotation the turned offset equals the plain one, the two cancel and the target
    // stands exactly on the flung point. Otherwise their difference shifts it to make up for the
    // spin.
    t->x = int16_t(d.point.x - turned.x + offset.x);
    t->y = int16_t(d.point.y - turned.y + offset.y);
    t->z = int16_t(d.point.z - turned.z + offset.z);
    // A linear shrink from the starting scale: 4096 becomes 2048 at count 10 and 205 at count 19,
    // the last one drawn.
    const int32_t scale = d.scale - s.word1 * d.scale / FLING_RUNS;
    t->scale = scale;
    draw_shadow(d, scale);
}

void fling(int16_t target, int16_t actor) {
    fx_actor *t = fx_actor_of(target);
    const fx_actor *a = fx_actor_of(actor);
    if (!t) return;
    psx_svector joint;
    limit_hit_point(target, &joint);
    durblow_home[target] = {t->x, t->y, t->z, 0};
    // The throw runs along the actor's negative z, the side on which the pieces are placed; facing
    // 0 gives a velocity of (0, -500, -500). Without an actor, facing 0 is used.
    const int16_t facing = a ? a->facing : 0;
    fling_data *d = fx_add<fling_data>(fx_durblow_fling);
    if (!d) {
        // Not flung: it stays where it stands, its part of the action over.
        played_actor_done(target);
        return;
    }
    *d = {{t->x, t->y, t->z, 0},
          {int16_t(-500 * psx_rsin(facing) / 4096), -500, int16_t(-500 * psx_rcos(facing) / 4096)},
          0,
          {int16_t(psx_rsin(t->facing) * (joint.x - t->x) / 4096), int16_t(joint.y - t->y),
           int16_t(psx_rcos(t->facing) * (joint.z - t->z) / 4096)},
          target,
          int16_t(t->scale)};
    // Saved before the bit is set, so restoring the flags also clears it. This happens only once
    // the fling task exists, since that task is what puts the flags back.
    durblow_flags_saved[target] = t->state_flags;
    t->state_flags |= FLUNG_BIT;
}

void strike(const main_data &d) {
    const fx_actor *a = fx_actor_of(d.actor);
    const psx_svector turn = {a ? a->rot_x : int16_t(0), a ? a->facing : int16_t(0),
                              a ? a->rot_z : int16_t(0), 0};
    psx_svector joint;
    limit_hit_point(d.actor, &joint);
    durblow_matrix = {};
    psx_rot_matrix_yxz(&turn, &durblow_matrix);
    durblow_matrix.t[0] = joint.x, durblow_matrix.t[1] = 0, durblow_matrix.t[2] = joint.z;
    // The timeline composed the view from the old frame earlier in this run. Composing again keeps
    // pieces drawn before its next run from using that stale matrix.
    psx_comp_matrix(fx_camera(), &durblow_matrix, &durblow_view_matrix);
    if (piece_data *p = fx_add<piece_data>(fx_durblow_blow))
        *p = {{0, -500, -500, 0}, {0, 0, 0, 0}, {0, 0, 0}, 0};
    limit_sound_at(BLOW_SOUND, &joint);
    fx_add_task(fx_durblow_sparks);
    if (waves_data *w = fx_add<waves_data>(fx_durblow_waves)) w->made = 0;
    if (result_flag4_mask() >> d.target & 1)
        fling(d.target, d.actor);
    else
        queue_hit_event(d.target);
}

void fx_durblow_main(int32_t) {
    // Done ahead of the held check, so the pieces follow the camera even while the timeline stands
    // still.
    psx_comp_matrix(fx_camera(), &durblow_matrix, &durblow_view_matrix);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data d = slot_data<main_data>(s);
    if (s.word1 == STRIKE_RUN) strike(d);
    if (s.word1 >= END_RUN) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void durblow_per_target(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_durblow_main);
    // With no timeline the outcome is settled here: a target due to be flung is marked done, and
    // another is struck at once.
    if (!d) {
        if (result_flag4_mask() >> target & 1)
            played_actor_done(target);
        else
            limit_strike_now(target);
        return;
    }
    *d = {target, actor};
}

} // namespace

void load_fx_durblow(void) {
    fx_load_module(&durblow_handle, "LIMIT/DURBLOW");
}

void begin_fx_durblow(uint16_t targets, int32_t actor) {
    // Only a negative result leads to the loop, which starts all targets among bits 0 to 9
    // together.
    if (for_each_target_timed(targets, int16_t(actor), 0, durblow_per_target) >= 0) return;
    for (int32_t i = 0; i < 10; i++)
        if (targets >> i & 1) durblow_per_target(int16_t(i), int16_t(actor));
}

int32_t start_fx_durblow(uint16_t targets, int32_t actor) {
    load_fx_durblow();
    if (fx_has_targets(targets)) begin_fx_durblow(targets, actor);
    return 0;
}
