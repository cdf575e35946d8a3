// blue/hatena and blue/harlumb over the frame-log harness: the first target only, struck at
// frame 18 and frame 9; the body's faces (textured ones semi-transparent at grey 128, shaded
// ones solid), its landing sound and the pause holding the fall; harlumb's three screen
// flashes and its three bursts of eighteen streaks; a hit joint at the floor.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "battle/fx/fx_screen.h"
#include "effect_log.h"
#include "effects/frame/mesh.h"
#include "effects/magic/harlumb.h"
#include "effects/magic/hatena.h"

namespace {

using effect_log::frame_actor;

// No test here gives the effects a data set: what they draw is read back as packets through
// codes(), and hits, sounds and the last frame come from the run log.
class HatenaHarlumb : public effect_log::fixture {
  protected:
    // Packets of a harness frame by code, with the colour of each code's first.
    std::map<unsigned, int> codes(int frame, std::map<unsigned, std::string> *colour = nullptr) {
        // Harness frames count from 1 and the log's from 0, hence frame + 1. Lines that are not
        // packets are skipped, and a code that was not drawn gets no entry, so comparing whole
        // maps also rules out any other kind of packet.
        std::map<unsigned, int> out;
        for (const std::string &line : fx_harness::frame_lines(frame + 1)) {
            unsigned code = 0;
            if (std::sscanf(line.c_str(), "packet %x", &code) != 1) continue;
            // Reading out[code] adds the entry at zero, so the colour is taken only from a code's
            // first packet; the count has to go up after this test, not before.
            if (colour && !out[code]) (*colour)[code] = line.substr(line.find(' ', 14) + 1, 6);
            out[code]++;
        }
        return out;
    }
};

// The first target is the lowest set bit of the mask: 0x70 holds actors 4, 5 and 6 and strikes 4,
// 0x60 strikes 5. Hits and sounds are pairs of frame and actor or sound id.
TEST_F(HatenaHarlumb, BothStrikeOnlyTheFirstTargetOnTheirFrames) {
    const struct {
        const char *name;
        int32_t (*start)(uint16_t, int32_t);
        uint16_t mask;
        std::vector<frame_actor> hits, sounds;
        int end;
    } cases[] = {
        {"hatena", start_fx_hatena, 0x10, {{18, 4}}, {{0, 133}, {6, 166}}, 25},
        {"hatena", start_fx_hatena, 0x70, {{18, 4}}, {{0, 133}, {6, 166}}, 25},
        {"harlumb", start_fx_harlumb, 0x10, {{9, 4}}, {{0, 158}}, 25},
        {"harlumb", start_fx_harlumb, 0x60, {{9, 5}}, {{0, 158}}, 25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mask));
        restart();
        EXPECT_EQ(c.start(c.mask, 0), 0);
        effect_log::run_log r;
        effect_log::run(40, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
    }
}

TEST_F(HatenaHarlumb, TheBodysTexturedFacesAreFixedGreyAndItsShadedFacesSolid) {
    const mesh_blob *mesh = hatena_mesh();
    ASSERT_EQ(mesh_vertex_count(mesh), 74);
    // The first section is empty yet keeps its word, so no 0x2d packet may appear below; the other
    // three counts come back as the 36, 24 and 60 packets drawn.
    EXPECT_EQ(mesh->sections[0].count, 0);
    EXPECT_EQ(mesh->sections[0].word, 0x2d);
    EXPECT_EQ(mesh->sections[1].count, 36);
    EXPECT_EQ(mesh->sections[2].count, 24);
    EXPECT_EQ(mesh->sections[3].count, 60);
    // Every vertex on its ring: the base rim and the neck's top.
    psx_svector v = {};
    mesh_get_vertex(mesh, 0, &v);
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.z}), (std::vector<int>{0, 0, -1042}));
    // Rings hold twelve vertices, so 5 * 12 + 3 is the sixth ring, three steps or a quarter turn
    // on from the -z side where vertex 0 lies: all of its radius is in x.
    mesh_get_vertex(mesh, 5 * 12 + 3, &v);
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.z}), (std::vector<int>{147, -1942, 0}));

    start_fx_hatena(0x10, 0);
    effect_log::run_log r;
    effect_log::run(30, &r);
    std::map<unsigned, std::string> colour;
    const std::map<unsigned, int> drawn = codes(3, &colour);
    EXPECT_EQ(drawn, (std::map<unsigned, int>{{0x2e, 36}, {0x30, 24}, {0x38, 60}}));
    EXPECT_EQ(colour[0x2e], "808080");
    EXPECT_TRUE(codes(24).count(0x2e)) << "drawn through its frame 24";
    EXPECT_FALSE(codes(25).count(0x2e));
}

TEST_F(HatenaHarlumb, WhilePausedTheBodyStaysDrawnAndTheFallWaits) {
    start_fx_hatena(0x10, 0);
    effect_log::run_log r;
    effect_log::run(3, &r);
    // After three frames the newest harness frame is 3, the log's frame 2, still ahead of the
    // landing sound at 6.
    const std::vector<std::string> held = fx_harness::frame_lines(3);
    fx_harness::set_paused(1);
    battle_running = 1;
    effect_log::run(10, &r);
    fx_harness::set_paused(0);
    EXPECT_EQ(fx_harness::frame_lines(13), held) << "the same body at the same height";
    effect_log::run(30, &r);
    // Ten paused frames push back all that was still to come: the hit from 18 to 28 and the
    // landing sound from 6 to 16. The sound at frame 0 had already played.
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{28, 4}}));
    EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 133}, {16, 166}}));
}

TEST_F(HatenaHarlumb, HarlumbFlashesThreeTimesAndThrowsThreeBursts) {
    start_fx_harlumb(0x10, 0);
    effect_log::run_log r;
    std::vector<int> flashing, lines;
    // The flash slot shows only the present state, so it is sampled after every single frame.
    for (int f = 0; f < 25; f++) {
        effect_log::run(1, &r);
        flashing.push_back(flash_task_slot >= 0);
        lines.push_back(codes(f)[0x52]);
    }
    // A flash starts at frames 2, 5 and 9.
    for (int f : {2, 5, 9})
        EXPECT_TRUE(flashing[size_t(f)] && !flashing[size_t(f - 1)]) << f;
    EXPECT_EQ(flashing[1] + flashing[8], 0);
    // Bursts start at frames 8, 9 and 10 and each is drawn for nine frames, so the counts climb
    // 18, 36, 54, hold until 16 and are down to the last burst at 18.
    EXPECT_EQ(lines[7], 0);
    EXPECT_EQ(lines[8], 18);
    EXPECT_EQ(lines[9], 36);
    EXPECT_EQ(lines[10], 54);
    EXPECT_EQ(lines[16], 54);
    EXPECT_EQ(lines[18], 18) << "the last burst's ninth frame";
    EXPECT_EQ(lines[19], 0);
    // One step for each streak: 3 * 18 = 54.
    EXPECT_EQ(harlumb_ring_index, 54);
}

TEST_F(HatenaHarlumb, AHitJointAtTheFloorLeavesTheFlashesOnIt) {
    // Heights are negative upward, so 0 is the floor. The hit and the end must fall on the same
    // frames as for a raised joint.
    fx_harness::actor(4).joint_positions[0].y = 0;
    start_fx_harlumb(0x10, 0);
    effect_log::run_log r;
    effect_log::run(30, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{9, 4}}));
    EXPECT_EQ(r.end, 25);
}

} // namespace
