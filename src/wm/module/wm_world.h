// The module-wide words that the script commands set for the camera, the colour
// regions, the screen fades, the saved points, the emitter timers, the model tints, the
// meteor, the track and its followers, the ride stack and the message window's layout.
// What reads them each frame (the camera's steps, the region blend, the fades' drawing,
// the sprites, the track search) keeps its own state beside them.
#pragma once

#include <cstdint>

struct wm_actor;

// Camera and control words.
struct wm_camera_state {
    int32_t mode; // 0-3
    int32_t previous_mode;
    int32_t overlay_mode; // 0-3
    int32_t control_mode; // 0-2
    int32_t yaw, smoothed_yaw;
    int32_t yaw_speed, pitch_speed, zoom_speed;
    int32_t distance_override, pitch_override;
    int32_t smoothed_distance, smoothed_pitch;
    int32_t shake;
    int32_t relative_direction;
    int32_t take_off; // +1 take-off, -1 landing, 0 none
};
extern wm_camera_state wm_camera;
extern const int32_t WM_CAMERA_DISTANCE[4];
extern const int32_t WM_CAMERA_PITCH[4];

void wm_camera_reset(void);
void wm_set_camera_mode(int32_t mode);
void wm_set_overlay_mode(int32_t mode);
void wm_camera_control_mode(int32_t mode);

// Saved points.
struct wm_saved_point {
    int32_t x, y, z;
    int32_t direction;
};
constexpr int32_t WM_SAVED_POINTS = 3;
extern wm_saved_point wm_saved_points[WM_SAVED_POINTS];
// Saved point p, or null (with an error line) outside 0-2.
wm_saved_point *wm_saved_point_at(int32_t p);

// Colour regions.
struct wm_colour_region {
    int32_t x, y, z, w; // block in bits 13 and up, offset in the block in bits 0-12
    uint16_t light[3];
    uint8_t enabled;
    uint8_t sky[3];
    uint8_t horizon[3];
    int32_t fade;   // units of 1,024
    int32_t radius; // units of 1,024
};
constexpr int32_t WM_COLOUR_REGIONS = 16;
constexpr uint16_t WM_REGION_DEFAULT_LIGHT = 1774;
extern wm_colour_region wm_colour_regions[WM_COLOUR_REGIONS];

void wm_regions_reset(void);
// Makes region i current and sets its enabled byte unless -1; null outside 0-15.
wm_colour_region *wm_select_region(int32_t index, int32_t enable);
wm_colour_region *wm_current_region(void);
void wm_set_region_block(int32_t column, int32_t row);
void wm_set_region_offset(int32_t x, int32_t z);
void wm_set_region_light(int32_t r, int32_t g, int32_t b);
void wm_set_region_sky(int32_t r, int32_t g, int32_t b);
void wm_set_region_horizon(int32_t r, int32_t g, int32_t b);
void wm_set_region_fade(int32_t distance);
void wm_set_region_radius(int32_t radius);
int32_t wm_region_distance(int32_t x, int32_t y, int32_t z);
int32_t wm_region_angle(int32_t x, int32_t z);

// Screen fades: channel 0 black, 1 and 2 the snow overlays.
struct wm_fade_channel {
    int32_t level, speed, maximum, timer;
    uint8_t u, v;
};
extern wm_fade_channel wm_fades[3];
void wm_fades_reset(void);
void wm_fade_to_black(int32_t speed);
void wm_fade_from_black(int32_t speed);
void wm_overlay_on(int32_t channel);
void wm_overlay_off(int32_t channel);
void wm_overlay_pulse(int32_t channel);
int wm_fade_done(void);

// Emitter timers: {actor's model, type, period, countdown}.
struct wm_emitter_timer {
    int32_t model, type, period, countdown;
    int32_t on;
};
constexpr int32_t WM_EMITTER_TIMERS = 2;
extern wm_emitter_timer wm_emitter_timers[WM_EMITTER_TIMERS];
void wm_set_emitter_timer(int32_t index, int32_t model, int32_t type, int32_t period);
void wm_stop_emitter_timer(int32_t index);

// Model tints by model number (WM_NO_TINT none), for the model drawing.
constexpr int32_t WM_MODELS = 64;
extern int32_t wm_model_tints[WM_MODELS];
void wm_tint_model(int32_t model, int32_t tint);

extern int32_t wm_meteor_on;
void wm_set_meteor_actor(int32_t on);

// The track: its state (0 idle, 1 searching, 2 complete, 3 failed), a search start asked
// of the terrain pass, the followers' flags and the follow mode.
struct wm_track_words {
    int32_t state;
    int32_t start_requested;
    int32_t follow_mode;
    int32_t follower_flags[3];
};
extern wm_track_words wm_track;
void wm_track_reset(void);
void wm_request_track_start(void);
void wm_set_follow_mode(int32_t mode);
int wm_followers_busy(void);

// Riding: the ride stack of models (oldest at the bottom), the boarding state, the
// take-off value and the remembered point.
constexpr int32_t WM_RIDE_STACK = 8;
struct wm_ride_state {
    uint8_t stack[WM_RIDE_STACK];
    int32_t count;
    int32_t boarding_state;
    int32_t take_off_value;
    int32_t remembered_x, remembered_y, remembered_z;
};
extern wm_ride_state wm_ride;
void wm_ride_reset(void);
void wm_ride_push(int32_t model);
// 1 with the model; 0 (the value untouched) when the stack is empty.
int wm_ride_pop(int32_t *model);
int wm_ride_peek(int32_t *model);
// The carried actor of the current actor (or of the player) becomes current (or the
// player) at its carrier's place.
void wm_dismount(int32_t for_player);
// The carrier's carried actor enters the list at the carrier's place and is returned;
// null when it carries no actor of the pool.
wm_actor *wm_dismount_from(wm_actor *carrier);
void wm_ride_link(void);

// Window 0's layout set by scripts (used when set), and the choice lines.
struct wm_message_layout {
    int32_t set;
    int32_t x, y, width, height;
    int32_t mode, flags;
    int32_t first_line, last_line;
    int32_t answer;
};
extern wm_message_layout wm_message_words;
void wm_set_message_geometry(int32_t x, int32_t y, int32_t width, int32_t height);
void wm_set_message_style(int32_t mode, int32_t flags);

// Everything above back to its state at load.
void wm_world_reset(void);

// Boarding the current actor, and the check that lets the player get off here; the
// per-frame boarding steps that follow them run with the player's control.
void wm_board(void);
int wm_can_leave_here(void);
void wm_leave_vehicle_check(void);
int wm_is_carrier(int32_t model);
