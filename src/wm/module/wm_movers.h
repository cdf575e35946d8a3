// Small movers that share the random bytes and angles: three whirl currents that swirl
// their block's vertices and push the player, the roamer (a trail of twelve ground
// quads that wanders in one area and approaches the player) and the wander that makes
// the camera drift.
#pragma once

#include <cstdint>

struct wm_block;

constexpr int32_t WM_CURRENTS = 3;
constexpr int32_t WM_CURRENT_VERTICES = 12;
constexpr int32_t WM_ROAMER_POINTS = 48;
constexpr int32_t WM_ROAMER_QUADS = 12;

struct wm_current {
    int16_t column, row; // its block
    int16_t centre_x, centre_z;
    int16_t spin;
    int16_t strength;                     // 0-100
    int8_t vertices[WM_CURRENT_VERTICES]; // -1 ends the list
};
extern wm_current wm_currents[WM_CURRENTS];
extern int32_t wm_push_x, wm_push_z;

void wm_currents_reset(void);
// Per update: the player's block current gains strength while the player swims against
// it; every current decays.
void wm_currents_frame(void);
// The player's block was placed: swirls its current's vertices and sets the push.
void wm_current_push(int32_t column, int32_t row);
void wm_apply_push(int32_t *x, int32_t *z);
// Bytes 0-2 the strengths, byte 3 the phase.
void wm_set_currents(uint32_t packed);
uint32_t wm_get_currents(void);

struct wm_roamer_point {
    int32_t x, z; // from the area's origin
    int16_t heading;
    int16_t height;
};
struct wm_roamer_state {
    int32_t active;
    int32_t activated; // activation happens once
    wm_roamer_point trail[WM_ROAMER_POINTS];
    int32_t head;
    int32_t heading; // 0-4095
    int32_t turn_rate;
    int32_t turn_timer;
    int32_t on_ground; // the head found ground at the last look-up
    int32_t flag;
    int32_t on_kind7; // the player stood on terrain kind 7 at the last update
};
extern wm_roamer_state wm_roamer;

constexpr int32_t WM_ROAMER_ORIGIN_X = 212992, WM_ROAMER_ORIGIN_Z = 131072;

void wm_roamer_reset(void);
void wm_roamer_activate(void);
void wm_roamer_frame(void);
// A block drawn this update: the head's ground height when the head lies in it.
void wm_roamer_ground(const wm_block *block);
int32_t wm_roamer_flag(void);
// Draws the roamer's twelve ground quads where their points' blocks are ready and near
// the view centre; the number drawn.
int32_t wm_draw_roamer(void);
// The trail point that roamer quad i (0-11) stands on.
const wm_roamer_point *wm_roamer_quad_point(int32_t quad);

struct wm_wander_record {
    int32_t model; // 0-2
    int32_t countdown;
    int32_t threshold;
    int32_t drift; // +16 or -16
    int32_t target;
};
extern wm_wander_record wm_wander_state;

void wm_wander_reset(int32_t model);
// The camera's drift this update, from the held direction bits and a new confirm press,
// with the camera's angle.
int32_t wm_wander(uint32_t held, int32_t spawn, int32_t camera_angle);
int32_t wm_wander_model(void);
