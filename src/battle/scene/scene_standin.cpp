// Stands in for the battle scene until the 3-D scene is built: the start sequences are
// ready at once, each action list is played in one frame, every hit is reported as a
// trace line, and the end checks clear the music requests as the scene would.
#include "battle/scene/scene.h"

#include "battle/battle.h"
#include "battle/fx/task_pool.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "main/standin_trace.h"
#include "menu/btlmenu/btlmenu.h"

uint32_t scene_start_done;
uint32_t scene_frame_counter;
int32_t action_index;

namespace {

constexpr int32_t SCENE_PLAYING = 4;
constexpr int32_t SCENE_ENDING = 5;
constexpr int32_t PHASE_RUNNING = 2;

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
    if (r.type != ACTION_TYPE_ACTION || r.first_result < 0) return;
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
    if (scene_wait > 0) scene_wait--;
    if (battle_running && scene_state != 0 && scene_state != 1 && scene_state != 6)
        run_actor_tasks();
    scene_end_checks();
    if (battle_running) {
        run_camera_tasks();
        run_sequence_tasks();
    }
    run_effect_tasks();
    run_battle_logic_frame();
    scene_frame_counter++;
    btlmenu_swap_draw_buffers();
    return 0;
}

void battle_start_sequence(void) {
    reset_task_pools();
    action_index = 0;
    scene_state = SCENE_PLAYING;
    scene_wait = 0;
    battle_phase = PHASE_RUNNING;
    btlmenu_set_mode(4);
    btlmenu_begin();
    btlmenu_open_window(-1, -1, STATUS_WINDOW);
    battle_frame();
    scene_start_done = 1;
}

void battle_reentry_sequence(void) {
    btlmenu_pause_off();
    action_index = 0;
    scene_state = SCENE_PLAYING;
    battle_phase = PHASE_RUNNING;
    battle_frame();
    scene_start_done = 1;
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

void free_battle_scene(void) {
    reset_task_pools();
    scene_state = 0;
}
