// One target every 2 frames gets a looping sprite and a light that fade in and out over
// 46 frames, the target struck at their frame 35. The stage darkens over 8 frames and
// stays dark while any target's sprite lasts, then lightens over 8 frames (at the latest
// by the stage task's frame 53).
#include "effects/magic/morlask.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"

render_object *morlask_set;

namespace {

constexpr int32_t SPOT_SOUND = 170;
constexpr int16_t TARGET_INTERVAL = 2;
constexpr int32_t SPRITE_SCALE = 7372, LIGHT_SCALE = 5084;
constexpr int32_t HIT_FRAME = 35, LAST_FRAME = 45;
constexpr int32_t DARK = 2560, DARK_STEP = 320, STAGE_END = 53;

struct morlask_spot {
    psx_svector point;
    int16_t target;
};

// Targets whose sprite task still runs.
int32_t morlask_live;
// One record is shared by all the sprite tasks, so each of them refills its table, page, frame and
// colour before drawing.
effect_sprite_draw morlask_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw light_model = {nullptr, 0, 0, 0, 0, 0};

void *cursor(void *next) {
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

// The frame count gives the level directly: 0, 320 and so on up to 2240 over frames 0 to 7, then
// 2560. A mark of 0 means the lightening has not begun. It cannot begin before frame 8, so any
// other value is its first frame.
void fx_morlask_stage(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t &mark = slot_data<int16_t>(s);
    const int32_t c = s.word1;
    int32_t level;
    if (c < 8) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        level = DARK_STEP * c;
    } else if (morlask_live > 0 && !mark) {
        level = DARK;
    } else {
        if (!mark) mark = int16_t(c);
        // With mark 46, frame 46 still gives 2560, frame 50 gives 1280 and frame 52 gives 640,
        // then STAGE_END forces 0 at frame 53.
        level = DARK - DARK_STEP * (c - mark);
    }
    if (c >= STAGE_END) level = 0;
    stage_fade_level = int16_t(level < 0 ? 0 : level);
    if (c >= STAGE_END) {
        fx_end(s);
        return;
    }
    if (!fx_paused()) s.word1++;
}

void fx_morlask_sprite(int32_t) {
    task_slot &s = fx_running_slot();
    const morlask_spot &d = slot_data<morlask_spot>(s);
    const int32_t c = s.word1;
    // Grey climbs from 0 to 112 over frames 0 to 7, holds 128 through frame 37, then drops by 16 a
    // frame to 720 - 720 = 0 at frame 45.
    const int32_t grey = c < 8 ? 16 * c : c <= 36 ? 128 : 720 - 16 * c;
    morlask_sprite.table = static_cast<spt_record *>(render_object_get_sprite(0, morlask_set));
    morlask_sprite.page_batch = render_object_get_batch(0, morlask_set);
    morlask_sprite.frame = uint16_t(c & 7);
    morlask_sprite.r = morlask_sprite.g = morlask_sprite.b = uint8_t(grey);
    effect_matrix_at(&d.point, SPRITE_SCALE, -1843);
    cursor(draw_effect_sprite(&morlask_sprite, nullptr, 12, effect_cursor_cell));
    // A paused sprite is still drawn, but its frame stands still. Without this return a pause on
    // frame 35 would queue the hit again on each call.
    if (fx_paused()) return;
    if (c == HIT_FRAME) queue_hit_event(d.target);
    if (c == LAST_FRAME) {
        morlask_live--;
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_morlask_light(int32_t) {
    task_slot &s = fx_running_slot();
    const morlask_spot &d = slot_data<morlask_spot>(s);
    const int32_t c = s.word1;
    effect_matrix_at(&d.point, LIGHT_SCALE, -635);
    light_model.model = render_object_get_model(1, morlask_set);
    // The fade runs opposite to the sprite's grey, since 4096 is wholly the far colour, black
    // here. Frame 0 gives 4096, frame 8 gives 2048 and frame 45 gives 11520 - 7424 = 4096.
    light_model.fade = int16_t(c < 8 ? 4096 - 256 * c : c <= 36 ? 2048 : 256 * c - 7424);
    psx_set_far_color(0, 0, 0);
    cursor(draw_effect_model(&light_model, nullptr, 12, effect_cursor_cell));
    fx_draw_advance(s, LAST_FRAME + 1);
}

void fx_morlask_on_target(int16_t target, int16_t) {
    psx_svector p;
    actor_joint_position(target, fx_world.actor_joint(target, 0), &p);
    // Either add may return null. The hit and the live count belong to the sprite task, so a
    // missing light changes only the picture.
    if (morlask_spot *d = fx_add<morlask_spot>(fx_morlask_sprite)) *d = {p, target};
    if (morlask_spot *d = fx_add<morlask_spot>(fx_morlask_light)) *d = {p, target};
    play_effect_sound(' ', pan_of_point(&p), SPOT_SOUND);
}

} // namespace

void load_fx_morlask(void) {
    fx_load_module(&morlask_set, "blue/morlask");
}

void begin_fx_morlask(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    fx_add_task(fx_morlask_stage);
    for_each_target_timed(targets, int16_t(actor), TARGET_INTERVAL, fx_morlask_on_target);
    // Counted from the whole mask and not from the sprites already started, so the stage stays
    // dark while later targets wait their turn.
    morlask_live = count_targets(targets);
}

int32_t start_fx_morlask(uint16_t targets, int32_t actor) {
    load_fx_morlask();
    if (fx_has_targets(targets)) begin_fx_morlask(targets, actor);
    return 0;
}
