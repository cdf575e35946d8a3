// The hub module: the per-frame switch on main_state, the closing movie that ends play,
// and the window-level key, mouse and activation handlers.
#include "main/hub.h"

#include "battle/battle.h"
#include "field/field.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "main/initpath.h"
#include "main/main.h"
#include "main/timer.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/party.h"
#include "movie/movie.h"
#include "polygon/rsd.h"
#include "sound/sound.h"
#include "wm/wm.h"

// Acts on main_state once a frame: some states install another module, while others do their work
// in the hub and set the state that the next frame runs. Modules come back through hub_install,
// and hub_enter then checks whether the field asked for the end of play. Ending takes several
// frames, through a closing movie and a second pass that closes the window. prev_module and
// field_request carry the context across these switches, so they are set before the next state
// runs.
int16_t main_state;
// Separates the two passes of end_of_play: 0 starts the closing movie, 1 closes the window.
int32_t movie_ended;

// Overwrites all five callbacks, so nothing of the module before stays in the record. States pass
// null for a callback their module does without.
static void install(app_proc enter, app_proc exit, app_proc frame, app_message_proc mouse,
                    app_message_proc keys, module_record *record, app_record *app) {
    record->on_enter = enter;
    record->on_exit = exit;
    record->on_frame = frame;
    record->on_mouse = mouse;
    record->on_keys = keys;
    app_switch_module(record, app);
}

// Starts from an empty record instead of the current callbacks, so any module can call it to give
// control back.
int hub_install(app_record *app) {
    module_record record = {};
    record.on_enter = hub_enter;
    record.on_exit = hub_exit;
    record.on_frame = hub_main;
    record.on_mouse = hub_mouse;
    record.on_keys = hub_keys;
    return app_switch_module(&record, app);
}

static void install_menu(module_record *record, app_record *app) {
    install(menu_module.enter, menu_module.exit, menu_module.frame, menu_module.mouse,
            menu_module.keys, record, app);
}

// The flag is cleared after the reload, so one change is worked off once, by whichever state comes
// first.
static void reload_changed_party(void) {
    if (party_changed != 1) return;
    party_reload_faces();
    party_rebuild_slot_tables();
    party_changed = 0;
}

// Runs each time the hub takes over. For any other reason main_state stays as the module before
// left it.
void hub_enter(app_record *app) {
    // The reasons that end play.
    uint8_t reason = field_request.reason;
    if (reason != REASON_QUIT && reason != REASON_WORLD_MAP_QUIT && reason != REASON_END_PLAY)
        return;
    for (uint16_t &counter : field_encounter_counters)
        counter = 0;
    // Called before main_state is set, so that end of play is the state left standing.
    restore_saved_location();
    main_state = MAIN_STATE_END_OF_PLAY;
}

void hub_exit(app_record *app) {}

// Joins the request's options with the flags still pending, then clears these so that they count
// for one battle only. The parameter and the pending flags must therefore be filled in before the
// call.
void set_battle_request(void) {
    SoundAccessSection(SOUND_BATTLE_REQUEST_START, 0, 0, 0, 0, 0);
    battle_request.scene_id = field_request.parameter;
    battle_request.flags = uint16_t(field_request.battle_options | pending_battle_flags);
    pending_battle_flags = 0;
    SoundAccessSection(SOUND_BATTLE_REQUEST_END, 0, 0, 0, 0, 0);
}

// Runs one menu action chosen by the request's reason. The callbacks may be absent and are then
// passed over, and an unknown reason does nothing; the caller marks the request done either way.
static void run_menu_operation(void) {
    switch (field_request.reason) {
    case REASON_GATHER_ORBS:
        if (menu_module.gather_orbs) menu_module.gather_orbs();
        break;
    case REASON_RETURN_ORBS:
        if (menu_module.return_orbs) menu_module.return_orbs();
        break;
    case REASON_STRIP_CHARACTER:
        if (menu_module.strip_character) menu_module.strip_character(field_request.parameter);
        break;
    case REASON_SCALE_HP:
        if (menu_module.scale_hp) menu_module.scale_hp();
        break;
    case REASON_CHECK_ORB_SET:
        if (menu_module.check_orb_set) menu_module.check_orb_set(field_request.parameter);
        break;
    case REASON_ADD_ORB_SET:
        if (menu_module.add_orb_set) menu_module.add_orb_set(field_request.parameter);
        break;
    case REASON_STORE_LEVELS:
        menu_op24_store_levels();
        break;
    default:
        break;
    }
}

// The first pass stops the music and starts the closing movie. run_state then waits until that
// movie has stopped, sets movie_ended and comes back here for the second pass, which closes the
// window with the app's exit code.
static void end_of_play(app_record *app) {
    stop_game_timer();
    clear_screen_black(app);
    if (movie_ended) {
        movie_close();
        host_send_message(app->window, HOST_MSG_CLOSE, host_wparam(app->exit_code), 0);
        return;
    }
    sound_stop_music();
    main_state = MAIN_STATE_NONE;
    char path[GAME_PATH_SIZE + 16];
    if (game_path_join(path, sizeof path, get_movie_path(), "demo.avi")) {
        debug_printf("Opening movie: %s\n", path);
        movie_open(path, 0);
        AMStart();
    }
    // Set even when no path could be made, so the waiting state still decides when play ends.
    main_state = MAIN_STATE_CLOSING_MOVIE;
}

static void battle_entry(module_record *record, app_record *app) {
    install(battle_module.entry_enter, battle_module.entry_exit, battle_module.entry_frame,
            battle_module.entry_mouse, battle_module.entry_keys, record, app);
    gs_set_battle_count(uint16_t(gs_battle_count() + 1));
    reload_changed_party();
    // A battle from the field finds its scene and options in the field request already; any other
    // origin has to unpack them from the world map's word.
    if (prev_module == MAIN_STATE_FIELD) {
        if (!battle_music_off) {
            if (field_request.battle_music != 0)
                SoundAccessSection(SOUND_CHANGE_20, int32_t(field_request.battle_music), 0, 0, 0,
                                   0);
            set_battle_request();
        }
    } else {
        // The top bit becomes battle flag 4 and the low 16 bits the scene: 0x8000012C gives flag 4
        // and scene 300.
        pending_battle_flags = (wm_battle_word & 0x80000000u) ? 4 : 0;
        field_request.parameter = uint16_t(wm_battle_word & 0xFFFF);
        set_battle_request();
    }
}

// Handles one state a call. A main_state changed in here takes effect at the next frame, not in
// the same switch.
static void run_state(module_record *record, app_record *app) {
    switch (main_state) {
    case MAIN_STATE_FIELD:
        clear_screen_black(app);
        rsd_set_convert_mode(0);
        gfx_set_render_state(RS_TEXTURE_ADDRESS, 1, app);
        install(field_module.enter, nullptr, field_module.frame, field_module.mouse,
                field_module.keys, record, app);
        break;
    case MAIN_STATE_BATTLE:
        clear_screen_black(app);
        rsd_set_convert_mode(0);
        install(battle_module.enter, battle_module.exit, battle_module.frame, nullptr, nullptr,
                record, app);
        break;
    case MAIN_STATE_MENU:
        clear_screen_black(app);
        rsd_set_convert_mode(0);
        // The location is stored before the menu takes over, and a changed party is reloaded first
        // so that the menu opens on current faces and tables.
        store_saved_location();
        reload_changed_party();
        install_menu(record, app);
        break;
    // Done within the hub, with no module switch: the action runs, the party is merged back into
    // the field's, and the request is marked done before the field gets its turn again.
    case MAIN_STATE_MENU_OPERATION:
        store_saved_location();
        run_menu_operation();
        if (field_request.reason != REASON_RELOAD_RESUME &&
            field_module.merge_party_into_field_party)
            field_module.merge_party_into_field_party();
        field_request.status = REQUEST_DONE;
        prev_module = MAIN_STATE_MENU_OPERATION;
        main_state = MAIN_STATE_FIELD;
        break;
    case MAIN_STATE_FIELD_NO_OP:
        // Answers the request without any work, so that the field can go on.
        field_request.status = REQUEST_DONE;
        prev_module = MAIN_STATE_FIELD_NO_OP;
        main_state = MAIN_STATE_FIELD;
        break;
    case MAIN_STATE_RESULTS:
    case MAIN_STATE_LOAD_SCREEN:
        // Both states use the menu's callbacks but, unlike the menu state, leave the saved
        // location as it is.
        rsd_set_convert_mode(0);
        install_menu(record, app);
        break;
    case MAIN_STATE_END_OF_PLAY:
        end_of_play(app);
        break;
    case MAIN_STATE_RESUME:
        rsd_set_convert_mode(0);
        // A movie left open from before the load is closed first.
        if (movie_is_open()) movie_close();
        // A loaded game keeps its options and its play time; only a new game resets them.
        party_recompute_all();
        restore_saved_location();
        party_rebuild_slot_tables();
        prev_module = MAIN_STATE_NONE;
        resume_game_timer();
        break;
    case MAIN_STATE_NEW_GAME:
        rsd_set_convert_mode(0);
        menu_defaults_init();
        // A new game is no restored state: without this the script reset would only
        // clear the flag that the start state's load set.
        loaded_state_flag = 0;
        // The game state is reset before the new location is set and restored from it, and the
        // party tables are rebuilt last, from the final state.
        if (field_module.reset_new_game_state) field_module.reset_new_game_state();
        set_new_game_location();
        restore_saved_location();
        party_rebuild_slot_tables();
        prev_module = MAIN_STATE_NONE;
        start_game_timer();
        break;
    case MAIN_STATE_WORLD_MAP:
        // A battle started on the world map resumes its saved state; a field's jump has
        // filled the entry words itself.
        if (prev_module == MAIN_STATE_BATTLE) wm_entry_word = 1;
        clear_screen_black(app);
        rsd_set_convert_mode(0);
        wm_install(app);
        break;
    case MAIN_STATE_BATTLE_ENTRY:
        battle_entry(record, app);
        break;
    case MAIN_STATE_CLOSING_MOVIE:
        // Going back to end of play with movie_ended set makes the next frame take the closing
        // pass.
        if (movie_is_stopped()) {
            movie_ended = 1;
            main_state = MAIN_STATE_END_OF_PLAY;
        }
        break;
    default:
        break;
    }
}

// Opens the scene, serves a running movie, runs the current state and closes the scene. While
// minimised no state runs, so every transition waits until the window is back.
void hub_main(app_record *app) {
    if (!app) return;
    module_record record = {};
    // The record starts as a copy of the current callbacks, and run_state changes it only when it
    // installs a module.
    app_get_module_callbacks(&record, app);
    main_record *main = main_record_get();
    int begun = 0;
    if (main) {
        main->word[MAIN_BEGIN_SCENE] = 1;
        begun = gfx_begin_scene(0, app);
    }
    if (!app->minimised) {
        if (!movie_is_stopped()) movie_update(app->surfaces[1]);
        // An ended movie is stopped before the state runs, so the closing-movie state can notice
        // it in the same frame.
        if (movie_has_ended()) movie_stop();
        run_state(&record, app);
    }
    // Only a scene that was really begun is ended; without a main record none is.
    if (begun) gfx_end_scene(app);
}

void hub_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
    if (!app) return;
    // Both coordinates share one value, x in the low 16 bits and y in the next 16: 0x00640032 is x
    // 50, y 100.
    app->mouse_x = int32_t(uint16_t(lparam & 0xFFFF));
    app->mouse_y = int32_t(uint16_t((lparam >> 16) & 0xFFFF));
}

// Shift and control are remembered from their own key-down and key-up messages, because the other
// keys are judged by these held words. Without a main record there is nowhere to keep them and
// keys are ignored.
void hub_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
    main_record *main = main_record_get();
    if (!main) return;
    switch (message) {
    case HOST_MSG_KEYDOWN:
        if (wparam == HOST_VK_SHIFT) {
            main->word[MAIN_SHIFT_HELD] = 1;
        } else if (wparam == HOST_VK_CONTROL) {
            main->word[MAIN_CTRL_HELD] = 1;
        } else if (wparam == HOST_VK_F1) {
            // With shift held F1 flips a toggle word; alone it only shows a message box.
            if (main->word[MAIN_SHIFT_HELD])
                main->word[MAIN_F1_TOGGLE] = !main->word[MAIN_F1_TOGGLE];
            else
                app_message_box(app, "F1", "KEYPRESS", 0);
        }
        break;
    case HOST_MSG_KEYUP:
        if (wparam == HOST_VK_SHIFT)
            main->word[MAIN_SHIFT_HELD] = 0;
        else if (wparam == HOST_VK_CONTROL)
            main->word[MAIN_CTRL_HELD] = 0;
        break;
    case HOST_MSG_CHAR:
        // 'o' once sent a multimedia command whose parameters were never filled in; it
        // does nothing here.
        if (wparam == 'q' && main->word[MAIN_CTRL_HELD]) main_state = MAIN_STATE_END_OF_PLAY;
        break;
    default:
        break;
    }
}

// Losing the focus stops a running movie instead of pausing it, and coming back only restores the
// movie surface. A closing movie stopped this way counts as finished in run_state.
void hub_activate(host_wparam active, app_record *app) {
    host_debugger_output("WM_ACTIVATEAPP \n");
    if (active) {
        movie_log("Activating...\n");
        if (!movie_restore()) host_debugger_output("Could not restore movie surface \n");
    } else {
        movie_log("Deactivating...\n");
        if (!movie_is_stopped()) movie_stop();
    }
}
