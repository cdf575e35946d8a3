// weapon/kel_u over the frame-log harness: every target hit on 80 in actor order, the three
// channel sounds, the dim and its return, the end; the ball's six frames; an empty mask;
// the smoke's push law and its end by its count without a loaded set.
#include <array>
#include <memory>

#include "effects/enemy/kel_u.h"
#include "effects/limit/limit_fixture.h"
#include "sound/sound.h"

namespace {

using namespace limit_test;

constexpr int ATTACKER = 5;

std::vector<at> *g_channel;

class KelU : public limit_fixture {
  protected:
    std::vector<at> channel;
    std::array<std::unique_ptr<fx_harness::fake_model>, 16> models;
    void SetUp() override {
        limit_fixture::SetUp();
        channel.clear();
        g_channel = &channel;
        sound_play_observer = [](int32_t id) { g_channel->push_back({sound_frame(), id}); };
        // The source joint high above the attacker.
        fx_harness::fake_actor &a = fx_harness::actor(ATTACKER);
        a.joints[9] = 9;
        a.joint_positions[9] = {a.position.x, -1500, a.position.z, 0};
    }
    void TearDown() override {
        sound_play_observer = nullptr;
        kel_u_handle = nullptr;
        limit_fixture::TearDown();
    }
    void give_data(int frames = 8) {
        std::vector<rsd_resource *> m;
        for (auto &p : models) {
            p = std::make_unique<fx_harness::fake_model>();
            m.push_back(&p->model);
        }
        kel_u_handle = set({table(frames), table(frames), table(frames), table(2)}, m);
    }
    // The frame in which the last effect-pool task ended.
    run_log run_to_end(int n, int *end) {
        *end = -1;
        return run(n, [end](int f) {
            if (*end < 0 && f > 0 && effect_tasks.live == 0) *end = f - 1;
        });
    }
};

TEST_F(KelU, EveryTargetIsHitOnEightyAndTheStageComesBack) {
    for (uint16_t mask : {uint16_t(0x1), uint16_t(0x7)}) {
        SCOPED_TRACE(mask);
        SetUp();
        give_data();
        start_fx_kel_u(mask, ATTACKER);
        int end = 0;
        const run_log r = run_to_end(130, &end);
        EXPECT_EQ(r.hits, hits_at(80, mask));
        EXPECT_EQ(channel, (std::vector<at>{{0, 680}, {30, 302}, {70, 374}}));
        EXPECT_NEAR(r.stage[19], 3584, 4) << "dimmed over 20 frames (the ramp truncates)";
        EXPECT_NEAR(r.stage[88], 3584, 4);
        EXPECT_LT(r.stage[10], 3000);
        EXPECT_EQ(r.stage[99], 0) << "back over 10 frames from 89";
        // The whitening runs 30 frames from 70: the last effect task.
        EXPECT_EQ(end, 99);
        EXPECT_EQ(sequence_tasks.live, 0) << "the blasts played out long before";
        TearDown();
    }
}

TEST_F(KelU, TheBallGlowsSixFramesAndTheScreenWhitensThirty) {
    give_data();
    start_fx_kel_u(0x1, ATTACKER);
    const run_log r = run(110);
    // Sprite rows 16-19 are batches 10-13: the ball's glow is 13.
    const std::vector<int> glow = r.per_frame("quad batch 13");
    EXPECT_EQ(r.first(glow), 60);
    EXPECT_EQ(r.last(glow), 65);
    EXPECT_EQ(r.total(glow), 6);
    const std::vector<int> blasts = r.per_frame("quad batch 12");
    // Added on 35 to the sequence pool, which has run by then: first drawn on 36.
    EXPECT_EQ(r.first(blasts), 36);
    EXPECT_EQ(blasts[36], 3);
    EXPECT_TRUE(kel_u_push) << "set at 60 and left set";
    EXPECT_EQ(kel_u_push_point.y, -1000);
    EXPECT_EQ(kel_u_push_point.x, kel_u_source.x);
}

TEST_F(KelU, AnEmptyMaskPlaysEverythingAndHitsNoOne) {
    give_data();
    start_fx_kel_u(0, ATTACKER);
    int end = 0;
    const run_log r = run_to_end(130, &end);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(channel.size(), 3u);
    EXPECT_EQ(end, 99);
}

TEST_F(KelU, WithoutItsSetTheSmokeEndsByItsCountAndTheAttackStillLands) {
    start_fx_kel_u(0x3, ATTACKER);
    int end = 0;
    const run_log r = run_to_end(130, &end);
    EXPECT_EQ(r.hits, hits_at(80, 0x3));
    EXPECT_EQ(end, 99);
    EXPECT_EQ(sequence_tasks.live, 0) << "a blast without a table does not wait for one";
}

TEST_F(KelU, TheSmokeIsPushedAwayFromThePointWithinRange) {
    const psx_svector p = {0, -1000, 0, 0};
    const struct {
        psx_svector at;
        int32_t kept;
        int16_t x, y;
    } rows[] = {
        {{0, -1000, 500, 0}, 0, 0, -1000},       // on the point in x and y: it ends
        {{1000, -1000, 0, 0}, 1, 1200, -1000},   // 400 - 1000 / 5 further out
        {{0, 0, 0, 0}, 1, 0, 200},               // straight below it
        {{2500, -1000, 0, 0}, 1, 2500, -1000},   // out of reach
        {{32000, 32000, 0, 0}, 1, 32000, 32000}, // far beyond a 32-bit square
    };
    for (const auto &c : rows) {
        psx_svector q = c.at;
        EXPECT_EQ(kel_u_push_away(&q, &p), c.kept) << c.at.x << "," << c.at.y;
        EXPECT_EQ(q.x, c.x);
        EXPECT_EQ(q.y, c.y);
    }
}

} // namespace
