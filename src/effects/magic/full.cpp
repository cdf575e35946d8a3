// Each target's timeline darkens the stage, then starts six rings, 60 rising sparks, 60
// falling shards and a glow, and strikes at frame 35. Sparks and shards are particles of
// the module's own pool of 200, run by one effect task.
#include "effects/magic/full.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/frame/fx_particles.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs the spell on two levels: effect tasks for the timeline, its spawners, the rings and the
// glow, and a separate particle pool for sparks and shards. The timeline copies its point into
// each task it starts, and the spawners pass it on to rings and particles, so these keep going
// after their spawner has ended. Tasks count frames in word1, particles in their own frame field.
// The pool, the draw records and the cursor are shared by all targets, so begin_fx_full must empty
// the pool and start its runner before the first timeline.
render_object *full_set;

namespace {

constexpr int32_t FULL_SOUND = 510;
constexpr int32_t POOL_SLOTS = 200;

// Both arrays must be as long as the slot count handed to the pool. One target makes at most 120
// particles and cannot fill it, but several targets draw on the same 200.
fx_particle_fn particle_callbacks[POOL_SLOTS];
fx_particle particle_states[POOL_SLOTS];
fx_particle_pool particles = {particle_callbacks, particle_states, POOL_SLOTS};

// The tasks here share this one layout, so a point is handed on by copying the whole record. The
// target's number is not in it; the timeline keeps that in word0.
struct full_point {
    psx_svector position;
};

effect_model_draw ring_model = {nullptr, 0, 0, 0, 0x20, 0};
effect_model_draw glow_model = {nullptr, 0, 0, 0, 0x20, 0};
// Quad half sizes, cell, colour; the depth word rides in the unused page word.
effect_cell_draw spark_cell = {-32, -32, 0, 0, 63, 63, 128, 128, 128, 0x002e, 0x7888, nullptr};
effect_cell_draw shard_cell = {-32, -32, 0, 0, 63, 63, 128, 128, 128, 0x002e, 0x7888, nullptr};
psx_matrix full_work;
void *full_cursor;

// The fade-out of the last five frames: 128, 102, 76, 51, 25.
int32_t fading(int32_t step) {
    // The shift rounds negative values down: step 1 gives -25.6, taken as -26, hence 102. Callers
    // pass only steps 0 to 4, as the particle ends at step 5.
    return 128 + ((step * 4096 / 5 * -128) >> 12);
}

void draw_model_at(effect_model_draw &record, int32_t item, const psx_matrix &local, int32_t fade) {
    fx_local_current(&local, &full_work);
    psx_set_far_color(0, 0, 0);
    record.model = render_object_get_model(item, full_set);
    record.fade = int16_t(fade);
    full_cursor = draw_effect_model(&record, nullptr, 12, full_cursor);
}

void draw_cell(effect_cell_draw &cell, const psx_svector &point, int32_t scale, int32_t colour) {
    cell.batch = render_object_get_batch(2, full_set);
    cell.r = cell.g = cell.b = uint8_t(colour);
    effect_matrix_at(&point, scale, 0);
    full_cursor = draw_common_sprite(&cell, nullptr, 12, full_cursor);
}

void fx_full_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const full_point &d = slot_data<full_point>(s);
    const int32_t c = s.word1;
    if (c >= 15) {
        fx_end(s);
        return;
    }
    // One progress value drives both size and fade: 128 with no fade at frame 0, 1919 with a fade
    // of 3822 at frame 14.
    const int32_t grown = c * 4096 / 15;
    const int16_t k = int16_t((grown * 1920 >> 12) + 128);
    // The model's y and z axes exchanged: it lies flat on the ground.
    psx_matrix local{};
    local.m[0][0] = local.m[1][2] = local.m[2][1] = k;
    // The height entry stays 0, so the ring lies at ground level and not at the hit joint.
    local.t[0] = d.position.x;
    local.t[2] = d.position.z;
    draw_model_at(ring_model, 0, local, grown);
    if (!fx_paused()) s.word1++;
}

void fx_full_rings(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const full_point &d = slot_data<full_point>(s);
    // Passes at frames 0, 5, 10, 15, 20 and 25, so up to three rings, each 15 frames long, are
    // open at a time.
    if (s.word1 % 5 == 0)
        if (full_point *r = fx_add<full_point>(fx_full_ring)) *r = d;
    s.word1++;
    if (s.word1 >= 30) fx_end(s);
}

void fx_full_spark(fx_particle *p) {
    const int32_t c = p->frame;
    if (c >= 15) {
        // A particle has no task slot to end; it marks itself finished this way and returns
        // without drawing.
        p->end = -1;
        return;
    }
    draw_cell(spark_cell, p->position, p->scale, c < 10 ? 128 : fading(c - 10));
    if (fx_paused()) return;
    p->frame++;
    p->position.y = int16_t(p->position.y + p->speed.y);
    // Up is negative, and the speed loses about a thirty-second each frame: -200, -194, -188. The
    // spark slows down but does not fall back.
    p->speed.y = int16_t(p->speed.y * 3968 >> 12);
}

// A point at a random angle and distance from the target on the ground.
psx_svector around(const psx_svector &centre, int32_t r, int32_t a, int16_t y) {
    return {int16_t(centre.x + (r * psx_rsin(a) >> 12)), y,
            int16_t(centre.z + (r * psx_rcos(a) >> 12)), 0};
}

void fx_full_sparks(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const full_point &d = slot_data<full_point>(s);
    for (int i = 0; i < 3; i++) {
        const int32_t r = host_rand() % 1000;
        const int32_t a = host_rand() & 4095;
        const int16_t rise = int16_t(-(host_rand() % 200 + 200));
        const int16_t scale = int16_t(host_rand() % 1024 + 1024);
        // The random numbers are drawn before this, so a full pool loses the spark without
        // changing how many draws are made.
        fx_particle *p = add_particle(fx_full_spark, &particles);
        if (!p) continue;
        p->position = around(d.position, r, a, 0);
        p->speed = {0, rise, 0, 0};
        p->scale = scale;
    }
    s.word1++;
    if (s.word1 >= 20) fx_end(s);
}

// Here speed holds three angles, not a velocity. They turn the offset (a, 0, 0) about the
// particle's position, so the shard tumbles round a falling centre; a is the radius, 10 to 199,
// and b the fall a frame, 35 to 84.
void fx_full_shard(fx_particle *p) {
    const int32_t c = p->frame;
    if (c >= 35) {
        p->end = -1;
        return;
    }
    // Brightens through 0, 25, 51, 76, 102, holds 128 for frames 5 to 29, and dims over frames 30
    // to 34.
    const int32_t colour = c < 5 ? (c * 4096 / 5 * 128) >> 12 : c < 30 ? 128 : fading(c - 30);
    psx_matrix turn{};
    psx_rot_matrix_yxz(&p->speed, &turn);
    const psx_svector orbit = {p->a, 0, 0, 0};
    psx_svector point;
    psx_apply_matrix_sv(&turn, &orbit, &point);
    point.x = int16_t(point.x + p->position.x);
    point.y = int16_t(point.y + p->position.y);
    point.z = int16_t(point.z + p->position.z);
    draw_cell(shard_cell, point, p->scale, colour);
    if (fx_paused()) return;
    p->frame++;
    // Only the centre moves down. From -3000 even the fastest, at 84 a frame, is at -144 on frame
    // 34, the last one drawn, so no centre reaches the ground.
    p->position.y = int16_t(p->position.y + p->b);
    p->speed.x = int16_t(p->speed.x + 18);
    p->speed.y = int16_t(p->speed.y + 69);
    p->speed.z = int16_t(p->speed.z + 120);
}

void fx_full_shards(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const full_point &d = slot_data<full_point>(s);
    for (int i = 0; i < 3; i++) {
        const int32_t r = host_rand() % 2500 + 500;
        const int32_t a = host_rand() & 4095;
        const int16_t ax = int16_t(host_rand() & 4095);
        const int16_t ay = int16_t(host_rand() & 4095);
        const int16_t az = int16_t(host_rand() & 4095);
        const int16_t scale = int16_t(host_rand() % 1024 + 1024);
        const int16_t orbit = int16_t(host_rand() % 190 + 10);
        const int16_t fall = int16_t(host_rand() % 50 + 35);
        fx_particle *p = add_particle(fx_full_shard, &particles);
        if (!p) continue;
        p->position = around(d.position, r, a, -3000);
        p->speed = {ax, ay, az, 0};
        p->scale = scale;
        p->a = orbit;
        p->b = fall;
    }
    s.word1++;
    if (s.word1 >= 20) fx_end(s);
}

void fx_full_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const full_point &d = slot_data<full_point>(s);
    const int32_t c = s.word1;
    if (c >= 50) {
        fx_end(s);
        return;
    }
    int32_t wide = 4096, fade;
    // Fades in at full width for ten frames, then narrows for the remaining 40 with its height
    // unchanged: 2048 wide at frame 30, where the fade-out begins, and 103 at frame 49.
    if (c < 10) {
        fade = 4096 - c * 4096 / 10;
    } else {
        const int32_t k = (c - 10) * 4096 / 40;
        wide = 4096 + (k * -4096 >> 12);
        fade = c < 30 ? 0 : (c - 30) * 4096 / 20;
    }
    psx_matrix local{};
    local.m[0][0] = local.m[2][2] = int16_t(wide);
    local.m[1][1] = 2048;
    local.t[0] = d.position.x;
    local.t[2] = d.position.z;
    draw_model_at(glow_model, 1, local, fade);
    if (!fx_paused()) s.word1++;
}

// The last frame fits the lengths of the parts: the glow starts at 25 and lasts 50 frames, and the
// last shards, made at about frame 34, last 35, so both are gone when the stage brightens at 75.
void fx_full_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const full_point &d = slot_data<full_point>(s);
    switch (s.word1) {
    case 0:
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(2048, 5);
        break;
    case 5:
        if (full_point *p = fx_add<full_point>(fx_full_rings)) *p = d;
        break;
    case 10:
        if (full_point *p = fx_add<full_point>(fx_full_sparks)) *p = d;
        break;
    case 15:
        if (full_point *p = fx_add<full_point>(fx_full_shards)) *p = d;
        break;
    case 25:
        if (full_point *p = fx_add<full_point>(fx_full_glow)) *p = d;
        break;
    case 35:
        queue_hit_event(s.word0);
        break;
    case 75:
        start_stage_dim(0, 5);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_full_on_target(int16_t target, int16_t) {
    // Without a free slot the target is passed over, and no hit is queued for it.
    if (task_slot *s = fx_add_task(fx_full_main)) {
        s->word0 = target;
        actor_joint_position(target, fx_world.actor_joint(target, 0),
                             &slot_data<full_point>(*s).position);
    }
}

} // namespace

void load_fx_full(void) {
    fx_load_module(&full_set, "MAGIC/FULL");
}

void begin_fx_full(uint16_t targets, int32_t actor) {
    // Empties the pool on each start, so particles left from an earlier cast do not carry over
    // into this one.
    clear_particle_pool(&particles);
    start_particle_runner(&particles);
    for_each_target_timed(targets, int16_t(actor), 0, fx_full_on_target);
    fx_opening_sound(targets, FULL_SOUND);
}

// Loads the module before testing the targets; the result is 0 whether or not anything started.
int32_t start_fx_full(uint16_t targets, int32_t actor) {
    load_fx_full();
    if (fx_has_targets(targets)) begin_fx_full(targets, actor);
    return 0;
}
