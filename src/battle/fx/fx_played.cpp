#include "battle/fx/fx_played.h"

namespace {

void no_action(int32_t, uint8_t *kind, uint8_t *id) {
    *kind = 0;
    *id = 0;
}
void nothing(void) {}
void no_limit_anims(int32_t, const char *) {}
void no_actor(int32_t) {}
int32_t no_value(int32_t) {
    return -1;
}

// No words (each reads 0, the damage list 255) and operations that do nothing.
constexpr fx_played_action NO_PLAYED_ACTION = {
    nullptr, nullptr, nullptr, nullptr,        nullptr, nullptr,  no_action,
    nothing, nothing, nothing, no_limit_anims, nullptr, no_actor, no_value};

} // namespace

fx_played_action fx_played = NO_PLAYED_ACTION;

// For the tests, which start from the defaults; play installs the scene's words once.
void fx_played_reset(void) {
    fx_played = NO_PLAYED_ACTION;
}

uint16_t played_target_mask(void) {
    return fx_played.target_mask ? *fx_played.target_mask : 0;
}

int32_t played_acting_actor(void) {
    return fx_played.acting_actor ? *fx_played.acting_actor : 0;
}

int32_t played_multi_target(void) {
    // Any non-zero flag byte comes back as 1.
    return fx_played.multi_target_flag && *fx_played.multi_target_flag;
}

uint16_t played_result_mask(int32_t k) {
    // The index is checked as well as the pointer, so an out-of-range k reads as an empty mask.
    if (k < 0 || k >= RESULT_FLAG_MASKS || !fx_played.result_flag_masks) return 0;
    return fx_played.result_flag_masks[k];
}

uint16_t result_flag0_mask(void) {
    return played_result_mask(0);
}

uint16_t result_flag4_mask(void) {
    return played_result_mask(4);
}

int32_t played_primary_target(void) {
    return fx_played.primary_target ? *fx_played.primary_target : 15;
}

uint8_t played_damage_entry(int32_t n) {
    if (n < 0 || n >= DAMAGE_LIST_ENTRIES || !fx_played.damage_list) return 255;
    return fx_played.damage_list[n];
}

int32_t played_damage_value(int32_t n) {
    // The range is checked here, so the operation only receives entries 0 to 77.
    if (n < 0 || n >= DAMAGE_LIST_ENTRIES) return -1;
    return fx_played.damage_value(n);
}

void set_hit_damage_hidden(uint8_t value) {
    if (fx_played.hit_damage_hidden) *fx_played.hit_damage_hidden = value;
}

void played_actor_done(int32_t actor) {
    fx_played.actor_done(actor);
}
