// The speed line shared by DRAVUNE and TARNIV: a single gouraud line along the z axis of a
// turned frame that rushes in toward the frame's origin and shrinks to nothing in ten
// frames, dark at its outer end and bright at its inner end.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct speed_line_form {
    int32_t outer; // the outer end's distance at age 0 (it loses a tenth a frame)
    uint8_t inner_rgb[3];
};
constexpr int32_t SPEED_LINE_AGES = 10;

// Draws the line of that age, the frame turned by angles (Y, X, Z) at the point, in the
// packet work buffer; nothing when the outer end lies behind the camera.
void draw_speed_line(const speed_line_form &form, const psx_svector &point,
                     const psx_svector &angles, int32_t age);
