// weapon/weapon4 over the frame-log harness: every target thrown, hit once as it lands and
// put back, the cursor hidden for the timeline, the sounds and the end; the rocks' fading
// rows (each variant fades on a row that has a model); the curtain rows' segments; a
// target without a size; a target whose uplift finds no slot is hit all the same.
#include <algorithm>
#include <array>
#include <memory>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/weapon4.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int ATTACKER = 5;

class Weapon4 : public limit_fixture {
  protected:
    std::array<std::unique_ptr<fx_harness::fake_model>, 6> models;
    void SetUp() override {
        limit_fixture::SetUp();
        for (int a = 0; a < 3; a++) {
            fx_harness::fake_actor &f = fx_harness::actor(a);
            for (int j = 0; j < 8; j++)
                f.joint_positions[j].y = int16_t(-100 * (j + 1));
            fx_actors[a].x = f.position.x, fx_actors[a].y = 0, fx_actors[a].z = f.position.z;
            fx_actors[a].joint_count = 8;
        }
    }
    void TearDown() override {
        weapon4_handle = nullptr;
        limit_fixture::TearDown();
    }
    // Rows 0-1 sprites, 2-7 the rocks (those not in `rows` left empty), 8 empty.
    void give_data(const std::vector<int> &rows = {2, 3, 4, 5, 6, 7}) {
        std::vector<rsd_resource *> m;
        for (int r = 2; r <= 8; r++) {
            const bool given = std::find(rows.begin(), rows.end(), r) != rows.end();
            if (r <= 7) models[size_t(r - 2)] = std::make_unique<fx_harness::fake_model>();
            m.push_back(given ? &models[size_t(r - 2)]->model : nullptr);
        }
        render_object *o = set({table(8), table(16)}, m);
        std::rotate(o->items, o->items + 7, o->items + 9);
        weapon4_handle = o;
    }
};

TEST_F(Weapon4, EveryTargetIsThrownAndHitOnceAsItLands) {
    for (uint16_t mask : {uint16_t(0x1), uint16_t(0x7)}) {
        SCOPED_TRACE(mask);
        SetUp();
        give_data();
        fx_actors[0].state_flags = 0x10; // its own bit 4 stays
        start_fx_weapon4(mask, ATTACKER);
        std::vector<int> hidden;
        std::array<int, 3> lowest{0, 0, 0};
        std::vector<int> turn_x; // actor 0's turn about x after each frame
        const run_log r = run(180, [&](int f) {
            if (f > 0) turn_x.push_back(fx_actors[0].rot_x);
            hidden.push_back(cursor_hidden);
            for (int a = 0; a < 3; a++)
                lowest[size_t(a)] = std::min<int>(lowest[size_t(a)], fx_actors[a].y);
        });
        ASSERT_EQ(r.hits.size(), size_t(__builtin_popcount(mask)));
        // Actor 0 spins in the air and lands upright.
        int landing = 0;
        for (const at &h : r.hits)
            if (h.value == 0) landing = h.frame;
        EXPECT_NE(turn_x[size_t(landing - 1)], 0);
        for (int f = landing; f < 170; f++)
            EXPECT_EQ(turn_x[size_t(f)], 0) << f;
        for (const at &h : r.hits) {
            EXPECT_GT(h.frame, 140) << "after its flight";
            EXPECT_LE(h.frame, 157) << "landing by its 28th run, before its end at 158";
            EXPECT_LT(lowest[size_t(h.value)], -2000) << "thrown high";
        }
        EXPECT_EQ(r.sounds, (std::vector<at>{{1, 396}, {92, 304}, {126, 374}}));
        EXPECT_EQ(r.end, 161);
        EXPECT_EQ(hidden[1], 1);
        EXPECT_EQ(hidden[160], 1);
        EXPECT_EQ(cursor_hidden, 0);
        for (int a = 0; a < 3; a++) {
            EXPECT_EQ(fx_actors[a].y, 0) << a;
            EXPECT_EQ(fx_actors[a].rot_x, 0) << a;
            EXPECT_EQ(fx_actors[a].x, fx_harness::actor(a).position.x) << a;
        }
        EXPECT_EQ(fx_actors[0].state_flags, 0x10u);
        EXPECT_EQ(fx_actors[1].state_flags, 0u);
        TearDown();
    }
}

TEST_F(Weapon4, EveryRockFadesOnARowWithAModel) {
    // Only the fading rows loaded: each of the fifty rocks draws on its last seven frames.
    give_data({5, 6, 7});
    start_fx_weapon4(0x1, ATTACKER);
    const run_log r = run(170);
    EXPECT_EQ(r.total(r.per_frame("model")), 50 * 7);
}

TEST_F(Weapon4, TheCurtainRowsAreCutIntoEvenSegmentsUpToTheirLimits) {
    const struct {
        int row, limit, least, most;
    } rows[] = {{0, 6000, 400, 898}, {1, 5600, 200, 498}, {2, 5200, 180, 398}};
    for (const auto &c : rows)
        for (int seed : {1, 7, 99}) {
            host_srand(uint32_t(seed));
            weapon4_cut cut[64];
            const int n = weapon4_cut_row(c.row, -3000, 0, cut, 64);
            ASSERT_GT(n, 1);
            int total = 0, x = -3000;
            for (int i = 0; i < n; i++) {
                EXPECT_EQ(cut[i].width % 2, 0);
                if (i + 1 < n) {
                    EXPECT_GE(cut[i].width, c.least);
                    EXPECT_LE(cut[i].width, c.most);
                }
                EXPECT_EQ(cut[i].x, x + cut[i].width / 2);
                x += cut[i].width;
                total += cut[i].width;
                // Only the third row drifts, toward the source from either side.
                if (c.row == 2)
                    EXPECT_EQ(cut[i].drift<0, cut[i].x> 0) << i;
                else
                    EXPECT_EQ(cut[i].drift, 0);
            }
            // The last segment is cut to end 2 past the limit, unless the limit was met.
            EXPECT_TRUE(total == c.limit || total == c.limit + 2) << total;
        }
}

TEST_F(Weapon4, ATargetWithoutASizeGetsItsBoulderUnderIt) {
    give_data();
    fx_harness::actor(0).size = 0;
    start_fx_weapon4(0x1, ATTACKER);
    const run_log r = run(170);
    EXPECT_EQ(r.hits.size(), 1u);
    EXPECT_EQ(r.end, 161);
}

TEST_F(Weapon4, ATargetWhoseUpliftFindsNoSlotIsHitAtOnce) {
    give_data();
    start_fx_weapon4(0x3, ATTACKER);
    const run_log r = run(140, [](int f) {
        if (f == 128) crowd_pool(0);
    });
    EXPECT_EQ(r.hits, hits_at(128, 0x3));
}

} // namespace
