// The battle menu's own records, shared by its files and its tests: the menu state, the
// window records of both layouts, the choice, the target choice and the status rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "menu/btlmenu/btlmenu.h"
#include "menu/navigator.h"

struct btlmenu_state_record {
    uint32_t low_res;
    int32_t origin_x, origin_y, width, height;
    uint32_t frame_counter;
    // Toggled every call; the pointer drawing here takes no scratch area to choose.
    uint32_t trail_select;
    int32_t seen_buffer_index;
    uint32_t new_battle_frame; // set for the step of a new battle frame; no reader
    // The ready limits at the start and at each new battle frame; the battle scene's
    // own copy at the end of its frame is the battle's to take.
    uint16_t limit_mask_copy;
    uint32_t gasku_present;
    uint8_t seed_byte;
    // Focus and input of the window manager.
    int16_t active_window;
    int16_t return_window;
    uint32_t input_taken;
};
extern btlmenu_state_record btlmenu_state;

struct btlmenu_window {
    int16_t x, y, width, height;
    int16_t cur_width, cur_height;
    int16_t clip_x, clip_y;
    int16_t box_count;
    int16_t boxes[2][4]; // left, top, right, bottom relative to x, y
};
// The selected layout's records (kinds 0-28) and each kind's state byte.
extern btlmenu_window *btlmenu_windows;
extern uint8_t btlmenu_window_states[BTLMENU_WINDOW_KINDS];
constexpr int32_t BTLMENU_RECORD_KINDS = 29;
// Both layouts' records: 0 the 640x480 table, 1 the 320x240 table.
btlmenu_window *btlmenu_layout_table(int32_t low_res);

struct btlmenu_choice_record {
    uint8_t active_member;
    uint8_t controlled_enemy;
    uint8_t limit_member;
    uint8_t command_id;
    uint8_t menu_type;
    uint16_t action_id;
    int16_t list_index;
    uint16_t target_flags;
    uint16_t target_set;
    uint8_t target_mode, target_cursor, target_group;
    uint8_t mask_select;
    uint8_t double_pick;
    struct {
        uint16_t action_id;
        int16_t list_index;
        uint8_t target_mode;
        uint16_t target_set;
        uint8_t target_cursor, target_group;
    } first_pick;
    int16_t preview_kind;
    int16_t target_invalid;
    uint32_t coin_amount;
    uint8_t turn_chime_done;
    uint8_t prev_limit_mask;
    uint32_t cursor_memory;
};
extern btlmenu_choice_record btlmenu_choice;

// Per party slot: 0 command grid, 1 items, 2 magic, 3 summons, 4 enemy skills, 5 limits,
// 6 coins; and the enemy-command list's.
enum : int32_t {
    NAV_COMMANDS,
    NAV_ITEMS,
    NAV_MAGIC,
    NAV_SUMMONS,
    NAV_ENEMY_SKILLS,
    NAV_LIMITS,
    NAV_COINS,
    NAV_KINDS
};
extern navigator btlmenu_navigators[3][NAV_KINDS];
extern navigator btlmenu_enemy_navigator;
navigator *member_navigator(int32_t list);

struct target_choice_record {
    uint8_t target_cycle;
    uint8_t target_pointer;
};
extern target_choice_record target_choice;

struct status_rows_record {
    int32_t displayed_hp[3], displayed_mp[3];
    int32_t hp_bar_low[3], hp_bar_high[3];
    int8_t hp_bar_trend[3];
    int32_t mp_bar_low[3], mp_bar_high[3];
    int8_t mp_bar_trend[3];
    int16_t displayed_ready;
    int16_t gauge_pulse;
    int16_t gauge_pulse_step;
    int32_t status_cycle[3];
};
extern status_rows_record status_rows_state;

// The text bars' state.
struct btlmenu_bar_record {
    uint8_t message_on;
    uint16_t message_id;
    uint32_t request_on;
    int32_t request_kind, request_id;
    const uint8_t *help_text;
    uint8_t number_text[11];
};
extern btlmenu_bar_record btlmenu_bars;
// The bit of the saved battle flags byte (gs_party_flag) that puts the scene's pointer over
// every enemy that can be aimed at; the status watcher toggles it.
constexpr uint8_t ENEMY_POINTERS_OPTION = 0x40;
// The text-window set last given to btlmenu_load_font_window (eight batches), or null.
extern prim_batch **btlmenu_text_windows;
extern const uint8_t money_unit_text[8];
// A bar text's width in layout pixels; `tinted` set when it holds the tint prefix.
int32_t btlmenu_text_bar_width(const uint8_t *text, int32_t *tinted);

// The windows' own texts in the font code (a character's code is its ASCII code less 32).
template <size_t N> struct font_text {
    uint8_t codes[N];
    constexpr font_text(const char (&s)[N]) : codes{} {
        for (size_t i = 0; i + 1 < N; i++)
            codes[i] = uint8_t(s[i] - 0x20);
        codes[N - 1] = 0xFF;
    }
};

// Coin window and the arena's question.
void draw_coin_window(void);
void draw_arena_question(void);
int32_t first_answer_width(void);

// The sound of the menu's choices (cursor 1, chime 2, refusal 3, cancel 4).
void btlmenu_ui_sound(int32_t id);
void btlmenu_sound_command(int32_t code);

// Window manager.
void btlmenu_select_layout_tables(void);
int32_t btlmenu_set_layout(void);
void btlmenu_windows_frame(void);
void btlmenu_draw_windows(void);
void btlmenu_close_all_but_status(void);
int32_t btlmenu_is_open(int32_t kind);
extern void (*const btlmenu_open_handlers[BTLMENU_WINDOW_KINDS])(void);
extern void (*const btlmenu_frame_handlers[BTLMENU_WINDOW_KINDS])(void);

// Status rows and preview.
void btlmenu_reset_contents(void);
void status_rows_step(void);
void draw_status_window(void);
void draw_preview_window(void);
void draw_member_bars(int32_t slot);
int32_t party_gauge_ratio_of_char0(void);
int32_t advance_status_cycle(int32_t slot, uint32_t word);

// Command choice.
void btlmenu_status_watcher(void);
void btlmenu_open_command(void);
void btlmenu_command_frame(void);
void btlmenu_change_frame(void);
void btlmenu_defend_frame(void);
void btlmenu_open_items(void);
void btlmenu_items_frame(void);
void btlmenu_open_magic(void);
void btlmenu_magic_frame(void);
void btlmenu_open_summons(void);
void btlmenu_summons_frame(void);
void btlmenu_open_enemy_skills(void);
void btlmenu_enemy_skills_frame(void);
void btlmenu_open_limits(void);
void btlmenu_limits_frame(void);
void btlmenu_open_enemy_commands(void);
void btlmenu_enemy_commands_frame(void);
void btlmenu_open_coin(void);
void btlmenu_coin_frame(void);
void btlmenu_confirm_target(void);
void btlmenu_submit_choice(void);
void btlmenu_submit_double(void);
// The party slot's character id, 255 when empty.
int32_t party_slot_character(int32_t slot);

// Target choice, hand cursor and pointer.
void begin_target_choice(void);
void run_target_choice(void);
void load_target_set(void);
void seek_valid_target(int32_t mode);
int32_t target_group_of_cursor(void);
int32_t nearest_target_in_direction(int32_t slot, int32_t mode, int32_t direction);
uint32_t read_target_directions(void);
void btlmenu_reset_pointer_trail(void);
// Places the party and the enemies on the battle area until a scene keeps the anchors.
void btlmenu_default_anchors(void);
void btlmenu_draw_pointer(void);
void btlmenu_draw_hand(void);
extern int16_t cursor_x, cursor_y, pointer_variant;

// Lists.
void draw_command_window(void);
void draw_item_window(void);
void draw_magic_window(void);
void draw_summon_window(void);
void draw_enemy_skill_window(void);
void draw_limit_window(void);
void draw_enemy_command_window(void);
void draw_cost_panel(int32_t x, int32_t y, int32_t list);
void draw_item_icon(int32_t x, int32_t y, int32_t code, int32_t unused, float z);
int32_t item_icon_category(int32_t code);
void draw_status_name(int32_t y, int32_t status);
void btlmenu_list_hook_a(int32_t kind);
void btlmenu_list_hook_b(int32_t kind);

// Drawing in the selected layout: 640x480 positions, halved (rounding down) with the
// 320x240 routines, which add the layout origin.
int32_t bm_lo(void);
void bm_text(int32_t x, int32_t y, const uint8_t *text, int32_t colour, float z);
int32_t bm_text_width(const uint8_t *text);
void bm_glyph(int32_t x, int32_t y, int32_t colour, uint16_t unit, float z);
void bm_number(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour, float z);
void bm_cell(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h, int32_t palette,
             float z);
void bm_gradient(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z);
void bm_window_box(int32_t x, int32_t y, int32_t w, int32_t h, float z);
void bm_gauge(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t upper, int32_t max,
              int32_t trend, uint32_t colour, float z);
void bm_scrollbar(int32_t visible, int32_t total, int32_t top, int32_t x, int32_t y, int32_t w,
                  int32_t h, float z);
