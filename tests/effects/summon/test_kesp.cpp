// SUMMON/KESP over the frame-log harness: every target struck at 239 for one and three
// targets and either facing, the creature on the mound's summit, the targets' shake and
// their return; the mound's morph through its stages and its fresh start on a second play;
// a pause that no longer slides the camera or the targets; the bone point on a creature
// too small for bone 45; the cell tables and their mirrored cells; a table that lies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "effects/summon/kesp.h"
#include "kesp_mesh_writer.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

class Kesp : public summon_log::fixture {
  protected:
    std::vector<int> hide, summit, target4;
    void SetUp() override {
        fixture::SetUp();
        kesp_set = nullptr;
        hide.clear(), summit.clear(), target4.clear();
        for (int a : {4, 5, 6}) {
            fx_actors[a].x = int16_t(-1000 + 1000 * (a - 4));
            fx_actors[a].z = 3000;
        }
    }
    void TearDown() override {
        kesp_set = nullptr;
        fixture::TearDown();
    }
    void after_frame(const run_log &) override {
        hide.push_back(stage_hide_flags);
        summit.push_back(fx_kesp_mound_vertex(KESP_SUMMIT).y);
        target4.push_back(fx_actors[4].x);
    }
    // Model rows, sprite rows of four frames and texture rows as the file list has them.
    void give_data() {
        static fx_harness::fake_model model;
        for (int row = 0; row < 18; row++) {
            if (row >= 2 && row <= 4)
                set.model(&model.model);
            else
                set.sprite(fx_harness::batch(100 + row), row == 5 || row == 10 || row == 13
                                                             ? effect_log::sprite_table(4)
                                                             : nullptr);
        }
        kesp_set = set.done();
    }
};

int key_y(int key, int vertex) {
    static const std::vector<uint8_t> keys = kesp_key_shape_bytes();
    return int16_t(le16(keys.data() + (key * KESP_MOUND_VERTICES + vertex) * 8 + 2));
}

// The first sound of each call.
const std::vector<frame_actor> SOUNDS = {{4, 314}, {24, 317}, {104, 320}, {114, 323}, {184, 326}};

TEST_F(Kesp, TheTargetsAreStruckAt239) {
    struct {
        uint16_t mask;
        int caster_z;
        bool data;
        std::vector<frame_actor> hits;
        int z, facing;
    } cases[] = {
        {0x10, 0, false, {{239, 4}}, -2000, 0x800},
        {0x70, 0, true, {{239, 4}, {239, 5}, {239, 6}}, -2000, 0x800},
        // Targets nearer than the caster turn the effect: the origin lies beyond them.
        {0x70, 9000, false, {{239, 4}, {239, 5}, {239, 6}}, 8000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        if (c.data) give_data();
        const int home = fx_actors[4].x;
        EXPECT_EQ(start_fx_kesp(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0x08);
        EXPECT_EQ(int32_t(kesp_effect_matrix.t[2]), c.z);
        run_log r;
        play(300, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, SOUNDS);
        // The creature comes up on the risen mound's summit.
        const int top = fx_kesp_mound_vertex(KESP_SUMMIT).y;
        EXPECT_LT(top, -4400);
        EXPECT_EQ(creature,
                  (std::vector<creature_event>{{104, FX_EVENT_EXTRA_ENTER, 0, top, c.z, c.facing},
                                               {209, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        // The targets shake from 209 and stand at home again when they are struck.
        EXPECT_EQ(target4[209], home - 50);
        EXPECT_EQ(target4[210], home);
        EXPECT_EQ(target4[237], home - 50);
        EXPECT_EQ(target4[239], home);
        EXPECT_EQ(target4.back(), home);
        EXPECT_EQ(hide[258], 0x08);
        EXPECT_EQ(hide[259], 0);
        EXPECT_GE(r.end, 259);
        EXPECT_LT(r.end, 300);
        EXPECT_EQ(effect_tasks.live, 0);
    }
}

// From frame 34: 15 frames to key shape 0, a hold of 5, the empty stages passed at once,
// 15 to key shape 2, 5, 15 to key shape 3 and a hold until the mound ends; each move stops
// short of its key by less than its frame count.
TEST_F(Kesp, TheMoundRisesThroughItsKeyShapesAndStartsAfreshOnASecondPlay) {
    for (int play_no = 0; play_no < 2; play_no++) {
        SCOPED_TRACE(play_no);
        summit.clear();
        start_fx_kesp(0x10, 0);
        EXPECT_EQ(fx_kesp_mound_vertex(KESP_SUMMIT).y, 0);
        run_log r;
        play(300, &r);
        EXPECT_EQ(summit[33], 0);
        EXPECT_NE(summit[34], 0);
        EXPECT_LE(std::abs(summit[48] - key_y(0, KESP_SUMMIT)), 15);
        for (int f = 49; f <= 53; f++)
            EXPECT_EQ(summit[size_t(f)], summit[48]) << f;
        EXPECT_NE(summit[54], summit[53]);
        EXPECT_LE(std::abs(summit[68] - key_y(2, KESP_SUMMIT)), 30);
        EXPECT_LE(std::abs(summit[88] - key_y(3, KESP_SUMMIT)), 45);
        for (int f = 89; f < 300; f++)
            ASSERT_EQ(summit[size_t(f)], summit[88]) << f;
    }
}

// Held in the camera's shake (frames 40-47) and in the targets' (215-222): the camera and
// the targets keep still, and the play goes on as if the pause had not been.
TEST_F(Kesp, APauseNeitherSlidesTheCameraNorTheTargets) {
    for (int at : {40, 215}) {
        SCOPED_TRACE(at);
        restart();
        target4.clear();
        start_fx_kesp(0x70, 0);
        run_log r;
        play(at, &r);
        fx_harness::set_paused(1);
        play(8, &r);
        fx_harness::set_paused(0);
        for (int f = at; f < at + 8; f++) {
            EXPECT_EQ(eyes[size_t(f)].x, eyes[size_t(at - 1)].x) << f;
            EXPECT_EQ(focuses[size_t(f)].x, focuses[size_t(at - 1)].x) << f;
            EXPECT_EQ(target4[size_t(f)], target4[size_t(at - 1)]) << f;
        }
        play(300 - at, &r);
        EXPECT_EQ(r.hits.front().first, 239 + 8);
        EXPECT_EQ(target4.back(), -1000);
    }
}

// The flash and the bolts stand 500 before bone 45; a creature of ten bones gives its
// first bone rather than reading past its table. After frame 193 the point stays.
TEST_F(Kesp, TheBonePointFallsBackToTheFirstBone) {
    struct {
        int joints;
        int x, y, z;
    } cases[] = {{46, 1000, -3000, 6500}, {10, 700, -3000, 5500}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.joints);
        restart();
        fx_actors[3].joint_count = int16_t(c.joints);
        psx_matrix m = summon_log::IDENTITY;
        m.t[0] = 700, m.t[1] = -3000, m.t[2] = 4000;
        fx_harness::place_bone(3, 0, m);
        m.t[0] = 1000, m.t[2] = 5000;
        fx_harness::place_bone(3, 45, m);
        start_fx_kesp(0x10, 0);
        run_log r;
        play(160, &r);
        EXPECT_EQ(kesp_bone_point.x, c.x);
        EXPECT_EQ(kesp_bone_point.y, c.y);
        EXPECT_EQ(kesp_bone_point.z, c.z);
        const psx_svector p = fx_kesp_creature_point();
        EXPECT_EQ(p.x, c.x);
        m.t[0] = 9000;
        fx_harness::place_bone(3, 45, m);
        fx_harness::place_bone(3, 0, m);
        play(40, &r);
        EXPECT_EQ(kesp_bone_point.x, 9000);
        m.t[0] = 100;
        fx_harness::place_bone(3, 45, m);
        fx_harness::place_bone(3, 0, m);
        play(20, &r);
        EXPECT_EQ(kesp_bone_point.x, 9000);
        play(100, &r);
    }
}

TEST_F(Kesp, TheCellTablesHoldTheirFrames) {
    const int frames[4] = {4, 4, 4, 11};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(fx_kesp_cell_table(k).frame_count, frames[k]) << k;
    const std::vector<uint8_t> good = kesp_cell_bytes(KESP_CELLS_FLASH);
    kesp_cells t;
    ASSERT_EQ(fx_kesp_open_cells(good.data(), good.size(), &t), 1);
    struct {
        const char *what;
        size_t at;
        uint32_t value;
        size_t size;
    } cases[] = {
        {"not a cell table", 0, 0x2024, good.size()},
        {"more frames than bytes", 4, 12, good.size()},
        {"cut short", 0, 0x2023, good.size() - 1},
        {"more cells than bytes", 10, 40, good.size()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        if (c.at == 10)
            put_le16(bad.data() + c.at, uint16_t(c.value));
        else
            put_le32(bad.data() + c.at, c.value);
        EXPECT_EQ(fx_kesp_open_cells(bad.data(), c.size, &t), 0);
        EXPECT_EQ(t.frames, nullptr);
    }
}

// The glow column's second cell is mirrored left-right: its corners 0 and 2 take the
// texture's right edge.
TEST_F(Kesp, TheGlowColumnsSecondCellIsMirrored) {
    fx_harness::camera() = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 12000}};
    give_data();
    start_fx_kesp(0x10, 0);
    run_log r;
    play(6, &r);
    // Frame 5 draws the first glow's frame 1: u 32 to 64, the mirrored cell 63 to 32.
    int plain = 0, mirrored = 0;
    for (const std::string &l : r.lines[5]) {
        if (l.rfind("packet 2e", 0) != 0) continue;
        plain += l.find("uv 32,0)") != std::string::npos && l.find("uv 64,0)") != std::string::npos;
        mirrored +=
            l.find("uv 63,0)") != std::string::npos && l.find("uv 32,0)") != std::string::npos;
    }
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(mirrored, 1);
}

} // namespace
