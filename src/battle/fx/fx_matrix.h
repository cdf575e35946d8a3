// The effects' matrices and vector sums. Drawing matrices contain the camera: they map
// model coordinates straight to view space. Points are signed 16-bit world coordinates,
// directions 32-bit 4.12, angles 4096ths of a turn; every 4.12 product is shifted right by
// 12 before it is used.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

// The shared billboard matrix: a uniform scale at the point's view-space position,
// pushed along the line of sight (positive: away from the camera). Made current.
psx_matrix *effect_matrix_at(const psx_svector *point, int32_t scale, int32_t push);
// The same position into out's translation; out's rotation is the caller's. The camera is
// left current.
psx_matrix *effect_matrix_into(const psx_svector *point, int32_t push, psx_matrix *out);
// A local matrix turned by angles (Y, X, Z order) relative to the camera and scaled;
// made current.
void effect_matrix_scaled(const psx_svector *point, const psx_svector *angles, int32_t scale,
                          int32_t push);
void effect_matrix_scaled_xyz(const psx_svector *point, const psx_svector *angles,
                              const psx_vector *scale, int32_t push);
// a's frame taken out of b: with a the camera and b a bone matrix, b's world matrix.
psx_matrix *relative_matrix(const psx_matrix *a, const psx_matrix *b, psx_matrix *out);
// Z axis along the direction, X axis horizontal; out's translation is kept.
void look_matrix(const psx_svector *direction, psx_matrix *out);
// Rebuilds the rotation from its Y axis.
psx_matrix *orthonormalize(psx_matrix *m);
// The angle between two unit vectors (0-2048); out the axis that turns a onto b.
int32_t vector_angle(const psx_vector *a, const psx_vector *b, psx_vector *out);
// The rotation by angle about a unit axis; translation untouched.
void axis_angle_matrix(int32_t angle, psx_matrix *out, const psx_vector *axis);
// Moves the point onto the plane along its unit normal.
psx_svector *project_to_plane(psx_svector *point, const psx_svector *plane_point,
                              const psx_vector *normal);
// The distance from a, straight up, to the plane through b. A vertical plane (normal.y 0)
// has no such distance: 0.
int16_t plane_intersection(const psx_svector *a, const psx_svector *b, const psx_vector *normal);
