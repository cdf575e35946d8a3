// A pre-transformed triangle over (10, 10), (60, 10), (10, 60) in green: a polygon model
// of one vertex group, held in the record itself.
#pragma once

#include <cstdint>

#include "polygon/polygon.h"

struct triangle_model {
    polygon_vector vertices[3] = {{10, 10, 0.5f}, {60, 10, 0.5f}, {10, 60, 0.5f}};
    uint32_t colors[3] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    polygon_record polygon = {};
    polygon_group record = {};
    polygon_data model = {};
    triangle_model() {
        polygon.vertex[0] = 0, polygon.vertex[1] = 1, polygon.vertex[2] = 2;
        record.polygon_count = 1;
        record.vertex_count = 3;
        model.vertex_mode = 2;
        model.vertex_count = 3;
        model.vertex_color_count = 3;
        model.polygon_count = 1;
        model.group_count = 1;
        model.vertices = vertices;
        model.vertex_colors = colors;
        model.polygons = &polygon;
        model.groups = &record;
    }
};
