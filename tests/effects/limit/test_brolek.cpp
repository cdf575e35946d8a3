// LIMIT2/BROLEK over the frame-log harness: the sounds of the fireball, the burst, the
// mound and its break, each target struck as it lands and no one else, the end at 111;
// the floor disc and its mound; the actors riding the mound; the camera's focus 30 lower
// after the shake; the two grabbed pictures described and freed; the flash on two frames;
// the pieces' grey held to a colour byte and their texture halved in the small display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "battle/fx/fx_world.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/brolek.h"
#include "graphics/render_layer.h"
#include "battle/fx/task_pool.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

render_layer_desc g_descs[4];
int g_next, g_freed[4];
rsd_resource *g_floor;

render_layer_desc *fake_alloc(void) {
    if (g_next >= 4) return nullptr;
    g_descs[g_next] = {};
    g_descs[g_next].index = g_next;
    return &g_descs[g_next++];
}
prim_batch *fake_picture(int32_t) {
    return nullptr;
}
void fake_release(int32_t i) {
    g_freed[i]++;
}
rsd_resource *fake_part(int32_t part) {
    return part == 1 ? g_floor : nullptr;
}

class Brolek : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{0, -500, 0, 0};
    int16_t distance = 512;
    camera_script_camera saved_camera{};
    void SetUp() override {
        fixture::SetUp();
        saved_camera = camera_script_out;
        camera_script_out = {&eye, &focus, &distance};
        fx_world.alloc_layer = fake_alloc;
        fx_world.layer_object = fake_picture;
        fx_world.free_layer = fake_release;
        fx_world.stage_part = fake_part;
        g_next = 0;
        std::fill(std::begin(g_freed), std::end(g_freed), 0);
        g_floor = reinterpret_cast<rsd_resource *>(&g_next); // any non-null model
        brolek_handle = set.model(nullptr)
                            .model(nullptr)
                            .sprite(fx_harness::batch(0), effect_log::sprite_table(4))
                            .sprite(fx_harness::batch(1), effect_log::sprite_table(4))
                            .sprite(fx_harness::batch(2), effect_log::sprite_table(3))
                            .done();
        fx_harness::camera().t[2] = 9000;
        effect_log::place_target(0, -1000, -2000); // off the disc: stays down
        effect_log::place_target(7, 0, 2000);      // on it, never a target
        // The scene hands the actors' places to the effects.
        for (int a = 0; a < 10; a++) {
            fx_actors[a].x = fx_harness::actor(a).position.x;
            fx_actors[a].y = fx_harness::actor(a).position.y;
            fx_actors[a].z = fx_harness::actor(a).position.z;
        }
    }
    void TearDown() override {
        brolek_handle = nullptr;
        camera_script_out = saved_camera;
        fixture::TearDown();
    }
};

TEST_F(Brolek, TheFloorDiscIsFlatAndItsMoundKeepsTheRimDown) {
    const mesh_blob *base = brolek_ground_base();
    ASSERT_EQ(mesh_vertex_count(base), BROLEK_GROUND_VERTICES);
    EXPECT_EQ(base->sections[0].count, BROLEK_GROUND_FACES);
    EXPECT_EQ(base->sections[0].word, 0x012c);
    for (int s = 1; s < 4; s++)
        EXPECT_EQ(base->sections[s].count, 0);
    const psx_svector *peak = brolek_ground_peak();
    int same = 0, highest = 0;
    for (int i = 0; i < BROLEK_GROUND_VERTICES; i++) {
        psx_svector v{};
        mesh_get_vertex(base, i, &v);
        EXPECT_EQ(v.y, 0);
        const int r2 = v.x * v.x + v.z * v.z;
        if (r2 >= 2445 * 2445 - 4000) EXPECT_EQ(peak[i].y, 0) << i; // the rim stays down
        if (v.x == 0 && v.z == 0) EXPECT_EQ(peak[i].y, -1156);
        same += peak[i].x == v.x && peak[i].y == v.y && peak[i].z == v.z;
        highest = std::min(highest, int(peak[i].y));
    }
    EXPECT_EQ(same, 25);
    EXPECT_EQ(highest, -1947);
    // Every face's corners are distinct and its u follows its x.
    const uint8_t *rec = base->sections[0].records;
    for (int f = 0; f < BROLEK_GROUND_FACES; f++, rec += 16) {
        const int a = rec[0] | rec[1] << 8, b = rec[2] | rec[3] << 8, c = rec[4] | rec[5] << 8;
        EXPECT_TRUE(a != b && b != c && a != c) << f;
        EXPECT_EQ(rec[6], 128);
    }
}

TEST_F(Brolek, TargetsAreStruckAsTheyLandAndTheEffectEndsAt111) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        restart();
        EXPECT_EQ(start_fx_brolek(mask, 0), 0);
        run_log r;
        std::vector<int> lowest(10, 0);
        for (int f = 0; f < 130; f++) {
            effect_log::run(1, &r);
            for (int a = 0; a < 10; a++)
                lowest[size_t(a)] = std::min(lowest[size_t(a)], int(fx_actors[a].y));
        }
        EXPECT_EQ(r.end, 111);
        std::vector<frame_actor> fixed, lands;
        for (const frame_actor &s : sounds)
            (s.second == 329 ? lands : fixed).push_back(s);
        EXPECT_EQ(fixed, (std::vector<frame_actor>{{32, 373}, {42, 250}, {57, 428}, {87, 338}}));
        // One hit a target (none for the acting actor who rides the mound too), each with
        // its landing sound, between frames 95 and 111.
        ASSERT_EQ(r.hits.size(), size_t(__builtin_popcount(mask)));
        ASSERT_EQ(lands.size(), r.hits.size());
        for (size_t k = 0; k < r.hits.size(); k++) {
            EXPECT_TRUE(mask >> r.hits[k].second & 1);
            EXPECT_EQ(lands[k].first, r.hits[k].first);
            EXPECT_GE(r.hits[k].first, 95);
            EXPECT_LE(r.hits[k].first, 111);
        }
        // Everyone on the disc rode the mound up; all are back at home height.
        EXPECT_EQ(lowest[0], -100); // off the disc it only hops
        for (int a : {4, 5, 6, 7}) {
            EXPECT_LT(lowest[size_t(a)], -100) << a;
            EXPECT_EQ(fx_actors[a].y, 0) << a;
        }
        // The mound's pieces: grey 255 for the first five frames (the shade asks for more),
        // then 240 down by 16; semi-transparent; their texture halved.
        const std::vector<std::string> first = limit_log::packets(87, "packet 26");
        ASSERT_FALSE(first.empty());
        EXPECT_NE(first[0].find("ffffff"), std::string::npos) << first[0];
        const std::vector<std::string> later = limit_log::packets(92, "packet 26");
        ASSERT_FALSE(later.empty());
        EXPECT_NE(later[0].find("f0f0f0"), std::string::npos) << later[0];
        EXPECT_TRUE(limit_log::packets(107, "packet 26").empty());
        // The swelling disc: opaque faces at grey 128 up to frame 86 (the flat disc of its
        // first frames lies edge-on to the harness's level camera).
        EXPECT_FALSE(limit_log::packets(60, "packet 24").empty());
        EXPECT_FALSE(limit_log::packets(86, "packet 24").empty());
        EXPECT_TRUE(limit_log::packets(87, "packet 24").empty());
    }
}

TEST_F(Brolek, TheActorsRideTheirNearestVertex) {
    start_fx_brolek(0x10, 0);
    run_log r;
    effect_log::run(57 + 20, &r); // the mound's run 19 has moved everyone
    for (int a : {0, 4, 5, 6, 7}) {
        int best = -1, at = 0;
        const psx_svector c = {0, 0, 3000, 0}; // the targets' row (x 0)
        for (int i = 0; i < BROLEK_GROUND_VERTICES; i++) {
            psx_svector v{};
            mesh_get_vertex(&brolek_ground, i, &v);
            const int dx = v.x - (fx_actors[a].x - c.x), dz = v.z - (fx_actors[a].z - c.z);
            if (best < 0 || dx * dx + dz * dz < best) best = dx * dx + dz * dz, at = i;
        }
        psx_svector v{};
        mesh_get_vertex(&brolek_ground, at, &v);
        EXPECT_EQ(fx_actors[a].y, v.y) << a;
    }
}

TEST_F(Brolek, TheShakeLeavesTheFocusThirtyLowerAndTheFlashBobsAboutIt) {
    start_fx_brolek(0x10, 0);
    run_log r;
    std::vector<int> focus_y;
    for (int f = 0; f < 90; f++) {
        effect_log::run(1, &r);
        focus_y.push_back(focus.y);
    }
    EXPECT_EQ(focus_y[31], -500);
    EXPECT_EQ(focus_y[32], -440);
    EXPECT_EQ(focus_y[33], -490);
    EXPECT_EQ(focus_y[37], -470); // +60 -50 +40 -30 +20 -10
    EXPECT_EQ(focus_y[42], -438); // the flash bobs by 32
    EXPECT_EQ(focus_y[43], -470);
    EXPECT_EQ(focus_y[89], -470);
}

TEST_F(Brolek, TheFloorIsGrabbedTwiceAndFreedAtTheEnd) {
    struct {
        bool stage;
        int free_layers;
        std::vector<int> described; // blend modes
    } cases[] = {{true, 4, {4, 1}}, {true, 1, {4}}, {false, 4, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.free_layers);
        restart();
        g_next = 4 - c.free_layers;
        if (!c.stage) g_floor = nullptr;
        const int first = g_next;
        start_fx_brolek(0x10, 0);
        run_log r;
        effect_log::run(57, &r);
        std::vector<int> modes;
        for (int i = first; i < g_next; i++) {
            modes.push_back(g_descs[i].blend_mode);
            EXPECT_EQ(g_descs[i].model_kind, RENDER_LAYER_RSD);
            EXPECT_EQ(g_descs[i].model, g_floor);
            EXPECT_EQ(g_descs[i].width, 128);
            EXPECT_EQ(g_descs[i].height, 128);
        }
        EXPECT_EQ(modes, c.described);
        effect_log::run(60, &r);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(g_freed[i], i >= first && i < g_next ? 1 : 0) << i;
        EXPECT_EQ(brolek_layers[0], -1);
        EXPECT_EQ(brolek_layers[1], -1);
    }
}

TEST_F(Brolek, TheFlashFillsTwoFramesAndAPauseHoldsIt) {
    start_fx_brolek(0x10, 0);
    run_log r;
    auto fills = [](int from, int to) {
        std::vector<std::string> out;
        for (int f = from; f < to; f++)
            for (const std::string &line : limit_log::packets(f, "packet 2a"))
                out.push_back(std::to_string(f) + " " + line.substr(line.find(' ', 13) + 1, 6));
        return out;
    };
    effect_log::run(60, &r);
    EXPECT_EQ(fills(0, 60), (std::vector<std::string>{"42 808080", "43 404040"}));
    restart();
    start_fx_brolek(0x10, 0);
    effect_log::run(43, &r);
    // The pause byte shown while the pools still run: the tasks' own guard holds them.
    fx_harness::set_paused(1);
    battle_running = 1;
    effect_log::run(2, &r);
    fx_harness::set_paused(0);
    effect_log::run(3, &r);
    // Held at 64 over the two paused frames, gone after the next.
    EXPECT_EQ(fills(0, 48),
              (std::vector<std::string>{"42 808080", "43 404040", "44 404040", "45 404040"}));
}

// The grab is 128 x 128 in the small display and 256 x 256 in the large one: the faces'
// texture coordinates are halved in the first and drawn as stored in the second.
TEST_F(Brolek, TheLargeDisplayDrawsTheGroundsCoordinatesAsStored) {
    std::vector<std::string> uv[2];
    for (int large = 0; large < 2; large++) {
        restart();
        fx_view.scale = large ? 2 : 1;
        start_fx_brolek(0x10, 0);
        run_log r;
        effect_log::run(61, &r);
        for (const std::string &line : limit_log::packets(60, "packet 24"))
            uv[large].push_back(line);
        fx_view.scale = 1;
    }
    ASSERT_FALSE(uv[0].empty());
    ASSERT_EQ(uv[0].size(), uv[1].size());
    // "... uv 56,108) ..." against "... uv 112,216) ...": the first corner of the first face.
    auto first_uv = [](const std::string &line) {
        const size_t at = line.find("uv ") + 3;
        const int u = std::stoi(line.substr(at)),
                  v = std::stoi(line.substr(line.find(',', at) + 1));
        return std::make_pair(u, v);
    };
    const auto small = first_uv(uv[0][0]), big = first_uv(uv[1][0]);
    EXPECT_EQ(small.first, big.first >> 1);
    EXPECT_EQ(small.second, big.second >> 1);
    EXPECT_NE(small, big);
}

} // namespace
