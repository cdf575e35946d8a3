// The effect folders of the sample: every folder of the effect registry, made from its
// file rows. A module that fixes something of a file (a sprite table's frame count and
// pages, a texture's palette rows or size, a reshaped model's vertex count) says so in a
// fact row; every other file gets the builder's defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct fx_file_fact {
    const char *folder;       // the module's folder, as the registry names it
    const char *file;         // a file name of one of its rows
    uint16_t sprite_frames;   // SPT: frames (0: the default)
    uint8_t sprite_pages;     // SPT: texture pages its cells use (0: 1)
    uint8_t palette_rows;     // TIM: palette rows (0: 1)
    uint16_t source_vertices; // RSD: polygon vertices, where the module rewrites them (0: any)
    uint16_t width, height;   // TIM: size in pixels (0: the default)
    uint16_t palette_y;       // TIM: the frame-buffer row of its first palette (0: row 0)
};

// Magic and limit modules' facts; summon and enemy modules' facts.
extern const fx_file_fact fx_facts_magic_limit[];
extern const int32_t fx_facts_magic_limit_count;
extern const fx_file_fact fx_facts_summon_enemy[];
extern const int32_t fx_facts_summon_enemy_count;

// A model whose module draws it at a scale far from what its row's vertex scale leads to:
// its reach from its origin once loaded (the file's extent times the row's vertex scale),
// in battle units.
struct fx_model_size {
    const char *folder, *file;
    uint16_t extent;
};
extern const fx_model_size fx_model_sizes[];
extern const int32_t fx_model_size_count;

// A model's reach once loaded: its size row's, else the rule by the row's vertex scale.
float sample_fx_model_extent(const char *folder, const char *file, int32_t vertex_scale);

struct lgp_writer_file;

// Every folder of the registry's modules under data/battle (data is the host folder of
// \kv3\data), and the files the game reads (models, polygon files, converted textures and
// binary sprite tables) into the magic archive under their battle folders, so that equal
// names of different folders stay apart. Folder and file names that differ only in case
// are written once, under the first spelling.
int sample_write_fx(const std::string &data, std::vector<lgp_writer_file> *archive,
                    std::string *error);
// The fact of a module's file, or null: the magic and limit facts, then the others.
const fx_file_fact *sample_fx_fact(const char *folder, const char *file);

struct fx_module;
struct fx_ring_model_spec;
// A model the module reshapes from its own key shapes, made from them (the shapes' order,
// the row's vertex scale): 1 and out filled; 0 for every other model, which gets a cone.
int sample_fx_ring_model(const fx_module &m, const char *file, fx_ring_model_spec *out);

// The files the effect modules load apart from their file rows: the thirteen wardens'
// model sets (SUMMON/WARDENS/WARDEN01.DAT on, in the folder and the magic archive), and
// in the battle data folder the two sky models and their morph deltas, the last boss's
// model file and the limbs' model file, which their modules read whole.
constexpr int32_t SAMPLE_WARDENS = 13;
constexpr char SAMPLE_WARDEN_FOLDER[] = "SUMMON/WARDENS";
constexpr const char *SAMPLE_SKY_MODELS[2][2] = {{"SKY_A.LMD", "SKY_B.PLY"},
                                                 {"SKY_C.LMD", "SKY_D.PLY"}};
constexpr const char *SAMPLE_BOSS_MODEL_FILES[2] = {"ENEMY331.DAT", "ENEMY012.DAT"};
int sample_write_fx_extra(const std::string &data, std::vector<lgp_writer_file> *archive,
                          std::string *error);
