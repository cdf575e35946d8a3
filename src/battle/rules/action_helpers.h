// Small shared helpers of the action code: actor kinds, bits, and the combatant records
// of the context's actor and target.
#pragma once

#include <bit>
#include <cstdint>

#include "battle/init/battle_records.h"
#include "battle/rules/logic.h"

constexpr uint32_t bit(int32_t n) {
    return 1u << n;
}
inline int32_t is_party(int32_t a) {
    return a >= 0 && a < BATTLE_PARTY_SLOTS;
}
inline int32_t is_enemy(int32_t a) {
    return a >= BATTLE_FIRST_ENEMY && a < BATTLE_ACTORS;
}
inline int32_t is_actor(int32_t a) {
    return a >= 0 && a < BATTLE_ACTORS;
}
// The lowest actor of a one-bit (or any) mask, -1 for an empty one.
inline int32_t lowest_actor(uint32_t mask) {
    return mask ? std::countr_zero(mask) : -1;
}
inline combatant &actor_rec() {
    return combatants[action_ctx->actor];
}
inline combatant &target_rec() {
    return combatants[action_ctx->target];
}
inline int32_t action_is_magical() {
    return (action_ctx->attack_flags & 4) != 0;
}
// An enemy's letter for battle texts, -1 when it has none.
inline int32_t name_letter_value(int32_t a) {
    uint8_t l = combatant_displays[a].name_letter;
    return l == BATTLE_NONE ? -1 : l;
}
