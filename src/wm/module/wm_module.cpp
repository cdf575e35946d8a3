// The world-map module: enter, frame and exit callbacks, the phases, the loading
// sequence, the packet areas, the frame timer and the ways to leave.
#include "wm/module/wm_module.h"

#include <cstring>

#include "dbg/dbg.h"
#include "field/event.h"
#include "field/field.h"
#include "graphics/draw_list.h"
#include "graphics/dx_graph.h"
#include "graphics/g_drv.h"
#include "graphics/psx.h"
#include "graphics/instance.h"
#include "graphics/sort_list.h"
#include "host/host_time.h"
#include "input/pad.h"
#include "main/hub.h"
#include "main/main.h"
#include "main/timer.h"
#include "mem/mem.h"
#include "menu/game_state.h"
#include "menu/game_ops.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "sound/sound.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_models.h"
#include "wm/draw/wm_regions.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_control.h"
#include "wm/module/wm_encounter.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_movers.h"
#include "wm/module/wm_save.h"
#include "wm/module/wm_track.h"
#include "wm/module/wm_vehicle.h"
#include "wm/module/wm_msg.h"
#include "wm/module/wm_sound.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm.h"
#include "wm/wm_random.h"

int32_t wm_phase;
int32_t wm_variant;
int16_t wm_file_number;
int32_t wm_init_done;
int32_t wm_leave;
int32_t wm_first_frame;
std::atomic<uint32_t> wm_tick;
int32_t wm_frame_step = 2;
int32_t wm_display_layout;
int32_t wm_scale = 2;
float wm_scale_f = 2.0f;
uint16_t wm_screen_width = 640, wm_screen_height = 480;
int32_t wm_screen_x, wm_screen_y;
uint32_t wm_exit_kind;
uint32_t wm_destination_code;
uint32_t wm_exit_battle_word;
int32_t wm_countdown_started;
uint8_t *wm_work_buffer;
wm_frame_record wm_frame_records[2];
int32_t wm_current_record;
// The error hook only records its codes, for the checks; it takes no action of its own.
int32_t wm_last_error;
int32_t wm_error_count;
int32_t wm_timer_failed;
// The host's timer; a check stands a failing one in to see the failure reported.
uint32_t (*wm_timer_start)(uint32_t, host_timer_proc, uintptr_t) = host_timer_set;

int32_t wm_last_event_code;

namespace {

constexpr uint32_t TIMER_MS = 17;
constexpr uint8_t PACKET_CODE = 0x34;

uint32_t timer_id;
uint8_t *packet_cursor;
int32_t control_off;
int32_t lock_owner;
int32_t last_record;
int32_t saved_variant;
int32_t vertical_speed;
app_record *g_app;

void timer_tick(uint32_t, uintptr_t) {
    wm_tick.fetch_add(1, std::memory_order_relaxed);
}

void install_menu(app_record *app) {
    module_record record = {};
    record.on_enter = menu_module_init;
    record.on_exit = menu_module_exit;
    record.on_frame = menu_module_main;
    record.on_mouse = menu_module_mouse;
    record.on_keys = menu_module_keys;
    app_switch_module(&record, app);
}

// Player control with the camera steps around it. With control off the currents still
// carry the player.
void control_step(void) {
    wm_camera_height_step();
    wm_control_update(wm_terrain_pass_done(), wm_message_open_now());
    if (!wm_control_on()) wm_player_drift();
    wm_camera_ease();
}

// The track: a requested start on the player's ground triangle, a pending crossing into
// a block once it is ready, then the build step and the followers.
void track_step(void) {
    const wm_actor *p = wm_player_actor();
    if (wm_track.start_requested && p && wm_pass.ground_block && wm_pass.ground_triangle) {
        // The marks of the track live in the stream's own block records.
        wm_block *b = const_cast<wm_block *>(wm_pass.ground_block);
        wm_track_start(b, int32_t(wm_pass.ground_triangle - b->triangles), p->x, p->z);
        wm_track.start_requested = 0;
    }
    if (wm_track_data.crossing > 0)
        wm_track_cross(wm_find_ready_block(wm_track_data.cross_column, wm_track_data.cross_row));
    // The track grows the way the camera faces.
    wm_track_frame(wm_camera_facing());
}

// The party's faces and slot tables follow a change of the party made elsewhere.
void reload_stale_faces(void) {
    if (party_changed != 1) return;
    party_reload_faces();
    party_rebuild_slot_tables();
    party_changed = 0;
}

void load(uint32_t *entry_kind, uint32_t *destination) {
    const uint32_t kind = entry_kind ? *entry_kind : 0;
    const uint32_t dest = destination ? *destination : 0;
    wm_variant = wm_choose_variant(kind, dest, wm_phase, saved_variant);
    const int32_t stage = wm_progress_stage();
    wm_carried_model_flag = stage == 3 || stage == 4 || stage == 6 || stage == 8;
    wm_file_number = int16_t(wm_choose_file_number(kind, dest, wm_variant, stage));
    wm_terrain_file_number = wm_file_number;
    wm_frame_records[0].packets = wm_work_buffer ? wm_work_buffer + WM_PACKET_AREA_AT : nullptr;
    wm_frame_records[1].packets =
        wm_work_buffer ? wm_work_buffer + WM_PACKET_AREA_AT + WM_PACKET_AREA_BYTES : nullptr;
    wm_load_graphics(wm_file_number, g_app);
    wm_read_tables(wm_variant);
    wm_music_choose_list(wm_file_number);
    wm_frame_step = 2;
    control_off = 0;
    lock_owner = 0;
    wm_stop_sounds();
    wm_stream_reset();
    wm_levels_reset();
    wm_reset_packets();
    wm_message_reset();
    wm_world_reset();
    wm_encounter_enable = 1;
    wm_refused_battle_counter = 0;
    wm_roamer_reset();
    wm_currents_reset();
    wm_wander_reset(0);
    wm_set_music_volume(127);
    wm_actors_reset();
    wm_encounters_reset();
    wm_track_clear();
    wm_vehicle_reset();
    wm_control_reset();
    wm_camera_follow_reset();
    wm_exit_battle_word = 0;
    wm_last_event_code = 0;
    // The exit kind starts as the entry kind: the scripts read it to tell a return
    // from a battle or a saved game from an arrival.
    wm_restore_state(kind, dest);
    // The restored or variant's mode is taken as it stands: the centre and its target stay
    // at the 160 the reset gave them until the mode is next changed through the camera.
    if (wm_variant == 2) wm_set_camera_mode(2);
    wm_scripts_init(wm_script_buffer, WM_SCRIPT_BYTES);
    wm_request_system(0);
    wm_run_scripts();
    wm_restore_roamers(kind);
    const wm_actor *player = wm_player_actor();
    wm_view_follow.flight_target = player && player->model == 3 ? 4000 : 2000;
    // A change of variant keeps the ride and comes down onto the new terrain.
    const bool variant_change = wm_phase == 6 || wm_phase == 7;
    if (kind == 1 || kind == 2 || variant_change) wm_reboard_saved_ride();
    if (variant_change) wm_arm_landing(3000);
    if (wm_variant == 2)
        if (wm_actor *p = wm_player_actor()) {
            p->fixed_height = 1;
            p->y = -3000;
        }
    if (wm_actor *p = wm_player_actor()) {
        wm_load_initial_sections(p->x, p->z);
        wm_follow_view_centre(p->x, p->y, p->z, -1);
    }
    wm_music_enable(wm_music_slot() < 6);
    if (wm_music_slot())
        wm_replay_music();
    else
        wm_play_music(1);
    control_step();
    wm_phase = -15;
    wm_init_done = 1;
}

// The leaving steps: system function 1 on every context, scripts run until none runs.
void leave_steps(uint32_t *entry_kind, uint32_t *destination, uint32_t *battle_word) {
    wm_request_system(1);
    for (int32_t i = 0; i < wm_actor_count; i++) {
        wm_scripts.current = &wm_actors[wm_actor_list[i]];
        wm_request_current(1);
    }
    // Leaving scripts end; a script that never ends is stopped after a bound.
    for (int32_t turns = 0; turns < 256 && wm_any_script_running(); turns++)
        wm_run_scripts();
    wm_stream_stop();
    wm_write_exit(entry_kind, destination, battle_word);
    saved_variant = wm_variant;
    if (wm_exit_kind == 1) {
        wm_claim_level(3);
        reload_stale_faces();
    }
    sound_stop_effects();
    if (wm_phase == 9) wm_leave = 1;
    wm_init_done = 0;
}

// Play begins: phase 1 with the sky on, which variants 2 and 3 do not have.
void start_play(void) {
    wm_phase = 1;
    if (wm_variant != 2 && wm_variant != 3) wm_view_follow.sky_on = 1;
}

// A leave during the steps after loading starts play at once: phase 1, the camera's
// offsets cleared and the sky on, in every variant.
void start_play_to_leave(void) {
    wm_phase = 1;
    wm_view_follow.projection_x = wm_view_follow.projection_y = 0;
    wm_view_follow.sky_on = 1;
}

void phase_step(void) {
    if (wm_phase < 0) {
        if (++wm_phase == 0) {
            start_play();
            wm_fade_from_black(16);
        }
        return;
    }
    switch (wm_phase) {
    case 2:
        if (!wm_fade_done()) break;
        if (world_map_active) {
            wm_release_level(3);
            wm_unlock_control(1);
            wm_reset_packets();
            wm_set_projection();
            wm_fade_from_black(16);
            wm_phase = 1;
            world_map_active = 0;
            wm_party_check_after_menu();
        } else {
            // The location saved from the menu is the world map's, with its state.
            if (const wm_actor *p = wm_player_actor())
                wm_copy_location_name((p->terrain >> 9) & 31);
            wm_save_state();
            store_saved_location();
            wm_claim_level(3);
            wm_lock_control(1);
            reload_stale_faces();
            world_map_active = 1;
        }
        break;
    case 3:
        wm_phase = 9;
        break;
    case 4:
    case 5:
        // The player sinks or rises ever faster until the screen is black, then the
        // module loads the other variant.
        if (wm_actor *p = wm_player_actor()) p->y += vertical_speed;
        vertical_speed += vertical_speed / 4;
        if (wm_fade_done()) wm_phase = wm_phase == 4 ? 6 : 7;
        break;
    default:
        break;
    }
}

} // namespace

// The player's terrain events: codes 3-7 request the block's event script once.
void wm_terrain_event_check(void) {
    wm_actor *p = wm_player_actor();
    if (!p || wm_scripts.leaving || p->hidden) return;
    // The diver meets events near the ground only; everyone else only on it.
    if (p->model == 13 ? p->y - p->ground_height >= 500 : p->fixed_height != 0) return;
    const int32_t code = (p->terrain >> 5) & 7;
    if (code < 3) {
        wm_last_event_code = 0;
        return;
    }
    if (code == wm_last_event_code) return;
    wm_last_event_code = code;
    int32_t column, row;
    wm_block_of_position(p->x, p->z, nullptr, nullptr, &column, &row);
    wm_request_block_event(column, row, code - 3);
    if (code == 7 && p->model != 13) {
        p->x = p->prev_x;
        p->z = p->prev_z;
    }
}

int32_t wm_choose_variant(uint32_t entry_kind, uint32_t destination, int32_t phase, int32_t saved) {
    if (entry_kind != 0) return saved & 3;
    if (phase == 6 || destination == 30 || destination == 31 || destination == 42 ||
        destination == 56)
        return 2;
    if (phase == 7 || destination < 60) return 0;
    return 3;
}

int32_t wm_choose_file_number(uint32_t entry_kind, uint32_t destination, int32_t variant,
                              int32_t stage) {
    if (entry_kind == 0 && destination >= 36 && destination <= 39) return stage == 0 ? 9 : 10;
    return variant == 0 ? stage : variant + 9;
}

void wm_error(int32_t code) {
    wm_last_error = code;
    wm_error_count++;
}

void wm_reset_packets(void) {
    for (wm_frame_record &r : wm_frame_records) {
        if (!r.packets) continue;
        for (int32_t i = 0; i < WM_PACKETS_PER_AREA; i++) {
            uint8_t *p = r.packets + size_t(i) * WM_PACKET_BYTES;
            p[3] = 9;
            p[7] = PACKET_CODE;
        }
    }
    packet_cursor = wm_frame_records[wm_current_record].packets;
}

void wm_swap_frame_record(void) {
    wm_current_record ^= 1;
    packet_cursor = wm_frame_records[wm_current_record].packets;
}

uint8_t *wm_alloc_packets(int32_t n) {
    uint8_t *area = wm_frame_records[wm_current_record].packets;
    if (!area || !packet_cursor || n < 0) return nullptr;
    const uint8_t *end = area + WM_PACKET_AREA_BYTES;
    if (packet_cursor + size_t(n) * WM_PACKET_BYTES >= end) {
        wm_error(WM_ERROR_PACKETS);
        return nullptr;
    }
    uint8_t *p = packet_cursor;
    packet_cursor += size_t(n) * WM_PACKET_BYTES;
    return p;
}

void wm_lock_control(int32_t owner) {
    control_off = 1;
    lock_owner = owner;
}
// Only the owner of the lock lifts it, except a lock of owner 6 that anyone may lift.
void wm_unlock_control(int32_t owner) {
    if (owner != lock_owner && lock_owner != 6) return;
    const int32_t request = owner == 3 && lock_owner != 6 ? 0 : 1;
    control_off = 0;
    if (const wm_actor *p = wm_player_actor()) wm_follow_view_centre(p->x, p->y, p->z, request);
}
int wm_control_on(void) {
    return !control_off;
}

void wm_leave_to_field(uint32_t code) {
    if (wm_phase < 1) start_play_to_leave();
    if (wm_phase != 1) return;
    wm_phase = 3;
    wm_lock_control(0);
    wm_set_field_entry(code);
}

uint8_t wm_field_battle_lock;
int32_t wm_refused_battle_counter;

void wm_leave_to_battle(uint32_t battle_word) {
    if (wm_phase < 1) start_play_to_leave();
    if (wm_phase != 1 && wm_phase != 2) return;
    if (wm_field_battle_lock) {
        wm_refused_battle_counter = 30;
        wm_encounter_counter = -140;
        return;
    }
    wm_phase = 3;
    wm_lock_control(0);
    // A level battle also names where the field takes over after it.
    wm_battle_exit(battle_word);
}

// No command or step leaves with the third exit kind; the exit still treats it.
void wm_leave_kind2(void) {
    if (wm_phase < 1) start_play_to_leave();
    if (wm_phase != 1) return;
    wm_phase = 3;
    wm_lock_control(0);
    wm_exit_kind = 2;
    wm_destination_code = 0;
    wm_exit_battle_word = 0;
}

void wm_rise(void) {
    wm_phase = 5;
    vertical_speed = 20;
    wm_exit_kind = 0;
    wm_destination_code = 0;
    wm_lock_control(0);
    wm_fade_to_black(16);
}

void wm_sink(void) {
    wm_phase = 4;
    vertical_speed = -20;
    wm_exit_kind = 0;
    wm_destination_code = 0;
    wm_lock_control(0);
    wm_fade_to_black(16);
}

void wm_jump_entry(uint32_t code) {
    wm_set_field_entry(code);
    wm_phase = 8;
}

int32_t wm_frame(uint32_t *entry_kind, uint32_t *destination, uint32_t *battle_word,
                 int32_t value) {
    if (!wm_init_done && !wm_first_frame) {
        wm_phase = 0;
        wm_first_frame = 1;
    }
    if (wm_phase >= 9) return wm_current_record;
    if (!wm_init_done) load(entry_kind, destination);
    if (wm_phase < 6) {
        if (!world_map_active) {
            wm_set_projection();
            wm_animate_textures(wm_tick.load(std::memory_order_relaxed));
            wm_view_blocked = 0;
            for (int32_t i = 0; i < wm_actor_count; i++)
                wm_actor_frame_start(&wm_actors[wm_actor_list[i]]);
            control_step();
            wm_camera_control_step();
            if (const wm_actor *p = wm_player_actor()) wm_apply_regions(p->x, p->y, p->z);
            wm_run_scripts();
            wm_camera_pitch();
            wm_camera_matrix(wm_camera.smoothed_yaw);
            wm_terrain_frame(wm_camera_look_ahead_angle(), 1);
            wm_terrain_event_check();
            wm_view_correction();
            wm_sink_step();
        }
        phase_step();
        if (!world_map_active) {
            if (wm_phase < 9) wm_message_frame(pad_held(0xFFFFFFFFu));
            wm_currents_frame();
            wm_ground_clearance();
            wm_look_sky();
            wm_blackout_step();
            wm_look_fades_overlay();
            wm_boarding_step(0);
            track_step();
            wm_look_models();
            wm_roamer_frame();
            wm_draw_roamer();
            wm_model_slots_release_step();
            if (wm_phase == 1) wm_check_encounter();
            wm_sky_quad();
        }
    }
    if (wm_phase >= 6) leave_steps(entry_kind, destination, battle_word);
    return wm_current_record;
}

void wm_module_init(app_record *app) {
    if (world_map_active) {
        wm_sound11_played = 0;
        return;
    }
    wm_sound11_played = 0;
    g_app = app;
    wm_display_layout = get_resolution_mode();
    if (wm_display_layout == 2) {
        wm_screen_x = wm_screen_y = 0;
        wm_scale = 2;
        wm_screen_width = 640;
        wm_screen_height = 480;
    } else {
        wm_screen_x = wm_display_layout == 1 ? 160 : 0;
        wm_screen_y = wm_display_layout == 1 ? 120 : 0;
        wm_scale = 1;
        wm_screen_width = 320;
        wm_screen_height = 240;
    }
    wm_scale_f = float(wm_scale);
    // The menu layer draws the world map's windows and texts in the same layout.
    menu_set_display_mode(wm_display_layout);
    wm_tick = 0;
    psx_set_matrix_layout(1);
    psx_set_screen_height(224.0);
    pad_set_repeat(200, 50);
    if (!wm_work_buffer)
        wm_work_buffer = static_cast<uint8_t *>(mem_calloc(1, WM_WORK_BYTES, "wmdefine", __LINE__));
    wm_section_cache = wm_work_buffer ? wm_work_buffer + WM_SECTION_CACHE_AT : nullptr;
    host_timer_begin_period(TIMER_MS);
    timer_id = wm_timer_start ? wm_timer_start(TIMER_MS, timer_tick, 0) : 0;
    wm_timer_failed = timer_id == 0;
    if (wm_timer_failed) debug_printf("ERROR: THE WORLD MAP TIMER COULD NOT BE STARTED\n");
    wm_init_done = 0;
    wm_leave = 0;
    wm_first_frame = 0;
    if (app) {
        gfx_set_viewport(wm_screen_x, wm_screen_y, wm_screen_width, wm_screen_height, app);
        app->projection_params.near_plane = 500.0f;
        app->projection_params.far_plane = 40000.0f;
    }
}

void wm_module_main(app_record *app) {
    if (!app) return;
    g_app = app;
    pad_update(app);
    sound_update();
    gfx_set_clear_color(0.0f, 0.0f, 0.0f, 1.0f, app);
    gfx_clear_viewport(1, 1, 1, app);
    if (gfx_begin_scene(0, app)) {
        draw_list_clear(app);
        sort_list_clear(app);
        instance_pool_reset(app);
        app_prim_batch_pool_reset(app);
        last_record = wm_frame(&wm_entry_word, &wm_destination, &wm_battle_word, 0);
        wm_draw_frame(app);
        wm_message_draw(app);
        gfx_set_render_mode(1, app);
        wm_flush_fade(app);
        draw_list_flush(app);
        sort_list_draw(app);
        gfx_end_scene(app);
    }
    if (wm_leave) {
        wm_init_done = 0;
        wm_leave = 0;
        hub_install(app);
    } else if (world_map_active) {
        install_menu(app);
    }
}

void wm_global_exit(void) {
    wm_free_model_set();
    wm_free_player_model();
    wm_release_textures();
    wm_free_lights();
    if (wm_work_buffer) mem_free(wm_work_buffer, "wmdefine", __LINE__);
    wm_work_buffer = nullptr;
    wm_section_cache = nullptr;
    // The packet areas lay in the work buffer: none is left to reset or fill.
    for (wm_frame_record &r : wm_frame_records)
        r.packets = nullptr;
    packet_cursor = nullptr;
    if (timer_id) {
        host_timer_kill(timer_id);
        host_timer_end_period(TIMER_MS);
    }
    timer_id = 0;
}

void wm_module_exit(app_record *app) {
    if (world_map_active) return;
    wm_global_exit();
    // The field's prepared next map is stale once the world map leads to that map.
    if (event_vars.prepare_map == current_map_id && current_map_id != 0) {
        event_vars.prepare_map = 0;
        event_vars.prepare_state = 0;
    }
    field_request.frame_parity = uint8_t(last_record);
    current_map_id = field_request.parameter;
    switch (wm_entry_word) {
    case 0:
        prev_module = MAIN_STATE_WORLD_MAP;
        main_state = MAIN_STATE_FIELD;
        break;
    case 1:
        prev_module = MAIN_STATE_WORLD_MAP;
        main_state = MAIN_STATE_BATTLE_ENTRY;
        break;
    case 2:
        field_request.reason = 10; // the transition reason
        break;
    default:
        break;
    }
}

void wm_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}
void wm_module_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

void wm_register_module(wm_module_table *table) {
    if (!table) return;
    table->enter = wm_module_init;
    table->exit = wm_module_exit;
    table->frame = wm_module_main;
    table->mouse = wm_module_mouse;
    table->keys = wm_module_keys;
    table->global_exit = wm_global_exit;
}
