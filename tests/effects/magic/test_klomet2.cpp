// magic/klomet2 over the frame-log harness: every target struck at frame 62 under the
// darkened stage, the crystal's sound at 18, the spikes' flash at 44-46, the ribbons'
// bands from frame 0, the bodies cut into one shard a face at frame 28; the module's two
// meshes as their generator makes them.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/fx/fx_screen.h"
#include "effect_log.h"
#include "effects/frame/mesh.h"
#include "effects/magic/klomet2.h"
#include "ice_seal_mesh_writer.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Klomet2 : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[2];
    void TearDown() override {
        klomet2_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        spt_record *smoke = effect_log::sprite_table(8);
        for (int row = 0; row < 6; row++)
            set.sprite(fx_harness::batch(row + 1), row >= 4 ? smoke : nullptr);
        set.model(&models[0].model).model(&models[1].model);
        klomet2_handle = set.done();
    }
    // Packets of a code each frame of the run.
    static std::vector<int> packets(const run_log &r, unsigned code) {
        std::vector<int> out;
        for (size_t f = 0; f < r.quads.size(); f++) {
            int n = 0;
            for (const std::string &l : fx_harness::frame_lines(int(f) + 1)) {
                unsigned c = 0;
                if (std::sscanf(l.c_str(), "packet %x", &c) == 1 && c == code) n++;
            }
            out.push_back(n);
        }
        return out;
    }
};

TEST_F(Klomet2, EveryTargetIsStruckAtFrame62UnderTheDarkenedStage) {
    struct {
        uint16_t mask;
        bool data;
    } cases[] = {{0x10, true}, {0x70, true}, {0x70, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        if (c.data) give_data();
        EXPECT_EQ(start_fx_klomet2_all(c.mask, 0), 0);
        run_log r;
        effect_log::run(80, &r);
        std::vector<frame_actor> hits;
        for (int a = 0; a < 10; a++)
            if (c.mask & (1 << a)) hits.push_back({62, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 163}, {18, 479}}));
        const int level[][2] = {{0, 0},     {5, 1020},  {9, 1836}, {10, 2048}, {59, 2048},
                                {60, 2048}, {65, 1028}, {69, 212}, {70, 0}};
        for (const auto &l : level)
            EXPECT_EQ(r.stage[size_t(l[0])], l[1]) << "frame " << l[0];
        EXPECT_EQ(r.colour[5], (std::array<int, 3>{0, 0, 0}));
        // The timeline ends at 70; its buffer task, the last, one frame later.
        EXPECT_EQ(r.end, 71);
    }
    restart();
    EXPECT_EQ(start_fx_klomet2_all(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0) << "no target: nothing starts";
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Klomet2, RibbonsSpikesAndShardsComeOnTheirFrames) {
    give_data();
    // The cut bodies stay as the last cast left them (an earlier test's, in one process).
    const int32_t before = klomet2_shard_count(0);
    start_fx_klomet2_all(0x70, 0);
    run_log r;
    // The shards are cut on the timeline's frame 28, the 29th run.
    effect_log::run(28, &r);
    EXPECT_EQ(klomet2_shard_count(0), before) << "not cut before frame 28";
    effect_log::run(1, &r);
    EXPECT_EQ(klomet2_shard_count(0), 256) << "one shard a face of the block";
    EXPECT_EQ(klomet2_shard_count(1), 192) << "and of the crystal";
    effect_log::run(39, &r);
    const std::vector<int> bands = packets(r, 0x3a);
    // Frame 0: the five ribbons that start there, two segments of two quads each.
    EXPECT_EQ(bands[0], 5 * 2 * 2);
    EXPECT_GT(bands[10], bands[0]) << "the bands grow a segment a frame";
    // The spike task (timeline 20) flashes at its frames 24-26.
    EXPECT_LT(flash_task_slot, 0);
    restart();
    give_data();
    start_fx_klomet2_all(0x10, 0);
    run_log s;
    effect_log::run(44, &s);
    EXPECT_LT(flash_task_slot, 0) << "no flash before frame 44";
    effect_log::run(1, &s);
    EXPECT_GE(flash_task_slot, 0) << "the flash in at 44";
    // Whole bodies draw their faces opaque (0x24, 0x2c); shards semi-transparent (0x26).
    effect_log::run(20, &s);
    const std::vector<int> whole = packets(s, 0x24), shards = packets(s, 0x26);
    EXPECT_GT(whole[30], 0) << "the crystal whole at timeline 30";
    EXPECT_EQ(shards[30], 0);
    EXPECT_GT(shards[56], 0) << "both bodies in pieces from 54";
    EXPECT_EQ(whole[56], 0);
}

// Fills the stack below the caller with a byte, so that a matrix a task leaves unset reads
// that byte and not what an earlier call happened to leave there.
[[gnu::noinline]] void fill_stack(uint8_t byte) {
    volatile uint8_t area[1 << 16];
    for (size_t i = 0; i < sizeof area; i++)
        area[i] = byte;
}

TEST_F(Klomet2, TheBandsFlareAndRingTurnFromTheIdentityWhateverTheStackHeld) {
    // The whole cast's draw lines over a stack of zeros and over one of 0x55.
    std::vector<std::string> drawn[2];
    std::vector<std::string> rings;
    for (int k = 0; k < 2; k++) {
        restart();
        give_data();
        start_fx_klomet2_all(0x70, 0);
        run_log r;
        for (int f = 0; f < 72; f++) {
            fill_stack(k ? 0x55 : 0x00);
            effect_log::run(1, &r);
        }
        for (int f = 1; f <= 72; f++)
            for (const std::string &l : fx_harness::frame_lines(f))
                drawn[k].push_back(std::to_string(f) + ": " + l);
        if (k == 0)
            for (const std::string &l : r.lines[60])
                if (l.rfind("model", 0) == 0) rings.push_back(l);
    }
    ASSERT_FALSE(drawn[0].empty());
    EXPECT_TRUE(drawn[0] == drawn[1]) << "the bands' and the flare's turns read no stale matrix";
    // The shock ring alone draws a model at timeline 60; lying flat it keeps its scale, so
    // its first row is not the zero that a turn of an empty matrix would leave.
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].find("row0 (0,0,0)"), std::string::npos) << rings[0];
}

TEST(Klomet2Mesh, TheMeshesAreTheGeneratorsAndHoldTheirCounts) {
    struct {
        int which;
        const char *name;
        int vertices;
        int counts[4];
    } cases[] = {{0, "ice_block", 66, {128, 0, 128, 0}}, {1, "crystal", 113, {16, 64, 16, 96}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        size_t size = 0;
        const uint8_t *bytes = klomet2_mesh_bytes(c.which, &size);
        const std::vector<uint8_t> made = ice_seal_mesh_bytes(c.name);
        ASSERT_EQ(size, made.size());
        EXPECT_EQ(std::memcmp(bytes, made.data(), size), 0) << "remade by hmdata fxmesh";
        std::vector<uint8_t> copy(bytes, bytes + size);
        mesh_blob m;
        ASSERT_TRUE(mesh_blob_open(copy.data(), copy.size(), c.name, &m));
        EXPECT_EQ(mesh_vertex_count(&m), c.vertices);
        for (int g = 0; g < 4; g++)
            EXPECT_EQ(m.sections[g].count, c.counts[g]) << g;
        EXPECT_EQ(m.sections[0].word, 0x2f);
    }
}

} // namespace
