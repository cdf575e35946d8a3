// The thunder spells over the frame-log harness: each form's hits, sounds, stage dim and
// last frame for one target and for three; the stones' bounce and fade; and the forms
// without their data, which still sound and strike.
#include <gtest/gtest.h>

#include <set>

#include "effect_log.h"
#include "effects/magic/thunder.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

// Fixture for the four thunder forms, each with its own global data set. Data is given only when a
// test calls give_data(), so a test that leaves it out runs the forms with null sets.
class Thunder : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[7];
    fx_harness::fake_model ring{2};
    effect_log::file_set sets[4];
    void SetUp() override {
        fixture::SetUp();
        // The hook answers null for any index, so no shadow model is supplied to the effects.
        fx_world.shadow_model = [](int32_t) -> rsd_resource * { return nullptr; };
    }
    void TearDown() override {
        // The sets are globals built from this fixture's members, so they must not outlive it. The
        // test without data also relies on finding them null.
        thunder_set = kestravo_set = thunder3_set = thunder4_set = nullptr;
        fixture::TearDown();
    }
    prim_batch *b(int id) { return fx_harness::batch(id); }
    spt_record *t(int frames) { return effect_log::sprite_table(frames); }
    void give_data() {
        // sprite() and model() add to what a set already holds, and this runs once per case, so
        // each set is emptied first or its entries would pile up.
        for (effect_log::file_set &s : sets)
            s = {};
        thunder_set = sets[0].sprite(b(1), t(5)).sprite(b(2), t(8)).model(&models[0].model).done();
        kestravo_set = sets[1]
                           .sprite(b(1), t(1))
                           .sprite(b(2), t(8))
                           .sprite(b(3), t(8))
                           .sprite(b(4), t(8))
                           .model(&models[1].model)
                           .done();
        // The ring model belongs to this form alone, while models[4] and batch 5 are also used by
        // the thunder4 set below.
        thunder3_set = sets[2]
                           .sprite(b(1), t(1))
                           .model(&models[2].model)
                           .model(&models[3].model)
                           .sprite(b(5), t(6))
                           .model(&ring.model)
                           .model(&models[4].model)
                           .done();
        thunder4_set = sets[3]
                           .sprite(b(1), t(1))
                           .model(&models[5].model)
                           .model(&models[6].model)
                           .sprite(b(5), t(6))
                           .sprite(b(6), t(2))
                           .sprite(b(7), t(2))
                           .model(&models[4].model)
                           .done();
    }
};

struct form_case {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    uint16_t mask;
    std::vector<frame_actor> hits, sounds;
    // The value -2 means the exact last frame is not checked, only that the effect ends within the
    // run.
    int end;
    int dimmed_from, light_from; // frames the stage reaches 2048 and returns to 0 (-1 none)
};

// Thunder and kestravo strike their targets two frames apart, so three targets end 4 frames later
// than one: 22 becomes 26 and 27 becomes 31. Thunder3 and thunder4 strike all targets on one
// frame, so their timings do not depend on the mask. Only thunder repeats its sound for each
// target.
TEST_F(Thunder, EachFormStrikesSoundsDimsAndEndsOnItsFrames) {
    const form_case cases[] = {
        // One target every 2 frames, each with its own sound; the last sparks end 7 frames
        // after the target's timeline.
        {"thunder one", start_fx_thunder, 0x10, {{0, 4}}, {{0, 11}}, 22, -1, -1},
        {"thunder three",
         start_fx_thunder,
         0x70,
         {{0, 4}, {2, 5}, {4, 6}},
         {{0, 11}, {2, 11}, {4, 11}},
         26,
         -1,
         -1},
        {"kestravo one", start_fx_kestravo, 0x10, {{1, 4}}, {{0, 12}}, 27, -1, -1},
        {"kestravo three",
         start_fx_kestravo,
         0x70,
         {{1, 4}, {3, 5}, {5, 6}},
         {{0, 12}},
         31,
         -1,
         -1},
        {"thunder3 one", start_fx_thunder3, 0x10, {{8, 4}}, {{0, 70}}, -2, 3, 37},
        {"thunder3 three", start_fx_thunder3, 0x70, {{8, 4}, {8, 5}, {8, 6}}, {{0, 70}}, -2, 3, 37},
        {"thunder4 one", start_fx_thunder4_all, 0x10, {{40, 4}}, {{0, 86}}, -2, 3, 71},
        {"thunder4 three",
         start_fx_thunder4_all,
         0x70,
         {{40, 4}, {40, 5}, {40, 6}},
         {{0, 86}},
         -2,
         3,
         71},
    };
    for (const form_case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        give_data();
        EXPECT_EQ(c.start(c.mask, 0), 0);
        run_log r;
        // Long enough for the slowest form, whose light is back at frame 71, to finish and leave
        // an end frame in the log.
        effect_log::run(90, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, c.sounds);
        if (c.end != -2) {
            EXPECT_EQ(r.end, c.end);
        }
        EXPECT_GE(r.end, 0) << "it ends";
        EXPECT_GT(r.sum_quads(), 0);
        // Forms that never dim must keep the stage at 0 on every frame. The continue is needed
        // because -1 in the two frame fields would index far outside the stage log below.
        if (c.dimmed_from < 0) {
            for (int level : r.stage)
                EXPECT_EQ(level, 0);
            continue;
        }
        // Dark to half over 4 frames, held, back to full light over 4 frames.
        EXPECT_EQ(r.stage[size_t(c.dimmed_from - 1)] < 2048, true);
        EXPECT_EQ(r.stage[size_t(c.dimmed_from)], 2048);
        // For thunder3 the stage must still be held at frame 32 and be fully lit at 37; for
        // thunder4 the frames are 66 and 71.
        EXPECT_EQ(r.stage[size_t(c.light_from - 5)], 2048);
        EXPECT_EQ(r.stage[size_t(c.light_from)], 0);
        EXPECT_EQ(r.colour[size_t(c.dimmed_from)], (std::array<int, 3>{0, 0, 0}));
    }
}

TEST_F(Thunder, StonesFlyUpBounceOnceAndFadeOut) {
    give_data();
    struct {
        int32_t (*start)(uint16_t, int32_t);
        // The first step down from 255 depends on the length of the fade: 256 / 8 = 32 leaves 223,
        // and 256 / 4 = 64 leaves 191.
        std::string faded; // the intensity of the first frame after the bounce
        int last;          // the latest frame a stone can draw
    } cases[] = {
        // Stones start at frame 6 and reach the floor within 28 frames; 8 frames of fade.
        {start_fx_thunder3, "223", 6 + 28 + 8},
        // The first strike's stones start at 6, the last at 22; 4 frames of fade.
        {start_fx_thunder4_all, "191", 22 + 28 + 4},
    };
    for (const auto &c : cases) {
        restart();
        give_data();
        c.start(0x10, 0);
        run_log r;
        effect_log::run(90, &r);
        std::set<std::string> intensities;
        // Collects the intensity of every model line over the whole run. rfind with position 0
        // matches only at the start of a line, so packets and other draws are left out.
        for (const auto &frame : r.lines)
            for (const std::string &line : frame)
                if (line.rfind("model", 0) == 0) intensities.insert(effect_log::colour_of(line));
        EXPECT_TRUE(intensities.count("255")) << "opaque stones before the bounce";
        EXPECT_TRUE(intensities.count(c.faded)) << "additive stones fading after it";
        // The bounds come to 42 for thunder3 and 54 for thunder4. The count covers all model
        // draws, so any other model of the effect must be gone by then too.
        for (size_t f = size_t(c.last) + 1; f < r.models.size(); f++)
            EXPECT_EQ(r.models[f], 0) << "every stone gone by frame " << c.last;
    }
}

TEST_F(Thunder, WithoutDataNothingDrawsButTheHitsAndSoundsCome) {
    for (auto start :
         {start_fx_thunder, start_fx_kestravo, start_fx_thunder3, start_fx_thunder4_all}) {
        restart();
        // Mask 0x50 is actors 4 and 6 with a gap at 5, so exactly two hits are expected from each
        // form.
        start(0x50, 0);
        run_log r;
        effect_log::run(90, &r);
        EXPECT_EQ(r.sum_quads(), 0);
        int models = 0;
        for (int m : r.models)
            models += m;
        EXPECT_EQ(models, 0);
        EXPECT_EQ(r.hits.size(), 2u);
        EXPECT_FALSE(sounds.empty());
        // Reaching an end frame matters as much as drawing nothing: a task waiting on data it does
        // not have would stay alive and leave no end in the log.
        EXPECT_GE(r.end, 0) << "sparks end at once without their table";
    }
}

TEST_F(Thunder, AnEmptyMaskStartsNothing) {
    // These starts return 0 for an empty mask just as they do for a normal one, unlike the throws'
    // -1, so the return value cannot show that nothing began. No frame is run between the calls,
    // so a task or sound left by any of the four would show in the checks after the loop.
    for (auto start :
         {start_fx_thunder, start_fx_kestravo, start_fx_thunder3, start_fx_thunder4_all})
        EXPECT_EQ(start(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_TRUE(sounds.empty());
}

} // namespace
