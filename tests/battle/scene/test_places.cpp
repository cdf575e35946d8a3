// Where the scene puts its actors: enemy kind compaction, the party's place tables with
// their back rows, the enemies' facings and the party model order.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/rules/scene_load.h"
#include "battle/scene/scene_places.h"

namespace {

// Builds small formations and party line-ups and checks where the scene places them, which way
// they face and which model each one uses. The helper here fills the shared battle scene, and the
// formation copy then reads it, so it must run before each copy. Party placing works on tables
// that it changes itself, so they are restored between cases. Facing and model order are checked
// row by row from tables of inputs and results.
void formation(std::initializer_list<int16_t> kinds) {
    clear_battle_scene();
    battle_scene.enemy_ids[0] = 7;
    battle_scene.enemy_ids[1] = 8;
    battle_scene.enemy_ids[2] = 9;
    int i = 0;
    // Kind 0 is a valid enemy, so empty entries have to hold -1.
    for (formation_placement &f : battle_scene.formation)
        f.enemy_id = -1;
    for (int16_t k : kinds) {
        battle_scene.formation[i].enemy_id = k;
        battle_scene.formation[i].x = int16_t(100 * i);
        i++;
    }
}

// Kinds in use are numbered in ascending order, not in order of appearance, and the model slot is
// 3 plus that number. For 2, 0, 2 the kinds are 0 and 2, so the slots are 4, 3, 4. The model id is
// the enemy id plus 20: kind 0 has id 7 and gives 27.
TEST(ScenePlaces, EnemyKindsAreCompactedIntoTheFirstModelSlots) {
    struct kind_case {
        std::initializer_list<int16_t> kinds;
        int count;
        int32_t ids[3];
        int16_t slots[6];
    } cases[] = {
        {{1, 1}, 1, {28, -1, -1}, {3, 3, -1, -1, -1, -1}},
        {{2, 0, 2}, 2, {27, 29, -1}, {4, 3, 4, -1, -1, -1}},
        {{2, 1}, 2, {28, 29, -1}, {4, 3, -1, -1, -1, -1}},
        {{0, 1, 2, 2, 1, 0}, 3, {27, 28, 29}, {3, 4, 5, 5, 4, 3}},
        {{}, 0, {-1, -1, -1}, {-1, -1, -1, -1, -1, -1}},
    };
    for (const kind_case &c : cases) {
        formation(c.kinds);
        copy_scene_formation();
        EXPECT_EQ(enemy_kind_count, c.count);
        EXPECT_EQ(enemy_count, int(c.kinds.size()));
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(enemy_kind_ids[k], c.ids[k]) << "kind " << k;
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(formation_copy[i].model_slot, c.slots[i]) << "entry " << i;
    }
    EXPECT_EQ(formation_copy[0].x, 0);
}

TEST(ScenePlaces, PartyPlacesByCountLayoutAndRow) {
    // Results stay at the member's own party index, even when earlier members are absent.
    party_placing out[3];
    const int all[3] = {1, 1, 1}, none[3] = {0, 0, 0}, back1[3] = {0, 1, 0};
    restore_party_places();
    place_party(all, back1, 0, 0, out);
    EXPECT_EQ(out[0].z, 1700);
    EXPECT_EQ(out[1].z, 1700 + 516) << "a back-row member of layout 0";
    EXPECT_EQ(out[2].x, 1600);

    restore_party_places();
    place_party(all, back1, 2, 0, out);
    EXPECT_EQ(out[1].z, -1700 - 516) << "facing away, the back row lies the other way";
    EXPECT_EQ(out[1].home_facing, 2048);
    EXPECT_EQ(out[1].facing, 0) << "layout 2 faces 0";

    restore_party_places();
    const int only2[3] = {0, 0, 1};
    place_party(only2, none, 3, 0, out);
    EXPECT_EQ(out[2].x, 0) << "one member stands at x 0 of its entry";
    EXPECT_EQ(out[2].z, 2500);

    restore_party_places();
    const int two[3] = {1, 0, 1}, back2[3] = {0, 0, 1};
    place_party(two, back2, 4, 0, out);
    EXPECT_EQ(out[0].x, -1000);
    EXPECT_EQ(out[2].x, 1000);
    // The entry's z is 200 and the back-row step is subtracted here, which leaves -316.
    EXPECT_EQ(out[2].z, 200 - 516);
    EXPECT_EQ(out[2].home_facing, 2048);

    restore_party_places();
    place_party(all, none, 3, 982, out);
    EXPECT_EQ(out[1].home_facing, 0);
    EXPECT_EQ(out[1].facing, 0);
    // The tables are working copies: a second back-row step moves on from the first.
    restore_party_places();
    place_party(all, back1, 0, 0, out);
    place_party(all, back1, 0, 0, out);
    // Without a restore between the two calls the step adds up: 1700 + 516 + 516 = 2732.
    EXPECT_EQ(out[1].z, 1700 + 2 * 516);
}

// For layout 0 the sign of z decides, with 2048, half a turn, on the negative side. Layout 1 is
// the case here whose home and current facings differ.
TEST(ScenePlaces, EnemyFacingByLayoutAndSide) {
    struct facing_case {
        int layout, z;
        int16_t home, facing;
    } cases[] = {{0, -100, 2048, 2048}, {0, 100, 0, 0}, {1, -100, 2048, 0},
                 {3, 0, 2048, 2048},    {5, -1, 0, 0},  {2, -5, 2048, 2048}};
    for (const facing_case &c : cases) {
        int16_t home, facing;
        enemy_facing(c.layout, c.z, &home, &facing);
        EXPECT_EQ(home, c.home) << c.layout << " " << c.z;
        EXPECT_EQ(facing, c.facing) << c.layout << " " << c.z;
    }
}

// Entries are sorted by model number, with the party slot breaking ties as in the three 2s. An
// absent member, id 255, becomes model 200 and so sorts last. Variants can replace the model: id 1
// with 0x20 gives 12, with 0x35 gives 13, and with 0x40 stays 1. Stage 78 turns id 0 into model
// 16.
TEST(ScenePlaces, PartyModelOrder) {
    struct order_case {
        uint8_t ids[3];
        uint8_t variants[3];
        int stage;
        party_model_entry order[3];
    } cases[] = {
        {{255, 3, 0}, {0, 0, 0}, 1, {{0, 2}, {3, 1}, {200, 0}}},
        {{0, 4, 255}, {0, 0, 0}, 78, {{4, 1}, {16, 0}, {200, 2}}},
        {{1, 7, 1}, {0x20, 0x10, 0x35}, 1, {{12, 0}, {13, 2}, {14, 1}}},
        {{7, 7, 1}, {0x20, 0x00, 0x40}, 1, {{1, 2}, {7, 1}, {15, 0}}},
        {{2, 2, 2}, {0, 0, 0}, 1, {{2, 0}, {2, 1}, {2, 2}}},
    };
    for (const order_case &c : cases) {
        build_party_model_order(c.ids, c.variants, c.stage);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(party_model_order[i].model, c.order[i].model) << i;
            EXPECT_EQ(party_model_order[i].slot, c.order[i].slot) << i;
        }
    }
    EXPECT_STREQ(party_model_file(16), "HIBRENK.DAT");
    // The absent member's model number has no file, so the lookup gives null.
    EXPECT_EQ(party_model_file(200), nullptr);
}

} // namespace
