/*
 * Grows one model on the ground at each target, queues that target's hit while the model is at
 * full size, then shrinks it away. Each target has its own task with its own position and size, so
 * the tasks share only the module and the draw cursor.
 */
#include "effects/magic/pavra.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/render.h"

render_object *pavra_handle;

namespace {

constexpr int32_t PAVRA_SOUND = 71;
constexpr int16_t HIT_FRAME = 14, RISE_FRAMES = 8, LAST_FRAME = 22;

struct rock_data {
    psx_svector position; // words 2-5
    int16_t scale, growth, actor;
};

void *pavra_cursor;

// Rises for eight frames, holds, strikes its actor at 14 and is gone by 22.
void fx_pavra_rock(int32_t) {
    task_slot &s = fx_running_slot();
    rock_data &d = slot_data<rock_data>(s);
    const int32_t f = s.word1;
    psx_matrix m = {}, work;
    psx_identity_matrix(&m);
    // A scale of 600 draws the model at its own size, 4096; 1000 gives 6826.
    fx_turned_current(&m, d.scale * 4096 / 600, &d.position, &work);
    effect_model_draw model = {};
    model.model = render_object_get_model(0, pavra_handle);
    model.fade = 128;
    pavra_cursor = draw_effect_model(&model, nullptr, 12, pavra_cursor);
    if (fx_paused()) return;
    // Kept behind the pause test so a pause on frame 14 cannot queue the hit twice.
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    if (f < RISE_FRAMES) d.scale = int16_t(d.scale + d.growth);
    // Frames 14 to 21 undo the eight growth steps, so frame 22 is drawn at the starting size.
    if (f >= HIT_FRAME) d.scale = int16_t(d.scale - d.growth);
    fx_draw_advance(s, LAST_FRAME + 1);
}

void pavra_target(int16_t actor, int16_t) {
    rock_data *d = fx_add<rock_data>(fx_pavra_rock);
    if (!d) return;
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &d->position);
    d->position.y = 0;
    d->position.pad = 0;
    const int32_t size = fx_world.actor_size(actor) + 224;
    // An eighth of the full size: 776 + 224 gives 125 a frame, and the largest is 237.
    d->growth = int16_t((size < 1900 ? size : 1900) / 8);
    d->actor = actor;
}

void begin_fx_pavra(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    for_each_target_timed(targets, int16_t(actor), 1, pavra_target);
    fx_opening_sound(targets, PAVRA_SOUND);
}

} // namespace

void load_fx_pavra(void) {
    fx_load_module(&pavra_handle, "magic/pavra");
}

int32_t start_fx_pavra(uint16_t targets, int32_t actor) {
    load_fx_pavra();
    // The spawner wants a target: a mask without one starts nothing.
    if (!fx_has_targets(targets)) return 0;
    begin_fx_pavra(targets, actor);
    return 0;
}
