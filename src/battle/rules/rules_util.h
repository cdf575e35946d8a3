// Small routines the action steps, the damage formulas, the AI and the set-up share:
// statistic modifiers, bit and mask routines, message and action-record shortcuts, the
// drop roll and attack-record lookups.
#pragma once

#include <cstdint>
#include <initializer_list>

struct result_record;

int32_t modified_stat(int32_t actor, int32_t value, int32_t kind);
void change_stat_modifiers(int32_t actor, int32_t delta, uint32_t kinds);
int32_t rows_allowed(void);
void cancel_actor_actions(int32_t actor, int32_t from_queue);
void copy_word_block(void *dst, const void *src, int32_t bytes);
int32_t highest_bit_index(uint32_t mask);
int32_t count_bits(uint32_t mask);
// One set bit as a mask, chosen by count * random byte >> 8; 0 for an empty mask.
uint32_t pick_random_target(uint32_t mask);
uint32_t change_points(uint32_t current, uint32_t amount, uint32_t maximum, int32_t recover);
int32_t party_side_of(int32_t actor);
// The first of the four drop slots of `kind` (0x00 drop, 0x80 steal) that yields; 0xFFFF
// when none does.
uint16_t pick_drop(const uint8_t *enemy_record, int32_t kind, int32_t always, int32_t chance);
// Battle text `text` filled with up to eight values goes to the text ring, and a message
// record of the actor shows it.
void queue_actor_message(int32_t actor, int32_t text, int32_t mode, const int32_t *values,
                         int32_t count);
void queue_actor_message(int32_t actor, int32_t text, int32_t mode,
                         std::initializer_list<int32_t> values);
void queue_message_record(int32_t id);
void push_actor_refresh(int32_t actor);
int32_t near_death(int32_t actor);
void push_action_with_result(int32_t actor, int32_t kind, int32_t command, int32_t action,
                             int32_t argument, int32_t flags, uint32_t word);
// Index of the id among the scene's 32 attack ids; 32 when absent.
int32_t scene_attack_index(int32_t id);
// Ids 0-127 the kernel's attack records, 256 and above the scene's record of that id;
// null when absent (and for 128-255, which have no record).
uint8_t *find_attack_record(int32_t id);
// Orders a party slot's 56 magic slots by the configured magic order (rows of three,
// empty rows left out); the party statistics call it through the battle's module table.
void sort_member_magic_list(int32_t member);
