// The aura's rings and sparks, the barrier's fades, the gun fire's shots and the shells'
// bounces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/task_pool.h"
#include "graphics/dx_rend.h"
#include "polygon/rsd.h"
#include "shp_writer.h"

namespace {

class Aura : public testing::Test {
  protected:
    fx_harness::fake_model models[3];
    void SetUp() override {
        fx_harness::begin();
        std::vector<rsd_resource *> m = {&models[0].model, &models[1].model, &models[2].model};
        std::vector<shp_writer_frame> frames(1);
        frames[0].items = {{0, -2, -2, 0, 0, 0, 4, 4, 0}};
        aura_set = fx_harness::file_set({fx_harness::sprite_table(shp_table_bytes(frames))}, m);
        fx_harness::set_common_texture(1, fx_harness::batch(1));
        barrier_set = fx_harness::file_set({}, m);
        gun_set = fx_harness::file_set({}, m);
    }
    void TearDown() override {
        aura_set = barrier_set = gun_set = nullptr;
        fx_harness::end();
    }
};

int count(const std::vector<std::string> &lines, const char *prefix) {
    int n = 0;
    for (const std::string &l : lines)
        n += l.rfind(prefix, 0) == 0;
    return n;
}

// The intensity of each model draw of a frame.
std::vector<int> intensities(int frame) {
    std::vector<int> out;
    for (const std::string &l : fx_harness::frame_lines(frame)) {
        unsigned v;
        if (sscanf(l.c_str(), "model op %*u colour %*x intensity %u", &v) == 1)
            out.push_back(int(v));
    }
    return out;
}

TEST_F(Aura, RingsAndSparksOfTypeThree) {
    start_actor_aura(4, 3);
    // Rings are added on frames 0, 4, 8 and 12; each draws its quarter ring four times.
    fx_harness::frames(40);
    int rings = 0, sparks = 0;
    std::vector<int> first_pages;
    for (int f = 1; f <= 40; f++) {
        const std::vector<std::string> lines = fx_harness::frame_lines(f);
        rings += count(lines, "model");
        sparks += count(lines, "quad");
        // The newest spark draws last in its frame.
        if (f <= 23) {
            int page = -1;
            for (const std::string &l : lines)
                if (l.rfind("quad", 0) == 0)
                    sscanf(l.substr(l.find("page")).c_str(), "page %d", &page);
            first_pages.push_back(page);
        }
    }
    EXPECT_EQ(rings, 4 * 16 * 4);
    EXPECT_EQ(sparks, 23 * 8);
    // Colour indexes 1, 2, 3, 4, 0, ...: palette rows 7, 9, 13, 14, 2.
    EXPECT_EQ(std::vector<int>(first_pages.begin(), first_pages.begin() + 6),
              (std::vector<int>{7, 9, 13, 14, 2, 7}));
    EXPECT_EQ(sequence_tasks.live, 0);
}

TEST_F(Aura, RingTwoAtFrameTen) {
    start_actor_aura(4, 1);
    fx_harness::frames(11);
    // The first ring's eleventh frame (f = 10): fade 1024 is intensity 191, scale 15360 is
    // 3.75 on X.
    const std::vector<std::string> lines = fx_harness::frame_lines(11);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("intensity 191"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("row0 (3.75,0,0)"), std::string::npos) << lines[0];
}

TEST_F(Aura, BarrierDrawsSixteenTimesWithItsFade) {
    start_barrier_mba(5);
    fx_harness::frames(17);
    for (int f = 1; f <= 16; f++)
        EXPECT_EQ(intensities(f).size(), 4u) << f;
    EXPECT_TRUE(intensities(17).empty());
    EXPECT_EQ(sequence_tasks.live, 0);
    // Fade 3072 on frame 1 (intensity 63), 2048 on frame 14 (127).
    EXPECT_EQ(intensities(2)[0], 63);
    EXPECT_EQ(intensities(15)[0], 127);
    EXPECT_EQ(intensities(6)[0], 255);
}

TEST_F(Aura, GunFiresOnTheFramesOfBufferZero) {
    psx_matrix bone;
    psx_identity_matrix(&bone);
    bone.t[2] = 2000;
    fx_harness::place_bone(1, 6, bone);
    start_gun_fire(0, 1, 6, 100, 4, 0x86);
    fx_harness::frames(14);
    int models = 0;
    for (int f = 1; f <= 14; f++)
        for (const std::string &l : fx_harness::frame_lines(f))
            if (l.rfind("model", 0) == 0) models++;
    // Frames 4-9 of the task, three of them with buffer index 0: three muzzle flashes and,
    // with bit 7, no shells.
    EXPECT_EQ(models, 3);
    EXPECT_EQ(sequence_tasks.live, 0);
}

// Joint -1 is the actor's auxiliary frame: the flash sits on its matrix, not on a bone's;
// the ground flash under it takes its texture from the second getter (B1).
TEST_F(Aura, GunOnTheAuxiliaryFrameAndItsGroundFlashOnB1) {
    psx_matrix aux, root;
    psx_identity_matrix(&aux);
    psx_identity_matrix(&root);
    aux.t[0] = 700;
    root.t[0] = -3000;
    fx_harness::place_bone(1, -1, aux);
    fx_harness::place_bone(1, 0, root);
    static std::vector<int32_t> asked;
    asked.clear();
    static prim_batch *(*harness_texture)(int32_t) = fx_world.common_texture;
    fx_world.common_texture = [](int32_t i) {
        asked.push_back(i);
        return harness_texture(i);
    };
    start_gun_fire(0, 1, -1, 100, 0, 0x81);
    fx_harness::frames(3);
    int flashes = 0;
    for (int f = 1; f <= 3; f++)
        for (const std::string &l : fx_harness::frame_lines(f)) {
            float x, y, z;
            const size_t at = l.find(" at (");
            if (l.rfind("model", 0) != 0 || at == std::string::npos ||
                sscanf(l.c_str() + at, " at (%g,%g,%g)", &x, &y, &z) != 3)
                continue;
            EXPECT_EQ(x, 700) << l;
            flashes++;
        }
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(asked, (std::vector<int32_t>{FX_COMMON_TEXTURE_B + 1})) << "the ground flash's B1";
}

// The module's screen flash: in over one frame at its first frame, out at its third.
TEST_F(Aura, ScreenFlashInAndOutTwoFramesApart) {
    start_gun_screen_flash();
    EXPECT_EQ(flash_task_slot, -1) << "nothing before its first frame";
    fx_harness::frame();
    EXPECT_GE(flash_task_slot, 0);
    fx_harness::frames(2);
    fx_harness::frames(3);
    EXPECT_EQ(flash_task_slot, -1);
    EXPECT_EQ(effect_tasks.live, 0);
}

TEST_F(Aura, ShellRisesFallsAndBouncesTwice) {
    const int16_t at[3] = {0, -100, 0}, v[3] = {0, -150, 0};
    start_gun_shell(at, v, 1, 0);
    std::vector<float> ys;
    for (int f = 1; f <= 13; f++) {
        fx_harness::frame();
        for (const std::string &l : fx_harness::frame_lines(f)) {
            float x, y, z;
            const size_t at_pos = l.find(" at (");
            if (l.rfind("model", 0) == 0 && at_pos != std::string::npos &&
                sscanf(l.c_str() + at_pos, " at (%g,%g,%g)", &x, &y, &z) == 3)
                ys.push_back(y);
        }
    }
    ASSERT_GE(ys.size(), 13u);
    EXPECT_EQ(ys[0], -100);
    EXPECT_EQ(ys[5], -550);
    EXPECT_EQ(ys[12], -20); // bounced on the twelfth update
    fx_harness::frames(40);
    EXPECT_EQ(sequence_tasks.live, 0);
}

} // namespace
