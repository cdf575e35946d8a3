// The game timer and the saved location. The tick runs on the host's timer thread and
// takes no lock: it only adds to its own counter and the clock words of the game state
// and reads the two pause bytes and the countdown direction bit.
#include "main/timer.h"

#include <atomic>

#include "battle/battle.h"
#include "field/field.h"
#include "host/host_time.h"
#include "main/hub.h"
#include "menu/game_state.h"

static const uint32_t TIMER_PERIOD_MS = 17;
// 1092 / 65536 s per tick.
static const uint32_t TICK_FRACTION = 1092;

static std::atomic<uint32_t> g_timer_id;
static std::atomic<uint32_t> g_ticks;
uint8_t save_copy_pause;

static uint8_t read_pause(uint8_t &byte) {
    return std::atomic_ref<uint8_t>(byte).load();
}

void game_timer_tick(uint32_t id, uintptr_t user) {
    g_ticks.fetch_add(1);
    if (read_pause(pause_byte) || read_pause(battle_pause_flag) || read_pause(save_copy_pause))
        return;

    uint32_t play = gs_play_fraction() + TICK_FRACTION;
    if (play > 0xFFFF) {
        gs_set_play_seconds(gs_play_seconds() + 1);
        play &= 0xFFFF;
    }
    gs_set_play_fraction(play);

    uint32_t countdown = gs_countdown_fraction() + TICK_FRACTION;
    if (countdown >= 0x10000) {
        if (gs_countdown_up())
            gs_set_countdown_seconds(gs_countdown_seconds() + 1);
        else if (gs_countdown_seconds() != 0)
            gs_set_countdown_seconds(gs_countdown_seconds() - 1);
        countdown &= 0xFFFF;
    }
    gs_set_countdown_fraction(countdown);
}

int start_game_timer(void) {
    stop_game_timer();
    gs_set_play_seconds(0);
    gs_set_play_fraction(0);
    return resume_game_timer();
}

int resume_game_timer(void) {
    stop_game_timer();
    g_ticks = 0;
    host_timer_begin_period(TIMER_PERIOD_MS);
    g_timer_id = host_timer_set(TIMER_PERIOD_MS, game_timer_tick, 0);
    if (g_timer_id == 0) {
        host_timer_end_period(TIMER_PERIOD_MS);
        return 0;
    }
    return 1;
}

void stop_game_timer(void) {
    uint32_t id = g_timer_id.exchange(0);
    if (id == 0) return;
    host_timer_kill(id);
    host_timer_end_period(TIMER_PERIOD_MS);
}

// The tick count and the running state: the play clock reads the ticks itself, so only
// the start-up, shutdown and timer checks ask.
uint32_t game_timer_ticks(void) {
    return g_ticks;
}

int game_timer_running(void) {
    return g_timer_id != 0;
}

void store_saved_location(void) {
    saved_location loc;
    gs_get_location(&loc);
    if (main_state == MAIN_STATE_WORLD_MAP) {
        loc.module_word = 2;
        loc.resume_state = MAIN_STATE_WORLD_MAP;
    } else {
        loc.module_word = 0;
        loc.resume_state = MAIN_STATE_FIELD;
    }
    loc.map_id = current_map_id;
    // The leader index is the field's; one outside the table keeps the stored position.
    if (field_leader_index < FIELD_ACTOR_COUNT) {
        const field_actor_state &leader = field_actors[field_leader_index];
        loc.x = int16_t(leader.x >> 12);
        loc.y = int16_t(leader.y >> 12);
        loc.triangle = leader.triangle;
        loc.direction = leader.facing;
    }
    loc.random_index = field_random_index;
    loc.random_offset = field_random_offset;
    gs_set_location(&loc);
}

void restore_saved_location(void) {
    saved_location loc;
    gs_get_location(&loc);
    field_module_word = loc.module_word;
    main_state = loc.resume_state != 0 ? loc.resume_state : int16_t(MAIN_STATE_FIELD);
    current_map_id = loc.map_id;
    field_map_id_copy = loc.map_id;
    field_request.dest_x = loc.x;
    field_request.dest_y = loc.y;
    field_request.dest_triangle = loc.triangle;
    field_request.dest_direction = loc.direction;
    field_random_index = loc.random_index;
    field_random_offset = loc.random_offset;
    loaded_state_flag = 1;
}

void set_new_game_location(void) {
    loaded_state_flag = 0;
    gs_set_disc(1);
    saved_location loc;
    gs_get_location(&loc);
    loc.module_word = 0;
    loc.resume_state = 1;
    loc.map_id = 116;
    loc.x = 0;
    loc.y = 0;
    loc.triangle = 0;
    loc.direction = 0;
    loc.random_index = 0;
    loc.random_offset = 0;
    gs_set_location(&loc);
}
