// magic/nolvert over the frame-log harness: one shell a target three frames apart, each
// target hit 22 frames after its own start (all ten of a full mask, each with its own
// fragments); the faces appearing front first and darkening by age; the screen flash; the
// pause; the half shell against its rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/fx/fx_screen.h"
#include "bytes/bytes.h"
#include "effects/frame/mesh.h"
#include "effects/magic/nolvert.h"
#include "rock_log.h"

namespace {

using effect_log::frame_actor;

class Nolvert : public effect_log::fixture {
  protected:
    fx_harness::fake_model flash;
    void TearDown() override {
        nolvert_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&flash.model);
        nolvert_handle = set.done();
    }
};

TEST_F(Nolvert, EachTargetsShellBreaksThreeFramesAfterThePrevious) {
    for (uint16_t mask : {0x10, 0x70, 0x3FF}) {
        SCOPED_TRACE(mask);
        restart();
        for (int a = 0; a < 10; a++)
            effect_log::place_target(a, -2000 + 400 * a, a < 4 ? -2000 : 3000);
        give_data();
        EXPECT_EQ(start_fx_nolvert(mask, 0), 0);
        rock_log::frames r;
        rock_log::run(70, &r);
        std::vector<frame_actor> hits, want_sounds;
        int k = 0;
        for (int a = 0; a < 10; a++)
            if (mask & (1 << a)) {
                hits.push_back({3 * k + 22, a});
                want_sounds.push_back({3 * k, 127});
                k++;
            }
        EXPECT_EQ(r.log.hits, hits);
        EXPECT_EQ(sounds, want_sounds);
        EXPECT_EQ(r.log.end, 3 * (k - 1) + 31);
        EXPECT_EQ(nolvert_slot, k);
        // The flash model: four frames a target.
        for (int f = 0; f < 40; f++) {
            int flashes = 0;
            for (int j = 0; j < k; j++)
                flashes += f >= 3 * j && f <= 3 * j + 3;
            EXPECT_EQ(r.log.models[size_t(f)], flashes) << f;
        }
    }
    restart();
    EXPECT_EQ(start_fx_nolvert(0, 0), 0);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Nolvert, FacesShowFrontFirstAndDarkenByAge) {
    give_data();
    start_fx_nolvert(0x10, 0);
    rock_log::frames r;
    rock_log::run(1, &r);
    int delay[64];
    for (int i = 0; i < 64; i++)
        delay[i] = nolvert_fragments[0][i].delay;
    rock_log::run(32, &r);
    EXPECT_EQ(r.count(0, {0x32}), 0) << "nothing of the shell at its first frame";
    // The front faces (centroids near z -470) wait two frames, the rim's ten.
    int first = 10, last = 0;
    for (int d : delay) {
        first = std::min(first, d);
        last = std::max(last, d);
    }
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 10);
    for (int f = 0; f <= 30; f++) {
        int shown = 0;
        for (int d : delay)
            shown += d < f && f - d - 1 < 18;
        EXPECT_EQ(r.count(size_t(f), {0x32}), shown) << f;
    }
    // The front faces: three quarters bright at their first frame, black at their last.
    int black_first = 0, black_last = 0;
    ASSERT_FALSE(r.lines[size_t(first + 1)].empty());
    for (const std::string &l : r.lines[size_t(first + 1)])
        black_first += l.find("000000") != std::string::npos;
    for (const std::string &l : r.lines[size_t(first + 18)])
        black_last += l.find("(0,0 000000)") != std::string::npos;
    EXPECT_EQ(black_first, 0);
    EXPECT_GE(black_last, 1);
    // The screen flash: in over one frame at 1, out over one at 2.
    restart();
    give_data();
    start_fx_nolvert(0x10, 0);
    rock_log::frames g;
    rock_log::run(2, &g);
    EXPECT_GE(flash_task_slot, 0);
    rock_log::run(3, &g);
    EXPECT_LT(flash_task_slot, 0);
}

TEST_F(Nolvert, WhilePausedStartedFacesStayAsTheyAre) {
    give_data();
    start_fx_nolvert(0x10, 0);
    rock_log::frames r;
    rock_log::run(8, &r);
    rock_log::run(3, &r, 1);
    EXPECT_FALSE(r.lines[8].empty());
    EXPECT_EQ(r.lines[8], r.lines[9]);
    EXPECT_EQ(r.lines[9], r.lines[10]);
    rock_log::run(30, &r);
    EXPECT_EQ(r.log.hits, (std::vector<frame_actor>{{25, 4}}));
}

TEST(NolvertMesh, AHalfShellOfPaleBlueTriangles) {
    const mesh_blob *m = nolvert_mesh();
    ASSERT_NE(m->vertices, nullptr);
    EXPECT_EQ(mesh_vertex_count(m), 41);
    EXPECT_EQ(m->sections[0].count + m->sections[1].count + m->sections[3].count, 0);
    ASSERT_EQ(m->sections[2].count, 64);
    for (int i = 0; i < 41; i++) {
        psx_svector v;
        mesh_get_vertex(m, i, &v);
        EXPECT_NEAR(std::sqrt(double(v.x * v.x + v.y * v.y + v.z * v.z)), 500.0, 1.5) << i;
        EXPECT_LE(v.z, 0) << i;
    }
    for (int f = 0; f < 64; f++)
        for (int k = 0; k < 3; k++) {
            const uint8_t *c = m->sections[2].records + 20 * f + 8 + 4 * k;
            EXPECT_EQ(c[0], c[1]);
            EXPECT_GE(c[0], 0x3a);
            EXPECT_LE(c[0], 0xa5);
            EXPECT_GE(c[2], 0xcc);
        }
}

} // namespace
