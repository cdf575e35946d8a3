// The sample's world map: a land of hills with a sandy coast in a sea and a desert island
// far east of it where the roamer roams, its textures and tables in the world-map archive,
// its terrain files, the scripts that place the party's model and open a message, the
// entry that leads back to the gate and the way to the desert.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lgp_writer.h"
#include "wm_writer.h"

// The world-map destination of the gate's exit, and where the world map puts the party.
constexpr int SAMPLE_WM_DESTINATION = 1;
constexpr int32_t SAMPLE_WM_START_X = 100 * 1024 + 512, SAMPLE_WM_START_Z = 100 * 1024 + 512;
// The entry back to the gate: a patch of cells in the start's block, north of the start
// (north is -z, up the screen when the camera's yaw is 0).
constexpr int32_t SAMPLE_WM_ENTRY_X0 = 99 * 1024, SAMPLE_WM_ENTRY_X1 = 102 * 1024;
constexpr int32_t SAMPLE_WM_ENTRY_Z0 = 97 * 1024, SAMPLE_WM_ENTRY_Z1 = 98 * 1024;
// Where the gate's entry puts the party: on the terrace, north of the exit.
constexpr int16_t SAMPLE_WM_RETURN_X = 352, SAMPLE_WM_RETURN_Y = -200;

// The way to the desert the roamer roams: a patch of cells east of the start (the pad's
// right) whose terrain event jumps the world map to its second entry. The roamer is set
// going as the world map loads, while the party still stands where it was: north of
// z 146,072, as on the land about the start, its trail starts at (221,192, 156,472). The
// entry then puts the party in the desert 2,600 south and 400 east of that point.
constexpr int SAMPLE_WM_DESERT_ENTRY = 2;
constexpr int32_t SAMPLE_WM_JUMP_X0 = 102 * 1024, SAMPLE_WM_JUMP_X1 = 103 * 1024;
constexpr int32_t SAMPLE_WM_JUMP_Z0 = 100 * 1024, SAMPLE_WM_JUMP_Z1 = 101 * 1024;
constexpr int32_t SAMPLE_WM_DESERT_X = 221592, SAMPLE_WM_DESERT_Z = 159072;
// Where the roamer meeting the party leaves its mark in the saved script area: a count of
// meetings, and the roamer's flag (the party entered the desert east of x 221,184).
constexpr int SAMPLE_WM_ROAMER_MET = 130, SAMPLE_WM_ROAMER_FLAG = 131;

// The ground of the sample world at a point.
wm_ground_point sample_wm_ground(int32_t x, int32_t z);
// The world-map archive's members.
int sample_wm_archive(std::vector<lgp_writer_file> *files, std::string *error);
// WM0.MAP and WM0.BOT into `folder` (a host folder).
int sample_wm_terrain(const std::string &folder, std::string *error);
// The sample's world-map scripts in the assembler's text.
std::string sample_wm_script(void);

// The follower (model 4, a model of the set, so that it is drawn): made at the start, it
// waits SAMPLE_WM_FOLLOWER_WAIT world-map updates, then walks a track away from the party.
constexpr int32_t SAMPLE_WM_FOLLOWER_MODEL = 4;
constexpr int SAMPLE_WM_FOLLOWER_WAIT = 500;
// The trailer (model 38, an extra model: it walks unseen, told by its save entry):
// made at the start too, it waits for the follower's walk to end, then walks the same
// track from its far end back to the party.
constexpr int32_t SAMPLE_WM_TRAILER_MODEL = 38;
// The start script's lines that make the follower and the trailer, and their scripts.
std::string sample_wm_follower_start(void);
std::string sample_wm_follower_script(void);
