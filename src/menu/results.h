// The post-battle results screen: the experience page that counts the party's experience
// up with its level-up, orb and technique popups, and the money page that counts the won
// money into the purse and lets the player pick the won items to take. The menu module
// runs battle_results_frame every frame while battle_outcome is 4; the reward data come
// from the battle rules (battle/battle.h).
#pragma once

#include <cstdint>

constexpr int32_t RESULTS_PARTY_ROWS = 3;
constexpr int32_t RESULTS_ROW_DONE = 5; // the money page's cursor: 0 take all, 1-4 items

// Per party slot: what the experience page has shown and which popups run.
struct results_row_state {
    uint8_t last_level;
    uint8_t orb_scan;
    uint8_t orb_timer;
    uint8_t levelup_timer;
    uint8_t technique_scan;
    uint8_t technique_timer;
};

// 0 experience page, 1 experience page leaving while the money page fades in, 2 money page,
// 3 money page fading out, 4 black, 5 finished.
extern int16_t results_state;
extern int16_t results_started;
extern int16_t results_fade;      // 255 black, 0 clear
extern int16_t results_fade_step; // -6 fading in, 6 fading out
extern int32_t results_item_row;
extern int32_t results_items_present;
extern uint8_t results_counting;
extern uint8_t results_frame;
extern uint8_t results_log_index;
extern uint8_t results_log_timer;
extern uint8_t results_log_orb;
extern results_row_state results_row[RESULTS_PARTY_ROWS];

// Called by the battle rules when a battle ends won with rewards.
void battle_results_begin(void);
// One frame of the screen, from the menu module.
void battle_results_frame(void);

void results_exp_page(void);
void results_exp_page_lo(void);
void results_money_page(void);
void results_money_page_lo(void);

void results_levelup_popup(int32_t x, int32_t y);
void results_levelup_popup_lo(int32_t x, int32_t y);
// The orb in orb slot `orb_slot` of party slot `slot`, which grew a level.
void results_orb_popup(int32_t x, int32_t y, int32_t slot, int32_t orb_slot);
void results_orb_popup_lo(int32_t x, int32_t y, int32_t slot, int32_t orb_slot);
void results_new_orb_popup(int32_t x, int32_t y, int32_t orb_id);
void results_new_orb_popup_lo(int32_t x, int32_t y, int32_t orb_id);
// Technique number `technique` (0-9) of the member in party slot `slot`.
void results_technique_popup(int32_t x, int32_t y, int32_t slot, int32_t technique);
void results_technique_popup_lo(int32_t x, int32_t y, int32_t slot, int32_t technique);

// Hands the taken items to the inventory and the orb stock.
void results_finish(void);
