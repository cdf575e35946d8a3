// The battle's random numbers over a known table.
#include <gtest/gtest.h>

#include "battle/init/kernel_battle.h"
#include "battle/rules/battle_random.h"

namespace {

// table[i] = i, so a draw names the cursor it came from.
void identity_table(void) {
    uint8_t *t = kernel_battle_rules() + KB_RANDOM_TABLE;
    for (int i = 0; i < 256; i++)
        t[i] = uint8_t(i);
    random16_count = 0;
}

TEST(battle_random, seeding_sets_each_cursor_from_its_shift_of_the_seed) {
    identity_table();
    seed_battle_random(0x1234);
    // Cursor i is the low byte of seed >> i.
    const uint8_t expected[8] = {0x34, 0x1A, 0x8D, 0x46, 0x23, 0x91, 0x48, 0x24};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(random_cursors[i], expected[i]) << i;
    EXPECT_EQ(random_index, 0u);
    EXPECT_EQ(battle_rand8(), 0x34);
    EXPECT_EQ(battle_rand8(), 0x35); // the cursor advances
    next_random_index();
    EXPECT_EQ(battle_rand8(), 0x1A);
    for (int i = 0; i < 7; i++)
        next_random_index();
    EXPECT_EQ(random_index, 0u); // wraps at 8
    EXPECT_EQ(battle_rand8(), 0x36);
}

TEST(battle_random, a_zero_seed_repeats_the_first_byte_as_the_index_moves) {
    uint8_t *t = kernel_battle_rules() + KB_RANDOM_TABLE;
    for (int i = 0; i < 256; i++)
        t[i] = uint8_t(255 - i);
    random16_count = 0;
    seed_battle_random(0);
    // The first 16-bit draw keeps the cursor, every later one moves it before its high byte.
    EXPECT_EQ(battle_rand16(), 254 << 8 | 255);
    EXPECT_EQ(random_index, 0u);
    EXPECT_EQ(battle_rand16(), 255 << 8 | 253);
    EXPECT_EQ(random_index, 1u);
    EXPECT_EQ(battle_rand16(), 255 << 8 | 254);
    EXPECT_EQ(random_index, 2u);
}

TEST(battle_random, cursors_wrap_and_derived_draws_follow_the_formulas) {
    uint8_t *t = kernel_battle_rules() + KB_RANDOM_TABLE;
    for (int i = 0; i < 256; i++)
        t[i] = 0xFF;
    seed_battle_random(0);
    random16_count = 0;
    EXPECT_EQ(battle_percent(), 100); // only the draw 65535 gives 100
    for (int i = 0; i < 256; i++)
        t[i] = 0xFE;
    EXPECT_EQ(battle_percent(), 99);
    EXPECT_EQ(battle_rand_below(10), 9);
    EXPECT_EQ(battle_vary(4096), 4096 * (0xFE + 3841) >> 12);
    for (int i = 0; i < 256; i++)
        t[i] = 0;
    EXPECT_EQ(battle_percent(), 1);
    EXPECT_EQ(battle_vary(4096), 3841);
    identity_table();
    seed_battle_random(0xFF);
    EXPECT_EQ(battle_rand8(), 255);
    EXPECT_EQ(battle_rand8(), 0); // wrapped
}

TEST(battle_random, random_bit_takes_the_byte_modulo_the_bit_count) {
    uint8_t *t = kernel_battle_rules() + KB_RANDOM_TABLE;
    for (int i = 0; i < 256; i++)
        t[i] = 5;
    seed_battle_random(0);
    EXPECT_EQ(battle_random_bit(0), 0u);
    EXPECT_EQ(battle_random_bit(0x0200), 0x0200u);
    EXPECT_EQ(battle_random_bit(0x0031), 0x0020u); // 5 mod 3 = 2: the third bit
    EXPECT_EQ(count_bits16(0x1FFFF), 16);
}

} // namespace
