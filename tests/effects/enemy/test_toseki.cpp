// SPECIAL/TOSEKI over the frame-log harness: three stones 4 frames apart, each target hit
// in its throw's frame 20 with its sound; the stone drawn whole on its arc for 20 frames,
// then as twenty loose faces that grow paler and drift apart for 8; the dust's end.
#include <gtest/gtest.h>

#include "../magic/effect_log.h"
#include "effects/enemy/toseki.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Toseki : public effect_log::fixture {
  protected:
    void TearDown() override {
        toseki_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        for (int row = 0; row < 4; row++)
            set.sprite(fx_harness::batch(row + 1), nullptr);
        set.sprite(fx_harness::batch(5), effect_log::sprite_table(5));
        toseki_set = set.done();
    }
    static int count(int frame, const char *prefix) {
        int n = 0;
        for (const std::string &l : fx_harness::frame_lines(frame + 1))
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
    static std::vector<std::string> harness_sounds(int frames) {
        std::vector<std::string> out;
        for (int f = 0; f < frames; f++)
            for (const std::string &l : fx_harness::frame_lines(f + 1))
                if (l.rfind("sound", 0) == 0) out.push_back(std::to_string(f) + " " + l);
        return out;
    }
};

TEST_F(Toseki, EachTargetIsHitInItsThrowsFrame20) {
    give_data();
    start_fx_toseki(0x70, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{20, 4}, {24, 5}, {28, 6}}));
    EXPECT_EQ(r.end, 37) << "the last throw's frame 29; its dust played out";
    const std::vector<std::string> s = harness_sounds(60);
    ASSERT_EQ(s.size(), 3u) << "the hits' sounds (the throw's sound plays before frame 0)";
    EXPECT_EQ(s[0].rfind("20 sound 20 ", 0), 0u) << s[0];
}

TEST_F(Toseki, TheStoneFliesWholeThenBurstsIntoItsFaces) {
    give_data();
    start_fx_toseki(0x10, 0);
    run_log r;
    effect_log::run(30, &r);
    // In flight: the twenty faces, opaque grey 128.
    EXPECT_EQ(count(0, "packet 24"), TOSEKI_SHARDS);
    EXPECT_EQ(count(19, "packet 24"), TOSEKI_SHARDS);
    // Burst: semi-transparent, grey 128 at first, 16 less a frame.
    EXPECT_EQ(count(20, "packet 26"), TOSEKI_SHARDS);
    bool pale = false;
    for (const std::string &l : fx_harness::frame_lines(28))
        pale |= l.rfind("packet 26", 0) == 0 && l.find("101010") != std::string::npos;
    EXPECT_TRUE(pale) << "grey 16 in the last burst frame";
    EXPECT_EQ(count(28, "packet 2"), 0) << "gone after frame 27";
    // The arc: 2000 high at its middle, none at the ends.
    EXPECT_EQ(toseki_arc(0), 0);
    EXPECT_NEAR(toseki_arc(10), 2000, 10);
    // Each shard has moved by its velocity once per burst frame.
    for (int i = 0; i < TOSEKI_SHARDS; i += 7)
        EXPECT_EQ(toseki_shard_offsets[i].x, 8 * toseki_shard_velocities[i].x) << i;
}

TEST_F(Toseki, MissingDustTableEndsTheDustAtOnce) {
    start_fx_toseki(0x10, 0);
    run_log r;
    effect_log::run(40, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{20, 4}}));
    EXPECT_EQ(r.end, 29);
}

} // namespace
