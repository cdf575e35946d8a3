// The sickle twins over the frame-log harness: SPECIAL/KAMA2's six sickles and KAMA's one
// fly 35 frames on circles through the target and back; two cuts a frame on the target in
// frames 14-16; the hit at frame 17; targets 4 frames apart; a full pool still strikes and
// a missing set ends on time.
#include <cstdlib>

#include "effects/enemy/kama.h"
#include "effects/enemy/kama2.h"
#include "effects/limit/limit_fixture.h"
#include "effects/enemy/attack_log.h"

namespace {

using namespace limit_test;
using attack_log::streamed;

struct twin {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    kama_module *module;
    int sickles;
    const char *intensity; // the sickle model's, from its fade
};
const twin TWINS[] = {
    {"KAMA2", start_fx_kama2, &kama2, 6, "247"},
    {"KAMA", start_fx_kama, &kama, 1, "255"},
};

class Kama : public limit_fixture {
  protected:
    fx_harness::fake_model sickle;
    void SetUp() override {
        limit_fixture::SetUp();
        // The attacker's joint slot 6 is its joint 6.
        fx_harness::actor(0).joints[6] = 6;
        for (const twin &t : TWINS)
            t.module->handle = nullptr;
    }
    void TearDown() override {
        for (const twin &t : TWINS)
            t.module->handle = nullptr;
        limit_fixture::TearDown();
    }
    void give_data(const twin &t) {
        std::vector<spt_record *> rows;
        for (int i = 0; i < 6; i++)
            rows.push_back(table(6));
        t.module->handle = set(rows, {&sickle.model});
    }
};

// Draw lines of the frame that hold the text.
int count(const std::vector<std::string> &lines, const std::string &part) {
    int n = 0;
    for (const std::string &l : lines)
        n += l.find(part) != std::string::npos;
    return n;
}

TEST_F(Kama, EachTargetIsStruckAtSeventeenAsTheSicklesPass) {
    const struct {
        uint16_t mask;
        std::vector<at> hits;
        int end;
    } cases[] = {
        {0x10, {{17, 4}}, 39},
        {0x70, {{17, 4}, {21, 5}, {25, 6}}, 47},
    };
    for (const twin &t : TWINS)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(t.name) + " mask " + std::to_string(c.mask));
            SetUp();
            give_data(t);
            t.start(c.mask, 0);
            const std::vector<std::string> opening = fx_harness::pending();
            // The hit marks are the module's only sequence tasks: the first at frame 17.
            static int marked;
            marked = -1;
            const run_log r = run(70, [](int f) {
                if (marked < 0 && sequence_tasks.live > 0) marked = f - 1;
            });
            EXPECT_EQ(marked, 17);
            EXPECT_EQ(r.hits, c.hits);
            EXPECT_EQ(opening, (std::vector<std::string>{"sound 131 pan 0"}));
            EXPECT_EQ(streamed(r), std::vector<at>{});
            EXPECT_EQ(r.end, c.end);
            if (c.hits.size() != 1) {
                TearDown();
                continue;
            }
            // The sickles fly frames 0-34; two cuts a frame from 14 to 16 (batches 11-15)
            // play their six frames.
            const std::vector<int> models = r.per_frame("model");
            for (int f = 0; f < 40; f++) {
                EXPECT_EQ(models[size_t(f)], f < 35 ? t.sickles : 0) << "frame " << f;
                int cuts = 0;
                for (int b = 11; b <= 15; b++)
                    cuts += count(r.draws[size_t(f)], "quad batch " + std::to_string(b) + " ");
                const int live = f < 14 ? 0 : 2 * (std::min(f, 16) - std::max(14, f - 5) + 1);
                EXPECT_EQ(cuts, f < 22 ? live : 0) << "frame " << f;
            }
            for (const std::string &l : r.draws[5])
                if (l.rfind("model", 0) == 0) {
                    EXPECT_NE(l.find("intensity " + std::string(t.intensity) + " "),
                              std::string::npos)
                        << l;
                }
            // The launch flashes rise from around the start.
            EXPECT_EQ(count(r.draws[0], "quad batch 10 "), t.sickles);
            TearDown();
        }
}

// Every sickle is home after 35 steps either way; half way it stands at the far end of its
// circle (the target, when start and target are level); the two senses mirror each other
// about the line through start and target.
TEST_F(Kama, TheSickleCircleRunsThroughTheTargetAndBack) {
    const psx_svector start = {-1000, -600, -2000, 0}, target = {500, -600, 2000, 0};
    const int dx = target.x - start.x, dz = target.z - start.z;
    const int16_t heading = int16_t(psx_ratan2(dx, dz));
    for (int16_t tilt : {0, 300, 1023}) {
        SCOPED_TRACE(tilt);
        kama_sickle_data d{};
        d.centre = {int16_t((start.x + target.x) / 2), -600, int16_t((start.z + target.z) / 2), 0};
        d.angles = {0, heading, tilt, 0};
        d.radius = int16_t(psx_sqrt(dx * dx + dz * dz) >> 1);
        auto near = [](const psx_svector &a, const psx_svector &b, int tolerance) {
            return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
                   std::abs(a.z - b.z) <= tolerance;
        };
        for (int16_t t : {0, 35, -35}) {
            d.step = t;
            EXPECT_TRUE(near(kama_sickle_point(d), start, 8)) << "step " << t;
        }
        d.step = 17;
        const psx_svector before = kama_sickle_point(d);
        d.step = 18;
        const psx_svector after = kama_sickle_point(d);
        const psx_svector half = {int16_t((before.x + after.x) / 2),
                                  int16_t((before.y + after.y) / 2),
                                  int16_t((before.z + after.z) / 2), 0};
        EXPECT_TRUE(near(half, target, 40));
        for (int16_t t : {5, 12, 30}) {
            d.step = t;
            const psx_svector a = kama_sickle_point(d);
            d.step = int16_t(-t);
            const psx_svector b = kama_sickle_point(d);
            // The mean of the two lies on the line: across it (x, z) by no more than rounding.
            const int mx = (a.x + b.x) / 2 - start.x, mz = (a.z + b.z) / 2 - start.z;
            EXPECT_LE(std::abs(mx * dz - mz * dx) / psx_sqrt(dx * dx + dz * dz), 8) << t;
            EXPECT_LE(std::abs((a.y + b.y) / 2 - start.y), 8) << t;
            if (tilt) {
                EXPECT_FALSE(near(a, b, 20)) << t;
            }
        }
    }
}

TEST_F(Kama, AFullPoolStillStrikes) {
    for (const twin &t : TWINS) {
        SCOPED_TRACE(t.name);
        SetUp();
        give_data(t);
        crowd_pool(1);
        t.start(0x30, 0);
        const run_log r = run(10);
        EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {4, 5}}));
        TearDown();
    }
}

// Without the set the cuts and flashes end at once and the timelines strike and end on time.
TEST_F(Kama, WithoutItsDataItStillStrikesAndEnds) {
    for (const twin &t : TWINS) {
        SCOPED_TRACE(t.name);
        SetUp();
        t.start(0x10, 0);
        const run_log r = run(60);
        EXPECT_EQ(r.hits, (std::vector<at>{{17, 4}}));
        EXPECT_EQ(r.end, 39);
        TearDown();
    }
}

} // namespace
