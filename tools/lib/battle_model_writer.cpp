// Binary battle model sets and stage sets.
#include "battle_model_writer.h"

#include "fx_model_writer.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "battle/models/battle_model.h"
#include "file/file.h"
#include "graphics/dx_rend.h"
#include "host/host_file.h"
#include "polygon/plytopd.h"
#include "polygon/polygon.h"
#include "tool_file.h"

// Writes the fixed descriptor and then one entry per bone, in bone order. The counts come from the
// set's own lists, so they agree with the files battle_model_set_files produces from the same set.
std::vector<uint8_t> battle_anim_set_bytes(const battle_model_set &set) {
    anim_set d{};
    d.kind = set.kind;
    d.has_header = set.header.empty() ? 0 : 1;
    d.has_skeleton = set.has_skeleton;
    d.bone_count = int32_t(set.bones.size());
    d.part_count = int32_t(set.stage_parts.size());
    d.texture_count = int32_t(set.textures.size());
    // The list holds body animations first and weapon ones after, so the body count is what
    // remains: ten entries with three for weapons give seven.
    d.anim_count = int32_t(set.anims.size()) - set.weapon_anim_count;
    d.weapon_anim_section = set.weapon_anim_section;
    d.weapon_count = int32_t(set.weapons.size());
    d.weapon_anim_count = set.weapon_anim_count;
    std::vector<uint8_t> out;
    byte_writer w(&out);
    io_fields(w, d);
    for (const battle_set_bone &b : set.bones) {
        // The last field tells whether the bone has a part. battle_model_set_files writes a P file
        // for just those bones.
        anim_set_entry e{b.parent, b.length, b.part.empty() ? 0 : 1};
        io_fields(w, e);
    }
    return out;
}

int battle_model_set_files(const battle_model_set &set, const std::string &name, int archive_names,
                           std::vector<lgp_writer_file> *out, std::string *error) {
    // Tested before anything is added, so a set that is too large leaves the output list as it
    // was.
    if (set.bones.size() > 50 || set.stage_parts.size() > 50 || set.textures.size() > 10 ||
        set.weapons.size() > 16) {
        *error = name + ": more parts, textures or weapons than the file names can number";
        return 0;
    }
    // A name without a dot is kept whole, because rfind then gives npos and substr takes
    // everything.
    const std::string stem = name.substr(0, name.rfind('.'));
    // Appends one file under its final name. A failure stops the caller at once, but files added
    // earlier stay in the list, so the list is complete only when the function returns 1.
    auto add = [&](const std::string &ext, std::vector<uint8_t> data) {
        std::string file = stem + "." + ext;
        if (archive_names) {
            // Starts empty so that a name for which the callback writes nothing is recognised and
            // refused.
            char mapped[8] = "";
            battle_name_callback(file.c_str(), mapped);
            if (!mapped[0]) {
                *error = file + ": no battle archive name";
                return false;
            }
            file = mapped;
        }
        out->push_back({file, std::move(data)});
        return true;
    };
    // Two digits at least, every digit of a larger number kept.
    auto numbered = [](char letter, size_t n) {
        // 7 becomes "07" and 12 stays "12".
        std::string digits = std::to_string(n);
        if (digits.size() < 2) digits.insert(0, 1, '0');
        return letter + digits;
    };
    if (!add("D", battle_anim_set_bytes(set))) return 0;
    if (!set.header.empty() && !add("B", set.header)) return 0;
    // The number is the bone's index, not a running count: when bone 2 has no part, bone 3 still
    // gets P03.
    for (size_t i = 0; i < set.bones.size(); i++)
        if (!set.bones[i].part.empty() && !add(numbered('P', i), set.bones[i].part)) return 0;
    // Stage parts take P names from P00 too, the same range as the bone parts above.
    for (size_t i = 0; i < set.stage_parts.size(); i++)
        if (!add(numbered('P', i), set.stage_parts[i])) return 0;
    for (size_t i = 0; i < set.weapons.size(); i++)
        if (!add(numbered('W', i), set.weapons[i])) return 0;
    for (size_t i = 0; i < set.textures.size(); i++)
        if (!add(numbered('T', i), set.textures[i])) return 0;
    // Body and weapon animations share this one pack. The descriptor's counts tell where the
    // weapon ones begin.
    if (!set.anims.empty() && !add("A00", amp_pack_bytes(set.anims))) return 0;
    return 1;
}

// The fields are written strictly in order, so their sizes fix the offsets: 4 bytes, seven words
// to 18, the joints to 34, one word to 36, the timelines to 68 and seventeen words to 102.
std::vector<uint8_t> battle_model_header_bytes(const battle_model_header &h) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.i16(h.model_word);
    w.u8(h.flags);
    w.u8(0);
    for (int16_t v : {h.size, h.shadow_scale_x, h.shadow_scale_z, h.shadow_offset, h.height,
                      h.height_b, h.height_c})
        w.i16(v);
    w.bytes(h.joints, sizeof h.joints);
    w.u16(0);
    w.skip(32); // no texture timelines
    for (int16_t v : h.words_34_50)
        w.i16(v);
    // Pads from 102 to the table at 104. The subtraction is unsigned, so fields added above must
    // not run past the table's start.
    w.skip(size_t(BATTLE_HEADER_SCRIPT_TABLE) - out.size());
    // An empty list is replaced by one two-byte script. The table below falls back on offsets[0],
    // so there must be at least one script.
    const std::vector<std::vector<uint8_t>> scripts =
        h.scripts.empty() ? std::vector<std::vector<uint8_t>>{{0x00, 0xEE}} : h.scripts;
    // Scripts start right after the table, at 104 + 4 * 74 = 400. With a first script of 10 bytes
    // the second starts at 410.
    uint32_t at = uint32_t(BATTLE_HEADER_SCRIPT_TABLE + 4 * BATTLE_HEADER_SCRIPTS);
    std::vector<uint32_t> offsets;
    for (const auto &script : scripts) {
        offsets.push_back(at);
        at += uint32_t(script.size());
    }
    for (int i = 0; i < BATTLE_HEADER_SCRIPTS; i++)
        w.u32(size_t(i) < offsets.size() ? offsets[size_t(i)] : offsets[0]);
    for (const auto &script : scripts)
        w.bytes(script.data(), script.size());
    return out;
}

namespace {

// Each face's corners in quad order (0, 1, 2, 3 with 1, 3, 2 the second triangle), its
// front outwards, and the light on each side, so that the sides stay apart.
const int BOX_FACES[6][4] = {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                             {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};
// Indexed like BOX_FACES, whose rows are the sides at low z, high z, low y, high y, low x and high
// x.
const double BOX_LIGHT[6] = {0.62, 1.0, 0.8, 0.7, 0.86, 0.74};

// The bits of i pick the high or low bound for x, y and z: corner 5 is high x, low y, high z.
// BOX_FACES relies on this numbering.
std::array<float, 3> box_corner(const battle_box &b, int i) {
    return {i & 1 ? b.hi[0] : b.lo[0], i & 2 ? b.hi[1] : b.lo[1], i & 4 ? b.hi[2] : b.lo[2]};
}

// The colour of corner c of face f, 0xAARRGGBB.
uint32_t box_colour(const battle_box &b, int f, int c) {
    // Corner 0 gets the side's full light and the others nine tenths, unless the box is flat. A
    // channel of 200 on face 1 gives 200 and then 180.
    const double shade = BOX_LIGHT[f] * (c == 0 || b.flat ? 1.0 : 0.9);
    uint32_t rgb = 0xFF000000u;
    for (int k = 0; k < 3; k++)
        rgb |= uint32_t(uint8_t(b.colour[k] * shade)) << (16 - 8 * k);
    return rgb;
}

} // namespace

lmd_part battle_box_lmd(const std::vector<battle_box> &boxes) {
    lmd_part part;
    for (const battle_box &b : boxes) {
        // Each box adds eight vertices, so the second box's corners start at 8. Indices are
        // 16-bit, which limits one part to 8192 boxes.
        const uint16_t first = uint16_t(part.vertices.size());
        for (int i = 0; i < 8; i++) {
            const std::array<float, 3> v = box_corner(b, i);
            // Rounds to the nearest unit with halves away from zero: 1.5 becomes 2 and -1.5
            // becomes -2.
            part.vertices.push_back({int16_t(std::lround(v[0])), int16_t(std::lround(v[1])),
                                     int16_t(std::lround(v[2]))});
        }
        for (int f = 0; f < 6; f++) {
            // A flat box is a gouraud quad here as well. box_colour gives its four corners the
            // same colour, so it still looks flat.
            lmd_gouraud q{};
            for (int c = 0; c < 4; c++) {
                q.vertex[size_t(c)] = uint16_t(first + BOX_FACES[f][c]);
                const uint32_t rgb = box_colour(b, f, c);
                q.rgb[size_t(c)] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
            }
            part.quads.push_back(q);
        }
    }
    return part;
}

// The defaults must be set first. The read mode, the model flags and convert are then laid over
// them, and a later init call could undo them.
void battle_convert_setup(battle_load_opts *opts, render_setup *setup) {
    battle_load_opts_init(opts);
    render_setup_init(setup);
    file_mode_init(FILE_MODE_READ, &setup->mode);
    battle_model_setup_flags(setup);
    opts->convert = 1;
}

// Builds the same corners and colours as battle_box_lmd, but keeps the vertices as unrounded
// floats. The caller must pass an error string, since a failure reads and extends it.
int battle_box_part(const std::vector<battle_box> &boxes, std::vector<uint8_t> *out,
                    std::string *error) {
    std::vector<polygon_vector> vertices;
    std::vector<ply_polygon> entries;
    std::vector<ply_attribute> attributes;
    for (const battle_box &b : boxes) {
        const int32_t first = int32_t(vertices.size());
        for (int i = 0; i < 8; i++) {
            const std::array<float, 3> v = box_corner(b, i);
            vertices.push_back({v[0], v[1], v[2]});
        }
        for (int f = 0; f < 6; f++) {
            ply_polygon e{};
            e.polygon = 1;
            e.quad = 1;
            // Face corners are numbered within their box, so the box's first vertex is added.
            for (int c = 0; c < 4; c++)
                e.vertex[c] = first + BOX_FACES[f][c];
            entries.push_back(e);
            ply_attribute a{};
            // A flat box turns off both the kind and the gouraud mark; its four corner colours are
            // still filled in, all equal.
            a.kind = b.flat ? 0 : 1;
            a.gouraud = b.flat ? 0 : 1;
            a.blend_mode = 4;
            a.flags = 0x2; // both sides: the figures turn
            for (int c = 0; c < 4; c++)
                a.colors[c] = box_colour(b, f, c);
            attributes.push_back(a);
        }
    }
    if (fx_polygon_bytes(vertices, entries, attributes, out, error)) return 1;
    *error = "the box part: " + *error;
    return 0;
}
