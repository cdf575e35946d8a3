// What the world map keeps in the saved script area across a battle, the menu and a
// saved game: the checksummed 128-byte state block, the party as last seen, the flags
// and the location name.
#pragma once

#include <cstdint>

#include "menu/game_state.h"

// Offsets in the saved script area; those the game state names are its fields.
constexpr int32_t WM_SAVE_PROGRESS = GS_PROGRESS_VALUE - GS_SCRIPT_BANKS;
constexpr int32_t WM_SAVE_FLAGS = GS_MENU_LOCKED_MASK - GS_SCRIPT_BANKS;
constexpr int32_t WM_SAVE_COUNTDOWN = GS_COUNTDOWN_DIRECTION - GS_SCRIPT_BANKS;
constexpr int32_t WM_SAVE_PROGRESS_A = 122;
constexpr int32_t WM_SAVE_PARTY = 265;
constexpr int32_t WM_SAVE_LEVEL_BATTLES = GS_WORLD_FLAGS_A - GS_SCRIPT_BANKS;
static_assert(WM_SAVE_PROGRESS == 0 && WM_SAVE_FLAGS == 30 && WM_SAVE_COUNTDOWN == 95 &&
              WM_SAVE_LEVEL_BATTLES == 389);
constexpr int32_t WM_SAVE_LOCATION = 872;
constexpr int32_t WM_SAVE_LOCATION_BYTES = 24;
constexpr int32_t WM_STATE_BLOCK = 896;
constexpr int32_t WM_STATE_BLOCK_BYTES = 128;
constexpr int32_t WM_STATE_PROGRESS_B = 902;
constexpr int32_t WM_STATE_LAST_BATTLE = 948;
constexpr int32_t WM_STATE_WIDE_TURNS = 950;
constexpr int32_t WM_STATE_ACTORS = 952; // 6 x 8 bytes
constexpr int32_t WM_STATE_ROAMERS = 1000;
constexpr int32_t WM_STATE_CURRENTS = 1012;
constexpr int32_t WM_STATE_CAMERA = 1016;
constexpr int32_t WM_STATE_CURRENTS_BYTE = 1019;
constexpr int32_t WM_STATE_SPECIAL_BATTLE = 1020;
constexpr int32_t WM_STATE_PLAYER_MODEL = 1021;
constexpr int32_t WM_STATE_VARIANT = 1022;
constexpr int32_t WM_STATE_CHECKSUM = 1023;
// The player's model byte for model 3 carried by a carrier.
constexpr int32_t WM_MODEL_CARRIED_FLYER = 43;

// The saved script area (1,280 bytes of the game state).
uint8_t *wm_saved_area(void);
int32_t wm_progress_stage(void);
int32_t wm_party_special_code(void);
// 1 when the state block's bytes sum to 0 modulo 256.
int wm_state_block_valid(void);
void wm_state_block_seal(void);
// The state block back to its defaults: no saved actors, camera word 0, party model,
// sealed.
void wm_state_block_defaults(void);

void wm_save_state(void);
void wm_restore_state(uint32_t entry_kind, uint32_t destination);
// After a battle in variant 3, the actors of models 21-23 where they were saved.
void wm_restore_roamers(uint32_t entry_kind);
void wm_write_exit(uint32_t *entry_kind, uint32_t *destination, uint32_t *battle_word);
void wm_battle_exit(uint32_t battle_word);
void wm_set_countdown(int32_t seconds);

// The party-change lists of specials 17-20: joined (0, 1) and left (0, 1) model ids.
extern int32_t wm_party_joined[2], wm_party_left[2];
void wm_party_check(uint8_t saved[3], const uint8_t current[3], int fill);
void wm_party_check_after_menu(void);
void wm_copy_location_name(int32_t region);
void wm_reboard_saved_ride(void);
void wm_clear_saved_area(void);
