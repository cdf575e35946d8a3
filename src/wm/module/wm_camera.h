// The camera's per-frame steps: the height it looks at, the yaw and zoom of its control
// modes, the eased yaw and centre, the take-off and landing blend and the pitch, the
// matrix and the projection centre, the view-blocked correction, the blackout and the
// flyer's ground clearance.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct wm_camera_follow {
    int32_t height;
    int32_t centre_y, centre_target;
    int32_t roll, flight_pitch, forward_speed;
    int32_t blend, blend_speed, start_yaw;
    int32_t flight_target;
    int32_t above_ground;
    int32_t projection_distance, fog_distance;
    int32_t pitch_correction;
    int32_t pitch;
    // The camera matrix: the rotation (roll, view angle, yaw) with the translation
    // (0, 0, distance), the slope index into the arctangent table and the view angle
    // (0 until the first matrix).
    psx_matrix matrix;
    int32_t slope_index, view_angle;
    // The projection centre's offset from the screen's centre, in screen pixels.
    int32_t projection_x, projection_y;
    // The view-blocked correction: the eased level, its state, the run of blocked
    // frames, the countdown before the correction moves and whether it moves.
    int32_t blocked_level, blocked, blocked_run, correction_countdown, correcting;
    // 0 none, 1 fading out with control off, 2 faded out, 4 ending.
    int32_t blackout;
    // The sky gradient quad and the band are drawn: switched on when play starts, outside
    // variants 2 and 3.
    int32_t sky_on;
};
extern wm_camera_follow wm_view_follow;

void wm_camera_follow_reset(void);
// Before the control step: the camera height follows the player.
void wm_camera_height_step(void);
// Yaw, distance and pitch overrides by the camera control mode.
void wm_camera_control_step(void);
// After the control step: the centre and the smoothed yaw ease.
void wm_camera_ease(void);
// The take-off and landing blend; returns the camera's pitch.
int32_t wm_camera_pitch(void);
// After the scripts: the camera matrix from the pitch, the camera height and the roll,
// looking along the smoothed yaw.
void wm_camera_matrix(int32_t smoothed_yaw);
// The direction the camera faces (an actor's direction d heads along (sin d, cos d)):
// 2048 - smoothed yaw, so that at yaw 0 it looks along -z.
int32_t wm_camera_facing(void);
// The angle the terrain frame looks ahead and streams by: it turns its look-ahead by the
// negative of it, so it is the negative facing.
int32_t wm_camera_look_ahead_angle(void);
// The camera's pitch angle (the matrix's view angle). A getter of the camera's state: the
// sky finds its horizon through the view drawn from the matrix, so nothing reads it yet.
int32_t wm_camera_pitch_angle(void);
// First step of a frame: the projection centre, shaken while the screen shake is on.
void wm_set_projection(void);
// Once a frame after the terrain: the pitch correction eases the camera up while the
// terrain blocks the view, and back down once it is clear.
void wm_view_correction(void);
// The blackout while terrain streaming falls behind: kind 1 locks control and fades to
// black, 4 fades back and gives control back; the step turns a faded kind 1 into 2.
void wm_blackout(int32_t kind);
void wm_blackout_step(void);
// After the phase step: a flying (or variant 2) player is kept at least 200 above its
// ground.
void wm_ground_clearance(void);
// The view the terrain, models and sprites are drawn with: the camera matrix looking at
// the view centre (x, z).
void wm_camera_view(int32_t x, int32_t z);
// The player's facing relative to the camera from a direction it faces: the direction
// plus the yaw less a half turn, which the camera-relative control turns back.
void wm_set_relative_direction(int32_t direction);
// The mode change with its yaw reset and centre target.
void wm_camera_set_mode(int32_t mode);
