// The hit goes through the battle's hit queue, so that a target behind a barrier shows the
// barrier's hit; every task ends by its own count, with or without data.
#include "effects/enemy/toboe2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"

render_object *toboe2_handle;

namespace {

constexpr int32_t ROAR_SOUND = 96, CENTRE_PAN = 64, SOURCE_JOINT = 8;
constexpr int32_t RING_ROW = 0, FLASH_ROW = 1, SPARK_ROW = 2;
constexpr int16_t RING_LAST = 9, FLASH_FRAME = 20, SPARK_LAST = 27, LAST_FRAME = 39;
// The rings' life matches FLASH_FRAME: the ring added in frame 0 needs 20 moves to reach the hit
// point, which is when the flash opens. Change the two together.
constexpr int16_t RING_LIFE = 20, FLASH_LIFE = 15, SPARK_LIFE = 12;
constexpr int16_t RING_SCALE = 2048, RING_GROWTH = 400, SPARK_SPEED = 160;

void *toboe2_cursor;
effect_model_draw ring_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw flash_model = {nullptr, 0, 0, 128, 0, 0};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Laid over the slot's words after its count in word 1. Both points are taken once at launch, so
// all ten rings keep one line even if an actor moves.
struct main_data {
    psx_svector source; // words 2-5
    psx_svector hit;    // words 6-9
    int16_t pad[2];     // words 10-11
    int16_t target;     // word 12
};
struct piece_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    // A ring's growing size or a spark's fixed one; the flash is sized by its count and leaves
    // this at 0.
    int16_t scale;        // word 10
};

void fx_toboe2_ring(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    psx_matrix look{}, turn{}, local{}, work{};
    // A quarter turn about X (1024 of 4096). It stands on the right of the product below, so it
    // acts on the model before the model is aimed along its velocity.
    const psx_svector lay = {1024, 0, 0, 0};
    look_matrix(&d.velocity, &look);
    psx_rot_matrix_yxz(&lay, &turn);
    psx_mul_matrix0(&look, &turn, &local);
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.position.x;
    local.t[1] = d.position.y;
    local.t[2] = d.position.z;
    fx_local_current(&local, &work);
    psx_set_far_color(0, 0, 0);
    ring_model.model = render_object_get_model(RING_ROW, toboe2_handle);
    toboe2_cursor = draw_effect_model(&ring_model, nullptr, 12, toboe2_cursor);
    // The ring is already drawn here, so a pause stops its motion and growth but keeps it on
    // screen.
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    // From 2048, half size, this reaches 9648 at count 19.
    d.scale = int16_t(d.scale + RING_GROWTH);
    fx_draw_advance(s, RING_LIFE);
}

// The flash keeps facing the viewer: its rotation is not turned with the camera.
void fx_toboe2_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    psx_matrix m{}, turn{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(600 * s.word1 + 2048);
    const psx_svector face = {-1024, 0, 0, 0};
    psx_rot_matrix_yxz(&face, &turn);
    psx_mul_matrix(&m, &turn);
    // The camera is loaded only to carry the hit point into view space, so it must be set before
    // psx_rot_trans and replaced by the flash's own matrix before the draw.
    psx_set_rot_matrix(fx_camera());
    psx_set_trans_matrix(fx_camera());
    psx_vector t{};
    int32_t flag = 0;
    psx_rot_trans(&d.position, &t, &flag);
    m.t[0] = t.x;
    m.t[1] = t.y;
    m.t[2] = t.z;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    flash_model.model = render_object_get_model(FLASH_ROW, toboe2_handle);
    // Runs toward the black far colour: 0 at first, 3584 of 4096 at count 14, while the scale
    // grows from 2048 to 10448.
    flash_model.fade = int16_t(256 * s.word1);
    toboe2_cursor = draw_effect_model(&flash_model, nullptr, 12, toboe2_cursor);
    fx_draw_advance(s, FLASH_LIFE);
}

void fx_toboe2_spark(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    // Falls from 128 to 18 at count 11; the floor at 0 would keep the byte from wrapping if the
    // life were made longer.
    const int32_t level = 128 - 10 * s.word1;
    spark_sprite.r = spark_sprite.g = spark_sprite.b = uint8_t(level < 0 ? 0 : level);
    skill_sprite_at(&spark_sprite, toboe2_handle, SPARK_ROW, &d.position, d.scale, 0, 0,
                    &toboe2_cursor);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    fx_draw_advance(s, SPARK_LIFE);
}

// Turns a step of 160 along Z by two random angles, so that sparks differ in direction but not in
// speed. The random numbers are drawn before a slot is asked for, so their number does not depend
// on whether one is free.
void add_spark(const psx_svector &at) {
    const psx_svector angles = {int16_t(fx_rand_mod(4096)), int16_t(fx_rand_mod(4096)), 0, 0};
    const int16_t size = int16_t(4096 + 1024 * fx_rand_mod(4));
    psx_matrix turn{};
    psx_rot_matrix_yxz(&angles, &turn);
    const psx_svector ahead = {0, 0, SPARK_SPEED, 0};
    psx_svector velocity{};
    psx_apply_matrix_sv(&turn, &ahead, &velocity);
    if (piece_data *p = fx_add<piece_data>(fx_toboe2_spark)) *p = {at, velocity, size};
}

void fx_toboe2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    // Each ring's step is a twentieth of the way, cut toward zero: a distance of 1010 gives 50 a
    // frame and ends 10 short.
    if (f <= RING_LAST)
        if (piece_data *p = fx_add<piece_data>(fx_toboe2_ring))
            *p = {d.source,
                  {int16_t((d.hit.x - d.source.x) / RING_LIFE),
                   int16_t((d.hit.y - d.source.y) / RING_LIFE),
                   int16_t((d.hit.z - d.source.z) / RING_LIFE), 0},
                  RING_SCALE};
    if (f == FLASH_FRAME)
        if (piece_data *p = fx_add<piece_data>(fx_toboe2_flash)) *p = {d.hit, {}, 0};
    // Eight frames of two sparks, sixteen for each target.
    if (f >= FLASH_FRAME && f <= SPARK_LAST) {
        add_spark(d.hit);
        add_spark(d.hit);
    }
    // The hit is queued in the same call that ends the slot, so it happens once; the return keeps
    // the count from being raised in a slot already ended.
    if (f >= LAST_FRAME) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_toboe2_target(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_toboe2_main);
    // Without a timeline nothing would queue this target's hit later, so it is struck straight
    // away.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    d->source = skill_joint(actor, SOURCE_JOINT);
    d->hit = skill_joint(target);
    d->target = target;
}

void begin_fx_toboe2(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_toboe2_target);
    fx_actor_sound(ROAR_SOUND, actor, CENTRE_PAN);
}

} // namespace

void load_fx_toboe2(void) {
    fx_load_module(&toboe2_handle, "special/toboe2");
}

int32_t start_fx_toboe2(uint16_t targets, int32_t actor) {
    load_fx_toboe2();
    begin_fx_toboe2(targets, actor);
    return 0;
}
