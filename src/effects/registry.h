// The one list of every effect module: its data folder, the file rows its loader reads,
// its loader and entries, and where the battle reaches it (start-table rows, the named
// all-target and hit forms, summon ids, preload rows). The dispatch tables are filled
// from it, so a module is wired the moment its row names its loader and entries; the
// sample builder makes every folder from the same file rows.
#pragma once

#include <cstdint>

#include "battle/fx/dispatch.h"
#include "graphics/render.h"

// The module's family: the folder of src/effects it lives in.
enum fx_family : uint8_t {
    FX_MAGIC,  // spells, enemy skills, items, thrown weapons
    FX_LIMIT,  // limit breaks
    FX_SUMMON, // summons
    FX_ENEMY,  // enemy attacks
};

// One way the battle reaches an entry of the module.
enum fx_reach_how : uint8_t {
    FX_AT_START,       // effect_start_table row of (kind, id)
    FX_AT_ALL_TARGET,  // the all-target form of magic id (start_fx_durma3 and its kin)
    FX_AT_SUMMON,      // summon_module_starts[id]
    FX_AT_EXTRA_MODEL, // the extra-model start table's row of (kind, id)
    FX_AT_EXTRA_START, // extra_effect_start_table[id]
    FX_AT_LIMIT_HIT,   // start_fx_rova1_hit[id]
    FX_AT_BOSS_DEATH,  // start_fx_lastboss
    FX_AT_PRELOAD,     // effect_preload_index entry of (kind, id) naming preload_rows[entry]
};

struct fx_reach {
    uint8_t how;   // fx_reach_how
    uint8_t kind;  // action_kind for FX_AT_START and FX_AT_EXTRA_MODEL, else 0
    uint16_t id;   // action id, summon id or table row
    uint8_t entry; // index into the module's entries (FX_AT_PRELOAD: into preload_rows)
};

struct fx_entry {
    const char *name; // start_fx_<word>, start_fx_<word>_2, ... or the module's own name
    effect_start start;
};

struct fx_module {
    const char *folder; // the data folder under the effects folder, "MAGIC/FIRE"
    uint8_t family;     // fx_family
    const render_file_entry *rows;
    int32_t row_count;
    effect_loader load;
    const fx_entry *entries;
    int32_t entry_count;
    const fx_reach *reach;
    int32_t reach_count;
    const int16_t *preload_rows; // rows of effect_preload_table that name the loader
    int32_t preload_count;
};

// The families' tables, each in a file of its own (registry_<family>.cpp).
extern const fx_module fx_magic_modules[];
extern const int32_t fx_magic_module_count;
extern const fx_module fx_limit_modules[];
extern const int32_t fx_limit_module_count;
extern const fx_module fx_summon_modules[];
extern const int32_t fx_summon_module_count;
extern const fx_module fx_enemy_modules[];
extern const int32_t fx_enemy_module_count;

// Every module, the families in the order above.
int32_t fx_module_total(void);
const fx_module *fx_module_at(int32_t i);

// The module of a folder (exact match), or null.
const fx_module *fx_find_module(const char *folder);
// 1 when the module's loader and every entry are built.
int32_t fx_module_built(const fx_module *module);
