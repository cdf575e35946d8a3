// The charged blasts (SPECIAL/TYOKYU, SYAKU, RE_DO, HADOHO) over the frame-log harness:
// every target burst and hit at 40, the sounds, the flash's colour and ramp, the stage's
// darkening and return, the end; the camera's focus given back after the shake; the ball's
// fixed 20-frame flight; RE_DO's late aim and its loader's reset; the counters restarting;
// an empty mask, a full pool and a missing set.
#include <array>
#include <memory>

#include "effects/enemy/hadoho.h"
#include "effects/enemy/re_do.h"
#include "effects/enemy/syaku.h"
#include "effects/enemy/tyokyu.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int CASTER = 5;

struct blast_case {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    render_object **set;
    int models; // model rows before the four or five sprite rows
    int joint;  // the caster's joint slot
    std::vector<at> sounds;
    const char *flash; // the packet colour at the flash's peak
    int end;
};

const blast_case CASES[] = {
    {"TYOKYU",
     start_fx_tyokyu,
     &tyokyu_set,
     14,
     15,
     {{0, 395}, {20, 374}, {40, 250}},
     "0000f0",
     69},
    {"SYAKU", start_fx_syaku, &syaku_set, 11, 8, {{0, 372}, {20, 374}, {40, 250}}, "f00000", 69},
    {"RE_DO", start_fx_re_do, &re_do_set, 11, 8, {{4, 372}, {20, 356}, {40, 250}}, "0000f0", 69},
    {"HADOHO", start_fx_hadoho, &hadoho_set, 11, 8, {{0, 372}, {20, 374}, {40, 250}}, "f07800", 74},
};

class Charged : public limit_fixture {
  protected:
    std::array<std::unique_ptr<fx_harness::fake_model>, 14> models;
    psx_svector focus{0, -900, 0, 0};
    render_object **given = nullptr;
    void SetUp() override {
        limit_fixture::SetUp();
        focus = {0, -900, 0, 0};
        camera_script_out.focus = &focus;
        fx_harness::fake_actor &a = fx_harness::actor(CASTER);
        for (int j : {8, 15}) {
            a.joints[j] = uint8_t(j);
            a.joint_positions[j] = {a.position.x, -1500, a.position.z, 0};
        }
    }
    void TearDown() override {
        camera_script_out.focus = nullptr;
        if (given) *given = nullptr;
        given = nullptr;
        limit_fixture::TearDown();
    }
    // Sprite rows in order get batches 10 on: glow and ball 10, debris 12, blast 13.
    void give(const blast_case &c, int frames = 6) {
        std::vector<rsd_resource *> m;
        for (int i = 0; i < c.models; i++) {
            models[size_t(i)] = std::make_unique<fx_harness::fake_model>();
            m.push_back(&models[size_t(i)]->model);
        }
        std::vector<spt_record *> t;
        for (int i = 0; i < (c.models == 14 ? 5 : 4); i++)
            t.push_back(table(frames));
        given = c.set;
        *c.set = set(t, m);
    }
    // The fill's colour bytes of a frame ("" without a fill).
    static std::string fill(const run_log &r, int f) {
        for (const std::string &l : r.draws[size_t(f)])
            if (l.rfind("packet 2", 0) == 0) return l.substr(l.find(' ', l.find('(')) + 1, 6);
        return "";
    }
    static int sound_lines(const run_log &r, int f) {
        int n = 0;
        for (const std::string &l : r.draws[size_t(f)])
            n += l.rfind("sound ", 0) == 0;
        return n;
    }
};

TEST_F(Charged, EveryTargetBurstsAndIsHitAtFortyAndTheCameraEndsWhereItStood) {
    for (const blast_case &c : CASES)
        for (uint16_t mask : {uint16_t(0x1), uint16_t(0x7)}) {
            SCOPED_TRACE(std::string(c.name) + " mask " + std::to_string(mask));
            SetUp();
            give(c);
            c.start(mask, CASTER);
            std::vector<int> y;
            const run_log r = run(c.end + 10, [&](int) { y.push_back(focus.y); });
            EXPECT_EQ(r.hits, hits_at(40, mask));
            std::vector<at> heard;
            for (int f = 0; f < int(r.draws.size()); f++)
                for (const std::string &l : r.draws[size_t(f)])
                    if (l.rfind("sound ", 0) == 0) heard.push_back({f, std::stoi(l.substr(6))});
            EXPECT_EQ(heard, c.sounds);
            EXPECT_EQ(r.end, c.end);
            EXPECT_EQ(fill(r, 20), "000000") << "the flash starts from 0";
            EXPECT_EQ(fill(r, 36), c.flash);
            EXPECT_EQ(r.stage[16], 4096) << "dark after 16 frames";
            EXPECT_EQ(r.stage[c.end], 0) << "back from 54 over 16 frames";
            // Blast particles started at 37-43, one per target a frame; the sequence pool
            // runs ahead of the effect pool, so they are first drawn a frame later.
            const std::vector<int> blasts = r.per_frame("quad batch 13");
            EXPECT_EQ(r.first(blasts), 38);
            EXPECT_EQ(blasts[38], __builtin_popcount(mask));
            EXPECT_EQ(y[22], -900 - 16) << "the shake from 21 (odd: down)";
            EXPECT_EQ(y[23], -900);
            EXPECT_EQ(focus.y, -900) << "given back at the end";
            TearDown();
        }
}

TEST_F(Charged, TheFlashRampsUpHoldsAndFallsToThirty) {
    give(CASES[0]);
    start_fx_tyokyu(0x1, CASTER);
    const run_log r = run(75);
    EXPECT_EQ(fill(r, 21), "00000f");
    EXPECT_EQ(fill(r, 54), "0000f0") << "held";
    EXPECT_EQ(fill(r, 69), "00001e") << "down to 30 in its last frame";
    EXPECT_EQ(fill(r, 70), "");
}

TEST_F(Charged, TheBallFliesTwentyFramesWhereverTheTargetsStand) {
    for (int z : {-2000, 1600}) {
        SCOPED_TRACE(z);
        SetUp();
        // A target close to the caster is passed through all the same.
        fx_harness::actor(0).position.z = int16_t(z);
        for (psx_svector &j : fx_harness::actor(0).joint_positions)
            j.z = int16_t(z);
        give(CASES[1]);
        start_fx_syaku(0x1, CASTER);
        const run_log r = run(70);
        // The ball's sprite (batch 10, shared with the glow that ends at 40) at 16384.
        const std::vector<int> glow = r.per_frame("quad batch 10");
        EXPECT_EQ(glow[19], 1) << "the glow alone";
        EXPECT_EQ(glow[20], 2) << "the glow and the ball";
        EXPECT_EQ(glow[39], 2);
        EXPECT_EQ(glow[40], 0) << "the ball's 20 frames and the glow's 40 are over";
        TearDown();
    }
}

TEST_F(Charged, ReDoAimsAtItsFourthFrameAndItsLoaderResetsTheCounters) {
    give(CASES[2]);
    start_fx_re_do(0x1, CASTER);
    run_log r = run(4);
    EXPECT_EQ(r.total(r.per_frame("model")), 0) << "nothing before frame 4";
    EXPECT_EQ(r.total(r.per_frame("quad")), 0);
    // The caster moves before it aims: the burst starts where its joint stands at 4.
    fx_harness::actor(CASTER).joint_positions[8].y = -2500;
    r = run(1);
    EXPECT_EQ(r.per_frame("model")[0], 1) << "the burst";
    EXPECT_EQ(r.per_frame("quad batch 10")[0], 1) << "the glow";
    // A preload while the counters are spent sets them back.
    run(70);
    re_do_kit.cone_count = re_do_kit.ball_count = 0;
    re_do_kit.flash_level = 99;
    load_fx_re_do();
    EXPECT_EQ(re_do_kit.cone_count, 8);
    EXPECT_EQ(re_do_kit.ball_count, 8);
    EXPECT_EQ(re_do_kit.flash_level, 0);
}

TEST_F(Charged, ASecondStartPlaysTheSameAsTheFirst) {
    for (const blast_case &c : CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        give(c);
        c.start(0x1, CASTER);
        const run_log a = run(c.end + 1);
        host_srand(1);
        c.start(0x1, CASTER);
        const run_log b = run(c.end + 1);
        EXPECT_EQ(a.draws, b.draws) << "counters, flash and models from their starting values";
        EXPECT_EQ(a.hits, b.hits);
        TearDown();
    }
}

TEST_F(Charged, BadStartsNeverLoseTheHitsNorHang) {
    // An empty mask has no targets to aim at: nothing starts.
    give(CASES[0]);
    EXPECT_EQ(start_fx_tyokyu(0, CASTER), 0);
    EXPECT_EQ(effect_tasks.live, 0);
    // A full pool: the timeline cannot be added, the targets are hit at once.
    crowd_pool(0);
    start_fx_hadoho(0x3, CASTER);
    run_log r = run(1);
    EXPECT_EQ(r.hits, hits_at(0, 0x3));
    TearDown();
    // No set: nothing drawn, the same hits and the end (no sprite task waits for ever).
    for (const blast_case &c : CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.start(0x3, CASTER);
        r = run(c.end + 10);
        EXPECT_EQ(r.hits, hits_at(40, 0x3));
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.total(r.per_frame("quad batch")), 0);
        TearDown();
    }
    SetUp();
}

} // namespace
