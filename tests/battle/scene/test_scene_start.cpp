// The start sequences without model files: the states they pass through and the waits
// before the battle is played (61 frames after a first battle's enemy load, 30 after a
// following battle's).
#include <gtest/gtest.h>

#include <vector>

#include "battle/fx/effect_thread.h"
#include "battle/fx/own/messages.h"
#include "battle/fx/task_pool.h"
#include "battle/init/battle_records.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/gauges.h"
#include "battle/rules/scene_load.h"
#include "battle/scene/actor.h"
#include "battle/scene/scene.h"
#include "battle/scene/scene_places.h"
#include "battle/scene/scene_start.h"
#include "menu/btlmenu/btlmenu.h"
#include "thread/thread.h"

namespace {

// Runs a sequence until it is done; the scene states it passed through and the scene
// frames from the enemy load (`load_state` follows it) to the end.
struct run_result {
    std::vector<int32_t> states;
    int32_t frames_after_load = 0;
};

run_result run(void (*sequence)(void), int32_t load_state) {
    run_result r;
    scene_start_done = 0;
    uint32_t loaded_at = 0;
    for (int call = 0; call < 400 && !scene_start_done; call++) {
        if (r.states.empty() || r.states.back() != scene_state) r.states.push_back(scene_state);
        // The state after the load: the load's own call ran one scene frame.
        if (scene_state == load_state && !loaded_at) loaded_at = scene_frame_counter - 1;
        sequence();
    }
    r.frames_after_load = int32_t(scene_frame_counter - loaded_at);
    r.states.push_back(scene_state);
    return r;
}

TEST(SceneStart, FirstAndFollowingBattlesWaitForTheirOpenings) {
    clear_battle_scene();
    for (formation_placement &f : battle_scene.formation)
        f.enemy_id = -1;
    battle_scene.enemy_ids[0] = 100;
    battle_scene.formation[0] = {0, -600, 0, 1200, 0, 0, 0, 1};
    battle_scene.formation[1] = {0, 600, 0, 1200, 1, 0, 0, 5};
    for (int a = 0; a < 3; a++)
        combatant_views[a].character_id = uint8_t(a == 1 ? 255 : a);
    run_result first = run(battle_start_sequence, 1);
    ASSERT_EQ(scene_start_done, 1u);
    EXPECT_EQ(first.states, (std::vector<int32_t>{0, 1, 6, 2, 3, 4}));
    EXPECT_GE(first.frames_after_load, 61);
    EXPECT_EQ(enemy_count, 2);
    EXPECT_EQ(actor_home_position[5].x, 600);
    EXPECT_EQ(battle_actors[5].state_flags & ACTOR_PRESENT, ACTOR_PRESENT);
    EXPECT_EQ(battle_actors[4].state_flags & ACTOR_PRESENT, 0) << "set-up flags without bit 2";
    // Two members: slot 2 takes the second two-member place.
    EXPECT_EQ(battle_actors[2].root.tx, 1000);
    EXPECT_EQ(battle_actors[0].state_flags & ACTOR_PRESENT, ACTOR_PRESENT);
    EXPECT_EQ(battle_actors[1].state_flags & ACTOR_PRESENT, 0) << "an empty slot";

    // The first call runs on through the leave steps to the enemy load (state 7 to 8).
    run_result next = run(battle_reentry_sequence, 8);
    ASSERT_EQ(scene_start_done, 1u);
    EXPECT_EQ(next.states, (std::vector<int32_t>{4, 8, 9, 10, 4}));
    EXPECT_GE(next.frames_after_load, 30);
    EXPECT_LT(next.frames_after_load, 40);
    free_battle_scene();
}

// The first battle's opening: a message and a hidden pointer left from before are gone,
// and the curtain's black bands cover the first frames, sliding apart.
TEST(SceneStart, TheFirstBattleOpensWithTheCurtainAndNoOldMessage) {
    clear_battle_scene();
    for (formation_placement &f : battle_scene.formation)
        f.enemy_id = -1;
    queue_battle_message(40, 1, 0, 0);
    cursor_hidden = 1;
    scene_start_done = 0;
    battle_running = 1;
    battle_start_sequence();
    EXPECT_EQ(battle_messages[0].text_id, -1);
    EXPECT_EQ(cursor_hidden, 0) << "the pointer shows again";
    EXPECT_EQ(sequence_tasks.live, 1) << "the curtain";
    for (int call = 0; call < 40; call++)
        battle_start_sequence();
    EXPECT_EQ(sequence_tasks.live, 0) << "its 21 frames are over";
    free_battle_scene();
}

// A worker that starts and then stays running until the test says it is done.
int held_thread_start(thread_desc *desc) {
    thread_set_state(THREAD_STATE_RUNNING, desc);
    return 1;
}

void empty_scene(void) {
    clear_battle_scene();
    for (formation_placement &f : battle_scene.formation)
        f.enemy_id = -1;
    for (int a = 0; a < 3; a++)
        combatant_views[a].character_id = uint8_t(a);
}

// A battle after a won one: the outcome (4, the results screen) is still in the phase
// word, and the menu opens all the same; a scene without enemy kinds counts no models
// and gets on.
TEST(SceneStart, ABattleAfterAnOutcomeOpensItsMenuAndNoEnemiesIsNoWait) {
    empty_scene();
    battle_phase = 4;
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 90; // left by an effect
    run_result r = run(battle_start_sequence, 1);
    EXPECT_EQ(stage_colour[0] | stage_colour[1] | stage_colour[2], 0);
    ASSERT_EQ(scene_start_done, 1u);
    EXPECT_EQ(battle_phase, 2);
    EXPECT_EQ(models_loaded, 3);
    EXPECT_EQ(r.states, (std::vector<int32_t>{0, 1, 6, 2, 3, 4}));
    free_battle_scene();
}

// While an effect module loads on the worker, the models are not set up.
TEST(SceneStart, TheModelsWaitForTheEffectThread) {
    empty_scene();
    battle_phase = 0;
    scene_start_done = 0;
    for (int call = 0; call < 3; call++)
        battle_start_sequence();
    ASSERT_EQ(scene_state, 1) << "enemies loaded";
    magic_thread_ops = {thread_copy_desc, held_thread_start};
    start_magic_thread([] {});
    ASSERT_NE(magic_thread_record, nullptr);
    for (int call = 0; call < 5; call++)
        battle_start_sequence();
    EXPECT_EQ(scene_state, 1) << "held while the worker runs";
    thread_set_state(THREAD_STATE_DONE, magic_thread_record);
    for (int call = 0; call < 3; call++)
        battle_start_sequence();
    EXPECT_NE(scene_state, 1);
    EXPECT_EQ(magic_thread_record, nullptr);
    magic_thread_ops = magic_thread_real_ops;
    free_battle_scene();
}

} // namespace
