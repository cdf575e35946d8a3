// MAGIC/HITMARK over the frame-log harness: the wall sound on frames 0-15 and the crossing
// sound at 16 on every cast, not only the first; star flashes on the even crossing frames
// 16-38, wall sparks on 0-14; the crossing points at heading 0; the shard pool's reuse.
#include <gtest/gtest.h>

#include "effects/enemy/hitmark.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Hitmark : public effect_log::fixture {
  protected:
    void TearDown() override {
        hitmark_attack_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(8));
        hitmark_attack_set = set.done();
        fx_harness::set_common_texture(3, fx_harness::batch(2));
    }
};

int count(int frame, const char *prefix) {
    int n = 0;
    for (const std::string &l : fx_harness::frame_lines(frame + 1))
        n += l.rfind(prefix, 0) == 0;
    return n;
}

TEST_F(Hitmark, EveryCastSoundsTheWallThenTheCrossing) {
    give_data();
    std::vector<frame_actor> expected;
    for (int f = 0; f <= 15; f++)
        expected.push_back({f, 487});
    expected.push_back({16, 551});
    for (int cast = 0; cast < 2; cast++) {
        sounds.clear();
        EXPECT_EQ(start_fx_hitmark(0, 0), 0);
        run_log r;
        effect_log::run(100, &r);
        // Each cast's log counts its frames from 0.
        EXPECT_EQ(sounds, expected) << "cast " << cast;
        EXPECT_TRUE(r.hits.empty());
        EXPECT_GE(r.end, 53) << "the last shards fall 15 frames after frame 38";
        EXPECT_LT(r.end, 100);
    }
}

TEST_F(Hitmark, StarsFlashOnTheEvenCrossingFramesAndSparksMarkTheWall) {
    give_data();
    start_fx_hitmark(0, 0);
    run_log r;
    effect_log::run(45, &r);
    for (int f = 0; f < 45; f++) {
        const bool crossing = f >= 16 && f <= 38;
        // Two stars of eight gouraud triangles each.
        EXPECT_EQ(count(f, "packet 32"), crossing && f % 2 == 0 ? 16 : 0) << "frame " << f;
        if (crossing) EXPECT_GE(count(f, "packet 22"), 40) << "twenty shards at each point";
    }
    // A wall spark each frame 0-14 (drawn four frames), none from the frames after.
    EXPECT_GT(r.quads[0], 0);
    EXPECT_GT(r.quads[14], 0);
    EXPECT_EQ(r.quads[15], 1 + 1 + 1) << "frames 12-14's sparks";
    EXPECT_EQ(r.quads[44], 0);
}

TEST_F(Hitmark, TheHeadingZeroLineCrossesTheCylinderAtBothSides) {
    start_fx_hitmark(0, 0);
    const psx_svector ahead = {0, 0, 4096, 0};
    psx_svector a{}, b{};
    ASSERT_EQ(hitmark_cross(&ahead, &a, &b), 0);
    EXPECT_EQ(a.z, -1300);
    EXPECT_EQ(b.z, 4700);
    EXPECT_EQ(a.y, -1000);
    const psx_svector aside = {4096, 0, 0, 0};
    EXPECT_EQ(hitmark_cross(&aside, &a, &b), -1);
}

TEST_F(Hitmark, AFullShardPoolReusesItsFirstRecord) {
    start_fx_hitmark(0, 0);
    for (hitmark_shard &s : hitmark_shards)
        s.life = 3;
    hitmark_shards[7].life = 0;
    EXPECT_EQ(hitmark_alloc_shard(), &hitmark_shards[7]);
    EXPECT_EQ(hitmark_shards[7].life, 15);
    EXPECT_EQ(hitmark_alloc_shard(), &hitmark_shards[0]);
    EXPECT_EQ(hitmark_shards[0].life, 3) << "its life left as it was";
}

} // namespace
