// SUMMON/LASTBOSS over the frame-log harness: the opening sounds, the end with the camera
// script at 749 and the white-out left in the sequence pool; the white pulse, the flash
// frames, the eased burst and the ray fade; the capture's pieces drawn from frame 200 in
// the boss's parts, front pieces first, and the file freed at 710 with the flags restored;
// a missing, short or over-large model file.
#include <gtest/gtest.h>

#include <fstream>

#include "../magic/effect_log.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/deadulm.h"
#include "effects/frame/camera_player.h"
#include "host/host_file.h"
#include "poly_parts_writer.h"
#include "support/test_folder.h"

namespace {

using effect_log::run_log;

class Deadulm : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    const char *(*saved_data_path)(const char *) = nullptr;
    static inline std::string folder;
    fx_harness::fake_model ring, line;
    std::vector<psx_svector> eyes;
    std::vector<int> pulses, flashing;

    void SetUp() override {
        fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        lastboss_set = nullptr;
        saved_data_path = fx_world.data_path;
        folder = test_folder();
        host_set_data_root(folder.c_str());
        fx_world.data_path = [](const char *file) { return file; };
        // The boss: four parts on bones 1-4, its hit joint at (0, -1000, 5000).
        fx_harness::actor(LASTBOSS_ACTOR).joint_positions[0] = {0, -1000, 5000, 0};
        fx_actors[LASTBOSS_ACTOR].joint_count = 4;
        for (int bone = 1; bone <= 4; bone++)
            fx_harness::place_bone(LASTBOSS_ACTOR, bone,
                                   {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}},
                                    {bone * 300 - 750, -1000, 5000 + bone * 100}});
    }
    void TearDown() override {
        camera_script_out = {};
        fx_world.data_path = saved_data_path;
        host_set_data_root(nullptr);
        lastboss_set = nullptr;
        poly_model_free(&lastboss_model);
        fixture::TearDown();
    }
    void give_data() {
        set.model(&ring.model).model(&line.model);
        for (int row = 2; row < 6; row++)
            set.sprite(fx_harness::batch(row), nullptr);
        lastboss_set = set.done();
    }
    static void write(const std::vector<uint8_t> &bytes) {
        std::ofstream(folder + "/" + LASTBOSS_MODEL_FILE, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    void play(int n, run_log *r) {
        for (int f = 0; f < n; f++) {
            effect_log::run(1, r);
            eyes.push_back(eye);
            pulses.push_back(fx_actors[LASTBOSS_ACTOR].pulse);
            flashing.push_back(flash_task_slot >= 0);
        }
    }
    // The pieces' packets of a frame (the flashes draw packets of their own).
    static int packets(const run_log &, int frame) {
        int n = 0;
        for (const std::string &l : fx_harness::frame_lines(frame + 1))
            for (const char *kind : {"packet 24", "packet 2c", "packet 30", "packet 38"})
                n += l.rfind(kind, 0) == 0;
        return n;
    }
};

TEST_F(Deadulm, PlaysOnTheBossAndEndsWithTheCameraLeavingTheWhiteOut) {
    give_data();
    write(poly_sample_model(4));
    static std::vector<int> ids;
    ids.clear();
    effect_sound_out = [](int32_t, int32_t a, int32_t b, int32_t, int32_t) {
        ids.push_back(a);
        ids.push_back(b);
    };
    // Whatever the mask and the acting actor, the effect plays on actor 4.
    start_fx_lastboss_death(0x0001, 7);
    EXPECT_EQ(cursor_hidden, 1);
    for (int a = 0; a < 3; a++)
        EXPECT_EQ(fx_actors[a].state_flags & 0x06, 0x06u) << a;
    run_log r;
    play(760, &r);
    EXPECT_EQ(ids, (std::vector<int>{730, 731})) << "one pair of sounds, at the start";
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(r.end, 749) << "the camera script's end";
    EXPECT_EQ(sequence_tasks.live, 1) << "the white-out stays";
    // Frame 710: the file is freed and the flags are restored.
    EXPECT_EQ(lastboss_model.parts, nullptr);
    EXPECT_EQ(cursor_hidden, 0);
    for (int a : {0, 1, 2, 4})
        EXPECT_EQ(fx_actors[a].state_flags & 0x06, 0x04u) << a;
    // The camera: set 3000 behind the boss and 300 up, then on its line outwards (199
    // steps of the truncated step: (-5, -3, 10) a frame).
    EXPECT_EQ(eyes[0].x, 0);
    EXPECT_EQ(eyes[0].y, -1300);
    EXPECT_EQ(eyes[0].z, 8000);
    EXPECT_EQ(eyes[238].x, -995);
    EXPECT_EQ(eyes[238].y, -1000 - 300 - 597);
    EXPECT_EQ(eyes[238].z, 5000 + 3000 + 1990);
    EXPECT_EQ(eyes[700].z, eyes[238].z) << "held";
    // The stage dims toward black from frame 0.
    EXPECT_NEAR(r.stage[10], 1024, 1);
}

TEST_F(Deadulm, PulsesFlashesBurstsAndRays) {
    give_data();
    start_fx_lastboss_death(0, 0);
    run_log r;
    play(200, &r);
    // White and back three times.
    for (auto [f, level] : {std::pair{0, 0}, {33, 2048}, {67, 0}, {100, 2048}, {167, 2048}})
        EXPECT_NEAR(pulses[size_t(f)], level, 8) << f;
    EXPECT_EQ(pulses[33], lastboss_pulse(33));
    // A flash rises at each of the first table frames.
    for (int f : {0, 10, 40}) {
        EXPECT_TRUE(flashing[size_t(f)]) << f;
        if (f > 0) EXPECT_FALSE(flashing[size_t(f - 1)]) << f;
    }
    // The bursts' eased scale, the rays' fade in, hold and fade out.
    EXPECT_EQ(lastboss_burst_scale(4096, 0), 0);
    EXPECT_EQ(lastboss_burst_scale(4096, 1), 2896);
    EXPECT_EQ(lastboss_burst_scale(4096, 2), 4096);
    EXPECT_EQ(lastboss_burst_scale(4096, 3), 4096 - 1200);
    EXPECT_EQ(lastboss_ray_fade(0), 4096);
    EXPECT_EQ(lastboss_ray_fade(20), 0);
    EXPECT_EQ(lastboss_ray_fade(24), 0);
    EXPECT_EQ(lastboss_ray_fade(44), 3891);
    // Rays and bursts from frame 60 on: models of rows 0 and 1.
    EXPECT_EQ(r.models[59], 0);
    EXPECT_GT(r.models[70], 0);
}

TEST_F(Deadulm, TheBossBreaksIntoItsPolygonsFrontFirst) {
    give_data();
    write(poly_sample_model(4));
    start_fx_lastboss_death(0, 0);
    run_log r;
    play(200, &r);
    EXPECT_EQ(packets(r, 199), 0);
    play(1, &r);
    // Four parts of nine polygons each, drawn from the shards' first frame.
    EXPECT_EQ(packets(r, 200), 36);
    EXPECT_EQ(fx_actors[LASTBOSS_ACTOR].state_flags & 0x06, 0x06u) << "the model hidden";
    // The nearer a piece, the sooner it goes.
    const poly_piece &near = lastboss_pieces[0], &far = lastboss_pieces[27];
    EXPECT_LT(near.centre.z, far.centre.z);
    EXPECT_EQ(lastboss_start_frame(1000, 0), (4700 * 450) / 3700);
    EXPECT_LT(lastboss_start_frame(4900, 199), lastboss_start_frame(5400, 0));
    EXPECT_EQ(lastboss_part_first[1], 9);
    // A piece still waiting keeps its own grey: 128 for the first textured triangle.
    bool own = false;
    for (const std::string &l : fx_harness::frame_lines(201))
        own |= l.rfind("packet 24", 0) == 0 && l.find("808080") != std::string::npos;
    EXPECT_TRUE(own);
}

// Bad files never stop the effect: it plays out with what could be read.
TEST_F(Deadulm, MissingOrDamagedModelFiles) {
    struct file_case {
        const char *what;
        std::vector<uint8_t> bytes;
        int parts; // of the boss
        int drawn; // packets in frame 200
    };
    std::vector<uint8_t> negative = poly_sample_model(2);
    negative[8] = negative[9] = negative[10] = negative[11] = 0xFF;
    poly_model_src big;
    fx_prims_list huge;
    huge.vertices = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    fx_prims_entry t;
    t.refs[0] = 0, t.refs[1] = 1, t.refs[2] = 2;
    huge.groups[0].assign(1300, t);
    big.parts = {huge, huge};
    const file_case cases[] = {
        {"no file", {}, 4, 0},
        {"a negative part count", negative, 4, 0},
        {"more parts on the boss than in the file", poly_sample_model(2), 4, 18},
        {"more polygons than pieces", poly_model_bytes(big), 2, POLY_MAX_PIECES},
    };
    for (const file_case &c : cases) {
        restart();
        give_data();
        fx_actors[LASTBOSS_ACTOR].joint_count = int16_t(c.parts);
        if (!c.bytes.empty()) write(c.bytes);
        start_fx_lastboss_death(0, 0);
        run_log r;
        play(201, &r);
        EXPECT_EQ(packets(r, 200), c.drawn) << c.what;
        play(560, &r);
        EXPECT_EQ(r.end, 749) << c.what;
        EXPECT_EQ(lastboss_model.parts, nullptr) << c.what;
        std::remove((folder + "/" + LASTBOSS_MODEL_FILE).c_str());
    }
}

TEST_F(Deadulm, PauseHoldsEverything) {
    give_data();
    write(poly_sample_model(4));
    start_fx_lastboss_death(0, 0);
    run_log r;
    play(205, &r);
    const psx_svector centre = lastboss_pieces[3].centre;
    fx_harness::set_paused(1);
    play(20, &r);
    EXPECT_EQ(lastboss_pieces[3].centre.z, centre.z);
    fx_harness::set_paused(0);
    play(560, &r);
    EXPECT_EQ(r.end, 749 + 20);
}

} // namespace
