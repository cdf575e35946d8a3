// The battle-entry swirl: its tiles and grid, the speed, angle, scale and brightness
// sequence, and the frame on which the hub is due.
#include <gtest/gtest.h>

#include "battle/transition/transition.h"

namespace {

TEST(BattleEntrySwirl, TilesCoverBothHalvesOfThePicture) {
    swirl_build(640, 480);
    const swirl_record &w = battle_entry_swirl;
    EXPECT_EQ(w.centre_x, 370);
    EXPECT_EQ(w.centre_y, 290);
    struct tile_case {
        int column, row, u0, u1, v0;
    };
    const tile_case cases[] = {{0, 0, 0, 31, 0},
                               {4, 1, 128, 159, 32},
                               {5, 2, 1, 31, 64},
                               {6, 7, 32, 63, 224},
                               {9, 3, 128, 159, 96}};
    for (const tile_case &c : cases) {
        const swirl_tile &t = w.tiles[c.row * SWIRL_COLUMNS + c.column];
        SCOPED_TRACE(c.column);
        EXPECT_EQ(t.u0, c.u0);
        EXPECT_EQ(t.u1, c.u1);
        EXPECT_EQ(t.v0, c.v0);
        EXPECT_EQ(t.v1, c.v0 + 31);
        EXPECT_EQ(t.shade, 128);
    }
    EXPECT_EQ(w.grid[0].x, -370);
    EXPECT_EQ(w.grid[SWIRL_POINTS - 1].x, 640 - 370);
    EXPECT_EQ(w.grid[SWIRL_POINTS - 1].y, 512 - 290);
}

TEST(BattleEntrySwirl, StillFramesThenSpinZoomAndDarken) {
    swirl_build(640, 480);
    swirl_record &w = battle_entry_swirl;
    // The still frames: only the 4160 zoom, no spin; the grid lands near its own points.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(swirl_step(0, 0), 0);
    EXPECT_EQ(w.k, 0);
    EXPECT_EQ(w.screen[0][0], int16_t((4160 * -370 >> 12) + 370));

    swirl_step(1, 0);
    EXPECT_EQ(w.speed, 12);
    EXPECT_EQ(w.angles.z, -5);
    EXPECT_EQ(w.scale.x, 4164);
    swirl_step(1, 0);
    EXPECT_EQ(w.speed, 20);
    EXPECT_EQ(w.scale.x, 4160 + 4 + 12);
    EXPECT_EQ(w.scale.y, w.scale.x);
    EXPECT_EQ(w.scale.z, 4096);
    EXPECT_EQ(w.angles.z, -5 - 6);

    int due = 0;
    while (w.k < 46)
        due |= swirl_step(1, 0);
    EXPECT_EQ(w.brightness, 128);
    swirl_step(1, 0);
    EXPECT_EQ(w.brightness, 124);
    EXPECT_EQ(w.tiles[17].shade, 124);
    while (w.k < 78)
        due |= swirl_step(1, 0);
    EXPECT_EQ(w.brightness, 0);
    EXPECT_EQ(due, 0);
    // The 79th swirl frame (the module's 82nd) hands over.
    EXPECT_EQ(swirl_step(1, 0), 1);
    EXPECT_EQ(w.k, 79);
}

} // namespace
