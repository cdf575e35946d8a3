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

// A box between two corners, gouraud shaded: each face the colour scaled by its side.
struct battle_box {
    float lo[3], hi[3];
    uint8_t colour[3];
};
// The polygon file of a set of boxes (one part); 0 with the reason in `error`.
int battle_box_part(const std::vector<battle_box> &boxes, std::vector<uint8_t> *out,
                    std::string *error);
