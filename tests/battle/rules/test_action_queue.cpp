// Action and result records, their limits and the list player with a fake scene step.
#include <gtest/gtest.h>

#include <string>

#include "action_fixture.h"
#include "support/capture.h"

namespace {

// Checks how action and result records are taken, undone, limited and played. A test fills the
// lists through the queue's own calls, then calls update_action_queue once per frame until it
// reports idle. In place of the real scene, a step hooked in by SetUp counts its calls and raises
// action_list_played after a chosen number of them. The lists, flags and hook are globals, so
// SetUp resets them before each test.
int32_t g_steps;
// The fake scene: plays a list in `g_frames_per_list` steps.
int32_t g_frames_per_list;
int32_t fake_scene_step(void) {
    // With 2 frames per list, call 1 gives 1 % 2 = 1 and call 2 gives 0, which ends the list. The
    // divisor must not be 0.
    if (++g_steps % g_frames_per_list == 0) action_list_played = 1;
    return 7;
}

class action_queue_test : public action_test {
  protected:
    void SetUp() override {
        action_test::SetUp();
        g_steps = 0;
        g_frames_per_list = 2;
        action_queue_state = action_update_state = 0;
        action_queue_done = action_queue_idle = idle_wait_frame = action_list_played = 0;
        set_action_sequence_step(fake_scene_step);
    }
    // The hook is global and outlives the fixture, so without this later tests would still reach
    // the fake.
    void TearDown() override { set_action_sequence_step(nullptr); }
};

TEST_F(action_queue_test, an_empty_list_is_idle_at_once) {
    update_action_queue();
    EXPECT_EQ(action_queue_idle, 1);
    EXPECT_EQ(idle_wait_frame, 0);
    EXPECT_EQ(g_steps, 0);
}

TEST_F(action_queue_test, a_list_is_played_until_the_scene_reports_it) {
    combatants[4].idle_pose = 1;
    combatant_views[4].pose = 9;
    action_record *r = alloc_action_record();
    r->actor = 4;
    r->type = ACTION_TYPE_ACTION;
    // The action keeps the index its results start at, here 0 as none is taken yet, so it has to
    // be allocated before them.
    EXPECT_EQ(r->first_result, 0);
    result_record *res = alloc_result_record();
    res->target = 0;
    close_result_list();
    update_action_queue();
    // The end marker follows the one record.
    EXPECT_EQ(action_records[1].actor, ACTION_END);
    // The first update replaces pose 9 with the idle pose and runs the fake step once, which
    // leaves the queue waiting. The second update runs step 2, the list counts as played and both
    // counts return to 0.
    EXPECT_EQ(combatant_views[4].pose, 1);
    EXPECT_EQ(idle_wait_frame, 1);
    EXPECT_EQ(action_queue_idle, 0);
    update_action_queue();
    EXPECT_EQ(action_queue_idle, 1);
    EXPECT_EQ(action_count, 0);
    EXPECT_EQ(result_count, 0);
    EXPECT_EQ(g_steps, 2);
}

TEST_F(action_queue_test, record_helpers) {
    action_record *r = push_action_record(10, ACTION_TYPE_MESSAGE, 3, 50);
    // A pushed record has -1 here, not the next result index that alloc_action_record stores.
    EXPECT_EQ(r->first_result, -1);
    EXPECT_EQ(r->camera, -1);
    set_last_action_bytes(7, 9);
    EXPECT_EQ(action_records[0].command, 7);
    EXPECT_EQ(action_records[0].action, 9);
    // The mark holds 1 action and 0 results; the two allocations make that 2 and 1, and the rewind
    // goes back to the mark.
    mark_action_queue();
    alloc_action_record();
    alloc_result_record();
    rewind_action_queue();
    EXPECT_EQ(action_count, 1);
    EXPECT_EQ(result_count, 0);
    drop_last_action_record();
    // The first drop already empties the list; a second one must leave the count at 0, not -1.
    drop_last_action_record();
    EXPECT_EQ(action_count, 0);

    // The value ring: the result points at its entry, HP and MP start unset; it wraps.
    result_value_index = RESULT_VALUE_COUNT - 1;
    result_record *res = alloc_result_record();
    res->target = 2;
    result_value *v = alloc_result_ring_entry(res);
    EXPECT_EQ(res->value_index, RESULT_VALUE_COUNT - 1);
    EXPECT_EQ(v->target, 2);
    EXPECT_EQ(v->hp_after, 0xFFFF);
    EXPECT_EQ(result_value_index, 0);
    // Shown values are copied for the party only within the maxima.
    v->hp_after = 40;
    // MP 500 is above the maximum of 50 set below, so it is not shown, while HP 40 of 100 is.
    v->mp_after = 500;
    combatants[2].max_hp = 100;
    combatants[2].max_mp = 50;
    copy_party_display_limits(0, RESULT_VALUE_COUNT - 1);
    EXPECT_EQ(combatant_displays[2].shown_hp, 40);
    EXPECT_NE(combatant_displays[2].shown_mp, 500);
    copy_party_display_limits(0, 400); // out of the ring: nothing
}

TEST_F(action_queue_test, dedupe_keeps_down_on_the_last_result_of_a_target) {
    const struct {
        uint8_t target;
        uint16_t flags;
    } in[] = {
        {4, RESULT_DOWN | RESULT_HIT}, {5, RESULT_DOWN}, {4, RESULT_DOWN}, {255, RESULT_DOWN}};
    for (const auto &x : in) {
        result_record *r = alloc_result_record();
        r->target = x.target;
        r->result_flags = x.flags;
    }
    dedupe_result_flags();
    EXPECT_EQ(result_records[0].result_flags, RESULT_HIT);
    EXPECT_EQ(result_records[1].result_flags, RESULT_DOWN);
    EXPECT_EQ(result_records[2].result_flags, RESULT_DOWN);
    EXPECT_EQ(result_records[3].result_flags, RESULT_DOWN);
    // Runs after the dedupe on purpose: only record 2 still has RESULT_DOWN for target 4, so
    // record 0 keeps kind 0.
    retarget_result_records(4, 0, 9, 1);
    EXPECT_EQ(result_records[2].result_kind, 9);
    EXPECT_EQ(result_records[0].result_kind, 0); // not flagged
    clear_actor_result_flags(5);
    EXPECT_EQ(result_records[1].result_flags, 0);
}

TEST_F(action_queue_test, full_lists_refuse_and_keep_room_for_their_end_marks) {
    // The loop writes through the returned pointer without a check, so a refused allocation must
    // still give a writable record.
    std::string out = capture_debug([] {
        for (int32_t i = 0; i < ACTION_RECORD_COUNT + 5; i++)
            alloc_action_record()->actor = 1;
    });
    EXPECT_EQ(action_count, ACTION_RECORD_COUNT - 1);
    EXPECT_NE(out.find("ACTION LIST FULL"), std::string::npos);
    out = capture_debug([] {
        for (int32_t i = 0; i < RESULT_RECORD_COUNT + 5; i++)
            alloc_result_record()->target = 1;
    });
    EXPECT_EQ(result_count, RESULT_RECORD_COUNT - 1);
    EXPECT_NE(out.find("RESULT LIST FULL"), std::string::npos);
    close_result_list();
    EXPECT_EQ(result_records[RESULT_RECORD_COUNT - 1].target, RESULT_END);
    // The full list is still played with its end marker in the last slot.
    update_action_queue();
    EXPECT_EQ(action_records[ACTION_RECORD_COUNT - 1].actor, ACTION_END);
}

} // namespace
