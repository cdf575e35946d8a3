// The name entry's edit rules: insert and delete at the name's end, the glyph past the
// last place, and the numbers above 9.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "menu/game_state.h"
#include "menu/screens/name_entry_screen.h"

namespace {

std::string glyphs(void) {
    std::string out;
    for (int32_t i = 0; i < 15 && name_entry.name_buffer[i] != 0xFF; i++)
        out += char('A' + name_entry.name_buffer[i]);
    return out;
}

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
    EXPECT_EQ(name_entry.name_length, 8);
    name_entry_delete();
    EXPECT_EQ(glyphs(), "ABCDEFGH") << "the ninth goes first";
    EXPECT_EQ(name_entry.name_length, 8);
    name_entry_delete();
    EXPECT_EQ(glyphs(), "ABCDEFG");
    EXPECT_EQ(name_entry.name_length, 7);
    for (int i = 0; i < 9; i++)
        name_entry_delete();
    EXPECT_EQ(glyphs(), "");
    EXPECT_EQ(name_entry.name_length, 0) << "an empty name stays empty";
}

TEST(name_entry, the_extra_name_takes_six) {
    empty_name(5);
    for (uint8_t g = 0; g < 8; g++)
        name_entry_insert(g);
    EXPECT_EQ(glyphs(), "ABCDEH");
}

TEST(name_entry, numbers_above_9_name_the_extra_thing) {
    game_state_clear();
    memset(game_state + GS_EXTRA_NAME, 0xFF, EXTRA_NAME_SIZE);
    const uint8_t name[] = {1, 2, 3, 0xFF};
    memcpy(character_record(4) + CR_NAME, name, sizeof name);
    const struct {
        int32_t argument, number, max;
    } cases[] = {{4, 4, 8}, {9, 9, 5}, {10, 9, 5}, {99, 9, 5}, {100, 9, 5}, {-3, 0, 8}};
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
