// The world map's module: its callbacks, phases, frame, work buffer with the section
// cache and the two packet areas, the 17 ms frame timer, the error hook and the ways to
// leave.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/directx.h"
#include "host/host_time.h"

struct psx_prim_packet;

// Work buffer layout.
constexpr int32_t WM_WORK_BYTES = 948225;
constexpr int32_t WM_SECTION_CACHE_AT = 258048;
constexpr int32_t WM_PACKET_AREA_AT = 681984;
constexpr int32_t WM_PACKET_BYTES = 40;
constexpr int32_t WM_PACKETS_PER_AREA = 3328;
constexpr int32_t WM_PACKET_AREA_BYTES = WM_PACKET_BYTES * WM_PACKETS_PER_AREA;
static_assert(WM_PACKET_AREA_AT + 2 * WM_PACKET_AREA_BYTES <= WM_WORK_BYTES);

// Error hook codes of the module and its parts.
enum : int32_t {
    WM_ERROR_PACKETS = 1,
    WM_ERROR_STATE_CHECKSUM = 2,
    WM_ERROR_NO_ACTOR = 50,
    WM_ERROR_PUSH_NO_CONTEXT = 61,
    WM_ERROR_STACK_UNDERFLOW = 62,
    WM_ERROR_ODD_VARIABLE = 63,
    WM_ERROR_STORE_NOT_VARIABLE = 64,
    WM_ERROR_SUSPENDED_FULL = 65,
    WM_ERROR_NO_CURRENT_ACTOR = 67,
};

// One frame record: its packet area.
struct wm_frame_record {
    uint8_t *packets;
};

extern int32_t wm_phase;
extern int32_t wm_variant;
extern int16_t wm_file_number;
extern int32_t wm_init_done;
extern int32_t wm_leave;
extern int32_t wm_first_frame;
extern std::atomic<uint32_t> wm_tick;
extern int32_t wm_frame_step;
extern int32_t wm_display_layout;
extern int32_t wm_scale;
extern float wm_scale_f;
extern uint16_t wm_screen_width, wm_screen_height;
extern int32_t wm_screen_x, wm_screen_y;
extern uint32_t wm_exit_kind;
extern uint32_t wm_destination_code;
extern uint32_t wm_exit_battle_word;
extern int32_t wm_countdown_started;
// Scripts turn encounters on and off; set when user-interface sound 11 was played.
extern int32_t wm_encounter_enable;
extern int32_t wm_sound11_played;
extern uint8_t *wm_work_buffer;
extern wm_frame_record wm_frame_records[2];
extern int32_t wm_current_record;
// The last error code the hook received, and how many it has received.
extern int32_t wm_last_error;
extern int32_t wm_error_count;
// The timer could not be started: textures do not animate.
extern int32_t wm_timer_failed;
// How the module starts its frame timer (the host's periodic timers).
extern uint32_t (*wm_timer_start)(uint32_t period_ms, host_timer_proc proc, uintptr_t user);

void wm_module_init(app_record *app);
void wm_module_exit(app_record *app);
// Releases what the world map holds at the end of the program, menu round trip or not.
void wm_global_exit(void);
void wm_module_main(app_record *app);
void wm_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void wm_module_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);

// One frame of world-map logic; returns the frame record made current.
int32_t wm_frame(uint32_t *entry_kind, uint32_t *destination, uint32_t *battle_word, int32_t value);

// Map variant and file number from the entry words and progress stage.
int32_t wm_choose_variant(uint32_t entry_kind, uint32_t destination, int32_t phase,
                          int32_t saved_variant);
int32_t wm_choose_file_number(uint32_t entry_kind, uint32_t destination, int32_t variant,
                              int32_t stage);

// Packets of the current frame record: n packets, null (error 1) when the area is full.
uint8_t *wm_alloc_packets(int32_t n);
// Presets every packet of both areas and points the cursor at the current area's start.
void wm_reset_packets(void);
void wm_swap_frame_record(void);

void wm_error(int32_t code);

void wm_leave_to_field(uint32_t code);
// The field's battle lock as the world map sees it: while set a battle is refused, the
// camera jolts for 30 frames (the refused-battle counter) and the encounters start over.
// No field command sets it.
extern uint8_t wm_field_battle_lock;
extern int32_t wm_refused_battle_counter;
void wm_leave_to_battle(uint32_t battle_word);
void wm_leave_kind2(void);
void wm_rise(void);
void wm_sink(void);
void wm_jump_entry(uint32_t code);

// Player control lock by owner (0-3); control runs while no owner holds it.
void wm_lock_control(int32_t owner);
void wm_unlock_control(int32_t owner);
int wm_control_on(void);

// Once a frame after the terrain: the player's terrain event codes 3-7 request the
// block's event script once each; code 7 also puts the player back.
void wm_terrain_event_check(void);
// The player's last terrain event code: a code is requested once until it changes.
extern int32_t wm_last_event_code;
