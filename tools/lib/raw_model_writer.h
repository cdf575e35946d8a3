// Raw battle model files: numbered section files (a count, an offset table and the
// sections), model sections (a bone table with one LMD part per bone, or a single part),
// and the section layouts of the party and enemy files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lmd_writer.h"

using raw_bytes = std::vector<uint8_t>;

// Sections laid out after the table in order.
raw_bytes raw_sections_bytes(const std::vector<raw_bytes> &sections);
// The sections of a file, 0 with the reason in `error` when the table does not fit.
int raw_sections_split(const raw_bytes &file, std::vector<raw_bytes> *out, std::string *error);

// Parts are LMD parts' bytes (lmd_part_bytes); empty: none.
struct raw_mdl_bone {
    int16_t parent = -1; // bone number, -1 a root
    int16_t length = 0;
    raw_bytes part;
};

// With no bones the section holds the single part `root`.
struct raw_mdl {
    std::vector<raw_mdl_bone> bones;
    raw_bytes root;
};
raw_bytes mdl_section_bytes(const raw_mdl &model);

// The enemy layout: model, header, body animations, then with a weapon the weapon
// animations and the weapon model, last the TIM. A weapon file has 16 body and 16 weapon
// animations (36 sections).
struct raw_enemy_file {
    raw_mdl body;
    raw_bytes header;
    std::vector<raw_bytes> anims;        // AMP data
    std::vector<raw_bytes> weapon_anims; // AMP data, with the weapon
    bool has_weapon = false;
    raw_mdl weapon;
    raw_bytes tim;
};
std::vector<raw_bytes> raw_enemy_sections(const raw_enemy_file &file);

// The party layout: model, header, 52 body animations, the weapon animations, the TIM
// and 16 weapon models. Without a TIM (the frog) only the animations follow the header.
struct raw_party_file {
    raw_mdl body;
    raw_bytes header;
    std::vector<raw_bytes> anims;
    std::vector<raw_bytes> weapon_anims;
    bool has_tim = true;
    raw_bytes tim;
    std::vector<raw_mdl> weapons; // 16
};
std::vector<raw_bytes> raw_party_sections(const raw_party_file &file);
