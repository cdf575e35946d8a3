// The polygon model's records: a polygon file's header with the addresses of its arrays,
// and the array items. They sit here with the shared-edge table, the lowest code that
// fills them; the model's operations are in polygon/polygon.h.
#pragma once

#include <cstdint>

struct list_record;
struct render_state;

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
    int32_t kind; // 0 flat, 1 gouraud, 2 textured, 3 textured flat, 4 textured gouraud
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

// One list per kind of appended item, in this order.
struct polygon_build_lists {
    list_record *vertices;       // 12-byte copies
    list_record *normals;        // 12-byte copies
    list_record *vectors;        // 12-byte copies
    list_record *uvs;            // 8-byte copies
    list_record *vertex_colors;  // the packed values
    list_record *polygons;       // 24-byte copies
    list_record *render_states;  // render_state copies
    list_record *groups;         // 56-byte copies
    list_record *source_indices; // the values
};

struct polygon_data {
    int32_t version;
    int32_t created;
    int32_t vertex_mode; // 0 untransformed and unlit, 1 lit, 2 transformed and lit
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
    uint32_t *vertex_colors; // 0xAARRGGBB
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
