// The action-step handlers: the 31 routines a command's step list names, the loaders of
// attack, item and weapon data into the action context, and the 28-byte attack record
// that the kernel's attack and item tables, the scene and the members' limit copies share.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"

constexpr int32_t ACTION_STEP_COUNT = 31;

// The attack record (28 bytes).
constexpr int32_t ATK_HIT_CHANCE = 0;
constexpr int32_t ATK_HURT_ACTION = 1;
constexpr int32_t ATK_REACTION = 2;
constexpr int32_t ATK_MP_COST = 4;
constexpr int32_t ATK_IMPACT_SOUND = 6;
constexpr int32_t ATK_CAMERA_SINGLE = 8;
constexpr int32_t ATK_CAMERA_MULTI = 10;
constexpr int32_t ATK_TARGET = 12;
constexpr int32_t ATK_EFFECT = 13;
constexpr int32_t ATK_DAMAGE = 14;
constexpr int32_t ATK_POWER = 15;
constexpr int32_t ATK_STATUS_MODE = 17;
constexpr int32_t ATK_ADDED_EFFECT = 18;
constexpr int32_t ATK_ADDED_PARAM = 19;
constexpr int32_t ATK_STATUS_MASK = 20;
constexpr int32_t ATK_ELEMENTS = 24;
constexpr int32_t ATK_FLAGS = 26;

inline uint16_t attack_mp_cost(const uint8_t *rec) {
    return le16(rec + ATK_MP_COST);
}
inline int16_t attack_impact_sound(const uint8_t *rec) {
    return (int16_t)le16(rec + ATK_IMPACT_SOUND);
}
inline uint16_t attack_camera_single(const uint8_t *rec) {
    return le16(rec + ATK_CAMERA_SINGLE);
}
inline uint16_t attack_camera_multi(const uint8_t *rec) {
    return le16(rec + ATK_CAMERA_MULTI);
}
inline uint32_t attack_status_mask(const uint8_t *rec) {
    return le32(rec + ATK_STATUS_MASK);
}
inline uint16_t attack_elements(const uint8_t *rec) {
    return le16(rec + ATK_ELEMENTS);
}
inline uint16_t attack_flags_of(const uint8_t *rec) {
    return le16(rec + ATK_FLAGS);
}

using action_step = void (*)(void);
extern const action_step action_step_table[ACTION_STEP_COUNT];

// The loaders (steps 12, 13 and 14).
void load_attack(void);
void load_item(void);
void load_weapon_attack(void);
// The shared routines of the loaders.
void set_target_byte(int32_t b);
void load_added_effect(int32_t effect, int32_t param);
void load_status_change(int32_t mode, uint32_t mask);
void find_command_slot(int32_t member);
void set_extra_rounds(int32_t n);
// The party member's command preparation before its steps run.
void prepare_member_command(int32_t member);
