// The saved state: the block's checksum and its fallback, the exit record, the progress
// stage, the party check and the round trip of the player's place through the block.
#include <cstring>

#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_save.h"
#include "wm/module/wm_world.h"
#include "wm_fixture.h"

namespace {

// Tests write live globals or bytes of the saved area, call the save code and read the other side
// back. The round trip runs from the actor and camera through wm_save_state into the block, then
// through wm_restore_state and wm_actor_create into a new actor. Because game_state, the actors,
// the camera and the error counters are shared, SetUp clears them before a test, and tests that
// restore a place reset the live state in between, so that the values can only come from the
// block.
struct SaveTest : ::testing::Test {
    void SetUp() override {
        memset(game_state, 0, sizeof game_state);
        wm_world_reset();
        wm_actors_reset();
        wm_variant = 0;
        wm_error_count = 0;
        wm_last_error = 0;
    }
};

TEST_F(SaveTest, ThePlayersPlaceAndTheCameraSurviveTheBlock) {
    wm_actor *p = wm_actor_create(1);
    wm_player = 0;
    // Only the prev_ fields are set, because the save takes the place from them; the new actor
    // gets it back in x, y and z.
    p->prev_x = 123456;
    p->prev_z = 65432;
    p->prev_y = -77;
    p->direction = 1024;
    wm_camera.mode = 2;
    wm_camera.yaw = 700;
    wm_camera.overlay_mode = 1;
    wm_save_state();
    EXPECT_TRUE(wm_state_block_valid());
    // One 16-bit word holds the yaw in its low 12 bits, the mode from bit 12 and the overlay mode
    // from bit 14: 700 + 8192 + 16384 = 25276.
    EXPECT_EQ(le16(wm_saved_area() + WM_STATE_CAMERA), 700 | 2 << 12 | 1 << 14);
    wm_world_reset();
    wm_actors_reset();
    wm_restore_state(1, 0);
    EXPECT_EQ(wm_error_count, 0);
    EXPECT_EQ(wm_camera.mode, 2);
    EXPECT_EQ(wm_camera.yaw, 700);
    EXPECT_EQ(wm_camera.overlay_mode, 1);
    // The place is handed over when the actor is created, so the restore has to come before this
    // call.
    wm_actor *again = wm_actor_create(1);
    EXPECT_EQ(again->x, 123456);
    EXPECT_EQ(again->z, 65432);
    EXPECT_EQ(again->y, -77);
    EXPECT_EQ(again->direction, 1024);
    // In camera mode 0 the yaw is not kept.
    wm_camera.mode = 0;
    wm_save_state();
    EXPECT_EQ(le16(wm_saved_area() + WM_STATE_CAMERA) & 4095, 0);
}

TEST_F(SaveTest, ABadChecksumFallsBackToDefaults) {
    wm_actor *p = wm_actor_create(0);
    wm_player = 0;
    p->prev_x = 5000;
    wm_camera.mode = 1;
    wm_save_state();
    // Flipping a bit changes the byte whatever it held, so the stored checksum can no longer
    // match.
    wm_saved_area()[WM_STATE_ACTORS + 1] ^= 0x40; // one damaged byte
    ASSERT_FALSE(wm_state_block_valid());
    wm_world_reset();
    wm_actors_reset();
    wm_restore_state(1, 0);
    EXPECT_EQ(wm_last_error, WM_ERROR_STATE_CHECKSUM);
    EXPECT_TRUE(wm_state_block_valid()) << "the defaults are sealed";
    EXPECT_EQ(wm_camera.mode, 0);
    wm_actor *again = wm_actor_create(0);
    EXPECT_EQ(again->x, 0) << "no position from a damaged block";
}

TEST_F(SaveTest, TheExitRecordMarksTheCountdown) {
    wm_exit_kind = 1;
    wm_destination_code = 0x500;
    wm_exit_battle_word = 42;
    wm_set_countdown(90);
    EXPECT_EQ(wm_saved_area()[WM_SAVE_COUNTDOWN], 1);
    // The 9s differ from the expected results, so an output left unwritten would show.
    uint32_t kind = 9, dest = 9, battle = 9;
    wm_write_exit(&kind, &dest, &battle);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(dest, 0x500u);
    // The battle number stays in the low bits and bit 29 is added for the countdown.
    EXPECT_EQ(battle, 42u | 1u << 29);
    EXPECT_EQ(le16(wm_saved_area() + WM_SAVE_FLAGS) & 0x300, 0x300);
    wm_restore_state(1, 0);
    EXPECT_EQ(wm_countdown_started, 0);
    EXPECT_EQ(wm_saved_area()[WM_SAVE_COUNTDOWN], 0);
    EXPECT_EQ(le16(wm_saved_area() + WM_SAVE_FLAGS) & 0x300, 0);
}

TEST_F(SaveTest, ProgressStages) {
    // At 999 both flags are set and the stage is still 0, so the value is weighed before them. At
    // 1590 and 1620 flag_b raises the stage by 2, from 5 to 7 and from 6 to 8.
    struct {
        uint16_t value;
        uint8_t flag_a, flag_b;
        int32_t stage;
    } cases[] = {{999, 1, 1, 0},  {1200, 0, 0, 1}, {1200, 1, 0, 2}, {1590, 0, 0, 5},
                 {1620, 0, 0, 6}, {1590, 0, 1, 7}, {1620, 0, 1, 8}};
    for (const auto &c : cases) {
        put_le16(wm_saved_area(), c.value);
        wm_saved_area()[WM_SAVE_PROGRESS_A] = c.flag_a;
        wm_saved_area()[WM_STATE_PROGRESS_B] = uint8_t(c.flag_b << 4);
        EXPECT_EQ(wm_progress_stage(), c.stage) << c.value;
    }
}

TEST_F(SaveTest, PartyCheckListsWhoJoinedAndLeft) {
    uint8_t saved[3] = {1, 255, 255};
    const uint8_t current[3] = {1, 3, 255};
    wm_party_check(saved, current, 1);
    // Entries are the character id plus 32, here 32 + 3, and a 0 ends the list.
    EXPECT_EQ(wm_party_joined[0], 35);
    EXPECT_EQ(wm_party_joined[1], 0);
    EXPECT_EQ(wm_party_left[0], 0);
    EXPECT_EQ(saved[1], 3);
    uint8_t before[3] = {6, 4, 1};
    const uint8_t after[3] = {1, 255, 255};
    wm_party_check(before, after, 1);
    EXPECT_EQ(wm_party_left[0], 38) << "id 6 comes first";
    EXPECT_EQ(wm_party_left[1], 36);
    EXPECT_EQ(before[0], 255);
    EXPECT_EQ(before[1], 255);
    // Members keep their slots: id 1 stays in the third although the current party has it first,
    // and those who left turn to 255 in place.
    EXPECT_EQ(before[2], 1);
    // With id 1 present, id 2 gives 1 and is preferred to id 8, which gives 2 when id 2 is absent.
    // Without id 1 the code is 0 even when both others are there.
    struct {
        uint8_t ids[3];
        int32_t code;
    } codes[] = {{{1, 2, 3}, 1}, {{1, 8, 3}, 2}, {{1, 2, 8}, 1}, {{0, 2, 8}, 0}, {{1, 3, 4}, 0}};
    for (const auto &c : codes) {
        memcpy(wm_saved_area() + WM_SAVE_PARTY, c.ids, 3);
        EXPECT_EQ(wm_party_special_code(), c.code);
    }
}

} // namespace
