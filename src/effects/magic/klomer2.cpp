// On every target at once: three small turning models shrink onto it, then three large
// ones grow two frames apart, hold and fade out together; the target is struck at its
// timeline's frame 25.
#include "effects/magic/klomer2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/render.h"

// Gives each target its own timeline task, which adds three small model tasks at frame 0 and three
// large ones later, then ends with the hit. Both kinds of model task draw through one helper from
// a point and angles copied into their slots, so the large ones can outlive the timeline that
// added them.
render_object *klomer2_set;

namespace {

constexpr int32_t KLOMER2_SOUND = 29;
constexpr int16_t HIT_FRAME = 25;
constexpr int32_t SMALL_FRAMES = 15;
constexpr psx_svector ANGLES[3] = {{0, 0, 0, 0}, {512, 512, -512, 0}, {-512, -512, 512, 0}};
// The large models' frames and holds: each fades out with the others.
constexpr int16_t LARGE_FRAMES[3] = {15, 17, 19};
// Start frame plus hold is 19 in all three cases (15 + 4, 17 + 2, 19 + 0), which makes the fades
// coincide. Change one table and the other must change with it.
constexpr int16_t LARGE_HOLDS[3] = {4, 2, 0};

struct klomer2_main_data {
    int16_t target;
    psx_svector point;
};

struct klomer2_model_data {
    psx_svector point;
    psx_svector angles;
    int16_t hold;
};

effect_model_draw klomer2_model = {nullptr, 0, 0, 0, 32, 0};
psx_matrix klomer2_work;
void *klomer2_cursor;

void draw_model(const klomer2_model_data &d, int32_t scale, int32_t fade) {
    psx_matrix local;
    fx_turned_current(psx_rot_matrix_yxz(&d.angles, &local), scale, &d.point, &klomer2_work);
    klomer2_model.model = render_object_get_model(0, klomer2_set);
    klomer2_model.fade = int16_t(fade);
    klomer2_cursor = draw_effect_model(&klomer2_model, nullptr, 12, klomer2_cursor);
}

void fx_klomer2_small(int32_t) {
    task_slot &s = fx_running_slot();
    klomer2_model_data &d = slot_data<klomer2_model_data>(s);
    const int32_t c = s.word1;
    // The scale falls from 3072 to 205 at c = 14, and the fade value climbs 0, 25, 51, 76, 102
    // before staying at 128.
    draw_model(d, 3072 - c * 3072 / 15, c < 5 ? c * 128 / 5 : 128);
    // The turn is applied only when the advance returns true; otherwise the angles stay as drawn.
    if (!fx_draw_advance(s, SMALL_FRAMES)) return;
    d.angles.x = int16_t(d.angles.x + 256);
    d.angles.y = int16_t(d.angles.y + 128);
    d.angles.z = int16_t(d.angles.z + 64);
}

void fx_klomer2_large(int32_t) {
    task_slot &s = fx_running_slot();
    const klomer2_model_data &d = slot_data<klomer2_model_data>(s);
    const int32_t c = s.word1;
    // e counts frames past the hold. With hold 4 the fade value is still 128 at c = 14, then runs
    // 103, 77, 52, 26 for c = 15 to 18, and the task ends undrawn at 19.
    const int32_t e = c - d.hold - 10;
    if (e >= 5) {
        fx_end(s);
        return;
    }
    draw_model(d, c < 5 ? c * 2048 / 5 : 2048, e <= 0 ? 128 : 128 - e * 128 / 5);
    if (!fx_paused()) s.word1++;
}

void fx_klomer2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const klomer2_main_data &d = slot_data<klomer2_main_data>(s);
    const int32_t c = s.word1;
    if (c == 0)
        for (const psx_svector &a : ANGLES)
            if (klomer2_model_data *m = fx_add<klomer2_model_data>(fx_klomer2_small))
                *m = {d.point, a, 0};
    for (int i = 0; i < 3; i++)
        if (c == LARGE_FRAMES[i])
            if (klomer2_model_data *m = fx_add<klomer2_model_data>(fx_klomer2_large))
                *m = {d.point, ANGLES[i], LARGE_HOLDS[i]};
    if (c == HIT_FRAME) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_klomer2_on_target(int16_t target, int16_t) {
    if (klomer2_main_data *m = fx_add<klomer2_main_data>(fx_klomer2_main)) {
        m->target = target;
        actor_joint_position(target, fx_world.actor_joint(target, 0), &m->point);
    }
}

} // namespace

void load_fx_klomer2(void) {
    fx_load_module(&klomer2_set, "MAGIC/KLOMER2");
}

int32_t start_fx_klomer2(uint16_t targets, int32_t actor) {
    load_fx_klomer2();
    if (!fx_has_targets(targets)) return 0;
    for_each_target_timed(targets, int16_t(actor), 0, fx_klomer2_on_target);
    fx_opening_sound(targets, KLOMER2_SOUND);
    return 0;
}
