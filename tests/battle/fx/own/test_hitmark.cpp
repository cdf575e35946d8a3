// Hit marks: kinds to the parts they spawn (frames, offsets, sizes, palettes, mirroring),
// the pause, and the puffs.
#include <gtest/gtest.h>

#include <cstdio>

#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/task_pool.h"
#include "shp_writer.h"

namespace {

class HitMark : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        // Eight tables of three frames; frame f's one cell starts at u 16 f.
        std::vector<shp_writer_frame> frames(3);
        for (int f = 0; f < 3; f++)
            frames[size_t(f)].items = {{0, -2, -2, int16_t(16 * f), 0, 0, 4, 4, 0}};
        std::vector<spt_record *> tables;
        for (int i = 0; i < 8; i++)
            tables.push_back(fx_harness::sprite_table(shp_table_bytes(frames)));
        hitmark_set = fx_harness::file_set(tables);
        fx_harness::set_common_texture(3, fx_harness::batch(3));
        fx_harness::set_common_texture(1, fx_harness::batch(1));
    }
    void TearDown() override {
        hitmark_set = nullptr;
        fx_harness::end();
    }
};

struct part_seen {
    int frame;
    float x, y, diag;
    int page;
    int u;
};

// The parts drawn on their first sprite frame (u 1), frame by frame.
std::vector<part_seen> new_parts(int frames) {
    std::vector<part_seen> out;
    for (int f = 1; f <= frames; f++)
        for (const std::string &l : fx_harness::frame_lines(f)) {
            part_seen p{f, 0, 0, 0, 0, 0};
            float d2;
            if (sscanf(l.c_str(),
                       "quad batch 3 xy %*s %*s %*s %*s uv256 (%d,%*d) %*s %*s %*s "
                       "argb %*x page %d at (%g,%g,%*g) diag (%g,%g)",
                       &p.u, &p.page, &p.x, &p.y, &p.diag, &d2) == 6 &&
                p.u == 1)
                out.push_back(p);
        }
    return out;
}

TEST_F(HitMark, FourPartKindsSpawnOnTheirFramesAndMirror) {
    const psx_svector origin{0, 0, 0, 0};
    EXPECT_EQ(start_hit_mark(&origin, 39, 4096, 0), 0);
    fx_harness::frames(8);
    std::vector<part_seen> got = new_parts(8);
    ASSERT_EQ(got.size(), 4u);
    const part_seen want[4] = {{1, -256, 128, 2, 24, 1},
                               {3, 256, 0, 2, 24, 1},
                               {5, 0, -256, 2, 24, 1},
                               {7, 0, 0, 2, 24, 1}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[size_t(i)].frame, want[i].frame);
        EXPECT_EQ(got[size_t(i)].x, want[i].x);
        EXPECT_EQ(got[size_t(i)].y, want[i].y);
        EXPECT_EQ(got[size_t(i)].diag, want[i].diag);
        EXPECT_EQ(got[size_t(i)].page, 24);
    }
    fx_harness::end();
    SetUp();
    const psx_svector at{0, 0, 0, 0};
    start_hit_mark(&at, 39 | HIT_MARK_MIRRORED, 4096, 0);
    fx_harness::frames(1);
    got = new_parts(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, 256);
    EXPECT_EQ(got[0].diag, -2); // the sprite mirrored too
}

TEST_F(HitMark, GroupKindsAndTheEndOfTheMark) {
    const psx_svector at{0, 0, 0, 0};
    const int16_t mark = start_hit_mark(&at, 1, 4096, 0);
    fx_harness::frames(7);
    const std::vector<part_seen> got = new_parts(7);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].frame, 1);
    EXPECT_EQ(got[0].page, 25); // group 0
    EXPECT_EQ(got[1].frame, 7);
    EXPECT_EQ(got[1].page, 23); // group 3, 64 wide
    EXPECT_EQ(got[1].diag, 4);
    EXPECT_EQ(sequence_tasks.routine[mark], nullptr); // ended with its last spawn

    // Size 96 at scale 6144 would be 36864: clamped to 0x7FFF.
    fx_harness::clear();
    start_hit_mark(&at, 38, 6144, 0);
    fx_harness::frame();
    const std::vector<std::string> lines = fx_harness::pending();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("diag (7.99976,7.99976)"), std::string::npos) << lines.back();

    // Every kind's script ends, and none past the last.
    for (int k = 0; k < HIT_MARK_KINDS; k++) {
        const uint8_t *s = hit_mark_script(k);
        ASSERT_NE(s, nullptr);
        int steps = 0;
        while (*s != 0xFF && steps++ < 20)
            s += s[1] == 0xFE ? 3 : 6;
        EXPECT_LT(steps, 20) << k;
    }
    EXPECT_EQ(hit_mark_script(72), nullptr);
}

TEST_F(HitMark, PausedPartsKeepTheirSpriteFrame) {
    const psx_svector at{0, 0, 0, 0};
    start_hit_mark(&at, 36, 4096, 0);
    fx_harness::frame(); // the part draws frame 0
    fx_harness::set_paused(1);
    fx_harness::frame();
    fx_harness::frame();
    fx_harness::set_paused(0);
    fx_harness::frame();
    auto u_of = [](int f) {
        for (const std::string &l : fx_harness::frame_lines(f)) {
            int u;
            if (sscanf(l.c_str(), "quad batch 3 xy %*s %*s %*s %*s uv256 (%d", &u) == 1) return u;
        }
        return -1;
    };
    EXPECT_EQ(u_of(1), 1);
    EXPECT_EQ(u_of(2), 17); // drawn, not counted
    EXPECT_EQ(u_of(3), 17);
    EXPECT_EQ(u_of(4), 17);
    fx_harness::frames(2);
    EXPECT_EQ(u_of(5), 33);
    EXPECT_EQ(sequence_tasks.live, 0);
}

// With the set not loaded a part has no frames to play: it ends rather than holding its
// sequence slot for ever.
TEST_F(HitMark, PartsOfAnUnloadedSetEnd) {
    hitmark_set = nullptr;
    const psx_svector at{0, 0, 0, 0};
    start_hit_mark(&at, 36, 4096, 0);
    fx_harness::frames(30);
    EXPECT_EQ(sequence_tasks.live, 0);
}

TEST_F(HitMark, GlintsAndPuffs) {
    fx_harness::actor(5).joints[11] = 0xFF;
    fx_harness::actor(5).joints[12] = 0xFF;
    actor_glint(5);
    fx_harness::frames(4);
    EXPECT_EQ(sequence_tasks.live, 0);
    for (int f = 1; f <= 4; f++)
        EXPECT_TRUE(fx_harness::frame_lines(f).empty());

    // Two joints: a grown puff under each, twice, on the ground, moved toward the camera by
    // a sixteenth of its height; the 8-frame strip's cell stands on the origin.
    fx_harness::actor(6).joints[11] = 3;
    fx_harness::actor(6).joints[12] = 4;
    fx_harness::actor(6).joint_positions[3] = {100, -300, 50, 0};
    fx_harness::actor(6).model_scale = 2048;
    actor_glint(6);
    fx_harness::frame();
    const std::vector<std::string> first = fx_harness::frame_lines(5);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(
        first[0].find("quad batch 1 xy (-128,-256,0) (-128,-8,0) (120,-256,0) (120,-8,0) uv256 "
                      "(1,161) (1,190) (30,161) (30,190) argb ffffffff page 488"),
        std::string::npos)
        << first[0];
    EXPECT_NE(first[0].find("at (100,0,-78) diag (0.5,0.5)"), std::string::npos) << first[0];

    fx_harness::end();
    SetUp();
    const psx_svector at{0, 0, 0, 0};
    sparkle_at_point(&at, 4096, 4096);
    fx_harness::frames(9);
    for (int f = 1; f <= 8; f++)
        EXPECT_EQ(fx_harness::frame_lines(f).size(), 1u) << f;
    EXPECT_TRUE(fx_harness::frame_lines(9).empty());
    EXPECT_EQ(sequence_tasks.live, 0);
}

} // namespace
