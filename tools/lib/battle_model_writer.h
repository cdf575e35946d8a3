// Binary battle model sets and stage sets: the descriptor (D), the header block (B), the
// polygon parts (Pnn) and weapons (Wnn), the texture files (Tnn) and the animation pack
// (A00), as named files under the model's name or under the battle archive's four-letter
// names; and jointed figures of coloured boxes made into polygon parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "amp_writer.h"
#include "lgp_writer.h"
#include "lmd_writer.h"

struct battle_set_bone {
    int32_t parent = -1;
    float length = 0.0f;
    std::vector<uint8_t> part; // a polygon file; empty: the bone has no part
};

struct battle_model_set {
    int32_t kind = 0;            // 0 enemy, 1 stage, 2 party
    std::vector<uint8_t> header; // the B file; empty: none
    int32_t has_skeleton = 1;
    std::vector<battle_set_bone> bones;
    std::vector<std::vector<uint8_t>> stage_parts; // stages: P00 upward
    std::vector<std::vector<uint8_t>> textures;    // texture data files T00 upward
    std::vector<std::vector<uint8_t>> weapons;     // polygon files W00 upward
    std::vector<amp_pack_entry> anims;             // body animations, then weapon ones
    int32_t weapon_anim_count = 0;
    int32_t weapon_anim_section = 0;
};

// The D file.
std::vector<uint8_t> battle_anim_set_bytes(const battle_model_set &set);
// Every file of the set, named from `name` (its extension replaced), or by the four-letter
// names with `archive_names`; 0 with the reason in `error` for a name of no archive row or
// counts the names cannot carry.
int battle_model_set_files(const battle_model_set &set, const std::string &name, int archive_names,
                           std::vector<lgp_writer_file> *out, std::string *error);

// The header block (B) of a party or enemy model as the scene reads it: 16-bit words 0-8,
// the sixteen joint bytes at 18, eight texture timeline offsets (u32) at 36, words 34-50,
// then 74 script offsets (u32) at 104 and the scripts after them; script i is scripts[i],
// or the first script for i past the list.
struct battle_model_header {
    int16_t model_word = 0; // word 0
    uint8_t flags = 0;      // byte 2
    int16_t size = 0, shadow_scale_x = 4096, shadow_scale_z = 4096, shadow_offset = -1;
    int16_t height = 0, height_b = 0, height_c = 0; // words 6, 7, 8
    uint8_t joints[16] = {};
    int16_t words_34_50[17] = {};
    std::vector<std::vector<uint8_t>> scripts;
};
constexpr int BATTLE_HEADER_SCRIPTS = 74;
constexpr int BATTLE_HEADER_SCRIPT_TABLE = 104;
std::vector<uint8_t> battle_model_header_bytes(const battle_model_header &header);

// A box between two corners, gouraud shaded: each face the colour scaled by its side.
struct battle_box {
    float lo[3], hi[3];
    uint8_t colour[3];
    // One colour a face, flat shaded (a stage's ground drawn without the depth test).
    bool flat = false;
};
// The polygon file of a set of boxes (one part); 0 with the reason in `error`.
int battle_box_part(const std::vector<battle_box> &boxes, std::vector<uint8_t> *out,
                    std::string *error);
// The same boxes as a raw LMD part for the converters: gouraud quads with the same corners,
// wound the same way (each face's front outwards) and shaded the same. The vertices are
// whole units, as the raw form stores them.
lmd_part battle_box_lmd(const std::vector<battle_box> &boxes);

// The options and set-up the off-line conversion runs with: the loaders' defaults, the
// battle models' set-up flags, files read through the file layer, and `convert` on.
struct battle_load_opts;
struct render_setup;
void battle_convert_setup(battle_load_opts *opts, render_setup *setup);
