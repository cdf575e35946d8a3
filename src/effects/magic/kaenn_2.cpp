// The flames of a cast live in one pool run by one task: the jets at several targets start
// together and share it, the sweeps start their own. Every flame is drawn and aged once a
// frame and dies within 24 frames.
#include "effects/magic/kaenn_2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Streams flame sprites from an acting actor toward its targets. An entry point loads the module,
// sets the palette mode and adds either a jet task per target or a single sweep task. These
// emitters spawn into the shared pool kaenn_flames during their first 18 frames and queue the hits
// on frame 30. The pool has to be cleared before the first spawn, so that happens on an emitter's
// frame 0, together with adding the task that draws and ages the flames. That task ends itself
// once no flame is live and few effect tasks remain.
render_object *kaenn_2_handle;
kaenn_flame kaenn_flames[KAENN_FLAMES];
int32_t kaenn_palette_mode;
int32_t kaenn_palette_toggle;

namespace {

constexpr int32_t JET_SOUND = 478, WIDE_SOUND = 506;
constexpr int32_t ROW_FLAME0 = 0, ROW_FLAME1 = 1;
constexpr int32_t TARGET_BITS = 10;
constexpr int16_t SPAWN_FRAMES = 18, HIT_FRAME = 30;
constexpr int32_t PER_STREAM = 4;
constexpr int32_t FIRST_JOINT = 8, SECOND_JOINT = 9, FIRE_BONE = 2;
constexpr int16_t SWEEP_ANGLE = 512, SWEEP_STEP = -56, AIM_HEIGHT = -500;
constexpr int32_t FLAME_SCALE = 6144, FLAME_PUSH = -384;
constexpr int32_t RUNNER_COMPANY = 2;

int32_t kaenn_sweep_targets;
// Set by a jet cast; its first jet to run clears the pool and starts the runner.
int32_t kaenn_jets_started;
// Two fire origins in the space of bone 2, mirrored in x, one for each stream of the bone sweep.
const psx_svector kaenn_bone_points[2] = {{-300, -400, -1061, 0}, {300, -400, -1061, 0}};

effect_sprite_draw kaenn_flame_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
prim_batch *kaenn_pages[2];
void *kaenn_cursor;

// word 0 of a jet is its target.
struct jet_data {
    psx_svector origin;    // words 2-5
    psx_svector direction; // words 6-9
};
// The first stream is turned by angle about y from direction and the second by its negative; step
// is added to angle after each spawning frame.
struct sweep_data {
    int16_t spare[4];
    psx_svector direction; // words 6-9
    int16_t angle, step;   // words 10-11
};

psx_svector joint_point(int32_t actor, int32_t entry) {
    psx_svector p = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, entry), &p);
    return p;
}

psx_svector minus(const psx_svector &a, const psx_svector &b) {
    return {int16_t(a.x - b.x), int16_t(a.y - b.y), int16_t(a.z - b.z), 0};
}

void kaenn_flame_step(kaenn_flame &f) {
    kaenn_flame_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(0, kaenn_2_handle));
    kaenn_flame_sprite.page_batch = render_object_get_batch(ROW_FLAME0, kaenn_2_handle);
    kaenn_flame_sprite.page_batches = nullptr;
    if (kaenn_flame_sprite.table) {
        kaenn_pages[0] = kaenn_flame_sprite.page_batch;
        kaenn_pages[1] = render_object_get_batch(ROW_FLAME1, kaenn_2_handle);
        kaenn_flame_sprite.page_batches = kaenn_pages;
    }
    // The flight follows a sine instead of a constant speed: phase_rate is the angle reached at
    // age 20, with 4096 to a full turn. At rate 1200 and age 10 the angle is 600, and the flame
    // slows as it nears 1024, where its offset equals the full (vx, vy, vz).
    const int32_t s = psx_rsin(f.phase_rate * f.age / 20);
    const psx_svector point = {int16_t(f.position.x + (s * f.vx >> 12)),
                               int16_t(f.position.y + (s * f.vy >> 12) + f.rise),
                               int16_t(f.position.z + (s * f.vz >> 12)), 0};
    // The animation is stretched over the flame's own life, ten cells in all: age 7 of life 20
    // gives cell 3. The test on life keeps the division from meeting zero.
    kaenn_flame_sprite.frame = uint16_t(0x8000 | (f.life > 0 ? f.age * 10 / f.life : 0));
    kaenn_flame_sprite.palette = f.palette;
    effect_matrix_at(&point, FLAME_SCALE, FLAME_PUSH);
    kaenn_cursor = draw_effect_sprite(&kaenn_flame_sprite, nullptr, 12, kaenn_cursor);
    // A paused flame is still drawn but neither ages nor moves, so this return has to stay between
    // the drawing and the ageing.
    if (fx_paused()) return;
    if (++f.age >= f.life) {
        f.live = -1;
        return;
    }
    // rise is a separate y offset on top of the flight. It first grows by 75 a frame, then the
    // negative acceleration turns it back, so with up as negative y the flame dips before it
    // climbs.
    f.rise = int16_t(f.rise + f.rise_speed);
    f.rise_speed = int16_t(f.rise_speed + f.rise_acceleration);
}

void fx_kaenn_flames(int32_t) {
    int32_t live = 0;
    for (kaenn_flame &f : kaenn_flames)
        if (f.live != -1) {
            live++;
            kaenn_flame_step(f);
        }
    // An empty pool alone does not stop the runner: before an emitter's first spawn, or between
    // spawns, no flame may be live, and without this task later flames would not be drawn. It
    // therefore also waits until at most two effect tasks are live.
    if (live == 0 && effect_tasks.live <= RUNNER_COMPANY) fx_end(fx_running_slot());
}

void start_pool(void) {
    kaenn_flames_clear();
    fx_add_task(fx_kaenn_flames);
}

void fx_kaenn_jet(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const jet_data &d = slot_data<jet_data>(s);
    const int16_t f = s.word1;
    // Only one jet of a cast may do this. A second clear would wipe the flames that an earlier jet
    // has just spawned, and a second runner would draw and age every flame twice a frame.
    if (f == 0 && !kaenn_jets_started) {
        kaenn_jets_started = 1;
        start_pool();
    }
    if (f < SPAWN_FRAMES) kaenn_spawn_flames(&d.origin, &d.direction, f, PER_STREAM);
    if (f == HIT_FRAME) {
        queue_hit_event(s.word0);
        return fx_end(s);
    }
    s.word1++;
}

// Turns direction about the y axis by angle, 4096 being a full turn, so the starting sweep angle
// of 512 is 45 degrees.
psx_svector turned(const psx_svector &direction, int16_t angle) {
    const psx_svector turn = {0, angle, 0, 0};
    psx_matrix ry = {};
    psx_rot_matrix_yxz(&turn, &ry);
    psx_svector out = {};
    psx_apply_matrix_sv(&ry, &direction, &out);
    return out;
}

// The two streams of a sweep from their origins, swinging toward each other.
void sweep_step(task_slot &s, const psx_svector &first, const psx_svector &second) {
    sweep_data &d = slot_data<sweep_data>(s);
    const int16_t f = s.word1;
    if (f == 0) start_pool();
    if (f < SPAWN_FRAMES) {
        // The angle runs from 512 down by 56 a frame: 8 on frame 9, -48 on frame 10 and -440 on
        // frame 17, the last to spawn. The mirrored streams thus cross near the middle and finish
        // on each other's side.
        const psx_svector one = turned(d.direction, d.angle);
        kaenn_spawn_flames(&first, &one, f, PER_STREAM);
        const psx_svector two = turned(d.direction, int16_t(-d.angle));
        kaenn_spawn_flames(&second, &two, f, PER_STREAM);
        d.angle = int16_t(d.angle + d.step);
    }
    if (f == HIT_FRAME) {
        // One sweep task stands for all targets, so it queues a hit for each set bit among the low
        // ten of the mask.
        for (int32_t a = 0; a < TARGET_BITS; a++)
            if (kaenn_sweep_targets >> a & 1) queue_hit_event(int16_t(a));
        return fx_end(s);
    }
    s.word1++;
}

void fx_kaenn_sweep(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    sweep_step(s, joint_point(s.word0, FIRST_JOINT), joint_point(s.word0, SECOND_JOINT));
}

// The origins ride on the actor's bone 2, read every frame.
void fx_kaenn_sweep_bone(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    psx_svector origins[2] = {};
    // Without a bone matrix both origins stay at zero and the sweep still runs its frames and
    // queues its hits.
    if (const psx_matrix *bone = fx_world.actor_bone_matrix(s.word0, FIRE_BONE)) {
        psx_matrix world = {};
        relative_matrix(fx_camera(), bone, &world);
        // psx_rot_trans works from the currently set rotation and translation, so both must be
        // loaded before the points are transformed.
        psx_set_rot_matrix(&world);
        psx_set_trans_matrix(&world);
        for (int32_t k = 0; k < 2; k++) {
            psx_vector v = {};
            int32_t flag = 0;
            psx_rot_trans(&kaenn_bone_points[k], &v, &flag);
            origins[k] = {int16_t(v.x), int16_t(v.y), int16_t(v.z), 0};
        }
    }
    sweep_step(s, origins[0], origins[1]);
}

// Origin and direction are measured once, when the task is added, so a jet does not follow later
// movement of either actor; the sweeps read their origins again every frame. The direction is the
// whole way from the origin to the target's joint, not a unit vector, and so sets how far the
// flames fly.
void kaenn_jet_at(int16_t target, int16_t actor, int32_t joint) {
    task_slot *s = fx_add_task(fx_kaenn_jet);
    if (!s) return;
    s->word0 = target;
    jet_data &d = slot_data<jet_data>(*s);
    d.origin = joint_point(actor, joint);
    d.direction = minus(joint_point(target, 0), d.origin);
}
void kaenn_jet_target(int16_t target, int16_t actor) {
    kaenn_jet_at(target, actor, FIRST_JOINT);
}
void kaenn_jet_target_b(int16_t target, int16_t actor) {
    kaenn_jet_at(target, actor, SECOND_JOINT);
}

void kaenn_jets(uint16_t mask, int32_t actor, target_callback callback) {
    // Must be reset before any jet of this cast runs, or none of them would clear the pool and add
    // a runner.
    kaenn_jets_started = 0;
    for_each_target_timed(mask, int16_t(actor), 0, callback);
}

void kaenn_sweep(uint16_t mask, int32_t actor, task_routine routine) {
    kaenn_sweep_targets = mask;
    psx_svector aim = {};
    targets_centre(mask, &aim);
    // The height of the targets' centre is replaced by a fixed one, so only its x and z steer the
    // sweep.
    aim.y = AIM_HEIGHT;
    task_slot *s = fx_add_task(routine);
    if (!s) return;
    s->word0 = int16_t(actor);
    sweep_data &d = slot_data<sweep_data>(*s);
    d.direction = minus(aim, joint_point(actor, 0));
    d.angle = SWEEP_ANGLE;
    d.step = SWEEP_STEP;
}

enum kaenn_fire : uint8_t { JETS, JETS_B, SWEEP, SWEEP_BONE };

int32_t kaenn_start(uint16_t targets, int32_t actor, int32_t mode, kaenn_fire fire, int32_t sound,
                    int32_t second_sound) {
    // The module is loaded and the palette mode set even when there are no targets and the cast
    // stops at the next test.
    load_fx_kaenn_2();
    kaenn_palette_mode = mode;
    if (!fx_has_targets(targets)) return 0;
    switch (fire) {
    case JETS:
        kaenn_jets(targets, actor, kaenn_jet_target);
        break;
    case JETS_B:
        kaenn_jets(targets, actor, kaenn_jet_target_b);
        break;
    case SWEEP:
        kaenn_sweep(targets, actor, fx_kaenn_sweep);
        break;
    case SWEEP_BONE:
        kaenn_sweep(targets, actor, fx_kaenn_sweep_bone);
        break;
    }
    // A second sound sends both through one call, a single one goes out as an opening sound, and
    // zero for both starts the fire without a sound from here.
    if (second_sound)
        play_effect_sound(33, pan_of_targets(targets), sound, second_sound);
    else if (sound)
        fx_opening_sound(targets, sound);
    return 0;
}

} // namespace

// Has to run before the first allocation: static storage starts at zero, and a live value of 0
// counts as in use, so an uncleared pool would look full.
void kaenn_flames_clear(void) {
    for (kaenn_flame &f : kaenn_flames)
        f.live = -1;
}

// Resets only live and age. The other fields keep the values of the flame that last used the
// place, so the caller has to fill them all.
kaenn_flame *kaenn_flame_alloc(void) {
    for (kaenn_flame &f : kaenn_flames)
        if (f.live == -1) {
            f.live = 0;
            f.age = 0;
            return &f;
        }
    return nullptr;
}

void kaenn_spawn_flames(const psx_svector *p, const psx_svector *d, int32_t k, int32_t n) {
    for (int32_t i = 0; i < n; i++) {
        kaenn_flame *f = kaenn_flame_alloc();
        if (!f) break;
        f->life = int16_t(host_rand() % 15 + 10);
        f->position.x = int16_t(p->x + host_rand() % 200 - 100);
        f->position.y = int16_t(p->y + host_rand() % 200 - 100);
        f->position.z = int16_t(p->z + host_rand() % 200 - 100);
        // e is the share of d that a flame covers at the peak of its sine, 4096 being the whole.
        // The base 3584 plus 0 to 1023 at random is swung by a wave that repeats every six frames:
        // k = 1 adds about 886 and k = 4 takes about as much away.
        const int32_t e = (psx_rsin(k * 4096 / 6) * 1024 >> 12) + host_rand() % 1024 + 3584;
        f->vx = int16_t(e * d->x >> 12);
        f->vy = int16_t(e * d->y >> 12);
        f->vz = int16_t(e * d->z >> 12);
        f->rise = 0;
        f->rise_speed = 75;
        f->rise_acceleration = int16_t(-(host_rand() % 15 + 5));
        f->phase_rate = int16_t(host_rand() % 384 + 1088);
        f->palette = int16_t(kaenn_palette_mode == 0   ? 0
                             : kaenn_palette_mode == 1 ? 64
                                                       : kaenn_palette_toggle);
    }
    // Flips once per call, not per flame. A sweep step makes two calls, so in mode 2, with no
    // other emitter spawning in between, each stream keeps one palette row for the whole sweep and
    // the two streams differ.
    kaenn_palette_toggle ^= 0x40;
}

void load_fx_kaenn_2(void) {
    fx_load_module(&kaenn_2_handle, "BLUE/KAENN");
}

int32_t start_fx_kaenn_2_jet(uint16_t targets, int32_t actor) {
    return kaenn_start(targets, actor, 0, JETS, JET_SOUND, 0);
}
// The mask passed in is ignored; the targets come from played_target_mask().
int32_t start_fx_kaenn_2_jet_all(uint16_t, int32_t actor) {
    return kaenn_start(played_target_mask(), actor, 1, JETS, WIDE_SOUND, 0);
}
int32_t start_fx_kaenn_2_jet_all_b(uint16_t, int32_t actor) {
    return kaenn_start(played_target_mask(), actor, 1, JETS_B, WIDE_SOUND, 0);
}
int32_t start_fx_kaenn_2_sweep(uint16_t targets, int32_t actor) {
    return kaenn_start(targets, actor, 0, SWEEP, JET_SOUND, 0);
}
int32_t start_fx_kaenn_2(uint16_t targets, int32_t actor) {
    return kaenn_start(targets, actor, 1, SWEEP, 0, 0);
}
int32_t start_fx_kaenn_2_sweep_mixed(uint16_t targets, int32_t actor) {
    return kaenn_start(targets, actor, 2, SWEEP, JET_SOUND, WIDE_SOUND);
}
int32_t start_fx_kaenn_2_sweep_bone(uint16_t targets, int32_t actor) {
    return kaenn_start(targets, actor, 0, SWEEP_BONE, JET_SOUND, 0);
}
