// The battle module's callbacks, its frame pacing and the logic state machine, and the
// table through which the game layer reaches the battle.
#include "battle/module/battle_module.h"

#include <algorithm>
#include <cstring>

#include "battle/battle.h"
#include "dbg/dbg.h"
#include "battle/fx/effect_thread.h"
#include "battle/fx/task_pool.h"
#include "battle/models/battle_paths.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/arena.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/rewards.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "battle/fx/fx_scene_ops.h"
#include "battle/fx/fx_world.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/battle_sound.h"
#include "battle/scene/playback.h"
#include "battle/scene/scene.h"
#include "battle/scene/scene_draw.h"
#include "battle/scene/scene_fx_hooks.h"
#include "battle/scene/stage_draw.h"
#include "battle/transition/transition.h"
#include "field/field.h"
#include "graphics/cycles.h"
#include "main/initpath.h"
#include "graphics/draw_list.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/psx.h"
#include "polygon/anm_pose.h"
#include "graphics/sort_list.h"
#include "host/host_time.h"
#include "main/hub.h"
#include "main/main.h"
#include "menu/btlmenu/btlmenu.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/results.h"
#include "polygon/rsd.h"
#include "wm/wm.h"

battle_view_record battle_view;

uint32_t battle_logic_state;
// Read by its own count: 0 before the first battle selects the first-battle routines.
uint32_t battle_chain_index;
int32_t battle_scene_id;
uint32_t actions_exhausted;
uint32_t remembered_enemy_mask;
uint8_t saved_party_slots[4];

uint32_t frame_lock = 1;
double frame_lock_band[2] = {14.0, 15.0};
uint32_t debug_overlay_level;

namespace {

constexpr int32_t BATTLE_FPS = 15;
constexpr int32_t NO_SCENE = 0xFFFF;
constexpr uint16_t REQUEST_LOST = 0x0001;
constexpr uint16_t REQUEST_COUNTDOWN = 0x0002;
constexpr uint16_t REQUEST_ESCAPED = 0x0008;
constexpr uint16_t FLAGS_COUNTDOWN = 0x0002;
constexpr uint16_t FLAGS_ARENA = 0x0040;
constexpr uint16_t END_ESCAPE = 0x04;
constexpr uint16_t END_AT_ONCE = 0x08;
constexpr int32_t PHASE_RESULTS = 4;
constexpr uint32_t WORLD_MAP_BACK_TO_FIELD = 0x40000000u;
// The escape counter of game_state (u16, beside the battle count).
constexpr int32_t GS_ESCAPE_COUNT = 3002;

using start_routine = void (*)(void);
using rules_routine = void (*)(int32_t scene);

start_routine g_scene_start;
start_routine g_pre_start;
rules_routine g_rules_start;
uint32_t g_sub_12, g_sub_15, g_sub_16;

double g_frame_period;
uint64_t g_frame_start;
uint32_t g_late;
double g_overshoot;
uint32_t g_skipped;

// The layouts by resolution mode: centre, viewport, width, full and view height, scale.
const battle_view_record VIEW_LAYOUTS[3] = {
    {0, 37, 0, 0, 320, 240, 166, 1, 0, 0, 0},
    {0, 37, 160, 120, 320, 240, 166, 1, 0, 0, 1},
    {0, 74, 0, 0, 640, 480, 332, 2, 0, 0, 2},
};

void pre_start_queue(void) {
    run_action_queue();
}

void rules_first_battle(int32_t scene) {
    start_battle(scene);
}

void rules_next_battle(int32_t scene) {
    start_next_battle(scene);
}

void copy_status_to_views(int32_t seen_too) {
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        const uint32_t status = combatants[a].status & 0x0FFFFFFFu;
        combatant_views[a].status_copy = status;
        if (seen_too) combatant_views[a].status_copy_seen = status;
    }
}

void add_escape(void) {
    gs_set_u16(GS_ESCAPE_COUNT, uint16_t(gs_get_u16(GS_ESCAPE_COUNT) + 1));
}

void hand_over(app_record *app) {
    uint16_t &request = battle_request.flags;
    if (prev_module == MAIN_STATE_FIELD) {
        if (request & REQUEST_ESCAPED) add_escape();
        if ((request & REQUEST_LOST) && field_request.battle_flags == 0) {
            field_request.reason = REASON_END_PLAY;
            request = 0;
        }
        if (battle_phase == PHASE_RESULTS) {
            results_return_state = MAIN_STATE_FIELD;
            main_state = MAIN_STATE_RESULTS;
        } else {
            main_state = MAIN_STATE_FIELD;
        }
    } else if (request & REQUEST_ESCAPED) {
        add_escape();
        main_state = MAIN_STATE_WORLD_MAP;
    } else if (request & REQUEST_LOST) {
        request = 0;
        field_request.reason = REASON_END_PLAY;
        main_state = MAIN_STATE_FIELD;
    } else {
        results_return_state =
            (wm_battle_word & WORLD_MAP_BACK_TO_FIELD) ? MAIN_STATE_FIELD : MAIN_STATE_WORLD_MAP;
        main_state = battle_phase == PHASE_RESULTS ? MAIN_STATE_RESULTS : MAIN_STATE_FIELD;
    }
    prev_module = MAIN_STATE_BATTLE;
    hub_install(app);
}

// Runs update_action_queue for states 6 and 10: 1 to continue with `next`, 0 to yield.
int32_t wait_for_idle_queue(uint32_t next) {
    update_action_queue();
    if (!action_queue_idle) return 0;
    action_queue_idle = 0;
    battle_logic_state = next;
    if (idle_wait_frame) {
        idle_wait_frame = 0;
        return 0;
    }
    return 1;
}

// One state of battle_logic_step: 1 to run the next state in this call, 0 to yield.
int32_t logic_state_step(app_record *app) {
    uint16_t &end_flags = battle_vars.battle_end_flags;
    switch (battle_logic_state) {
    case 0:
        battle_request.flags = 0;
        if (battle_chain_index++ == 0) {
            g_scene_start = battle_start_sequence;
            g_pre_start = nullptr;
            g_rules_start = rules_first_battle;
        } else {
            g_scene_start = battle_reentry_sequence;
            g_pre_start = pre_start_queue;
            g_rules_start = rules_next_battle;
        }
        battle_logic_state = 1;
        return 1;
    case 1:
        if (g_pre_start) {
            g_pre_start();
            if (action_queue_done) {
                action_queue_done = 0;
                battle_logic_state = 2;
            }
            return 0;
        }
        battle_logic_state = 2;
        return 1;
    case 2:
        g_rules_start(battle_scene_id);
        if (!rules_start_done) return 0;
        rules_start_done = 0;
        battle_logic_state = 3;
        return 1;
    case 3:
        battle_vars.battle_mode &= uint16_t(~BATTLE_MODE_KEEP_SHOWN);
        copy_status_to_views(1);
        for (combatant_display &d : combatant_displays)
            d.refresh_flags |= 0x0F;
        battle_logic_state = 4;
        return 1;
    case 4:
        g_scene_start();
        if (scene_start_done) {
            scene_start_done = 0;
            battle_logic_state = 5;
        }
        return 0;
    case 5:
        for (int32_t a = BATTLE_FIRST_ENEMY; a < BATTLE_ACTORS; a++)
            combatant_displays[a].saved_death_kind = combatant_views[a].death_kind;
        for (int32_t a = 0; a < BATTLE_PARTY_SLOTS; a++)
            if (combatant_displays[a].gauge_speed != 0) queue_battle_event(0, a, 6, 0);
        actions_exhausted = 0;
        // A scene that could not be read ends the battle before anything acts.
        end_flags = scene_load_failed ? END_AT_ONCE : 0;
        remembered_enemy_mask = active_mask;
        battle_logic_state = 6;
        return 1;
    case 6:
        return wait_for_idle_queue(7);
    case 7:
        if (end_flags != 0 && actions_exhausted) {
            battle_logic_state = 14;
            return 1;
        }
        actions_exhausted = run_next_action((end_flags & 0x25) ? 1 : 7);
        last_queued_queue = -1;
        copy_status_to_views(0);
        battle_logic_state = 8;
        return 1;
    case 8:
        run_action_queue();
        if (action_queue_done) {
            action_queue_done = 0;
            battle_logic_state = 9;
        }
        return 0;
    case 9:
        advance_battle_clock();
        run_battle_event_queue(2);
        while (dispatch_status_changes()) {
        }
        release_item_gain(10);
        for (party_battle_record &p : party_battle_records)
            p.limit_target = p.limit_value;
        copy_status_to_views(1);
        battle_logic_state = 10;
        return 1;
    case 10:
        return wait_for_idle_queue(11);
    case 11: {
        run_battle_event_queue(2);
        summarize_actor_flags();
        copy_display_values();
        if (last_queued_queue != -1) actions_exhausted = 0;
        for (int32_t a = 0; a < BATTLE_PARTY_SLOTS; a++) {
            party_battle_record &p = party_battle_records[a];
            if (combatants[a].mp != p.seen_mp) queue_battle_event(0, a, 12, 15);
            p.seen_mp = combatants[a].mp;
        }
        end_flags &= uint16_t(~0x22);
        const uint32_t standing = active_mask & ~uint32_t(status_bit14_mask);
        if ((standing & 0x000F) == 0)
            end_flags |= 0x22;
        else if ((standing & 0x03F0) == 0)
            end_flags |= 0x20;
        if ((battle_flags & FLAGS_COUNTDOWN) && gs_countdown_seconds() == 0) {
            end_flags |= 0x30;
            battle_request.flags |= REQUEST_COUNTDOWN;
            battle_scene.setup.setup_flags &= uint16_t(~SETUP_VICTORY_POSE);
        }
        battle_logic_state = 12;
        return 1;
    }
    case 12:
        if (g_sub_12 == 0) {
            const uint32_t standing = active_mask;
            if ((battle_vars.battle_mode & BATTLE_MODE_CARRY_HP) &&
                pending_action_table.pending_next[0] == pending_action_table.pending_taken[0]) {
                const uint32_t e = standing & remembered_enemy_mask & 0x3F0;
                if (e != 0 && e != (remembered_enemy_mask & 0x3F0)) {
                    g_sub_12 = 1;
                    return 1;
                }
                remembered_enemy_mask = standing;
            }
            battle_logic_state = 13;
            return 1;
        }
        {
            const int32_t r = run_arena_menu_step();
            if (!arena_menu_done) return 0;
            arena_menu_done = 0;
            g_sub_12 = 0;
            if (r) {
                battle_logic_state = 14;
                return 1;
            }
            remembered_enemy_mask = active_mask;
            battle_logic_state = 13;
            return 0;
        }
    case 13:
        battle_logic_state = (end_flags & END_AT_ONCE) ? 14 : 7;
        return 1;
    case 14:
        if ((battle_flags & FLAGS_ARENA) && (end_flags & END_ESCAPE)) {
            end_flags &= uint16_t(~END_ESCAPE);
            end_flags |= 0x02;
        }
        battle_logic_state = 15;
        return 1;
    case 15:
        switch (g_sub_15) {
        case 0:
            battle_scene_id = NO_SCENE;
            if (end_flags & 0x1E) {
                battle_logic_state = 16;
                return 1;
            }
            g_sub_15 = 1;
            return 1;
        case 1:
            battle_scene_id = battle_scene.setup.next_battle;
            g_sub_15 = (battle_flags & FLAGS_ARENA) ? 2 : 3;
            return 1;
        case 2:
            battle_scene_id = run_battle_arena();
            if (arena_decided) {
                arena_decided = 0;
                g_sub_15 = 3;
            } else if (arena_wait_frame) {
                arena_wait_frame = 0;
                return 0;
            }
            return 1;
        default:
            battle_logic_state = battle_scene_id == NO_SCENE ? 16 : 0;
            g_sub_15 = 0;
            return 1;
        }
    case 16:
        if (g_sub_16 == 0) {
            run_action_queue();
            if (action_queue_done) {
                action_queue_done = 0;
                g_sub_16 = 1;
            }
            return 0;
        }
        update_battle_end();
        if (battle_end_done) {
            battle_end_done = 0;
            g_sub_16 = 0;
            hand_over(app);
            return 0;
        }
        if (battle_end_wait_frame) {
            battle_end_wait_frame = 0;
            return 0;
        }
        return 1;
    default:
        return 0;
    }
}

uint64_t cycles_now(void) {
    cycle_count now{};
    cycle_count_read(&now);
    return uint64_t(now.low) | uint64_t(uint32_t(now.high)) << 32;
}

} // namespace

int32_t battle_frame_catches_up(double measured_fps) {
    return measured_fps < frame_lock_band[0] || measured_fps > frame_lock_band[1];
}

void clear_battle_tables(void) {
    clear_battle_scene();
    memset(combatant_views, 0, sizeof combatant_views);
    reset_action_queue();
    memset(action_records, 0, sizeof action_records);
    memset(result_records, 0, sizeof result_records);
    memset(result_values, 0, sizeof result_values);
    memset(&battle_ai_memory, 0, sizeof battle_ai_memory);
    memset(combatant_displays, 0, sizeof combatant_displays);
    memset(party_battle_records, 0, sizeof party_battle_records);
    victory_music_request = 0;
    defeat_music_request = 0;
}

void reset_battle_module(app_record *app) {
    clear_battle_tables();
    for (int32_t i = 0; i < 4; i++)
        saved_party_slots[i] = gs_get_u8(GS_PARTY_SLOTS + i);
    battle_chain_index = 0;
    battle_scene_id = battle_request.scene_id;
    battle_flags = battle_request.flags;
    scene_start_done = 0;
    rules_start_done = action_queue_done = action_queue_idle = idle_wait_frame = 0;
    reset_battle_arena();
    battle_end_done = battle_end_wait_frame = 0;
    actions_exhausted = 0;
    last_queued_queue = -1;
    remembered_enemy_mask = 0;
    g_sub_12 = g_sub_15 = g_sub_16 = 0;
    battle_logic_state = 0;
    g_frame_period = (app ? app->cycles_per_second : double(HOST_CYCLES_PER_SECOND)) / 15.0;
    g_late = 0;
    g_overshoot = 0;
    if (!frame_lock) battle_running = 1;
}

void end_battle_module(void) {
    battle_logic_state = 0;
    battle_chain_index = 0;
    for (int32_t i = 0; i < 4; i++)
        gs_set_u8(GS_PARTY_SLOTS + i, saved_party_slots[i]);
}

void battle_module_init(app_record *app) {
    reset_battle_module(app);
    stop_battle_sound_hook = stop_battle_sound;
    help_bar_text_hook = btlmenu_set_help_text;
    battle_dirs_start(get_data_path());
    set_action_sequence_step(action_sequence_step);
    set_arena_menu_calls(btlmenu_arena_calls());
    install_scene_fx_hooks();
    btlmenu_install_fx_hooks();
    // A hook still at its default would leave effects silently doing nothing in play.
    const char *unset[32];
    const int32_t n = fx_world_unset(unset, 32);
    for (int32_t i = 0; i < n && i < 32; i++)
        debug_printf("ERROR: EFFECT HOOK %s NOT INSTALLED \n", unset[i]);
    const int32_t ops = fx_scene_ops_unset(unset, 32);
    for (int32_t i = 0; i < ops && i < 32; i++)
        debug_printf("ERROR: EFFECT HOOK %s NOT INSTALLED \n", unset[i]);
    rsd_set_convert_mode(0);
    psx_set_matrix_layout(1);
    psx_set_screen_height(240.0);
    const uint32_t posing = 0x8051;
    anm_set_flags(&posing);
    const int32_t mode = get_resolution_mode();
    battle_view = VIEW_LAYOUTS[mode >= 0 && mode <= 2 ? mode : 2];
    battle_view.right = battle_view.x + battle_view.width - 1;
    battle_view.bottom = battle_view.y + battle_view.view_height - 1;
    fx_view = {battle_view.x,     battle_view.y,      battle_view.width, battle_view.view_height,
               battle_view.right, battle_view.bottom, battle_view.scale};
    if (app) {
            gfx_set_projection(90.0f, 250.0f, 64000.0f, 0.0f, 0.0f, float(battle_view.width),
                               float(battle_view.view_height), app);
    }
    btlmenu_load_textures();
}

void battle_module_exit(app_record *app) {
    // Nothing may be freed under a loader still running.
    wait_magic_thread();
    end_battle_module();
    btlmenu_free_textures();
    free_battle_scene();
    if (app) app->projection_height = 0;
}

void pace_battle_frame(app_record *app) {
    const double elapsed = double(cycles_now() - g_frame_start);
    if (g_late) {
        if (elapsed < g_frame_period - g_overshoot)
            host_wait_cycles_until(g_frame_start + uint64_t(g_frame_period - g_overshoot));
    } else if (elapsed > g_frame_period) {
        g_overshoot = elapsed - g_frame_period;
        g_late = 1;
        return;
    } else {
        host_wait_cycles_until(g_frame_start + uint64_t(g_frame_period));
    }
    g_late = 0;
    g_overshoot = 0;
}

void battle_logic_step(app_record *app) {
    while (logic_state_step(app)) {
    }
}

void battle_module_frame(app_record *app) {
    if (!app) return;
    g_frame_start = cycles_now();
    g_skipped = 0;
    // Layers asked for last frame are built now; finished ones go.
    step_b3d_layers();
    const int32_t catch_up = frame_lock && battle_frame_catches_up(app->frames_per_second);
    instance_pool_reset(app);
    app_prim_batch_pool_reset(app);
    // The effects' batches keep their instances while paused: the pools do not run then.
    if (!pause_byte) update_b3d_packages();
    draw_list_clear(app);
    sort_list_clear(app);
    const battle_view_record &v = battle_view;
    gfx_set_viewport(v.x, v.y, v.width, v.full_height, app);
    gfx_clear_viewport_all(app);
    if (!gfx_begin_scene(0, app)) return;
    psx_set_proj_center(v.centre_x, v.centre_y);
    app->projection_height = v.full_height;
    gfx_set_viewport(v.x, v.y, v.width, v.view_height, app);
    battle_running = pause_byte ? 0 : 1;
    begin_battle_scene_frame(catch_up && g_late ? 0 : 1, app);
    battle_logic_step(app);
    if (catch_up && g_late) {
        pace_battle_frame(app);
        g_late = 0;
        begin_battle_scene_frame(1, app);
        app->frame_count += 1.0;
        g_frame_start = cycles_now();
        battle_logic_step(app);
        g_skipped = 1;
    }
    gfx_set_render_mode(1, app);
    draw_list_flush(app);
    draw_battle_passes(app);
    sort_list_draw(app);
    gfx_set_viewport(v.x, v.y, v.width, v.full_height, app);
    if (battle_phase == 2) {
        for (int32_t step = 0; step < 4; step++) {
            menu_set_draw_enabled(step == 3);
            btlmenu_frame();
        }
        btlmenu_draw_layer();
    }
    if (frame_lock) pace_battle_frame(app);
    gfx_end_scene(app);
}

// The battle's debug keys: no module record installs them (the module's keys are
// battle_entry_keys).
void battle_module_keys(uint32_t message, host_wparam key, host_lparam unused, app_record *app) {
    constexpr host_wparam KEY_F5 = 0x74, KEY_F7 = 0x76, KEY_F11 = 0x7A;
    double &low = frame_lock_band[0], &high = frame_lock_band[1];
    if (message == HOST_MSG_KEYDOWN) {
        if (key == KEY_F5) {
            for (party_battle_record &p : party_battle_records)
                p.limit_value = 255;
        } else if (key == KEY_F7) {
            for (int32_t a = 0; a < BATTLE_PARTY_SLOTS; a++) {
                combatants[a].hp = 7777;
                combatant_displays[a].shown_hp = 7777;
            }
        } else if (key == KEY_F11) {
            debug_overlay_level = (debug_overlay_level + 1) % 3;
        }
        return;
    }
    if (message != HOST_MSG_CHAR) return;
    switch (char(key)) {
    case '[':
        low = std::max(0.0, low - 1.0);
        break;
    case ']':
        low = std::min(high, low + 1.0);
        break;
    case '{':
        high = std::max(low, high - 1.0);
        break;
    case '}':
        high = std::min(60.0, high + 1.0);
        break;
    case 'b':
        stage_draw_switch ^= 1;
        break;
    case 'l':
        frame_lock ^= 1;
        break;
    case 's': {
        module_record record = {};
        record.on_enter = battle_entry_init;
        record.on_exit = battle_entry_exit;
        record.on_frame = battle_entry_main;
        app_switch_module(&record, app);
        break;
    }
    default:
        break;
    }
}

void battle_register_module(battle_module_table *table) {
    table->enter = battle_module_init;
    table->exit = battle_module_exit;
    table->frame = battle_module_frame;
    table->entry_enter = battle_entry_init;
    table->entry_exit = battle_entry_exit;
    table->entry_frame = battle_entry_main;
    table->entry_mouse = battle_entry_mouse;
    table->entry_keys = battle_entry_keys;
    table->update_exp_gauges = update_exp_gauges;
    table->add_won_items = add_won_items;
    table->get_member_stat_byte = get_member_stat_byte;
    table->init_joining_member = init_joining_member;
}
