// Effect models for fixtures and the sample: a cone of gouraud triangles, its apex above a
// ring of points, as a polygon file whose vertex array holds exactly the vertices asked
// for (the apex first, then the ring), so that a module that rewrites vertices by their
// source index finds every index it names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "polygon/plytopd.h"

struct fx_model_spec {
    int vertices = 9;      // 3 or more: the apex and a ring of vertices - 1 points
    float radius = 200.0f; // of the ring
    float height = 300.0f; // of the apex above the ring (up is negative y)
    uint8_t apex[3] = {255, 255, 255};
    uint8_t rim[3] = {128, 128, 128};
};

// The polygon file's bytes; 0 with the reason in `error`.
int fx_model_polygon(const fx_model_spec &spec, std::vector<uint8_t> *out, std::string *error);

// A polygon file of these vertices (source index = place in the list), faces and their
// attributes; 0 with the reason in `error`.
int fx_polygon_bytes(const std::vector<polygon_vector> &vertices,
                     const std::vector<ply_polygon> &entries,
                     const std::vector<ply_attribute> &attributes, std::vector<uint8_t> *out,
                     std::string *error);
