// The float matrix: sixteen floats, row-major, row vectors from the left, the
// translation in row 3 (the "_t" operations read the same floats transposed); and
// the float vectors the matrix operations take.
#pragma once

#include "host/host_matrix.h"

struct float_vector3 {
    float x, y, z;
};

struct float_vector4 {
    float x, y, z, w;
};

// A projected vertex: screen position, depth, reciprocal of w, and w.
struct screen_vertex {
    float x, y, z, rhw, w;
};
