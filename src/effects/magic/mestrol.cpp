// The model keeps the hit joint and facing its target had when its task started.
#include "effects/magic/mestrol.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/stop.h"
#include "graphics/render.h"

render_object *mestrol_handle;

namespace {

constexpr int32_t MESTROL_SOUND = 84;
constexpr int32_t ROW_TURNING = 0, ROW_FADING = 1;
constexpr int16_t TURN_FRAMES = 8, FADE_FROM = 12, HIT_FRAME = 20, LAST_FRAME = 28;

struct mestrol_data {
    psx_svector position; // words 2-5
    int16_t angle, facing, push, push_step, scale, growth, actor;
};

effect_model_draw mestrol_draw = {};
psx_matrix mestrol_work;
void *mestrol_cursor;

void fx_mestrol(int32_t) {
    task_slot &s = fx_running_slot();
    mestrol_data &d = slot_data<mestrol_data>(s);
    const int16_t f = s.word1;
    place_in_front(&d.position, d.facing, d.angle, d.push, d.scale, &mestrol_work);
    const bool fading = f >= FADE_FROM;
    // Fading starts without a jump: 224 - 8 x 12 is 128, the colour held until then, and frame 28
    // reaches 0.
    mestrol_draw = {render_object_get_model(fading ? ROW_FADING : ROW_TURNING, mestrol_handle),
                    fading ? 8u : 0u,
                    0,
                    int16_t(fading ? 224 - 8 * f : 128),
                    0x20,
                    0};
    mestrol_cursor = draw_effect_model(&mestrol_draw, nullptr, 12, mestrol_cursor);
    if (f >= LAST_FRAME) return fx_end(s);
    if (fx_paused()) return;
    // The pause test above must come first, or a pause on frame 20 would queue the hit again on
    // each paused frame.
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    // Eight steps of 512 make 4096, one full turn, and add growth eight times to a scale that
    // started at 0. From frame 8 to 11 the model then stands still.
    if (f < TURN_FRAMES) {
        d.angle = int16_t(d.angle + 512);
        d.scale = int16_t(d.scale + d.growth);
    }
    // Frames 12 to 27 take sixteen steps, which brings push back to the remainder of its division
    // by 16.
    if (fading) d.push = int16_t(d.push - d.push_step);
    s.word1++;
}

void mestrol_target(int16_t actor, int16_t) {
    mestrol_data *d = fx_add<mestrol_data>(fx_mestrol);
    if (!d) return;
    *d = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &d->position);
    psx_svector place = {}, angles = {};
    fx_world.actor_place(actor, &place, &angles);
    d->facing = angles.y;
    // The distance grows with the target's size up to 1900, while the model's scale stops growing
    // with it at 1266. A size of 500 gives a push of 724, a push_step of 45 and a growth of 1482,
    // so the scale ends at 11856 and the push at 4.
    const int32_t reach = fx_world.actor_size(actor) + 224;
    const int32_t push = reach < 1900 ? reach : 1900;
    d->push = int16_t(push);
    d->push_step = int16_t(push / 16);
    d->growth = int16_t((push < 1266 ? push : 1266) * 4096 / 250 / 8);
    d->actor = actor;
}

void begin_fx_mestrol(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    for_each_target_timed(targets, int16_t(actor), 1, mestrol_target);
    fx_opening_sound(targets, MESTROL_SOUND);
}

} // namespace

void load_fx_mestrol(void) {
    fx_load_module(&mestrol_handle, "magic/mestrol");
}

int32_t start_fx_mestrol(uint16_t targets, int32_t actor) {
    load_fx_mestrol();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_mestrol(targets, actor);
    return 0;
}
