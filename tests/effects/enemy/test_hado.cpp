// The per-target shots (SPECIAL/HADO, ENERGY, HO_DEN, RENMISA) over the frame-log harness:
// each target's shot 4 frames after the one before, its hit at 35 (RENMISA 50), the sounds
// and the end; the ball reaching its own target at 6 (HO_DEN 10) whatever the distance and
// whatever later targets are aimed at; ENERGY's ball keeping its brightness where HADO's
// fades; the shared counters never below 0; RENMISA's sparks not drawn while paused; an
// empty mask and a full pool.
#include <array>
#include <memory>

#include "effects/enemy/energy.h"
#include "effects/enemy/hado.h"
#include "effects/enemy/ho_den.h"
#include "effects/enemy/renmisa.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int ATTACKER = 5;

struct shot_case {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    render_object **set;
    int models, tables;
    int hit;
    std::vector<at> one, three; // sounds
    // The last task's frame: the stage's return over 10 frames from the first shot's 44
    // outlasts the shots (later ramps wait for it); RENMISA does not dim.
    int end_one, end_three;
};

const shot_case CASES[] = {
    {"HADO",
     start_fx_hado,
     &hado_set,
     9,
     4,
     35,
     {{0, 250}, {10, 374}},
     {{0, 250}, {4, 250}, {8, 250}, {10, 374}, {14, 374}, {18, 374}},
     53,
     53},
    {"ENERGY",
     start_fx_energy,
     &energy_set,
     9,
     4,
     35,
     {{0, 250}, {10, 356}},
     {{0, 250}, {4, 250}, {8, 250}, {10, 356}, {14, 356}, {18, 356}},
     53,
     53},
    {"HO_DEN",
     start_fx_ho_den,
     &ho_den_set,
     20,
     2,
     35,
     {{0, 456}, {35, 250}},
     {{0, 456}, {4, 456}, {8, 456}, {35, 250}, {39, 250}, {43, 250}},
     53,
     55},
    {"RENMISA",
     start_fx_renmisa,
     &renmisa_set,
     4,
     4,
     50,
     {{0, 130}, {5, 130}, {20, 374}},
     {{0, 130}, {4, 130}, {5, 130}, {8, 130}, {9, 130}, {13, 130}, {20, 374}, {24, 374}, {28, 374}},
     59,
     67},
};

class Shots : public limit_fixture {
  protected:
    std::array<std::unique_ptr<fx_harness::fake_model>, 20> models;
    psx_svector focus{0, -900, 0, 0};
    render_object **given = nullptr;
    void SetUp() override {
        limit_fixture::SetUp();
        focus = {0, -900, 0, 0};
        camera_script_out.focus = &focus;
        fx_harness::fake_actor &a = fx_harness::actor(ATTACKER);
        for (int j : {6, 9}) {
            a.joints[j] = uint8_t(j);
            a.joint_positions[j] = {a.position.x, -1200, a.position.z, 0};
        }
    }
    void TearDown() override {
        camera_script_out.focus = nullptr;
        if (given) *given = nullptr;
        given = nullptr;
        limit_fixture::TearDown();
    }
    // Sprite rows in order get batches 10 on.
    void give(const shot_case &c) {
        std::vector<rsd_resource *> m;
        for (int i = 0; i < c.models; i++) {
            models[size_t(i)] = std::make_unique<fx_harness::fake_model>();
            m.push_back(&models[size_t(i)]->model);
        }
        std::vector<spt_record *> t;
        for (int i = 0; i < c.tables; i++)
            t.push_back(table(6));
        given = c.set;
        *c.set = set(t, m);
    }
    static std::vector<at> sounds_of(const run_log &r) {
        std::vector<at> heard;
        for (int f = 0; f < int(r.draws.size()); f++)
            for (const std::string &l : r.draws[size_t(f)])
                if (l.rfind("sound ", 0) == 0) heard.push_back({f, std::stoi(l.substr(6))});
        return heard;
    }
};

TEST_F(Shots, EachTargetIsHitInItsOwnShotFourFramesApart) {
    for (const shot_case &c : CASES)
        for (uint16_t mask : {uint16_t(0x1), uint16_t(0x7)}) {
            SCOPED_TRACE(std::string(c.name) + " mask " + std::to_string(mask));
            SetUp();
            give(c);
            c.start(mask, ATTACKER);
            const run_log r = run(80);
            std::vector<at> hits;
            for (int a = 0, k = 0; a < 10; a++)
                if (mask >> a & 1) hits.push_back({c.hit + 4 * k++, a});
            EXPECT_EQ(r.hits, hits);
            EXPECT_EQ(sounds_of(r), mask == 1 ? c.one : c.three);
            EXPECT_EQ(r.end, mask == 1 ? c.end_one : c.end_three);
            EXPECT_EQ(focus.y, -900) << "the impact's shake gives the focus back";
            TearDown();
        }
}

TEST_F(Shots, TheBallReachesItsOwnTargetWhateverTheDistance) {
    const struct {
        psx_svector start, point;
    } lines[] = {
        {{0, -1200, 2000, 0}, {0, -100, -2000, 0}},
        {{-1500, -1200, 2000, 0}, {1000, -100, 1500, 0}},
        {{0, 0, 0, 0}, {9000, -3000, -9000, 0}},
    };
    for (const auto &l : lines)
        for (int steps : {6, 10}) {
            shot_data d{};
            d.start = l.start;
            d.point = l.point;
            d.length = shot_distance(d);
            const psx_svector at = shot_along(d, steps, steps);
            EXPECT_NEAR(at.x, l.point.x, 8);
            EXPECT_NEAR(at.y, l.point.y, 8);
            EXPECT_NEAR(at.z, l.point.z, 8);
            const psx_svector on = shot_along(d, steps * 3 / 2, steps);
            EXPECT_NEAR(on.x - l.start.x, (l.point.x - l.start.x) * 3 / 2, 12) << "flies on";
        }
}

TEST_F(Shots, EnergysBallKeepsItsBrightnessWhereHadosFades) {
    // Sprite row 9 (batch 10): the muzzle and the ball, the ball drawn at 12288 (diagonal
    // 3); in frame 9 HADO's ball is down to 40 of 128, ENERGY's stays at 160 (full white).
    for (const shot_case *c : {&CASES[0], &CASES[1]}) {
        SCOPED_TRACE(c->name);
        SetUp();
        give(*c);
        c->start(0x1, ATTACKER);
        const run_log r = run(10);
        std::string ball;
        for (const std::string &l : r.draws[9])
            if (l.rfind("quad batch 10 ", 0) == 0 && l.find("diag (3,3)") != std::string::npos)
                ball = l.substr(l.find("argb ") + 5, 8);
        EXPECT_EQ(ball, c == &CASES[1] ? "ffffffff" : "ff505050");
        TearDown();
    }
}

TEST_F(Shots, TheSharedCountersStopAtZero) {
    give(CASES[0]);
    start_fx_hado(0x7, ATTACKER);
    run(80);
    // Three shots drop the one ring counter three times a frame from 15.
    EXPECT_EQ(hado_kit.ring_count, 0);
    EXPECT_EQ(hado_kit.cone_count, 0);
    EXPECT_EQ(hado_kit.ball_count, 0);
    start_fx_hado(0x1, ATTACKER);
    EXPECT_EQ(hado_kit.ring_count, 16) << "back at each start";
}

TEST_F(Shots, RenmisasSparksAreNotDrawnWhilePaused) {
    give(CASES[3]);
    start_fx_renmisa(0x1, ATTACKER);
    const run_log r = run(12, [](int f) { fx_harness::set_paused(f >= 8 && f < 10); });
    const std::vector<int> dots = r.per_frame("packet 6a");
    EXPECT_GT(dots[7], 0);
    EXPECT_EQ(dots[8], 0);
    EXPECT_EQ(dots[9], 0);
    EXPECT_GT(dots[10], 0);
    fx_harness::set_paused(false);
}

TEST_F(Shots, AnEmptyMaskStartsNoShotAndAFullPoolLosesNoHit) {
    for (const shot_case &c : CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        give(c);
        c.start(0, ATTACKER);
        run_log r = run(5);
        EXPECT_EQ(r.total(r.per_frame("model")) + r.total(r.per_frame("quad")), 0);
        EXPECT_TRUE(r.hits.empty());
        EXPECT_EQ(r.stage[4], 0);
        crowd_pool(0);
        c.start(0x3, ATTACKER);
        r = run(1);
        EXPECT_EQ(r.hits, hits_at(0, 0x3));
        TearDown();
    }
}

} // namespace
