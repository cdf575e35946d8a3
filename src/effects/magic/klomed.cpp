// Each target in turn, four frames apart, is struck at once and a model grows on it to
// about three times the target's scale while it fades out, 15 frames.
#include "effects/magic/klomed.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/render.h"

// Passes each target through a chain of tasks: the timed walk's callback adds a strike task, which
// ends itself on its first run, adds the model task and queues the hit. The model task draws from
// the point and scale kept in its own slot, while the handle, draw record and cursor are shared by
// all the models.
render_object *klomed_set;

namespace {

constexpr int32_t KLOMED_SOUND = 24;
constexpr int16_t TARGET_INTERVAL = 4;
constexpr int32_t MODEL_FRAMES = 15;

struct klomed_model_data {
    psx_svector point;
    int32_t scale; // the target's
};

effect_model_draw klomed_model = {nullptr, 0, 0, 0, 32, 0};
psx_matrix klomed_work;
void *klomed_cursor;

void fx_klomed_model(int32_t) {
    task_slot &s = fx_running_slot();
    const klomed_model_data &d = slot_data<klomed_model_data>(s);
    const int32_t c = s.word1;
    // At c = 14 the factor is 12278 / 4096, just under 3. The product is held to 32767, the
    // largest signed 16-bit value, which matters for target scales above about 10930. The fade at
    // that frame is 14 * 292 = 4088.
    const int32_t grown = c * 877 * d.scale / 4096;
    psx_matrix local;
    psx_identity_matrix(&local);
    fx_turned_current(&local, grown > 32767 ? 32767 : grown, &d.point, &klomed_work);
    psx_set_far_color(0, 0, 0);
    klomed_model.model = render_object_get_model(0, klomed_set);
    klomed_model.fade = int16_t(c * 292);
    klomed_cursor = draw_effect_model(&klomed_model, nullptr, 12, klomed_cursor);
    fx_draw_advance(s, MODEL_FRAMES);
}

void fx_klomed_strike(int32_t) {
    task_slot &s = fx_running_slot();
    // Copied out by value because the slot is ended on the next line.
    const int16_t target = slot_data<int16_t>(s);
    fx_end(s);
    if (klomed_model_data *m = fx_add<klomed_model_data>(fx_klomed_model)) {
        actor_joint_position(target, fx_world.actor_joint(target, 0), &m->point);
        m->scale = actor_scale(target);
    }
    queue_hit_event(target);
}

void fx_klomed_on_target(int16_t target, int16_t) {
    if (int16_t *t = fx_add<int16_t>(fx_klomed_strike)) *t = target;
}

} // namespace

void load_fx_klomed(void) {
    fx_load_module(&klomed_set, "MAGIC/KLOMED");
}

int32_t start_fx_klomed(uint16_t targets, int32_t actor) {
    load_fx_klomed();
    if (!fx_has_targets(targets)) return 0;
    for_each_target_timed(targets, int16_t(actor), TARGET_INTERVAL, fx_klomed_on_target);
    fx_opening_sound(targets, KLOMED_SOUND);
    return 0;
}
