// weapon/s_nova over the frame-log harness: the wait for the stage layers to turn apart and
// its bound; every target hit on 1677 and the end; the actors hidden and restored, the
// stage hidden and back, the cursor; the camera's path at its steps; the party's shudder;
// the whitening levels; the watched comet ending the ice bursts; the star stream's life.
#include <array>
#include <set>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/s_nova.h"
#include "effects/enemy/s_nova_scene.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int ATTACKER = 5;

std::array<int16_t, 3> g_angles;
std::array<int16_t, 3> g_heights;

fx_stage_layer layer(int32_t i) {
    return {&g_angles[size_t(i)], &g_heights[size_t(i)]};
}

// The first frame of a sound, or -1.
int first_sound(const run_log &r, int id) {
    for (const at &s : r.sounds)
        if (s.value == id) return s.frame;
    return -1;
}

class SNova : public limit_fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    void SetUp() override {
        limit_fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        g_angles = {0, 0, 0};
        g_heights = {0, 0, 0};
        for (int a = 0; a < 10; a++)
            fx_actors[a].state_flags = 0x80, fx_actors[a].z = int16_t(a < 3 ? -2000 : 2000);
        stage_hide_flags = 0;
    }
    void TearDown() override {
        camera_script_out = {};
        s_nova_handle = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(SNova, TheLayersAreApartWhenAPairLiesMoreThan256Away) {
    const struct {
        std::array<int16_t, 3> angles;
        int apart;
    } rows[] = {
        {{0, 0, 0}, 0},       {{0, 256, 0}, 0},        {{0, 300, 0}, 2},     {{4000, 100, 0}, 0},
        {{0, 2048, 4095}, 2}, {{-4000, 4096, 200}, 0}, {{8192, 1024, 0}, 2},
    };
    for (const auto &c : rows)
        EXPECT_EQ(s_nova_layers_apart(c.angles.data()), c.apart)
            << c.angles[0] << " " << c.angles[1] << " " << c.angles[2];
}

TEST_F(SNova, ItWaitsForTheLayersToTurnApartButNotForEver) {
    // Layers that turn apart on frame 10: the attack starts then.
    fx_world.stage_layer = layer;
    start_fx_s_nova(0x1, ATTACKER);
    const run_log turned = run(20, [](int f) {
        if (f == 10) g_angles[1] = 512;
    });
    EXPECT_EQ(first_sound(turned, 41), 12) << "scene 1's sound on its frame 1";
    // Layers that never turn: it starts once the wait has lasted its bound.
    SetUp();
    fx_world.stage_layer = layer;
    start_fx_s_nova(0x1, ATTACKER);
    const run_log still = run(S_NOVA_WAIT_LIMIT + 5);
    EXPECT_EQ(first_sound(still, 41), S_NOVA_WAIT_LIMIT + 1);
}

TEST_F(SNova, EveryTargetIsHitOn1677AndTheBattleComesBack) {
    fx_world.stage_layer = layer;
    g_angles = {0, 1024, 2048};
    fx_actors[4].state_flags = 0x81;
    for (uint16_t mask : {uint16_t(0x1), uint16_t(0x7)}) {
        SCOPED_TRACE(mask);
        start_fx_s_nova(mask, ATTACKER);
        std::vector<uint32_t> flags;
        std::vector<int> party_z, hidden, stage;
        const run_log r = run(1800, [&](int f) {
            if (f == 0) return;
            flags.push_back(fx_actors[4].state_flags);
            party_z.push_back(fx_actors[1].z);
            hidden.push_back(cursor_hidden);
            stage.push_back(stage_hide_flags);
        });
        // The timeline's f is its frame less one.
        EXPECT_EQ(r.hits, hits_at(1678, mask));
        EXPECT_GT(r.end, 1717);
        EXPECT_LT(r.end, 1760) << "the stage comes back over 30 frames";
        EXPECT_EQ(hidden[10], 1);
        EXPECT_EQ(hidden[1720], 0);
        EXPECT_EQ(stage[19], 0);
        EXPECT_EQ(stage[20], 7) << "the stage is hidden from f 19";
        EXPECT_EQ(stage[1720], 0);
        EXPECT_EQ(flags[99], 0x81u);
        EXPECT_EQ(flags[101], 0x87u) << "no actor is drawn from f 99";
        EXPECT_EQ(flags[1379], 0x81u) << "restored on f 1377";
        // The party slides 5 a frame with a 20-unit shudder from f 1537, and comes back.
        EXPECT_EQ(party_z[1538], -2000 + 0 - 10 + 20 * ((1537 - 1397 + 1) % 2));
        EXPECT_EQ(party_z[1548], -2000 + 50 + ((1547 - 1397 + 1) % 2 ? 10 : -10));
        EXPECT_EQ(party_z[1638], -2000);
        EXPECT_EQ(s_nova_white_level, 20);
        EXPECT_EQ(s_nova_pulse_level, 0);
        EXPECT_EQ(s_nova_stop, 0);
        TearDown();
        SetUp();
        fx_world.stage_layer = layer;
        g_angles = {0, 1024, 2048};
        fx_actors[4].state_flags = 0x81;
    }
}

TEST_F(SNova, TheCameraFollowsItsSteps) {
    fx_world.stage_layer = layer;
    g_angles = {0, 1024, 2048};
    start_fx_s_nova(0x1, ATTACKER);
    std::vector<psx_svector> eyes, foci;
    run(1720, [&](int f) {
        if (f == 0) return;
        eyes.push_back(eye);
        foci.push_back(focus);
    });
    // Script frame n is run frame n; a line ends short of its point by what its step's
    // truncation leaves (under one unit a frame).
    const struct {
        int frame, near;
        psx_svector eye, focus;
    } rows[] = {
        {0, 0, {0, -3000, 15000, 0}, {0, -3000, -5000, 0}},
        {79, 0, {0, -3000, 15000, 0}, {0, -3000, -5000, 0}},
        {234, 155, {-600, 4800, -29600, 0}, {0, -5000, -10000, 0}},
        {459, 75, {-300, -100, -19800, 0}, {-300, -100, -19800, 0}},
        {1376, 120, {300, 0, 3800, 0}, {0, 0, 3200, 0}},
        {1700, 0, {0, -2500, 25000, 0}, {0, -2500, 0, 0}},
    };
    for (const auto &c : rows) {
        const psx_svector &e = eyes[size_t(c.frame)], &f = foci[size_t(c.frame)];
        EXPECT_NEAR(e.x, c.eye.x, c.near) << c.frame;
        EXPECT_NEAR(e.y, c.eye.y, c.near) << c.frame;
        EXPECT_NEAR(e.z, c.eye.z, c.near) << c.frame;
        EXPECT_NEAR(f.x, c.focus.x, c.near) << c.frame;
        EXPECT_NEAR(f.y, c.focus.y, c.near) << c.frame;
        EXPECT_NEAR(f.z, c.focus.z, c.near) << c.frame;
    }
    // The script's words end with the end word.
    size_t words = 0;
    const int16_t *script = s_nova_camera_script(&words);
    ASSERT_GT(words, 100u);
    EXPECT_EQ(script[words - 1], -1);
}

TEST_F(SNova, AHeldWhiteStaysFullThenFadesOverTwenty) {
    fx_world.stage_layer = layer;
    g_angles = {0, 1024, 2048};
    start_fx_s_nova(0x1, ATTACKER);
    std::vector<int> level;
    run(900, [&](int f) {
        if (f > 0) level.push_back(s_nova_white_level);
    });
    // The hold of f 849 (run frame 850), life 40.
    EXPECT_EQ(level[850], 20);
    EXPECT_EQ(level[869], 20);
    EXPECT_EQ(level[870], 19);
    EXPECT_EQ(level[888], 1);
    EXPECT_EQ(level[889], 20) << "set back when it ends";
}

TEST_F(SNova, TheIceBurstsEndWithTheWatchedComet) {
    fx_world.stage_layer = layer;
    g_angles = {0, 1024, 2048};
    start_fx_s_nova(0x1, ATTACKER);
    std::vector<int> ended;
    run(720, [&](int f) {
        if (f > 0) ended.push_back(s_nova_watched_comet_ended);
    });
    // The comet of f 615 (run frame 616) runs 95 frames.
    EXPECT_EQ(ended[700], 0);
    EXPECT_EQ(ended[710], 1);
}

TEST_F(SNova, ASecondPlayStartsTheGalaxyAndTheDragAfresh) {
    fx_world.stage_layer = layer;
    g_angles = {0, 1024, 2048};
    start_fx_s_nova(0x1, ATTACKER);
    run(1800);
    EXPECT_NE(s_nova_galaxy_angles.x, 256) << "turned by the first play";
    EXPECT_EQ(s_nova_drag, 3840);
    start_fx_s_nova(0x1, ATTACKER);
    EXPECT_EQ(s_nova_galaxy_angles.x, 256);
    EXPECT_EQ(s_nova_galaxy_angles.z, 0);
    EXPECT_EQ(s_nova_drag, 3584);
}

TEST_F(SNova, TheStarStreamDotsLiveTwentyFrames) {
    s_nova_clear_star_stream();
    s_nova_add(fx_s_nova_star_stream, {});
    std::vector<int> live;
    run(40, [&](int f) {
        if (f > 0) live.push_back(s_nova_star_stream_live());
    });
    EXPECT_EQ(live[0], 8);
    EXPECT_EQ(live[18], 8 * 19);
    EXPECT_EQ(live[19], 8 * 19) << "the first eight leave as eight more come";
    EXPECT_EQ(live[30], 8 * 19);
}

TEST_F(SNova, TheFacesAreOrderedNearestFirstAt64AFrame) {
    const struct { int mesh, faces, runs; } rows[] = {{1, 512, 9}, {2, 320, 6}, {3, 320, 6}};
    EXPECT_EQ(s_nova_mesh_faces(0), 0) << "no such mesh";
    EXPECT_EQ(s_nova_mesh_faces(4), 0) << "no such mesh";
    for (const auto &c : rows) {
        SCOPED_TRACE(c.mesh);
        EXPECT_EQ(s_nova_mesh_faces(c.mesh), c.faces);
        s_nova_select_faces(1);
        start_face_order(c.mesh, {0, 0, 10000, 0});
        const run_log r = run(12);
        EXPECT_EQ(r.end, c.runs - 1) << "one run to clear, then 64 faces a run";
        int32_t n = 0;
        const int16_t *order = s_nova_face_order(&n);
        ASSERT_EQ(n, c.faces);
        EXPECT_EQ(std::set<int16_t>(order, order + n).size(), size_t(n)) << "each face once";
        TearDown();
        SetUp();
    }
}

} // namespace
