// The tests' fake field module (see fake_field.h). The start state and the party merge
// are the field's own, reported.
#include "fake_field.h"

#include <string>

#include "field/field_module.h"
#include "main/fmovie.h"
#include "main/hub.h"
#include "menu/game_state.h"
#include "movie/movie.h"

namespace {

// Frames shown since the module's enter, and the visits, which choose the next stop of
// the tour.
int32_t g_module_frames;
// Zeroed by fake_global_init and raised on each enter, so the first enter after a global init
// makes it 1.
int32_t g_field_visits;
fake_field_sink g_sink;

// The text is valid only during the call, so a sink that keeps it must copy it.
void report(const std::string &call) {
    if (g_sink) g_sink(call.c_str());
}

std::string text_or_null(const char *text) {
    return text ? text : "(null)";
}

void fake_set_display_mode(int32_t mode, int32_t resolution) {
    report("set_field_display_mode " + std::to_string(mode) + " " + std::to_string(resolution));
}

void fake_global_init(app_record *app, const char *folder, const char *folder2) {
    report("field_global_init " + text_or_null(folder) + " " + text_or_null(folder2));
    g_field_visits = 0;
    g_module_frames = 0;
}

void fake_global_exit(void) {
    report("field_global_exit");
}

// Makes no report, unlike its neighbours; fake_field_frame counts this variable up.
void fake_reset_counter(void) {
    field_entry_frames = 0;
}

void fake_reset_new_game_state(void) {
    report("reset_new_game_state");
    for (int32_t i = 0; i < SCRIPT_BANK_COUNT * SCRIPT_BANK_SIZE; i++)
        gs_set_u8(GS_SCRIPT_BANKS + i, 0);
    // The party slots and the field's own party bytes are set alike, to 0, 255, 255, so that the
    // two agree at the start.
    set_party_slot_id(0, 0);
    set_party_slot_id(1, 255);
    set_party_slot_id(2, 255);
    gs_set_u8(GS_FIELD_PARTY, 0);
    gs_set_u8(GS_FIELD_PARTY + 1, 255);
    gs_set_u8(GS_FIELD_PARTY + 2, 255);
    field_request.dest_x = field_request.dest_y = 0;
    field_request.dest_triangle = 0;
    field_request.dest_direction = 0;
}

// Reports, then runs the real merge, so the game state changes as it would in play.
void fake_merge_party(void) {
    report("merge_party_into_field_party");
    merge_party_into_field_party();
}

int fake_load_demo_save(void) {
    report("load_demo_save");
    return load_demo_save();
}

} // namespace

void fake_field_set_sink(fake_field_sink sink) {
    g_sink = sink;
}

void fake_field_enter(app_record *app) {
    g_module_frames = 0;
    g_field_visits++;
    // Coming back from the menu is logged as "keep"; any other arrival logs the map number.
    if (prev_module == MAIN_STATE_MENU)
        report("field_module_init keep");
    else
        report("field_module_init map " + std::to_string(unsigned(current_map_id)));
}

void fake_field_frame(app_record *app) {
    field_entry_frames++;
    // The movie step runs before the camera step, so a movie started by this frame's request can
    // move the camera in the same frame.
    update_field_movie();
    if (!movie_is_stopped()) update_movie_camera();
    // Frames 1 to 59 return here; the 60th goes on to leave.
    if (++g_module_frames < FAKE_FIELD_FRAMES) return;
    prev_module = MAIN_STATE_FIELD;
    // fake_field_enter has already counted this visit, so 1 is the first. Any visit after the
    // second ends play.
    if (g_field_visits == 1) {
        field_request.reason = REASON_NAME_ENTRY;
        main_state = MAIN_STATE_MENU;
    } else if (g_field_visits == 2) {
        field_request.reason = REASON_BATTLE;
        field_request.parameter = 1;
        main_state = MAIN_STATE_BATTLE_ENTRY;
    } else {
        main_state = MAIN_STATE_END_OF_PLAY;
    }
    report("field leaves for " + std::to_string(main_state));
    // Comes last, once prev_module, main_state and the request describe the next stop.
    hub_install(app);
}

// Input goes straight to the real field handlers and is not reported.
void fake_field_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
    field_module_mouse(message, wparam, lparam, app);
}

void fake_field_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
    field_module_message(message, wparam, lparam, app);
}

void fake_field_register(field_module_table *table) {
    table->set_display_mode = fake_set_display_mode;
    table->global_init = fake_global_init;
    table->global_exit = fake_global_exit;
    table->reset_counter = fake_reset_counter;
    table->reset_new_game_state = fake_reset_new_game_state;
    table->merge_party_into_field_party = fake_merge_party;
    table->load_demo_save = fake_load_demo_save;
    table->enter = fake_field_enter;
    table->frame = fake_field_frame;
    table->mouse = fake_field_mouse;
    table->keys = fake_field_keys;
}
