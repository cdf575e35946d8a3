// The hub on a record without a display: every main_state, the closing movie, the menu
// operations, the battle entry, and the key, mouse and activation handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "field/field.h"
#include "graphics/directx.h"
#include "main/hub.h"
#include "main/initpath.h"
#include "main/main.h"
#include "main/timer.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "polygon/rsd.h"
#include "support/capture.h"
#include "wm/wm.h"
#include "boot_fixture.h"
#include "fake_field.h"

namespace {

// Fixture for the hub tests. The hub keeps its state in globals that outlive a fixture object, so
// SetUp puts them back to known values and each test then calls hub_main or one of the handlers by
// hand on its own app record. There is no message loop: a test decides when a frame happens and
// looks at the globals, app and the boot trace afterwards.
class Hub : public boot_root_test {
  protected:
    void SetUp() override {
        fake_field_register(&field_module);
        battle_register_module(&battle_module);
        menu_register_module(&menu_module);
        boot_root_test::SetUp();
        app = app_record{};
        main_record_set(create_main_record());
        init_paths();
        game_state_clear();
        main_state = 0;
        movie_ended = 0;
        prev_module = 0;
        field_request = {};
        party_changed = battle_music_off = 0;
        battle_request = {};
        pending_battle_flags = 0;
        wm_battle_word = 0;
        current_map_id = 0;
        // Closes a movie that is still open before the display is given to the record and m.avi is
        // written for the tests that open it.
        movie_close();
        give_movie_display(&app);
        write_movie("m.avi");
        // Cleared last, so that nothing the set-up itself traced can disturb the tests that expect
        // an empty trace.
        boot_trace().clear();
    }
    // The main record is freed while app is still there to be passed along, and the global pointer
    // is then set to null so that it does not point at freed memory.
    void TearDown() override {
        stop_game_timer();
        movie_close();
        free_paths();
        free_main_record(main_record_get(), &app);
        main_record_set(nullptr);
        boot_root_test::TearDown();
    }
    // One hub frame after setting the state.
    void frame(int16_t state) {
        // Writes main_state directly, so a test can enter a state without going through the states
        // that normally lead to it. The hub may change main_state again during the frame.
        main_state = state;
        hub_main(&app);
    }
    // The module that a state has asked for. These tests call hub_main alone, so a requested
    // switch stays here to be inspected.
    const module_record &pending() const { return app.callbacks.pending_module; }
    std::vector<std::string> &trace() { return boot_trace(); }
    app_record app;
};

// One state and the callbacks it must leave in the pending module. A null callback is an expected
// value too: state 1, for instance, has no exit callback.
struct module_case {
    int16_t state;
    app_proc enter, exit, frame;
    app_message_proc mouse, keys;
    int32_t convert_mode; // what render set-up mode is left at (starting from 1)
};

// States 5, 17 and 20 share the menu module, while 2 and 23 both come from the battle module but
// use different callbacks. State 23 is also the one case here that leaves the render set-up mode
// alone.
TEST_F(Hub, ModuleStatesInstallTheirModule) {
    const module_case cases[] = {
        {1, fake_field_enter, nullptr, fake_field_frame, fake_field_mouse, fake_field_keys, 0},
        {2, battle_module.enter, battle_module.exit, battle_module.frame, nullptr, nullptr, 0},
        {5, menu_module_init, menu_module_exit, menu_module_main, menu_module_mouse,
         menu_module_keys, 0},
        {17, menu_module_init, menu_module_exit, menu_module_main, menu_module_mouse,
         menu_module_keys, 0},
        {20, menu_module_init, menu_module_exit, menu_module_main, menu_module_mouse,
         menu_module_keys, 0},
        {23, battle_module.entry_enter, battle_module.entry_exit, battle_module.entry_frame,
         battle_module.entry_mouse, battle_module.entry_keys, 1},
    };
    for (const module_case &c : cases) {
        SCOPED_TRACE(c.state);
        // Without this, a module that was registered with no enter callback would compare null
        // with null and pass.
        ASSERT_NE(c.enter, nullptr);
        // A pending switch is not replaced by a later one, so the record has to be fresh or the
        // second case would still see the module of the first.
        app = app_record{};
        // Starting from 1 makes a write of 0 visible, and shows that state 23 does not write.
        rsd_convert_mode = 1;
        frame(c.state);
        EXPECT_EQ(app.switch_pending, 1);
        EXPECT_EQ(pending().on_enter, c.enter);
        EXPECT_EQ(pending().on_exit, c.exit);
        EXPECT_EQ(pending().on_frame, c.frame);
        EXPECT_EQ(pending().on_mouse, c.mouse);
        EXPECT_EQ(pending().on_keys, c.keys);
        EXPECT_EQ(rsd_convert_mode, c.convert_mode);
        EXPECT_EQ(main_state, c.state);
    }
}

// The same app record is used for the whole list, so a switch requested by one state would still
// be seen at the following ones. The values 100 and -1 check that numbers outside the hub's states
// are ignored as well.
TEST_F(Hub, StatesWithoutWorkLeaveEverythingAsItWas) {
    for (int16_t state : {0, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 15, 18, 25, 26, 100, -1}) {
        SCOPED_TRACE(state);
        frame(state);
        EXPECT_EQ(main_state, state);
        EXPECT_EQ(app.switch_pending, 0);
        EXPECT_TRUE(trace().empty());
    }
}

// The frame with the window minimised must neither request the field module nor advance the movie.
// The same call after restoring the window does both, which proves that the flag alone held them
// back.
TEST_F(Hub, MinimisedWindowDoesNoStateWorkAndNoMovieStep) {
    ASSERT_TRUE(movie_open("/m.avi", 0));
    ASSERT_TRUE(AMStart());
    // The first step shows the first frame again; the frame number moves on the next.
    hub_main(&app);
    ASSERT_EQ(movie_get_frame(), 0);
    app.minimised = 1;
    frame(1);
    EXPECT_EQ(app.switch_pending, 0);
    EXPECT_EQ(movie_get_frame(), 0);
    app.minimised = 0;
    frame(1);
    EXPECT_EQ(app.switch_pending, 1);
    EXPECT_EQ(movie_get_frame(), 1);
}

TEST_F(Hub, ASwitchAlreadyPendingIsNotReplaced) {
    module_record other = {};
    // Any recognisable callback would do. With hub_main here and no enter callback, the battle
    // module of state 2 would show up in both comparisons below.
    other.on_frame = hub_main;
    ASSERT_TRUE(app_switch_module(&other, &app));
    frame(2);
    EXPECT_EQ(pending().on_enter, nullptr);
    EXPECT_EQ(pending().on_frame, hub_main);
}

// The position is taken from the actor at field_leader_index, set to 1 here so that reading actor
// 0 would be noticed. Actor coordinates carry 12 fraction bits: 5 << 12 is 20480 and is stored as
// 5, and the negative coordinate must come out as -3.
TEST_F(Hub, MenuStoresTheLocationAndReloadsAChangedParty) {
    current_map_id = 77;
    field_leader_index = 1;
    field_actors[1] = {};
    field_actors[1].x = 5 << 12;
    field_actors[1].y = -3 << 12;
    field_actors[1].triangle = 9;
    field_actors[1].facing = 64;
    party_changed = 1;
    frame(5);
    saved_location loc;
    gs_get_location(&loc);
    EXPECT_EQ(loc.map_id, 77);
    EXPECT_EQ(loc.x, 5);
    EXPECT_EQ(loc.y, -3);
    EXPECT_EQ(party_changed, 0);
}

// Searches the whole stock, so a test does not depend on the slot in which an operation puts an
// orb.
bool stock_has(uint32_t word) {
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        if (orb_stock_get(i) == word) return true;
    return false;
}

struct operation_case {
    uint8_t reason;
    // What the operation leaves in the game state: 1 when it ran; null: no operation.
    bool (*ran)(void);
};

// Runs state 13 once per request reason. The operation's own effect is checked through ran;
// completing the request, storing the map and going back to state 1 are common to the whole table,
// including the reason 99 that names no operation.
TEST_F(Hub, MenuOperationsByReasonThenBackToTheField) {
    // Before each case: one orb in the stock, record 3 with accessory 2 and 100 HP at half
    // scale, and orbs 81 and 85 for set 3.
    const operation_case cases[] = {
        {15, [] { return gs_get_u32(GS_ORB_KEEP_AREA) == 81u; }},
        {16, [] { return stock_has(44u); }},
        {17, [] { return character_record(3)[CR_ACCESSORY] == 0xFF; }},
        {21, [] { return cr_i16(CR_CURRENT_HP, character_record(0)) == 50; }},
        {22, [] { return gs_get_u8(GS_ORB_SET_RESULT) == 1; }},
        {23, [] { return stock_has(88u); }},
        {24, nullptr}, // stores the levels, tested with the menu operations
        {25, nullptr},
        {99, nullptr},
    };
    for (const operation_case &c : cases) {
        SCOPED_TRACE(c.reason);
        trace().clear();
        // The operations move orbs between the stock and the kept area, so both are emptied before
        // each case. The word 0xFFFFFFFF marks an empty place.
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            orb_stock_set(i, 0xFFFFFFFFu);
        for (int32_t i = 0; i < ORB_KEEP_COUNT; i++)
            gs_set_u32(GS_ORB_KEEP_AREA + 4 * i, 0xFFFFFFFFu);
        // Orb 44 lies in the kept area and 81 in the stock, so reasons 15 and 16 can be told
        // apart: 15 brings 81 into the kept area, 16 brings 44 into the stock.
        gs_set_u32(GS_ORB_KEEP_AREA, 44u);
        orb_stock_set(0, 81u);
        orb_stock_set(1, 85u);
        gs_set_party_mask(0);
        character_record(3)[CR_ACCESSORY] = 2;
        cr_set_i16(CR_CURRENT_HP, 100, character_record(0));
        // The factor is a fraction of 65536, so 32768 halves the 100 HP set above to the 50
        // expected for reason 21.
        gs_set_u16(GS_HP_SCALE_FACTORS, 32768);
        gs_set_u8(GS_ORB_SET_RESULT, 0);
        field_request.reason = c.reason;
        field_request.parameter = 3;
        field_request.status = 1;
        // A different map for each case, 315 for reason 15, so that a location stored by the case
        // before cannot satisfy the check.
        current_map_id = 300 + c.reason;
        frame(13);
        if (c.ran) EXPECT_TRUE(c.ran());
        // Reason 25 runs no operation and merges nothing, but completes the request.
        EXPECT_EQ(boot_trace_find("merge_party_into_field_party") >= 0, c.reason != 25);
        EXPECT_EQ(field_request.status, 2);
        EXPECT_EQ(prev_module, 13);
        EXPECT_EQ(main_state, 1);
        EXPECT_EQ(gs_get_u16(GS_LOC_MAP_ID), 300 + c.reason);
        // The frame only sets main_state to 1. The field module is requested by the next frame,
        // which runs that state.
        EXPECT_EQ(app.switch_pending, 0);
    }
}

// The party holds 0 and 3, the field party only 0. Member 0 is already there and must not be added
// twice, 3 goes to the first empty slot, and the last slot stays 255 because no member is left.
TEST_F(Hub, TheMergeFillsTheFieldPartysEmptySlots) {
    set_party_slot_id(0, 0);
    set_party_slot_id(1, 3);
    set_party_slot_id(2, 255);
    const uint8_t field_party[3] = {0, 255, 255};
    memcpy(game_state + GS_FIELD_PARTY, field_party, 3);
    field_request.reason = 16;
    frame(13);
    EXPECT_EQ(gs_get_u8(GS_FIELD_PARTY), 0);
    EXPECT_EQ(gs_get_u8(GS_FIELD_PARTY + 1), 3);
    EXPECT_EQ(gs_get_u8(GS_FIELD_PARTY + 2), 255);
}

TEST_F(Hub, FieldNoOpCompletesTheRequest) {
    frame(16);
    EXPECT_EQ(field_request.status, 2);
    EXPECT_EQ(prev_module, 16);
    EXPECT_EQ(main_state, 1);
    EXPECT_EQ(app.switch_pending, 0);
}

// Walks through the whole end of play: state 19 stops the timer, opens the movie and moves to 24,
// state 24 steps it to its end and returns to 19 with movie_ended set, and that flag makes state
// 19 close the movie instead of starting it again.
TEST_F(Hub, EndOfPlayRunsTheClosingMovieThenCloses) {
    write_movie("kv3/data/movies/demo.avi");
    start_game_timer();
    frame(19);
    EXPECT_FALSE(game_timer_running());
    EXPECT_EQ(main_state, 24);
    EXPECT_GE(boot_trace_find("movie_log Movie dimensions: 32x24\n"), 0);
    EXPECT_TRUE(movie_is_open());
    EXPECT_FALSE(movie_is_stopped());
    int frames = 0;
    // The limit keeps a movie that does not reach its end from hanging the test run.
    while (main_state == 24 && frames < 1000) {
        hub_main(&app);
        frames++;
    }
    // The first step shows the first frame again, the last one finds the end.
    EXPECT_EQ(frames, BOOT_MOVIE_FRAMES + 1);
    EXPECT_EQ(main_state, 19);
    EXPECT_EQ(movie_ended, 1);
    EXPECT_TRUE(movie_is_stopped());
    EXPECT_TRUE(movie_is_open());
    trace().clear();
    hub_main(&app);
    EXPECT_FALSE(movie_is_open());
    EXPECT_TRUE(trace().empty());
    EXPECT_EQ(main_state, 19);
}

// Opened with 1 as second argument, the movie does not end even after three times its length, so
// state 24 keeps waiting. Stopping it by hand is what lets the state finish.
TEST_F(Hub, ClosingMovieStateWaitsWhileTheMoviePlays) {
    ASSERT_TRUE(movie_open("/m.avi", 1));
    ASSERT_TRUE(AMStart());
    for (int i = 0; i < 3 * BOOT_MOVIE_FRAMES; i++)
        frame(24);
    EXPECT_EQ(movie_ended, 0);
    movie_stop();
    frame(24);
    EXPECT_EQ(movie_ended, 1);
    EXPECT_EQ(main_state, 19);
}

// The values in loc differ from one another, so a mix-up of its fields would show: 2 arrives in
// field_module_word, 3 in main_state and 300 in both map ids. The movie and prev_module are given
// values first so that their clearing can be seen.
TEST_F(Hub, ResumeRestoresTheLocationAndKeepsTheClockAndOptions) {
    saved_location loc = {2, 3, 300, 10, 20, 5, 1, 7, 8};
    gs_set_location(&loc);
    gs_set_play_seconds(99);
    gs_set_u8(GS_OPTION_A, 200);
    gs_set_u16(GS_OPTION_WORD, 0x0102);
    ASSERT_TRUE(movie_open("/m.avi", 0));
    prev_module = 5;
    frame(21);
    EXPECT_EQ(main_state, 3);
    EXPECT_EQ(current_map_id, 300);
    EXPECT_EQ(field_map_id_copy, 300);
    EXPECT_EQ(field_module_word, 2u);
    EXPECT_FALSE(movie_is_open());
    EXPECT_EQ(prev_module, 0);
    EXPECT_TRUE(game_timer_running());
    // Compared with "at least" because the timer is running again and may already have counted on.
    EXPECT_GE(gs_play_seconds(), 99u) << "a loaded game keeps its play time";
    EXPECT_EQ(gs_get_u8(GS_OPTION_A), 200);
    EXPECT_EQ(gs_get_u16(GS_OPTION_WORD), 0x0102);
}

// Disc, script variable and second party slot are first given values from a game in progress, so
// the test shows that state 22 resets them and does not merely find them at their defaults.
TEST_F(Hub, NewGameStartsOnMap116OnDiscOne) {
    gs_set_disc(3);
    script_bank_set_u8(2, 40, 9);
    set_party_slot_id(1, 4);
    frame(22);
    EXPECT_EQ(main_state, 1);
    EXPECT_EQ(current_map_id, 116);
    EXPECT_EQ(gs_disc(), 1);
    EXPECT_EQ(party_slot_id(0), 0);
    EXPECT_EQ(party_slot_id(1), 255);
    EXPECT_EQ(script_bank_get_u8(2, 40), 0);
    EXPECT_TRUE(game_timer_running());
    EXPECT_EQ(app.switch_pending, 0);
}

// The scene comes from the request's parameter, and the flags combine battle_options 2 with the
// pending 4 into 6. The pending flags are used up by this. The battle count rises in each of the
// three frames, even in the last, where no request is made.
TEST_F(Hub, BattleEntryFromTheFieldAsksForTheBattle) {
    prev_module = 1;
    field_request.battle_music = 9;
    field_request.parameter = 33;
    field_request.battle_options = 2;
    pending_battle_flags = 4;
    frame(23);
    EXPECT_EQ(battle_request.scene_id, 33);
    EXPECT_EQ(battle_request.flags, 6);
    EXPECT_EQ(pending_battle_flags, 0);
    EXPECT_EQ(gs_battle_count(), 1);

    // Without music only the request; with the no-set-up byte no request at all.
    trace().clear();
    app = app_record{};
    field_request.battle_music = 0;
    field_request.parameter = 34;
    frame(23);
    EXPECT_EQ(battle_request.scene_id, 34);
    trace().clear();
    app = app_record{};
    battle_music_off = 1;
    field_request.parameter = 50;
    frame(23);
    EXPECT_TRUE(trace().empty());
    EXPECT_EQ(battle_request.scene_id, 34);
    EXPECT_EQ(gs_battle_count(), 3);
}

// With prev_module 3 the request is read from wm_battle_word. The top bit becomes flag 4 and the
// low part is the scene, so 0x80000123 gives scene 0x123 with flags 4, and 0x45 gives flags 0.
TEST_F(Hub, BattleEntryFromTheWorldMapTakesItsBattleWord) {
    prev_module = 3;
    wm_battle_word = 0x80000123u;
    frame(23);
    EXPECT_EQ(battle_request.scene_id, 0x123);
    EXPECT_EQ(battle_request.flags, 4);
    app = app_record{};
    wm_battle_word = 0x45;
    frame(23);
    EXPECT_EQ(battle_request.scene_id, 0x45);
    EXPECT_EQ(battle_request.flags, 0);
}

// Reasons 5, 10 and 26 move to state 19, take the map from the saved location and clear the
// encounter counter. Reason 4 must leave the three values exactly as the loop set them.
TEST_F(Hub, EnterEndsPlayOnItsThreeReasons) {
    saved_location loc = {0, 1, 250, 0, 0, 0, 0, 0, 0};
    gs_set_location(&loc);
    for (uint8_t reason : {5, 10, 26, 4}) {
        SCOPED_TRACE(int(reason));
        main_state = 2;
        current_map_id = 0;
        field_encounter_counters[1] = 7;
        field_request.reason = reason;
        hub_enter(&app);
        bool ends = reason != 4;
        EXPECT_EQ(main_state, ends ? 19 : 2);
        EXPECT_EQ(current_map_id, ends ? 250 : 0);
        EXPECT_EQ(field_encounter_counters[1], ends ? 0 : 7);
    }
}

// The control key is remembered between messages: its key-down arms the shortcut, its key-up
// disarms it. The character Q alone, or another character with control held, must leave the state
// unchanged.
TEST_F(Hub, CtrlQEndsPlayAndOtherKeysDoNot) {
    main_state = 1;
    hub_keys(HOST_MSG_CHAR, 'q', 0, &app);
    EXPECT_EQ(main_state, 1);
    hub_keys(HOST_MSG_KEYDOWN, HOST_VK_CONTROL, 0, &app);
    hub_keys(HOST_MSG_CHAR, 'o', 0, &app);
    EXPECT_EQ(main_state, 1);
    EXPECT_TRUE(trace().empty());
    hub_keys(HOST_MSG_CHAR, 'q', 0, &app);
    EXPECT_EQ(main_state, 19);
    main_state = 1;
    hub_keys(HOST_MSG_KEYUP, HOST_VK_CONTROL, 0, &app);
    hub_keys(HOST_MSG_CHAR, 'q', 0, &app);
    EXPECT_EQ(main_state, 1);
}

// Shift is likewise remembered from its key-down, so two presses of F1 while it is held turn the
// toggle on and off again.
TEST_F(Hub, ShiftF1FlipsTheToggleAndF1AloneShowsAMessage) {
    main_record *main = main_record_get();
    std::string text = capture_debug([&] { hub_keys(HOST_MSG_KEYDOWN, HOST_VK_F1, 0, &app); });
    EXPECT_NE(text.find("KEYPRESS"), std::string::npos);
    EXPECT_NE(text.find("F1"), std::string::npos);
    EXPECT_EQ(main->word[MAIN_F1_TOGGLE], 0);
    hub_keys(HOST_MSG_KEYDOWN, HOST_VK_SHIFT, 0, &app);
    hub_keys(HOST_MSG_KEYDOWN, HOST_VK_F1, 0, &app);
    EXPECT_EQ(main->word[MAIN_F1_TOGGLE], 1);
    hub_keys(HOST_MSG_KEYDOWN, HOST_VK_F1, 0, &app);
    EXPECT_EQ(main->word[MAIN_F1_TOGGLE], 0);
    hub_keys(HOST_MSG_KEYUP, HOST_VK_SHIFT, 0, &app);
    EXPECT_EQ(main->word[MAIN_SHIFT_HELD], 0);
}

// The y position is in the upper 16 bits of the packed value and x in the lower 16.
TEST_F(Hub, MouseTakesThePackedPosition) {
    hub_mouse(HOST_MSG_MOUSEMOVE, 0, (200 << 16) | 300, &app);
    EXPECT_EQ(app.mouse_x, 300);
    EXPECT_EQ(app.mouse_y, 200);
}

// The activation line goes to standard error and the movie lines to the boot trace, so the test
// looks in two places.
TEST_F(Hub, DeactivationStopsAPlayingMovie) {
    ASSERT_TRUE(movie_open("/m.avi", 0));
    ASSERT_TRUE(AMStart());
    testing::internal::CaptureStderr();
    hub_activate(0, &app);
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("WM_ACTIVATEAPP \n"), std::string::npos);
    EXPECT_TRUE(movie_is_stopped());
    EXPECT_GE(boot_trace_find("movie_log Deactivating...\n"), 0);
    hub_activate(1, &app);
    EXPECT_GE(boot_trace_find("movie_log Activating...\n"), 0);
}

} // namespace
