// Lookup over the family tables. The summon and enemy tables stay empty here until their
// families' data lands.
#include "effects/registry.h"

#include <cstring>

const fx_module fx_summon_modules[1] = {};
const int32_t fx_summon_module_count = 0;
const fx_module fx_enemy_modules[1] = {};
const int32_t fx_enemy_module_count = 0;

int32_t fx_module_total(void) {
    return fx_magic_module_count + fx_limit_module_count + fx_summon_module_count +
           fx_enemy_module_count;
}

const fx_module *fx_module_at(int32_t i) {
    const fx_module *tables[] = {fx_magic_modules, fx_limit_modules, fx_summon_modules,
                                 fx_enemy_modules};
    const int32_t counts[] = {fx_magic_module_count, fx_limit_module_count, fx_summon_module_count,
                              fx_enemy_module_count};
    if (i < 0) return nullptr;
    for (int t = 0; t < 4; t++) {
        if (i < counts[t]) return &tables[t][i];
        i -= counts[t];
    }
    return nullptr;
}

const fx_module *fx_find_module(const char *folder) {
    if (!folder) return nullptr;
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        if (m->folder && strcmp(m->folder, folder) == 0) return m;
    }
    return nullptr;
}

int32_t fx_module_built(const fx_module *module) {
    if (!module || (module->row_count > 0 && !module->load)) return 0;
    for (int32_t i = 0; i < module->entry_count; i++)
        if (!module->entries[i].start) return 0;
    return 1;
}
