// The arena shockwaves (SPECIAL/SAIKYO, special/s_bless) over the frame-log harness: every
// target hit at one frame (40, 60), the sounds, the stage's darkening and return, the end;
// the same picture whatever the targets; SAIKYO's orange flash; the camera's focus given
// back by the shake; the wave counter restarting at 16, also by SAIKYO's preload; a pause.
#include <array>
#include <memory>

#include "battle/fx/fx_world.h"
#include "effects/enemy/s_bless.h"
#include "effects/enemy/saikyo.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

// One row per effect, so the same checks run on both. The hit, sounds and undim values are run
// frames counted from 0.
struct shock_case {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    // Address of the effect's own global set pointer, so the fixture can fill it before a start
    // and null it afterwards.
    render_object **set;
    int models, tables;
    int hit;
    std::vector<at> sounds;
    int opening; // played by the entry, ahead of the first frame (0 none)
    // The stage is expected back at 0 sixteen frames after this one: 28 + 16 = 44 for SAIKYO, 48 +
    // 16 = 64 for s_bless.
    int undim;
};

const shock_case CASES[] = {
    {"SAIKYO", start_fx_saikyo, &saikyo_set, 15, 10, 40, {{0, 356}}, 0, 28},
    {"s_bless", start_fx_s_bless, &s_bless_set, 17, 8, 60, {{20, 356}}, 371, 48},
};

class Shock : public limit_fixture {
  protected:
    // Sized for the larger case, 17 models. A new case with more would index past the end in
    // give().
    std::array<std::unique_ptr<fx_harness::fake_model>, 17> models;
    psx_svector focus{0, -900, 0, 0};
    // Remembers which global give() filled, so that TearDown clears that one; null when a test
    // gave nothing.
    render_object **given = nullptr;
    void SetUp() override {
        limit_fixture::SetUp();
        focus = {0, -900, 0, 0};
        camera_script_out.focus = &focus;
    }
    void TearDown() override {
        // The global must not keep pointing into a fixture that is about to be destroyed.
        camera_script_out.focus = nullptr;
        if (given) *given = nullptr;
        given = nullptr;
        limit_fixture::TearDown();
    }
    // Call after SetUp and before the start. The set refers to models this fixture owns, so they
    // must outlive the run.
    void give(const shock_case &c) {
        std::vector<rsd_resource *> m;
        for (int i = 0; i < c.models; i++) {
            models[size_t(i)] = std::make_unique<fx_harness::fake_model>();
            m.push_back(&models[size_t(i)]->model);
        }
        std::vector<spt_record *> t;
        for (int i = 0; i < c.tables; i++)
            t.push_back(table(16));
        given = c.set;
        *c.set = set(t, m);
    }
    // Reads the sounds back from the draw log, keeping their order; the number starts at character
    // 6, just past "sound ".
    static std::vector<at> sounds_of(const run_log &r) {
        std::vector<at> heard;
        for (int f = 0; f < int(r.draws.size()); f++)
            for (const std::string &l : r.draws[size_t(f)])
                if (l.rfind("sound ", 0) == 0) heard.push_back({f, std::stoi(l.substr(6))});
        return heard;
    }
};

TEST_F(Shock, EveryTargetIsHitAtOnceAndThePictureIgnoresWhereTheyStand) {
    for (const shock_case &c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> pictures;
        // Bit n selects actor n: 0x10 is actor 4 alone, 0x3f0 is actors 4 to 9.
        for (uint16_t mask : {uint16_t(0x10), uint16_t(0x3f0)}) {
            SetUp();
            give(c);
            // The entry's own sound, heard before the first frame.
            static int opening;
            // The variable is static because a lambda passed as a plain function pointer cannot
            // capture; it therefore keeps its value between passes and needs this reset.
            opening = 0;
            void (*harness_sound)(int32_t, int32_t) = fx_world.play_sound;
            fx_world.play_sound = [](int32_t id, int32_t) { opening = id; };
            c.start(mask, 4);
            // Put back before the run, or the timeline's sounds would go to the lambda instead of
            // the log.
            fx_world.play_sound = harness_sound;
            EXPECT_EQ(opening, c.opening);
            // Where the targets stand plays no part.
            if (mask != 0x10) fx_harness::actor(4).position.x = 2500;
            const run_log r = run(90);
            EXPECT_EQ(r.hits, hits_at(c.hit, mask));
            EXPECT_EQ(sounds_of(r), c.sounds);
            EXPECT_EQ(r.stage[16], 4096);
            EXPECT_EQ(r.stage[c.undim + 16], 0);
            EXPECT_EQ(focus.y, -900) << "the shake gives the focus back";
            std::vector<std::string> drawn;
            for (const std::vector<std::string> &f : r.draws)
                for (const std::string &l : f)
                    if (l.rfind("sound", 0) != 0) drawn.push_back(l);
            pictures.push_back(drawn);
            TearDown();
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
    // Each pass ends in its own TearDown, so this gives the framework's final TearDown a live
    // fixture to take down.
    SetUp();
}

TEST_F(Shock, SaikyosFlashRisesToTwoFortyAndFallsToThirty) {
    give(CASES[0]);
    start_fx_saikyo(0x10, 4);
    const run_log r = run(50);
    // Returns the six hex digits after the first space inside the packet's parentheses, or an
    // empty string when the frame drew no such packet.
    auto fill = [&](int f) {
        for (const std::string &l : r.draws[size_t(f)])
            if (l.rfind("packet 2", 0) == 0) return l.substr(l.find(' ', l.find('(')) + 1, 6);
        return std::string();
    };
    EXPECT_EQ(fill(12), "000000");
    EXPECT_EQ(fill(28), "f03c00") << "(L, L / 4, 0) at its peak, n 16";
    EXPECT_EQ(fill(29), "f03c00") << "and n 17";
    // 0x1e is 30, and 30 / 4 truncates to 7.
    EXPECT_EQ(fill(43), "1e0700") << "down to 30 at n 31";
    EXPECT_EQ(fill(44), "");
}

TEST_F(Shock, TheWaveCounterStartsAt16EachTime) {
    for (const shock_case &c : CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        give(c);
        c.start(0x10, 4);
        run(90);
        shock_kit &k = c.start == start_fx_saikyo ? saikyo_kit : s_bless_kit;
        EXPECT_EQ(k.wave_count, 1) << "16 to 1 over the wave's life";
        // No frame runs before the next check, so the start itself must do the reset.
        c.start(0x10, 4);
        EXPECT_EQ(k.wave_count, 16);
        TearDown();
    }
    SetUp();
    // Stale values set by hand, so the preload's reset shows without a play.
    saikyo_kit.wave_count = 3;
    saikyo_kit.level = 30;
    load_fx_saikyo();
    EXPECT_EQ(saikyo_kit.wave_count, 16) << "a preload resets it too";
    EXPECT_EQ(saikyo_kit.level, 0);
}

TEST_F(Shock, APauseHoldsTheTimelineAndTheShake) {
    give(CASES[0]);
    start_fx_saikyo(0x10, 4);
    std::vector<int> y;
    const run_log r = run(70, [&](int f) {
        // Frames 5 to 14 are paused, ten in all, which moves the hit from 40 to 50.
        fx_harness::set_paused(f >= 5 && f < 15);
        y.push_back(focus.y);
    });
    // The pause is harness state, so it is released here rather than left for later tests.
    fx_harness::set_paused(false);
    EXPECT_EQ(r.hits, hits_at(50, 0x10)) << "ten frames late";
    EXPECT_EQ(y[6], y[14]) << "the shake holds";
    EXPECT_EQ(r.total(r.per_frame("quad")) > 0, true);
}

} // namespace
