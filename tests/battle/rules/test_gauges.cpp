// Time gauges, the battle clock, the command ring, the pending table and the input queue.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "battle/rules/scene_load.h"
#include "menu/game_state.h"
#include "menu/party.h"
#include "support/capture.h"

namespace {

// Follows time from the speed formula to a queued action. compute_actor_speed turns the time unit,
// speed and status into rates, tick_battle_gauges fills the gauges with them, and a full gauge
// either puts an AI turn in the command ring or a party member in the input queue.
// drain_command_ring then moves ring entries to the pending table. The fixture starts with time
// running, actors 0, 4 and 5 present (mask 0x0031) and a speed divisor of 60, so an effective
// speed of 60 gives a ratio of one.
class gauge_test : public action_test {
  protected:
    void SetUp() override {
        action_test::SetUp();
        set_time_unit(128);
        time_mode = 0;
        scene_state = 4;
        scene_busy = 0;
        scene_wait = 0;
        gauge_active_window = -1;
        battle_vars.present_mask = 0x0031;
        speed_divisor = 60;
        reset_battle_event_queues();
    }
};

TEST_F(gauge_test, time_unit_follows_battle_speed) {
    // A higher setting gives a smaller unit and so a slower battle. The fixture's 128 gives 91,
    // the basis of the rates in the tests below.
    const struct {
        int32_t speed;
        uint16_t unit;
    } cases[] = {{128, 91}, {0, 273}, {255, 54}};
    for (const auto &c : cases) {
        set_time_unit(c.speed);
        EXPECT_EQ(time_unit, c.unit) << c.speed;
    }
}

TEST_F(gauge_test, speed_by_status) {
    combatants[4].speed = 60; // enemies: the statistic itself, here equal to the divisor
    // The normal rate of 182 is twice the unit 91. Bit 9 halves all three rates, bit 8 doubles
    // them, bit 10 zeroes them, and bit 2 zeroes the gauge speed alone. Bit 0 gives zeros even
    // with bit 9 set.
    const struct {
        uint32_t status;
        uint16_t time_rate, gauge_speed, timer_rate;
    } cases[] = {
        {0, 182, 182, 68},         // normal
        {1u << 9, 91, 91, 34},     // fast
        {1u << 8, 364, 364, 136},  // slow
        {1u << 10, 0, 0, 0},       // stopped
        {1u << 2, 182, 0, 68},     // gauge held, clock running
        {(1u << 9) | 1u, 0, 0, 0}, // down wins over fast
    };
    for (const auto &c : cases) {
        combatants[4].status = c.status;
        compute_actor_speed(4);
        EXPECT_EQ(combatant_displays[4].time_rate, c.time_rate) << c.status;
        EXPECT_EQ(combatant_displays[4].gauge_speed, c.gauge_speed) << c.status;
        EXPECT_EQ(combatant_displays[4].timer_rate, c.timer_rate) << c.status;
    }
    // Party members add 50 and their speed modifier to the statistic.
    combatants[0].speed = 10;
    // 10 + 50 + 0 = 60 equals the divisor, so the member gets the plain 182.
    combatant_displays[0].stat_modifiers[5] = 0;
    compute_actor_speed(0);
    EXPECT_EQ(combatant_displays[0].gauge_speed, 182);
    combatants[0].speed = 20;
    combatant_displays[0].stat_modifiers[5] = 50; // 20 + 10 + 50 = 80
    compute_actor_speed(0);
    // The modifier of 50 contributes 10, half of the statistic 20. Integer division then gives
    // 14560 / 60 = 242.
    EXPECT_EQ(combatant_displays[0].gauge_speed, 182 * 80 / 60);
}

TEST_F(gauge_test, an_empty_gauge_fills_in_361_frames_and_queues_the_ai_turn) {
    combatants[4].speed = 60;
    combatants[4].flags |= COMBATANT_AI;
    ai_driven_mask = 0x0010;
    active_mask = 0x0010;
    compute_actor_speed(4);
    combatant_displays[4].gauge = 0;
    // At 182 a frame, 360 frames reach 65520. One more would make 65702, which no longer fits in
    // 16 bits, so the last step has to stop at GAUGE_FULL exactly.
    for (int32_t i = 0; i < 360; i++)
        tick_battle_gauges();
    EXPECT_LT(combatant_displays[4].gauge, GAUGE_FULL);
    EXPECT_EQ(command_ring.write_index, 0);
    tick_battle_gauges();
    EXPECT_EQ(combatant_displays[4].gauge, GAUGE_FULL);
    // An assertion, because entry 0 means nothing unless a command was really written.
    ASSERT_EQ(command_ring.write_index, 1);
    const pending_action &e = command_ring.entry[0];
    EXPECT_EQ(e.queue, 6);
    EXPECT_EQ(e.actor, 4);
    EXPECT_EQ(e.command, COMMAND_AI_TURN);
    EXPECT_EQ(command_queued_mask, 0x0010);
    EXPECT_EQ(command_state & 2, 2u);
}

TEST_F(gauge_test, a_full_party_gauge_waits_for_input_and_frozen_time_stands) {
    combatants[0].speed = 10;
    active_mask = 0x0001;
    compute_actor_speed(0);
    // One below full, so a single running tick is enough and any fill during the frozen tick would
    // show.
    combatant_displays[0].gauge = GAUGE_FULL - 1;
    scene_state = 1; // the scene is not ready: nothing fills
    tick_battle_gauges();
    EXPECT_EQ(combatant_displays[0].gauge, GAUGE_FULL - 1);
    EXPECT_EQ(gauge_frozen_frame & 1, 1);
    scene_state = 4;
    tick_battle_gauges();
    EXPECT_EQ(combatant_displays[0].gauge, GAUGE_FULL);
    // Unlike the AI actor above, a party member goes to the input queue and waits there for a
    // command.
    EXPECT_EQ(input_queue[0], 0);
    EXPECT_EQ(input_wait_mask, 0x0001);
    EXPECT_EQ(first_command_actor(), 0);
    EXPECT_EQ(party_gauge_displays[0].gauge, GAUGE_FULL);
}

TEST_F(gauge_test, waiting_command_state_freezes_after_181_frames) {
    // An argument of 0 or more sets the state, while -1 further down just reads it.
    access_gauge_state(3);
    // time_is_frozen counts its own calls in this state, so an extra call anywhere here would
    // shift the limit. Calls 1 to 180 return 0 and the 181st returns 1.
    for (int32_t i = 0; i < 180; i++)
        EXPECT_EQ(time_is_frozen(), 0) << i;
    EXPECT_EQ(time_is_frozen(), 1);
    // Asked again to show that the freeze lasts and the count does not start over.
    EXPECT_EQ(time_is_frozen(), 1);
    EXPECT_EQ(access_gauge_state(-1), 3);
    access_gauge_state(0);
    EXPECT_EQ(time_is_frozen(), 0);
    battle_vars.battle_mode = BATTLE_MODE_TIME_STANDS;
    EXPECT_EQ(time_is_frozen(), 1);
    battle_vars.battle_mode = 0;
    // In this time mode the open window decides: 24 freezes time and 3 does not.
    time_mode = 2;
    gauge_active_window = 24;
    EXPECT_EQ(time_is_frozen(), 1);
    gauge_active_window = 3;
    EXPECT_EQ(time_is_frozen(), 0);
}

TEST_F(gauge_test, initial_gauges_by_layout) {
    fill_random_table(0);
    // Replaces the zeros with varied bytes (11, 48, 85 and so on), so that the actors can get
    // different rolls. As 37 is odd, 256 consecutive entries hold every byte value once.
    for (int32_t i = 0; i < KB_RANDOM_TABLE_SIZE; i++)
        kernel_battle_rules()[KB_RANDOM_TABLE + i] = uint8_t(i * 37 + 11);
    active_mask = 0x0031;
    const struct {
        int32_t layout;
        uint16_t mode;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {1, BATTLE_MODE_TRAINING}};
    for (const auto &c : cases) {
        // Seeding again for each case keeps its rolls independent of the cases before it.
        seed_battle_random(0x1234);
        battle_layout = uint8_t(c.layout);
        battle_vars.battle_mode = c.mode;
        // A stale nonzero value, without which the check for 0 would prove nothing.
        combatant_displays[9].gauge = 77; // not active: set to 0
        set_initial_gauges();
        const uint16_t p = combatant_displays[0].gauge, e4 = combatant_displays[4].gauge,
                       e5 = combatant_displays[5].gauge;
        EXPECT_EQ(combatant_displays[9].gauge, 0);
        // Tested before the layout, since the training case also has layout 1 but expects the
        // enemies at exactly 0, not just below 0x1000.
        if (c.mode) {
            EXPECT_EQ(p, 0xFFFE);
            EXPECT_EQ(e4, 0);
            EXPECT_EQ(e5, 0);
        } else if (c.layout == 0) {
            EXPECT_EQ(std::max({p, e4, e5}), 0xE000); // the largest roll starts at 0xE000
        } else if (c.layout == 1) {
            EXPECT_EQ(p, 0xFFFE);
            EXPECT_LT(e4, 0x1000);
            EXPECT_LT(e5, 0x1000);
        } else {
            EXPECT_EQ(p, 0);
            EXPECT_LE(std::max(e4, e5), 0xF000);
            EXPECT_GT(std::min(e4, e5), 0x7000);
        }
        EXPECT_EQ(party_gauge_displays[0].gauge, p);
    }
}

// The ring has 16 slots, index 15 being followed by 0. Holding 15 commands at most keeps equal
// read and write indices free to mean an empty ring, which is what the check after the drain
// relies on.
TEST_F(gauge_test, the_ring_holds_fifteen_commands_and_drains_in_order) {
    enter_input_queue(0);
    input_wait_mask = 0x0001;
    for (int32_t i = 0; i < 15; i++)
        EXPECT_EQ(queue_battle_command(i % 2 ? 4 : 5, 1, i, 0x10), 1) << i;
    EXPECT_EQ(command_ring_full(), 1);
    // A sixteenth is dropped and changes nothing.
    EXPECT_EQ(queue_battle_command(0, 20, 0, 0x10), 0);
    // A refused command must leave the member waiting for input; removing it here would cost the
    // member its turn.
    EXPECT_EQ(input_queue[0], 0);
    EXPECT_EQ(input_wait_mask, 0x0001);
    drain_command_ring();
    EXPECT_EQ(command_ring.read_index, command_ring.write_index);
    int32_t seen = 0;
    for (const pending_action &p : pending_action_table.entry) {
        if (p.queue == PENDING_FREE) continue;
        EXPECT_EQ(p.queue, 6);
        // The loop passed i as the action, so the sequence numbers must run from 0 to 14 although
        // two actors alternate.
        EXPECT_EQ(p.sequence, p.action); // arrival order
        seen++;
    }
    EXPECT_EQ(seen, 15);
    EXPECT_EQ(pending_action_table.pending_next[6], 15);
    EXPECT_EQ(pending_queue_has_actions(6), 1);
    // The limit command goes to queue 5, and the chooser leaves the input queue.
    EXPECT_EQ(queue_battle_command(0, COMMAND_LIMIT, 3, 0x10), 1);
    // The write index has already moved past the new entry, so the entry is one step back. Fifteen
    // commands filled slots 0 to 14; the limit takes slot 15, the index wraps to 0, and the
    // expression selects 15.
    EXPECT_EQ(
        command_ring.entry[command_ring.write_index ? command_ring.write_index - 1 : 15].queue, 5);
    EXPECT_EQ(input_queue[0], BATTLE_NONE);
    EXPECT_EQ(input_wait_mask, 0);
}

TEST_F(gauge_test, a_full_pending_table_drops_without_skipping_a_sequence) {
    for (int32_t i = 0; i < PENDING_ACTION_COUNT; i++)
        ASSERT_EQ(add_pending_action(4, 3, 1, i, 1), 1);
    EXPECT_EQ(add_pending_action(4, 3, 1, 99, 1), 0);
    // The 64 accepted actions used sequences 0 to 63. The refused one must not use up 64, or the
    // order would have a gap.
    EXPECT_EQ(pending_action_table.pending_next[3], 64);
    EXPECT_EQ(last_queued_queue, 3);
    // A queue that does not exist (from a script) is refused with a line.
    const std::string out = capture_debug([] { EXPECT_EQ(add_pending_action(4, 9, 1, 0, 1), 0); });
    EXPECT_NE(out.find("PENDING ACTION QUEUE 9"), std::string::npos);
}

TEST_F(gauge_test, guarding_is_set_by_command_19_and_cleared_by_the_next_insert) {
    add_pending_action(0, 6, 19, 0, 1);
    EXPECT_TRUE(combatants[0].flags & COMBATANT_GUARDING);
    add_pending_action(0, 6, 1, 0, 0x10);
    EXPECT_FALSE(combatants[0].flags & COMBATANT_GUARDING);
    // Set by hand because the insert before cleared it; now a queue 1 insert can be seen to leave
    // it alone.
    combatants[0].flags |= COMBATANT_GUARDING;
    add_pending_action(0, 1, 1, 0, 0x10); // queues 0 and 1 keep it
    EXPECT_TRUE(combatants[0].flags & COMBATANT_GUARDING);
}

TEST_F(gauge_test, input_queue_order) {
    enter_input_queue(2);
    enter_input_queue(0);
    // A member already waiting keeps its place, so the order becomes 2, 0, 1 and not 0, 2, 1.
    enter_input_queue(2);
    enter_input_queue(1);
    EXPECT_EQ(input_queue[0], 2);
    EXPECT_EQ(input_queue[1], 0);
    EXPECT_EQ(input_queue[2], 1);
    EXPECT_EQ(input_queue[3], BATTLE_NONE);
    // Moves the head to the back: 2, 0, 1 becomes 0, 1, 2.
    pop_menu_command();
    EXPECT_EQ(input_queue[0], 0);
    EXPECT_EQ(input_queue[2], 2);
    // Returns the position the member held, or -1 if it was not waiting. Those behind it move up,
    // leaving 0, 2.
    EXPECT_EQ(leave_input_queue(1), 1);
    EXPECT_EQ(leave_input_queue(1), -1);
    EXPECT_EQ(input_queue[1], 2);
    EXPECT_EQ(input_queue[2], BATTLE_NONE);
    // With this end flag set, entering the queue has no effect.
    battle_vars.battle_end_flags = 2;
    enter_input_queue(1);
    EXPECT_EQ(input_queue[2], BATTLE_NONE);
    // A member controlling an enemy offers that enemy's commands.
    battle_vars.battle_end_flags = 0;
    // Member 0 is at the head of the queue, so actor 5 is offered in its place, and
    // party_slot_of_actor leads back from 5 to slot 0.
    party_battle_records[0].controlled_actor = 5;
    controlled_mask = 0x0020;
    EXPECT_EQ(first_command_actor(), 5);
    EXPECT_EQ(party_slot_of_actor(5), 0);
}

TEST_F(gauge_test, battle_clock_runs_timers_and_hp_drift) {
    combatants[0].speed = 10;
    compute_actor_speed(0);
    combatant_displays[0].status_timers[7] = 2; // timer 7: the stop-type status of bit 2
    combatant_displays[0].hp_drift = -64;
    for (int32_t i = 0; i < 4; i++)
        accumulate_battle_clock();
    // 4 x 182 of the first clock: ta = 728 >> 13 = 0, so no timer moves yet.
    advance_battle_clock();
    EXPECT_EQ(combatant_displays[0].status_timers[7], 2);
    // The shift rounds down, not towards zero: -46592 / 32768 is about -1.4 but gives -2, taking
    // HP from 1000 to 998.
    EXPECT_EQ(combatants[0].hp, 998u); // 728 x -64 = -46592, >> 15 = -2
    // One round of 728 is too little to move a timer, so the remainder has to carry over between
    // rounds. 41 rounds give 29848, and 29848 >> 13 = 3, enough for the two steps of the timer.
    for (int32_t round = 0; round < 40; round++) {
        for (int32_t i = 0; i < 4; i++)
            accumulate_battle_clock();
        advance_battle_clock();
    }
    EXPECT_EQ(combatant_displays[0].status_timers[7], 0);
    const battle_event &e = battle_event_queues[2].events[0];
    EXPECT_EQ(e.actor, 0);
    EXPECT_EQ(e.op, 7);
    EXPECT_EQ(e.argument, 7);
}

TEST_F(gauge_test, limit_gauge_rises_by_four_and_marks_the_limit) {
    party_battle_records[0].limit_index = 0;
    party_battle_records[0].limit_target = 255;
    // The display holds the gauge value times 256. A tick adds 4 * 256 and stops at the target, so
    // 250 goes to 254 and then to 255, not 258.
    party_gauge_displays[0].limit_display = 250 * 256;
    tick_battle_gauges();
    EXPECT_EQ(party_gauge_displays[0].limit_display, 254 * 256);
    tick_battle_gauges();
    EXPECT_EQ(party_gauge_displays[0].limit_display, 255 * 256);
    EXPECT_EQ(limit_ready_mask, 0x0001);
    EXPECT_EQ(combatant_displays[0].gauge_flags & 1, 1);
    EXPECT_EQ(battle_event_queues[1].events[0].op, 1);
    // In training mode without a frame count the target is reached at once, not divided
    // by zero.
    battle_vars.battle_mode = BATTLE_MODE_TRAINING;
    battle_vars.mode_parameter = 0;
    party_gauge_displays[0].limit_display = 0;
    tick_battle_gauges();
    // One tick from 0 gives the same step of 4 as outside training mode.
    EXPECT_EQ(party_gauge_displays[0].limit_display, 4 * 256);
}

TEST_F(gauge_test, commanding_actor_ends_the_previous_turn) {
    set_commanding_actor(0);
    add_pending_action(0, 6, 1, 0, 0x10);
    // A turn is counted when command passes to another actor and the previous one has nothing left
    // in queue 6.
    set_commanding_actor(1); // actor 0 still has a queue-6 action: its turn goes on
    EXPECT_EQ(combatant_displays[0].turn_count, 0);
    set_commanding_actor(0);
    pending_action_table = {};
    // Queue 0 is a real queue, so a zeroed entry could pass for a waiting action; the entries must
    // be marked free explicitly.
    for (pending_action &p : pending_action_table.entry)
        p.queue = PENDING_FREE;
    set_commanding_actor(2);
    EXPECT_EQ(combatant_displays[0].turn_count, 1);
    // Releasing an actor that is not in command changes nothing and returns the one that is. The
    // matching release returns the same number but resets commanding_actor to -1.
    EXPECT_EQ(release_commanding_actor(1), 2);
    EXPECT_EQ(commanding_actor, 2);
    EXPECT_EQ(release_commanding_actor(2), 2);
    EXPECT_EQ(commanding_actor, -1);
}

TEST_F(gauge_test, rebuilt_lists_grey_what_cannot_be_used) {
    party_runtime_record &rt = party_runtime[0];
    std::memset(&rt, 0xFF, sizeof rt);
    set_party_slot_id(0, 0);
    uint8_t *fire = kernel_attack_record(0);
    fire[12] = 0x03;
    rt.abilities[0] = {0, 30, 255, 0, 0, 0, 0, 0}; // spell 0 costs 30 MP
    rt.commands[0] = {1, 0, 3, 0, 0, 0};
    rt.commands[1] = {2, 0, 3, 0, 0, 0}; // magic
    copy_first_command(0);
    combatant_displays[0].shown_mp = 20;
    combatant_displays[0].refresh_flags = 0x0F;
    rebuild_battle_command_list(0, 0);
    // Bit 1 marks an entry as greyed. 20 MP do not cover the cost of 30, and the command inherits
    // the mark because no usable spell is left.
    EXPECT_EQ(rt.abilities[0].spare & 2, 2);                     // not enough MP
    EXPECT_EQ(rt.commands[1].empty & 2, 2);                      // so Magic is greyed
    EXPECT_EQ(combatant_displays[0].refresh_flags & 0x20, 0x20); // no usable magic
    EXPECT_EQ(combatant_displays[0].refresh_flags & 1, 0);
    // Exactly the cost, which shows that equal MP is enough.
    combatant_displays[0].shown_mp = 30;
    // The first rebuild cleared this bit, so it is raised again before the second.
    combatant_displays[0].refresh_flags |= 1;
    limit_ready_mask = 1;
    rebuild_battle_command_list(0, 0);
    EXPECT_EQ(rt.abilities[0].spare & 2, 0);
    EXPECT_EQ(rt.commands[1].empty & 2, 0);
    EXPECT_EQ(rt.commands[0].command, COMMAND_LIMIT); // entry 0 becomes the limit
    // The attack record and the runtime record outlive the test, so both are zeroed for the tests
    // that follow.
    fire[12] = 0;
    std::memset(&rt, 0, sizeof rt);
}

} // namespace
