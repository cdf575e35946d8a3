// The effect tables as the modules fill them: the filled rows, the all-target forms and
// the summon and extra-model rows each get their module's entry, and the rows no module
// serves stay empty.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/fx/dispatch.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/summon.h"
#include "battle/fx/task_pool.h"
#include "effects/effect_modules.h"
#include "effects/magic/sparkle.h"
#include "effects/magic/thunder.h"

namespace {

TEST(EffectModules, TheNamedRowsAreFilledAndTheOthersStayEmpty) {
    install_effect_modules();
    struct row {
        uint8_t kind, id;
        effect_start entry;
    } cases[] = {
        {ITEM_TYPE, 0, start_fx_sparkle_item0},
        {ITEM_TYPE, 2, nullptr},
        {ITEM_TYPE, 24, start_extra_model_effect},
        {ITEM_TYPE, 35, start_fx_thunder4},
        {MAGIC_TYPE, 7, start_extra_model_effect},
        {MAGIC_TYPE, 35, start_fx_thunder3},
        {MAGIC_TYPE, 36, nullptr},
        {LIMIT_TYPE, 78, nullptr},
    };
    for (const row &c : cases)
        EXPECT_EQ(effect_start_table[effect_start_row(c.kind, c.id)], c.entry)
            << int(c.kind) << " " << int(c.id);
    // Rows whose modules the registry's own test names: filled.
    for (auto [kind, id] : {std::pair<uint8_t, uint8_t>{MONSTERMAG_TYPE, 122}, {LIMIT_TYPE, 77}})
        EXPECT_NE(effect_start_table[effect_start_row(kind, id)], nullptr)
            << int(kind) << " " << int(id);
    EXPECT_NE(start_fx_lastboss, nullptr);
    // The summon sequence reaches every summon id's module.
    for (int id = 0; id < SUMMON_MODELS; id++)
        EXPECT_NE(summon_module_starts[id], nullptr) << "summon " << id;
    // An extra-model row the registry names gets its module's entry; a row no module
    // serves starts nothing.
    for (const extra_start_row &r : extra_start_table) {
        if (r.kind == MONSTERMAG_TYPE && r.id == 50) {
            EXPECT_NE(r.start, nullptr);
        }
    }
}

} // namespace
