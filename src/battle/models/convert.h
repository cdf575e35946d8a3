// The off-line converters of raw battle models: section files (a count, an offset table
// and the sections), model sections (a bone table with one LMD part per bone), and the
// party, enemy and limit-break files turned into the binary sets the game loads, with
// the drivers that convert every model.
#pragma once

#include <cstdint>
#include <vector>

struct anim;
struct battle_load_opts;
struct battle_model;
struct lmd_context;
struct render_setup;
struct rsd_resource;
struct skeleton;
struct stage_model;
struct tim_image;

constexpr int32_t PARTY_BODY_ANIMS = 52;
constexpr int32_t PARTY_WEAPONS = 16;
constexpr int32_t ENEMY_WEAPON_LAYOUT_SECTIONS = 36;
constexpr int32_t MDL_HEADER_SIZE = 12;
constexpr int32_t MDL_BONE_SIZE = 8;

// A raw section file checked against its bytes: section i runs from offsets[i] to the
// next offset, the last to the end of the file.
struct raw_file {
    const uint8_t *data = nullptr;
    int32_t size = 0;
    std::vector<uint32_t> offsets; // in bytes
    std::vector<uint8_t> flagged;  // with high-bit flags: bit 31 of the section's offset
};

struct raw_section {
    const uint8_t *data;
    int32_t size;
};

// 1 when the table fits the file and its offsets ascend inside it (with `word_units` they
// count 4-byte words; with `high_bit_flags` bit 31 is a flag of the section, as stage
// files mark their semi-transparent parts); 0 with an error line naming `name`.
int raw_file_parse(const uint8_t *data, int32_t size, int word_units, int high_bit_flags,
                   const char *name, raw_file *out);
inline int32_t raw_section_count(const raw_file &f) {
    return int32_t(f.offsets.size());
}
// Section i; empty outside the file's sections.
raw_section raw_file_section(int32_t i, const raw_file &f);

// "%s.%c%02d" from the name without its extension.
void texture_file_name(int32_t number, const char *name, char *out);
void part_file_name(int32_t number, const char *name, char *out);
void weapon_part_file_name(int32_t number, const char *name, char *out);

// A model section into a skeleton with a render model per part; the section's textures
// are cut from `tim` and numbered on from opts->texture_count, which ends as the model's
// texture count so far. Null with an error line for a damaged section.
skeleton *convert_model_section(battle_load_opts *opts, const uint8_t *section, int32_t size,
                                tim_image *tim, render_setup *setup, const char *name);
// One LMD part through the context, written as N.Pnn (N.Wnn in the weapon pass) when
// converting, and made into a render model with the context's textures.
rsd_resource *lmd_to_part_model(battle_load_opts *opts, const uint8_t *part, int32_t size,
                                tim_image *tim, render_setup *setup, lmd_context *context,
                                const char *name);

// N.B: the header block as it is. 1 when written.
int save_header_file(int32_t size, const uint8_t *data, const char *name);

// Raw party and enemy files (from the current folder, after entering the battle data
// folder) into a model, writing the binary set beside them when opts->convert is set.
battle_model *load_player_model(battle_load_opts *opts, render_setup *setup, const char *name);
battle_model *load_enemy_model(battle_load_opts *opts, render_setup *setup, const char *name);
// The model's 16 limit animations from LIMIT/<name>, written as its pack when converting.
void convert_limit_anims(battle_load_opts *opts, battle_model *model, const char *name);

// A raw stage file (header, LMD parts, TIM) into a stage, writing its binary set when
// opts->convert is set; a part whose offset has bit 31 set and every part after it are
// drawn with blend mode 1.
stage_model *load_stage_model_raw(int32_t number, battle_load_opts *opts, render_setup *setup,
                                  const char *name);

void convert_all_enemies(void);
void convert_all_players(void);
// With the battle's live stage (`stage` points at it; null: no battle, nothing is done):
// every stage converted in turn, then the live one loaded again from its binary set.
void convert_all_stages(stage_model **stage);
