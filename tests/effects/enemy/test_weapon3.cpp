// weapon/weapon3 over the frame-log harness: every target hit once on 120, the sounds and
// the end; the stage level written each frame and the view shake; rings for the even trails
// only; the trails' rings of six reused by every eighth shot.
#include <algorithm>
#include <array>
#include <memory>

#include "battle/fx/fx_world.h"
#include "effects/enemy/weapon3.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int ATTACKER = 5;

class Weapon3 : public limit_fixture {
  protected:
    std::array<std::unique_ptr<fx_harness::fake_model>, 3> models;
    void TearDown() override {
        weapon3_handle = nullptr;
        limit_fixture::TearDown();
    }
    // Rows 0-3 sprites (batches 10-13), 4-6 models (those not in `rows` left empty).
    void give_data(const std::vector<int> &rows = {4, 5, 6}) {
        std::vector<rsd_resource *> m;
        for (int r = 4; r <= 6; r++) {
            models[size_t(r - 4)] = std::make_unique<fx_harness::fake_model>();
            const bool given = std::find(rows.begin(), rows.end(), r) != rows.end();
            m.push_back(given ? &models[size_t(r - 4)]->model : nullptr);
        }
        render_object *o = set({table(16), table(16), table(1), table(1)}, m);
        std::rotate(o->items, o->items + 3, o->items + 7);
        weapon3_handle = o;
    }
};

TEST_F(Weapon3, EveryTargetIsHitOnOneTwentyWhileTheStageDarkensAndComesBack) {
    for (uint16_t mask : {uint16_t(0x1), uint16_t(0x7)}) {
        SCOPED_TRACE(mask);
        SetUp();
        give_data();
        stage_colour[0] = 90;
        start_fx_weapon3(mask, ATTACKER);
        std::vector<int> shake;
        const run_log r = run(150, [&](int f) {
            if (f > 0) shake.push_back(camera_shake);
        });
        EXPECT_EQ(r.hits, hits_at(120, mask));
        EXPECT_EQ(r.sounds, (std::vector<at>{{6, 463}, {20, 535}, {44, 120}}));
        EXPECT_EQ(r.end, 131) << "the timeline's frame 130, then the draw list";
        EXPECT_EQ(stage_colour[0], 0);
        const std::vector<std::pair<int, int>> levels = {
            {0, 0},      {20, 0},     {21, 51},    {59, 1989}, {60, 2048},
            {121, 2048}, {122, 2048}, {123, 1792}, {129, 256}, {130, 0}};
        for (const auto &[f, level] : levels)
            EXPECT_EQ(r.stage[size_t(f)], level) << "frame " << f;
        // The shake after each frame: 80 on the odd frames 67-109, off after 110.
        for (int f = 60; f < 140; f++)
            EXPECT_EQ(shake[size_t(f)], f >= 66 && f <= 110 && f % 2 ? 80 : 0) << f;
        TearDown();
    }
}

TEST_F(Weapon3, APauseHoldsTheTimelineAndItsHitsWhereTheyAre) {
    give_data();
    start_fx_weapon3(0x3, ATTACKER);
    const run_log r = run(160, [](int f) { fx_harness::set_paused(f >= 50 && f < 60); });
    EXPECT_EQ(r.hits, hits_at(130, 0x3)) << "ten frames later";
    EXPECT_EQ(r.stage[55], r.stage[49]) << "the level stands still";
    EXPECT_EQ(r.end, 141);
}

TEST_F(Weapon3, OnlyTheShotsOfEvenTrailsHaveARing) {
    // Only the ring's row loaded: eight rings of eleven frames.
    give_data({5});
    start_fx_weapon3(0x1, ATTACKER);
    const run_log r = run(150);
    EXPECT_EQ(r.total(r.per_frame("model")), 8 * 11);
    EXPECT_EQ(r.first(r.per_frame("model")), 64);
}

TEST_F(Weapon3, EachShotsTrailShowsUpToSixPositions) {
    give_data();
    start_fx_weapon3(0x1, ATTACKER);
    const run_log r = run(150);
    // Sixteen trails of twelve frames, drawing 1, 2, ... 6 and then six positions.
    const std::vector<int> trail = r.per_frame("quad batch 13");
    EXPECT_EQ(r.total(trail), 16 * (1 + 2 + 3 + 4 + 5 + 6 * 7));
    EXPECT_EQ(r.first(trail), 64);
    EXPECT_EQ(r.last(trail), 94 + 11);
}

TEST_F(Weapon3, ATrailsRingKeepsTheSixLatestAndEmptiesForTheNextShot) {
    weapon3_trail t{};
    weapon3_trail_clear(&t);
    for (int16_t i = 1; i <= 8; i++) {
        const psx_svector p = {i, 0, 0, 0};
        weapon3_trail_push(&t, &p);
    }
    EXPECT_EQ(t.count, 6);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(t.positions[(t.oldest + i) % 6].x, 3 + i) << "oldest first";
    EXPECT_EQ(t.positions[t.last].x, 8);
    EXPECT_EQ(t.positions[t.before].x, 7);
    weapon3_trail_clear(&t);
    EXPECT_EQ(t.count, 0);
    // A ring that was never emptied is emptied before its first push.
    weapon3_trail raw{};
    const psx_svector p = {5, 0, 0, 0};
    weapon3_trail_push(&raw, &p);
    EXPECT_EQ(raw.count, 1);
    EXPECT_EQ(raw.capacity, 6);
}

} // namespace
