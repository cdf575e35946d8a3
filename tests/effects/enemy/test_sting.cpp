// weapon/weapon1 over the frame-log harness: the first entry's sounds, layers, spikes and
// end at 84 with the limbs risen; the morph reaching each key shape at 4k + 3, the smoke
// rule, the shake envelope and the limbs' heights; the second entry alone sinking the
// limbs without spikes; a missing limb file and the camera track.
#include <gtest/gtest.h>

#include <fstream>

#include "../magic/effect_log.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/sting.h"
#include "effects/frame/camera_player.h"
#include "host/host_file.h"
#include "poly_parts_writer.h"
#include "support/test_folder.h"

namespace {

using effect_log::run_log;

std::vector<int> layers_taken, layers_freed;
int32_t take_layer(const fx_floor_capture *request) {
    layers_taken.push_back(request->grab[1]);
    return int32_t(layers_taken.size()) - 1;
}
void give_layer(int32_t i) {
    layers_freed.push_back(i);
}

class Sting : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    fx_world_record saved{};
    static inline std::string folder;
    std::vector<int> y5, shake;

    void SetUp() override {
        fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        weapon1_set = nullptr;
        saved = fx_world;
        folder = test_folder();
        host_set_data_root(folder.c_str());
        fx_world.data_path = [](const char *file) { return file; };
        fx_world.capture_floor = take_layer;
        fx_world.free_layer = give_layer;
        layers_taken.clear();
        layers_freed.clear();
        // The limbs: two parts each on bones 1 and 2.
        for (int a : {5, 6}) {
            fx_actors[a].joint_count = 2;
            fx_actors[a].state_flags = 0x04;
            for (int bone = 1; bone <= 2; bone++)
                fx_harness::place_bone(a, bone,
                                       {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}},
                                        {a * 1000 - 5500, -bone * 400, 6000}});
        }
    }
    void TearDown() override {
        camera_script_out = {};
        fx_world = saved;
        host_set_data_root(nullptr);
        weapon1_set = nullptr;
        poly_model_free(&weapon1_model);
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(6));
        weapon1_set = set.done();
    }
    static void write_limbs(int parts) {
        const std::vector<uint8_t> bytes = poly_sample_model(parts);
        std::ofstream(folder + "/" + WEAPON1_MODEL_FILE, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    void play(int n, run_log *r) {
        for (int f = 0; f < n; f++) {
            effect_log::run(1, r);
            y5.push_back(fx_actors[5].y);
            shake.push_back(camera_shake);
        }
    }
    static int count(int frame, const char *prefix) {
        int n = 0;
        for (const std::string &l : fx_harness::frame_lines(frame + 1))
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

// Spike packets: the mesh's textured quads, two copies a frame.
constexpr int SPIKE_QUADS = 2 * 310;

TEST_F(Sting, FirstEntryRaisesSpikesAndLimbsAndEndsAt84) {
    give_data();
    write_limbs(2);
    static int presets;
    presets = -1;
    fx_world.set_camera_preset = [](int32_t index) { presets = index; };
    start_fx_weapon1_1(0x0010, 4);
    EXPECT_EQ(cursor_hidden, 1);
    run_log r;
    play(100, &r);
    EXPECT_EQ(presets, 1) << "the battle camera back at its first fixed place";
    EXPECT_EQ(sounds, (std::vector<effect_log::frame_actor>{{1, 332}, {39, 338}}));
    EXPECT_TRUE(r.hits.empty()) << "nobody is hit";
    EXPECT_EQ(r.end, 84);
    EXPECT_EQ(layers_taken, (std::vector<int>{4, 12})) << "triangle layer, then quad layer";
    EXPECT_EQ(layers_freed, (std::vector<int>{0, 1}));
    EXPECT_EQ(weapon1_layers[0], -1);
    EXPECT_EQ(cursor_hidden, 0);
    EXPECT_EQ(weapon1_model.parts, nullptr) << "the limb file freed at 84";
    // The spikes from frame 11, until the timeline ends.
    EXPECT_EQ(count(10, "packet 2c"), 0);
    EXPECT_EQ(count(11, "packet 2c"), SPIKE_QUADS);
    EXPECT_EQ(count(38, "packet 2c"), SPIKE_QUADS);
    // The limbs: two parts of nine polygons each, drawn from their second frame.
    EXPECT_EQ(count(39, "packet 38"), 0);
    EXPECT_EQ(count(40, "packet 38"), 2 * 2);
    EXPECT_EQ(count(40, "packet 2c"), SPIKE_QUADS + 2 * 2 * 2);
    // Actor 5 climbs out from 5000 under the ground, 333 a frame, and stands at 0.
    EXPECT_EQ(y5[39], 5000);
    EXPECT_EQ(y5[40], 5000 - 333);
    EXPECT_EQ(y5[52], 5000 - 13 * 333);
    EXPECT_EQ(y5[53], 0);
    EXPECT_EQ(fx_actors[5].state_flags & 0x04, 0u);
    // The view shakes from frame 1 (50 each way, even frames down), quiet at the end.
    EXPECT_EQ(shake[1], -50);
    EXPECT_EQ(shake[2], 50);
    EXPECT_EQ(shake[99], 0);
    // The camera: set far to the side, then close behind the spikes.
    EXPECT_EQ(eye.x, -1000);
    EXPECT_EQ(eye.y, -4000);
    EXPECT_EQ(focus.z, 2500);
}

TEST_F(Sting, TheMeshReachesEachKeyShapeAtItsFourthFrame) {
    give_data();
    start_fx_weapon1_1(0, 4);
    run_log r;
    play(11, &r);
    for (int k = 0; k < WEAPON1_KEYS; k++) {
        play(4, &r);
        // Spike frame 4k + 3 has run: the working mesh is key shape k exactly.
        for (int i = 0; i < WEAPON1_SPIKE_VERTICES; i += 17) {
            psx_svector v{};
            ASSERT_EQ(weapon1_working_vertex(i, &v), 1);
            EXPECT_EQ(v.x, WEAPON1_KEY_SHAPES[k][i].x) << k << " " << i;
            EXPECT_EQ(v.y, WEAPON1_KEY_SHAPES[k][i].y) << k << " " << i;
            EXPECT_EQ(v.z, WEAPON1_KEY_SHAPES[k][i].z) << k << " " << i;
        }
    }
    // The ground ring never climbs: smoke rises from the first climbing vertex on.
    EXPECT_EQ(weapon1_smoke_vertex(0), 31);
    EXPECT_EQ(weapon1_smoke_vertex(40), 40);
    EXPECT_EQ(weapon1_smoke_vertex(10), 31) << "past the rest of the ground ring";
    EXPECT_EQ(weapon1_spike_fade, 4096 - 27 * 4096 / 28);
    play(1, &r);
    EXPECT_EQ(weapon1_spike_fade, 0) << "the grown spikes are drawn uncued";
    EXPECT_EQ(weapon1_working_vertex(WEAPON1_SPIKE_VERTICES, nullptr), 0);
}

TEST_F(Sting, ShakeEnvelope) {
    struct {
        int n, amplitude, up, hold, down, level;
    } cases[] = {
        {0, 50, 0, 10, 0, 50},   {9, 50, 0, 10, 0, 50},   {10, 50, 0, 10, 0, 0},
        {2, 40, 4, 0, 0, 20},    {27, 20, 0, 28, 15, 20}, {28, 20, 0, 28, 15, 20},
        {35, 20, 0, 28, 15, 10}, {43, 20, 0, 28, 15, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(weapon1_shake_level(c.n, c.amplitude, c.up, c.hold, c.down), c.level)
            << c.n << " of " << c.up << "/" << c.hold << "/" << c.down;
}

TEST_F(Sting, SecondEntryAloneSinksTheLimbsWithoutSpikes) {
    give_data();
    write_limbs(2);
    for (int a : {5, 6})
        fx_actors[a].state_flags = 0;
    start_fx_weapon1_2(0, 4);
    run_log r;
    play(60, &r);
    EXPECT_EQ(sounds, (std::vector<effect_log::frame_actor>{{0, 632}}));
    EXPECT_EQ(r.end, 46);
    EXPECT_EQ(fx_actors[5].state_flags & 0x04, 0x04u) << "kept from the scene's own draw";
    EXPECT_EQ(y5[0], 0);
    EXPECT_EQ(y5[29], 29 * 166);
    for (int f = 0; f < 46; f++)
        EXPECT_LT(count(f, "packet 2c"), SPIKE_QUADS) << f;
    EXPECT_GT(count(5, "packet 38"), 0) << "the limbs drawn as they sink";
    EXPECT_TRUE(layers_taken.empty());
    EXPECT_EQ(weapon1_model.parts, nullptr);
}

TEST_F(Sting, WithoutTheLimbFileTheLimbsStillMove) {
    give_data();
    start_fx_weapon1_1(0, 4);
    run_log r;
    play(100, &r);
    EXPECT_EQ(r.end, 84);
    EXPECT_EQ(count(45, "packet 38"), 0);
    EXPECT_EQ(y5[53], 0);
}

TEST_F(Sting, NoFreeLayerDrawsTheSpikesUntextured) {
    fx_world.capture_floor = [](const fx_floor_capture *) { return -1; };
    give_data();
    start_fx_weapon1_1(0, 4);
    run_log r;
    play(100, &r);
    EXPECT_EQ(count(20, "packet 2c"), SPIKE_QUADS);
    EXPECT_TRUE(layers_freed.empty());
    EXPECT_EQ(r.end, 84);
}

} // namespace
