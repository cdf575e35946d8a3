// The effect files that no file row names: the wardens' posed models, the sky models and
// their morph deltas, and the two boss model files read whole for their polygons.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "battle_model_writer.h"
#include "bytes/bytes.h"
#include "lgp_writer.h"
#include "lmd_writer.h"
#include "poly_parts_writer.h"
#include "raw_model_writer.h"
#include "sample.h"
#include "sample_fx.h"
#include "tool_file.h"

namespace {

constexpr char ARCHIVE_FOLDER[] = "KV3/DATA/BATTLE/";

int put(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error) {
    if (tool_write_file(path.c_str(), bytes.data(), bytes.size())) return 1;
    *error = path + ": cannot write";
    return 0;
}

// A box of gouraud quads, each face shaded by its side, as a raw part.
lmd_part box_part(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t z0, int16_t z1,
                  const std::array<uint8_t, 3> &rgb) {
    battle_box b{{float(x0), float(y0), float(z0)},
                 {float(x1), float(y1), float(z1)},
                 {rgb[0], rgb[1], rgb[2]}};
    return battle_box_lmd({b});
}

// A band of sky: rings of textured quads round the view, the texture laid over it once.
// The second model's band lies higher and narrower. Its deltas pull each ring inwards
// and up, so that the morph closes the band toward a dome. The module stands the band's
// axis along the line of sight, 1900 to 3900 in front of the eye: narrow enough to lie
// within the view there.
void sky_model(int which, std::vector<uint8_t> *lmd, std::vector<uint8_t> *ply) {
    constexpr int SEGMENTS = 12, RINGS = 4;
    lmd_part part;
    part.tpage = 0x20;
    ply->clear();
    byte_writer deltas(ply);
    const float radius = which == 0 ? 1300.0f : 950.0f, base = which == 0 ? -200.0f : -1200.0f;
    for (int r = 0; r <= RINGS; r++)
        for (int s = 0; s < SEGMENTS; s++) {
            const float a = 6.2831853f * float(s) / SEGMENTS;
            const float y = base - 500.0f * float(r);
            part.vertices.push_back(
                {int16_t(radius * std::cos(a)), int16_t(y), int16_t(radius * std::sin(a))});
            const float pull = 0.15f * float(r + 1);
            deltas.i16(int16_t(-pull * radius * std::cos(a)));
            deltas.i16(int16_t(-300 * (r + 1)));
            deltas.i16(int16_t(-pull * radius * std::sin(a)));
            deltas.i16(0);
        }
    for (int r = 0; r < RINGS; r++)
        for (int s = 0; s < SEGMENTS; s++) {
            const int n = (s + 1) % SEGMENTS;
            lmd_textured q;
            q.vertex = {uint16_t(r * SEGMENTS + s), uint16_t(r * SEGMENTS + n),
                        uint16_t((r + 1) * SEGMENTS + s), uint16_t((r + 1) * SEGMENTS + n)};
            const uint8_t u0 = uint8_t(31 * s / SEGMENTS), u1 = uint8_t(31 * (s + 1) / SEGMENTS);
            const uint8_t v0 = uint8_t(31 * r / RINGS), v1 = uint8_t(31 * (r + 1) / RINGS);
            q.uv = {{{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}}};
            q.shade = uint8_t(which == 0 ? 160 - 20 * r : 100 + 25 * r);
            part.textured_quads.push_back(q);
        }
    *lmd = lmd_part_bytes(part);
}

} // namespace

int sample_write_fx_extra(const std::string &data, std::vector<lgp_writer_file> *archive,
                          std::string *error) {
    const std::string battle = data + "/battle";
    // The wardens: the raw file in the folder, the converted set in the archive.
    const std::string wardens = battle + "/" + SAMPLE_WARDEN_FOLDER;
    std::error_code code;
    std::filesystem::create_directories(wardens, code);
    if (code) {
        *error = wardens + ": " + code.message();
        return 0;
    }
    for (int k = 1; k <= SAMPLE_WARDENS; k++) {
        char name[16];
        snprintf(name, sizeof name, "WARDEN%02d.DAT", k);
        battle_model_set set;
        std::vector<lgp_writer_file> files;
        if (!sample_warden_set(k, &set, error) ||
            !battle_model_set_files(set, name, 0, &files, error))
            return 0;
        raw_enemy_file raw;
        for (const battle_set_bone &b : set.bones) {
            raw_mdl_bone bone;
            bone.parent = int16_t(b.parent);
            bone.length = int16_t(b.length);
            raw.body.bones.push_back(bone);
        }
        raw.body.bones[0].part = lmd_part_bytes(
            box_part(-400, 400, -1500, 0, -250, 250, {uint8_t(120 + 9 * k), 120, 180}));
        raw.header = set.header;
        if (!put(wardens + "/" + name, raw_sections_bytes(raw_enemy_sections(raw)), error))
            return 0;
        for (lgp_writer_file &f : files)
            archive->push_back(
                {std::string(ARCHIVE_FOLDER) + SAMPLE_WARDEN_FOLDER + "/" + f.path, f.data});
    }
    for (int m = 0; m < 2; m++) {
        std::vector<uint8_t> lmd, ply;
        sky_model(m, &lmd, &ply);
        if (!put(battle + "/" + SAMPLE_SKY_MODELS[m][0], lmd, error) ||
            !put(battle + "/" + SAMPLE_SKY_MODELS[m][1], ply, error))
            return 0;
    }
    // The last boss: a body, two arms and a head, so that its pieces fly from four parts;
    // the limbs' file: the two limbs that climb out of the ground. Each box has textured
    // faces (on the boss's texture) and gouraud ones, as the boss model writer makes them.
    struct box {
        int16_t lo[3], hi[3];
        uint8_t rgb[3];
    };
    auto model = [](const std::vector<box> &boxes) {
        poly_model_src m;
        for (const box &b : boxes)
            m.parts.push_back(poly_box(b.lo, b.hi, 0x1C, b.rgb));
        return poly_model_bytes(m);
    };
    const std::vector<box> boss = {{{-300, -1400, -200}, {300, -400, 200}, {90, 40, 120}},
                                   {{-700, -1300, -80}, {-300, -1100, 80}, {150, 60, 170}},
                                   {{300, -1300, -80}, {700, -1100, 80}, {150, 60, 170}},
                                   {{-150, -1750, -150}, {150, -1400, 150}, {220, 200, 230}}};
    const std::vector<box> limbs = {{{-80, -1200, -80}, {80, 0, 80}, {120, 100, 70}},
                                    {{-60, -1500, -60}, {60, -1200, 60}, {200, 60, 40}}};
    return put(battle + "/" + SAMPLE_BOSS_MODEL_FILES[0], model(boss), error) &&
           put(battle + "/" + SAMPLE_BOSS_MODEL_FILES[1], model(limbs), error);
}
