/*
 * Runs one timeline per target, which sends out a bolt and then sets off burst pieces around the
 * target's hit point. begin_fx_sander adds the undim task, loads the module, resets the draw
 * records and launches the timelines. Each timeline adds a bolt task, which moves an unseen head
 * and leaves a segment task behind each frame; the segments do the drawing. The module handle, the
 * bolt origin and the cursors are shared by all the bolts, so the load and the launch's write of
 * sander_origin must come before any segment draws.
 */
#include "effects/enemy/sander.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *sander_set;
psx_svector sander_origin;

namespace {

constexpr int32_t OPENING_SOUND = 281, STRIKE_SOUND = 124;
constexpr int16_t MAIN_LIFE = 60, HIT_FRAME = 30, BOLT_LIFE = 14, SEGMENT_LIFE = 4;
// The head needs 10 steps to reach the target but BOLT_LIFE is 14, so it runs on past it. For a
// target 3000 away the step is 300: the head is at 3000 in frame 10 and at 3900 in frame 13.
constexpr int16_t BOLT_STEPS = 10;
constexpr int32_t BOLT_ROW = 2, IMPACT_ROW = 0;
constexpr int32_t BOLT_LENGTH = 2000; // the bolt sprite's length at scale 1.0

const int16_t SPARK_ROWS[] = {6, 7, 8, 9};
// A quarter turn about y lays the sprite's x axis, the one draw_bolt stretches, along the line,
// which look_matrix sets as z.
const psx_svector BOLT_TURN = {0, -1024, 0, 0};
const psx_svector IMPACT_TURN = {1024, -1024, 0, 0};

void *sander_cursor;
// Holds the addresses of the handle and the cursor, not their values, so a later load is seen
// through the kit, and draw_impact and the kit work on one cursor.
blast_kit sander_kit = {.set = &sander_set,
                        .cursor = &sander_cursor,
                        .spark_rows = SPARK_ROWS,
                        .spark_row_count = 4,
                        .common_row = 12,
                        .smoke_row = 11,
                        .debris_row = 5,
                        .shard_row = 10,
                        .ring_row = 1,
                        .debris_small = 5120,
                        .debris_large = 8192,
                        .debris_life = 15,
                        .burst_num = 5,
                        .burst_den = 128,
                        .trio_radius = 600,
                        .spark_pool = FX_SEQUENCE_POOL,
                        .debris_pool = FX_EFFECT_POOL};
effect_sprite_draw bolt_sprite;
effect_model_draw impact_model;
prim_batch *bolt_pages[3];

// Point: the target's hit joint, where the bolt bursts.
using sander_main_data = blast_timeline;
// Words 2-4 the head's point, 6-8 its step.
struct sander_bolt_data {
    psx_svector position;
    psx_svector step;
};
// Words 6-8 the head's point, 11 the sprite frame.
struct sander_segment_data {
    int16_t pad[4];
    psx_svector head;
    int16_t pad2;
    int16_t frame;
};

// The bolt from the origin to the head: its sprite stretched along the line.
void draw_bolt(const sander_segment_data &d, int32_t f) {
    const psx_svector v = {int16_t(d.head.x - sander_origin.x), int16_t(d.head.y - sander_origin.y),
                           int16_t(d.head.z - sander_origin.z), 0};
    psx_matrix look{}, turn{}, local{}, work{};
    look_matrix(&v, &look);
    psx_rot_matrix(&BOLT_TURN, &turn);
    psx_mul_matrix0(&look, &turn, &local);
    const int32_t length = psx_sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // 4096 is scale 1.0, so a line of 3000 gives 6144, one and a half sprite lengths. The cap
    // below, met at about 16000, keeps the scale within signed 16 bits, the size of a matrix
    // element.
    const int32_t stretch = length * 4096 / BOLT_LENGTH;
    const psx_vector scale = {stretch < 32767 ? stretch : 32767, 8192, 8192};
    psx_scale_matrix(&local, &scale);
    local.t[0] = sander_origin.x;
    local.t[1] = sander_origin.y;
    local.t[2] = sander_origin.z;
    fx_local_current(&local, &work);
    bolt_sprite.table = static_cast<spt_record *>(render_object_get_sprite(BOLT_ROW, sander_set));
    // Takes the batches of three rows in sequence, 2 to 4. The array is static because bolt_sprite
    // still holds its address after the function returns.
    for (int32_t i = 0; i < 3; i++)
        bolt_pages[i] = render_object_get_batch(BOLT_ROW + i, sander_set);
    bolt_sprite.page_batch = bolt_pages[0];
    bolt_sprite.page_batches = bolt_pages;
    bolt_sprite.frame = uint16_t(d.frame);
    // Gives 128, 96, 64 and 32 over the four frames of SEGMENT_LIFE.
    bolt_sprite.r = bolt_sprite.g = bolt_sprite.b = uint8_t(128 - 32 * f);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&bolt_sprite, nullptr, 12, effect_cursor_cell));
}

// The flash where the head touches the ground, facing along the ground line.
void draw_impact(const sander_segment_data &d, int32_t f) {
    // Leaving y out of the direction keeps the flash level, although the bolt itself slopes down
    // from the joint's height.
    const psx_svector v = {int16_t(d.head.x - sander_origin.x), 0,
                           int16_t(d.head.z - sander_origin.z), 0};
    psx_matrix look{}, turn{}, local{}, work{};
    look_matrix(&v, &look);
    psx_rot_matrix_yxz(&IMPACT_TURN, &turn);
    psx_mul_matrix0(&look, &turn, &local);
    // Over the four frames the scale goes 4096, 3584, 3072, 2560 while the fade goes 96, 72, 48,
    // 24.
    const int32_t s = 4096 - 512 * f;
    const psx_vector scale = {s, s, s};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.head.x;
    local.t[1] = d.head.y;
    local.t[2] = d.head.z;
    fx_local_current(&local, &work);
    impact_model.model = render_object_get_model(IMPACT_ROW, sander_set);
    impact_model.fade = int16_t(96 - 24 * f);
    sander_cursor = draw_effect_model(&impact_model, nullptr, 12, sander_cursor);
}

// A segment lasts longer than the one frame between segments, so several of a bolt's segments
// overlap, the older ones darker, and together make its trail.
void fx_sander_segment(int32_t) {
    task_slot &s = fx_running_slot();
    const sander_segment_data &d = slot_data<sander_segment_data>(s);
    draw_bolt(d, s.word1);
    draw_impact(d, s.word1);
    fx_draw_advance(s, SEGMENT_LIFE);
}

void fx_sander_bolt(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    sander_bolt_data &d = slot_data<sander_bolt_data>(s);
    const int32_t f = s.word1;
    if (sander_segment_data *g = fx_add<sander_segment_data>(fx_sander_segment)) {
        g->head = d.position;
        // Cycles through sprite frames 3 to 6.
        g->frame = int16_t(3 + f % 4);
    }
    // Saved before the step, so the debris leaves from the head just given to the segment and not
    // from the next one.
    const psx_svector at = d.position;
    d.position.x = int16_t(d.position.x + d.step.x);
    d.position.y = int16_t(d.position.y + d.step.y);
    d.position.z = int16_t(d.position.z + d.step.z);
    if (f % 2 == 0) {
        const int32_t a = host_rand() & 4095;
        const int16_t vy = int16_t(-100 - host_rand() % 200);
        const psx_svector v = {int16_t(psx_rcos(a) * 100 / 4096), vy,
                               int16_t(psx_rsin(a) * 100 / 4096), 0};
        blast_debris(&sander_kit, at, v, int16_t(4 + (host_rand() & 15)));
    }
    if (++s.word1 >= BOLT_LIFE) fx_end(s);
}

void fx_sander_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    sander_main_data &d = slot_data<sander_main_data>(s);
    const int32_t f = s.word1;
    const psx_svector c = d.point;
    const psx_svector ground = {c.x, 0, c.z, 0};
    if (f == 0) {
        if (sander_bolt_data *b = fx_add<sander_bolt_data>(fx_sander_bolt)) {
            b->position = {sander_origin.x, 0, sander_origin.z, 0};
            // Whole-number division drops the remainder: a distance of 3005 gives steps of 300,
            // and the head is 5 short after ten. The zero y keeps the head on the ground.
            b->step = {int16_t((c.x - sander_origin.x) / BOLT_STEPS), 0,
                       int16_t((c.z - sander_origin.z) / BOLT_STEPS), 0};
        }
    }
    // Timed to the bolt, whose head has taken its ten steps by then.
    if (f == 10) blast_burst(&sander_kit, ground);
    if (f >= 11 && f <= 13) {
        for (int32_t i = 0; i < 2; i++) {
            const int16_t x = int16_t(c.x + host_rand() % 1600 - 800);
            const int16_t y = int16_t(-(host_rand() % 500));
            const int16_t z = int16_t(c.z + host_rand() % 1600 - 800);
            blast_smoke(&sander_kit, {x, y, z, 0});
        }
        fx_actor_sound(STRIKE_SOUND, d.target, 0);
    }
    // Numbers the rings 0, 1 and 2 at frames 12, 16 and 20.
    if (f == 12 || f == 16 || f == 20) blast_trio_ring(&sander_kit, ground, (f - 12) / 4);
    // Seven frames centred on HIT_FRAME, with two sparks tried in each.
    if (f >= 27 && f <= 33) {
        for (int32_t i = 0; i < 2; i++) {
            const int16_t x = int16_t(c.x + host_rand() % 1200 - 600);
            const int16_t y = int16_t(c.y - host_rand() % 500 - 200);
            const int16_t z = int16_t(c.z + host_rand() % 1200 - 600);
            // The first spark of a pair takes variant 2 or 3 and the second 0 or 1, so the two
            // never match.
            const int16_t variant = int16_t(i == 0 ? 2 + host_rand() % 2 : host_rand() % 2);
            blast_spark(&sander_kit, {x, y, z, 0}, {0, 0, 0, 0}, variant);
        }
    }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

// Brings the stage back once every other effect task of the attack has ended.
void fx_sander_undim(int32_t) {
    if (fx_timeline_held()) return;
    // This task counts itself among the live ones, so 1 means that nothing else is left.
    if (effect_tasks.live > 1) return;
    start_stage_dim(0, 10);
    fx_end(fx_running_slot());
}

void fx_sander_launch(int16_t target, int16_t actor) {
    // Must be set before the timeline runs, as its frame 0 works out the bolt's start and step
    // from it.
    sander_origin = blast_joint_slot(actor, 9);
    sander_main_data *d = blast_add_timeline(fx_sander_main, target, actor);
    if (!d) return;
    limit_hit_point(target, &d->point);
}

void begin_fx_sander(uint16_t targets, int32_t actor) {
    // Added ahead of the timelines, so it asks for its slot before they take theirs.
    fx_add_task(fx_sander_undim);
    load_fx_sander();
    blast_kit_reset(&sander_kit);
    bolt_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    impact_model = {nullptr, 0, 0, 128, 0, 0};
    limit_for_each_target(targets, int16_t(actor), 4, fx_sander_launch);
    fx_actor_sound(OPENING_SOUND, actor, 0);
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(3072, 10);
}

} // namespace

void load_fx_sander(void) {
    fx_load_module(&sander_set, "special/sander");
}

int32_t start_fx_sander(uint16_t targets, int32_t actor) {
    begin_fx_sander(targets, actor);
    return 0;
}
