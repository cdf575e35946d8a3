// The fade machine: every kind's quads, levels and tints, the colour transitions with
// and without steps, and the idle step's restore and its report to a waiting map jump.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/battle.h"
#include "field/background.h"
#include "field/fade.h"
#include "field/field_module.h"

namespace {

struct quad {
    int32_t batch; // -1: no quad this step
    uint32_t colour;
    bool operator==(const quad &) const = default;
};

class Fade : public ::testing::Test {
  protected:
    void SetUp() override {
        field_request = {};
        field_fade = {};
        bg_tint = 0x80FFFFFFu;
        battle_outcome = 0;
        field_leave_fade = 0;
        std::memset(fade_screen_colour, 0, sizeof fade_screen_colour);
    }

    void start(int16_t kind, int16_t level, int16_t speed, int16_t r, int16_t g, int16_t b) {
        field_request.fade_kind = kind;
        field_request.fade_level = level;
        field_request.fade_speed = speed;
        field_request.fade_colour[0] = r;
        field_request.fade_colour[1] = g;
        field_request.fade_colour[2] = b;
    }

    // One step and the quad it added (the frame's draw clears the flag).
    quad step() {
        fade_step();
        for (int32_t b = 0; b < FADE_BATCHES; b++)
            if (field_fade.quad_flags[b]) {
                field_fade.quad_flags[b] = 0;
                return {b, field_fade.quad_colours[b]};
            }
        return {-1, 0};
    }
};

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

TEST_F(Fade, MenuReturnFadesBlackOutOverSixteenFrames) {
    fade_reset();
    for (uint32_t alpha = 240; alpha >= 16; alpha -= 16) {
        EXPECT_EQ(step(), (quad{FADE_BATCH_ALPHA, argb(alpha, 0, 0, 0)})) << alpha;
        EXPECT_EQ(field_request.fade_kind, 1);
    }
    // The level reaches 0: the kind ends, and that step still draws alpha 0.
    EXPECT_EQ(step(), (quad{FADE_BATCH_ALPHA, argb(0, 0, 0, 0)}));
    EXPECT_EQ(field_request.fade_kind, 0);
    EXPECT_EQ(field_request.fade_level, 0);
    EXPECT_EQ(step(), (quad{-1, 0})); // idle
}

TEST_F(Fade, FadeUpToWhiteHoldsAtFullAlpha) {
    start(2, 0, 100, 255, 255, 255);
    EXPECT_EQ(step(), (quad{FADE_BATCH_ALPHA, argb(100, 1, 1, 1)}));
    EXPECT_EQ(step(), (quad{FADE_BATCH_ALPHA, argb(200, 1, 1, 1)}));
    EXPECT_EQ(step(), (quad{FADE_BATCH_ALPHA, argb(255, 1, 1, 1)}));
    EXPECT_EQ(step(), (quad{FADE_BATCH_ALPHA, argb(255, 1, 1, 1)}));
    EXPECT_EQ(field_request.fade_kind, 2);
    EXPECT_EQ(field_request.fade_level, 255);
    EXPECT_EQ(fade_screen_colour[0], 1);
}

TEST_F(Fade, LeaveFadesDrawTheirFramesThenEnd) {
    struct leave_case {
        int16_t kind, frames;
    };
    for (leave_case c : {leave_case{3, 34}, leave_case{13, 18}}) {
        SetUp();
        start(c.kind, 0, 0, 0, 0, 0);
        battle_outcome = 1;
        for (int32_t level = 1; level < c.frames; level++) {
            ASSERT_EQ(step(),
                      (quad{FADE_BATCH_ALPHA, argb(uint32_t(level * 255 / c.frames), 0, 0, 0)}))
                << c.kind << " level " << level;
            EXPECT_EQ(battle_outcome, 1);
        }
        EXPECT_EQ(step(), (quad{-1, 0})) << c.kind;
        EXPECT_EQ(field_request.fade_kind, 0);
        EXPECT_EQ(battle_outcome, 0);
    }
}

TEST_F(Fade, HideKindHidesTheSceneAndHolds) {
    start(4, 0, 0, 0, 0, 0);
    EXPECT_EQ(step(), (quad{-1, 0}));
    EXPECT_EQ(field_request.scene_hidden, 1);
    EXPECT_EQ(field_request.fade_kind, 4);
    // Any other fade shows the scene again.
    start(2, 0, 16, 0, 0, 0);
    step();
    EXPECT_EQ(field_request.scene_hidden, 0);
}

// Kinds 5-10 through their batches: the level-scaled additive quad, the flat quads.
TEST_F(Fade, LevelDrivenKindsPickTheirBatchAndColour) {
    struct kind_case {
        int16_t kind, level, speed, r, g, b;
        quad expected;
        int16_t level_after;
    };
    const kind_case cases[] = {
        // 5 down / 6 up: additive, colour scaled by the level.
        {5, 144, 16, 255, 0, 0, {FADE_BATCH_ADD, argb(0x80, 127, 0, 0)}, 128},
        {6, 112, 16, 255, 0, 0, {FADE_BATCH_ADD, argb(0x80, 127, 0, 0)}, 128},
        {6, 250, 16, 0, 64, 255, {FADE_BATCH_ADD, argb(0x80, 0, 63, 254)}, 255},
        // 7 / 8: alpha batch, flat colour 256 - c, alpha the level.
        {7, 100, 10, 255, 0, 16, {FADE_BATCH_ALPHA, argb(90, 1, 0, 240)}, 90},
        {8, 100, 10, 255, 0, 16, {FADE_BATCH_ALPHA, argb(110, 1, 0, 240)}, 110},
        // 9 / 10: additive flat colour at alpha 0x80.
        {9, 100, 10, 10, 20, 30, {FADE_BATCH_ADD, argb(0x80, 10, 20, 30)}, 90},
        {10, 100, 10, 10, 20, 30, {FADE_BATCH_ADD, argb(0x80, 10, 20, 30)}, 110},
    };
    for (const kind_case &c : cases) {
        SetUp();
        field_request.scene_hidden = 1;
        start(c.kind, c.level, c.speed, c.r, c.g, c.b);
        EXPECT_EQ(step(), c.expected) << "kind " << c.kind;
        EXPECT_EQ(field_request.fade_level, c.level_after) << "kind " << c.kind;
        EXPECT_EQ(field_request.scene_hidden, 0) << "kind " << c.kind;
        EXPECT_EQ(field_fade.selector, c.expected.batch) << "kind " << c.kind;
    }
}

TEST_F(Fade, DownKindsEndWhileAFieldMovieCouldNotPlay) {
    // With no movie, a down kind runs until its level is spent.
    start(9, 30, 10, 1, 2, 3);
    step();
    step();
    EXPECT_EQ(field_request.fade_kind, 9);
    step();
    EXPECT_EQ(field_request.fade_kind, 0);
}

TEST_F(Fade, TintModeATintsTheBackgroundInsteadOfAQuad) {
    field_fade.tint_mode_a = 1;
    start(2, 0, 64, 0, 0, 0); // towards black: r = g = b = 256
    // 256 for every channel turns tint mode A off: a plain quad.
    EXPECT_EQ(step(), (quad{FADE_BATCH_ALPHA, argb(64, 0, 0, 0)}));
    EXPECT_EQ(field_fade.tint_mode_a, 0);

    SetUp();
    field_fade.tint_mode_a = 1;
    start(2, 0, 64, 200, 100, 0);
    EXPECT_EQ(step(), (quad{-1, 0}));
    // r' = 200, g' = 100, b' = 0; red (256 - 32) x 200 / 256, green (272 - 64) x 100 / 256.
    EXPECT_EQ(bg_tint, 0x80000000u | (224u * 200 / 256) << 16 | (208u * 100 / 256) << 8);
    EXPECT_EQ(fade_screen_colour[0], 200);
    EXPECT_EQ(fade_screen_colour[1], 100);
    EXPECT_EQ(fade_screen_colour[2], 0);

    // Through the additive batch tint mode A still draws the scaled quad.
    SetUp();
    field_fade.tint_mode_a = 1;
    start(5, 144, 16, 255, 0, 0);
    EXPECT_EQ(step(), (quad{FADE_BATCH_ADD, argb(0x80, 127, 0, 0)}));
    EXPECT_EQ(bg_tint, 0x80FFFFFFu);
}

TEST_F(Fade, TintModeBTintsTheBackgroundWithWholeTerms) {
    field_fade.tint_mode_b = 1;
    start(8, 0, 16, 56, 156, 0); // r, g, b = 200, 100, 256
    EXPECT_EQ(step(), (quad{-1, 0}));
    // R = 200, G = 100, B = byte of 256 = 0, so its term is 256 and reaches bit 8.
    EXPECT_EQ(bg_tint, 0x80000000u | 56u << 16 | 156u << 8 | 256u);
    EXPECT_EQ(fade_screen_colour[0], 56);
    EXPECT_EQ(fade_screen_colour[2], 0);

    SetUp();
    field_fade.tint_mode_b = 1;
    start(9, 100, 10, 10, 20, 30);
    EXPECT_EQ(step(), (quad{FADE_BATCH_ADD, argb(0x80, 10, 20, 30)}));
}

TEST_F(Fade, AddTransitionReachesItsTargetAndHoldsIt) {
    start(11, 0, 16, 0, 0, 0);
    for (int i = 0; i < 3; i++)
        field_request.fade_to_colour[i] = 255;
    for (int32_t frame = 1; frame <= 15; frame++) {
        const uint32_t c = uint32_t(255 * frame / 16);
        ASSERT_EQ(step(), (quad{FADE_BATCH_ADD, argb(0xFF, c, c, c)})) << frame;
    }
    for (int32_t frame = 16; frame <= 18; frame++) {
        EXPECT_EQ(step(), (quad{FADE_BATCH_ADD, argb(0xFF, 255, 255, 255)})) << frame;
        EXPECT_EQ(field_request.fade_kind, 11);
    }
    EXPECT_EQ(field_request.fade_from_colour[0], 255);
    EXPECT_EQ(fade_screen_colour[0], 255);
}

TEST_F(Fade, TransitionsWithoutStepsFinishAtOnce) {
    for (int16_t kind : {11, 12}) {
        SetUp();
        start(kind, 0, 0, 0, 0, 0);
        field_request.fade_to_colour[0] = 90;
        field_request.fade_to_colour[1] = 40;
        field_request.fade_to_colour[2] = 10;
        quad q = step();
        EXPECT_EQ(field_request.fade_colour[0], 90) << kind;
        EXPECT_EQ(field_request.fade_colour[2], 10) << kind;
        EXPECT_EQ(field_request.fade_level, 0) << kind;
        if (kind == 11)
            EXPECT_EQ(q, (quad{FADE_BATCH_ADD, argb(0xFF, 90, 40, 10)}));
        else
            EXPECT_EQ(q, (quad{FADE_BATCH_ALPHA, argb(90, 0, 0, 0)}));
    }
}

TEST_F(Fade, TintTransitionToWhiteDarkensTheBackgroundAndAWaitingJumpKeepsIt) {
    start(12, 0, 4, 0, 0, 0);
    for (int i = 0; i < 3; i++)
        field_request.fade_to_colour[i] = 255;
    EXPECT_EQ(step(), (quad{FADE_BATCH_ALPHA, argb(63, 0, 0, 0)}));
    EXPECT_EQ(bg_tint, 0xFF000000u | 192u << 16 | 192u << 8 | 192u);
    step();
    step();
    EXPECT_EQ(step(), (quad{FADE_BATCH_ALPHA, argb(255, 0, 0, 0)}));
    EXPECT_EQ(bg_tint, 0xFF000000u);

    // A map jump: the idle step reports the fade done and keeps the dark tint.
    field_request.fade_kind = 0;
    field_request.reason = REASON_MAP_JUMP;
    field_request.scene_hidden = 1;
    field_fade.tint_mode_a = 1;
    step();
    EXPECT_EQ(field_leave_fade, 3);
    EXPECT_EQ(bg_tint, 0xFF000000u);
    EXPECT_EQ(field_request.scene_hidden, 1);
    EXPECT_EQ(field_fade.tint_mode_a, 1);
}

TEST_F(Fade, IdleStepRestoresTheTintWithoutAWaitingJump) {
    bg_tint = 0xFF000000u; // dark, but no jump waits
    field_fade.tint_mode_a = field_fade.tint_mode_b = 1;
    field_request.scene_hidden = 1;
    field_request.fade_from_colour[1] = 77;
    step();
    EXPECT_EQ(bg_tint, 0x80FFFFFFu);
    EXPECT_EQ(field_fade.tint_mode_a, 0);
    EXPECT_EQ(field_fade.tint_mode_b, 0);
    EXPECT_EQ(field_request.scene_hidden, 0);
    EXPECT_EQ(field_request.fade_from_colour[1], 0);
    EXPECT_EQ(field_leave_fade, 0);

    // A jump waiting on a background that is not fully dark restores it too.
    bg_tint = 0xFF000001u;
    field_request.reason = REASON_MAP_JUMP;
    step();
    EXPECT_EQ(bg_tint, 0x80FFFFFFu);
    EXPECT_EQ(field_leave_fade, 0);
}

TEST_F(Fade, KindsAboveThirteenDoNothing) {
    start(14, 10, 10, 1, 1, 1);
    field_request.scene_hidden = 1;
    EXPECT_EQ(step(), (quad{-1, 0}));
    EXPECT_EQ(field_request.fade_level, 10);
    EXPECT_EQ(field_request.scene_hidden, 1);
}

TEST_F(Fade, LerpTruncatesTowardZero) {
    EXPECT_EQ(fade_lerp(0, 255, 1, 16), 15);
    EXPECT_EQ(fade_lerp(255, 0, 1, 16), 240);
    EXPECT_EQ(fade_lerp(0, -7, 1, 2), -3);
    EXPECT_EQ(fade_lerp(3, 9, 5, 0), 9);
}

TEST_F(Fade, DrawClearsOnlyTheSelectedBatchFlag) {
    start(11, 0, 1, 0, 0, 0);
    fade_step();
    field_fade.quad_flags[FADE_BATCH_ALPHA] = 1;
    fade_draw(nullptr);
    EXPECT_EQ(field_fade.quad_flags[FADE_BATCH_ADD], 0);
    EXPECT_EQ(field_fade.quad_flags[FADE_BATCH_ALPHA], 1);
}

} // namespace
