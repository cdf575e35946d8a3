// weapon/beam1 over the frame-log harness: the first target alone hit on 26 for either
// entry and any mask, the sounds, the end; the beam's matrix for known points and eye: its
// long axis on the target, its face toward the eye, its length over three frames; the
// bursts' colours by variant.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "effects/enemy/beam1.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int ATTACKER = 5;

class Beam1 : public limit_fixture {
  protected:
    std::array<std::unique_ptr<fx_harness::fake_model>, 4> models;
    void TearDown() override {
        beam1_handle = nullptr;
        limit_fixture::TearDown();
    }
    void give_data() {
        std::vector<rsd_resource *> m;
        for (auto &p : models) {
            p = std::make_unique<fx_harness::fake_model>();
            m.push_back(&p->model);
        }
        // The bubbles' and bursts' rows come first in this module's set.
        render_object *o = set({table(16), table(16)}, m);
        std::rotate(o->items, o->items + 4, o->items + 6);
        beam1_handle = o;
    }
};

// Where the matrix takes a model point (no camera in it).
psx_vector apply(const psx_matrix &m, int16_t x, int16_t y, int16_t z) {
    const psx_svector v = {x, y, z, 0};
    psx_vector o{};
    psx_apply_matrix(&m, &v, &o);
    return o;
}

TEST_F(Beam1, OnlyTheFirstTargetIsHitOnTwentySix) {
    using entry = int32_t (*)(uint16_t, int32_t);
    for (entry start : {start_fx_beam1_1, start_fx_beam1_2})
        for (uint16_t mask : {uint16_t(0x1), uint16_t(0x6), uint16_t(0x7)}) {
            SCOPED_TRACE(mask);
            SetUp();
            give_data();
            start(mask, ATTACKER);
            const run_log r = run(60);
            EXPECT_EQ(r.hits, (std::vector<at>{{26, mask == 0x6 ? 1 : 0}}));
            EXPECT_EQ(r.sounds, (std::vector<at>{{7, 577}, {16, 466}})) << "the pair at 16 as one";
            EXPECT_EQ(r.end, 41) << "the timeline's frame 40, then the draw list";
            // The three bursts each 16 frames after their delay, from frame 16.
            const std::vector<int> bursts = r.per_frame("quad batch 11");
            EXPECT_EQ(r.total(bursts), 3 * 16);
            EXPECT_GE(r.first(bursts), 16);
            EXPECT_EQ(r.total(r.per_frame("quad batch 10")), 40 * 17) << "the bubbles";
            TearDown();
        }
}

TEST_F(Beam1, TheSourceAndTargetFollowTheActorsEveryFrame) {
    give_data();
    start_fx_beam1_1(0x1, ATTACKER);
    run(8);
    const int16_t before = beam1_target.x;
    EXPECT_EQ(beam1_target.pad, 300 + 256) << "the target's size + 256";
    fx_harness::actor(0).joint_positions[0].x = int16_t(before + 700);
    run(1);
    EXPECT_EQ(beam1_target.x, before + 700);
}

TEST_F(Beam1, AnEmptyMaskStartsNothing) {
    give_data();
    start_fx_beam1_1(0, ATTACKER);
    const run_log r = run(10);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_TRUE(r.sounds.empty());
    EXPECT_EQ(r.end, 0);
}

TEST_F(Beam1, TheBurstsAreWhiteOrGoldByEntry) {
    const struct {
        int32_t (*start)(uint16_t, int32_t);
        const char *argb;
    } rows[] = {{start_fx_beam1_1, "ffffffff"}, {start_fx_beam1_2, "ffffe040"}};
    for (const auto &c : rows) {
        SetUp();
        give_data();
        c.start(0x1, ATTACKER);
        const run_log r = run(40);
        bool seen = false;
        for (const std::vector<std::string> &frame : r.draws)
            for (const std::string &line : frame)
                if (line.rfind("quad batch 11", 0) == 0) {
                    seen = true;
                    EXPECT_NE(line.find(c.argb), std::string::npos) << line;
                }
        EXPECT_TRUE(seen);
        TearDown();
    }
}

TEST_F(Beam1, TheBeamLiesFromTheSourceToTheTargetWithItsFaceToTheEye) {
    const psx_svector s = {0, -1000, 0, 0}, t = {0, -1000, 3050, 0};
    const psx_svector eye = {3000, -3000, 1525, 0};
    psx_matrix m{};
    beam1_matrix(&s, &t, &eye, 3, 4096, &m);
    EXPECT_EQ(int32_t(m.t[0]), 0);
    EXPECT_EQ(int32_t(m.t[1]), -1000);
    EXPECT_EQ(int32_t(m.t[2]), 0);
    // The model's -x end at the target: its 1525 units stretched to 3050.
    const psx_vector end = apply(m, -1525, 0, 0);
    EXPECT_NEAR(end.x, 0, 8);
    EXPECT_NEAR(end.y, 0, 8);
    EXPECT_NEAR(end.z, 3050, 8);
    // Its -y face toward the eye seen from the beam's nearest point (0, -1000, 1525).
    const psx_vector face = apply(m, 0, -4096, 0);
    EXPECT_NEAR(face.x, 3408, 24);
    EXPECT_NEAR(face.y, -2272, 24);
    EXPECT_NEAR(face.z, 0, 24);
    // The eye on the other side turns the face the other way.
    const psx_svector other = {-3000, -3000, 1525, 0};
    beam1_matrix(&s, &t, &other, 3, 4096, &m);
    EXPECT_NEAR(apply(m, 0, -4096, 0).x, -3408, 24);
    // A third, two thirds, then all of its length.
    for (int c : {0, 1, 2, 9}) {
        beam1_matrix(&s, &t, &eye, c, 4096, &m);
        EXPECT_NEAR(apply(m, -1525, 0, 0).z, c >= 3 ? 3050 : 3050 * c / 3, 8) << c;
    }
}

} // namespace
