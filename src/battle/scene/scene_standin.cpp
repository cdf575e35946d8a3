// Stands in for the action playback until the actor scripts are built: each action list
// is played in one frame, every hit is reported as a trace line, and the end checks clear
// the music requests as the scene would. The scene frame runs the camera and the fades,
// and draws the battle menu's text bars and the countdown as the real frame will.
#include "battle/scene/scene.h"

#include "battle/battle.h"
#include "battle/fx/task_pool.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/scene/actor.h"
#include "battle/scene/camera.h"
#include "battle/scene/scene_draw.h"
#include "battle/scene/scene_start.h"
#include "battle/scene/stage_draw.h"
#include "main/standin_trace.h"
#include "menu/btlmenu/btlmenu.h"
#include "menu/game_state.h"

uint32_t scene_frame_counter;
int32_t action_index;

namespace {

constexpr int32_t SCENE_ENDING = 5;
constexpr uint16_t FLAGS_COUNTDOWN = 0x0002;

// The action kinds whose scripts show the action's name while it plays.
bool named_kind(uint8_t kind) {
    switch (kind) {
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 13:
    case 20:
    case 32:
        return true;
    default:
        return false;
    }
}

// The name of the last played action, requested each frame for as long as a script would.
struct shown_name {
    int32_t frames, kind, id;
} shown;

void scene_end_checks(void) {
    if (victory_music_request || defeat_music_request) {
        if (victory_music_request) scene_state = SCENE_ENDING;
        victory_music_request = 0;
        defeat_music_request = 0;
    }
    if (battle_request.flags & (0x0001 | 0x0008)) {
        scene_state = SCENE_ENDING;
        btlmenu_pause_off();
    }
}

void report(const action_record &r) {
    if (r.type != ACTION_TYPE_ACTION) return;
    if (named_kind(r.command)) shown = {gs_get_u8(GS_OPTION_B) / 4 + 4, r.command, r.argument};
    if (r.first_result < 0) return;
    for (int32_t i = r.first_result; i < RESULT_RECORD_COUNT; i++) {
        const result_record &hit = result_records[i];
        if (hit.target == RESULT_END) break;
        int32_t amount = 0;
        if (hit.value_index != NO_VALUE) amount = result_values[hit.value_index].amount0;
        standin_trace("battle hit actor %u command %u action %u target %u value %d flags %u",
                      unsigned(r.actor), unsigned(r.command), unsigned(r.action),
                      unsigned(hit.target), int(amount), unsigned(hit.result_flags));
    }
}

} // namespace

int32_t battle_frame(void) {
    draw_battle_scene();
    if (scene_wait > 0) scene_wait--;
    if (battle_running && scene_state != 0 && scene_state != 1 && scene_state != 6) {
        for (int32_t actor = 0; actor < SCENE_ACTORS; actor++)
            start_actor_fades(actor);
        run_actor_tasks();
    }
    scene_end_checks();
    if (battle_running) {
        step_camera_scripts(action_camera_id, 0);
        select_action_camera(action_camera_id, scene_stage_id);
        build_battle_view();
        run_sequence_tasks();
    }
    run_effect_tasks();
    run_battle_logic_frame();
    if (scene_state == 0) shown.frames = 0; // a new battle keeps no name from the last
    if (shown.frames > 0) {
        btlmenu_request_text(shown.kind, shown.id);
        if (battle_running) shown.frames--;
    }
    btlmenu_help_bar(nullptr);
    if (battle_flags & FLAGS_COUNTDOWN) btlmenu_draw_timer(nullptr, 16, 16, gs_countdown_seconds());
    scene_frame_counter++;
    btlmenu_swap_draw_buffers();
    return 0;
}

int32_t action_sequence_step(void) {
    // The whole list at once: each record is shown and its hits reported.
    while (action_index < ACTION_RECORD_COUNT && action_records[action_index].actor != ACTION_END) {
        report(action_records[action_index]);
        action_index++;
    }
    const int32_t result = battle_frame();
    if (battle_running) {
        action_index = 0;
        action_list_played = 1;
    }
    return result;
}
