// The magic screen's casting arithmetic, the limit levels and their loading, the status
// screen's gauge colours and pages, the configuration's clamps and colour write-back,
// and the key mapping driven by scripted events.
#include <gtest/gtest.h>

#include "input/input_support.h"
#include "input/pad.h"
#include "menu/screens/config_screen.h"
#include "menu/screens/limit_screen.h"
#include "menu/screens/magic_screen.h"
#include "menu/screens/member_fixture.h"
#include "menu/screens/placeholder_screen.h"
#include "menu/screens/status_screen.h"
#include "support/capture.h"

using namespace screens_test;

namespace {

// Adds a caster with a known power to the member fixture, so each healed amount can be worked out
// by hand.
class magic_test : public member_fixture {
  protected:
    void SetUp() override {
        member_fixture::SetUp();
        if (HasFatalFailure()) return;
        magic_screen_init(0);
        // Caster in slot 0: level 10, third derived value 5, so power 6 x 15 = 90.
        party_runtime[0].derived[2] = 5;
        spell(0, 0, 4, 1);
    }
    // Overwrites one ability entry of slot 0, so a test can change the spell's id or cost without
    // touching the rest of the set-up.
    void spell(int32_t entry, uint8_t id, uint8_t cost, uint8_t first_count) {
        party_runtime[0].abilities[entry] = {id, cost, first_count, 0, 0, 0, 0, 0};
    }
};

TEST_F(magic_test, restoring_spells_heal_by_the_power_and_pay_their_cost) {
    EXPECT_EQ(magic_power(0), 90);
    // One cast by slot 0: the HP of both members before it, the expected return value and the HP
    // after it. A result of 1 means that the spell worked, 0 that it changed nothing.
    struct cast {
        uint8_t id;
        int32_t all;
        int16_t hp0, hp1;
        int32_t result;
        int16_t after0, after1;
    };
    // Spell 0 on one target heals 90 + 110 = 200, so 10 HP would become 210 and stops at the
    // maximum of 200. On the party the sum is 180 + 220 = 400, and a third of it, 133, goes to
    // each member: 10 becomes 143. Spells 7 and 8 work only on members at 0 HP.
    const cast cases[] = {
        {0, 0, 10, 10, 1, 210 > 200 ? 200 : 210, 10}, // 90 + 110, clamped
        {1, 0, 200, 10, 0, 200, 10},                  // target full
        {0, 1, 10, 10, 1, 10 + (180 + 220) / 3, 10 + (180 + 220) / 3},
        {0, 1, 200, 200, 0, 200, 200}, // nobody hurt
        {7, 0, 0, 10, 1, 50, 10},      // maximum / 4
        {7, 1, 0, 0, 1, 25, 25},       // maximum / 8 each
        {7, 1, 5, 5, 0, 5, 5},         // nobody down
        {8, 0, 5, 5, 0, 5, 5},         // alive
        {8, 1, 0, 5, 1, 200, 5},       // 5000, clamped; the living untouched
    };
    for (const cast &c : cases) {
        spell(0, c.id, 4, 1);
        // HP and MP are both written again for each case, so no cast builds on the one before.
        put_runtime(0, c.hp0, 200, 20, 50);
        put_runtime(1, c.hp1, 200, 20, 50);
        EXPECT_EQ(magic_cast(0, 0, 0, c.all), c.result) << int(c.id) << " all " << c.all;
        EXPECT_EQ(party_runtime[0].current_hp, c.after0) << int(c.id) << " all " << c.all;
        EXPECT_EQ(party_runtime[1].current_hp, c.after1) << int(c.id) << " all " << c.all;
        // The cost of 4 is taken once, even when two members are healed, and not at all when the
        // spell had nothing to do.
        EXPECT_EQ(party_runtime[0].current_mp, c.result == 1 ? 16 : 20) << int(c.id);
    }
}

TEST_F(magic_test, missing_mp_and_the_free_caster) {
    // A cost of 30 against 20 MP: the cast is refused and a popup comes up.
    spell(0, 2, 30, 0);
    put_runtime(0, 10, 200, 20, 50);
    EXPECT_EQ(magic_cast(0, 0, 0, 0), 0);
    EXPECT_NE(menu_popup_state(), 0);
    // Clears the refusal's popup, so it is not still up when the next cast is tried.
    menu_popup_state_byte = 0;
    set_party_slot_id(0, 10); // record 7
    put_character(7, 10, 10, 200, 40, 50);
    // 40 MP would cover the cost of 30, so the unchanged 40 below shows that this caster pays
    // nothing, and not merely that the cast was possible.
    put_runtime(0, 10, 200, 40, 50);
    EXPECT_EQ(magic_cast(0, 0, 0, 0), 1);
    EXPECT_EQ(party_runtime[0].current_mp, 40);
    // The spell without a party-wide form does nothing for the party.
    spell(0, 51, 1, 1);
    // -1 sets a spell that can't be cast on the party apart from 0, a cast that was refused or had
    // no effect.
    EXPECT_EQ(magic_cast(0, 0, 0, 1), -1);
}

TEST_F(magic_test, locked_kinds_dead_casters_and_the_all_target_toggle) {
    press(magic_screen_main, MENU_PAD_CONFIRM); // magic: always open
    EXPECT_EQ(magic_screen.state, MAGIC_STATE_MAGIC);
    press(magic_screen_main, MENU_PAD_CANCEL);
    // Row 1, the summons, is refused with sound 3 until the orb flag is set. The same confirm then
    // opens it.
    magic_screen.nav[0].row = 1;
    sounds().clear();
    press(magic_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(sounds(), std::vector<int32_t>{3});
    gs_set_orb_flags(1);
    press(magic_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(magic_screen.state, MAGIC_STATE_SUMMONS);
    press(magic_screen_main, MENU_PAD_CANCEL);
    magic_screen.nav[0].row = 0;
    press(magic_screen_main, MENU_PAD_CONFIRM);
    // At 0 HP the caster can still browse the list, but confirming a spell must not lead on to the
    // choice of target.
    put_runtime(0, 0, 200, 20, 50);
    press(magic_screen_main, MENU_PAD_CONFIRM); // a caster with 0 HP
    EXPECT_EQ(magic_screen.state, MAGIC_STATE_MAGIC);
    put_runtime(0, 10, 200, 20, 50);
    press(magic_screen_main, MENU_PAD_CONFIRM);
    ASSERT_EQ(magic_screen.state, MAGIC_STATE_CAST);
    press(magic_screen_main, MENU_PAD_RIGHT);
    EXPECT_EQ(magic_screen.all_targets, 1);
    // With value1 at zero the toggle is off: Right leaves all_targets at 1 where it would
    // otherwise have gone back to 0.
    party_runtime[0].abilities[0].value1 = 0;
    press(magic_screen_main, MENU_PAD_RIGHT);
    EXPECT_EQ(magic_screen.all_targets, 1);
}

// Gives the first byte of each limit record its own index, so a loaded copy shows which record it
// came from.
class limit_test : public member_fixture {
  protected:
    void SetUp() override {
        member_fixture::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t id = 0; id < LIMIT_RECORD_COUNT; id++)
            limit_record_table[id][0] = uint8_t(id);
        limit_screen_init(0);
    }
};

TEST_F(limit_test, setting_a_level_empties_the_gauge_and_loads_its_limits) {
    uint8_t *rec = character_record(0);
    // Each level has three bits, lowest first: 0x0009 sets bit 0 (level 1) and bit 3 (level 2).
    put_le16(rec + CR_LEARNED_LIMITS, 0x0009); // level 1 limit 0, level 2 limit 0
    rec[CR_LIMIT_GAUGE] = 200;
    press(limit_screen_main, MENU_PAD_CONFIRM); // set
    ASSERT_EQ(limit_screen.state, LIMIT_STATE_SET);
    limit_screen.nav[0].column = 1; // level 2
    press(limit_screen_main, MENU_PAD_CONFIRM);
    ASSERT_EQ(limit_screen.state, LIMIT_STATE_QUESTION);
    // Because the question starts on no, a second confirm pressed too quickly leaves both the
    // gauge and the level as they were.
    EXPECT_EQ(limit_screen.nav[4].row, 1); // starts on no
    press(limit_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(limit_screen.state, LIMIT_STATE_SET);
    EXPECT_EQ(rec[CR_LIMIT_GAUGE], 200);
    // Asks the question again, this time moving to yes before confirming.
    press(limit_screen_main, MENU_PAD_CONFIRM);
    limit_screen.nav[4].row = 0;
    press(limit_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(rec[CR_LIMIT_GAUGE], 0);
    EXPECT_EQ(rec[CR_LIMIT_LEVEL], 2);
    const uint8_t *t = party_runtime[0].special_tables;
    // Level 2 has ids 3 to 5. The checks read the first and third id and the first byte of the
    // second record, which is 4 because of the numbering done in SetUp. Entries are loaded whether
    // or not the limit has been learned.
    EXPECT_EQ(t[LIMIT_TABLE_IDS], 3);
    EXPECT_EQ(t[LIMIT_TABLE_IDS + 2], 5);
    EXPECT_EQ(t[LIMIT_TABLE_RECORDS + LIMIT_RECORD_SIZE], 4);
    // Level 3 has nothing learned: neither set nor checked.
    menu_popup_state_byte = 0;
    limit_screen.state = LIMIT_STATE_SET;
    limit_screen.nav[0] = {0, 1, 2, 2, 0, 0, 2, 2, 0, 0, 1, 1, 0, 0};
    sounds().clear();
    press(limit_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(sounds(), std::vector<int32_t>{3});
    // The level is counted from zero here, unlike the saved level: 1 asks for level 2, where
    // 0x0009 has only bit 3.
    EXPECT_EQ(limit_level_count(0, 1), 1);
    put_le16(rec + CR_LEARNED_LIMITS, 0x0003);
    // 0x0003 sets two of level 1's three bits.
    EXPECT_EQ(limit_level_count(0, 0), 2);
}

TEST_F(limit_test, saved_levels_outside_one_to_four_and_bad_ids_load_nothing) {
    uint8_t *t = party_runtime[0].special_tables;
    // A marker value: bytes that still read 0xAA were not written by the load.
    memset(t, 0xAA, 92);
    // Just below the range, just above it, and the largest byte. Any of them used as an index
    // would read outside the four levels.
    for (uint8_t bad : {0, 5, 255}) {
        character_record(0)[CR_LIMIT_LEVEL] = bad;
        character_record(1)[CR_LIMIT_LEVEL] = 1;
        const std::string text = capture_debug([] { party_fill_special_tables(); });
        EXPECT_NE(text.find("LIMIT LEVEL"), std::string::npos) << int(bad);
        EXPECT_EQ(t[0], 0xAA) << int(bad);
        // Member 1 has a valid level and must still be loaded: a bad level skips its own member
        // and does not end the loop.
        EXPECT_EQ(party_runtime[1].special_tables[0], 10);
    }
    // An id past the record table is refused slot by slot.
    battle_module.get_member_stat_byte = [](int32_t, int32_t k) { return k == 1 ? 200 : -5; };
    // The level is valid again, so the load goes ahead, but the hook now answers with 200 or -5,
    // one past the table's end and one below its start.
    character_record(0)[CR_LIMIT_LEVEL] = 1;
    party_fill_special_tables();
    // 0xFF marks an entry that was refused, while the 0xAA above meant that the load had not run.
    EXPECT_EQ(t[0], 0xFF);
    EXPECT_EQ(t[1], 0xFF);
}

class status_test : public member_fixture {};

// The arguments are the gauge, the flags and the frame. When the gauge is full, frames 0 and 1
// share a colour, frame 2 has another, and frame 16 is back at the first. Below full the flags
// choose: 0x30 carries both bits and gives the colour of 0x10.
TEST_F(status_test, the_gauge_colour_cycles_when_full_and_bit_0x10_wins) {
    EXPECT_EQ(status_gauge_colour(255, 0, 0), 0x90000080u);
    EXPECT_EQ(status_gauge_colour(255, 0, 1), 0x90000080u);
    EXPECT_EQ(status_gauge_colour(255, 0, 2), 0x90800080u);
    EXPECT_EQ(status_gauge_colour(255, 0, 15), 0x90008080u);
    EXPECT_EQ(status_gauge_colour(255, 0, 16), 0x90000080u);
    EXPECT_EQ(status_gauge_colour(100, 0x30, 0), 0x90000080u);
    EXPECT_EQ(status_gauge_colour(100, 0x20, 0), 0x90800000u);
    EXPECT_EQ(status_gauge_colour(100, 0, 0), 0x80802050u);
}

// Confirm steps through three pages, 0 to 2, and then starts over. Page down changes the member
// only, skipping empty slots.
TEST_F(status_test, pages_cycle_and_survive_a_change_of_member) {
    status_screen_init(0);
    press(status_screen_main, MENU_PAD_CONFIRM);
    press(status_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(status_screen.page, 2);
    press(status_screen_main, MENU_PAD_PAGE_DOWN);
    EXPECT_EQ(status_screen.slot, 1);
    EXPECT_EQ(status_screen.page, 2);
    press(status_screen_main, MENU_PAD_PAGE_DOWN); // slot 2 is empty: back to 0
    EXPECT_EQ(status_screen.slot, 0);
    press(status_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(status_screen.page, 0);
}

// Starts with an empty option word, so the option rows read 0 until a test changes them. It is
// cleared before the screen's init.
class config_test : public member_fixture {
  protected:
    void SetUp() override {
        member_fixture::SetUp();
        if (HasFatalFailure()) return;
        gs_set_u16(GS_OPTION_WORD, 0);
        config_screen_init(0);
    }
    // Pressed buttons count as held too, as on a real pad. Passing only held bits gives the steady
    // push that the sliders and colour components react to.
    void frame(uint32_t pressed, uint32_t held = 0, int32_t f = 4) {
        pad_set_held_pressed(pressed | held, pressed);
        config_screen_main(f);
        pad_set_held_pressed(0, 0);
    }
};

TEST_F(config_test, rows_wrap_and_values_stay_in_their_ranges) {
    frame(MENU_PAD_UP);
    EXPECT_EQ(config_screen.row, 9);
    frame(MENU_PAD_DOWN);
    EXPECT_EQ(config_screen.row, 0);
    struct range {
        int32_t row, last;
    };
    // Each row with its highest value. Eight presses are more than any of these ranges needs, so
    // the extra ones show that the value stops at the end and does not wrap.
    for (const range r : {range{3, 1}, range{4, 2}, range{8, 1}, range{9, 5}}) {
        config_screen.row = r.row;
        for (int32_t i = 0; i < 8; i++)
            frame(MENU_PAD_RIGHT);
        EXPECT_EQ(config_row_value(r.row), r.last) << "row " << r.row;
        for (int32_t i = 0; i < 8; i++)
            frame(MENU_PAD_LEFT);
        EXPECT_EQ(config_row_value(r.row), 0) << "row " << r.row;
    }
    // Lowering the rows again has to leave no stray bit behind in the word.
    EXPECT_EQ(gs_get_u16(GS_OPTION_WORD), 0);
    // Row 2 only lowers.
    gs_set_u16(GS_OPTION_WORD, 0x8);
    config_screen.row = 2;
    frame(MENU_PAD_RIGHT);
    // 0x8 reads as 2 in this row, so its value starts at bit 2. Right leaves it alone, and the
    // three presses of Left below give 1, 0 and 0.
    EXPECT_EQ(config_row_value(2), 2);
    frame(MENU_PAD_LEFT);
    frame(MENU_PAD_LEFT);
    frame(MENU_PAD_LEFT);
    EXPECT_EQ(config_row_value(2), 0);
    // Sliders move while held and stop at their ends.
    gs_set_u8(GS_MESSAGE_SPEED, 253);
    config_screen.row = 7;
    for (int32_t i = 0; i < 5; i++)
        frame(0, MENU_PAD_RIGHT);
    EXPECT_EQ(gs_get_u8(GS_MESSAGE_SPEED), 255);
    gs_set_u8(GS_OPTION_A, 1);
    config_screen.row = 5;
    for (int32_t i = 0; i < 3; i++)
        frame(0, MENU_PAD_LEFT);
    EXPECT_EQ(gs_get_u8(GS_OPTION_A), 0);
}

TEST_F(config_test, leaving_the_colour_editor_keeps_the_colours) {
    menu_window_colours_set(0x80005800, 0x80000080, 0x80000050, 0x80000020);
    // Run again because the colours were changed after SetUp had already started the screen.
    config_screen_init(0);
    frame(MENU_PAD_CONFIRM); // row 0: the editor
    ASSERT_EQ(config_screen.mode, CONFIG_MODE_CORNER);
    frame(MENU_PAD_RIGHT); // the top-right corner
    EXPECT_EQ(config_corner(), 2);
    frame(MENU_PAD_CONFIRM);
    ASSERT_EQ(config_screen.mode, CONFIG_MODE_COMPONENT);
    // One step for each held frame. Red is bits 16 to 23, so 0x80000050 becomes 0x80030050.
    for (int32_t i = 0; i < 3; i++)
        frame(0, MENU_PAD_RIGHT); // red + 3
    frame(MENU_PAD_CANCEL);
    EXPECT_EQ(config_screen.mode, CONFIG_MODE_CORNER);
    EXPECT_EQ(window_colours[2], 0x80000050u); // not yet written back
    // The edit lives in the editor until this second cancel, which leaves the corner choice and
    // writes the colours back.
    frame(MENU_PAD_CANCEL);
    EXPECT_EQ(config_screen.mode, CONFIG_MODE_ROWS);
    EXPECT_EQ(window_colours[2], 0x80030050u);
    EXPECT_EQ(window_colours[0], 0x80005800u);
}

TEST_F(config_test, key_mapping_binds_only_known_codes_and_writes_back_on_escape) {
    input_test::reset_host_input();
    app_record app{};
    app.width = 640;
    app.height = 480;
    pad_init(&app);
    pad_default_bindings();
    config_screen.mode = CONFIG_MODE_KEYMAP;
    keymap_screen_start();
    uint32_t before[3][25];
    // Kept to show that the pad's own bindings stay as they were while the screen edits its copy.
    pad_bindings_get(before);
    // Wait for an input on row 1 (cancel), column 0.
    keymap_screen.nav.row = 1;
    frame(1u << 21);
    ASSERT_EQ(keymap_screen.mode, 1);
    // The sleep key's scan code 0xDF is no key of the table (it would read as the first
    // mouse button): it is passed over and the next key is taken.
    host_input_feed_key(282, 1);
    // Both keys arrive before a single frame, so that frame has to skip the unknown one and go on
    // to the next instead of stopping at it.
    host_input_feed_key(input_test::KEY_Q, 1);
    frame(0);
    EXPECT_EQ(keymap_screen.mode, 0);
    // Row 1 is stored at index 6 of the bindings, and 0x10 is the code of Q.
    EXPECT_EQ(keymap_screen.bindings[0][6], 0x10u);
    EXPECT_EQ(keymap_screen.changed, 1);
    uint32_t now[3][25];
    pad_bindings_get(now);
    EXPECT_EQ(now[0][6], before[0][6]); // the copy only
    frame(1u << 16);                    // escape
    EXPECT_EQ(config_screen.mode, CONFIG_MODE_ROWS);
    pad_bindings_get(now);
    EXPECT_EQ(now[0][6], 0x10u);
    EXPECT_STREQ(keymap_key_name(0x10), "KEY_Q");
    // Codes without a key read as NONE, among them 222, which lies just below 0xDF (223).
    EXPECT_STREQ(keymap_key_name(222), "NONE");
    EXPECT_STREQ(keymap_key_name(244), "JOY_B10");
    EXPECT_STREQ(keymap_key_name(0x54), "NONE");
    // The bindings belong to the pad and not to the fixture, so the changed one is put back before
    // shutting down.
    pad_default_bindings();
    pad_shutdown();
}

// Glyphs of the key mapping's title line, the batches emptied for the next frame.
int32_t keymap_title_glyphs(void) {
    // The title is told from the rest by height and depth. Each comparison yields 0 or 1, so a
    // quad counts once when both hold.
    int32_t n = 0;
    for (prim_batch *b : {menu_textures.font_page_a, menu_textures.font_page_b}) {
        for (const recorded_quad &q : quads(b))
            n += q.y0 < 51 && q.z > 0.1f;
        menu_batch_empty(b);
    }
    return n;
}

TEST_F(config_test, key_mapping_titles_are_menu_texts_and_the_key_repeat_stays_on) {
    pad_set_repeat(200, 50);
    config_screen.mode = CONFIG_MODE_KEYMAP;
    keymap_screen_start();
    // Fixed text i is i + 1 glyphs long: the prompts alternate every 128 frames.
    frame(0);
    EXPECT_EQ(keymap_title_glyphs(), MENU_TEXT_KEYMAP_PROMPT_FIRST + 1);
    for (int32_t f = 0; f < 127; f++)
        frame(0);
    // Called only to empty the batches: the glyphs of the last 127 frames would otherwise be added
    // to the next count.
    keymap_title_glyphs();
    // The 129th frame, the first one that shows the second prompt.
    frame(0);
    EXPECT_EQ(keymap_title_glyphs(), MENU_TEXT_KEYMAP_PROMPT_FIRST + 2);
    // Waiting for an input: the request; the reset keeps the repeat the menu set.
    frame(1u << 21);
    ASSERT_EQ(keymap_screen.mode, 1);
    keymap_title_glyphs();
    frame(0);
    EXPECT_EQ(keymap_title_glyphs(), MENU_TEXT_KEYMAP_WAITING + 1);
    uint32_t delay = 0, interval = 0;
    pad_get_repeat(&delay, &interval);
    EXPECT_EQ(delay, 200u);
    EXPECT_EQ(interval, 50u);
}

TEST_F(config_test, the_placeholder_ignores_confirm_and_wraps_its_rows) {
    placeholder_screen_init(0);
    press(placeholder_screen_main, MENU_PAD_UP);
    // Up from row 0 lands on 2, so there are three rows.
    EXPECT_EQ(placeholder_screen.nav[0].row, 2);
    press(placeholder_screen_main, MENU_PAD_CONFIRM);
    // Confirm leaves the screen open and only cancel starts the way out.
    EXPECT_EQ(menu_transition, MENU_TRANSITION_SCREEN);
    press(placeholder_screen_main, MENU_PAD_CANCEL);
    EXPECT_EQ(menu_transition, MENU_TRANSITION_CLOSE_OUT);
}

} // namespace
