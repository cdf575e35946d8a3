// The action playback: the target words and masks a record gives, its damage entries,
// the resize ramp, the list's end while paused, and the hits that effect events report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <deque>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "battle/init/battle_records.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/gauges.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/camera.h"
#include "battle/scene/playback.h"
#include "battle/scene/scene.h"
#include "battle/scene/scene_fx_hooks.h"
#include "battle/scene/stage_draw.h"
#include "support/capture.h"

namespace {

// Plays hand-made action records through the scene's playback and checks what reaches the actors,
// the damage entries and the effects. The fixture clears the shared records, then swaps in a fake
// event source and a recorder for damage numbers, so a test can queue events and read back what
// was shown. Each call of the sequence step starts, waits on or finishes the current record, so
// the number of calls and the actor's done flag decide what a test sees. Some tests put the real
// hooks back to run the real event ring.
struct event {
    int32_t code;
    int16_t words[10];
};
// The fake event source takes from the front, so events are handled in the order a test lists
// them.
std::deque<event> ring;
// One entry per damage number asked for: show flags, value, actor.
std::vector<std::vector<int>> numbers;

int32_t pop_fake(int32_t *code, int16_t words[10]) {
    // Zero tells the caller that the queue is empty, which is what ends its draining.
    if (ring.empty()) return 0;
    *code = ring.front().code;
    // The words must be copied out before the pop destroys the element that holds them.
    memcpy(words, ring.front().words, sizeof ring.front().words);
    ring.pop_front();
    return 1;
}

class Playback : public ::testing::Test {
  protected:
    // Several tests call this again in mid-test to start a new case, so it has to reset everything
    // a played record leaves behind.
    void SetUp() override {
        clear_battle_actors();
        reset_task_pools();
        reset_actor_script_state();
        reset_playback();
        memset(action_records, 0, sizeof action_records);
        memset(result_records, 0, sizeof result_records);
        memset(result_values, 0, sizeof result_values);
        // Actors start idle and at full size, 4096.
        for (int i = 0; i < SCENE_ACTORS; i++) {
            battle_actors[i].action_done = 1;
            battle_actors[i].scale = 4096;
        }
        ring.clear();
        numbers.clear();
        // The replacements go in after the resets above, so that those cannot undo them.
        playback_hooks.pop_effect_event = pop_fake;
        script_effects.spawn_damage_number = [](int32_t f, int32_t v, int32_t a) {
            numbers.push_back({f, v, a});
        };
        action_index = 0;
        scene_ready = 1;
        battle_running = 1;
    }
    // The fake models die with the test: no actor or task may keep them.
    void TearDown() override {
        reset_playback_hooks();
        reset_script_effects();
        clear_battle_actors();
        reset_task_pools();
    }

    // Record 0 of type 1 by actor 0 with results on the targets.
    void action_with(const std::vector<uint8_t> &targets, uint8_t kind = 1) {
        action_record &r = action_records[0];
        r = {0, ACTION_TYPE_ACTION, 5, 1, 0, 46, 0, -4, 0};
        size_t i = 0;
        // The second result carries flags 5, bits 0 and 2, while the others carry bit 0 alone. The
        // last field, 0x100 plus the index, makes each result's status word recognisable.
        for (; i < targets.size(); i++)
            result_records[i] = {
                targets[i], 0, kind, uint8_t(i), uint16_t(i == 1 ? 5 : 1), 0, uint32_t(0x100 + i)};
        // The end mark has to follow the last result, since the playback walks the list until it
        // meets it.
        result_records[i].target = RESULT_END;
        // Value entry v shows 100 + v with show flags 7, sound 33 and hit mark 2.
        for (size_t v = 0; v < targets.size(); v++)
            result_values[v] = {targets[v], int16_t(100 + v), 7, 0xFFFF, 0xFFFF, 33, 2};
        // Ends the action list after one record.
        action_records[1].actor = ACTION_END;
    }
};

TEST_F(Playback, OneTargetOrSeveral) {
    action_with({4});
    action_sequence_step();
    EXPECT_EQ(acting_actor, 0);
    EXPECT_EQ(action_target, 4);
    EXPECT_EQ(look_at_actor, 4);
    EXPECT_EQ(multi_target_flag, 0);
    // Masks have one bit per actor number, so actor 4 is 0x10.
    EXPECT_EQ(target_mask, 0x10);
    EXPECT_EQ(action_records[0].first_result, 1) << "advanced to the end mark";
    SetUp();
    action_with({4, 5, 6});
    action_sequence_step();
    EXPECT_EQ(action_target, ACTOR_TARGETS);
    EXPECT_EQ(look_at_actor, ACTOR_TARGETS);
    EXPECT_EQ(multi_target_flag, 1);
    // Actors 4, 5 and 6 give 0x10 + 0x20 + 0x40 = 0x70.
    EXPECT_EQ(target_mask, 0x70);
    EXPECT_EQ(result_flag_masks[0], 0x70);
    EXPECT_EQ(result_flag_masks[2], 0x20) << "the second result's down bit";
    EXPECT_EQ(damage_list_find(6), 2);
    EXPECT_EQ(damage_list_find(7), -1);
    // A result of kind 9 looks at its source.
    SetUp();
    // The source is set to an actor other than the acting one and the target, so the camera's
    // choice can be told apart.
    action_with({4}, 9);
    result_records[0].source = 2;
    action_sequence_step();
    EXPECT_EQ(look_at_actor, 2);
    EXPECT_EQ(result_actor, 2);
}

// The played action's first target and its result-flag masks reach the effects; the stage
// parts an effect hid come back when its action is over.
TEST_F(Playback, PrimaryTargetMasksAndTheHiddenStageAtTheActionsEnd) {
    install_scene_fx_hooks();
    EXPECT_EQ(played_primary_target(), 15) << "no action yet";
    action_with({6, 4});
    // Adds flag bit 4 to the result on actor 4. That bit number and the actor number happen to
    // match, and the expected 0x10 below is the actor's bit.
    result_records[1].result_flags |= 0x10;
    action_sequence_step();
    EXPECT_EQ(primary_target, 6);
    EXPECT_EQ(played_primary_target(), 6);
    // Both results carry flag bit 0, so the mask joins actors 6 and 4: 0x40 + 0x10.
    EXPECT_EQ(result_flag0_mask(), 0x50);
    EXPECT_EQ(result_flag4_mask(), 0x10);
    // Set after the action has started, as an effect would do while it plays.
    stage_hide_flags = 8;
    action_sequence_step();
    EXPECT_EQ(stage_hide_flags, 8) << "the actor is not done yet";
    battle_actors[0].action_done = 1;
    action_sequence_step();
    EXPECT_EQ(action_index, 1);
    EXPECT_EQ(stage_hide_flags, 0);
    reset_playback();
    EXPECT_EQ(primary_target, 15);
    fx_played_reset();
}

// Effects that report a hit every frame for longer than the ring holds: every tick of play
// drains it, so none is refused and none waits past the next tick.
TEST_F(Playback, EveryTickOfPlayDrainsTheEventRing) {
    // Puts the real event source back in place of the fixture's fake, so the pushed events are the
    // ones read.
    reset_playback_hooks();
    playback_hooks.draw_actors = [] {};
    clear_effect_events();
    const int32_t state = scene_state;
    scene_state = 4;
    add_effect_task([](int32_t slot) {
        push_effect_event(FX_EVENT_HIT_QUIET)->word[0] = 9;
        push_effect_event(FX_EVENT_POLL_THREAD);
        // word1 counts the task's own runs, and a word0 of -1 ends it.
        if (++effect_tasks.slot[slot].word1 == 3 * EFFECT_EVENT_SLOTS)
            effect_tasks.slot[slot].word0 = -1;
    });
    int32_t most = 0;
    const std::string said = capture_debug([&] {
        // The two ticks past the task's last run let its final events be drained.
        for (int32_t f = 0; f < 3 * EFFECT_EVENT_SLOTS + 2; f++) {
            battle_tick();
            most = std::max(most, effect_events_pending());
        }
    });
    EXPECT_EQ(said.find("RING FULL"), std::string::npos) << said;
    // One tick's two events may wait for the next tick, but they must not pile up.
    EXPECT_EQ(most, 2);
    EXPECT_EQ(effect_events_pending(), 0);
    scene_state = state;
}

// A full-screen fill leaves the effects' packet cursor on the shared packet; the next battle
// frame puts it back on the packet buffer of its primitive buffer.
TEST_F(Playback, TheBattleFramePutsThePacketCursorBackOnItsBuffer) {
    reset_playback_hooks();
    playback_hooks.draw_actors = [] {};
    // Moves the cursor off its buffer, so that the check after the frame proves it was put back.
    fill_screen_colour(10, 20, 30);
    EXPECT_EQ(packet_area_base, static_cast<void *>(&fx_shared_packet));
    battle_frame();
    EXPECT_EQ(packet_area_base, static_cast<void *>(effect_packet_area(fx_draw_buffer_index())));
}

TEST_F(Playback, DamageEntries) {
    action_with({4, 5});
    // Must come before the step, because the step builds the damage entries from the results.
    result_records[1].value_index = NO_VALUE;
    action_sequence_step();
    const damage_entry &e = damage_entries[0];
    EXPECT_EQ(e.shown_value, 100);
    EXPECT_EQ(e.show_flags, 7);
    EXPECT_EQ(e.sound, 33);
    EXPECT_EQ(e.hit_mark, 2);
    EXPECT_EQ(e.value_index, 0);
    const damage_entry &none = damage_entries[1];
    // A result without a value gets -1 in these fields instead of what a value entry would give.
    EXPECT_EQ(none.sound, -1);
    EXPECT_EQ(none.hit_mark, -1);
    EXPECT_EQ(none.value_index, -1);
    EXPECT_EQ(battle_actors[4].hit_script, 1) << "the result's kind";
}

TEST_F(Playback, TheRecordWaitsForItsActorAndItsEffects) {
    action_with({4});
    action_sequence_step();
    EXPECT_EQ(action_index, 0);
    // Starting a record clears its actor's done flag, which is what holds the next step back.
    EXPECT_EQ(battle_actors[0].action_done, 0);
    battle_actors[0].action_done = 1;
    action_sequence_step();
    EXPECT_EQ(action_index, 1) << "done and no effect task";
    // This step meets the end mark: the list counts as played and the index returns to 0.
    action_sequence_step();
    EXPECT_EQ(action_list_played, 1);
    EXPECT_EQ(action_index, 0);
}

TEST_F(Playback, PausedListKeepsItsEndMarker) {
    action_records[0].actor = ACTION_END;
    action_list_played = 0;
    // While the battle is paused the end mark must not be consumed, however many steps run.
    battle_running = 0;
    for (int f = 0; f < 3; f++)
        action_sequence_step();
    EXPECT_EQ(action_list_played, 0);
    battle_running = 1;
    action_sequence_step();
    EXPECT_EQ(action_list_played, 1);
}

// The record's kind is the wanted size in 256ths of the scale unit: 24 << 8 is 6144 and 8 << 8 is
// 2048. The rows cover growing and shrinking.
TEST_F(Playback, ResizeRampReachesItsSizeEitherWay) {
    struct row {
        int16_t scale;
        uint8_t kind;
        int16_t frames;
    } rows[] = {{4096, 24, 8}, {6144, 16, 8}, {4096, 8, 4}};
    for (const row &r : rows) {
        SetUp();
        battle_actors[4].scale = r.scale;
        action_records[0] = {4, 4, 0, 0, 0, r.kind, r.frames, 0, -1};
        action_records[1].actor = ACTION_END;
        int f = 0;
        // The record is finished when the index moves on; the cap of 40 keeps a ramp that misses
        // its size from looping forever.
        while (action_index == 0 && f < 40) {
            action_sequence_step();
            f++;
        }
        EXPECT_EQ(battle_actors[4].scale, r.kind << 8) << "from " << r.scale;
        EXPECT_EQ(action_records[0].camera, -1);
        // Two calls beyond the ramp's frames are allowed for starting and finishing the record.
        EXPECT_LE(f, r.frames + 2);
    }
}

TEST_F(Playback, HitEventsShowTheirTargetsDamage) {
    action_with({4, 5});
    action_sequence_step();
    // Code 4 reports a hit on the actor in its first word. Actor 7 has no damage entry, and the
    // code 3 event must add no number.
    event hit = {4, {5}};
    event stranger = {4, {7}};
    event unknown = {3, {4}};
    ring = {hit, stranger, unknown};
    run_effect_events();
    run_effect_tasks();
    ASSERT_EQ(numbers.size(), 1u);
    // Actor 5 is the second target, so its value is 100 + 1.
    EXPECT_EQ(numbers[0], (std::vector<int>{7, 101, 5}));
    EXPECT_EQ(actor_draw_states[5].status_bits, 0x101u) << "the entry's result word";
    EXPECT_EQ(actor_draw_states[7].status_bits, 0u) << "no entry, no change";
    EXPECT_TRUE(battle_actors[5].script_flags & SCRIPT_STATUS_CHANGED);
    // The hit reaction: the target plays its hit script.
    EXPECT_EQ(battle_actors[5].script_id, 1);
    EXPECT_EQ(hit_reaction_actor, 5);
    // Indexed hits pick the entry and mark a downing one.
    event indexed = {10, {5, 0, 0, 0, 0, 0, 0, 0, 1}};
    ring = {indexed};
    run_effect_events();
    EXPECT_EQ(indexed_hits, 1);
    EXPECT_EQ(indexed_hit_count, 1);
    EXPECT_TRUE(actor_draw_states[5].flags & DRAW_DOWNED);
}

TEST_F(Playback, ActionDoneClearsPresenceAndAxisScale) {
    // Each flag word gets one bit that must go and one that must stay, so clearing the whole word
    // would fail.
    battle_actors[6].state_flags = ACTOR_PRESENT | ACTOR_HIDDEN;
    actor_draw_states[6].flags = DRAW_AXIS_SCALE | DRAW_ORDERED;
    battle_actors[6].action_done = 0;
    actor_action_done(6);
    EXPECT_EQ(battle_actors[6].action_done, 1);
    EXPECT_EQ(battle_actors[6].state_flags, ACTOR_HIDDEN);
    EXPECT_EQ(actor_draw_states[6].flags, DRAW_ORDERED);
}

TEST_F(Playback, AFinishedDeathAnimationResetsTheActorOnBothSides) {
    install_scene_fx_world();
    install_scene_fx_hooks();
    battle_actor &a = battle_actors[5];
    actor_draw_state &d = actor_draw_states[5];
    actor_home_position[5] = {100, 0, 200};
    // Position, scale, flags and status all start away from their reset values, so that matching
    // them later proves the reset ran.
    a.root.tx = 700, a.root.ty = -40, a.root.tz = 900;
    a.scale = 3000;
    a.state_flags = ACTOR_PRESENT;
    a.action_done = 0;
    d.flags = DRAW_HIT_REACTION;
    d.status_bits = 0x40;
    start_death_animation_kind(5, 0, 0);
    // Cleared after the start of the animation, so the 0x08 seen below must come from what
    // follows.
    a.draw_flags = 0;
    hand_actors_to_fx();
    run_effect_tasks();
    EXPECT_TRUE(a.draw_flags & 0x08) << "a dying actor is drawn semi-transparent";
    EXPECT_TRUE(actor_aux_coords[5].flags & 0x08);
    // The actors are handed over before each run of the tasks, as the effects work on their own
    // view of them. The cap of 40 frames bounds an animation that does not end.
    for (int f = 0; f < 40 && effect_tasks.live; f++) {
        hand_actors_to_fx();
        run_effect_tasks();
    }
    // The loop stops right after a run, so one more hand-over is needed before the two sides are
    // compared.
    hand_actors_to_fx();
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_EQ((std::vector<int>{a.root.tx, a.root.ty, a.root.tz}), (std::vector<int>{100, 0, 200}));
    EXPECT_EQ(a.scale, 4096);
    // The flags come out as 0, although the hit reaction bit was set before the animation began.
    EXPECT_EQ(d.flags, 0) << "the reset's flags, not the effect's";
    EXPECT_EQ(d.status_bits, 0u);
    EXPECT_FALSE(a.state_flags & ACTOR_PRESENT) << "the effect's own changes stay";
    EXPECT_EQ(a.action_done, 1);
    EXPECT_EQ(fx_actor_of(5)->x, 100);
    fx_world_reset();
    fx_played_reset();
}

} // namespace
