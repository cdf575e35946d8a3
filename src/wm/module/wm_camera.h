// The camera's per-frame steps: the height it looks at, the yaw and zoom of its control
// modes, the eased yaw and centre, the take-off and landing blend and the pitch.
#pragma once

#include <cstdint>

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
// The mode change with its yaw reset and centre target.
void wm_camera_set_mode(int32_t mode);
