// The field camera: matrices, scrolls, shakes and the movie camera feed.
#pragma once

#include <cstdint>

#include "field/field.h"

struct field_camera_state {
    int32_t screen_offset_x, screen_offset_y;
    int32_t scripted; // a script drives the camera
    int32_t scripted_x, scripted_y;
    int32_t centre_x, centre_y;
    int32_t movie_state[2]; // the movie camera feed's two state words
};
extern field_camera_state field_camera;

void build_camera_matrices(void);
// A fresh map start: no scripted camera, centre (160, 120).
void field_camera_fresh_start(void);
void start_scroll_request(void);
void run_scroll(void);
void update_shake(field_shake_axis *axis);
void update_camera(void);
// While a field movie plays, its camera drives the field camera.
void field_feed_movie_camera(void);

// Projects a world point through the field camera; the depth, with the screen point
// in out_x, out_y.
int32_t project_point(const int16_t point[3], int32_t *out_x, int32_t *out_y);
