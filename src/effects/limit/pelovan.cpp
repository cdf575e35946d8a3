/*
 * Supplies the blood sprite, sounds and stage colour for a shared blink-and-strike sequence. A
 * start loads the module, clears the global state and gives blink_begin the main task, which hands
 * the design table to blink_main whenever it runs. The design's callback, pelovan_hit, strikes an
 * entry and adds a blood task at the target's hit point, drawn through this file's own sprite and
 * cursor.
 */
#include "effects/limit/pelovan.h"

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"

render_object *pelovan_handle;
blink_state pelovan_state;

namespace {

constexpr int32_t ROW_BLOOD = 0;
constexpr int32_t STRIKE_SOUND = 345, SLASH_SOUND = 322;

void *pelovan_cursor;
effect_sprite_draw pelovan_blood_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct blood_data {
    psx_svector point;
};

void fx_pelovan_blood(int32_t) {
    task_slot &s = fx_running_slot();
    const blood_data &d = slot_data<blood_data>(s);
    effect_matrix_at(&d.point, 8192, 0);
    fx_sprite_advance(s, limit_draw_sprite(&pelovan_blood_sprite, pelovan_handle, ROW_BLOOD,
                                           s.word1, &pelovan_cursor));
}

// The sounds take the pan of the place the actor struck from.
void pelovan_hit(int32_t target, int32_t k) {
    limit_strike_entry(target, k);
    psx_svector joint;
    limit_hit_point(target, &joint);
    // If no blood task can be added, the strike above and the sounds below still happen.
    if (blood_data *b = fx_add<blood_data>(fx_pelovan_blood)) *b = {joint};
    play_effect_sound(33, pan_of_point(&pelovan_state.point), STRIKE_SOUND, SLASH_SOUND);
}

const blink_design PELOVAN = {&pelovan_state, 10, 130, pelovan_hit};

void fx_pelovan_main(int32_t) {
    blink_main(PELOVAN);
}

} // namespace

void load_fx_pelovan(void) {
    fx_load_module(&pelovan_handle, "LIMIT2/PELOVAN");
}

void begin_fx_pelovan(uint16_t, int32_t actor) {
    blink_begin(fx_pelovan_main, actor);
    stage_colour[0] = 64, stage_colour[1] = 0, stage_colour[2] = 0;
    start_stage_dim(4096, 10);
}

int32_t start_fx_pelovan(uint16_t targets, int32_t actor) {
    load_fx_pelovan();
    // The state is a global that outlives the effect, so what the last start left is cleared
    // before the task is added.
    pelovan_state.strike = 0;
    pelovan_state.countdown = 0;
    pelovan_state.point = {0, 0, 0, 0};
    begin_fx_pelovan(targets, actor);
    return 0;
}
