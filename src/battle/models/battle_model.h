// Battle models: the record of a loaded model (header block, skeleton, animations, limit
// animations, weapons), the loaders' options and presets, the model descriptor (D file)
// and the binary set it is built from, the four-letter names of the battle archive, and
// posing.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"
#include "file/file.h"
#include "polygon/anm_pose.h"

struct anim;
struct anim_root;
struct polygon_data;
struct render_setup;
struct rsd_resource;
struct skeleton;
struct skeleton_bone;

constexpr int32_t BATTLE_LIMIT_ANIMS = 16;
constexpr int32_t BATTLE_MAX_WEAPONS = 16;
constexpr int32_t BATTLE_MAX_PARTS = 50;
constexpr int32_t BATTLE_MAX_TEXTURES = 10;
constexpr int32_t BATTLE_ENEMY_MODELS = 370;

struct battle_model {
    uint8_t *header; // the B file as stored; offsets count from its first byte
    int32_t header_size;
    skeleton *skel;
    int32_t anim_count;
    anim **anims; // body animations, then weapon animations; entries may be null
    int32_t limit_anim_count;
    anim **limit_anims;
    int32_t weapon_count;
    skeleton **weapons;
    anm_transform transform;
    // The header's file (with its archive entry), named when its scripts prove damaged.
    char header_file[96];
};

struct battle_load_opts {
    int32_t page_from_polygon;
    int32_t wide_records;
    int32_t negate_y;
    // 1 after the options' init; no loader reads it.
    int32_t spare_flag;
    int32_t no_texture;
    int32_t no_weapons;
    int32_t unused_6;
    int32_t single_bone_anims;
    int32_t no_weapon_model;
    int32_t word_units;
    int32_t convert;
    int32_t binary;
    int32_t weapon_pass;
    int32_t part_index;
    int32_t texture_count;
};
static_assert(sizeof(battle_load_opts) == 60);

constexpr int32_t ANIM_SET_HEADER_SIZE = 52;
constexpr int32_t ANIM_SET_ENTRY_SIZE = 12;
enum : int32_t { ANIM_SET_ENEMY = 0, ANIM_SET_STAGE = 1, ANIM_SET_PARTY = 2 };

struct anim_set_entry {
    int32_t parent; // -1: a root bone
    float length;
    int32_t part_count;
};

// The D file's header with its entries, decoded into a block of their own.
struct anim_set {
    int32_t kind;
    int32_t has_header;
    int32_t has_skeleton;
    int32_t bone_count;
    int32_t reserved_16;
    int32_t part_count;
    int32_t texture_count;
    int32_t anim_count;
    int32_t weapon_anim_section;
    int32_t weapon_count;
    int32_t weapon_anim_count;
    int32_t reserved_44;
    anim_set_entry *entries;
};

// The D file's fields, listed once for reading and writing.
template <class Io, record_of<anim_set> R> void io_fields(Io &io, R &s) {
    io.field(s.kind);
    io.field(s.has_header);
    io.field(s.has_skeleton);
    io.field(s.bone_count);
    io.field(s.reserved_16);
    io.field(s.part_count);
    io.field(s.texture_count);
    io.field(s.anim_count);
    io.field(s.weapon_anim_section);
    io.field(s.weapon_count);
    io.field(s.weapon_anim_count);
    io.field(s.reserved_44);
    io.skip(4); // the entries word: an address in memory
}

template <class Io, record_of<anim_set_entry> R> void io_fields(Io &io, R &e) {
    io.field(e.parent);
    io.field(e.length);
    io.field(e.part_count);
}

// Parses a D file image into `set` (entries decoded into a block of their own); 1 on
// success, 0 with an error line for a short file or counts the file cannot hold.
int anim_set_parse(const uint8_t *data, int32_t size, const char *name, anim_set *set);

battle_load_opts *battle_load_opts_init(battle_load_opts *opts);
// Preset rows: enemies, stages, party (archive slot 2 under the four-letter names);
// limit animations, effect models, load_battle_model (archive slot 3, plain names).
enum : int32_t {
    MODEL_PRESET_ENEMY = 0,
    MODEL_PRESET_STAGE = 1,
    MODEL_PRESET_PARTY = 2,
    MODEL_PRESET_ACTION = 3,
    MODEL_PRESET_EFFECT = 4,
    MODEL_PRESET_EXTRA = 5,
};
render_setup *apply_model_preset(int force, int32_t row, battle_load_opts *opts,
                                 render_setup *setup);
// Set-up flags every battle model loader sets, and bits 0 and 1 of the word after the
// base colour (kept here as the set-up's palette_flags).
void battle_model_setup_flags(render_setup *setup);

battle_model *create_battle_model(int32_t anim_count, int32_t weapon_count);
void battle_model_free(battle_model *model);

battle_model *load_battle_model(int32_t blend_mode, const char *name);
// An effect's own model (section offsets in words, no texture section): the binary set
// replaces `previous`, which is freed; `previous` comes back when neither file loads.
battle_model *load_battle_effect_model(int force, int32_t blend_mode, const char *name,
                                       battle_model *previous);
battle_model *load_enemy_battle_model(int convert, int32_t number, battle_load_opts *opts,
                                      render_setup *setup);
// `weapon_byte`: the slot's weapon-model byte (its low four bits pick the weapon), -1
// for an empty slot.
battle_model *load_player_battle_model(int convert, int32_t weapon_byte, battle_load_opts *opts,
                                       render_setup *setup, const char *name);
battle_model *build_char_model(int fx_folder, int32_t weapon_index, const anim_set *set,
                               battle_load_opts *opts, render_setup *setup, const char *name);

anim_set *load_anim_set(int fx_folder, const file_mode *mode, const char *name);
void free_anim_set(int free_entries, anim_set *set);
anim_set *create_anim_set(int32_t kind, int32_t bone_count);
void destroy_anim_set(anim_set *set);
// The converters' side: the set written as the name's D file (1 on success), and a
// skeleton's parents, lengths and part counts copied into the entries.
int save_anim_set(const anim_set *set, const char *name);
void fill_anim_set_bones(anim_set_entry *entries, const skeleton *skel);

// A part's render model from its polygon data (taken over) and the model's texture files
// N.T00 onward; a missing texture file leaves its slot empty.
rsd_resource *make_part_model(int32_t texture_count, const char *name, polygon_data *polygon,
                              render_setup *setup);
// Hangs a part's render model on a bone (one model holder); freed when no holder can be had.
void give_bone_model(skeleton_bone *bone, rsd_resource *resource);

void pose_battle_model(int limit, int32_t index, int32_t frame, battle_model *model);
void pose_battle_weapon(int limit, int32_t index, int32_t frame, int32_t weapon,
                        battle_model *model);

// What the drawing reads of a frame: the root's rotation (degrees) and translation, and
// each bone's rotation (degrees), as decoded from the model's pack.
struct battle_model_pose {
    int32_t bone_count;
    const anim_root *root;
    const float_vector3 *bones; // bone_count entries
};
// The chosen animation (limit list with the flag), or null past its list or when absent.
anim *battle_model_anim(int limit, int32_t index, const battle_model *model);
// Frames of that animation, 0 when absent.
int32_t battle_model_frame_count(int limit, int32_t index, const battle_model *model);
// 1 with the frame's values; 0 (out cleared) for an absent animation or a frame outside it.
int battle_model_frame(int limit, int32_t index, int32_t frame, battle_model_pose *out,
                       const battle_model *model);

void load_limit_anims(battle_model *model, battle_load_opts *opts, render_setup *setup,
                      const char *limit_name);
void free_limit_anims(battle_model *model);

// The four-letter archive name of a model file, written with its zero byte into `out`
// (at least 5 bytes); `out` is left as it was for a name of no row.
void battle_name_callback(const char *name, char *out);
// The enemy tables the enemy loader fills from the model number.
int32_t enemy_blend_mode(int32_t number);
int32_t enemy_single_bone(int32_t number);

void preload_effect_models(void);
void test_archive_names(void);
