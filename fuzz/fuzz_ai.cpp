// AI scripts made of any bytes, run by the machine. The first byte picks the running
// actor (low four bits, mod 10) and the form of the rest: bit 7 clear, one script; set, a
// container whose every owner and slot is run. The battle's variables start with a few
// masks set, so that stores, copies and queued actions reach real records.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "battle/init/battle_records.h"
#include "battle/rules/ai.h"
#include "battle/rules/gauges.h"
#include "menu/game_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    memset(&battle_ai_memory, 0, sizeof battle_ai_memory);
    memset(combatant_displays, 0, sizeof combatant_displays);
    reset_battle_gauges();
    game_state_clear();
    battle_vars.party_mask = 0x0007;
    battle_vars.enemy_mask = 0x03F0;
    battle_vars.present_mask = 0x03F7;
    for (int32_t a = 0; a < BATTLE_ACTORS; a++)
        combatants[a].hp = uint32_t(100 * (a + 1));
    const int32_t actor = (data[0] & 0x0F) % BATTLE_ACTORS;
    const uint8_t *body = data + 1;
    const int32_t length = int32_t(size - 1);
    if (!(data[0] & 0x80)) {
        setup_ai_masks(actor, 0);
        run_ai_script(actor, body, length, actor < 3 ? actor : -1);
        return 0;
    }
    for (int32_t owner = 0; owner < 16; owner++)
        for (int32_t slot = 0; slot < AI_SLOT_COUNT; slot++) {
            int32_t n = 0;
            const uint8_t *script = find_script(body, length, owner, slot, &n);
            if (!script) continue;
            setup_ai_masks(actor, slot == 1 ? 2 : 0);
            run_ai_script(actor, script, n, -1);
        }
    return 0;
}
