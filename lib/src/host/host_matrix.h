// The device's 4x4 float matrix: sixteen floats, row-major, row vectors from the left,
// the translation in row 3. The renderer's matrices are this record.
#pragma once

struct float_matrix {
    float m[4][4];
};
