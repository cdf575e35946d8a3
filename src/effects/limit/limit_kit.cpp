/*
 * Gives limit effects common ways to find points on actors, play panned sounds, deliver hits and
 * draw rows of a set. The point helpers fill the caller's vector and return it, so calls can be
 * nested. The drawing helpers move the caller's cursor on. The current matrix is shared state:
 * limit_blade_point uses whatever was loaded last, so limit_load_blade_frame must have returned 1
 * first, and limit_draw_model, which loads a matrix of its own, must not come between the two.
 */
#include "effects/limit/limit_kit.h"

#include "battle/fx/dispatch.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "dbg/dbg.h"
#include "graphics/render.h"

namespace {

constexpr int32_t ONE_SOUND = 32;

} // namespace

psx_svector *limit_hit_point(int32_t actor, psx_svector *out) {
    *out = {0, 0, 0, 0};
    fx_world.actor_joint_position(actor, fx_world.actor_hit_joint(actor, -1), out);
    return out;
}

psx_svector *limit_actor_point(int32_t actor, psx_svector *out) {
    psx_svector angles;
    *out = {0, 0, 0, 0};
    fx_world.actor_place(actor, out, &angles);
    return out;
}

int16_t limit_hit_push(int32_t actor) {
    return int16_t(-fx_world.actor_size(actor));
}

void limit_sound_at(int32_t id, const psx_svector *point) {
    play_effect_sound(ONE_SOUND, pan_of_point(point), id);
}

void limit_sound_at_actor(int32_t id, int32_t actor) {
    psx_svector p;
    limit_sound_at(id, limit_actor_point(actor, &p));
}

int32_t limit_load_blade_frame(int32_t actor) {
    const psx_matrix *root = fx_world.actor_bone_matrix(actor, -1);
    // The test comes before both matrix calls, so a 0 return leaves the previous matrix current
    // and limit_blade_point must not be used.
    if (!root) return 0;
    psx_matrix world;
    relative_matrix(fx_camera(), root, &world);
    psx_set_rot_matrix(&world);
    psx_set_trans_matrix(&world);
    return 1;
}

psx_svector limit_blade_point(const psx_svector *local) {
    psx_vector v;
    int32_t flag;
    psx_rot_trans(local, &v, &flag);
    // World coordinates are cut to 16 bits, so the point must lie within -32768 to 32767 on each
    // axis.
    return {int16_t(v.x), int16_t(v.y), int16_t(v.z), 0};
}

void limit_strike_now(int32_t target) {
    fx_strike_now(target);
}

void limit_for_each_target(uint16_t mask, int16_t arg, int16_t interval, target_callback callback) {
    // Bits 10 and up do not count as targets: a mask of 0x400 returns here without trying a task
    // or the fallback strike.
    if (!(mask & 0x3FF)) return;
    if (for_each_target_timed(mask, arg, interval, callback) >= 0) return;
    fx_strike_mask_now(mask);
}

void limit_strike_all(uint16_t mask) {
    for (int32_t i = 0; i < 10; i++)
        if (mask >> i & 1) queue_hit_event(int16_t(i));
}

void limit_strike_entry(int32_t actor, int32_t entry) {
    effect_event *e = push_effect_event(FX_EVENT_HIT_INDEXED);
    e->word[0] = int16_t(actor);
    e->word[8] = int16_t(entry);
}

spt_record *limit_draw_sprite(effect_sprite_draw *record, render_object *set, int32_t row,
                              int32_t frame, void **cursor) {
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, set));
    record->table = table;
    record->page_batch = render_object_get_batch(row, set);
    record->frame = uint16_t(frame);
    *cursor = draw_effect_sprite(record, nullptr, 12, *cursor);
    return table;
}

void limit_drift(psx_svector *point, int16_t *velocity, int32_t keep, int32_t fall) {
    point->x = int16_t(point->x + velocity[0]);
    point->y = int16_t(point->y + velocity[1]);
    point->z = int16_t(point->z + velocity[2]);
    // The damping follows the move, so this step used the old velocity. Division truncates toward
    // zero: with keep 3840, 100 becomes 93, -100 becomes -93 and 1 becomes 0.
    velocity[0] = int16_t(velocity[0] * keep / 4096);
    velocity[1] = int16_t(velocity[1] * keep / 4096 + fall);
    velocity[2] = int16_t(velocity[2] * keep / 4096);
}

void limit_draw_model(effect_model_draw *record, render_object *set, int32_t row,
                      const psx_matrix &local, int16_t fade, void **cursor) {
    psx_matrix m;
    psx_comp_matrix(fx_camera(), &local, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    record->model = static_cast<rsd_resource *>(render_object_get_model(row, set));
    record->fade = fade;
    *cursor = draw_effect_model(record, nullptr, 12, *cursor);
}
