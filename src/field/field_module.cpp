// The field module: one-time set-up, entering and leaving, map set-up and start, the
// order of one field frame, and the pacing to 30 frames a second with one catch-up
// frame after a frame that overran.
#include "field/field_module.h"

#include <cstdio>

#include "battle/battle.h"
#include "field/bg_tiles.h"
#include "field/event.h"
#include "field/event_sound.h"
#include "field/field_file.h"
#include "field/field_parts.h"
#include "field/map_settings.h"
#include "field/msgwin.h"
#include "graphics/draw_list.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/psx.h"
#include "host/host_time.h"
#include "main/fmovie.h"
#include "main/hub.h"
#include "menu/game_state.h"
#include "movie/movie.h"
#include "polygon/anm_pose.h"
#include "polygon/rsd.h"

int32_t field_leave_mode;
int32_t field_leave_fade;
int32_t field_has_started;
int32_t field_map_reloaded;
int32_t field_late_flag;
int32_t field_pacing_on = 1;
double field_frame_excess;
double field_frame_period;
cycle_count field_frame_start, field_frame_end;
int32_t field_frame_parity_word;
int32_t movie_sync_word;
int32_t field_player_actor;
int32_t field_render_options[4];
field_display_values field_display;
int32_t field_resolution;

namespace {

constexpr float FIELD_NEAR_PLANE = 50.0f;
constexpr float FIELD_FAR_PLANE = 32000.0f;
constexpr uint32_t FIELD_POSE_FLAGS = 0x4051;
constexpr uint32_t FIELD_RSD_FLAGS = 0x100000;
constexpr int32_t ENTRY_FRAMES_MAX = 10;
struct field_viewport_rect {
    int32_t x, y, width, height;
};
field_viewport_rect g_viewport;

// The set-up's three texture words: the TIM conversion options, the threshold colour and
// the palette flags of the textures it loads.
void set_texture_words(render_setup *setup, uint32_t tim_options, uint32_t threshold,
                       uint32_t palette_flags) {
    setup->tim_options = tim_options;
    setup->threshold_color = threshold;
    setup->palette_flags = palette_flags;
}

// --- the counter --------------------------------------------------------------------------

void host_wait(uint64_t count) {
    host_wait_cycles_until(count);
}

const field_clock HOST_CLOCK = {host_cycle_counter, host_wait};
const field_clock *g_clock = &HOST_CLOCK;

// Set when the entry could not start its map. A switch asked for inside the entry is
// refused (the switch that runs the entry is still pending), so the field's first frame
// leaves instead of running.
int32_t g_entry_failed;

void clock_read(cycle_count *out) {
    uint64_t now = g_clock->read();
    out->low = uint32_t(now);
    out->high = int32_t(uint32_t(now >> 32));
}

uint64_t clock_value(const cycle_count &count) {
    return uint64_t(uint32_t(count.high)) << 32 | count.low;
}

// --- entering ------------------------------------------------------------------------------

void apply_field_viewport(app_record *app) {
    gfx_set_viewport(g_viewport.x, g_viewport.y, g_viewport.width, g_viewport.height, app);
}

// Loads the event file of a map and then its other sections: 1, or 0 when either fails.
int load_field_map(uint16_t map_id) {
    char path[2 * (MAP_NAME_SIZE + 1) + 8];
    debug_forget_refusal();
    if (!field_event_path(map_id, path, sizeof path) || !load_event_file(path)) return 0;
    field_loading_map_id = map_id;
    return load_map();
}

// A map that cannot be loaded or set up ends play with an error.
void fail_field_map(app_record *app, uint16_t map_id) {
    // The refusal that stopped the load, if the data caused it, says why.
    char reason[512];
    debug_last_refusal(reason, sizeof reason);
    char line[sizeof reason + 64];
    snprintf(line, sizeof line, "Failed to load field map %u%s%s\n", unsigned(map_id),
             reason[0] ? ": " : "", reason);
    debug_print(line);
    host_set_exit_failure(line, app && (app->log_output || app->debug_output));
    quit_field_to_end(app, line);
}

void clear_frame(app_record *app, float red, float green, float blue) {
    gfx_set_clear_color(blue, green, red, 1.0f, app);
    gfx_clear_viewport_all(app);
}

void end_of_frame_resets(void) {
    field_end_frame_reset();
    reset_field_batches();
    bg_tile_lists_reset();
}

void field_flush_frame(app_record *app) {
    field_draw_frame(app);
    end_of_frame_resets();
}

// The start of a drawn frame: the leftovers of the last one go.
void begin_drawn_frame(app_record *app) {
    field_map_reloaded = 0;
    draw_list_clear(app);
    clear_frame(app, 0.0f, 0.0f, 0.0f);
    bg_palette_latch();
    place_field_models(app);
}

// A map jump inside the field: the old map goes, the screen is cleared with the fade's
// colour and shown, and the destination is loaded, set up and started. 1 when it
// started; else play ends.
int switch_map_in_place(app_record *app, int clear_colour_bytes) {
    free_field_map(app);
    field_late_flag = 0;
    draw_list_clear(app);
    clear_frame(app, fade_screen_colour[0] == 255 ? 1.0f : 0.0f,
                fade_screen_colour[1] == 255 ? 1.0f : 0.0f,
                fade_screen_colour[2] == 255 ? 1.0f : 0.0f);
    if (clear_colour_bytes)
        fade_screen_colour[0] = fade_screen_colour[1] = fade_screen_colour[2] = 0;
    gfx_clear_viewport_all(app);
    field_present_now(app);
    gfx_clear_viewport_all(app);
    uint16_t map_id = field_request.parameter;
    if (!load_field_map(map_id)) {
        fail_field_map(app, map_id);
        return 0;
    }
    field_has_started = 1;
    build_camera_matrices();
    // The old map's release took the rain batch with it, and module entry is not run again
    // for a jump: without a new batch the destination could never rain.
    rain_init(app, nullptr);
    if (!setup_field_map(app)) {
        fail_field_map(app, map_id);
        return 0;
    }
    field_map_reloaded = 1;
    return 1;
}

void field_module_enter(app_record *app) {
    field_module_init(app);
}

} // namespace

void set_field_view(app_record *app) {
    app->projection_params.near_plane = FIELD_NEAR_PLANE;
    app->projection_params.far_plane = FIELD_FAR_PLANE;
    psx_set_screen_height(field_display.screen_height);
    uint32_t flags = FIELD_POSE_FLAGS;
    anm_set_flags(&flags);
}

// --- display values ----------------------------------------------------------------------------

void set_field_display_mode(int32_t mode, int32_t resolution) {
    field_resolution = resolution;
    field_display_values &d = field_display;
    if (resolution == 2) {
        d = {0,  16, 640,    448,    2, 320, 240, 320, 224,         224.0,
             32, 31, 0.125f, 0.969f, 0, 0,   580, 34,  "hand_1.tim"};
    } else if (resolution == 1) {
        d = {160, 128, 320,    224,    1,   320, 240, 160, 112,       224.0,
             16,  15,  0.125f, 0.934f, 160, 120, 450, 137, "hand.tim"};
    } else {
        d = {0,  8,  320,    224,    1, 160, 120, 160, 112,       224.0,
             16, 15, 0.125f, 0.934f, 0, 0,   290, 17,  "hand.tim"};
    }
    set_field_viewport(d.viewport_x, d.viewport_y, d.viewport_width, d.viewport_height);
}

void set_field_viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    g_viewport = {x, y, width, height};
}

void field_set_clock(const field_clock *clock) {
    g_clock = clock ? clock : &HOST_CLOCK;
}

// --- set-up and teardown -------------------------------------------------------------------------

void field_global_init(app_record *app, const char *data_folder, const char *model_folder) {
    event_opcode_table_init();
    field_record_dd_objects(app);
    init_map_settings();
    bg_tile_lists_alloc();
    set_field_data_path(data_folder);
    set_model_base_path(model_folder);
    load_maplist();
    field_shared_record_setup();
    arrows_setup();
    render_setup setup;
    render_setup_init(&setup);
    setup.blend_mode = 4;
    set_texture_words(&setup, 1, 1, 0);
    init_player_marker(&setup, app);
    fade_create(app);
    field_draw_hooks = field_draw_default_parts();
    field_request.fade_kind = 0;
    field_has_started = 0;
    event_clear_section();
}

void field_global_exit(void) {
    // Play can end with a map still loaded (the window closed in the field): its pages,
    // models and batches go before the display they live on.
    free_field_map(app_get());
    free_maplist();
    bg_tile_lists_free();
    free_bg_palettes();
    free_player_marker();
    fade_destroy();
    field_draw_release();
}

void field_reset_counter(void) {
    field_entry_frames = 0;
}

// --- entering
// -------------------------------------------------------------------------------------

int field_module_init(app_record *app) {
    g_entry_failed = 0;
    field_leave_fade = 0;
    field_entry_frames = 0;
    if (!app) return 0;
    if (prev_module == MAIN_STATE_MENU) {
        // Back from the menu with the map's data kept: the scripts go on where they stood.
        set_field_view(app);
        apply_field_viewport(app);
        fade_reset();
        return 1;
    }
    if (!load_field_map(current_map_id)) {
        fail_field_map(app, current_map_id);
        g_entry_failed = 1;
        return 0;
    }
    event_vars.entered_by_module = 1;
    field_render_options[0] = 1;
    field_render_options[1] = 1;
    field_render_options[2] = 4;
    field_render_options[3] = 0;
    field_archive_mode = 1;
    set_field_view(app);
    rsd_set_default_flags(FIELD_RSD_FLAGS);
    gfx_set_render_mode(0, app);
    build_camera_matrices();
    field_capture_pixel_format(app);
    if (field_archive_mode) rsd_set_convert_mode(0);
    field_sound_record_setup();
    bg_free_layers();
    apply_field_viewport(app);
    field_frame_period = app->cycles_per_second / 30.0 - 10000.0;
    rain_init(app, nullptr);
    int result = setup_field_map(app);
    field_has_started = 1;
    if (!result) {
        fail_field_map(app, current_map_id);
        g_entry_failed = 1;
    }
    return result;
}

// --- maps
// ----------------------------------------------------------------------------------------------

int field_event_path(uint16_t map_id, char *out, int32_t size) {
    char name[MAP_NAME_SIZE + 1];
    if (!get_map_name(map_id, name)) return 0;
    int written = snprintf(out, size_t(size), "%s\\%s.ate", name, name);
    return written > 0 && written < size;
}

int setup_field_map(app_record *app) {
    // The background comes from the map's file: a refusal while it is built names the map.
    char map_name[MAP_NAME_SIZE + 1];
    data_file_reading reading(get_map_name(field_loading_map_id, map_name) ? map_name : nullptr);
    field_camera.screen_offset_x = field_camera.screen_offset_y = 0;
    bg_scroll_words[0] = bg_scroll_words[1] = 0;
    bg_tint = 0x80FFFFFFu;
    if (field_archive_mode == 1)
        parse_bg_palette();
    else
        parse_bg_image();
    if (!bg_pages_alloc()) return 0;
    load_prebuilt_background();
    psx_set_proj_center_update(0, 0);
    movie_sync_word = 0;
    apply_map_settings(app);
    app_set(app);
    if (!build_background()) {
        debug_printf("Field background could not be built\n");
        debug_refusal(nullptr, "Field background could not be built");
        return 0;
    }
    render_setup setup;
    render_setup_init_mode(field_render_options[2], &setup);
    const pixel_format &format = app->display_format;
    if (format.red_mask == 0xF800 && format.green_mask == 0x07E0 && format.blue_mask == 0x001F)
        setup.flags |= 0x24;
    if (!bg_pages_create_textures(app, &setup)) return 0;
    render_setup_init(&setup);
    setup.flags |= 0x2000000;
    setup.blend_mode = 6;
    if (field_archive_mode) set_texture_words(&setup, 1, 0, 0);
    if (!create_field_models(&setup, app)) return 0;
    start_field_map();
    return 1;
}

void start_field_map(void) {
    field_request_record &r = field_request;
    field_movie_camera_reset();
    field_movie_clear_playing();
    field_slide_flag = 0;
    if (prev_module == MAIN_STATE_BATTLE) {
        event_vars.battle_return = 1;
        if (field_encounter_counters[ENCOUNTER_BATTLE_FLAG]) {
            field_encounter_counters[ENCOUNTER_BATTLE_FLAG] = 0;
            field_encounter_counters[ENCOUNTER_STEP] = 0;
            field_encounter_counters[ENCOUNTER_ACCUMULATOR] = 0;
            r.reason = REASON_NONE;
        }
        event_sound_command(SOUND_CHANGE_24, int32_t(r.field_music), 4, 0, 0, 0);
    }
    if (prev_module != MAIN_STATE_MENU_OPERATION) fade_reset();
    if (!field_resumes_map()) {
        field_camera_fresh_start();
        for (int16_t &speed : r.plain_scroll_speed)
            speed = 0;
        for (int32_t i = 0; i < 4; i++)
            r.pad_field[i] = r.pad_window[i] = 0;
        r.upper_plain_depth = 1;
        r.lower_plain_depth = 4095;
        r.camera_height_offset = map_info_camera_height();
        main_state = MAIN_STATE_FIELD;
        event_init(field_actors);
        bg_palette_latched = 0;
        for (uint8_t &flag : event_vars.start_flags)
            flag = 0;
        field_end_frame_reset();
        if (r.player_actor < FIELD_ACTOR_COUNT)
            field_actors[r.player_actor].facing = uint8_t(r.dest_direction);
        field_rain_intensity = (gs_get_u8(GS_FIELD_START_FLAGS) & 0x80) ? 255 : 0;
        field_encounter_counters[ENCOUNTER_STEP] = 0;
        place_player();
        init_door_bits();
    } else {
        // The reloaded section is a new copy: the windows' texts are pointed at it.
        set_event_text_section();
        point_walkmesh_tables();
        r.status = REQUEST_DONE;
    }
    clear_trigger_touchable();
    pending_battle_flags = 0;
    field_leave_fade = 0;
}

void free_field_map(app_record *app) {
    bg_free_layers();
    palette_remap_free();
    free_field_models();
    tile_buffers_free();
    rain_free();
    unload_map();
}

// --- the frame
// ------------------------------------------------------------------------------------------

int field_frame(void) {
    field_request_record &r = field_request;
    field_leave_mode = 0;
    field_frame_parity_word &= 1;
    update_field_movie();
    r.frame_parity = uint8_t(field_frame_parity_word);
    field_feed_movie_camera();
    decode_field_pad();
    r.movie_frame = uint16_t(movie_get_frame());
    event_frame();
    field_player_actor = r.player_actor;
    start_scroll_request();
    run_scroll();
    update_shake(&r.shake[0]);
    update_shake(&r.shake[1]);
    update_camera();
    field_take_camera_scroll();
    int left = field_exit_dispatch();
    if (left >= 0) return left;
    if (main_state == MAIN_STATE_FIELD && r.reason != REASON_MAP_JUMP)
        move_entities(field_pad_word);
    check_trigger_lines(field_player_actor);
    talk_check();
    rain_update();
    rain_add_lines(&field_camera_matrix);
    arrows_update(&field_camera_matrix, &field_map_info);
    fade_step();
    return field_leave_completion();
}

void field_module_main(app_record *app) {
    if (!app) return;
    if (g_entry_failed) {
        g_entry_failed = 0;
        if (!app->switch_pending) leave_field_module(app, 1);
        return;
    }
    clock_read(&field_frame_start);
    if (field_entry_frames < ENTRY_FRAMES_MAX) field_entry_frames++;
    int r = field_frame();
    if (r == 1) {
        switch_map_in_place(app, 1);
        return;
    }
    switch (field_leave_mode) {
    case 1:
        leave_field_module(app, 0);
        return;
    case 2:
        leave_field_module(app, 1);
        return;
    default:
        break;
    }
    begin_drawn_frame(app);
    field_present_frame(app);
}

void field_present_frame(app_record *app) {
    field_draw_frame(app);
    if (!field_pacing_on) {
        field_debug_overlay(app);
        end_of_frame_resets();
        return;
    }
    if (!field_late_flag) {
        field_debug_overlay(app);
        field_frame_pacing(app);
        end_of_frame_resets();
        return;
    }
    // The last frame overran: this one is shortened by the overrun, and one more logic
    // frame runs in this callback so that the logic keeps its rate.
    field_frame_pacing(app);
    field_late_flag = 0;
    end_of_frame_resets();
    app->frame_count += 1.0;
    if (field_catch_up_frame(app) == 1 && !field_map_reloaded) {
        field_draw_frame(app);
        field_debug_overlay(app);
        field_frame_pacing(app);
        end_of_frame_resets();
    }
}

int field_catch_up_frame(app_record *app) {
    clock_read(&field_frame_start);
    if (field_entry_frames < ENTRY_FRAMES_MAX) field_entry_frames++;
    int r = field_frame();
    if (r == 1) return switch_map_in_place(app, 0);
    begin_drawn_frame(app);
    switch (field_leave_mode) {
    case 1:
        leave_field_module(app, 0);
        return 0;
    case 2:
        field_flush_frame(app);
        leave_field_module(app, 1);
        return 0;
    default:
        return 1;
    }
}

void field_frame_pacing(app_record *app) {
    if (!movie_is_stopped() && movie_sync_word == 0) {
        field_late_flag = 0;
        return;
    }
    clock_read(&field_frame_end);
    double elapsed = double(clock_value(field_frame_end) - clock_value(field_frame_start));
    double limit = field_frame_period;
    if (!field_late_flag) {
        if (elapsed > field_frame_period) {
            field_frame_excess = elapsed - field_frame_period;
            field_late_flag = 1;
            return;
        }
    } else {
        limit = field_frame_period - field_frame_excess;
    }
    if (elapsed < limit)
        g_clock->wait_until(clock_value(field_frame_start) + uint64_t(limit + 0.999999));
    field_late_flag = 0;
    field_frame_excess = 0.0;
}

// --- the callbacks
// --------------------------------------------------------------------------------------

void field_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
    if (!app) return;
    app->mouse_x = int32_t(uint16_t(lparam & 0xFFFF));
    app->mouse_y = int32_t(uint16_t((lparam >> 16) & 0xFFFF));
}

// The field reads no window keys of its own: Ctrl+Q, once the field's, is the window's now,
// so that it ends play from every module.
void field_module_message(uint32_t message, host_wparam wparam, host_lparam lparam,
                          app_record *app) {}

// --- leaving
// ----------------------------------------------------------------------------------------------

void leave_field_module(app_record *app, int32_t free_map) {
    if (free_map) free_field_map(app);
    prev_module = MAIN_STATE_FIELD;
    field_end_frame_reset();
    hub_install(app);
}

void quit_field_to_end(app_record *app, const char *text) {
    main_state = MAIN_STATE_END_OF_PLAY;
    leave_field_module(app, 1);
}

void set_field_leave_mode(int32_t mode) {
    field_leave_mode = mode;
}

int32_t get_field_leave_mode(void) {
    return field_leave_mode;
}

void field_register_module(field_module_table *table) {
    table->set_display_mode = set_field_display_mode;
    table->global_init = field_global_init;
    table->global_exit = field_global_exit;
    table->reset_counter = field_reset_counter;
    table->reset_new_game_state = reset_new_game_state;
    table->merge_party_into_field_party = merge_party_into_field_party;
    table->load_demo_save = load_demo_save;
    table->enter = field_module_enter;
    table->frame = field_module_main;
    table->mouse = field_module_mouse;
    table->keys = field_module_message;
}
