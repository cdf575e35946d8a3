// Polygon models: the in-memory polygon model and its element records (a polygon
// file's header with the addresses of its arrays, which the model owns).
#pragma once

#include <cstdint>

struct render_state;
struct polygon_build_lists;

struct polygon_vector {
    float x, y, z;
};

struct polygon_uv {
    float u, v;
};

// Twelve 16-bit words: vertex indices relative to the group's first vertex, normal
// indices, edge indices relative to the group's first edge.
struct polygon_record {
    uint16_t zero;
    uint16_t vertex[3];
    uint16_t normal[3];
    uint16_t edge[3];
    uint16_t reserved[2];
};
static_assert(sizeof(polygon_record) == 24);

// Fourteen 32-bit words.
struct polygon_group {
    int32_t kind;
    int32_t first_polygon;
    int32_t polygon_count;
    int32_t first_vertex;
    int32_t vertex_count;
    int32_t first_edge;
    int32_t reserved[5];
    int32_t first_uv;
    int32_t textured;
    int32_t texture_index;
};
static_assert(sizeof(polygon_group) == 56);

// Kind 0: an axis-aligned box, filled only while the kind is 0.
struct polygon_box {
    int32_t kind;
    float max_x, max_y, max_z;
    float min_x, min_y, min_z;
};
static_assert(sizeof(polygon_box) == 28);

struct polygon_data {
    int32_t version;
    int32_t created;
    int32_t vertex_mode;
    int32_t vertex_count;
    int32_t normal_count;
    int32_t vector_count;
    int32_t uv_count;
    int32_t vertex_color_count;
    int32_t edge_count;
    int32_t polygon_count;
    int32_t spare24_count;
    int32_t spare3_count;
    int32_t render_state_count;
    int32_t group_count;
    int32_t box_count;
    int32_t source_index_flag;

    polygon_vector *vertices;
    polygon_vector *normals;
    polygon_vector *vectors;
    polygon_uv *uvs;
    uint32_t *vertex_colors;
    uint32_t *polygon_colors;
    uint32_t *edges; // a | b << 16
    polygon_record *polygons;
    uint8_t *spare24;
    uint8_t *spare3;
    render_state *render_states;
    polygon_group *groups;
    polygon_box *boxes;
    int32_t *source_indices;
    uintptr_t zero_word;
    polygon_build_lists *build_lists;
};
