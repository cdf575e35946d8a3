// The sample's battle camera files camdat0-2.bin in the battle data folder: the same
// action cameras in all three (the layouts differ only in where the party stands), and a
// second pair of tables that circles the field; the scene's fixed cameras; and the common
// effect textures SEFFECT1-3.TIM beside them.
#include <string>

#include "bytes/bytes.h"
#include "camdat_writer.h"
#include "sample.h"
#include "tex_writer.h"
#include "tim_writer.h"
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

void sample_scene_cameras(uint8_t block[48]) {
    // Behind the party and above it, from either side, and high over the field.
    const int16_t cameras[4][6] = {{0, -3200, 8400, 0, 0, 400},
                                   {-4200, -2200, 5200, 0, -600, 600},
                                   {4200, -2200, 5200, 0, -600, 600},
                                   {0, -7000, 3000, 0, 0, 0}};
    for (int c = 0; c < 4; c++)
        for (int k = 0; k < 6; k++)
            put_le16(block + 12 * c + 2 * k, uint16_t(cameras[c][k]));
}

int sample_write_battle_cameras(const std::string &data, std::string *error) {
    camdat_file file;
    if (!camdat_assemble(SAMPLE_CAMERAS, &file, error)) return 0;
    const std::vector<uint8_t> bytes = write_camdat(file);
    // Effect textures: 64x64 glows, 8-bit with one palette, in three colour ramps (the third
    // a pale gold, so that a glow is never taken for the white of the battle's texts).
    const int ramps[3][3] = {{31, 24, 8}, {8, 20, 31}, {31, 29, 17}};
    for (int t = 0; t < 3; t++) {
        tim_file tim = tim_file_make(1, 64, 64, 1);
        for (int i = 0; i < 256; i++)
            tim.clut[i] = tim_color(ramps[t][0] * i / 255, ramps[t][1] * i / 255,
                                    ramps[t][2] * i / 255, i ? 1 : 0);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                const int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
                tim_file_set_pixel(&tim, x, y, uint32_t(d2 >= 1024 ? 0 : 255 - d2 * 255 / 1024));
            }
        const std::string path = data + "/battle/SEFFECT" + std::to_string(t + 1) + ".TIM";
        if (!tim_file_write(tim, path)) {
            *error = path + ": cannot be written";
            return 0;
        }
        // The game loads the converted texture data file the loader takes for the TIM.
        tex_file tex = tex_file_palettised(64, 64, 8, 256, 1);
        tex_file_set(&tex, 8, 1); // the colour key: index 0 is clear
        for (int i = 0; i < 256; i++)
            tex.palette[size_t(i)] = (i ? 0xFF000000u : 0u) | uint32_t(ramps[t][0] * i / 31) << 16 |
                                     uint32_t(ramps[t][1] * i / 31) << 8 |
                                     uint32_t(ramps[t][2] * i / 31);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                tex.pixels[size_t(y) * 64 + size_t(x)] = uint8_t(tim_file_get_pixel(tim, x, y));
        const std::string tex_path = data + "/battle/SEFFECT" + std::to_string(t + 1) + ".TEX";
        if (!tex_file_write(tex, tex_path)) {
            *error = tex_path + ": cannot be written";
            return 0;
        }
    }
    for (const char *name : {"camdat0.bin", "camdat1.bin", "camdat2.bin"}) {
        const std::string path = data + "/battle/" + name;
        if (!tool_write_file(path.c_str(), bytes.data(), bytes.size())) {
            *error = path + ": cannot be written";
            return 0;
        }
    }
    return 1;
}
