// The fountains (MAGMA, MAGMA2, ONSEN, CHIKASUI) over the frame-log harness: the hits, the
// sound and the end of each; the spawn count falling from 13 a frame; each target's spray
// moving only its own particles; the tint's rise and fall, started afresh at each play and
// clamped when several timelines add to it; the camera's tremble given back; a full pool.
#include "effects/enemy/chikasui.h"
#include "effects/enemy/magma.h"
#include "effects/enemy/magma2.h"
#include "effects/enemy/onsen.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

// The particles the owner (a target + 1) has in use.
int fountain_in_use(const fountain_kit &k, int16_t owner) {
    int n = 0;
    for (const fountain_particle &p : k.particles)
        n += p.in_use == owner;
    return n;
}

struct fountain_case {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    render_object **set;
    fountain_kit *kit;
    int sound;
    std::vector<at> three; // the hits of mask 0x70
    const char *top;       // the fill at frame 16 (level 16 steps up), "" none
};

const fountain_case CASES[] = {
    {"MAGMA", start_fx_magma, &magma_set, &magma_kit, 357, {{60, 4}, {64, 5}, {68, 6}}, "400000"},
    {"MAGMA2",
     start_fx_magma2,
     &magma2_set,
     &magma2_kit,
     357,
     {{60, 4}, {60, 5}, {60, 6}},
     "800000"},
    {"ONSEN", start_fx_onsen, &onsen_set, &onsen_kit, 267, {{60, 4}, {64, 5}, {68, 6}}, "404040"},
    {"CHIKASUI",
     start_fx_chikasui,
     &chikasui_set,
     &chikasui_kit,
     267,
     {{60, 4}, {64, 5}, {68, 6}},
     ""},
};

class Fountain : public limit_fixture {
  protected:
    psx_svector focus{0, -900, 0, 0};
    void SetUp() override {
        limit_fixture::SetUp();
        for (const fountain_case &c : CASES)
            *c.set = set({table(1)});
        focus = {0, -900, 0, 0};
        camera_script_out.focus = &focus;
    }
    void TearDown() override {
        camera_script_out.focus = nullptr;
        for (const fountain_case &c : CASES)
            *c.set = nullptr;
        limit_fixture::TearDown();
    }
    static std::string fill(const run_log &r, int f) {
        for (const std::string &l : r.draws[size_t(f)])
            if (l.rfind("packet 2", 0) == 0) return l.substr(l.find(' ', l.find('(')) + 1, 6);
        return std::string();
    }
};

TEST_F(Fountain, EachStrikesAtSixtyAndEndsOnceItsParticlesHaveFaded) {
    for (const fountain_case &c : CASES) {
        for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(mask));
            SetUp();
            c.start(mask, 0);
            // The entry's sound, ahead of the first frame.
            const std::vector<std::string> opening = fx_harness::pending();
            ASSERT_EQ(opening.size(), 1u);
            EXPECT_EQ(opening[0].rfind("sound " + std::to_string(c.sound) + " ", 0), 0u);
            const run_log r = run(120);
            const std::vector<at> one = {{60, 4}};
            EXPECT_EQ(r.hits, mask == 0x10 ? one : c.three);
            EXPECT_GT(r.end, 61) << "the last particles spawned at 59 fade after their arc";
            EXPECT_LT(r.end, 110);
            if (mask == 0x10) EXPECT_EQ(fill(r, 16), c.top);
            EXPECT_EQ(focus.y, -900);
            TearDown();
        }
    }
    SetUp();
}

TEST_F(Fountain, ThirteenParticlesLeapInTheFirstFrameFallingToOne) {
    start_fx_magma(0x10, 0);
    run(1);
    EXPECT_EQ(fountain_in_use(magma_kit, 5), 13);
    run(54);
    const int before = fountain_in_use(magma_kit, 5);
    run(1);
    // Frame 55 spawns one; none of those still rising is freed yet.
    EXPECT_LE(fountain_in_use(magma_kit, 5) - before, 1);
}

TEST_F(Fountain, EachSprayMovesOnlyItsOwnParticles) {
    start_fx_magma(0x30, 0);
    run(6);
    ASSERT_GT(fountain_in_use(magma_kit, 5), 0);
    ASSERT_GT(fountain_in_use(magma_kit, 6), 0);
    const fountain_particle before = magma_kit.particles[0];
    ASSERT_EQ(before.in_use, 5);
    run(1);
    const fountain_particle &after = magma_kit.particles[0];
    EXPECT_EQ(after.position.y, before.position.y + before.velocity.y) << "one step a frame";
    EXPECT_EQ(after.velocity.y, before.velocity.y + 20);
}

TEST_F(Fountain, TheTintStartsFromNothingAtEachPlayAndIsClamped) {
    start_fx_magma(0x10, 0);
    run(90);
    EXPECT_EQ(magma_kit.tint, 4) << "16 steps up, 15 down";
    start_fx_magma(0x10, 0);
    EXPECT_EQ(magma_kit.tint, 0);
    run(90);
    // Five timelines 4 frames apart add 64 each: 320 by frame 31, shown as full red.
    start_fx_magma(0x1f0, 0);
    const run_log r = run(40);
    EXPECT_EQ(fill(r, 32), "ff0000");
    EXPECT_GT(magma_kit.tint, 255);
}

TEST_F(Fountain, TheCameraTremblesBothWays) {
    start_fx_magma2(0x10, 0);
    std::vector<int> y;
    run(4, [&](int) { y.push_back(focus.y); });
    run(1, [&](int) { y.push_back(focus.y); });
    EXPECT_EQ(y, (std::vector<int>{-900, -836, -900, -836, -900})) << "64 up and back";
}

TEST_F(Fountain, AFullPoolStillStrikes) {
    // Room for the spawner alone: each target's timeline fails and it is struck when served.
    crowd_pool(1);
    start_fx_onsen(0x30, 0);
    const run_log r = run(6);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {4, 5}}));
}

} // namespace
