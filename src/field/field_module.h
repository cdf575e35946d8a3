// The field module: its callbacks, its one-time set-up and teardown, map set-up and
// start, the per-frame order of the field's logic, the pacing to 30 frames a second with
// its catch-up frame, the hand-over to other modules through the field request, and the
// demonstration's start state.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "graphics/cycles.h"

struct app_record;

// --- module state ----------------------------------------------------------------------------

// 0 stay, 1 leave keeping the map's data (the menu returns to it), 2 leave and free it;
// chosen anew every frame.
extern int32_t field_leave_mode;
// 0 no fade, 1 a leave fade-out runs, 3 the fade step found the screen already dark.
extern int32_t field_leave_fade;
// 1 once the field has started a map since game init (the scripts' new-game reset runs
// only before).
extern int32_t field_has_started;
// 1 when the map was switched in place during this frame.
extern int32_t field_map_reloaded;
// 1 when the last paced frame overran the period.
extern int32_t field_late_flag;
extern int32_t field_pacing_on;
// By how many counts the late frame overran, and the period in counts.
extern double field_frame_excess;
extern double field_frame_period;
extern cycle_count field_frame_start, field_frame_end;
// The frame-parity word (only its bit 0 is kept); the world map writes it too.
extern int32_t field_frame_parity_word;
// While a movie plays and this is 0, the movie paces the frames.
extern int32_t movie_sync_word;
// The actor the pad moves, taken from the request every frame.
extern int32_t field_player_actor;
// The field's render options: two words and the models' blend mode.
extern int32_t field_render_options[4];

// --- the counter the pacing reads -------------------------------------------------------------

// Reads the cycle counter, and waits until it reaches a count. The host's by default; a
// test puts a counter of its own in.
struct field_clock {
    uint64_t (*read)(void);
    void (*wait_until)(uint64_t count);
};
// Null puts the host's counter back. Only the checks and the pacing benchmark put a
// counter in; the program keeps the host's.
void field_set_clock(const field_clock *clock);

// --- display values ----------------------------------------------------------------------------

struct field_display_values {
    int32_t viewport_x, viewport_y, viewport_width, viewport_height;
    int32_t coordinate_scale;
    int32_t screen_centre_x, screen_centre_y; // projection offset outside the field's own
    int32_t marker_centre_x, marker_centre_y;
    double screen_height; // for the projection
    int32_t marker_size, marker_edge;
    float marker_u_scale, marker_v_scale;
    int32_t origin_x, origin_y; // projection offset of the field's projections
    int32_t marker_limit_x, marker_limit_y;
    const char *cursor_texture;
};
extern field_display_values field_display;
extern int32_t field_resolution;

// Resolution 2 is the 640x448 layout, every other value a 320x224 one; the mode has no
// effect on the field.
void set_field_display_mode(int32_t mode, int32_t resolution);
void set_field_viewport(int32_t x, int32_t y, int32_t width, int32_t height);
// The projection planes, screen height for the projection and posing of every entry.
void set_field_view(app_record *app);

// --- set-up and teardown -----------------------------------------------------------------------

void field_global_init(app_record *app, const char *data_folder, const char *model_folder);
void field_global_exit(void);
void field_reset_counter(void);
// Fills the module table the game layer calls the field through.
void field_register_module(field_module_table *table);

// --- the module's callbacks ---------------------------------------------------------------------

// Enter: 1 when the map was set up and started, 0 when the field left at once.
int field_module_init(app_record *app);
void field_module_main(app_record *app);
void field_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void field_module_message(uint32_t message, host_wparam wparam, host_lparam lparam,
                          app_record *app);

// --- maps
// ------------------------------------------------------------------------------------------

// Prepares the loaded map and starts it: 1, or 0 when its background or models could
// not be made (the field then ends play).
int setup_field_map(app_record *app);
// Starts a set-up map afresh or resumes it by prev_module.
void start_field_map(void);
void free_field_map(app_record *app);
// "name\name.ate" of a map id; 0 when the id names no map.
int field_event_path(uint16_t map_id, char *out, int32_t size);

// --- the frame
// --------------------------------------------------------------------------------------

// One frame of field logic: 0, or 1 when a map jump switches the map in place.
int field_frame(void);
void field_present_frame(app_record *app);
int field_catch_up_frame(app_record *app);
void field_frame_pacing(app_record *app);

// --- leaving
// -------------------------------------------------------------------------------------------

void leave_field_module(app_record *app, int32_t free_map);
void quit_field_to_end(app_record *app, const char *text);
// The leave mode's setter and getter: the field's own steps use the word itself, so
// nothing calls them.
void set_field_leave_mode(int32_t mode);
int32_t get_field_leave_mode(void);

// --- the hand-over (field_exit.cpp) -----------------------------------------------------------

// The exit reason of this frame's request into main_state, prev_module and the leave
// mode: -1 when the frame goes on, else what field_frame returns.
int field_exit_dispatch(void);
// The menu leave fade and the map jump's completion at the end of the frame: 0, or 1 for
// a map jump that switches the map in place.
int field_leave_completion(void);
// 1 when the map is resumed rather than started afresh.
int field_resumes_map(void);

// --- the start state and the party (demo_save.cpp, party.cpp) -----------------------------------

// Reads the demonstration's start state "kv3demo.sav" from the field archive: 1, or 0
// when it is missing or not exactly one save slot (nothing is copied then).
int load_demo_save(void);
// Adds the party's members that the field party lacks to its empty slots.
void merge_party_into_field_party(void);
