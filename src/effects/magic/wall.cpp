// The wall and its echoes never reach full intensity: every fade is biased halfway to
// none.
#include "effects/magic/wall.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"

render_object *wall_handle;

namespace {

constexpr int32_t WALL_SOUND = 68;
constexpr int32_t HIT_FRAME = 16;
constexpr int16_t SHAPE_LAST = 31, ECHO_LAST = 15;

// Both are set by begin_fx_wall before the tasks that draw with them are added.
int32_t wall_scale_factor, wall_fade_bias;
effect_model_draw wall_record = {nullptr, 136, 0, 0, 32, 0};
effect_model_draw echo_record = {nullptr, 136, 0, 0, 32, 0};
void *wall_cursor;

struct wall_data {
    psx_svector position;
    psx_svector angles;
    int16_t target;
};

// Maps 0..4096 onto 2048..4096 with the bias of 2048: 0 becomes 2048, 2048 becomes 3072, and 4096
// stays as it is.
int16_t biased(int32_t v) {
    return int16_t(v + (4096 - v) * wall_fade_bias / 4096);
}

void draw_shape(const wall_data &d, effect_model_draw *record, int32_t scale, int32_t fade) {
    psx_matrix m = {};
    psx_rot_matrix_yxz(&d.angles, &m);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    // The factor of 6144 enlarges by half: a scale of 4096 becomes 6144, and 12288 becomes 18432.
    const int32_t k = scale * wall_scale_factor / 4096;
    const psx_vector v = {k, k, k};
    psx_scale_matrix(&m, &v);
    psx_comp_matrix(fx_camera(), &m, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    // The far colour is black, so a higher fade darkens the shape until 4096 leaves nothing of its
    // own colour.
    psx_set_far_color(0, 0, 0);
    record->model = render_object_get_model(0, wall_handle);
    record->fade = biased(fade);
    wall_cursor = draw_effect_model(record, nullptr, 12, wall_cursor);
}

void fx_wall_shape(int32_t) {
    task_slot &s = fx_running_slot();
    const wall_data &d = slot_data<wall_data>(s);
    const int32_t f = s.word1;
    // Before the bias, the fade falls from 4096 to 512 over frames 0 to 7, rests at 0, then climbs
    // from frame 24 to 3584 at frame 31. The scale shrinks by 512 a frame and settles at 4096 on
    // frame 16.
    const int32_t fade = f <= 7 ? 4096 - 512 * f : f <= 23 ? 0 : 512 * f - 12288;
    draw_shape(d, &wall_record, f > 15 ? 4096 : 12288 - 512 * f, fade);
    fx_draw_advance(s, SHAPE_LAST + 1);
}

void fx_wall_echo(int32_t) {
    task_slot &s = fx_running_slot();
    const wall_data &d = slot_data<wall_data>(s);
    const int32_t f = s.word1;
    // Shrinks like the wall but has no rest: the fade reaches 0 at frame 8 and climbs at once to
    // 3584 at frame 15.
    draw_shape(d, &echo_record, 12288 - 512 * f, f <= 7 ? 4096 - 512 * f : 512 * f - 4096);
    fx_draw_advance(s, ECHO_LAST + 1);
}

void fx_wall_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const wall_data &d = slot_data<wall_data>(s);
    const int16_t f = s.word1;
    // The shape and echoes get copies of the data, since they go on drawing after this task has
    // ended at the hit frame.
    if (f == 0)
        if (wall_data *w = fx_add<wall_data>(fx_wall_shape)) *w = d;
    if (f == 4 || f == 8)
        if (wall_data *w = fx_add<wall_data>(fx_wall_echo)) *w = d;
    if (f == HIT_FRAME) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

// The wall stands the target's size in front of its hit joint, against its facing.
void fx_wall_raise(int16_t target, int16_t) {
    wall_data *d = fx_add<wall_data>(fx_wall_main);
    if (!d) return;
    actor_joint_position(target, fx_world.actor_joint(target, 0), &d->position);
    psx_svector root, angles;
    // Only the angles are used; the joint, not the root, places the wall.
    fx_world.actor_place(target, &root, &angles);
    const int32_t size = fx_world.actor_size(target);
    // Sine and cosine have 4096 as one. At angle 0 only z drops, by the full size; at a quarter
    // turn, 1024, only x does. The height stays the joint's.
    d->position.x = int16_t(d->position.x - size * psx_rsin(angles.y) / 4096);
    d->position.z = int16_t(d->position.z - size * psx_rcos(angles.y) / 4096);
    d->angles = {angles.x, angles.y, angles.z, 0};
    d->target = target;
}

void begin_fx_wall(uint16_t targets, int32_t actor) {
    wall_scale_factor = 6144;
    wall_fade_bias = 2048;
    for_each_target_timed(targets, int16_t(actor), 0, fx_wall_raise);
    // Played once for the whole cast, not once for each target.
    play_effect_sound(' ', 64, WALL_SOUND);
}

} // namespace

void load_fx_wall(void) {
    fx_load_module(&wall_handle, "MAGIC/WALL");
}

int32_t start_fx_wall(uint16_t targets, int32_t actor) {
    load_fx_wall();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_wall(targets, actor);
    return 0;
}
