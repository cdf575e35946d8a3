// LIMIT3/SOLBRECK over the frame-log harness: the fuse sound at 42, the blast at 90, every
// target struck at run 110 and the end at 119; the held and the thrown stick with their
// fuse sparks, the blast's fade and the debris that darkens at the end of its life.
#include <gtest/gtest.h>

#include "effects/limit/solbreck.h"
#include "limit3_fixture.h"

namespace {

using limit3::event;
using limit3::run_log;

class Solbreck : public limit3::fixture {
  protected:
    fx_harness::fake_model stick, blast;
    void TearDown() override {
        solbreck_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        fx_harness::camera().t[2] = 6000; // every actor in front of the eye
        solbreck_handle = set.model(&stick.model)
                              .model(&blast.model)
                              .sprite(fx_harness::batch(2), effect_log::sprite_table(3))
                              .done();
    }
};

TEST_F(Solbreck, TheStickIsHeldThrownAndBlowsUpOverTheTargets) {
    for (uint16_t mask : {0x10, 0x70}) {
        SCOPED_TRACE(mask);
        restart();
        give_data();
        run_log r;
        start_fx_solbreck(mask, 0);
        run(130, &r);
        EXPECT_EQ(r.events, limit3::hits_at(110, mask));
        EXPECT_EQ(sounds, (std::vector<effect_log::frame_actor>{{42, 278}, {90, 250}}));
        EXPECT_EQ(r.end, 119);
        // One stick a run over 17-89, the blast over 90-119.
        EXPECT_EQ(r.models[16], 0);
        EXPECT_EQ(r.models[17], 1);
        EXPECT_EQ(r.models[89], 1);
        EXPECT_EQ(r.sum(r.models), 73 + 30);
        // Ten streaks and ten dots a run from the fuse, from 42 on.
        EXPECT_EQ(r.count("packet 52 ") + r.count("packet 6a "), 20 * (28 + 20));
        EXPECT_EQ(r.packets[41], 0);
        EXPECT_EQ(r.packets[42], 20);
        // The blast fades to 255 - 3480 / 16 at its last run.
        EXPECT_EQ(r.count("intensity 38 "), 1);
        // 20 pieces for 30 runs, grey 128 to run 22, then 16 less a run to 16 at run 29.
        EXPECT_EQ(r.count("quad batch 2 "), 20 * 30);
        EXPECT_EQ(r.count("quad batch 2 ") - r.count("argb ff202020"), 20 * 29);
    }
}

TEST_F(Solbreck, SparksAtOrBehindTheEyeAreNotDrawn) {
    give_data();
    fx_harness::camera().t[2] = 0; // the stick at the eye: some sparks fall behind it
    run_log r;
    start_fx_solbreck(0x10, 0);
    run(130, &r);
    const int drawn = r.count("packet 52 ") + r.count("packet 6a ");
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 20 * (28 + 20));
    EXPECT_EQ(r.events, limit3::hits_at(110, 0x10));
}

TEST_F(Solbreck, WithoutDataItStillStrikesAndEnds) {
    run_log r;
    start_fx_solbreck(0x20, 0);
    run(130, &r);
    EXPECT_EQ(r.events, limit3::hits_at(110, 0x20));
    EXPECT_EQ(r.end, 119);
    EXPECT_EQ(start_fx_solbreck(0, 0), 0);
}

} // namespace
