// The battle's own effect folders under data/battle: the hit marks' eight sprite tables
// (EFFECT/HITMARK), the aura's rings and sparks (MAGIC/LIMIT), the barrier's shields
// (EFFECT/S_BARIA), the gun fire's shell and muzzle flash (MAGIC/MGUN), and the rain's
// splash texture RAIN7.TIM. The sprite tables draw from the battle's common effect
// textures: the hit marks' cells are the whole glow, the others small bursts of growing
// size, one frame a step. The battle's
// render pool reads the effect folders from the magic archive (slot 3), so their files
// go there as well, under their own names.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sample.h"
#include "shp_writer.h"
#include "tex_writer.h"
#include "tim_writer.h"
#include "tool_file.h"

namespace {

int put(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error) {
    if (tool_write_file(path.c_str(), bytes.data(), bytes.size())) return 1;
    *error = path + ": cannot write";
    return 0;
}

int folder(const std::string &path, std::string *error) {
    std::error_code code;
    std::filesystem::create_directories(path, code);
    if (!code) return 1;
    *error = path + ": " + code.message();
    return 0;
}

// A table of `frames` frames, each one cell centred on the origin, growing from 2 to
// 2 + frames texels a side; cells side by side in the texture from (u, v).
std::vector<uint8_t> burst_table(int frames, int u, int v, int16_t palette) {
    std::vector<shp_writer_frame> out(static_cast<size_t>(frames));
    for (int f = 0; f < frames; f++) {
        const int size = 4 + 2 * f;
        shp_writer_item cell;
        cell.x = int16_t(-size / 2);
        cell.y = int16_t(-size / 2);
        cell.u = int16_t(u + 16 * f);
        cell.v = int16_t(v);
        cell.width = uint8_t(size);
        cell.height = uint8_t(size);
        cell.palette = palette;
        out[size_t(f)].items = {cell};
    }
    return shp_table_bytes(out);
}

// A hit mark's table: `frames` frames of one cell, the whole 64x64 glow of the common
// effect texture, centred on the origin. The cell reaches the glow's clear rim on every side:
// a cell cut from inside the glow would end in hard, bright edges and show as a square.
std::vector<uint8_t> glow_table(int frames) {
    std::vector<shp_writer_frame> out(static_cast<size_t>(frames));
    for (int f = 0; f < frames; f++) {
        shp_writer_item cell;
        cell.x = cell.y = -32;
        cell.u = cell.v = 0;
        cell.width = cell.height = 64;
        out[size_t(f)].items = {cell};
    }
    return shp_table_bytes(out);
}

// The binary the game reads (NAME.S) and its text source (NAME.SPT).
int write_table(const std::string &base, const std::vector<uint8_t> &bytes, std::string *error) {
    const std::string text = spt_hex_text(bytes);
    return put(base + ".S", bytes, error) &&
           put(base + ".SPT", std::vector<uint8_t>(text.begin(), text.end()), error);
}

int write_model(const std::string &data, const std::string &dir, const char *name, float w, float h,
                const uint8_t (&colour)[3], std::string *error) {
    const float lo[3] = {-w, -h, -w}, hi[3] = {w, 0, w};
    return sample_write_box(data, dir, name, lo, hi, colour, error);
}

// Seven splash cells of 32x32, a ring that widens from cell to cell.
tim_file rain_tim(void) {
    tim_file t = tim_file_make(0, 256, 32, 1);
    t.clut_x = 0;
    t.clut_y = 10;
    for (int i = 0; i < 16; i++)
        t.clut[size_t(i)] = i == 0 ? 0 : tim_color(8 + i, 10 + i, 16 + i, 1);
    for (int cell = 0; cell < 7; cell++) {
        const int r = 3 + 2 * cell;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                const int dx = x - 16, dy = (y - 16) * 2, d2 = dx * dx + dy * dy;
                if (d2 >= (r - 2) * (r - 2) && d2 <= r * r)
                    tim_file_set_pixel(&t, 32 * cell + x, y, uint32_t(15 - cell));
            }
    }
    return t;
}

// The converted texture data the game loads for the TIM: the same indexes, the palette
// in 8-bit channels, index 0 clear.
int write_rain_tex(const tim_file &t, const std::string &path, std::string *error) {
    tex_file tex = tex_file_palettised(256, 32, 4, 16, 1);
    tex_file_set(&tex, 8, 1); // the colour key
    for (int i = 1; i < 16; i++)
        tex.palette[size_t(i)] = 0xFF000000u | uint32_t((8 + i) * 255 / 31) << 16 |
                                 uint32_t((10 + i) * 255 / 31) << 8 | uint32_t((16 + i) * 255 / 31);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 256; x++)
            tex.pixels[size_t(y) * 256 + size_t(x)] = uint8_t(tim_file_get_pixel(t, x, y));
    if (tex_file_write(tex, path)) return 1;
    *error = path + ": cannot write";
    return 0;
}

// The files of the effect folders, sorted by name for a stable archive.
int add_folder_files(const std::string &dir, std::vector<lgp_writer_file> *files,
                     std::string *error) {
    std::error_code code;
    std::vector<std::filesystem::path> paths;
    for (const auto &entry : std::filesystem::directory_iterator(dir, code))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    if (code) {
        *error = dir + ": " + code.message();
        return 0;
    }
    std::sort(paths.begin(), paths.end());
    for (const std::filesystem::path &path : paths) {
        std::ifstream in(path, std::ios::binary);
        files->push_back({path.filename().string(),
                          std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
    }
    return 1;
}

const char *const EFFECT_FOLDERS[] = {"EFFECT/HITMARK", "MAGIC/LIMIT", "EFFECT/S_BARIA",
                                      "MAGIC/MGUN"};

} // namespace

int sample_effect_archive(const std::string &data, std::vector<lgp_writer_file> *files,
                          std::string *error) {
    for (const char *dir : EFFECT_FOLDERS)
        if (!add_folder_files(data + "/battle/" + dir, files, error)) return 0;
    return 1;
}

int sample_write_effects(const std::string &data, std::string *error) {
    const std::string battle = data + "/battle";
    const std::string hitmark = battle + "/EFFECT/HITMARK", aura = battle + "/MAGIC/LIMIT";
    const std::string barrier = battle + "/EFFECT/S_BARIA", gun = battle + "/MAGIC/MGUN";
    for (const char *dir : EFFECT_FOLDERS)
        if (!folder(battle + "/" + dir, error)) return 0;
    for (int i = 0; i < 8; i++) {
        const std::string name = hitmark + "/JO_C0" + std::to_string(i + 1);
        if (!write_table(name, glow_table(4 + i % 3), error)) return 0;
    }
    const uint8_t gold[3] = {230, 200, 80}, blue[3] = {80, 140, 240}, grey[3] = {150, 150, 150};
    const uint8_t flame[3] = {250, 180, 60};
    return write_model(data, aura, "JO_P01", 400, 60, gold, error) &&
           write_model(data, aura, "JO_P02", 300, 80, gold, error) &&
           write_model(data, aura, "JO_P03", 500, 40, gold, error) &&
           write_table(aura + "/SUMMON", burst_table(1, 64, 128, 0), error) &&
           write_model(data, barrier, "JO_BA", 500, 700, blue, error) &&
           write_model(data, barrier, "JO_MBA", 500, 700, blue, error) &&
           write_model(data, barrier, "JO_RIF", 450, 650, blue, error) &&
           write_model(data, gun, "JO_TAM", 8, 16, grey, error) &&
           write_model(data, gun, "JO_FIR", 40, 80, flame, error) &&
           put(battle + "/RAIN7.TIM", tim_file_bytes(rain_tim()), error) &&
           write_rain_tex(rain_tim(), battle + "/RAIN7.TEX", error);
}
