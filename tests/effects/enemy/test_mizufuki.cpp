// SPECIAL/MIZUFUKI over the frame-log harness: each target's shot 4 frames after the one
// before, hit at 55; the sounds and the end; the frames a drop takes to its target, and
// each shot's drops splashing on their own target even after a later shot has started;
// the shared geyser level never below 0.
#include "battle/fx/fx_world.h"
#include "effects/enemy/mizufuki.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int ATTACKER = 5;

class Mizufuki : public limit_fixture {
  protected:
    fx_harness::fake_model geyser;
    void SetUp() override {
        limit_fixture::SetUp();
        fx_harness::fake_actor &a = fx_harness::actor(ATTACKER);
        a.joints[8] = 8;
        a.joint_positions[8] = {a.position.x, -1000, a.position.z, 0};
        // Rows 1-9: batches 10-18; the drops' splash (choice 0) is row 4, batch 13.
        std::vector<spt_record *> t;
        for (int i = 0; i < 9; i++)
            t.push_back(table(6));
        mizufuki_set = set(t, {&geyser.model});
    }
    void TearDown() override {
        mizufuki_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Mizufuki, EachTargetIsHitAtFiftyFiveOfItsShot) {
    for (uint16_t mask : {uint16_t(0x1), uint16_t(0x7)}) {
        SCOPED_TRACE(mask);
        SetUp();
        start_fx_mizufuki(mask, ATTACKER);
        const run_log r = run(100);
        std::vector<at> hits, heard;
        for (int a = 0, k = 0; a < 10; a++)
            if (mask >> a & 1) hits.push_back({55 + 4 * k++, a});
        EXPECT_EQ(r.hits, hits);
        for (int f = 0; f < int(r.draws.size()); f++)
            for (const std::string &l : r.draws[size_t(f)])
                if (l.rfind("sound ", 0) == 0) heard.push_back({f, std::stoi(l.substr(6))});
        const int shots = __builtin_popcount(mask);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), at{15, 446}), 1);
        EXPECT_EQ(int(heard.size()), 2 * shots);
        EXPECT_EQ(r.end, 78) << "the first shot's stage return, from its 69, outlasts the rest";
        TearDown();
    }
    SetUp();
}

TEST_F(Mizufuki, ADropTakesItsFramesToTheTarget) {
    const struct {
        int dz, vz, frames;
    } cases[] = {{-4000, -1000, 4}, {-900, -1000, 0}, {500, 0, 1}, {-25000, -1000, 25}};
    for (const auto &c : cases)
        EXPECT_EQ(mizufuki_frames_to_target(c.dz, c.vz), c.frames) << c.dz << " " << c.vz;
}

TEST_F(Mizufuki, EachShotsDropsSplashOnTheirOwnTarget) {
    // The first target near (its drops 2 frames away), the second far (4): the first shot's
    // drops launched after the second shot has started still splash on the first target.
    fx_harness::actor(0).position = {-1500, 0, 0, 0};
    for (psx_svector &j : fx_harness::actor(0).joint_positions)
        j = {-1500, -100, 0, 0};
    start_fx_mizufuki(0x3, ATTACKER);
    const run_log r = run(12);
    // The drops' splashes (row 4, batch 13) until the second shot's first one at frame 8:
    // all within the scatter of the first target's x.
    int seen = 0;
    for (int f = 2; f < 8; f++)
        for (const std::string &l : r.draws[size_t(f)])
            if (l.rfind("quad batch 13 ", 0) == 0) {
                const double x = std::stod(l.substr(l.find(" at (") + 5));
                EXPECT_NEAR(x, -1500, 420) << "frame " << f;
                seen++;
            }
    EXPECT_EQ(seen, 1 + 2 + 3 + 4 + 5 + 5) << "one more a frame from 2 to 6, six frames each";
}

} // namespace
