// Status dispatch with its handlers and timers, the three event queues, the summary masks,
// the battle items and the affinity queries.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "battle/rules/combatant.h"
#include "battle/rules/scene_load.h"
#include "support/capture.h"

namespace {

// Drives the status rules by hand: a test changes a combatant's status bits, lets
// dispatch_status_changes compare them with previous_status, and checks the timers, flags and
// pending actions that follow. Timer expiries and other effects are posted with queue_battle_event
// and act only when run_battle_event_queue drains their queue. The summary masks, the battle
// inventory with its reservations and the enemy affinities are tested on the same global tables.
// SetUp therefore empties the queues, reservations and inventory.
class status_test : public action_test {
  protected:
    void SetUp() override {
        action_test::SetUp();
        reset_battle_event_queues();
        reset_item_reservations();
        special_mode = 0;
        for (battle_item_entry &e : battle_inventory)
            e = {INVENTORY_EMPTY, 0, 0, 11, 0};
        battle_inventory_lines = 3;
        // Makes the current bits the starting point, so the first dispatch sees only what the test
        // changes.
        for (int32_t a = 0; a < BATTLE_ACTORS; a++)
            combatants[a].previous_status = combatants[a].status;
    }
    static int32_t events_in(int32_t q) {
        int32_t n = 0;
        // A free slot is one whose actor is BATTLE_NONE, so the count falls only if draining
        // resets that field.
        for (const battle_event &e : battle_event_queues[q].events)
            n += e.actor != BATTLE_NONE;
        return n;
    }
};

TEST_F(status_test, a_change_and_back_in_one_frame_calls_no_handler) {
    combatants[4].status |= 1u << 13;
    combatants[4].status &= ~(1u << 13);
    // Dispatch compares whole words with the last ones it saw. Bit 13 is clear in both, so its
    // timer 3 never starts.
    EXPECT_EQ(dispatch_status_changes(), 0);
    EXPECT_EQ(combatant_displays[4].status_timers[3], 0);
}

TEST_F(status_test, timed_statuses_start_their_timers_and_expire_through_queue_2) {
    combatants[4].status |= (1u << 13) | (1u << 21); // two start-timer bits in one pass
    // Returns 0 although two bits changed, so the result is no count of changes.
    EXPECT_EQ(dispatch_status_changes(), 0);
    EXPECT_EQ(combatant_displays[4].status_timers[3], 30);
    EXPECT_EQ(combatant_displays[4].status_timers[2], 60);
    // Timer 3 expiring turns bit 13 into bit 14, which the next dispatch handles.
    queue_battle_event(2, 4, 3, 3);
    run_battle_event_queue(2);
    // The expiry event was posted by hand, as timer 3 itself never counted down. Masking both bits
    // shows that 13 went away as 14 came.
    EXPECT_EQ(combatants[4].status & ((1u << 13) | (1u << 14)), 1u << 14);
    dispatch_status_changes();
    EXPECT_EQ(combatant_displays[4].status_timers[3], 0);
    // Timer 2 queues command 2, action 54 on queue 3.
    queue_battle_event(2, 4, 2, 2);
    run_battle_event_queue(2);
    EXPECT_TRUE(pending_queue_has_actions(3));
}

TEST_F(status_test, the_bit_3_timer_restarts_at_10_and_queues_command_35) {
    combatants[4].status |= 1u << 3;
    dispatch_status_changes();
    EXPECT_EQ(combatant_displays[4].status_timers[6], 10);
    for (int32_t round = 0; round < 2; round++) {
        // Zeroing the timer first means that the 10 read afterwards must come from the event. Two
        // rounds must leave two separate entries for command 35.
        combatant_displays[4].status_timers[6] = 0;
        queue_battle_event(2, 4, 6, 6);
        run_battle_event_queue(2);
        EXPECT_EQ(combatant_displays[4].status_timers[6], 10);
    }
    int32_t n = 0;
    for (const pending_action &p : pending_action_table.entry)
        n += p.queue == 3 && p.command == 35;
    EXPECT_EQ(n, 2);
}

TEST_F(status_test, going_down_keeps_only_guarded_bits_and_clears_the_timers) {
    // No bit is guarded, so bit 13, set next along with its timer, has to vanish when the actor
    // goes down.
    combatant_displays[4].status_guard = 0;
    combatants[4].status |= 1u << 13;
    dispatch_status_changes();
    combatants[4].carried_item = 12;
    combatants[4].carried_money = 0;
    add_pending_action(4, 3, 1, 0, 1);
    // Bit 0 is the down status. Setting it alone is enough: the dispatch brings HP to 0, drops the
    // queued action and gives up the carried item.
    combatants[4].status |= 1;
    const std::string out = capture_debug([] { dispatch_status_changes(); });
    EXPECT_EQ(combatants[4].status, 1u);
    EXPECT_EQ(combatants[4].hp, 0u);
    EXPECT_EQ(combatant_displays[4].status_timers[3], 0);
    EXPECT_FALSE(combatants[4].flags & COMBATANT_ACTING);
    EXPECT_EQ(combatants[4].carried_item, INVENTORY_EMPTY);
    for (const pending_action &p : pending_action_table.entry)
        if (p.queue == 3) EXPECT_EQ(p.actor, BATTLE_NONE);
    // The carried item comes back to the battle inventory through the events.
    run_battle_event_queue(0);
    // The order matters: draining queue 0 handles the item's event, the release marks the gain as
    // due, and return_items puts it into the inventory.
    release_item_gain(ITEM_RESERVATION_KEY_BATTLE);
    return_items();
    EXPECT_EQ(battle_inventory[0].code, 12);
    EXPECT_EQ(battle_inventory[0].count, 1);
    EXPECT_EQ(battle_inventory_changed, 255);
    // Revived: full HP back.
    combatants[4].status = 0;
    // Dispatch sees bit 0 cleared and treats that as a revival.
    dispatch_status_changes();
    EXPECT_EQ(combatants[4].hp, combatants[4].max_hp);
    EXPECT_TRUE(combatants[4].flags & COMBATANT_ACTING);
}

TEST_F(status_test, a_held_action_comes_back_when_the_stop_ends) {
    combatants[0].status |= 1u << 2;
    dispatch_status_changes();
    EXPECT_EQ(combatant_displays[0].status_timers[7], 100);
    EXPECT_EQ(combatant_displays[0].gauge_speed, 0);
    // Puts an action for queue 6 into the member's hold slot directly, as if it had been set aside
    // during the stop.
    held_actions[0] = {6, 0, 0, 1, 0, 0x10};
    command_queued_mask = 1;
    combatants[0].status &= ~(1u << 2);
    dispatch_status_changes();
    // The action moves rather than being copied: its hold slot is free again and the pending table
    // has it under queue 6.
    EXPECT_EQ(held_actions[0].queue, PENDING_FREE);
    EXPECT_TRUE(pending_action_of_actor(0, 6));
    EXPECT_EQ(combatant_displays[0].status_timers[7], 0);
}

TEST_F(status_test, hp_drift_from_regen_and_poison) {
    combatants[0].max_hp = 3200;
    combatants[0].status |= 1u << 15;
    dispatch_status_changes();
    // One 32nd of max HP: 3200 / 32 = 100. With bit 27 set as well, the two drifts cancel out to
    // 0.
    EXPECT_EQ(combatant_displays[0].hp_drift, 100);
    EXPECT_EQ(combatant_displays[0].status_timers[8], 127);
    combatants[0].status |= 1u << 27;
    dispatch_status_changes();
    EXPECT_EQ(combatant_displays[0].hp_drift, 0);
}

TEST_F(status_test, event_rings_drop_when_full_and_drain_what_they_hold) {
    // Each post returns the next write index, so the last one that fits wraps round to 0.
    for (int32_t i = 0; i < BATTLE_EVENT_RING_SIZE; i++)
        EXPECT_EQ(queue_battle_event(0, 1, 12, 1), (i + 1) % BATTLE_EVENT_RING_SIZE);
    EXPECT_EQ(queue_battle_event(0, 2, 12, 2), 1); // full: the occupying actor comes back
    run_battle_event_queue(0);
    EXPECT_EQ(events_in(0), 0);
    EXPECT_EQ(combatant_displays[1].refresh_flags, 1);
    // Actor 2's event was dropped, not delayed, so the drain leaves its flags alone.
    EXPECT_EQ(combatant_displays[2].refresh_flags, 0);
    // Events posted while the queue drains run in the same drain.
    queue_battle_event(0, 0, 2, 0); // actor out
    // The event above is posted but has not run yet, so member 0 can still start waiting for
    // input. The drain then takes it out of both the queue and the mask.
    input_wait_mask = 1;
    enter_input_queue(0);
    run_battle_event_queue(0);
    EXPECT_EQ(input_queue[0], BATTLE_NONE);
    EXPECT_EQ(input_wait_mask, 0);
    // An unknown op is reported and skipped.
    queue_battle_event(1, 0, 9, 0);
    const std::string out = capture_debug([] { run_battle_event_queue(1); });
    EXPECT_NE(out.find("BATTLE EVENT 1 OP 9"), std::string::npos);
}

TEST_F(status_test, auto_command_and_control_ops) {
    input_wait_mask = 1;
    enter_input_queue(0);
    combatant_displays[0].gauge = GAUGE_FULL;
    queue_battle_event(0, 0, 8, 0); // auto command on: the waiting member acts at once
    run_battle_event_queue(0);
    EXPECT_EQ(auto_command_mask, 1);
    EXPECT_EQ(command_ring.write_index, 1);
    queue_battle_event(0, 5, 10, 1);
    run_battle_event_queue(0);
    // The mask has one bit per actor: 1 << 5 = 0x20. Op 14 below clears it although it is posted
    // for actor 0.
    EXPECT_EQ(controlled_mask, 0x20);
    queue_battle_event(0, 0, 14, 0);
    run_battle_event_queue(0);
    EXPECT_EQ(controlled_mask, 0);
}

TEST_F(status_test, summary_masks_and_cover) {
    add(6, 10, 50, 500);
    combatants[4].row = 0;
    combatants[5].row = 1;
    combatants[6].row = 1;
    // Formation entries start at the first enemy, so entry 0 belongs to actor 4.
    battle_scene.formation[0].cover = 0x1;
    battle_scene.formation[1].cover = 0x1; // covered by the front row
    battle_scene.formation[2].cover = 0x2;
    combatants[5].status = 1; // down
    // Actors 0, 4, 5 and 6: 0x01 + 0x10 + 0x20 + 0x40 = 0x71.
    battle_vars.present_mask = 0x0071;
    summarize_actor_flags();
    EXPECT_EQ(down_mask, 0x0020);
    EXPECT_EQ(member_mask, 0x0071);
    // Only actor 5 drops out, 0x71 - 0x20. Actor 6 is in the back row too, but shares no cover bit
    // with actor 4 in front.
    EXPECT_EQ(uncovered_mask, 0x0051);
    EXPECT_TRUE(combatants[5].flags & COMBATANT_BACK_ROW);
    EXPECT_FALSE(combatants[4].flags & COMBATANT_BACK_ROW);
    EXPECT_EQ(active_mask, 0x0071); // enemies count by their flags, not by being down
    // The formation table is global, so these cover bits would otherwise reach later tests.
    battle_scene.formation[0] = {};
    battle_scene.formation[1] = {};
    battle_scene.formation[2] = {};
}

TEST_F(status_test, items_reserve_steal_and_throw) {
    battle_inventory[0] = {13, 2, 0, 0x01, 0}; // not stealable
    battle_inventory[1] = {140, 1, 0, 0x00, 0};
    // The first argument is the key under which reservations are made, cancelled and released.
    // Only 13 is still reserved at the release, and it joins the entry of the same code: 2 + 1 =
    // 3.
    reserve_item(0, 13);
    reserve_item(0, 14);
    cancel_item_reservation(0, 14);
    release_item_gain(0);
    return_items();
    EXPECT_EQ(battle_inventory[0].count, 3);
    // Stealing takes the only stealable entry and tells the thief.
    steal_random_item(4);
    EXPECT_EQ(battle_inventory[1].code, INVENTORY_EMPTY);
    EXPECT_EQ(battle_inventory[1].flags, 10);
    // The theft itself is immediate, while the news of it waits in queue 1 with the item code as
    // argument.
    EXPECT_EQ(battle_event_queues[1].events[0].op, 2);
    EXPECT_EQ(battle_event_queues[1].events[0].argument, 140);
    // Nothing left to steal: nothing happens.
    steal_random_item(5);
    EXPECT_EQ(battle_event_queues[1].events[1].actor, BATTLE_NONE);
    battle_inventory[2] = {150, 1, 0, 0x00, 0};
    EXPECT_EQ(pick_random_throwable(), 150);
    // Entry 7 is empty, and taking from it gives the empty code.
    EXPECT_EQ(take_inventory_item(7), INVENTORY_EMPTY);
    EXPECT_EQ(take_inventory_item_by_code(13), 13);
    EXPECT_EQ(battle_inventory[0].count, 2);
    // Seventeen reservations: the last is ignored.
    for (int32_t i = 0; i < ITEM_RESERVATION_COUNT + 1; i++)
        reserve_item(1, 20 + i);
    // The last slot holds 20 + 15 = 35, so item 36 did not overwrite it.
    EXPECT_EQ(item_reservations[ITEM_RESERVATION_COUNT - 1].item, 20 + ITEM_RESERVATION_COUNT - 1);
    // Releasing all sixteen at once loses none of them.
    release_item_gain(1);
    return_items();
    int32_t returned = 0;
    // Counts codes 20 to 35 only, which leaves out the 13 and 150 still in the inventory.
    for (const battle_item_entry &e : battle_inventory)
        returned += e.code >= 20 && e.code < 20 + ITEM_RESERVATION_COUNT;
    EXPECT_EQ(returned, ITEM_RESERVATION_COUNT);
}

TEST_F(status_test, affinities_of_an_enemy) {
    uint8_t rec[SCENE_ENEMY_SIZE] = {};
    // 255 names no element, so entries not filled in below match nothing.
    std::memset(rec + ENEMY_ELEMENTS, 255, 8);
    rec[ENEMY_ELEMENTS] = 2; // element 2 in class 1
    rec[ENEMY_AFFINITIES] = 1;
    rec[ENEMY_ELEMENTS + 1] = 200; // element 200 would land past the 16 words
    rec[ENEMY_AFFINITIES + 1] = 7;
    combatant_displays[4].enemy_record = rec;
    EXPECT_EQ(affinity_of(4, 1u << 2, 0), 1);
    // Element 3 is not in the record, and an unlisted element gives class 3.
    EXPECT_EQ(affinity_of(4, 1u << 3, 0), 3);
    // Asks for actors 4 and 5 (0x10 + 0x20). Only actor 4 lists element 2, so only its bit ends up
    // in the mask.
    query_affinities(0x0030, 1u << 2, 0);
    EXPECT_EQ(affinity_query_mask, 0x0010);
    EXPECT_EQ(combatants[5].affinity_class, 3);
    // `rec` lives on this test's stack, so the global pointer must not outlast it.
    combatant_displays[4].enemy_record = nullptr;
}

} // namespace
