// The registry and its install: every module found by its folder, the families in order,
// and a listed module reached through the dispatch's own routines (its start rows, its
// preload windows and row) the moment its row names its entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/fx/dispatch.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "effects/effect_modules.h"
#include "effects/magic/magic.h"
#include "effects/registry.h"
#include "support/capture.h"

namespace {

TEST(Registry, ModulesAreFoundByFolderInFamilyOrder) {
    const int32_t n = fx_module_total();
    ASSERT_GT(n, 0);
    int32_t family = 0;
    for (int32_t i = 0; i < n; i++) {
        const fx_module *m = fx_module_at(i);
        ASSERT_NE(m, nullptr);
        EXPECT_GE(m->family, family) << m->folder;
        family = m->family;
        // A module drawing from the common textures has no folder; one folder may serve
        // two modules (the first listed is found).
        if (!m->folder) continue;
        const fx_module *found = fx_find_module(m->folder);
        ASSERT_NE(found, nullptr) << m->folder;
        EXPECT_STREQ(found->folder, m->folder);
    }
    EXPECT_EQ(fx_module_at(n), nullptr);
    EXPECT_EQ(fx_module_at(-1), nullptr);
    EXPECT_EQ(fx_find_module("MAGIC/fire"), nullptr) << "exact match";
    EXPECT_EQ(fx_find_module(nullptr), nullptr);
    const fx_module *fire = fx_find_module("MAGIC/FIRE");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fx_module_built(fire), 1);
    fx_module half = *fire;
    half.load = nullptr;
    EXPECT_EQ(fx_module_built(&half), 0);
    const fx_entry unbuilt[] = {{"start_fx_fire", start_fx_fire}, {"start_fx_fire_2", nullptr}};
    half = *fire;
    half.entries = unbuilt;
    half.entry_count = 2;
    EXPECT_EQ(fx_module_built(&half), 0);
}

uint8_t g_kind, g_id;

TEST(Registry, FireIsReachedThroughTheDispatchItsRowsNameIt) {
    install_effect_modules();
    EXPECT_EQ(effect_start_table[effect_start_row(MAGIC_TYPE, 27)], start_fx_fire);
    EXPECT_EQ(effect_start_table[effect_start_row(ITEM_TYPE, 53)], start_fx_fire);
    EXPECT_EQ(effect_preload_table[1], load_fx_fire);
    struct window {
        uint8_t kind, id;
    } named[] = {{ITEM_TYPE, 20},       {ITEM_TYPE, 53},       {MAGIC_TYPE, 27},
                 {MONSTERMAG_TYPE, 30}, {MONSTERMAG_TYPE, 41}, {MONSTERMAG_TYPE, 45},
                 {LIMIT_TYPE, 43},      {LIMIT_TYPE, 48}};
    for (const window &w : named)
        EXPECT_EQ(action_loader_row(w.kind, w.id, 0), 1) << int(w.kind) << " " << int(w.id);
    // The windows beside FIRE's name other modules' rows.
    EXPECT_NE(action_loader_row(LIMIT_TYPE, 49, 0), 1);
    EXPECT_NE(action_loader_row(ITEM_TYPE, 21, 0), 1);

    // The scripts' own start: the entry with the played targets.
    fx_world_reset();
    fx_played_reset();
    reset_task_pools();
    battle_running = 1;
    fx_played.actor_action = [](int32_t, uint8_t *kind, uint8_t *id) {
        *kind = g_kind;
        *id = g_id;
    };
    static const uint16_t mask = 0x30;
    fx_played.target_mask = &mask;
    g_kind = MAGIC_TYPE;
    g_id = 27;
    start_action_effect(0);
    EXPECT_EQ(effect_tasks.live, 1) << "the fire's spawner";
    reset_task_pools();
    fx_played_reset();
}

TEST(Registry, EveryModuleIsBuiltAndAnswersItsOwnRows) {
    const std::string said = capture_debug([] { install_effect_modules(); });
    EXPECT_EQ(said, "") << "a reach without its entry";
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        EXPECT_TRUE(fx_module_built(m)) << m->folder;
        for (int32_t r = 0; r < m->reach_count; r++) {
            const fx_reach &at = m->reach[r];
            if (at.how != FX_AT_START) continue;
            const effect_start cell = effect_start_table[effect_start_row(at.kind, at.id)];
            EXPECT_EQ(cell, m->entries[at.entry].start)
                << m->entries[at.entry].name << " " << int(at.kind) << " " << at.id;
        }
    }
    EXPECT_NE(start_fx_durma3, nullptr);
    EXPECT_EQ(effect_start_table[effect_start_row(ITEM_TYPE, 35)], start_fx_thunder4);
    // A second install gives the same tables.
    effect_start before[EFFECT_START_ROWS];
    memcpy(before, effect_start_table, sizeof before);
    int16_t index[EFFECT_PRELOAD_INDEX];
    memcpy(index, effect_preload_index, sizeof index);
    install_effect_modules();
    EXPECT_EQ(memcmp(before, effect_start_table, sizeof before), 0);
    EXPECT_EQ(memcmp(index, effect_preload_index, sizeof index), 0);
}

} // namespace
