// The world map's axes with recorded input: up in the first camera walks the party north
// (-z) in the map, and a camera yaw kept in a saved game turns the camera and the walk
// with it (yaw 1024 looks and walks along +x).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "save_writer.h"

namespace {

constexpr int32_t START_X = 100 * 1024 + 512, START_Z = 100 * 1024 + 512;
// The state block in the saved script area: the player's entry, the camera word and the
// checksum byte that brings the block's sum to 0.
constexpr size_t AREA = GS_SCRIPT_BANKS, BLOCK = AREA + 896, CAMERA = AREA + 1016,
                 CHECKSUM = AREA + 1023;

struct place {
    int32_t x, z;
};
place party_at(const std::vector<uint8_t> &state) {
    const uint32_t w0 = state_u32(state, AREA + 952), w1 = state_u32(state, AREA + 956);
    return {int32_t(w0 & 0x7FFFF), int32_t(w1 & 0x3FFFF)};
}

// Out of the gate onto the world map; its message closed at 335.
recorded_input onto_world_map(void) {
    recorded_input in;
    in.hold(KEY_LEFT, 5, 75).hold(KEY_DOWN, 77, 225).press(KEY_CONFIRM, 335);
    return in;
}

class WorldMapAxes : public SampleRun {};

TEST_F(WorldMapAxes, UpInTheFirstCameraWalksNorthAlongMinusZ) {
    recorded_input in = onto_world_map();
    in.hold(KEY_UP, 345, 365).press(KEY_MENU, 380);
    const std::vector<uint8_t> state = play(in.lines(), 410);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ((state_u16(state, CAMERA) >> 12) & 3, 0) << "the first camera";
    const place at = party_at(state);
    EXPECT_EQ(at.x, START_X);
    EXPECT_LT(at.z, START_Z - 300);
}

TEST_F(WorldMapAxes, ASavedYawTurnsTheCameraAndTheWalk) {
    // A game saved on the world map standing at the start, its camera word changed to the
    // turning camera at a quarter turn of yaw.
    recorded_input stand = onto_world_map();
    stand.press(KEY_MENU, 360);
    std::vector<uint8_t> saved = play(stand.lines(), 390);
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(state_u32(saved, GS_LOC_MODULE_WORD), 2u);
    const place stood = party_at(saved);
    const uint16_t word = uint16_t((state_u16(saved, CAMERA) & 0xC000) | 2 << 12 | 1024);
    saved[CAMERA] = uint8_t(word);
    saved[CAMERA + 1] = uint8_t(word >> 8);
    unsigned sum = 0;
    for (size_t i = BLOCK; i < CHECKSUM; i++)
        sum += saved[i];
    saved[CHECKSUM] = uint8_t(-sum);
    save_file_spec spec;
    spec.position = 2;
    spec.slots[2] = save_slot_make(saved);
    std::filesystem::create_directories(file("kv3/save"));
    write(file("kv3/save/save00.kv3"), save_file_make(spec));
    // Loaded (continue, file 1, the slot the list opens on; confirm closes the greeting),
    // the camera keeps the yaw: up walks where it looks, along +x.
    recorded_input load;
    load.press(KEY_CONFIRM, 40).press(KEY_CONFIRM, 60).press(KEY_CONFIRM, 150);
    load.press(KEY_CONFIRM, 330).hold(KEY_UP, 345, 365).press(KEY_MENU, 400);
    const std::vector<uint8_t> loaded = play(load.lines(), 430);
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(state_u32(loaded, GS_LOC_MODULE_WORD), 2u) << "the world map again";
    const uint16_t camera = state_u16(loaded, CAMERA);
    EXPECT_EQ((camera >> 12) & 3, 2);
    EXPECT_EQ(camera & 4095, 1024);
    const place walked = party_at(loaded);
    EXPECT_GT(walked.x, stood.x + 300);
    EXPECT_EQ(walked.z, stood.z);
}

} // namespace
