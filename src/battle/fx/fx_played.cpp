#include "battle/fx/fx_played.h"

fx_played_action fx_played;

namespace {

const uint16_t g_no_mask = 0;
const uint8_t g_zero = 0;
const uint16_t g_no_masks[RESULT_FLAG_MASKS] = {};
uint8_t g_empty_list[DAMAGE_LIST_ENTRIES];
uint8_t g_hidden;

void no_action(int32_t, uint8_t *kind, uint8_t *id) {
    *kind = 0;
    *id = 0;
}
void nothing(void) {}
void no_limit_anims(int32_t, const char *) {}

struct defaults {
    defaults() { fx_played_reset(); }
} g_defaults;

} // namespace

void fx_played_reset(void) {
    for (uint8_t &e : g_empty_list)
        e = 255;
    fx_played.target_mask = &g_no_mask;
    fx_played.acting_actor = &g_zero;
    fx_played.multi_target_flag = &g_zero;
    fx_played.result_flag_masks = g_no_masks;
    fx_played.damage_list = g_empty_list;
    fx_played.hit_damage_hidden = &g_hidden;
    fx_played.actor_action = no_action;
    fx_played.party_action_done = nothing;
    fx_played.party_no_marker = nothing;
    fx_played.flush_packages = nothing;
    fx_played.load_limit_anims = no_limit_anims;
}

uint16_t played_target_mask(void) {
    return fx_played.target_mask ? *fx_played.target_mask : 0;
}

int32_t played_acting_actor(void) {
    return fx_played.acting_actor ? *fx_played.acting_actor : 0;
}

int32_t played_multi_target(void) {
    return fx_played.multi_target_flag && *fx_played.multi_target_flag;
}

uint16_t played_result_mask(int32_t k) {
    if (k < 0 || k >= RESULT_FLAG_MASKS || !fx_played.result_flag_masks) return 0;
    return fx_played.result_flag_masks[k];
}

uint8_t played_damage_entry(int32_t n) {
    if (n < 0 || n >= DAMAGE_LIST_ENTRIES || !fx_played.damage_list) return 255;
    return fx_played.damage_list[n];
}

void set_hit_damage_hidden(uint8_t value) {
    if (fx_played.hit_damage_hidden) *fx_played.hit_damage_hidden = value;
}
