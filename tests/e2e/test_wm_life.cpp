// Life on the world map with recorded input: the camera turns with the shoulder buttons
// and the menu leaves the world map as it was; a random battle in the western region
// ends back where it began; the vehicle south of the start is boarded, ridden and left.
// A game saved on the world map loads back onto it where the party stood; after a walk a
// follower walks a track away from the party and a trailer walks it back to the party. Up
// in the first camera walks north (-z), and a saved yaw turns the camera and the walk. The
// world map's state block in the saved script area tells where everything stood.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "lgp_writer.h"
#include "sample_wm.h"
#include "wm_script_asm.h"
#include "save_writer.h"

namespace {

constexpr int KEY_L1 = 0xC9; // page up
constexpr int32_t START_X = 100 * 1024 + 512, START_Z = 100 * 1024 + 512;
constexpr int32_t VEHICLE_Z = START_Z + 1200;
constexpr int32_t SAMPLE_TRAILER_MODEL = 38;
// The state block's words, from the game state's start.
constexpr size_t AREA = GS_SCRIPT_BANKS, BLOCK = AREA + 896, CAMERA = AREA + 1016,
                 PLAYER_MODEL = AREA + 1021, FLAGS = AREA + 30;

struct saved_actor {
    int32_t x, model, z;
};
saved_actor saved_entry(const std::vector<uint8_t> &state, int slot) {
    const uint32_t w0 = state_u32(state, AREA + 952 + 8 * size_t(slot));
    const uint32_t w1 = state_u32(state, AREA + 956 + 8 * size_t(slot));
    return {int32_t(w0 & 0x7FFFF), int32_t((w0 >> 19) & 31), int32_t(w1 & 0x3FFFF)};
}
bool block_adds_up(const std::vector<uint8_t> &state) {
    unsigned sum = 0;
    for (size_t i = 0; i < 128; i++)
        sum += state[BLOCK + i];
    return (sum & 0xFF) == 0;
}

// Out of the gate onto the world map; its message closed at 335.
recorded_input onto_world_map(void) {
    recorded_input in;
    in.hold(KEY_LEFT, 5, 75).hold(KEY_DOWN, 77, 225).press(KEY_CONFIRM, 335);
    return in;
}

bool sky(uint32_t c) {
    return blue(c) > red(c) + 40 && blue(c) > green(c) + 20;
}
bool grass(uint32_t c) {
    return green(c) > red(c) + 40 && green(c) > blue(c) + 40;
}

// The world map on screen under the first camera, which looks down steeply: ground up to
// the top rows, no sky, grass below.
void expect_world_map(const snapshot &shot) {
    ASSERT_EQ(shot.width, 640);
    EXPECT_EQ(count(shot, 0, 0, 640, 4, sky), 0);
    EXPECT_GT(count(shot, 0, 300, 640, 180, grass), 640 * 180 / 3);
}
// Under the turning camera the horizon is on screen: the sky between the cloud band along
// the top and the ground.
void expect_sky_in_view(const snapshot &shot) {
    ASSERT_EQ(shot.width, 640);
    EXPECT_GT(count(shot, 0, 0, 640, 4, white), 640 * 4 / 2);
    EXPECT_GT(count(shot, 0, 0, 640, 160, sky), 640 * 16);
    EXPECT_EQ(count(shot, 0, 400, 640, 80, sky), 0);
}

class WorldMapLife : public SampleRun {
  protected:
    // The state as a saved game in the slot the load list opens on, and the input that
    // loads it: continue, file 1, that slot.
    recorded_input load_saved_game(const std::vector<uint8_t> &state) {
        save_file_spec spec;
        spec.position = 2;
        spec.slots[2] = save_slot_make(state);
        std::filesystem::create_directories(file("kv3/save"));
        write(file("kv3/save/save00.kv3"), save_file_make(spec));
        recorded_input load;
        load.press(KEY_CONFIRM, 40).press(KEY_CONFIRM, 60).press(KEY_CONFIRM, 150);
        return load;
    }
};

TEST_F(WorldMapLife, TheShoulderButtonsTurnTheCameraAndTheMenuKeepsTheWorldMap) {
    constexpr int MENU = 520, BEFORE = 516,
                  AFTER = MENU + MENU_OPEN_FRAMES + MENU_CLOSE_FRAMES + 20;
    recorded_input in = onto_world_map();
    in.hold(KEY_LEFT, 345, 365).hold(KEY_L1, 370, 400);
    in.press(KEY_MENU, MENU).press(KEY_RUN, MENU + MENU_OPEN_FRAMES);
    take_frames(in.lines(), {BEFORE, AFTER});
    const snapshot before = frame_of(in.lines(), BEFORE);
    const snapshot after = frame_of(in.lines(), AFTER);
    ASSERT_EQ(after.width, 640);
    std::vector<uint8_t> state = play(in.lines(), AFTER + 2);
    ASSERT_FALSE(state.empty());
    // The menu saved the world map's state: the turning camera (mode 2) turned left.
    ASSERT_TRUE(block_adds_up(state));
    const uint16_t camera = state_u16(state, CAMERA);
    EXPECT_EQ((camera >> 12) & 3, 2);
    EXPECT_GT(camera & 4095, 2048) << "L1 turns the yaw down from 0";
    EXPECT_LT(camera & 4095, 4096 - 32 * 20);
    // The party walked left (-x, west) before turning.
    const saved_actor party = saved_entry(state, 0);
    EXPECT_EQ(party.model, 0);
    EXPECT_LT(party.x, START_X - 1000);
    EXPECT_EQ(party.z, START_Z);
    // Back from the menu the same view (the eased yaw has long caught up): the turning
    // camera's sky above, the same ground below.
    int differ = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (colour_steps_565(before.at(x, y), after.at(x, y)) > 2) differ++;
    EXPECT_LT(differ, 640 * 480 / 20);
    expect_sky_in_view(after);
}

// West into the battle region and back and forth in it until a battle starts.
recorded_input into_battles(void) {
    recorded_input in = onto_world_map();
    in.hold(KEY_LEFT, 345, 425).hold(KEY_DOWN, 425, 485).hold(KEY_UP, 485, 545);
    in.hold(KEY_DOWN, 545, 605).hold(KEY_UP, 605, 665);
    return in;
}

TEST_F(WorldMapLife, ARandomBattleEndsWhereItBegan) {
    // By frame 520 the battle has taken over: the world map ended and saved its state.
    std::vector<uint8_t> at_battle = play(into_battles().lines(), 520);
    ASSERT_FALSE(at_battle.empty());
    EXPECT_EQ(state_u16(at_battle, FLAGS) & 0x300, 0x300);
    ASSERT_TRUE(block_adds_up(at_battle));
    const saved_actor there = saved_entry(at_battle, 0);
    EXPECT_LT(there.x, START_X - 2560) << "inside the battle region";
    // Fought by confirming every 20 frames (attack, its target, then the results); the
    // menu opened back on the world map saves where the party stands.
    recorded_input in = into_battles();
    for (int f = 700; f < 2120; f += 20)
        in.press(KEY_CONFIRM, f);
    in.press(KEY_MENU, 2300);
    std::vector<uint8_t> after = play(in.lines(), 2400, snapshot_at(2290, "back.ppm"));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), 1);
    EXPECT_EQ(state_u32(after, GS_LOC_MODULE_WORD), 2u) << "the menu opened on the world map";
    const saved_actor back = saved_entry(after, 0);
    EXPECT_EQ(back.x, there.x);
    EXPECT_EQ(back.z, there.z);
    expect_world_map(read_snapshot(file("back.ppm")));
}

// South onto the vehicle with confirm held (touching it with confirm boards it), and on
// south riding it; the menu at `menu` saves the state.
recorded_input ride(int menu, bool leave) {
    recorded_input in = onto_world_map();
    in.hold(KEY_DOWN, 345, 400).hold(KEY_CONFIRM, 350, 380);
    // A short press of the cancel button gets off.
    if (leave) in.press(KEY_RUN, 410);
    in.press(KEY_MENU, menu);
    return in;
}

TEST_F(WorldMapLife, TheVehicleIsBoardedRiddenAndLeft) {
    std::vector<uint8_t> riding =
        play(ride(395, false).lines(), 420, snapshot_at(385, "riding.ppm"));
    ASSERT_FALSE(riding.empty());
    ASSERT_TRUE(block_adds_up(riding));
    EXPECT_EQ(riding[PLAYER_MODEL], 6) << "the vehicle is the player";
    const saved_actor vehicle = saved_entry(riding, 3);
    EXPECT_EQ(vehicle.model, 6);
    EXPECT_GT(vehicle.z, VEHICLE_Z + 1000) << "ridden south (+z)";

    std::vector<uint8_t> left =
        play(ride(440, true).lines(), 470, snapshot_at(344, "standing.ppm"));
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left[PLAYER_MODEL], 0) << "the party walks again";
    const saved_actor party = saved_entry(left, 0), parked = saved_entry(left, 3);
    EXPECT_EQ(parked.model, 6) << "the vehicle stays where it was left";
    EXPECT_GT(parked.z, VEHICLE_Z + 1000);
    EXPECT_EQ(party.x, parked.x);
    EXPECT_EQ(party.z, parked.z);

    // Ridden, the vehicle throws up dust behind it (up the screen, as it goes south); the
    // party standing before it boards raises none. The overlay's corner is left out.
    auto dust = [](uint32_t c) { return red(c) > 90 && blue(c) > 90 && green(c) > 150; };
    const snapshot ridden = read_snapshot(file("riding.ppm")),
                   standing = read_snapshot(file("standing.ppm"));
    ASSERT_EQ(ridden.width, 640);
    ASSERT_EQ(standing.width, 640);
    EXPECT_GT(count(ridden, 240, 230, 160, 110, dust), 400);
    EXPECT_EQ(count(standing, 0, 100, 440, 380, dust), 0);
}

TEST_F(WorldMapLife, AGameSavedOnTheWorldMapLoadsWhereThePartyStood) {
    // The menu opened on the world map holds the state a save would write: the world
    // map's location and its state block.
    recorded_input walk = onto_world_map();
    walk.hold(KEY_LEFT, 345, 375).press(KEY_MENU, 400);
    const std::vector<uint8_t> saved = play(walk.lines(), 430);
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(state_u32(saved, GS_LOC_MODULE_WORD), 2u);
    const saved_actor stood = saved_entry(saved, 0);
    ASSERT_LT(stood.x, START_X - 1000);
    // Loaded, then the menu again.
    recorded_input load = load_saved_game(saved);
    load.press(KEY_MENU, 400);
    const std::vector<uint8_t> loaded = play(load.lines(), 430, snapshot_at(390, "loaded.ppm"));
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(state_u32(loaded, GS_LOC_MODULE_WORD), 2u) << "the world map again";
    const saved_actor back = saved_entry(loaded, 0);
    EXPECT_EQ(back.x, stood.x);
    EXPECT_EQ(back.z, stood.z);
    expect_world_map(read_snapshot(file("loaded.ppm")));
}

TEST_F(WorldMapLife, TheFollowerWalksTheTrackAwayFromThePartyAfterAWalk) {
    // On Direct3D, which these figures were taken from: the software rasteriser draws the
    // frames otherwise (the figures' shadows are fainter there).
    use_direct3d();
    // West (the screen's left) past the vehicle, then south towards the camera, and
    // stand. A while later a track is built from under the party away from the camera,
    // and the teal follower walks it from the party's side to its far end, where it goes.
    recorded_input in = onto_world_map();
    in.hold(KEY_LEFT, 345, 375).hold(KEY_DOWN, 378, 438);
    constexpr int WAITING = 700, WALKING = 802, GONE = 1000;
    take_frames(in.lines(), {WAITING, WALKING, GONE});
    const snapshot alone = frame_of(in.lines(), WAITING);
    const snapshot walking = frame_of(in.lines(), WALKING);
    const snapshot gone = frame_of(in.lines(), GONE);
    ASSERT_EQ(walking.width, 640);
    // The shadows darken the grass under them.
    auto shade = [](uint32_t c) { return green(c) < 75 && red(c) < 30 && blue(c) < 30; };
    auto teal = [](uint32_t c) { return green(c) > 120 && blue(c) > 110 && red(c) < 60; };
    // The party's shadow under its feet at the view's centre throughout (drawn in the
    // semi-transparent pass, half over the grass).
    for (const snapshot *s : {&alone, &walking, &gone})
        EXPECT_GT(count(*s, 290, 316, 60, 24, shade), 55);
    // No follower before the track; on its way, its figure and the shadow under it up
    // and to the right of the party, along the track; gone at the track's end.
    EXPECT_EQ(count(alone, 0, 0, 640, 480, teal), 0);
    EXPECT_GT(count(walking, 340, 220, 70, 45, teal), 120);
    EXPECT_GT(count(walking, 340, 250, 70, 30, shade), 100);
    EXPECT_LT(count(walking, 0, 80, 640, 140, shade), 10);
    EXPECT_EQ(count(gone, 0, 0, 640, 480, teal), 0);
    EXPECT_LT(count(gone, 0, 80, 640, 190, shade), 10);
    expect_world_map(walking);
}

TEST_F(WorldMapLife, TheTrailerWalksTheTrackBackToTheParty) {
    // The walk of the follower's test; once the follower has gone, the trailer (an
    // extra model, unseen) walks the same track from its far end back to the party. The
    // menu opened at a frame saves where both stand.
    auto saved_at = [this](int menu) {
        recorded_input in = onto_world_map();
        in.hold(KEY_LEFT, 345, 375).hold(KEY_DOWN, 378, 438).press(KEY_MENU, menu);
        return play(in.lines(), menu + 30);
    };
    auto apart = [](const saved_actor &a, const saved_actor &b) {
        return std::abs(a.x - b.x) + std::abs(a.z - b.z);
    };
    const std::vector<uint8_t> waiting = saved_at(1000), walking = saved_at(1100),
                               arrived = saved_at(1400);
    ASSERT_FALSE(waiting.empty() || walking.empty() || arrived.empty());
    // Its entry is slot 4's, which keeps the model's low five bits.
    for (const auto *s : {&waiting, &walking, &arrived})
        EXPECT_EQ(saved_entry(*s, 4).model, SAMPLE_TRAILER_MODEL & 31);
    // Made at the start, it has not been placed while the follower walks.
    EXPECT_EQ(saved_entry(waiting, 4).x, 0);
    EXPECT_EQ(saved_entry(waiting, 4).z, 0);
    // Then it comes from the track's far end and stops beside the party, which stands.
    const saved_actor party = saved_entry(arrived, 0);
    EXPECT_EQ(apart(saved_entry(walking, 0), party), 0);
    EXPECT_GT(apart(saved_entry(walking, 4), party), 8000);
    EXPECT_LT(apart(saved_entry(arrived, 4), party), 1500);
}

// The rider's shaded yellows, the vehicle south of the start: neither the grass, the grey
// rock nor the party's colours.
bool rider_yellow(uint32_t c) {
    return red(c) > 110 && red(c) > green(c) + 15 && green(c) > 50 && blue(c) < 50;
}
// Looking along +x (yaw 1024) the vehicle south (+z) of the party stands on the screen's
// right; the overlay's corner is left out.
void expect_vehicle_on_the_right(const snapshot &shot) {
    ASSERT_EQ(shot.width, 640);
    const int right = count(shot, 330, 100, 310, 200, rider_yellow),
              left = count(shot, 0, 100, 310, 380, rider_yellow);
    EXPECT_GT(right, 100);
    EXPECT_LT(left, 10);
}

TEST_F(WorldMapLife, UpInTheFirstCameraWalksNorthAlongMinusZ) {
    recorded_input in = onto_world_map();
    in.hold(KEY_UP, 345, 365).press(KEY_MENU, 380);
    const std::vector<uint8_t> state = play(in.lines(), 410);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ((state_u16(state, CAMERA) >> 12) & 3, 0) << "the first camera";
    const saved_actor at = saved_entry(state, 0);
    EXPECT_EQ(at.x, START_X);
    EXPECT_LT(at.z, START_Z - 300);
}

TEST_F(WorldMapLife, ASavedYawTurnsTheCameraAndTheWalk) {
    // A game saved on the world map standing at the start, its camera word changed to the
    // turning camera at a quarter turn of yaw (the checksum byte brings the block's sum
    // back to 0).
    recorded_input stand = onto_world_map();
    stand.press(KEY_MENU, 360);
    std::vector<uint8_t> saved = play(stand.lines(), 390);
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(state_u32(saved, GS_LOC_MODULE_WORD), 2u);
    const saved_actor stood = saved_entry(saved, 0);
    const uint16_t word = uint16_t((state_u16(saved, CAMERA) & 0xC000) | 2 << 12 | 1024);
    saved[CAMERA] = uint8_t(word);
    saved[CAMERA + 1] = uint8_t(word >> 8);
    unsigned sum = 0;
    for (size_t i = BLOCK; i < BLOCK + 127; i++)
        sum += saved[i];
    saved[BLOCK + 127] = uint8_t(-sum);
    ASSERT_TRUE(block_adds_up(saved));
    // Loaded (confirm closes the greeting), the camera keeps the yaw: up walks where it
    // looks, along +x.
    recorded_input load = load_saved_game(saved);
    load.press(KEY_CONFIRM, 330).hold(KEY_UP, 345, 365).press(KEY_MENU, 400);
    const std::vector<uint8_t> loaded = play(load.lines(), 430, snapshot_at(340, "loaded.ppm"));
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(state_u32(loaded, GS_LOC_MODULE_WORD), 2u) << "the world map again";
    const uint16_t camera = state_u16(loaded, CAMERA);
    EXPECT_EQ((camera >> 12) & 3, 2);
    EXPECT_EQ(camera & 4095, 1024);
    expect_vehicle_on_the_right(read_snapshot(file("loaded.ppm")));
    const saved_actor walked = saved_entry(loaded, 0);
    EXPECT_GT(walked.x, stood.x + 300);
    EXPECT_EQ(walked.z, stood.z);
}

TEST_F(WorldMapLife, AScriptSetYawTurnsTheCameraAndTheWalk) {
    // The sample's world map with its arrival turning the camera: the turning camera at
    // a quarter turn of yaw and smoothed yaw at once.
    std::vector<lgp_writer_file> files;
    std::string why;
    ASSERT_TRUE(sample_wm_archive(&files, &why)) << why;
    std::string text = sample_wm_script();
    text.insert(text.find("placed:\n"),
                "  reset\n  push 2\n  cmd camera_mode\n  reset\n  push 64\n  cmd yaw\n");
    std::vector<uint8_t> script;
    ASSERT_TRUE(wm_script_assemble(text, &script, &why)) << why;
    for (lgp_writer_file &f : files)
        if (f.path == "WM0.EV") f.data = script;
    ASSERT_TRUE(lgp_write_file(data("wm/world_us.lgp").c_str(), files, &why)) << why;
    recorded_input in = onto_world_map();
    in.hold(KEY_UP, 345, 365).press(KEY_MENU, 400);
    const std::vector<uint8_t> state = play(in.lines(), 430, snapshot_at(340, "turned.ppm"));
    ASSERT_FALSE(state.empty());
    const uint16_t camera = state_u16(state, CAMERA);
    EXPECT_EQ((camera >> 12) & 3, 2);
    EXPECT_EQ(camera & 4095, 1024);
    // The camera looks along +x: the vehicle to the south is on its right, and up walks
    // along +x.
    expect_vehicle_on_the_right(read_snapshot(file("turned.ppm")));
    const saved_actor walked = saved_entry(state, 0);
    EXPECT_GT(walked.x, START_X + 300);
    EXPECT_EQ(walked.z, START_Z);
}

} // namespace
