// Effect models whose vertices a module reshapes from its own key shapes: stacked rings
// of points closed by a cap point at each end (a ball, a mound, a lens), each vertex made
// from the point of its source index, so that source index i is the shapes' vertex i.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/psx.h"

struct fx_ring_model_spec {
    // The first cap, rings * segments points ring by ring, the last cap.
    std::vector<psx_svector> points;
    int rings = 0;
    int segments = 0;
    // The row's vertex scale: the loader multiplies the file's positions by it, so the
    // file holds the points divided by it.
    int vertex_scale = 1;
    uint8_t first[3] = {255, 255, 255}; // colour of the first cap's end
    uint8_t last[3] = {128, 128, 128};  // and of the last's
};

// Gouraud triangles: a fan about each cap and two a square between neighbouring rings,
// shaded from the first colour to the last ring by ring; the polygon file's bytes, or 0
// with the reason in `error` (a point count that is not 2 + rings x segments, fewer than
// 3 segments or no ring, a scale below 1).
int fx_ring_model_polygon(const fx_ring_model_spec &spec, std::vector<uint8_t> *out,
                          std::string *error);
