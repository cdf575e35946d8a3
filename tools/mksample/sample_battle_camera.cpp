// The sample's battle camera files camdat0-2.bin in the battle data folder: the same
// action cameras in all three (the layouts differ only in where the party stands), and a
// second pair of tables that circles the field.
#include <string>

#include "camdat_writer.h"
#include "sample.h"
#include "tool_file.h"

namespace {

// Camera 0: a plain hit, the eye behind the actor looking at the target; camera 1: a
// spell, the eye swinging round the acting actor; camera 2: watching the whole field.
constexpr char SAMPLE_CAMERAS[] =
    "camera 0\n"
    "eye 0: turn; aim_acting 0 0 -900 -2400 12; wait_n 40; wait; to_scene 20; hold\n"
    "focus 0: aim 15 0 0 0 0 12; wait_n 40; wait; to_scene 20; hold\n"
    "eye 1: straight; turn; aim_acting 0 1200 -1400 1800 10; wait_n 40; wait; to_scene 15; hold\n"
    "focus 1: straight; aim 15 0 0 -200 0 10; wait_n 40; wait; to_scene 15; hold\n"
    "eye 2: scene; hold\n"
    "focus 2: aim 15 0 0 0 0 20; hold\n"
    "camera 1\n"
    "eye 0: around_acting 1 512 2500; orbit 24 2400 512 0 -4 40; wait_n 40; wait; to_scene 20; "
    "hold\n"
    "focus 0: aim_acting 0 0 -300 0 8; wait_n 40; wait; to_scene 20; hold\n"
    "eye 1: turn; place_acting 0 0 -2000 -3000\n"
    "focus 1: aim_acting 0 0 0 0 1; hold\n"
    "eye 2: move 0 -6000 9000 30; hold\n"
    "focus 2: move 0 -400 0 30; hold\n"
    "camera 2\n"
    "eye 0: move 0 -3500 7500 20; hold\n"
    "focus 0: move 0 -600 0 20; hold\n"
    "eye 1: move -4000 -3000 6000 20; hold\n"
    "focus 1: move 0 -600 0 20; hold\n"
    "eye 2: move 4000 -3000 6000 20; hold\n"
    "focus 2: move 0 -600 0 20; hold\n"
    "second\n"
    "eye 0: set 0 -2500 8000; orbit 16 1200 0 0 0 120; wait_n 120; wait; loop; byte 192\n"
    "focus 0: set 0 -600 0; hold\n";

} // namespace

int sample_write_battle_cameras(const std::string &data, std::string *error) {
    camdat_file file;
    if (!camdat_assemble(SAMPLE_CAMERAS, &file, error)) return 0;
    const std::vector<uint8_t> bytes = write_camdat(file);
    for (const char *name : {"camdat0.bin", "camdat1.bin", "camdat2.bin"}) {
        const std::string path = data + "/battle/" + name;
        if (!tool_write_file(path.c_str(), bytes.data(), bytes.size())) {
            *error = path + ": cannot be written";
            return 0;
        }
    }
    return 1;
}
