// The shared-edge table of a polygon model (edges shared between triangles with the
// same two corners, indexed per group from the group's lowest edge), the model's
// bounding box and the eight corners of a box.
#pragma once

#include <cstdint>

#include "edge/polygon_model.h"

int edge_build_table(polygon_data *polygon);
int edge_table_is_empty(void);
int32_t edge_add(uint32_t key);
int32_t edge_find(uint32_t key);
int edge_store(polygon_data *polygon);
void edge_clear(void);

int edge_add_bounding_box(int32_t point_count, const float *points, int32_t *box_index,
                          polygon_box *boxes);
int edge_box_corners(int32_t kind, float max_x, float max_y, float max_z, float min_x, float min_y,
                     float min_z, float *out);
