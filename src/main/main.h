// The game's entry (its start-up values and callbacks in the application record), its
// start-up and shutdown, the small main record, and the small screen and sound helpers
// of the game's main source.
#pragma once

#include <cstdint>

struct app_record;
struct rsd_resource;

constexpr int32_t MAIN_RECORD_WORDS = 36;

// Word positions of the fields the game uses.
enum : int32_t {
    MAIN_CTRL_HELD = 7,
    MAIN_SHIFT_HELD = 8,
    MAIN_BEGIN_SCENE = 9,
    MAIN_F1_TOGGLE = 10,
    MAIN_RESOURCE = 11,
};

struct main_record {
    int32_t word[MAIN_RECORD_WORDS];
    rsd_resource *resource; // the address word MAIN_RESOURCE stands for
};

// The record game_init made (null before start-up and after shutdown).
main_record *main_record_get(void);
// Makes a record the game's (game_init does it with the record it creates).
void main_record_set(main_record *record);
main_record *create_main_record(void);
void free_main_record(main_record *record, app_record *app);
void reset_main_record(main_record *record);

void game_entry(void);
int game_init(app_record *app);
// Set when play opened on the load screen (a save file 0 or 1 was there): a new game
// chosen on it starts the demonstration, as a start without saves does.
extern int32_t load_screen_at_startup;
void game_shutdown(app_record *app);

void init_projection(app_record *app);
void clear_screen_black(app_record *app);
// Text at x, y, yellow on blue, through a device context of the surface drawn on.
void draw_gdi_text(int32_t x, int32_t y, const char *text, struct host_dc *dc);
void play_sound_exclusive(int32_t effect);
int32_t get_resolution_mode(void);
void clear_field_state_words(void);
