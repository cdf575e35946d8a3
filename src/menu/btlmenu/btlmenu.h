// The battle menu's entry points, called by the battle module and the battle scene: at
// enter and exit, at the start of play, four update steps in every displayed battle frame
// and the layer's drawing after the fourth; its windows, opened by kind.
#pragma once

#include <cstdint>

#include "battle/fx/fx_world.h" // cursor_hidden

struct app_record;
struct arena_menu_calls;
struct prim_batch;
struct prim_batch_pool;
struct render_setup;

// Window kinds; the numbers index the layout tables and the handler tables.
enum : int32_t {
    STATUS_WINDOW = 0,
    COMMAND_WINDOW = 1,
    CHANGE_WINDOW = 2,
    DEFEND_WINDOW = 3,
    ENEMY_SKILL_WINDOW = 4,
    ITEM_WINDOW = 5,
    MAGIC_WINDOW = 6,
    SUMMON_WINDOW = 7,
    ARENA_CONFIRM_WINDOW = 9,
    ENEMY_COMMAND_WINDOW = 19,
    COIN_WINDOW = 20,
    PREVIEW_WINDOW = 21,
    ACTION_NAME_BAR = 22,
    HELP_BAR = 23,
    LIMIT_WINDOW = 24,
    MESSAGE_BAR = 25,
    SLOT_WINDOW = 26,
    REEL_WINDOW = 27,
    ARENA_REEL_WINDOW = 28,
    BTLMENU_WINDOW_KINDS = 32,
};

// Window states.
enum : int32_t { WINDOW_CLOSED = 0, WINDOW_OPENING = 1, WINDOW_OPEN = 2, WINDOW_CLOSING = 3 };

// At battle module enter and exit: the layout, the menu's own textures, the windows closed.
void btlmenu_load_textures(void);
void btlmenu_free_textures(void);
// The start of play: the player may act from now on.
void btlmenu_set_mode(uint8_t mode);
void btlmenu_begin(void);
// One update step; the battle module runs four per displayed frame.
void btlmenu_frame(void);
// Submits and empties the menu layer's batches during a battle frame.
void btlmenu_draw_layer(void);
// Clears the player's pause, resuming the sound when it was set.
void btlmenu_pause_off(void);
// The battle scene's frame: flips the battle's buffer index, by which the menu sees a new
// battle frame.
int32_t btlmenu_swap_draw_buffers(void);
// The effect toolkit's hooks the menu answers: the message bar and the buffer index.
void btlmenu_install_fx_hooks(void);

// The text bars, drawn once per battle frame by the battle scene: the message shown until
// btlmenu_set_help_text (-1), an action name requested for the next drawing, the help
// bar of the active window. The buffer arguments are not used.
int32_t btlmenu_set_help_text(int32_t id);
void btlmenu_request_text(int32_t kind, int32_t id);
void btlmenu_help_bar(void *buffer);
// bar: ACTION_NAME_BAR (the name of action `kind`, `id`), HELP_BAR or MESSAGE_BAR.
void btlmenu_draw_text_bar(void *buffer, int32_t bar, int32_t kind, int32_t id);
// The coin throw's amount (`value` tens) in the font code, with the money unit.
const uint8_t *btlmenu_number_text(int32_t value);
int32_t btlmenu_text_length(const uint8_t *text);
// Fills the battle's eight-slot text-window set for the current layout and keeps it as the
// set the bars and the timer draw into; the tint batch (slot 7), null without a pool.
prim_batch *btlmenu_load_font_window(prim_batch **set, render_setup *setup, prim_batch_pool *pool);
// The countdown as MM:SS at (x, y), at most 99:59.
void btlmenu_draw_timer(void *buffer, int32_t x, int32_t y, int32_t seconds);
// Before the set's batches are released: the bars and the timer stop drawing into it.
void btlmenu_forget_font_window(prim_batch **set);
// The set's batches drawn and emptied, with the rest of the menu's layer each frame.
void btlmenu_draw_text_windows(app_record *app);

int32_t btlmenu_window_state(int32_t kind);
// x or y -1 keeps the window's stored position.
void btlmenu_open_window(int32_t x, int32_t y, int32_t kind);
// The actor whose commands are being chosen: the member of the open command window, or the
// controlled enemy of the open enemy-command window; -1 when neither is open.
int32_t btlmenu_marked_actor(void);
int32_t btlmenu_close_window(int32_t kind);
void btlmenu_reset_windows(void);
// The menu's side of the arena, handed to the arena rules at start-up.
const arena_menu_calls *btlmenu_arena_calls(void);

// The battle's menu mode (4 while the player may act).
extern uint8_t btlmenu_mode;
// The pause the player toggles is battle_pause_flag, the copy the rest of the battle
// obeys pause_byte (battle/battle.h).
// The battle's primitive-buffer index (0/1), flipped by btlmenu_swap_draw_buffers.
extern int32_t battle_buffer_index;
// The screen anchor of each of the 12 target slots (x, y), kept by the battle scene; the
// menu places the party and the enemies on the battle area until a scene writes them.
extern int16_t actor_screen_pos[12][2];
// Non-zero faces the pointer right of the actor.
extern uint8_t home_facing[12];
