// The hall's battle is seen: its stage, the two moths and the rat across the field and the
// party's three figures in front, each at the screen point its hit joint projects to with
// its model's colours there and its shadow on the floor; the camera's opening move from high over
// the field; and the software rasteriser's frame of the battle matching the Direct3D one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"

namespace {

class BattleScene : public SampleRun {};

// The battle begins at RUN_BATTLE (the hall run of the battle tests), the frames below
// RUN_SHIFT before their places after the hall walk: by SETTLED the opening camera has come
// down behind the party; at HIGH it is still high over the field.
constexpr int SETTLED = 630 - spell_cast::RUN_SHIFT, HIGH = 540 - spell_cast::RUN_SHIFT;
constexpr int VIEW_ROWS = 332;

bool reddish(uint32_t c) {
    return red(c) > 110 && red(c) > 2 * green(c) && red(c) > 2 * blue(c);
}
bool bluish(uint32_t c) {
    return blue(c) > 110 && blue(c) > 2 * red(c) && blue(c) > green(c) + 30;
}
bool greenish(uint32_t c) {
    return green(c) > 100 && green(c) > red(c) + 40 && green(c) > blue(c) + 30;
}
bool purple(uint32_t c) {
    return red(c) > 100 && blue(c) > 120 && green(c) + 30 < red(c);
}
bool fur(uint32_t c) {
    return red(c) > 90 && red(c) > green(c) && green(c) > blue(c) && red(c) - blue(c) < 70;
}
bool ground(uint32_t c) {
    return green(c) > red(c) && green(c) > blue(c) && green(c) < 110;
}

// The field's floor under a shadow: darker than the lit floor, but not the dark outside it.
bool shadowed(uint32_t c) {
    return green(c) >= 20 && green(c) <= 48 && green(c) > red(c) && green(c) > blue(c);
}

// The staff in the red-clad member's hand, the others' swords and the turn marker.
bool wood(uint32_t c) {
    return red(c) > 100 && red(c) > green(c) + 30 && green(c) > blue(c) + 20 && blue(c) < 80;
}
bool steel(uint32_t c) {
    return red(c) > 110 && std::abs(red(c) - green(c)) < 20 && blue(c) >= red(c) &&
           blue(c) - red(c) < 50;
}
bool marker_yellow(uint32_t c) {
    return red(c) > 180 && green(c) > 160 && blue(c) < 100;
}
// The moths' extra part: the glow-worm lantern that hangs under each.
bool lantern(uint32_t c) {
    return green(c) > 120 && green(c) > red(c) + 50 && green(c) > blue(c) + 60;
}
// The moving stage's crystals.
bool crystal(uint32_t c) {
    return blue(c) > 150 && green(c) > 120 && red(c) < 140 && blue(c) > red(c) + 60;
}
bool stone(uint32_t c) {
    return red(c) > 80 && std::abs(red(c) - green(c)) < 12 && blue(c) >= red(c) &&
           blue(c) - red(c) < 25;
}

// Some pixel of a 24x24 box around (x, y) passes the test.
template <typename Test> bool near(const snapshot &s, int x, int y, Test test) {
    return count(s, x - 12, y - 12, 24, 24, test) > 0;
}

// Each actor's shadow darkens the floor at its feet (the moths' far below them), and the
// floor between them keeps its light.
void expect_shadows(const snapshot &s) {
    struct place {
        const char *whose;
        int x, y;
    } shadows[] = {
        {"slot 0", 543, 308},  {"slot 1", 320, 308}, {"slot 2", 97, 308},
        {"the rat", 259, 181}, {"a moth", 320, 181}, {"the other moth", 381, 181},
    };
    for (const place &p : shadows)
        EXPECT_GT(count(s, p.x - 10, p.y - 3, 20, 6, shadowed), 40) << "the shadow of " << p.whose;
    EXPECT_EQ(count(s, 180, 295, 40, 25, shadowed), 0);
    EXPECT_EQ(count(s, 420, 170, 40, 20, shadowed), 0);
}

TEST_F(BattleScene, TheStageTheEnemiesAndThePartyAtTheirPlaces) {
    const snapshot s = frame_of(hall_run(RUN_BATTLE + 1).lines(), SETTLED);
    ASSERT_EQ(s.width, 640);
    // The field's floor lies under most of the battle's rows.
    EXPECT_GT(count(s, 0, 120, 640, VIEW_ROWS - 120, ground), 640 * (VIEW_ROWS - 120) / 2);
    struct figure {
        const char *what;
        int x, y;
        bool (*test)(uint32_t);
    } figures[] = {
        {"the blue-clad member (slot 0) on the right", 543, 285, bluish},
        {"the red-clad member (slot 1) in the middle", 320, 285, reddish},
        {"the green-clad member (slot 2) on the left", 97, 285, greenish},
        {"the rat behind the party", 259, 175, fur},
        {"a moth high over the field", 320, 138, purple},
        {"the other moth", 381, 138, purple},
    };
    for (const figure &f : figures)
        EXPECT_TRUE(near(s, f.x, f.y, f.test)) << f.what;
    // Between the figures the ground shows: no colour of theirs is spread over the field.
    EXPECT_FALSE(near(s, 200, 285, reddish));
    EXPECT_FALSE(near(s, 440, 230, purple));
    expect_shadows(s);
    // Each member holds the weapon its equipped weapon chooses: the staff-wielder a staff,
    // the others swords; the marker turns over the member choosing commands (slot 2).
    EXPECT_GT(count(s, 300, 240, 60, 80, wood), 30) << "the staff";
    EXPECT_EQ(count(s, 300, 240, 60, 80, steel), 0);
    for (int x : {97, 543}) {
        EXPECT_GT(count(s, x - 30, 240, 60, 80, steel), 15) << "the sword at " << x;
        EXPECT_EQ(count(s, x - 30, 240, 60, 80, wood), 0);
    }
    EXPECT_GT(count(s, 80, 255, 30, 20, marker_yellow), 6) << "the turn marker";
    // Under each moth its lantern, and no lantern colour anywhere else over the field.
    EXPECT_GT(count(s, 300, 140, 40, 30, lantern), 15) << "the first moth's lantern";
    EXPECT_GT(count(s, 361, 140, 40, 30, lantern), 15) << "the other moth's lantern";
    EXPECT_EQ(count(s, 0, 100, 640, 130, lantern),
              count(s, 300, 140, 40, 30, lantern) + count(s, 361, 140, 40, 30, lantern));
    EXPECT_EQ(count(s, 0, 100, 640, 232, marker_yellow) - count(s, 80, 255, 30, 20, marker_yellow),
              0);
}

TEST_F(BattleScene, TheOpeningCameraComesDownOverTheField) {
    const std::string walk = hall_run(RUN_BATTLE + 1).lines();
    take_frames(walk, {HIGH, SETTLED});
    const snapshot high = frame_of(walk, HIGH);
    const snapshot low = frame_of(walk, SETTLED);
    ASSERT_EQ(high.width, 640);
    ASSERT_EQ(low.width, 640);
    // From high above, the whole field lies inside the view with the dark around it; once
    // the camera is down, the field fills the rows.
    const int high_ground = count(high, 0, 0, 640, VIEW_ROWS, ground);
    const int low_ground = count(low, 0, 0, 640, VIEW_ROWS, ground);
    EXPECT_GT(high_ground, 640 * VIEW_ROWS / 5);
    EXPECT_GT(low_ground, high_ground + 640 * 40);
    EXPECT_GT(count(high, 0, 0, 100, VIEW_ROWS, [](uint32_t c) { return c == 0; }), 100 * 200)
        << "the dark beside the field seen from above";
    int moved = 0;
    for (int y = 0; y < VIEW_ROWS; y++)
        for (int x = 0; x < 640; x++)
            if (colour_steps_565(high.at(x, y), low.at(x, y)) > 2) moved++;
    EXPECT_GT(moved, 640 * VIEW_ROWS / 3);
}

TEST_F(BattleScene, TheSoftwareRasteriserShowsTheSameBattle) {
    const std::string walk = hall_run(RUN_BATTLE + 1).lines();
    use_direct3d();
    const snapshot d3d = frame_of(walk, SETTLED);
    use_display_options("sw.cfg", "640 480 np hw nosys full nocaps alpha d3d2 sw");
    const snapshot soft = frame_of(walk, SETTLED);
    ASSERT_EQ(d3d.width, 640);
    ASSERT_EQ(soft.width, 640);
    const frame_difference d = compare_field_frames(d3d, soft);
    EXPECT_LE(d.differ, 640 * 480 * 3 / 100);
    EXPECT_TRUE(near(soft, 320, 285, reddish));
    expect_shadows(soft);
    EXPECT_GT(count(soft, 300, 140, 40, 30, lantern), 15) << "the first moth's lantern";
}

// Up into the hall, then west over its line at x -160: the battle of formation 3 on the stage
// whose crystals turn round the field. By 480 its opening camera has come down.
TEST_F(BattleScene, TheMovingStagesCrystalsTurnRoundTheField) {
    recorded_input in;
    in.hold(KEY_UP, 33, 105).hold(KEY_RIGHT, 140, 230);
    const std::string walk = in.lines();
    take_frames(walk, {480, 560});
    const snapshot a = frame_of(walk, 480);
    const snapshot b = frame_of(walk, 560);
    ASSERT_EQ(a.width, 640);
    ASSERT_EQ(b.width, 640);
    const int crystals_a = count(a, 0, 0, 640, VIEW_ROWS, crystal);
    const int crystals_b = count(b, 0, 0, 640, VIEW_ROWS, crystal);
    EXPECT_GT(crystals_a, 300);
    EXPECT_GT(crystals_b, 300);
    // The ring has moved on: most crystal pixels of one frame are floor or stone in the
    // other, while the standing stones keep their places.
    int moved = 0;
    for (int y = 0; y < VIEW_ROWS; y++)
        for (int x = 0; x < 640; x++)
            if (crystal(a.at(x, y)) != crystal(b.at(x, y))) moved++;
    EXPECT_GT(moved, (crystals_a + crystals_b) / 2);
    const int stones_a = count(a, 0, 0, 640, 150, stone);
    EXPECT_GT(stones_a, 4000);
    EXPECT_LT(std::abs(stones_a - count(b, 0, 0, 640, 150, stone)), 200);
    // The party stands at its places with shadows on this stage too.
    EXPECT_TRUE(near(b, 320, 285, reddish));
    EXPECT_GT(count(b, 310, 305, 20, 6, shadowed), 40);
}

} // namespace
