// LIMIT3/D_M over the frame-log harness: per target, four frames apart, the body sent at
// run 10 reaches the target in N runs; at run E = N + 10 the glow, the ring of 32 and the
// stage dim toward grey with its channel sound, the strike at E + 20, the two ember
// showers at E + 40 and E + 60, the stage back at E + 90; the shared visibility.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/limit/d_m.h"
#include "limit3_fixture.h"

namespace {

using limit3::event;
using limit3::run_log;

class DM : public limit3::fixture {
  protected:
    fx_harness::fake_model models[21];
    void TearDown() override {
        d_m_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        fx_harness::set_common_texture(1, fx_harness::batch(7));
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        for (int i = 0; i < 5; i++)
            set.sprite(fx_harness::batch(21 + i), effect_log::sprite_table(4));
        d_m_handle = set.done();
    }
};

TEST_F(DM, EachBodyStrikesItsTargetTwentyRunsAfterTheRingOpens) {
    // Actor 0's hit joint at the origin: target 4 lies 3162 away, the body starts 4800
    // behind, so N = 7962 / 200 = 39 and E = 49; the others lie 3000 and 3162 away.
    struct {
        uint16_t mask;
        std::vector<int> e; // per target
        int glow_top;
    } cases[] = {{0x10, {49}, 16}, {0x70, {49, 49, 49}, 48}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        std::vector<int> glow;
        run_log r;
        start_fx_d_m(c.mask, 0);
        run(200, &r, [&](int) { glow.push_back(d_m_glow); });
        std::vector<event> hits;
        std::vector<effect_log::frame_actor> want;
        int n = 0;
        for (int a = 0; a < 10; a++) {
            if (!(c.mask >> a & 1)) continue;
            const int at = 4 * n, e = c.e[size_t(n)];
            hits.push_back({at + e + 20, 4, a, -1});
            want.insert(want.end(),
                        {{at + 34, 105}, {at + e, 577}, {at + e + 40, 31}, {at + e + 60, 8}});
            n++;
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(r.events, hits);
        EXPECT_EQ(sounds, want);
        // The stage toward grey 16 from run E for 10 frames, back from run E + 89.
        const int e = c.e[0];
        EXPECT_EQ(r.stage[e - 1], 0);
        EXPECT_EQ(r.colour[e], (std::array<int, 3>{16, 16, 16}));
        EXPECT_GE(r.stage[e + 10], 4095);
        EXPECT_GE(r.stage[e + 88], 4095);
        EXPECT_EQ(r.stage.back(), 0);
        // The body is drawn from its run 15: 14 segments, the head with its three parts and
        // a tongue.
        EXPECT_EQ(r.models[10 + 14], 0);
        EXPECT_EQ(r.models[10 + 15], 18);
        EXPECT_EQ(*std::max_element(glow.begin(), glow.end()), c.glow_top);
        EXPECT_LE(d_m_glow, 0);
        EXPECT_GT(r.end, 4 * (n - 1) + e + 89);
        EXPECT_LT(r.end, 200);
        // The 32 sprites of a ring live 60 runs (three rings at once fill the effect pool:
        // the sprites that find no slot are left out).
        const int ring = r.count("quad batch 21 ") + r.count("quad batch 22 ");
        if (n == 1) EXPECT_EQ(ring, 32 * 60);
        EXPECT_LE(ring, n * 32 * 60);
    }
}

TEST_F(DM, WithoutDataItStillStrikesAndEnds) {
    run_log r;
    start_fx_d_m(0x10, 0);
    run(200, &r);
    EXPECT_EQ(r.events, (std::vector<event>{{69, 4, 4, -1}}));
    EXPECT_GT(r.end, 138);
    EXPECT_LT(r.end, 200);
    EXPECT_EQ(r.sum(r.models) + r.sum(r.quads), 0);
}

} // namespace
