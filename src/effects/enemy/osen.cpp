// The haze and the backdrop build their matrices without the camera, so they keep their
// place on the screen however the camera moves. A timeline that cannot be added strikes
// every target at once, since it carries the hits.
#include "effects/enemy/osen.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/wave_strip.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *osen_handle;
// Shared by the haze and the backdrop tasks across frames: each raises its own level at the start
// of its life and lowers it at the end.
int16_t osen_haze_level, osen_backdrop_level;

namespace {

constexpr int32_t OPEN_SOUND = 186, LAUNCH_JOINT_SLOT = 9, SPARK_TEXTURE = 3;
constexpr int16_t MAIN_FRAMES = 100, PUFFS_LAST = 11, VEIL_AT = 30;
constexpr int16_t BURSTS_FIRST = 31, BURSTS_LAST = 39, HIT_AT = 80;
constexpr int16_t PUFF_FRAMES = 35, PUFF_FADE_FROM = 27, HAZE_FRAMES = 60, BACKDROP_FRAMES = 50;
constexpr int32_t ROW_BACKDROP = 0, ROW_BURST = 2, ROW_SPARK = 3, ROW_PUFF = 4, ROW_HAZE = 5;
constexpr int32_t ROW_STRIP = 6;

// The timeline reads the mask from here at the bursts and at the hit; its own slot holds only the
// two points.
uint16_t osen_targets;
void *osen_cursor;
effect_sprite_draw burst_sprite = {nullptr, nullptr, 32, 32, 32, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw haze_sprite = {nullptr, nullptr, 0, 0, 0, 0, 0, nullptr};
effect_sprite_draw puff_sprite = {nullptr, nullptr, 0, 0, 0, 0, 0, nullptr};
effect_model_draw backdrop_model = {nullptr, 0, 0, 0, 0, 0};
// Only y changes, rewritten on each backdrop frame; x and z stay at 6144, one and a half times
// 4096.
psx_vector backdrop_scale = {6144, 0, 6144};

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector centre; // words 6-9
};
struct puff_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t pad[3];       // words 10-12
    // Moves the strip's ripple along, apart from the puff's own movement.
    int16_t phase;        // word 13: the strip's wave
};
struct haze_data {
    psx_svector position; // words 2-5
    psx_svector angles;   // words 6-9
};
struct point_data {
    psx_svector position; // words 2-5
};

void set_grey(effect_sprite_draw &r, int32_t grey) {
    r.r = r.g = r.b = uint8_t(grey);
}

// A puff is a rippling strip with a sprite over it, both dimmed by one level. Drawing comes before
// movement, so a paused puff stays visible where it is.
void fx_osen_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    // The level is 8 through frame 27, since 35 - 27 is also 8, then falls by one a frame to 1 at
    // frame 34. The change of rule thus shows no jump.
    const int32_t level = s.word1 < PUFF_FADE_FROM ? 8 : PUFF_FRAMES - s.word1;
    const psx_matrix *m = effect_matrix_at(&d.position, 6144, 0);
    psx_update_transform();
    // The strip is drawn in the matrix set just above, so the order matters. t[2] is the depth: a
    // puff level with the viewer or behind gets no strip.
    if (m->t[2] > 0) fx_osen_draw_strip(8, d.phase, 800, 4 * level);
    effect_matrix_at(&d.position, 6144, 0);
    set_grey(puff_sprite, 12 * level);
    // The table is needed to count the frames, so without one no sprite is drawn. The remainder
    // makes a short animation repeat through the puff's 35 frames.
    const spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_PUFF, osen_handle));
    if (table)
        limit_draw_sprite(&puff_sprite, osen_handle, ROW_PUFF,
                          fx_safe_mod(s.word1, fx_sprite_frames(table)), &osen_cursor);
    // Stands before the pause check, so the strip goes on rippling while the puff is held still.
    d.phase = int16_t(d.phase + 256);
    if (fx_paused()) return;
    d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                  int16_t(d.position.z + d.velocity.z), 0};
    fx_draw_advance(s, PUFF_FRAMES);
}

// The haze's matrix straight from its angles and position: no camera in it.
void fx_osen_place_haze(const haze_data &d) {
    psx_matrix m{};
    psx_rot_matrix_yxz(&d.angles, &m);
    m.t[0] = d.position.x;
    m.t[1] = d.position.y;
    m.t[2] = d.position.z;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

void fx_osen_haze(int32_t) {
    task_slot &s = fx_running_slot();
    haze_data &d = slot_data<haze_data>(s);
    fx_osen_place_haze(d);
    set_grey(haze_sprite, 6 * osen_haze_level);
    limit_draw_sprite(&haze_sprite, osen_handle, ROW_HAZE, 0, &osen_cursor);
    if (fx_paused()) return;
    // 16 of 4096 a frame, which over 60 frames makes 960, a little under a quarter turn.
    d.angles.z = int16_t(d.angles.z + 16);
    // Frames 0-15 raise the level to 16, a grey of 96. Frames 45-59 take off 15, so the last frame
    // draws level 2 and the level is left at 1.
    if (s.word1 < 16) osen_haze_level = int16_t(osen_haze_level + 1);
    if (s.word1 >= 45) osen_haze_level = int16_t(osen_haze_level - 1);
    fx_draw_advance(s, HAZE_FRAMES);
}

// Far in front of the viewer, turning and stretching upward.
void fx_osen_backdrop(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    psx_matrix m{};
    // The tilt is a quarter turn (1024) and 32 more. The turn about y grows by 16 a frame,
    // reaching 784 at frame 49.
    const psx_svector angles = {1056, int16_t(16 * n), 0, 0};
    psx_rot_matrix(&angles, &m);
    // Height starts at twice the model's (8192) and reaches 22892 at frame 49, about 5.6 times.
    backdrop_scale.y = 8192 + 300 * n;
    psx_scale_matrix(&m, &backdrop_scale);
    m.t[0] = 0, m.t[1] = -400, m.t[2] = 8000;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    backdrop_model.model = render_object_get_model(ROW_BACKDROP, osen_handle);
    backdrop_model.fade = int16_t(16 * osen_backdrop_level);
    osen_cursor = draw_effect_model(&backdrop_model, nullptr, 12, osen_cursor);
    if (fx_paused()) return;
    // Up to 8 in the first eight frames, then down by seven in frames 43-49, so the fade value
    // climbs to 128, holds, and the level is left at 1.
    if (n < 8) osen_backdrop_level = int16_t(osen_backdrop_level + 1);
    if (n >= 43) osen_backdrop_level = int16_t(osen_backdrop_level - 1);
    fx_draw_advance(s, BACKDROP_FRAMES);
}

void fx_osen_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const psx_matrix *m = effect_matrix_at(&d.position, 8192, 0);
    const spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_BURST, osen_handle));
    // A burst behind the viewer is not drawn, but it is still advanced below, so it keeps its
    // timing.
    if (m->t[2] > 0)
        limit_draw_sprite(&burst_sprite, osen_handle, ROW_BURST, s.word1, &osen_cursor);
    fx_sprite_advance(s, table);
}

void fx_osen_spark(int32_t) {
    // The pool named here must be the one the spark was added to in fx_osen_main, or the slot
    // found would not be the spark's.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const point_data &d = slot_data<point_data>(s);
    effect_matrix_at(&d.position, 4096, 0);
    spark_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SPARK, osen_handle));
    spark_sprite.page_batch =
        fx_world.common_texture ? fx_world.common_texture(SPARK_TEXTURE) : nullptr;
    spark_sprite.frame = uint16_t(s.word1);
    osen_cursor = draw_effect_sprite(&spark_sprite, nullptr, 12, osen_cursor);
    fx_sprite_advance(s, spark_sprite.table);
}

// Gives the puff a thirtieth of the way to the centre as its step, plus a sideways drift of 80 in
// a random direction. The puff lives 35 frames, so it passes the centre's distance and goes on for
// about five steps.
void add_puff(const main_data &d) {
    const int32_t a = host_rand() & 4095;
    // An angle of 0 points along z, so turning the drift by this heading lays its circle across
    // the line of flight. With heading 0 and a of 0 the drift is simply (80, 0, 0).
    const int16_t heading = int16_t(psx_ratan2(d.centre.x - d.start.x, d.centre.z - d.start.z));
    const psx_svector turn = {0, heading, 0, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&turn, &m);
    const psx_svector wave = {int16_t(psx_rcos(a) * 80 >> 12), int16_t(psx_rsin(a) * 80 >> 12), 0,
                              0};
    psx_svector v{};
    psx_apply_matrix_sv(&m, &wave, &v);
    if (puff_data *p = fx_add<puff_data>(fx_osen_puff)) {
        p->position = d.start;
        p->velocity = {int16_t(v.x + (d.centre.x - d.start.x) / 30),
                       int16_t(v.y + (d.centre.y - d.start.y) / 30),
                       int16_t(v.z + (d.centre.z - d.start.z) / 30), 0};
        p->phase = 50;
    }
}

void fx_osen_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    // Frames 0-11 send twelve puffs, one a frame.
    if (f <= PUFFS_LAST) add_puff(d);
    if (f == VEIL_AT) {
        if (haze_data *p = fx_add<haze_data>(fx_osen_haze)) p->position = {0, 0, 2000, 0};
        fx_add_task(fx_osen_backdrop);
    }
    // Nine frames, each giving every marked target one burst and one spark. Bits 0-9 of the mask
    // stand for the targets.
    if (f >= BURSTS_FIRST && f <= BURSTS_LAST)
        for (int32_t a = 0; a < 10; a++) {
            if (!(osen_targets >> a & 1)) continue;
            const psx_svector hit = skill_joint(a);
            // Burst and spark are scattered separately about the joint, the spark with the wider
            // spread, so they do not sit on one another.
            const psx_svector burst = blast_scatter(hit, 400);
            if (point_data *p = fx_add<point_data>(fx_osen_burst)) p->position = burst;
            const psx_svector spark = blast_scatter(hit, 600);
            if (point_data *p = fx_add<point_data>(fx_osen_spark, FX_SEQUENCE_POOL))
                p->position = spark;
        }
    if (f == HIT_AT) limit_strike_all(osen_targets);
    // The slot ends after frame 99, twenty frames after the hit at 80.
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void begin_fx_osen(uint16_t targets, int32_t actor) {
    osen_targets = targets;
    fx_actor_sound(OPEN_SOUND, actor, 0);
    main_data *d = fx_add<main_data>(fx_osen_main);
    if (!d) {
        for (int32_t a = 0; a < 10; a++)
            if (targets >> a & 1) limit_strike_now(a);
        return;
    }
    // Taken once here, so all the puffs leave from where the joint was at the start, even if the
    // attacker moves.
    d->start = blast_joint_slot(actor, LAUNCH_JOINT_SLOT);
    // Zeroed first because the centre is worked out only when one of bits 0-9 is set.
    d->centre = {0, 0, 0, 0};
    if (targets & 0x3ff) targets_centre(targets, &d->centre);
}

} // namespace

int32_t fx_osen_draw_strip(int32_t amplitude, int32_t phase, int32_t step, int32_t grey) {
    // The right half of the texture, 1016 units a side.
    static constexpr wave_strip_layout STRIP = {127, 63, 128, 255, true};
    // Without a loaded module the strip is given a null batch.
    prim_batch *texture = osen_handle ? render_object_get_batch(ROW_STRIP, osen_handle) : nullptr;
    return draw_wave_strip(texture, STRIP, amplitude, phase, step, grey);
}

void load_fx_osen(void) {
    fx_load_module(&osen_handle, "SPECIAL/OSEN");
}

int32_t start_fx_osen(uint16_t targets, int32_t actor) {
    load_fx_osen();
    // Both levels end a run at 1 and not 0, so without this reset each new run would begin one
    // step higher than the last.
    osen_haze_level = 0;
    osen_backdrop_level = 0;
    osen_cursor = nullptr;
    begin_fx_osen(targets, actor);
    return 0;
}
