// Each target's timeline adds its eight panels a frame apart and strikes at frame 17; the
// panels take the timeline's frame in word 0, so all eight change phase together then,
// swelling and fading from the solid rows to the additive ones, and end eight frames on.
#include "effects/magic/baria.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/shells.h"
#include "graphics/render.h"

render_object *baria_set;
int32_t baria_scale;

namespace {

constexpr int32_t ONE_SOUND = ' ';
constexpr int32_t BARIA_SOUND = 94;
constexpr int32_t STRIKE = 17;
constexpr int32_t SWELL_FRAMES = 8;
// The four quadrants: none, x, x and y, y mirrored.
constexpr uint8_t QUADRANTS[4] = {0, 1, 3, 2};

struct baria_main {
    int16_t target;    // 2
    int16_t pad;       // 3
    guard_place place; // 4-11
};
struct baria_panel {
    int16_t pad[2];    // 2-3
    guard_place place; // 4-11
    int16_t mirror;    // 12
};

effect_model_draw panel_a = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw panel_b = {nullptr, 0, 0, 0, 0, 0};
const psx_svector PANEL_OFFSET = {0, 0, -500, 0};
void *baria_cursor;

// The panel's model scaled by s, standing 500 units out along its turned z scaled by
// reach.
void draw_panel(effect_model_draw &record, int32_t row, const baria_panel &d, int32_t s,
                int32_t reach) {
    psx_matrix turn{}, m{}, out{};
    psx_rot_matrix_yxz(&d.place.angles, &turn);
    m = turn;
    const psx_vector far = {reach, reach, reach};
    psx_scale_matrix(&m, &far);
    psx_vector offset{};
    psx_apply_matrix(&m, &PANEL_OFFSET, &offset);
    m = turn;
    const psx_vector scale = {s, s, s};
    psx_scale_matrix(&m, &scale);
    m.t[0] = offset.x + d.place.position.x;
    m.t[1] = offset.y + d.place.position.y;
    m.t[2] = offset.z + d.place.position.z;
    psx_comp_matrix(fx_camera(), &m, &out);
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
    psx_set_far_color(0, 0, 0);
    record.model = render_object_get_model(row, baria_set);
    record.mirror = uint32_t(d.mirror);
    baria_cursor = draw_effect_model(&record, nullptr, 12, baria_cursor);
}

// Shape b grows into its place over its first six frames; shape a stands at once.
void panel(effect_model_draw &record, int32_t holding_row, int32_t swelling_row, bool grows) {
    task_slot &s = fx_running_slot();
    const baria_panel &d = slot_data<baria_panel>(s);
    const int32_t t = s.word1;
    const int32_t p = t + s.word0 - STRIKE;
    if (p >= SWELL_FRAMES) {
        fx_end(s);
        return;
    }
    const int32_t held = baria_scale * 3072 >> 12;
    if (p < 0) {
        record.fade = 0;
        const int32_t s1 = grows ? baria_scale * (t >= 6 ? 3072 : 3072 * t / 6) >> 12 : held;
        draw_panel(record, holding_row, d, s1, held);
    } else {
        record.fade = int16_t(4096 * p / SWELL_FRAMES);
        const int32_t k = (3072 + 3072 * p / SWELL_FRAMES) * baria_scale >> 12;
        draw_panel(record, swelling_row, d, k, k);
    }
    if (!fx_paused()) s.word1++;
}

void fx_baria_panel_a(int32_t) {
    panel(panel_a, 0, 2, false);
}

void fx_baria_panel_b(int32_t) {
    panel(panel_b, 1, 3, true);
}

void fx_baria_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const baria_main &d = slot_data<baria_main>(s);
    const int32_t t = s.word1;
    if (t < 8) {
        if (task_slot *p = fx_add_task(t % 2 ? fx_baria_panel_b : fx_baria_panel_a)) {
            p->word0 = int16_t(t);
            baria_panel &panel = slot_data<baria_panel>(*p);
            panel.place = d.place;
            panel.mirror = QUADRANTS[t / 2];
        }
    }
    if (t == STRIKE) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_baria_on_target(int16_t target, int16_t) {
    const guard_place place = guard_place_of(target);
    if (baria_main *m = fx_add<baria_main>(fx_baria_main)) *m = {target, 0, place};
}

} // namespace

void load_fx_baria(void) {
    fx_load_module(&baria_set, "MAGIC/BARIA");
}

int32_t start_fx_baria(uint16_t targets, int32_t actor) {
    load_fx_baria();
    if (!fx_has_targets(targets)) return 0;
    baria_scale = 12288;
    for_each_target_timed(targets, int16_t(actor), 4, fx_baria_on_target);
    play_effect_sound(ONE_SOUND, pan_of_targets(targets), BARIA_SOUND);
    return 0;
}
