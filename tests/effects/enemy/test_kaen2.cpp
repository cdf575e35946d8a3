// SPECIAL/KAEN2 and the bouncing debris over the frame-log harness: three fireballs a
// target, each target struck at its frame 15; the debris law (the bounce off the floor,
// the fall, the spin, the fade of its last 8 frames, the row it holds on); pieces without
// their table; a full pool still strikes.
#include <array>
#include <memory>

#include "effects/enemy/debris_pieces.h"
#include "effects/enemy/kaen2.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Kaen2 : public limit_fixture {
  protected:
    std::array<std::unique_ptr<fx_harness::fake_model>, 8> fire;
    void SetUp() override {
        limit_fixture::SetUp();
        std::vector<rsd_resource *> models;
        for (auto &m : fire) {
            m = std::make_unique<fx_harness::fake_model>();
            models.push_back(&m->model);
        }
        kaen2_set = set({table(6), table(1), table(6), table(6), table(20)}, models);
    }
    void TearDown() override {
        kaen2_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Kaen2, EachTargetIsStruckAtItsFrameFifteen) {
    const struct {
        uint16_t mask;
        std::vector<at> hits;
        int end;
    } cases[] = {
        {0x10, {{15, 4}}, 39},
        {0x70, {{15, 4}, {19, 5}, {23, 6}}, 47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        start_fx_kaen2(c.mask, 0);
        const run_log r = run(60);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        std::vector<at> heard;
        for (int f = 0; f < 15; f++)
            for (const std::string &l : r.draws[size_t(f)])
                if (l.rfind("sound ", 0) == 0) heard.push_back({f, std::stoi(l.substr(6))});
        if (c.mask == 0x10)
            EXPECT_EQ(heard, (std::vector<at>{{0, 355}, {4, 355}, {8, 355}, {14, 124}}));
        TearDown();
    }
    SetUp();
}

TEST_F(Kaen2, FireballsLeaveFourFramesApartAndBurstAtTheTarget) {
    start_fx_kaen2(0x10, 0);
    const run_log r = run(20);
    // The glow (row 9, batch 11) rides with each fireball for its eight frames.
    const std::vector<int> glow = r.per_frame("quad batch 11");
    EXPECT_EQ(r.first(glow), 0);
    EXPECT_EQ(r.last(glow), 15) << "the third leaves at 8 and flies 8 frames";
    EXPECT_EQ(glow[5], 2) << "two in flight at once";
    // Each burst (row 10, batch 12) shows from the frame after its fireball's last.
    const std::vector<int> burst = r.per_frame("quad batch 12");
    EXPECT_EQ(r.first(burst), 8);
}

TEST_F(Kaen2, AFullPoolStillStrikes) {
    crowd_pool(0);
    start_fx_kaen2(0x30, 0);
    const run_log r = run(1);
    EXPECT_EQ(r.hits, hits_at(0, 0x30)) << "no timeline: struck at once";
}

// The law on its own, over a kit of one debris row.
class Debris : public limit_fixture {
  protected:
    render_object *debris_set = nullptr;
    void *cursor = nullptr;
    piece_kit kit{&debris_set, &cursor};
    void SetUp() override {
        limit_fixture::SetUp();
        debris_set = set({table(8), table(8)});
        piece_kit_reset(&kit);
    }
};

TEST_F(Debris, BouncesOffTheFloorFallsSpinsAndFadesOverItsLastEightFrames) {
    static constexpr debris_look LOOK = {0, -1, 20, 5120, 8192, FX_EFFECT_POOL};
    debris_piece *d = debris_add(&kit, &LOOK, {0, -10, 0, 0}, {0, 30, 0, 0}, 2);
    ASSERT_NE(d, nullptr);
    const int16_t spin = d->spin;
    const run_log first = run(1);
    EXPECT_EQ(d->position.y, 0) << "put back on the floor";
    EXPECT_EQ(d->velocity.y, -30 + 20) << "its speed reversed, then falling by 20";
    EXPECT_EQ(int16_t(d->spin - spin), 512);
    run(1);
    EXPECT_EQ(d->position.y, -10);
    EXPECT_EQ(d->velocity.y, 10);
    const run_log rest = run(20);
    EXPECT_EQ(rest.end, 17) << "20 frames in all";
    auto colour = [](const std::vector<std::string> &frame) {
        for (const std::string &l : frame)
            if (l.rfind("quad batch 10", 0) == 0) return l.substr(l.find("argb ") + 7, 2);
        return std::string("none");
    };
    // The quad's colour is twice the record's (128 full).
    EXPECT_EQ(colour(first.draws[0]), "ff");
    EXPECT_EQ(colour(rest.draws[10]), "ff") << "frame 12 holds at 8";
    EXPECT_EQ(colour(rest.draws[11]), "e0") << "frame 13: 16 x 7";
    EXPECT_EQ(colour(rest.draws[17]), "20") << "frame 19: 16 x 1";
}

TEST_F(Debris, TheSettledRowShowsWhileTheLevelHolds) {
    static constexpr debris_look COIN = {0, 1, 30, 4096, 4096, FX_EFFECT_POOL};
    ASSERT_NE(debris_add(&kit, &COIN, {0, -500, 0, 0}, {0, -200, 0, 0}, 0), nullptr);
    const run_log r = run(30);
    EXPECT_EQ(r.total(r.per_frame("quad batch 11")), 23) << "frames 0-22 (level 30 - 22 = 8)";
    EXPECT_EQ(r.total(r.per_frame("quad batch 10")), 7) << "the last 7 fading";
    EXPECT_EQ(r.end, 29);
}

TEST_F(Debris, ASpriteWithoutItsTableEndsAtOnce) {
    static constexpr once_look LOOK = {5, -1, 8192, 128, 0, 0, FX_SEQUENCE_POOL};
    ASSERT_NE(once_add(&kit, &LOOK, {0, 0, 0, 0}), nullptr);
    const run_log r = run(2);
    EXPECT_EQ(r.end, 0) << "a row outside the set has no table to play";
}

} // namespace
