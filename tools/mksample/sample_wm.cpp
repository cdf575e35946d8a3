// The sample world map.
#include "sample_wm.h"
#include "sample_wm_look.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "anim_writer.h"
#include "battle_model_writer.h"
#include "char_code.h"
#include "hrc_writer.h"
#include "rsd_writer.h"
#include "sample.h"
#include "sample_layout.h"
#include "sample_wm_life.h"
#include "tex_writer.h"
#include "tool_file.h"
#include "wm_script_asm.h"

namespace {

// The place names of the terrain's regions (0 the land about the gate, and the region of
// the battles), then the greeting's text number.
const char *const REGION_NAMES[2] = {"Eastern Wilds", "Moth Fields"};
static_assert(SAMPLE_WM_BATTLE_REGION == 1);
constexpr int GREETING = 2;

// Terrain kinds: grass, sand and the desert walk, water does not; the roamer keeps to the
// desert's kind.
constexpr uint8_t KIND_GRASS = 0, KIND_SAND = 1, KIND_WATER = 3, KIND_DESERT = 7;
// Terrain events 3 and 4 run the block's event scripts 0 and 1.
constexpr uint8_t EVENT_ENTRY = 3 << 5, EVENT_JUMP = 4 << 5;
// The sea is the first animated terrain number: its batch is one of eight wave frames.
enum : uint16_t { TEX_GRASS = 0, TEX_ROCK = 1, TEX_SAND = 2, TEX_WATER = 264 };
constexpr int WAVE_FRAMES = 8, WAVE_TICKS = 10;

// The land: an ellipse around the start, reaching farther north than south, with hills on
// it.
constexpr double LAND_X = 101 * 1024, LAND_Z = 97 * 1024, RADIUS_X = 30000, RADIUS_Z = 26000;
// The desert: an islet of low dunes in the roamer's area around the start of its trail and
// the desert's entry, small enough that the roamer, turned back at its shore, comes by the
// party standing there.
constexpr double DESERT_X = 221100, DESERT_Z = 157100, DESERT_RADIUS = 3500;

std::vector<uint8_t> codes(const char *text) {
    std::vector<uint8_t> out;
    for (const char *p = text; *p; p++) {
        int c = char_code_of(uint8_t(*p));
        out.push_back(uint8_t(c < 0 ? 0 : c));
    }
    return out;
}

// The greeting: its second line counts the crossings, a decimal without leading zeros (the
// five-place form would type its leading zeros as the world map's filler code, which the
// sample's type draws as underscores).
std::vector<uint8_t> greeting(void) {
    std::vector<uint8_t> out = codes("Welcome to the world beyond the gate.");
    out.insert(out.end(), {0xE7, 0xFE, 0xDE});
    const std::vector<uint8_t> rest = codes(" crossings so far.");
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// A 128 x 128 texture data file ("NAME.TEX", which the loader takes for "NAME.tim") of
// two colours in a checker of `cell` texels, with a few specks of a third.
std::vector<uint8_t> texture(uint32_t a, uint32_t b, uint32_t speck, int cell, int shift = 0) {
    tex_file t = tex_file_palettised(128, 128, 8, 16, 1);
    t.palette[0] = 0xFF000000u | a;
    t.palette[1] = 0xFF000000u | b;
    t.palette[2] = 0xFF000000u | speck;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            uint8_t index = ((((x + shift) / cell) + (y / cell)) & 1) ? 1 : 0;
            if ((x * 37 + y * 91) % 53 == 0) index = 2;
            t.pixels[size_t(y) * 128 + size_t(x)] = index;
        }
    return tex_file_bytes(t);
}

// The roamer's plate: eight palette rows, one for each 16 x 16 cell along the top, that a
// quad of the plate takes by its place in the chain; rust plates with a dark rim and
// rivets, brightest in row 3 and darker towards rows 0 and 7.
std::vector<uint8_t> plate_texture(void) {
    constexpr int ROWS = 8;
    tex_file t = tex_file_palettised(128, 128, 8, 16, ROWS);
    for (int r = 0; r < ROWS; r++) {
        const double light = 1.0 - 0.08 * std::abs(r - 3);
        auto shade = [light](int red, int green, int blue) {
            return 0xFF000000u | uint32_t(std::lround(red * light)) << 16 |
                   uint32_t(std::lround(green * light)) << 8 | uint32_t(std::lround(blue * light));
        };
        t.palette[size_t(r * 16 + 0)] = shade(220, 84, 44);
        t.palette[size_t(r * 16 + 1)] = shade(150, 50, 24);
        t.palette[size_t(r * 16 + 2)] = shade(250, 130, 80);
    }
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            const int u = x % 16, v = y % 16;
            uint8_t index = (u < 2 || u > 13 || v < 2 || v > 13) ? 1 : 0;
            if ((u == 3 || u == 12) && (v == 3 || v == 12)) index = 2;
            t.pixels[size_t(y) * 128 + size_t(x)] = index;
        }
    return tex_file_bytes(t);
}

// The effect sprites' texture: a soft grey puff in every 8 x 8 cell (the cells the
// sprites' frames name), black between them, so that added to the scene it only lightens.
std::vector<uint8_t> puff_texture(void) {
    tex_file t = tex_file_palettised(128, 128, 8, 16, 1);
    for (int i = 0; i < 16; i++)
        t.palette[size_t(i)] = 0xFF000000u | uint32_t(i * 11) * 0x010101u;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            const int dx = 2 * (x % 8) - 7, dy = 2 * (y % 8) - 7, d = dx * dx + dy * dy;
            t.pixels[size_t(y) * 128 + size_t(x)] = uint8_t(d >= 64 ? 0 : 15 - d * 15 / 64);
        }
    return tex_file_bytes(t);
}

// The skeletons and animations of the first file set's model set.
struct sample_model {
    const char *skeleton;
    std::vector<const char *> animations;
};
const sample_model MODEL_SET_0[] = {
    {"aja", {"ASC", "ASD", "ASE"}},
    {"dva", {"DYA"}},
    {"aba", {"AGE", "AHA", "AHB", "AHC", "AHD", "AHE"}},
    {"aaa", {"AAE"}},
    {"bkd", {"BLD"}},
    {"coc", {"CPB"}},
    {"cpc", {"CQB"}},
    {"cfc", {"CGC"}},
    {"aia", {"AIE"}},
    {"cnb", {"COB"}},
};

// The jointed figures of the world map: hips (the root), body, head, both arms and both
// legs, each limb hanging from its joint so that its bone's x rotation swings it. Sizes are
// model units; the world map draws its models 15.2 times as large. The root turns the
// figure's z to the world's up.
constexpr int BODY = SAMPLE_FIGURE_BODY, HEAD = SAMPLE_FIGURE_HEAD, ARM_L = SAMPLE_FIGURE_ARM_L,
              ARM_R = SAMPLE_FIGURE_ARM_R, LEG_L = SAMPLE_FIGURE_LEG_L, LEG_R = SAMPLE_FIGURE_LEG_R;
constexpr float HIP = 16.0f, TORSO = 15.0f, HEAD_SIZE = 8.0f, ARM = 14.0f;

struct figure_colours {
    uint8_t skin[3], hair[3], tunic[3], sleeves[3], legs[3];
};

struct figure_box {
    const char *part;
    int bone;
    battle_box box;
};

std::vector<figure_box> figure_boxes(const figure_colours &c) {
    auto box = [](const char *name, int bone, float x0, float x1, float y0, float y1, float z0,
                  float z1, const uint8_t(&rgb)[3]) {
        return figure_box{name, bone, {{x0, y0, z0}, {x1, y1, z1}, {rgb[0], rgb[1], rgb[2]}}};
    };
    return {
        box("BD", BODY, -6, 6, -3.5f, 3.5f, -1, TORSO, c.tunic),
        box("HD", HEAD, -4, 4, -4, 4, 1, 1 + HEAD_SIZE, c.skin),
        box("HR", HEAD, -4.5f, 4.5f, 0, 4.5f, 2, HEAD_SIZE + 1.5f, c.hair),
        box("AL", ARM_L, 6.5f, 10, -2, 2, -ARM, 1, c.sleeves),
        box("AR", ARM_R, -10, -6.5f, -2, 2, -ARM, 1, c.sleeves),
        box("LL", LEG_L, 0.5f, 5.5f, -2.5f, 2.5f, -HIP, 0, c.legs),
        box("LR", LEG_R, -5.5f, -0.5f, -2.5f, 2.5f, -HIP, 0, c.legs),
    };
}

// The figure's skeleton NAME.hrc and its parts (PREFIX + part, an RSD text and its polygon
// file each) in the archive.
int add_figure(const char *name, const char *prefix, const figure_colours &colours,
               std::vector<lgp_writer_file> *files, std::string *error) {
    std::vector<std::vector<std::string>> models(SAMPLE_FIGURE_BONES);
    for (const figure_box &b : figure_boxes(colours)) {
        const std::string part = std::string(prefix) + b.part;
        std::vector<uint8_t> polygon;
        if (!battle_box_part({b.box}, &polygon, error)) return 0;
        rsd_text rsd;
        rsd.polygon = part + ".PLY";
        rsd.attribute = part + ".MAT";
        rsd.group = part + ".GRP";
        const std::string text = rsd_text_build(rsd);
        files->push_back({part + ".RSD", std::vector<uint8_t>(text.begin(), text.end())});
        files->push_back({part + ".P", polygon});
        models[size_t(b.bone)].push_back(part);
    }
    const std::string text = hrc_write_text(name, sample_figure_bones(models, TORSO));
    files->push_back({std::string(name) + ".hrc", std::vector<uint8_t>(text.begin(), text.end())});
    return 1;
}

// A walk loop of one stride with the hips at the figure's height.
std::vector<uint8_t> figure_loop(int frames, float legs, float arms, float lean, float bob) {
    return sample_figure_loop(HIP, frames, 1, legs, arms, lean, bob, 0.0f);
}

// The party's world-map model (player model 0): standing, walking and running loops as its
// first three animations, the standing loop under its other names.
int add_party_model(std::vector<lgp_writer_file> *files, std::string *error) {
    const figure_colours party = {
        {236, 190, 150}, {60, 40, 30}, {210, 40, 170}, {230, 80, 190}, {40, 40, 110}};
    if (!add_figure("bbe", "WP", party, files, error)) return 0;
    const char *names[] = {"BID", "BIE", "BJA", "BJB", "BJC", "BJD", "BJE", "BKA", "BKB", "BKC"};
    const std::vector<uint8_t> stand = figure_loop(32, 0.0f, 3.0f, 0.0f, 0.3f);
    files->push_back({std::string(names[0]) + ".A", stand});
    files->push_back({std::string(names[1]) + ".A", figure_loop(16, 30.0f, 24.0f, 4.0f, 1.0f)});
    files->push_back({std::string(names[2]) + ".A", figure_loop(10, 44.0f, 38.0f, 12.0f, 1.6f)});
    for (size_t i = 3; i < sizeof names / sizeof names[0]; i++)
        files->push_back({std::string(names[i]) + ".A", stand});
    return 1;
}

// The rider the party boards (model 6, the set's first row): a jointed figure in yellow,
// standing, walking and running.
int add_rider_model(std::vector<lgp_writer_file> *files, std::string *error) {
    const figure_colours rider = {
        {250, 200, 40}, {200, 120, 20}, {240, 210, 50}, {230, 170, 30}, {200, 110, 20}};
    if (!add_figure("aja", "WR", rider, files, error)) return 0;
    files->push_back({"ASC.A", figure_loop(32, 0.0f, 4.0f, 0.0f, 0.3f)});
    files->push_back({"ASD.A", figure_loop(16, 26.0f, 10.0f, 10.0f, 1.0f)});
    files->push_back({"ASE.A", figure_loop(10, 40.0f, 14.0f, 20.0f, 1.6f)});
    return 1;
}

// The follower (model 4, the set's second row): a jointed figure in teal, walking on its
// one animation.
int add_follower_model(std::vector<lgp_writer_file> *files, std::string *error) {
    const figure_colours follower = {
        {236, 190, 150}, {20, 20, 20}, {20, 170, 160}, {30, 200, 190}, {10, 90, 90}};
    if (!add_figure("dva", "WF", follower, files, error)) return 0;
    files->push_back({"DYA.A", figure_loop(16, 26.0f, 20.0f, 4.0f, 1.0f)});
    return 1;
}

// The other models of the set: a body and a head bone each, and one short nodding loop per
// animation.
void add_models(std::vector<lgp_writer_file> *files) {
    const std::vector<hrc_writer_bone> bones = {{"body", "root", 0.0f, {}},
                                                {"head", "body", -40.0f, {}}};
    for (const sample_model &m : MODEL_SET_0) {
        if (std::string(m.skeleton) == "aja" || std::string(m.skeleton) == "dva") continue;
        const std::string text = hrc_write_text(m.skeleton, bones);
        files->push_back(
            {std::string(m.skeleton) + ".hrc", std::vector<uint8_t>(text.begin(), text.end())});
        int k = 0;
        for (const char *name : m.animations) {
            anim_writer_binary a;
            a.frame_count = 8;
            a.bone_count = 2;
            for (int f = 0; f < a.frame_count; f++) {
                anim_writer_frame frame{};
                frame.bones = {0.0f, 0.0f, 0.0f, float(10 * k + f), 0.0f, 0.0f};
                a.frames.push_back(frame);
            }
            files->push_back({std::string(name) + ".A", anim_write_binary(a)});
            k++;
        }
    }
}

} // namespace

wm_ground_point sample_wm_ground(int32_t x, int32_t z) {
    const double dx = (double(x) - LAND_X) / RADIUS_X, dz = (double(z) - LAND_Z) / RADIUS_Z;
    const double d = std::sqrt(dx * dx + dz * dz);
    if (x >= SAMPLE_WM_ENTRY_X0 && x < SAMPLE_WM_ENTRY_X1 && z >= SAMPLE_WM_ENTRY_Z0 &&
        z < SAMPLE_WM_ENTRY_Z1)
        return {200, uint8_t(KIND_GRASS | EVENT_ENTRY), TEX_ROCK};
    if (std::hypot(double(x) - DESERT_X, double(z) - DESERT_Z) < DESERT_RADIUS) {
        const double dunes =
            60.0 * (1.0 + std::sin(double(x) / 1900.0) * std::sin(double(z) / 2300.0));
        return {int16_t(std::lround(100.0 + dunes)), KIND_DESERT, TEX_SAND};
    }
    if (d >= 1.0) return {0, KIND_WATER, TEX_WATER};
    if (d >= 0.85) return {int16_t(std::lround((1.0 - d) * 1000.0)), KIND_SAND, TEX_SAND};
    // The hills' waves run from a point twice the start's distance from the origin, so
    // that the view from the start climbs the same slopes.
    const double hx = 2.0 * SAMPLE_WM_START_X - double(x), hz = 2.0 * SAMPLE_WM_START_Z - double(z);
    const double hills = 700.0 * (1.0 + std::sin(hx / 2600.0) * std::cos(hz / 3400.0));
    const double rise = (0.85 - d) / 0.85;
    const int16_t h = int16_t(std::lround(150.0 + hills * rise));
    // The way to the desert is rock on the slopes' own heights, no pit in the view.
    if (x >= SAMPLE_WM_JUMP_X0 && x < SAMPLE_WM_JUMP_X1 && z >= SAMPLE_WM_JUMP_Z0 &&
        z < SAMPLE_WM_JUMP_Z1)
        return {h, uint8_t(KIND_GRASS | EVENT_JUMP), TEX_ROCK};
    return {h, KIND_GRASS,
            uint16_t((h > 900 ? TEX_ROCK : TEX_GRASS) | sample_wm_region_bits(x, z))};
}

std::string sample_wm_script(void) {
    const int col = SAMPLE_WM_START_X >> 13, row = SAMPLE_WM_START_Z >> 13;
    const int entry_col = SAMPLE_WM_ENTRY_X0 >> 13, entry_row = SAMPLE_WM_ENTRY_Z0 >> 13;
    const int jump_col = SAMPLE_WM_JUMP_X0 >> 13, jump_row = SAMPLE_WM_JUMP_Z0 >> 13;
    const int desert_col = SAMPLE_WM_DESERT_X >> 13, desert_row = SAMPLE_WM_DESERT_Z >> 13;
    char text[4096];
    snprintf(text, sizeof text,
             "# The world map starts: the party's model is the player and the roamer is set\n"
             "# going from where the party stood; an arrival from the gate puts the party at\n"
             "# the start, and a message greets it, the desert's entry puts it in the desert;\n"
             "# back from a battle or a saved game it stands where it was. Then the vehicle.\n"
             "script system 0\n"
             "  reset\n  push 0\n  cmd actor\n  cmd player\n  cmd roamer\n"
             "  reset\n  special 5\n  push 0\n  op eq\n  jumpf placed\n"
             "  reset\n  special 6\n  push %d\n  op eq\n  jumpf start\n"
             "  reset\n  push %d\n  push %d\n  cmd block\n"
             "  reset\n  push %d\n  push %d\n  cmd offset\n"
             "  jump placed\n"
             "start:\n"
             "  reset\n  push %d\n  push %d\n  cmd block\n"
             "  reset\n  push %d\n  push %d\n  cmd offset\n"
             "  reset\n  push 16\n  push 16\n  push 288\n  push 41\n  cmd message_geometry\n"
             "  reset\n  push %d\n  cmd message\n"
             "placed:\n"
             "  reset\n  push %d\n  cmd actor\n"
             "  return\n"
             "# Leaving: nothing to do.\n"
             "script system 1\n  return\n"
             "# The entry back to the gate.\n"
             "script event %d %d 0\n"
             "  reset\n  push %d\n  push 0\n  cmd to_field\n"
             "  return\n"
             "# The way to the desert: the world map loads again at the desert's entry.\n"
             "script event %d %d 1\n"
             "  reset\n  push %d\n  cmd jump_entry\n"
             "  return\n"
             "# The roamer met the party in the desert: counted, with the roamer's flag.\n"
             "script event %d %d 7\n"
             "  reset\n  byte 0 %d\n  byte 0 %d\n  push 1\n  op add\n  op store\n"
             "  reset\n  byte 0 %d\n  special 11\n  op store\n"
             "  return\n",
             SAMPLE_WM_DESERT_ENTRY, desert_col, desert_row, SAMPLE_WM_DESERT_X & 0x1FFF,
             SAMPLE_WM_DESERT_Z & 0x1FFF, col, row, SAMPLE_WM_START_X & 0x1FFF,
             SAMPLE_WM_START_Z & 0x1FFF, GREETING, SAMPLE_WM_VEHICLE_MODEL, entry_col, entry_row,
             SAMPLE_WM_DESTINATION, jump_col, jump_row, SAMPLE_WM_DESERT_ENTRY, desert_col,
             desert_row, SAMPLE_WM_ROAMER_MET, SAMPLE_WM_ROAMER_MET, SAMPLE_WM_ROAMER_FLAG);
    // The start's script goes on with what the world map shows beyond its terrain.
    std::string out = text;
    out.insert(out.find("  return\n"), sample_wm_look_script());
    out.insert(out.find("  return\n"), sample_wm_follower_start());
    return out + sample_wm_life_script() + sample_wm_follower_script();
}

int sample_wm_archive(std::vector<lgp_writer_file> *files, std::string *error) {
    std::vector<uint8_t> script;
    std::string why;
    if (!wm_script_assemble(sample_wm_script(), &script, &why)) {
        *error = "the world map's script: " + why;
        return 0;
    }
    const sample_layout &gate = sample_map_layout(SAMPLE_GATE_MAP);
    std::vector<wm_field_entry_spec> entries(128);
    wm_field_entry_spec &back = entries[size_t((SAMPLE_WM_DESTINATION - 1) * 2)];
    back.x = SAMPLE_WM_RETURN_X;
    back.y = SAMPLE_WM_RETURN_Y;
    back.triangle = uint16_t(sample_triangle_at(gate, SAMPLE_WM_RETURN_X, SAMPLE_WM_RETURN_Y));
    back.map_id = SAMPLE_GATE_MAP;
    back.direction = 0;
    // The sea's animation: its eight frames, each shown for a few ticks of the 17 ms timer.
    files->push_back({"wm.ta", wm_ta_build({{WAVE_FRAMES, WAVE_TICKS}})});
    files->push_back({"WM0.EV", script});
    // The texts open with the regions' names, by region number, which the menu shows as
    // the location; the messages follow.
    files->push_back({"mes", wm_mes_build({codes(REGION_NAMES[0]), codes(REGION_NAMES[1]),
                                           greeting(), codes("The gate lies to the north.")})});
    files->push_back({"field.tbl", wm_field_table_build(entries)});
    files->push_back({"atn.tbl", wm_atn_build()});
    files->push_back({"enc_w.bin", sample_wm_encounters()});
    files->push_back({"wm_grass.TEX", texture(0x309020, 0x40A828, 0x70C040, 16)});
    files->push_back({"wm_rock.TEX", texture(0x706860, 0x908880, 0x504840, 8)});
    files->push_back({"wm_sand.TEX", texture(0xD8C888, 0xE8D898, 0xB0A070, 32)});
    for (int f = 0; f < WAVE_FRAMES; f++)
        files->push_back({"wm_wave" + std::to_string(f) + ".TEX",
                          texture(0x184090, 0x2050A8, 0x6090D0, 32, f * 8)});
    // The map overlay, radar, shadow, effect sprites, sky band, meteor and the roamer's plate.
    const struct {
        const char *name;
        uint32_t a, b;
    } specials[] = {{"radar.TEX", 0x103010, 0x20A020},
                    {"map.TEX", 0x304870, 0x60A050},
                    {"shadow.TEX", 0x000000, 0x202020},
                    {"wm_kumo.TEX", 0xD0D8E8, 0xF0F4FF},
                    {"meteo.TEX", 0x802010, 0xE06020}};
    for (const auto &t : specials)
        files->push_back({t.name, texture(t.a, t.b, t.b, 16)});
    files->push_back({"tarv.TEX", plate_texture()});
    files->push_back({"dfx.TEX", puff_texture()});
    add_models(files);
    if (!add_party_model(files, error) || !add_rider_model(files, error) ||
        !add_follower_model(files, error))
        return 0;
    return sample_wm_look_files(files, error);
}

int sample_wm_terrain(const std::string &folder, std::string *error) {
    const std::vector<uint8_t> map = wm_map_build(sample_wm_ground);
    if (map.empty()) {
        *error = "the world map's sections do not fit";
        return 0;
    }
    const std::vector<uint8_t> bot = wm_bot_build(map);
    for (const auto &[name, data] : {std::pair{"/WM0.MAP", &map}, std::pair{"/WM0.BOT", &bot}})
        if (!tool_write_file((folder + name).c_str(), data->data(), data->size())) {
            *error = folder + name + ": cannot write";
            return 0;
        }
    return 1;
}

std::string sample_wm_follower_start(void) {
    std::string text;
    for (int32_t model : {SAMPLE_WM_FOLLOWER_MODEL, SAMPLE_WM_TRAILER_MODEL})
        text += "  reset\n  push " + std::to_string(model) + "\n  cmd actor\n";
    return text;
}

std::string sample_wm_follower_script(void) {
    // Standing still, the follower lets SAMPLE_WM_FOLLOWER_WAIT updates go by; then a
    // track is built from under the party away from the camera, and the follower walks
    // it from the party's side to its far end, where it goes. The trailer then walks the
    // track back to the party; it stands still while it waits.
    std::string text =
        "# The follower trails the party once it has been on the world map a while.\n"
        "script model " +
        std::to_string(SAMPLE_WM_FOLLOWER_MODEL) +
        " 0\n"
        "  reset\n  push 0\n  cmd speed\n";
    for (int left = SAMPLE_WM_FOLLOWER_WAIT; left > 0; left -= 200)
        text += "  reset\n  push " + std::to_string(left < 200 ? left : 200) +
                "\n  cmd wait_count\n  cmd move\n";
    text += "  cmd track_start\n  cmd wait_track\n"
            "  reset\n  push 3\n  cmd track_follow\n  cmd wait_followers\n"
            "  return\n";
    // The follower's script takes the complete track first, since it runs first.
    text += "# The trailer walks the track back to the party after the follower.\n"
            "script model " +
            std::to_string(SAMPLE_WM_TRAILER_MODEL) +
            " 0\n"
            "  reset\n  push 0\n  cmd speed\n"
            "  cmd wait_track\n"
            "  reset\n  push 2\n  cmd wait_count\n  cmd move\n"
            "  cmd wait_followers\n"
            "  reset\n  push 1\n  cmd track_follow\n  cmd wait_followers\n"
            "  return\n";
    return text;
}
