// The menu module: pacing on a fake counter, the leave by state, the dispatch of the
// one-frame reasons, the fade quad, the layer pass's faces and the font conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "field/field.h"
#include "main/com.h"
#include "main/hub.h"
#include "menu/menu.h"
#include "menu/menu_fixture.h"
#include "menu/menu_module.h"
#include "wm/wm.h"

namespace {

using menu_test::driver_events;
using menu_test::menu_fixture;
using menu_test::quads;

// The fake counter, in cycles. Tests set it by hand to stand for time spent since the last frame,
// and a wait moves it on, so no test really sleeps.
uint64_t g_now;
// The target of each wait, in order. Its size tells whether a frame was held back, even when the
// counter alone would not show it.
std::vector<uint64_t> g_waits;
uint64_t fake_read(void) {
    return g_now;
}
// The argument is an absolute counter value, not a length of time, so the wait ends with the
// counter at exactly that value.
void fake_wait(uint64_t count) {
    g_waits.push_back(count);
    g_now = count;
}
const menu_clock FAKE_CLOCK = {fake_read, fake_wait};

class menu_module_test : public menu_fixture {
  protected:
    void SetUp() override {
        menu_fixture::SetUp();
        // A fatal failure in the base set-up returns only from that function, so without this
        // check the lines below would go on to use app.
        if (HasFatalFailure()) return;
        menu_set_clock(&FAKE_CLOCK);
        g_now = 0;
        g_waits.clear();
        // Chosen for a round period: the pacing test expects 1000 cycles a frame, which at 61000
        // cycles a second is 61 frames a second.
        app->cycles_per_second = 61000.0;
        main_state = MAIN_STATE_MENU;
        field_request.reason = REASON_NONE;
        battle_outcome = 0;
        world_map_active = 0;
        menu_leave_request = menu_results_done = menu_load_result = 0;
    }
    void TearDown() override {
        menu_set_clock(nullptr);
        // These are globals that outlive the test object, so they are put back for whichever test
        // runs next in the process.
        main_state = MAIN_STATE_NONE;
        prev_module = MAIN_STATE_NONE;
        world_map_active = 0;
        menu_leave_request = menu_results_done = menu_load_result = 0;
        menu_active = 0;
        menu_fixture::TearDown();
    }
    // The frame routine of the module about to take over. It is read only while a switch is
    // pending, so nullptr means that no switch was asked for.
    app_proc installed_frame(void) const {
        return app->switch_pending ? app->callbacks.pending_module.on_frame : nullptr;
    }
};

TEST_F(menu_module_test, pacing_waits_out_a_short_frame_and_not_a_long_one) {
    menu_module_init(app);
    EXPECT_DOUBLE_EQ(menu_frame_period, 1000.0);
    EXPECT_EQ(menu_active, 1);
    menu_module_main(app); // the first frame after the enter is not paced
    EXPECT_TRUE(g_waits.empty());
    // The frame before was at 0, so 400 is 600 cycles short of a period and the wait must aim at 0
    // + 1000.
    g_now = 400;
    menu_module_main(app);
    ASSERT_EQ(g_waits.size(), 1u);
    EXPECT_EQ(g_waits[0], 1000u);
    g_now = 1000 + 2500; // a slow frame
    menu_module_main(app);
    // The counter stands 2500 past the last wait's target, more than one period, so the list keeps
    // its single entry.
    EXPECT_EQ(g_waits.size(), 1u);
    g_now += 1000; // exactly one period: no wait either
    menu_module_main(app);
    EXPECT_EQ(g_waits.size(), 1u);
    menu_module_exit(app);
    EXPECT_EQ(menu_active, 0);
}

// The world map's frame as the program's entry registers it.
void world_map_frame(app_record *) {}

TEST_F(menu_module_test, leave_goes_where_the_state_says) {
    wm_module.frame = world_map_frame;
    // One row per way out. The middle columns are the globals the leave reads, the last three what
    // it must leave behind. The two load rows differ only in load_result: 1 goes to the new game,
    // 0 to the resume.
    const struct {
        const char *name;
        int16_t state;
        int32_t world_map, results_done, load_result;
        uint16_t return_state;
        int16_t next_state, next_prev;
        app_proc next_frame;
    } cases[] = {
        {"world map menu", MAIN_STATE_WORLD_MAP, 1, 0, 0, 1, MAIN_STATE_WORLD_MAP, -1,
         world_map_frame},
        {"results to world map", MAIN_STATE_RESULTS, 1, 1, 0, 3, MAIN_STATE_WORLD_MAP, -1,
         world_map_frame},
        {"results to field", MAIN_STATE_RESULTS, 0, 1, 0, 1, MAIN_STATE_FIELD, -1, hub_main},
        {"field menu", MAIN_STATE_MENU, 0, 0, 0, 1, MAIN_STATE_FIELD, MAIN_STATE_MENU, hub_main},
        {"load, new game", MAIN_STATE_LOAD_SCREEN, 0, 0, 1, 1, MAIN_STATE_NEW_GAME,
         MAIN_STATE_LOAD_SCREEN, hub_main},
        {"load, resume", MAIN_STATE_LOAD_SCREEN, 0, 0, 0, 1, MAIN_STATE_RESUME,
         MAIN_STATE_LOAD_SCREEN, hub_main},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must install its own switch; one left pending by the row before would let
        // installed_frame() report the wrong module.
        app->switch_pending = 0;
        main_state = c.state;
        // A value to recognise: rows whose next_prev is -1 expect prev_module to read the same
        // after the leave, while the field menu and load rows expect the state that was left.
        prev_module = -1;
        world_map_active = c.world_map;
        menu_results_done = c.results_done;
        menu_load_result = c.load_result;
        results_return_state = c.return_state;
        field_request.reason = REASON_NONE;
        field_request.status = REQUEST_PENDING;
        // With the request set, a single call of the main routine carries out the whole leave.
        menu_leave_request = 1;
        menu_module_main(app);
        EXPECT_EQ(main_state, c.next_state);
        EXPECT_EQ(prev_module, c.next_prev);
        EXPECT_EQ(installed_frame(), c.next_frame);
        // Of these rows only "field menu" expects the field's request to be marked done; the
        // others must leave it pending.
        EXPECT_EQ(field_request.status,
                  c.state == MAIN_STATE_MENU && !c.results_done ? REQUEST_DONE : REQUEST_PENDING);
        // All three flags are used up by the leave. One that stayed set would carry over into the
        // next visit to the menu.
        EXPECT_EQ(menu_leave_request, 0);
        EXPECT_EQ(menu_results_done, 0);
        EXPECT_EQ(menu_load_result, 0);
    }
    app->switch_pending = 0;
}

TEST_F(menu_module_test, one_frame_reasons_do_their_work_and_leave) {
    // The stash keeps the party and takes record 4's weapon; the restore gives it back.
    set_party_slot_id(0, 4);
    character_record(4)[CR_WEAPON] = 9;
    // The order matters, because the restore needs the stash made one step earlier. The weapon
    // byte goes 9, 9, 0, 9: untouched by the first reason, taken by the second, given back by the
    // third.
    const uint8_t reasons[] = {REASON_MENU_NONE, REASON_STASH_CHARACTER, REASON_UNSTASH_CHARACTER};
    const uint8_t weapon_after[] = {9, 0, 9};
    for (int32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(int(reasons[i]));
        // Cleared on each pass so that the 1 checked below comes from this dispatch and not from
        // the one before.
        menu_leave_request = 0;
        field_request.reason = reasons[i];
        field_request.parameter = 4;
        menu_dispatch_submode();
        EXPECT_EQ(menu_leave_request, 1);
        EXPECT_EQ(character_record(4)[CR_WEAPON], weapon_after[i]);
    }
    // Still the id put into slot 0 at the start: the restore gives the weapon back but does not
    // wipe the stashed party.
    EXPECT_EQ(game_state[GS_MEMBER_STASH], 4);
}

TEST_F(menu_module_test, reasons_without_a_sub_mode_do_nothing) {
    // Nor do they touch the menu's table (no clear, no render states made or freed) or COM.
    const menu_texture_table before = menu_textures;
    // Compared with its earlier value rather than with 0, so the test holds whether or not COM was
    // already initialised.
    const int32_t com = com_initialized();
    for (uint8_t reason : {10, 11, 12, 13, 15, 16, 17}) {
        field_request.reason = reason;
        menu_dispatch_submode();
        EXPECT_EQ(menu_leave_request, 0) << int(reason);
        // A comparison of the whole table byte by byte, so a change to any one entry fails without
        // the test having to name it.
        EXPECT_EQ(std::memcmp(&menu_textures, &before, sizeof before), 0) << int(reason);
        EXPECT_EQ(com_initialized(), com) << int(reason);
    }
}

TEST_F(menu_module_test, enter_chooses_the_clear_flag_by_the_reason) {
    const struct {
        int16_t state;
        uint8_t reason;
        // Where the enter must write the flag, before is the opposite of after. The main menu
        // appears with both 1 and 0 because it must keep whatever it finds.
        int32_t before, after;
    } cases[] = {
        {MAIN_STATE_MENU, REASON_NAME_ENTRY, 1, 0}, {MAIN_STATE_MENU, REASON_MENU_NONE, 1, 0},
        {MAIN_STATE_MENU, REASON_SHOP, 0, 1},       {MAIN_STATE_MENU, REASON_SAVE_SCREEN, 0, 1},
        {MAIN_STATE_MENU, REASON_MAIN_MENU, 1, 1},  {MAIN_STATE_MENU, REASON_MAIN_MENU, 0, 0},
        {MAIN_STATE_LOAD_SCREEN, 0, 0, 1},          {MAIN_STATE_RESULTS, 0, 0, 0},
    };
    for (const auto &c : cases) {
        main_state = c.state;
        field_request.reason = c.reason;
        menu_clear_flag = c.before;
        menu_module_init(app);
        EXPECT_EQ(menu_clear_flag, c.after) << c.state << " " << int(c.reason);
        EXPECT_EQ(menu_started, 0);
        // Pairs with the init above, so each case enters a menu that has been left.
        menu_module_exit(app);
    }
    EXPECT_EQ(menu_low_res, 0);
    EXPECT_EQ(menu_viewport(2), 640);
}

TEST_F(menu_module_test, fade_covers_the_viewport_in_black_with_its_alpha) {
    // The alpha ends up in the top byte over black, so 0x80 gives 0x80000000 at each corner.
    menu_draw_fade(0x80, 0.1f);
    auto q = quads(menu_textures.menu_fade_batch);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0].in_order);
    EXPECT_EQ(q[0].x0, 0.0f);
    EXPECT_EQ(q[0].y0, 0.0f);
    EXPECT_EQ(q[0].x1, 640.0f);
    EXPECT_EQ(q[0].y1, 480.0f);
    EXPECT_FLOAT_EQ(q[0].z, 0.1f);
    for (uint32_t colour : q[0].colour)
        EXPECT_EQ(colour, 0x80000000u);
}

TEST_F(menu_module_test, layer_pass_draws_nine_faces_only_when_asked) {
    // Queues faces 1 and 6, runs the layer pass and returns just the face submits. Both faces are
    // queued each time, so a missing one was held back by the pass itself.
    auto face_submits = [&] {
        driver_events().clear();
        menu_draw_face(0, 0, 1, 0.5f);
        menu_draw_face(0, 0, 6, 0.5f);
        menu_present_layers();
        std::vector<std::string> faces;
        for (const std::string &e : driver_events())
            if (e.rfind("submit face", 0) == 0) faces.push_back(e);
        return faces;
    };
    EXPECT_EQ(face_submits(), std::vector<std::string>{"submit face 1"});
    next_frame();
    menu_all_faces_flag = 1;
    EXPECT_EQ(face_submits(), (std::vector<std::string>{"submit face 1", "submit face 6"}));
    // The fixture class above does not reset this flag, so the test does it itself.
    menu_all_faces_flag = 0;
}

TEST_F(menu_module_test, layer_pass_draws_opaque_batches_and_faces_before_the_blended_ones) {
    driver_events().clear();
    menu_draw_face(0, 0, 1, 0.5f);
    menu_draw_fade(0x80, 0.1f);
    menu_present_layers();
    // Only pass changes and submits are kept, since their relative order is what is tested; other
    // driver events would make the list depend on unrelated state.
    std::vector<std::string> events;
    for (const std::string &e : driver_events())
        if (e.rfind("pass", 0) == 0 || e.rfind("submit", 0) == 0) events.push_back(e);
    // The opaque pass is selected again after the rectangles' render group.
    const std::vector<std::string> expected = {"pass 0", "pass 0", "submit face 1", "pass 1",
                                               "submit menu_fade_batch"};
    EXPECT_EQ(events, expected);
    // The stand-alone screens' face drawing is an opaque pass of its own.
    driver_events().clear();
    // Here the event list is compared unfiltered, so an extra pass change or filter call would
    // fail too.
    menu_draw_face(0, 0, 6, 0.5f);
    menu_draw_faces();
    EXPECT_EQ(driver_events(), (std::vector<std::string>{"pass 0", "filter off", "submit face 6"}));
}

TEST(menu_font_code, converts_plain_text_and_always_ends_it) {
    uint8_t out[8];
    // Filled with a byte that is neither a terminator nor an expected code, so the 0xFF found
    // below must have been written by the call, even for empty text.
    std::fill(std::begin(out), std::end(out), 0xAA);
    ascii_to_font_code(out, "");
    EXPECT_EQ(out[0], 0xFF);
    ascii_to_font_code(out, "A0 a~");
    // Each code is the ASCII value less 0x20: 'A' 0x41 gives 0x21, '0' 0x30 gives 0x10, the space
    // 0x00 and '~' 0x7E gives 0x5E. The 0xFF ends the text.
    const uint8_t expected[] = {0x21, 0x10, 0x00, 0x41, 0x5E, 0xFF};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), out));
}

} // namespace
