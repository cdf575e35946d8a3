// Each target is struck at once and a model rises under it for 24 frames, its texture
// cells cycling every frame and its second texture shown in the middle third.
#include "effects/magic/durla.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/render.h"

render_object *durla_set;

namespace {

constexpr int32_t DURLA_SOUND = 10;
constexpr int16_t MODEL_FRAMES = 24;
// A quarter turn about each axis.
const psx_svector ORIENTATION = {1024, 1024, 1024, 0};
// The model's four texture cells (low byte u, high byte v).
constexpr uint16_t CELLS[4] = {0, 127, 104 << 8, 127 | 104 << 8};

struct durla_model_data {
    psx_svector point;
    int16_t scale;
};

effect_model_draw durla_model = {nullptr, 0, 0, 0, 32, 0};
psx_matrix durla_work;
void *durla_cursor;

void fx_durla_model(int32_t) {
    task_slot &s = fx_running_slot();
    const durla_model_data &d = slot_data<durla_model_data>(s);
    const int32_t c = s.word1;
    if (c >= MODEL_FRAMES) {
        fx_end(s);
        return;
    }
    psx_matrix local;
    fx_turned_current(psx_rot_matrix_yxz(&ORIENTATION, &local), d.scale, &d.point, &durla_work);
    durla_model.model = render_object_get_model(0, durla_set);
    durla_model.uv_scroll = CELLS[c & 3];
    durla_model.fade = int16_t(c < 8 ? 14 + 14 * c : c < 16 ? 128 : 338 - 14 * c);
    durla_model.texture_variant = int16_t(32 + ((c / 8) & 1));
    durla_cursor = draw_effect_model(&durla_model, nullptr, 12, durla_cursor);
    if (!fx_paused()) s.word1++;
}

void fx_durla_on_target(int16_t target, int16_t) {
    psx_svector p;
    actor_joint_position(target, fx_world.actor_joint(target, 0), &p);
    const int32_t scale = actor_scale(target);
    if (durla_model_data *d = fx_add<durla_model_data>(fx_durla_model))
        *d = {{p.x, 0, p.z, 0}, int16_t(scale > 32767 ? 32767 : scale)};
    queue_hit_event(target);
}

} // namespace

void load_fx_durla(void) {
    fx_load_module(&durla_set, "MAGIC/DURLA");
}

void begin_fx_durla(uint16_t targets, int32_t actor) {
    for_each_target_timed(targets, int16_t(actor), 0, fx_durla_on_target);
    fx_opening_sound(targets, DURLA_SOUND);
}

int32_t start_fx_durla(uint16_t targets, int32_t actor) {
    load_fx_durla();
    if (fx_has_targets(targets)) begin_fx_durla(targets, actor);
    return 0;
}
