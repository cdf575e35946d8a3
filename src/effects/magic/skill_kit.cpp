/*
 * Helpers that turn actor data into points, radii and random offsets, and that place and draw
 * sprites and models. They keep no state of their own, but the placing calls change the current
 * matrix: skill_model_at must therefore come before skill_draw_model, while skill_sprite_at sets
 * its own matrix. Both draws take the caller's cursor and write the new one back, so successive
 * draws chain through it.
 */
#include "effects/magic/skill_kit.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/render.h"

psx_svector skill_joint(int32_t actor, int32_t entry) {
    psx_svector p = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, entry), &p);
    return p;
}

int16_t skill_radius(int32_t actor, int32_t add, int32_t cap) {
    const int32_t r = fx_world.actor_size(actor) + add;
    return int16_t(r < cap ? r : cap);
}

int16_t skill_facing(int32_t actor) {
    psx_svector position = {}, angles = {};
    fx_world.actor_place(actor, &position, &angles);
    return angles.y;
}

psx_svector skill_camera_eye(void) {
    // The view's origin is the eye: a camera-space point at 0 taken back into the world.
    const psx_matrix at_eye = {};
    psx_svector eye = {};
    view_position(&at_eye, &eye);
    return eye;
}

// The height difference is dropped, so the model turns without tilting. The angle and axis come
// from comparing the -z direction with the unit vector toward the eye.
void skill_face_camera(const psx_svector *p, psx_matrix *out) {
    const psx_svector eye = skill_camera_eye();
    const psx_vector d = {int32_t(eye.x) - p->x, 0, int32_t(eye.z) - p->z};
    psx_vector unit = {}, axis = {};
    psx_vector_normal(&d, &unit);
    const psx_vector forward = {0, 0, -4096};
    const int32_t angle = vector_angle(&forward, &unit, &axis);
    *out = psx_matrix{};
    axis_angle_matrix(angle, out, &axis);
}

int32_t skill_rand_below(int32_t n) {
    return fx_rand_mod(n > 0 ? n : 0);
}

// The range is lopsided by one: h = 100 gives -100 to 99. A negative h becomes 0 and gives 0.
int32_t skill_rand_spread(int32_t h) {
    if (h < 0) h = 0;
    return skill_rand_below(2 * h) - h;
}

void skill_model_at(psx_matrix *rotation, int32_t scale, const psx_svector *point) {
    psx_matrix work;
    fx_turned_current(rotation, scale < 32767 ? scale : 32767, point, &work);
}

void skill_sprite_at(effect_sprite_draw *record, render_object *set, int32_t row,
                     const psx_svector *point, int32_t scale, int32_t push, int32_t frame,
                     void **cursor) {
    record->table = static_cast<spt_record *>(render_object_get_sprite(row, set));
    record->page_batch = render_object_get_batch(row, set);
    record->frame = uint16_t(frame);
    effect_matrix_at(point, scale, push);
    *cursor = draw_effect_sprite(record, nullptr, 12, *cursor);
}

// Up is negative y, so height 100 gives 0 to -99. Separate statements fix the order of the three
// draws; the centre's own y is not used.
psx_svector skill_box_point(const psx_svector *centre, int32_t h, int32_t height) {
    psx_svector p = {};
    p.x = int16_t(centre->x + skill_rand_spread(h));
    p.y = int16_t(-skill_rand_below(height));
    p.z = int16_t(centre->z + skill_rand_spread(h));
    return p;
}

// Bits 10 to 15 of the mask are ignored.
void skill_hit_all(uint16_t mask) {
    for (int16_t a = 0; a < 10; a++)
        if (mask & (1 << a)) queue_hit_event(a);
}

void skill_draw_model(render_object *set, int32_t row, uint32_t mirror, int16_t fade,
                      int16_t variant, void **cursor) {
    effect_model_draw m = {nullptr, mirror, 0, fade, variant, 0};
    m.model = render_object_get_model(row, set);
    *cursor = draw_effect_model(&m, nullptr, 12, *cursor);
}
