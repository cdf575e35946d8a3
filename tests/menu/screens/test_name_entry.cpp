// The name entry's edit rules: insert and delete at the name's end, the glyph past the
// last place, and the numbers above 9; a named character joining, the default records
// and the keyboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "bytes/bytes.h"
#include "graphics/directx.h"
#include "input/input_support.h"
#include "input/pad.h"
#include "menu/game_state.h"
#include "menu/menu_module.h"
#include "menu/screens/name_entry_screen.h"
#include "menu/screens/screens_fixture.h"

namespace {

// Reads the name buffer as letters, code 0 as A, 1 as B and so on. The letters only label the
// codes and are not what the font draws. Reading stops at the 0xFF end mark or after 15 places.
std::string glyphs(void) {
    std::string out;
    for (int32_t i = 0; i < 15 && name_entry.name_buffer[i] != 0xFF; i++)
        out += char('A' + name_entry.name_buffer[i]);
    return out;
}

// The third value is the index of the last place, not a count: 8 allows nine glyphs and 5 allows
// six.
void empty_name(int32_t max) {
    memset(name_entry.name_buffer, 0xFF, sizeof name_entry.name_buffer);
    name_entry.name_length = 0;
    name_entry.name_max = max;
}

TEST(name_entry, a_character_name_takes_nine_glyphs_and_a_tenth_replaces_the_ninth) {
    empty_name(8);
    for (uint8_t g = 0; g < 10; g++)
        name_entry_insert(g);
    EXPECT_EQ(glyphs(), "ABCDEFGHJ");
    // The length stops at the maximum, so names of eight and of nine glyphs both have length 8.
    // Delete therefore has to look at the last place first, and that is why the length stays at 8
    // after the first delete.
    EXPECT_EQ(name_entry.name_length, 8);
    name_entry_delete();
    EXPECT_EQ(glyphs(), "ABCDEFGH") << "the ninth goes first";
    EXPECT_EQ(name_entry.name_length, 8);
    name_entry_delete();
    EXPECT_EQ(glyphs(), "ABCDEFG");
    EXPECT_EQ(name_entry.name_length, 7);
    // Two more deletes than the seven glyphs that are left.
    for (int i = 0; i < 9; i++)
        name_entry_delete();
    EXPECT_EQ(glyphs(), "");
    EXPECT_EQ(name_entry.name_length, 0) << "an empty name stays empty";
}

TEST(name_entry, the_extra_name_takes_six) {
    empty_name(5);
    for (uint8_t g = 0; g < 8; g++)
        name_entry_insert(g);
    // After A to F, both G and H go into the sixth place, and the later one stays.
    EXPECT_EQ(glyphs(), "ABCDEH");
}

TEST(name_entry, numbers_above_9_name_the_extra_thing) {
    game_state_clear();
    // 0xFF throughout makes the extra name empty, so starting on number 9 finds an end mark at
    // once.
    memset(game_state + GS_EXTRA_NAME, 0xFF, EXTRA_NAME_SIZE);
    const uint8_t name[] = {1, 2, 3, 0xFF};
    memcpy(character_record(4) + CR_NAME, name, sizeof name);
    const struct {
        int32_t argument, number, max;
    } cases[] = {{4, 4, 8}, {9, 9, 5}, {10, 9, 5}, {99, 9, 5}, {100, 9, 5}, {-3, 0, 8}};
    // Anything above 9 becomes 9 and anything negative becomes 0, so the number can serve as an
    // index. Only 9 gets the shorter maximum.
    for (const auto &c : cases) {
        name_entry_start(c.argument);
        EXPECT_EQ(name_entry.name_number, c.number) << c.argument;
        EXPECT_EQ(name_entry.name_max, c.max) << c.argument;
    }
    name_entry_start(4);
    EXPECT_EQ(glyphs(), "BCD") << "the name it had";
    EXPECT_EQ(name_entry.name_length, 3);
}

} // namespace

// The whole screen, frame by frame: a character named through the end command, and the
// keyboard's keys moving the grid's cursor.
namespace {

using namespace screens_test;

// The hook is a plain function pointer and can't capture the fixture, so the records it was given
// are collected in a global, which SetUp empties.
std::vector<uint8_t *> g_joined;
// Stands in for the battle module's hook. Its level and maxima differ from those the tests write,
// so a record shows whether the hook has run.
void record_joining(uint8_t *record) {
    g_joined.push_back(record);
    record[CR_LEVEL] = 42;
    cr_set_i16(CR_BASE_MAX_HP, 900, record);
    cr_set_i16(CR_BASE_MAX_MP, 90, record);
}

// Runs the whole screen with the joining hook replaced. The hook belongs to a shared module, so
// the old one is kept and put back in TearDown, or later tests would call this one.
class name_entry_run : public pad_screens_fixture {
  protected:
    void (*saved_joining)(uint8_t *) = nullptr;
    void SetUp() override {
        pad_screens_fixture::SetUp();
        if (HasFatalFailure()) return;
        saved_joining = battle_module.init_joining_member;
        battle_module.init_joining_member = record_joining;
        g_joined.clear();
        menu_leave_request = 0;
    }
    void TearDown() override {
        battle_module.init_joining_member = saved_joining;
        pad_screens_fixture::TearDown();
    }
    void frame(uint32_t pressed = 0) {
        pad_set_repeat(200, 0);
        pad_set_held_pressed(pressed, pressed);
        name_entry_screen_run(current);
        pad_set_held_pressed(0, 0);
    }
    // Opens the screen, waits for the fade, ends the entry and waits for the fade-out.
    void name(int32_t number) {
        // frame() passes this number to the screen on each frame, so it must be set before the
        // first one.
        current = number;
        for (int i = 0; i < 30; i++)
            frame();
        frame(0x0800); // start: the end command
        frame(MENU_PAD_CONFIRM);
        // Ends as soon as the screen asks to leave. A screen that never does fails the assertion
        // below instead of looping for ever.
        for (int i = 0; i < 30 && !menu_leave_request; i++)
            frame();
        ASSERT_EQ(menu_leave_request, 1);
    }
    int32_t current = 0;
};

TEST_F(name_entry_run, characters_1_to_8_join_with_their_level_and_full_hp_and_mp) {
    // Both records start at level 7 with 10 HP, so a change made by joining is easy to see.
    for (int32_t r : {0, 3}) {
        put_character(r, 7, 10, 500, 5, 50);
        cr_set_i16(CR_BASE_MAX_HP, 400, character_record(r));
    }
    name(0);
    EXPECT_TRUE(g_joined.empty()) << "the first character only takes its name";
    EXPECT_EQ(character_record(0)[CR_LEVEL], 7);
    EXPECT_EQ(cr_i16(CR_CURRENT_HP, character_record(0)), 10);

    // Still 1 from the first name. Left set, it would end the second fade-out loop before its
    // first frame.
    menu_leave_request = 0;
    name(3);
    ASSERT_EQ(g_joined, std::vector<uint8_t *>{character_record(3)});
    EXPECT_EQ(character_record(3)[CR_LEVEL], 42);
    // 900 is the maximum written by the hook, not the 400 set above, so HP and MP are filled up
    // after the hook has run.
    EXPECT_EQ(cr_i16(CR_CURRENT_HP, character_record(3)), 900);
    EXPECT_EQ(cr_i16(CR_CURRENT_MP, character_record(3)), 90);
    EXPECT_EQ(character_record(3)[CR_NAME], 0x33) << "its name kept";
}

TEST_F(name_entry_run, naming_6_or_7_first_resets_the_whole_record) {
    for (int32_t r : {6, 7}) {
        // A filler pattern: any field that the reset missed would still read 0x5A.
        memset(character_record(r), 0x5A, CHARACTER_RECORD_SIZE);
        name_entry_start(r);
        const uint8_t *rec = character_record(r);
        EXPECT_EQ(rec[CR_ID], r);
        EXPECT_EQ(rec[CR_LEVEL], 1);
        EXPECT_EQ(rec[CR_ACCESSORY], 0xFF);
        EXPECT_EQ(cr_orb_word(15, rec), 0xFFFFFFFFu);
        EXPECT_EQ(le32(rec + CR_EXPERIENCE), 0u);
        uint8_t name[8];
        ascii_to_font_code(name, r == 6 ? "Vale" : "Orin");
        // Five bytes: four letters and the end mark.
        EXPECT_EQ(memcmp(name_entry.name_buffer, name, 5), 0) << "the default record's name";
    }
    memset(character_record(5), 0x5A, CHARACTER_RECORD_SIZE);
    name_entry_start(5);
    EXPECT_EQ(character_record(5)[CR_LEVEL], 0x5A) << "others keep theirs";
}

TEST_F(name_entry_run, keys_move_the_cursor_to_their_glyph_and_space_inserts_a_blank) {
    name_entry_start(0);
    memset(name_entry.name_buffer, 0xFF, sizeof name_entry.name_buffer);
    name_entry.name_length = 0;
    // The cursor position expected after each key. The cases run in order and share one cursor, so
    // a key that does nothing is expected to stay where the one before it left off: 7, 5 from the
    // semicolon on.
    struct key_case {
        int key;
        bool shift;
        int32_t column, row;
    } cases[] = {
        {4, false, 0, 3},  // a
        {29, false, 5, 5}, // z
        {4, true, 0, 0},   // A
        {29, true, 5, 2},  // Z
        {31, false, 2, 6}, // 2
        {31, true, 2, 6},  // no shifted form
        {46, true, 8, 5},  // = with shift: its own place
        {51, true, 7, 5},  // ; with shift: its own place
        {46, false, 7, 5}, // = alone: nothing
        {40, false, 7, 5}, // enter: not a glyph key
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.shift ? " with shift" : ""));
        // Shift goes down before the update and is released only after the key has been read, so
        // it is held during the lookup.
        if (c.shift) host_input_feed_key(input_test::KEY_LSHIFT, 1);
        pad_update(&pad_app);
        input_test::press(c.key);
        name_entry_read_keyboard();
        if (c.shift) host_input_feed_key(input_test::KEY_LSHIFT, 0);
        EXPECT_EQ(name_entry.glyph_nav.column, c.column);
        EXPECT_EQ(name_entry.glyph_nav.row, c.row);
    }
    input_test::press(input_test::KEY_SPACE);
    name_entry_read_keyboard();
    // A length of 1 also shows that the glyph keys above only moved the cursor and inserted
    // nothing.
    EXPECT_EQ(name_entry.name_length, 1);
    EXPECT_EQ(name_entry.name_buffer[0], 0);
}

} // namespace
