// Battle start and end: the rules' start of the first battle of the module's stay and of
// each following battle of a chain, and the end state machine that lets the scene play
// the last lists, hands out the rewards, writes the battle inventory back and sets the
// outcome.
#pragma once

#include <cstdint>

constexpr int32_t CARRY_TABLES = 5;

// Flags shared with the battle logic step.
extern uint8_t rules_start_done;
extern uint8_t battle_end_done;
extern uint8_t battle_end_wait_frame;
extern uint32_t start_next_state;

extern uint32_t battle_end_state;
extern uint32_t end_outcome;
extern uint32_t end_lists_wanted;
extern uint32_t end_lists_played;
extern uint32_t end_sub_state;
extern uint32_t end_wait_count;
extern uint32_t end_result_code; // 4 won with rewards, else 0
extern uint32_t level_candidates;
extern uint32_t average_hp;
extern uint32_t average_mp;
extern uint32_t drop_count;

extern uint32_t carry_hp[CARRY_TABLES][6];
extern uint32_t carry_table;
extern uint32_t first_visit_mask;
extern uint8_t carry_tables_ready;

// The end's requests to the scene: raised when the battle is won with the victory pose
// or lost; the scene's end checks play the music (and, for a victory, its camera) and
// clear them, and the end waits for that before it hands over.
extern uint16_t victory_music_request;
extern uint16_t defeat_music_request;
// What the module hands over to the hub: end_result_code at the end (battle_phase).
extern int32_t battle_phase;
// The scene's sound stop, handed down by the module at start-up.
extern void (*stop_battle_sound_hook)(void);
// The arena's round count (0 outside an arena chain).
extern int32_t arena_round_count;

void start_battle(int32_t battle_id);
int32_t start_next_battle(int32_t battle_id);
void update_battle_end(void);
void copy_display_values(void);
// With battle_mode bit 2: enemies meet again with the HP they had at the end of the last
// battle of the same carry-over table (mode_parameter).
void apply_enemy_hp_carry_over(void);
