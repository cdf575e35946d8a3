// LIMIT2/CURIOBOX over the frame-log harness: each of the four entries' sounds, its strike
// on every target at 16 and its end; the hammer's swing and the drops' fall; the dust and
// puff rings, flat on the floor; the heading toward the acting actor.
#include <algorithm>

#include "effects/limit/curiobox.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

class Curiobox : public limit_fixture {
  protected:
    fx_harness::fake_model models[4];
    void SetUp() override {
        limit_fixture::SetUp();
        // The puffs' row comes first in this module's set.
        render_object *o = fx_harness::file_set(
            {table(12)}, {&models[0].model, &models[1].model, &models[2].model, &models[3].model});
        std::rotate(o->items, o->items + 4, o->items + 5);
        o->items[0].primary = fx_harness::batch(10);
        curiobox_handle = o;
    }
    void TearDown() override {
        curiobox_handle = nullptr;
        curiobox_drop_model = nullptr;
        limit_fixture::TearDown();
    }
};

// The y of the model drawn on each frame ("model ... at (x,y,z)").
std::vector<double> model_heights(const run_log &r) {
    std::vector<double> out;
    for (const std::vector<std::string> &frame : r.draws)
        for (const std::string &line : frame)
            if (line.rfind("model", 0) == 0) {
                double x = 0, y = 0, z = 0;
                sscanf(line.c_str() + line.rfind(" at ("), " at (%lf,%lf,%lf)", &x, &y, &z);
                out.push_back(y);
            }
    return out;
}

TEST_F(Curiobox, EachToyStrikesEveryTargetAtSixteen) {
    using entry = int32_t (*)(uint16_t, int32_t);
    const struct {
        entry start;
        std::vector<at> sounds;
        int pieces, piece_life, first_piece;
    } rows[] = {
        {start_fx_curiobox, {{0, 164}}, 48, 8, 14},
        {start_fx_curiobox_2, {{0, 133}, {6, 166}}, 48, 12, 6},
        {start_fx_curiobox_3, {{0, 133}, {6, 166}}, 48, 12, 6},
        {start_fx_curiobox_4, {{0, 133}, {6, 166}}, 48, 12, 6},
    };
    for (const auto &c : rows)
        for (uint16_t mask : {uint16_t(0x10), uint16_t(0x3f0)}) {
            SCOPED_TRACE(mask);
            SetUp();
            c.start(mask, 0);
            const run_log r = run(40);
            EXPECT_EQ(r.hits, hits_at(16, mask));
            EXPECT_EQ(r.sounds, c.sounds);
            EXPECT_EQ(r.total(r.per_frame("model")), 27) << "the hammer or the drop";
            const std::vector<int> pieces = r.per_frame("quad batch 10");
            EXPECT_EQ(r.total(pieces), c.pieces * c.piece_life);
            EXPECT_EQ(r.first(pieces), c.first_piece);
            EXPECT_EQ(r.last(pieces), c.first_piece + 3 + c.piece_life - 1);
            EXPECT_EQ(r.end, 27);
            TearDown();
        }
}

TEST_F(Curiobox, TheDropFallsInSixFramesAndStays) {
    start_fx_curiobox_2(0x10, 0);
    const std::vector<double> y = model_heights(run(30));
    ASSERT_EQ(y.size(), 27u);
    for (int f = 0; f <= 6; f++)
        EXPECT_NEAR(y[size_t(f)], -3500 + 583 * f, 1) << f;
    EXPECT_NEAR(y[26], -2, 1);
}

TEST_F(Curiobox, TheHeadingTurnsTowardTheActingActor) {
    struct row {
        int dx, dz, heading;
    };
    for (const row &c : {row{0, -1000, 0}, row{1000, 0, -1024}, row{-1000, 0, 1024},
                         row{0, 1000, 2048}, row{-700, -700, 512}}) {
        SCOPED_TRACE(c.dx * 10000 + c.dz);
        EXPECT_NEAR(curiobox_heading(c.dx, c.dz), c.heading, 2);
    }
}

} // namespace
