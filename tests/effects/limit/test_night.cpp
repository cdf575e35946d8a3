// limit2/night over the frame-log harness: the one strike at the first target, the sounds,
// the flash and the stage's fade; the funnel's texture wrapped once round it; the funnel's,
// the ribbons' and the winged shapes' lives; the ribbons' colours; the spread by the
// target's size; a paused run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "battle/fx/fx_screen.h"
#include "effects/limit/night.h"
#include "effects/magic/effect_log.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;

constexpr int PUFF_BATCH = 10, SMOKE_BATCH = 11;

class Night : public effect_log::fixture {
  protected:
    fx_harness::fake_model wing, air;
    void SetUp() override {
        fixture::SetUp();
        night_handle = nullptr;
    }
    void TearDown() override {
        night_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(PUFF_BATCH), effect_log::sprite_table(9));
        set.sprite(fx_harness::batch(SMOKE_BATCH), effect_log::sprite_table(16));
        set.model(&wing.model);
        set.model(&air.model);
        for (int i = 0; i < 4; i++)
            set.sprite(fx_harness::batch(20 + i), nullptr);
        night_handle = set.done();
    }
    struct result {
        effect_log::run_log log;
        std::vector<int> flash;
        std::vector<int> ribbons, funnel; // packets of each kind per frame
        std::vector<std::vector<std::string>> packets;
    };
    result play(int frames, const std::function<void(int)> &before = nullptr) {
        result r;
        for (int f = 0; f < frames; f++) {
            if (before) before(f);
            effect_log::run(1, &r.log);
            r.flash.push_back(flash_task_slot >= 0);
            r.packets.push_back(limit_log::packets(effect_log::g_ran - 1, "packet"));
            int ribbon = 0, funnel = 0;
            for (const std::string &p : r.packets.back()) {
                ribbon += p.rfind("packet 3a", 0) == 0;
                funnel += p.rfind("packet 2e", 0) == 0;
            }
            r.ribbons.push_back(ribbon);
            r.funnel.push_back(funnel);
        }
        return r;
    }
};

TEST_F(Night, TheFirstTargetIsStruckAtRun65UnderTheDarkStage) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70), uint16_t(0x60)}) {
        SCOPED_TRACE(mask);
        restart();
        give_data();
        EXPECT_EQ(start_fx_night(mask, 0), 0);
        const result r = play(110);
        const int first = mask & 0x10 ? 4 : 5;
        EXPECT_EQ(r.log.hits, (std::vector<frame_actor>{{65, first}}));
        // The last ends whatever sound still plays.
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{21, 539}, {50, 362}, {60, 379}, {85, 0}}));
        EXPECT_EQ(r.flash[12], 0);
        EXPECT_EQ(r.flash[13], 1);
        EXPECT_EQ(r.flash[20], 0);
        EXPECT_EQ(r.log.stage[5], 1705);
        EXPECT_EQ(r.log.stage[6], 2048);
        EXPECT_EQ(r.log.stage[77], 2048);
        EXPECT_EQ(r.log.stage[78], 1792);
        EXPECT_EQ(r.log.stage[85], 0);
        EXPECT_EQ(r.log.colour[3], (std::array<int, 3>{0, 0, 0}));
        // The winged shapes outlive the timeline: the last by run 99.
        EXPECT_GT(r.log.end, 85);
        EXPECT_LE(r.log.end, 100);
        EXPECT_EQ(effect_tasks.live, 0);
    }
}

TEST_F(Night, TheSpreadFollowsTheTargetsSizeUpTo1900) {
    struct {
        int size, spread;
    } cases[] = {{0, 432}, {300, 732}, {1468, 1900}, {1469, 1900}, {5000, 1900}};
    for (const auto &c : cases)
        EXPECT_EQ(night_spread(c.size), c.spread) << c.size;
}

// The u of each corner and the v, of every quad of the funnel.
struct quad_uv {
    int u[4], v[4];
    bool upper;
};
std::vector<quad_uv> funnel_uvs(void) {
    const mesh_blob *m = night_vortex_mesh();
    std::vector<quad_uv> out;
    const mesh_section &sec = m->sections[1];
    for (int k = 0; k < sec.count; k++) {
        const uint8_t *rec = sec.records + 20 * k;
        quad_uv q{};
        int y = 0;
        const int at[4] = {8, 12, 14, 16};
        for (int i = 0; i < 4; i++) {
            psx_svector v;
            mesh_get_vertex(m, (rec[2 * i] | rec[2 * i + 1] << 8) / 8, &v);
            y += v.y;
            q.u[i] = rec[at[i]], q.v[i] = rec[at[i] + 1];
        }
        q.upper = y / 4 < -555;
        out.push_back(q);
    }
    return out;
}

TEST_F(Night, TheFunnelsTextureWrapsOnceRoundIt) {
    const mesh_blob *m = night_vortex_mesh();
    EXPECT_EQ(mesh_vertex_count(m), 72);
    EXPECT_EQ(m->sections[1].count, 48);
    EXPECT_EQ(night_swirl()->sections[3].count, 38);
    EXPECT_EQ(mesh_vertex_count(night_swirl()), 54);
    for (int start = 0; start < 2; start++) {
        night_map_vortex();
        std::vector<int> upper_u, lower_u;
        for (const quad_uv &q : funnel_uvs()) {
            // The upper band on v 192 to 128, the lower on 192 to 255; u steps by 10 or 11.
            EXPECT_EQ(q.v[0], 192);
            EXPECT_EQ(q.v[1], 192);
            EXPECT_EQ(q.v[2], q.upper ? 128 : 255);
            EXPECT_EQ(q.v[3], q.v[2]);
            const int wide = q.upper ? q.u[1] : q.u[0], narrow = q.upper ? q.u[0] : q.u[1];
            EXPECT_EQ(q.u[2], q.u[0]);
            EXPECT_EQ(q.u[3], q.u[1]);
            EXPECT_TRUE(wide - narrow == 10 || wide - narrow == 11 || narrow == 0) << wide;
            (q.upper ? upper_u : lower_u).push_back(wide);
        }
        std::vector<int> want;
        for (int u = 255, k = 0; k < 24; k++) {
            want.push_back(u);
            u -= k < 8 ? 10 : 11;
        }
        for (std::vector<int> *got : {&upper_u, &lower_u}) {
            std::sort(got->rbegin(), got->rend());
            EXPECT_EQ(*got, want);
        }
    }
}

TEST_F(Night, TheFunnelTheRibbonsAndTheWingsLiveTheirRuns) {
    give_data();
    start_fx_night(0x10, 0);
    const result r = play(110);
    // The funnel: 48 quads a run for 37 runs from run 21.
    EXPECT_EQ(r.funnel[20], 0);
    EXPECT_EQ(r.funnel[21], 48);
    EXPECT_EQ(r.funnel[57], 48);
    EXPECT_EQ(r.funnel[58], 0);
    // Seven ribbons from run 51, each drawn L + 1 runs (18 to 26), 38 quads a run.
    EXPECT_EQ(r.ribbons[50], 0);
    EXPECT_EQ(r.ribbons[51], 38);
    int ribbon_quads = 0;
    for (int n : r.ribbons)
        ribbon_quads += n;
    EXPECT_EQ(ribbon_quads % 38, 0);
    EXPECT_GE(ribbon_quads, 38 * 7 * 18);
    EXPECT_LE(ribbon_quads, 38 * 7 * 26);
    // Four wings, each drawn on its runs 1-28 after its delay: none before run 61.
    EXPECT_EQ(r.log.models[60], 0);
    EXPECT_EQ(r.log.sum_quads() > 0, true);
    int wings = 0;
    for (int f = 0; f < 110; f++) {
        wings += r.log.models[f];
        EXPECT_LE(r.log.models[f], 4);
    }
    EXPECT_EQ(wings, 4 * 28);
    // Puffs: two a run over runs 36-56, nine frames each.
    EXPECT_EQ(limit_log::count(r.log, "quad batch 10 "), 42 * 9);
    // Smoke: at most seven puffs behind each wing.
    for (int f = 0; f < 110; f++) {
        int smoke = 0;
        for (const std::string &line : r.log.lines[f])
            smoke += line.rfind("quad batch 11 ", 0) == 0;
        EXPECT_LE(smoke, 7 * r.log.models[f]) << f;
    }
}

TEST_F(Night, ARibbonOpensRedAndDarkAtItsEnds) {
    give_data();
    start_fx_night(0x10, 0);
    const result r = play(52);
    // Its first run: the red (128, 8, 16) scaled by each corner's level, black at the ends.
    bool red = false, black = false;
    for (const std::string &p : r.packets[51]) {
        if (p.rfind("packet 3a", 0) != 0) continue;
        red = red || p.find(" 800810") != std::string::npos;
        black = black || p.find(" 000000") != std::string::npos;
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(black);
}

TEST_F(Night, APausedRunWritesNoFade) {
    give_data();
    start_fx_night(0x10, 0);
    const result r = play(40, [](int f) { fx_harness::set_paused(f == 3); });
    EXPECT_EQ(r.log.stage[2], 682);
    EXPECT_EQ(r.log.stage[3], 682);
    EXPECT_EQ(r.log.stage[4], 1023);
    // The timeline waited one run: the funnel starts a frame late.
    EXPECT_EQ(sounds.front(), (frame_actor{22, 539}));
}

// The timeline carries the strike: with no room for it the first target is struck at once.
TEST_F(Night, WithoutRoomForItsTimelineTheFirstTargetIsStruckAtOnce) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 2)
        add_effect_task([](int32_t) {});
    start_fx_night(0x60, 0);
    const result r = play(3);
    EXPECT_EQ(r.log.hits, (std::vector<frame_actor>{{0, 5}}));
}

} // namespace
