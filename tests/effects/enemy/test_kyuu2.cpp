// The draining orb twins over the frame-log harness: SPECIAL/KYUU2 and KYUU each send an
// orb that lives exactly 70 frames, glints over the attacker's joints in frames 87-101 and
// strike at frame 90 with the attacker's sound; the twins move alike; an attacker without
// joints still glints; a full pool still strikes and a missing set ends on time.
#include <cstdlib>
#include <set>
#include <string>

#include "battle/fx/fx_actor.h"
#include "effects/enemy/kyuu.h"
#include "effects/enemy/kyuu2.h"
#include "effects/limit/limit_fixture.h"
#include "effects/enemy/attack_log.h"

namespace {

using namespace limit_test;
using attack_log::of_frame;
using attack_log::streamed;

struct twin {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    kyuu_module *module;
    int sound;
};
const twin TWINS[] = {
    {"KYUU2", start_fx_kyuu2, &kyuu2, 31},
    {"KYUU", start_fx_kyuu, &kyuu, 7},
};

class Kyuu : public limit_fixture {
  protected:
    fx_harness::fake_model orb;
    void SetUp() override {
        limit_fixture::SetUp();
        fx_actors[0].joint_count = 8;
        for (const twin &t : TWINS)
            t.module->handle = nullptr;
    }
    void TearDown() override {
        for (const twin &t : TWINS)
            t.module->handle = nullptr;
        limit_fixture::TearDown();
    }
    void give_data(const twin &t) {
        t.module->handle = set({table(4), table(4), table(4), table(4)}, {&orb.model});
    }
};

TEST_F(Kyuu, EachOrbLivesSeventyFramesAndTheTargetIsStruckAtNinety) {
    const struct {
        uint16_t mask;
        std::vector<at> hits;
    } cases[] = {
        {0x10, {{90, 4}}},
        {0x70, {{90, 4}, {94, 5}, {98, 6}}},
    };
    for (const twin &t : TWINS)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(t.name) + " mask " + std::to_string(c.mask));
            SetUp();
            give_data(t);
            t.start(c.mask, 0);
            EXPECT_EQ(fx_harness::pending(), (std::vector<std::string>{"sound 126 pan 0"}));
            const run_log r = run(140);
            EXPECT_EQ(r.hits, c.hits);
            std::vector<at> drained;
            for (const at &h : c.hits)
                drained.push_back({h.frame, t.sound});
            EXPECT_EQ(streamed(r), drained);
            // The last target's drips fall to the frame after its timeline's last.
            EXPECT_EQ(r.end, c.hits.back().frame - 90 + 110);
            // Orb k draws in frames 4k to 4k + 70, each orb by its own level.
            const std::vector<int> models = r.per_frame("model");
            for (int f = 0; f < 140; f++) {
                int live = 0;
                for (const at &h : c.hits) {
                    const int from = h.frame - 90;
                    live += f >= from && f <= from + 70;
                }
                EXPECT_EQ(models[size_t(f)], live) << "frame " << f;
            }
            // Four glints a frame in each timeline's frames 87-101, each playing its 4 frames.
            const std::vector<int> glints = r.per_frame("quad batch 13 ");
            EXPECT_EQ(glints[86], 0);
            EXPECT_EQ(glints[87], 4);
            EXPECT_EQ(glints[90], 16);
            TearDown();
        }
}

// A glint's joint is drawn anew for each glint: the attacker's joints stand 100 apart in
// height, so the glints of one frame spread over several of them. An attacker without
// joints glints at its joint 0 rather than divide by zero.
TEST_F(Kyuu, TheGlintsPickTheAttackersJointsAtRandom) {
    for (int joints : {8, 0}) {
        SCOPED_TRACE(joints);
        SetUp();
        fx_actors[0].joint_count = int16_t(joints);
        give_data(TWINS[0]);
        start_fx_kyuu2(0x10, 0);
        const run_log r = run(120);
        std::set<int> heights;
        for (int f = 87; f <= 101; f++)
            for (const std::string &l : of_frame(r, f, "quad batch 13 ")) {
                const double y = attack_log::at_of(l)[1];
                // Joint j stands at -100 (j + 1), the glint within 300 of it.
                EXPECT_GE(y, -100 * (joints ? joints : 1) - 300) << l;
                EXPECT_LE(y, -100 + 300) << l;
                heights.insert(int(y));
            }
        EXPECT_GT(heights.size(), 10u);
        EXPECT_EQ(r.hits, (std::vector<at>{{90, 4}}));
        TearDown();
    }
}

// With the same targets and seed the twins draw alike; only the sound differs.
TEST_F(Kyuu, TheTwinsMoveAlike) {
    std::vector<std::vector<std::string>> drawn[2];
    for (int i = 0; i < 2; i++) {
        SetUp();
        give_data(TWINS[i]);
        TWINS[i].start(0x30, 0);
        run_log r = run(120);
        for (auto &frame : r.draws) {
            std::vector<std::string> kept;
            for (const std::string &l : frame)
                if (l.rfind("sound ", 0) != 0) kept.push_back(l);
            drawn[i].push_back(kept);
        }
        TearDown();
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}

TEST_F(Kyuu, AFullPoolStillStrikesAndAMissingSetEndsOnTime) {
    for (const twin &t : TWINS) {
        SCOPED_TRACE(t.name);
        SetUp();
        give_data(t);
        crowd_pool(1);
        t.start(0x30, 0);
        run_log r = run(10);
        EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {4, 5}}));
        TearDown();
        SetUp();
        t.start(0x70, 0);
        r = run(140);
        EXPECT_EQ(r.hits, (std::vector<at>{{90, 4}, {94, 5}, {98, 6}}));
        EXPECT_EQ(r.end, 118);
        TearDown();
    }
}

} // namespace
