// The registry's install is the one place that fills the dispatch tables: every reach of
// every listed module goes to its table, with the module's own entry and loader.
#include "effects/registry.h"

#include <cstring>

#include "battle/fx/own/summon.h"
#include "dbg/dbg.h"
#include "effects/effect_modules.h"
#include "effects/limit/sulvinor.h"
#include "effects/summon/greldon3.h"

namespace {

// The count is held by address because the tables are declared here without a size, so it can't be
// worked out in this file and is read when a function runs.
struct family_table {
    const fx_module *modules;
    const int32_t *count;
};

const family_table FAMILIES[] = {{fx_magic_modules, &fx_magic_module_count},
                                 {fx_limit_modules, &fx_limit_module_count},
                                 {fx_summon_modules, &fx_summon_module_count},
                                 {fx_enemy_modules, &fx_enemy_module_count}};

// The all-target forms by the magic id whose several-targets case they play.
struct all_target_slot {
    uint16_t id;
    effect_start *start;
};
const all_target_slot ALL_TARGET_SLOTS[] = {{29, &start_fx_durma3},
                                            {32, &start_fx_klomet2},
                                            {35, &start_fx_thunder4},
                                            {41, &start_fx_bio4},
                                            {44, &start_fx_grav5}};

// Returns the address of the start pointer itself, so the caller can overwrite it. An id with no
// all-target form gives null, which put ignores.
effect_start *all_target_slot_of(uint16_t id) {
    for (const all_target_slot &s : ALL_TARGET_SLOTS)
        if (s.id == id) return s.start;
    return nullptr;
}

void put(effect_start *cell, effect_start entry) {
    if (cell) *cell = entry;
}

// Writes one reach into its dispatch table. A preload reach is handled first and needs no built
// module, because it stores a row number and not an entry.
void install_reach(const fx_module &m, const fx_reach &r, int32_t built) {
    if (r.how == FX_AT_PRELOAD) {
        const int32_t at = effect_preload_entry(r.kind, uint8_t(r.id));
        // Here entry indexes preload_rows, not entries. With one preload row, only entry 0 passes;
        // any higher number writes nothing.
        if (at >= 0 && r.entry < m.preload_count)
            effect_preload_index[at] = m.preload_rows[r.entry];
        return;
    }
    // One missing start function makes built 0, so all the module's start reaches are written as
    // null, including those whose own entry exists.
    effect_start entry = built && r.entry < m.entry_count ? m.entries[r.entry].start : nullptr;
    // A reach without its entry leaves its row empty, which plays nothing, as the empty
    // rows of the tables do.
    if (!entry)
        debug_printf("ERROR: EFFECT MODULE %s REACHES ENTRY %d, WHICH IT HAS NOT\n",
                     m.folder ? m.folder : "?", (int)r.entry);
    switch (r.how) {
    case FX_AT_START: {
        const int32_t row = effect_start_row(r.kind, uint8_t(r.id));
        if (row >= 0) effect_start_table[row] = entry;
        break;
    }
    case FX_AT_ALL_TARGET:
        put(all_target_slot_of(r.id), entry);
        break;
    case FX_AT_SUMMON:
        if (r.id < SUMMON_MODELS) summon_module_starts[r.id] = entry;
        break;
    case FX_AT_EXTRA_MODEL:
        // No break: every row with this kind and id gets the entry.
        for (extra_start_row &row : extra_start_table)
            if (row.kind == r.kind && row.id == r.id) row.start = entry;
        break;
    case FX_AT_EXTRA_START:
        if (r.id < EXTRA_EFFECT_START_ROWS) extra_effect_start_table[r.id] = entry;
        break;
    case FX_AT_LIMIT_HIT:
        if (r.id < LIMIT_HIT_STARTS) start_fx_rova1_hit[r.id] = entry;
        break;
    case FX_AT_BOSS_DEATH:
        start_fx_lastboss = entry;
        break;
    default:
        break;
    }
}

void install_module(const fx_module &m) {
    // Worked out once for all reaches. An unbuilt module still has its reaches installed, with
    // null starts, but its loader stays out of the preload table.
    const int32_t built = fx_module_built(&m);
    for (int32_t i = 0; i < m.reach_count; i++)
        install_reach(m, m.reach[i], built);
    if (!built) return;
    for (int32_t i = 0; i < m.preload_count; i++) {
        // Row 0 is refused as well as rows past the end, so a loader can't be installed there.
        const int16_t row = m.preload_rows[i];
        if (row > 0 && row < EFFECT_PRELOAD_ROWS) effect_preload_table[row] = m.load;
    }
}

} // namespace

int32_t fx_module_total(void) {
    int32_t n = 0;
    for (const family_table &f : FAMILIES)
        n += *f.count;
    return n;
}

// Numbers the modules straight through the families. With families of 40 and 20, index 45 fails
// the first test, becomes 5 and picks the sixth module of the second. Past the last one it returns
// null.
const fx_module *fx_module_at(int32_t i) {
    if (i < 0) return nullptr;
    for (const family_table &f : FAMILIES) {
        if (i < *f.count) return &f.modules[i];
        i -= *f.count;
    }
    return nullptr;
}

// The match is case-sensitive, and folders are written in both cases, so a caller must use the
// module's own spelling. Rows without a folder are skipped.
const fx_module *fx_find_module(const char *folder) {
    if (!folder) return nullptr;
    const int32_t n = fx_module_total();
    for (int32_t i = 0; i < n; i++) {
        const fx_module *m = fx_module_at(i);
        if (m->folder && strcmp(m->folder, folder) == 0) return m;
    }
    return nullptr;
}

int32_t fx_module_built(const fx_module *module) {
    // A module without files (it draws from the common textures) needs no loader.
    if (!module || (!module->load && module->row_count > 0) || module->entry_count <= 0) return 0;
    // All entries must have a start function; a single null marks the whole module as not built.
    for (int32_t i = 0; i < module->entry_count; i++)
        if (!module->entries[i].start) return 0;
    return 1;
}

void install_effect_modules(void) {
    // The tables are emptied before anything is installed, so a second call leaves no entry from
    // the first.
    clear_effect_tables();
    for (fx_start_entry &s : summon_module_starts)
        s = nullptr;
    for (extra_start_row &r : extra_start_table)
        r.start = nullptr;
    // The dispatch's own rows: actions that bring a figure on stage.
    effect_start_table[effect_start_row(ITEM_TYPE, 24)] = start_extra_model_effect;
    // Written before the modules are installed, so a module that reaches one of these rows
    // replaces the figure's start.
    effect_start_table[effect_start_row(MAGIC_TYPE, 7)] = start_extra_model_effect;
    effect_start_table[effect_start_row(MAGIC_TYPE, 8)] = start_extra_model_effect;
    const int32_t n = fx_module_total();
    for (int32_t i = 0; i < n; i++)
        install_module(*fx_module_at(i));
}

// Forwards to the two effects that keep something beyond their own run, so the caller needn't know
// them.
void end_effect_holds(void) {
    end_fx_sulvinor_hold();
    end_fx_greldon3_files();
}
