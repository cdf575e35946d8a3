// The field camera: the map's fixed 3-D camera (section 1), what part of the picture is
// shown (the follow of the player and the scripted scrolls, clamped to the map's limits),
// the screen shakes, and the offsets the drawing reads; the movie camera feed too.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"
#include "field/field.h"
#include "graphics/psx.h"
#include "host/host_matrix.h"

struct map_info;

// Section 1 of the field file.
constexpr uint32_t CAMERA_SECTION_BYTES = 38;
struct camera_section {
    int16_t rotation[9]; // 4.12, row by row
    int32_t translation[3];
    int16_t offset_x, offset_y; // screen offset of the picture's centre
    int16_t distance;           // projection distance
};
template <class Io, record_of<camera_section> R> void io_fields(Io &io, R &c) {
    io.field(c.rotation);
    io.skip(2);
    io.field(c.translation);
    io.field(c.offset_x);
    io.field(c.offset_y);
    io.field(c.distance);
}
// 1 when the section holds the whole record; else a debug line and a zero record.
int read_camera_section(const uint8_t *data, uint32_t size, camera_section *out);

// The camera state. The drawing reads the offsets:
// - screen_offset: where the origin of the 3-D drawing lies on the screen (the model
//   placement, the player marker and the background drawing add it);
// - bg_offset: the background picture's offset;
// - layer_draw_x/y[0] and [1]: the lower and upper plains' offsets as handed to the layer
//   drawing (the shakes and the centre already applied).
struct field_camera_state {
    int32_t screen_offset_x, screen_offset_y;
    int32_t scripted;           // 1 while a script drives the camera, 0 while it follows
    int16_t camera_x, camera_y; // screen units: the negated projected point
    int32_t centre_x, centre_y; // 160 and 120 from a fresh map start
    int32_t movie_state[2];     // the movie camera active last frame; in use
    uint16_t scroll_frames, scroll_step;
    int16_t scroll_start_x, scroll_start_y;
    int16_t scroll_end_x, scroll_end_y;
    int16_t bg_offset_x, bg_offset_y;
    int16_t layer_offset_x[2], layer_offset_y[2]; // lower, upper: the plains' wrapped offsets
    int16_t layer_draw_x[2], layer_draw_y[2];
    // The models' view matrix (the field camera in float form, translation in the last
    // column) and the axis matrix that maps (x, y, z) to (x, -z, y).
    float_matrix view_matrix, axis_matrix;
};
extern field_camera_state field_camera;

// World identity, the view matrix from the field camera, the axis matrix.
void build_camera_matrices(void);
// A fresh map start: no scripted camera, camera at 0, centre (160, 120).
void field_camera_fresh_start(void);
// The scroll command of the request: taken while its state is 0, run while it is 1.
void start_scroll_request(void);
void run_scroll(void);
void update_shake(field_shake_axis *axis);
void update_camera(void);
// While a field movie plays, its camera track drives the field camera (matrix, offsets and
// projection distance); once it stops the map's own camera comes back.
void field_feed_movie_camera(void);
// A map start: no movie camera in use, the camera record is the map's section.
void field_movie_camera_reset(void);

// Projects a world point through the field camera with the geometry offset at the
// viewport origin; the depth, with the screen point in out_x, out_y.
int32_t project_point(const int16_t point[3], int32_t *out_x, int32_t *out_y);
// The followed actor's point on the screen relative to the viewport origin: 1, or 0 when
// the request names no actor.
int32_t project_followed_actor(int32_t *out_x, int32_t *out_y);
// Keeps a camera point inside the map's limits (the lower bounds win when the area is
// too small) and, by the limit line mode, on the limit line.
void clamp_to_limits(const map_info *info, int32_t *x, int32_t *y);
void clamp_to_limit_line(const map_info *info, int32_t *x, int32_t *y);
