// Scene archives made of any bytes. The first byte picks the battle (492 + byte mod 24,
// or an id outside the range from 0xF0 on); the rest is demo.bin's first block. The scene
// is loaded, and the enemies and the layout are set up from it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "battle/init/battle_records.h"
#include "battle/init/kernel_battle.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/combatant.h"
#include "battle/rules/logic.h"
#include "battle/rules/scene_load.h"
#include "dbg/dbg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    uint8_t *table = kernel_battle_rules() + KB_SCENE_BLOCKS;
    memset(table, 255, KB_SCENE_BLOCK_COUNT);
    table[0] = 0;
    table[1] = 123;
    const int32_t id = data[0] >= 0xF0 ? data[0] * 7 : 492 + data[0] % 24;
    battle_flags = uint16_t(data[0] & 0x4C);
    for (combatant &c : combatants)
        c.id = BATTLE_NONE;
    reset_action_queue();
    load_battle_scene_from(data + 1, int32_t(size - 1), id);
    setup_enemy_combatants();
    setup_battle_layout();
    return 0;
}
