// MAGIC/WALL and magic/seald over the frame-log harness: all walls in the first frame with
// their echoes and the hits 16 frames later in actor order, the fade held halfway, a wall
// of a size-0 target at its hit joint; the seal striking only the first target at frame
// 32 with its flash, its pieces closing in twelve frames; the disc as its generator makes
// it.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/fx/fx_screen.h"
#include "effect_log.h"
#include "effects/frame/mesh.h"
#include "effects/magic/seald.h"
#include "effects/magic/wall.h"
#include "ice_seal_mesh_writer.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Wall : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[3];
    void TearDown() override {
        wall_handle = seald_handle = nullptr;
        fixture::TearDown();
    }
};

TEST_F(Wall, EveryWallRisesAtOnceAndItsTargetIsStruck16FramesLater) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {{0x10, {{16, 4}}}, {0x70, {{16, 4}, {16, 5}, {16, 6}}}};
    for (const auto &c : cases) {
        restart();
        set.model(&models[0].model);
        wall_handle = set.done();
        EXPECT_EQ(start_fx_wall(c.mask, 0), 0);
        run_log r;
        effect_log::run(40, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 68}}));
        EXPECT_EQ(r.end, 31) << "the wall draws frames 0-31";
        const int n = int(c.hits.size());
        for (int f = 0; f < 35; f++) {
            const int shown = (f <= 31) + (f >= 4 && f <= 19) + (f >= 8 && f <= 23);
            EXPECT_EQ(r.models[size_t(f)], shown * n) << f;
        }
        // Fade 0 of the wall at frame 10 drawn at the bias: 2048, intensity 127.
        EXPECT_EQ(effect_log::colour_of(r.lines[10][0]), "127");
        // Frame 0: raw fade 4096 stays 4096 (intensity 0).
        EXPECT_EQ(effect_log::colour_of(r.lines[0][0]), "0");
    }
}

TEST_F(Wall, AWallOfASizeZeroTargetStandsAtItsHitJoint) {
    set.model(&models[0].model);
    wall_handle = set.done();
    for (int size : {0, 300}) {
        fx_harness::actor(4).size = size;
        fx_harness::actor(4).angles = {0, 0, 0, 0};
        start_fx_wall(0x10, 0);
        run_log r;
        effect_log::run(20, &r);
        const std::string line = r.lines[16][0];
        // The hit joint of target 4 is at (-1000, -500, 3000); the wall stands size in front.
        EXPECT_NE(line.find(size == 0 ? "3000" : "2700"), std::string::npos) << line;
    }
}

TEST_F(Wall, TheSealStrikesOnlyTheFirstTargetUnderItsFlash) {
    for (uint16_t mask : {0x10, 0x60, 0x3f0}) {
        restart();
        set.sprite(fx_harness::batch(1), nullptr).sprite(fx_harness::batch(2), nullptr);
        set.model(&models[1].model).model(&models[2].model);
        seald_handle = set.done();
        EXPECT_EQ(start_fx_seald(mask, 0), 0);
        run_log r;
        std::vector<int> flash;
        for (int f = 0; f < 50; f++) {
            effect_log::run(1, &r);
            flash.push_back(flash_task_slot >= 0);
        }
        int first = 0;
        while (!(mask & (1 << first)))
            first++;
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{32, first}}));
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 365}}));
        EXPECT_EQ(r.end, 45);
        EXPECT_FALSE(flash[13]);
        EXPECT_TRUE(flash[14]) << "flash in at 14";
        EXPECT_FALSE(flash[22]) << "and out over three from 16";
        // The seal's pieces (frames 1-12 of the timeline), its model (13-15), the ring (15-39).
        for (int f = 0; f < 45; f++)
            EXPECT_EQ(r.models[size_t(f)], (f >= 13 && f <= 15) + (f >= 15 && f <= 39)) << f;
    }
}

TEST(SealdMesh, TheDiscIsTheGeneratorsWith256Triangles) {
    size_t size = 0;
    const uint8_t *bytes = seald_mesh_bytes(&size);
    const std::vector<uint8_t> made = ice_seal_mesh_bytes("seal");
    ASSERT_EQ(size, made.size());
    EXPECT_EQ(std::memcmp(bytes, made.data(), size), 0) << "remade by hmdata fxmesh";
    std::vector<uint8_t> copy(bytes, bytes + size);
    mesh_blob m;
    ASSERT_TRUE(mesh_blob_open(copy.data(), copy.size(), "seal", &m));
    EXPECT_EQ(mesh_vertex_count(&m), 66);
    EXPECT_EQ(m.sections[0].count, 256);
    EXPECT_EQ(m.sections[0].word, 0xac);
    for (int g = 1; g < 4; g++)
        EXPECT_EQ(m.sections[g].count, 0);
}

} // namespace
