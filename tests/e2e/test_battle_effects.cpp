// The battle's own effects seen in play with recorded input: a blow's hit mark bursts on
// the member it lands on, a moth struck down reddens, darkens and is gone, a moth's dust
// tints the member it blights, a summoned creature takes the party's place and leaves it
// again, and on the rainy field's stage the drops fall as grey streaks where the hall's
// stage has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"

namespace {

using spell_cast::RUN_SHIFT;

class BattleEffects : public SampleRun {};

// The hall's battle (two moths and a rat), reached by the hall run, fought with Attack:
// confirm every 20 frames from the first member's turn. Every frame of the hall's battle
// below stands RUN_SHIFT before its place after the hall walk.
std::string attack_run(void) {
    recorded_input in = hall_run(RUN_BATTLE + 1);
    return spell_cast::keep_confirming(in, spell_cast::RUN_FIRST_TURN, 1200 - RUN_SHIFT).lines();
}

// The pale gold of the common effect texture's third ramp, which hit marks glow with, and
// the white it burns to over a bright member.
bool glow(uint32_t c) {
    return red(c) > 200 && green(c) > 180 && blue(c) > 90;
}
// The struck body drawn additively over the floor in the death fade's first frames: its
// red burns to the full.
bool burning(uint32_t c) {
    return red(c) > 200 && red(c) > green(c) + 60;
}
// The fading body, its red darkened, added to the floor (65, 56, 49): the floor shows
// through it, reddened, its green and blue kept near the floor's own.
bool reddened_floor(uint32_t c) {
    return red(c) > 90 && red(c) < 160 && green(c) < 90 && blue(c) < 90 && red(c) > green(c) + 30;
}
bool moth(uint32_t c) {
    return red(c) > 100 && blue(c) > 120 && green(c) < 110 && blue(c) > green(c) + 40;
}

TEST_F(BattleEffects, TheRatsBiteBurstsOnTheMemberItStrikes) {
    // On Direct3D, which these figures were taken from: the software rasteriser draws the
    // frames otherwise (the glow of the mark barely shows there).
    use_direct3d();
    // The rat's bite lands on Brisa, in the middle, at 606 - RUN_SHIFT: the mark's glow grows
    // over her for six frames, out of the common effect texture's pale gold ramp.
    const std::string input = attack_run();
    take_frames(input, {605 - RUN_SHIFT, 609 - RUN_SHIFT});
    const snapshot before = frame_of(input, 605 - RUN_SHIFT);
    const snapshot burst = frame_of(input, 609 - RUN_SHIFT);
    auto on_brisa = [](const snapshot &s) { return count(s, 260, 220, 120, 120, glow); };
    EXPECT_LT(on_brisa(before), 500) << "only her sword's gleam before the blow";
    EXPECT_GT(on_brisa(burst), 3000);
    // Nowhere else: the other members stand clear of it.
    EXPECT_EQ(count(burst, 0, 220, 200, 120, glow), count(before, 0, 220, 200, 120, glow));
}

TEST_F(BattleEffects, AMothStruckDownRedensFadesAndIsGone) {
    // On Direct3D, which modulates the moth's texels by its red fade colour: the software
    // rasteriser takes texels as they stand, so its moth keeps its purple as it fades.
    use_direct3d();
    // The first moth falls to the first member's blow at 746 - RUN_SHIFT and fades by its
    // death kind (a red fade of 14 frames) where the action camera shows it; while it fades
    // it is drawn in the semi-transparent pass under the additive blend state: bright at
    // first, then its darkened red only tints the hall seen through it. The upright view of
    // the action camera shows it above the middle of the field.
    const std::string input = attack_run();
    take_frames(input, {748 - RUN_SHIFT, 760 - RUN_SHIFT, 766 - RUN_SHIFT});
    const snapshot struck = frame_of(input, 748 - RUN_SHIFT);
    const snapshot fading = frame_of(input, 760 - RUN_SHIFT);
    const snapshot gone = frame_of(input, 766 - RUN_SHIFT);
    auto in_view = [](const snapshot &s, bool (*test)(uint32_t)) {
        return count(s, 240, 60, 160, 120, test);
    };
    EXPECT_GT(in_view(struck, burning), 2000);
    EXPECT_EQ(in_view(struck, moth), 0) << "no purple left on it";
    EXPECT_GT(in_view(fading, reddened_floor), 2000);
    EXPECT_LT(in_view(fading, burning), in_view(struck, burning) / 10) << "darkening";
    EXPECT_EQ(in_view(gone, burning), 0);
    EXPECT_EQ(in_view(gone, reddened_floor), 0);
    EXPECT_EQ(in_view(gone, moth), 0);
}

// Down from the start, west past the pillar, then north over the gate's north-west line:
// the rainy field's battle begins near frame 330 and its camera has settled by 600.
std::string rainy_walk(void) {
    recorded_input in;
    in.hold(KEY_DOWN, 5, 25).hold(KEY_RIGHT, 27, 227).hold(KEY_UP, 229, 429);
    return in.lines();
}

// A streak: a grey line laid semi-transparently over the ground.
bool streak(uint32_t c) {
    const int hi = std::max({red(c), green(c), blue(c)});
    const int lo = std::min({red(c), green(c), blue(c)});
    return hi - lo < 40 && lo > 70;
}
// The field on either side of the formation, where no figure stands.
int streaks_beside(const snapshot &s) {
    return count(s, 0, 66, 200, 180, streak) + count(s, 440, 66, 200, 180, streak);
}

TEST_F(BattleEffects, OnTheRainyStageDropsFallAndTheHallsStageIsDry) {
    const std::string rain = rainy_walk();
    take_frames(rain, {600, 610});
    const int falling = streaks_beside(frame_of(rain, 600)) + streaks_beside(frame_of(rain, 610));
    EXPECT_GT(falling, 60);
    const std::string hall = hall_run(RUN_BATTLE + 1).lines();
    take_frames(hall, {600 - RUN_SHIFT, 630 - RUN_SHIFT});
    EXPECT_EQ(streaks_beside(frame_of(hall, 600 - RUN_SHIFT)), 0);
    EXPECT_EQ(streaks_beside(frame_of(hall, 630 - RUN_SHIFT)), 0);
}

bool bluish(uint32_t c) {
    return blue(c) > 110 && blue(c) > 2 * red(c) && blue(c) > green(c) + 30;
}
bool greenish(uint32_t c) {
    return green(c) > 100 && green(c) > red(c) + 40 && green(c) > blue(c) + 30;
}

TEST_F(BattleEffects, TheMothsDustTintsTheMemberItBlights) {
    // On the rainy field the moth's Blight Dust lands on the blue-clad member on the right
    // at 473: from then the status's green pulses over the body.
    const std::string rain = rainy_walk();
    auto on_him = [](const snapshot &s, bool (*test)(uint32_t)) {
        return count(s, 519, 261, 48, 48, test);
    };
    take_frames(rain, {470, 480, 500});
    const snapshot before = frame_of(rain, 470);
    EXPECT_GT(on_him(before, bluish), 100);
    EXPECT_EQ(on_him(before, greenish), 0);
    for (int frame : {480, 500}) {
        SCOPED_TRACE(frame);
        const snapshot tinted = frame_of(rain, frame);
        EXPECT_GT(on_him(tinted, greenish), 200);
        EXPECT_EQ(on_him(tinted, bluish), 0);
        // The red-clad member in the middle is untouched.
        EXPECT_EQ(count(tinted, 296, 261, 48, 48, greenish), 0);
    }
}

bool gold(uint32_t c) {
    return red(c) > 150 && green(c) > 100 && blue(c) < 90 && red(c) > green(c) + 20;
}
bool red_clad(uint32_t c) {
    return red(c) > 110 && red(c) > 2 * green(c) && red(c) > 2 * blue(c);
}

bool reddish(uint32_t c) {
    return red(c) > green(c) + 40 && red(c) > blue(c) + 50;
}

bool near_black(uint32_t c) {
    return red(c) + green(c) + blue(c) < 30;
}

// The horizontal extent of the white glyph ink inside the message bar, 0 when none.
int bar_text_width(const snapshot &s) {
    int left = 640, right = -1;
    for (int y = 20; y < 60; y++)
        for (int x = 60; x < 580; x++)
            if (white(s.at(x, y))) left = std::min(left, x), right = std::max(right, x);
    return right < left ? 0 : right - left + 1;
}

TEST_F(BattleEffects, ASummonedWyrmTakesThePartysPlaceAndLeaves) {
    // On Direct3D, which these figures were taken from: the software rasteriser draws the
    // frames otherwise (a trace of the wyrm stays there after it has gone).
    use_direct3d();
    // On the rainy field Aren opens Call (third row), picks Wyrm and confirms its target:
    // the party fades out, the golden wyrm comes in as the extra actor, strikes and goes,
    // and the party comes back. The bar names the summon meanwhile, and the stage stays in
    // view between the party's going and the wyrm's coming. The party is gone by 635; the
    // wyrm's show runs from 645 to 795 and its camera takes the view from 645. Its strike
    // fells both enemies, so the party, fading back in from 807, is back in its row on the
    // battle's camera at 809, just before the victory's view takes over.
    recorded_input in;
    in.hold(KEY_DOWN, 5, 25).hold(KEY_RIGHT, 27, 227).hold(KEY_UP, 229, 429);
    in.press(KEY_DOWN, 560).press(KEY_DOWN, 570).press(KEY_CONFIRM, 580);
    in.press(KEY_CONFIRM, 600).press(KEY_CONFIRM, 615);
    const std::string input = in.lines();
    auto wyrm = [](const snapshot &s) { return count(s, 0, 66, 640, 264, gold); };
    auto brisa = [](const snapshot &s) { return count(s, 296, 261, 48, 48, red_clad); };
    // Her tunic while the fade back in still dims it toward brown.
    auto brisa_back = [](const snapshot &s) { return count(s, 296, 261, 48, 48, reddish); };
    auto anyone_red = [](const snapshot &s) { return count(s, 0, 0, 640, 330, red_clad); };
    take_frames(input, {615, 640, 650, 703, 706, 809});
    const snapshot before = frame_of(input, 615);
    EXPECT_LT(wyrm(before), 20);
    EXPECT_GT(brisa(before), 60);
    // At 640 the battle's own camera; at 650 the show's first camera, looking over the
    // party's row from behind it, with the sky above row 130.
    for (auto [frame, top] : {std::pair{640, 66}, std::pair{650, 140}}) {
        SCOPED_TRACE(frame);
        const snapshot between = frame_of(input, frame);
        EXPECT_LT(count(between, 0, top, 640, 330 - top, near_black), 2000)
            << "the stage is in view";
        EXPECT_EQ(anyone_red(between), 0) << "the party has made way";
        // "Wyrm" in the bar: as wide as four glyphs, where a wrong text id shows a longer
        // word or nothing.
        const int width = bar_text_width(between);
        EXPECT_GT(width, 40);
        EXPECT_LT(width, 90);
    }
    // From 701 the wyrm runs through the view toward the enemies, over the field.
    for (int frame : {703, 706}) {
        SCOPED_TRACE(frame);
        const snapshot in_play = frame_of(input, frame);
        EXPECT_GT(wyrm(in_play), 5000);
        EXPECT_EQ(anyone_red(in_play), 0) << "the party has made way";
    }
    const snapshot after = frame_of(input, 809);
    EXPECT_EQ(wyrm(after), 0);
    EXPECT_GT(brisa_back(after), 60);
}

} // namespace
