// magic/heist: four clocks circle the target (or the targets' middle), growing, while the
// clock body's mesh changes shape in two steps; every target is hit together; then each
// clock, as its place on the circle lines up with the camera, flies off toward one of four
// points near the camera.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *heist_handle;
extern int32_t heist_targets;
void load_fx_heist(void);
int32_t start_fx_heist(uint16_t targets, int32_t actor);

// The clock body's three shapes, by the source vertex of its model: the outline's front
// (z 25) and back (z -25) vertices, then the two centres.
constexpr int32_t HEIST_VERTICES = 130;
extern const psx_svector *const heist_shapes[3];
extern psx_svector heist_deltas[HEIST_VERTICES];
// out = b - a, vertex by vertex.
void heist_shape_delta(const psx_svector *a, const psx_svector *b, psx_svector *out);
// Moves every vertex of the loaded body to vertex x a + source x b by its source index; a
// vertex past the tables keeps its place. Nothing without the model.
void heist_blend_body(float a, float b, const psx_svector *source);

// The flight modes of a clock at the end of its circling: 0 none, else 1-4 by the angle
// between the camera's line and the way from the clock to the middle of its circle
// (cross_y: the turn's axis, up or down).
int32_t heist_flight_mode(int32_t angle, int32_t cross_y);
