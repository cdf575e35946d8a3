// The software rasteriser's records: the fixed-point number, the vertices, the triangle
// record every span and line routine works through, the edge list and plane gradients
// of the triangle being drawn, the chosen routines, the clip stages, the vertex buffer,
// the rasteriser's working state and the back end's state.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"

struct app_record;
struct vertex_op;
struct z_buffer;

// 64-bit fixed point with 32 fraction bits: the fraction word first, then the integer
// word (for a negative value its floor).
struct FP_32 {
    uint32_t decimal;
    int32_t integer;
};

inline int64_t fp32_value(FP_32 f) {
    return int64_t(uint64_t(uint32_t(f.integer)) << 32 | f.decimal);
}
inline FP_32 fp32_from(int64_t v) {
    return {uint32_t(uint64_t(v)), int32_t(uint32_t(uint64_t(v) >> 32))};
}
// The same as raw bits: stepping adds them with the wrap-around of 64-bit words.
inline uint64_t fp32_bits(FP_32 f) {
    return uint64_t(uint32_t(f.integer)) << 32 | f.decimal;
}
inline FP_32 fp32_from_bits(uint64_t v) {
    return {uint32_t(v), int32_t(uint32_t(v >> 32))};
}
inline int32_t fp32_integer(uint64_t v) {
    return int32_t(uint32_t(v >> 32));
}

// The result of a four-component transform.
struct VERTEX {
    float x, y, z, w;
};

// Outcode bits of a loaded vertex.
enum : uint32_t {
    SW_CLIP_LEFT = 1,
    SW_CLIP_RIGHT = 2,
    SW_CLIP_TOP = 4,
    SW_CLIP_BOTTOM = 8,
    SW_CLIP_NEAR = 16,
    SW_CLIP_FAR = 32,
    SW_CLIP_BEHIND = 256,
};

struct SW_VERTEX {
    float x, y;     // screen position; the pixel's once prepared and visible
    float z;        // z / w, then scaled into the frame's depth band
    float w;        // 1 / w
    float hw;       // w
    float world[3]; // the source position after the world matrix alone
    int32_t visible;
    uint32_t clip;
    FP_32 pixel_x;
    FP_32 pixel_y;
    const uint8_t *source; // a 32-byte source vertex, null for a vertex made by clipping
    int32_t completed;
    float u, v; // texels
    float r, g, b;
    uint32_t color; // ARGB, for flat colours
};

// The record shared by the triangle set-up, the span routines and the line routines.
struct TRIANGLE {
    int32_t pixel_total;
    int32_t pitch;
    uint8_t *screen_start;
    int32_t y_start;
    int32_t height;
    uint32_t color;
    FP_32 left_x, left_x_inc;
    FP_32 right_x, right_x_inc;
    uint8_t *line_address;
    int32_t z_pitch;
    uint8_t *z_start;
    FP_32 left_z, left_z_inc;
    FP_32 z, dz_dx;
    uint8_t *z_line_start;
    int32_t pixel_width;
    FP_32 u, du_dx;
    FP_32 v, dv_dx;
    FP_32 r, dr_dx;
    FP_32 g, dg_dx;
    FP_32 b, db_dx;
    FP_32 left_r, left_r_inc;
    FP_32 left_g, left_g_inc;
    FP_32 left_b, left_b_inc;
    FP_32 left_u, left_u_inc; // the line routines keep their steps in these six words
    FP_32 left_v, left_v_inc;
    int32_t texture_bit_width;
    uint32_t texture_width_mask;
    uint32_t texture_height_mask;
    const uint8_t *texture_address;
    const uint32_t *palette_address;
    const uint32_t *semi_transparent_palette_address;
    const int32_t *red_table; // entry 0 is channel value 0; two spare entries each side
    const int32_t *green_table;
    const int32_t *blue_table;
    const uint8_t *line_texture_address;
    int32_t *dx_table_start;
    const int32_t *dx_table;
    const uint32_t *half_color_table;
    const uint32_t *saturation_table;
    int32_t constant_z;
    const uint8_t *third_table;
};

struct sw_edge {
    int32_t from, to;
    int32_t dx, dy;
    int32_t remaining;
    float slope;
    FP_32 slope_fp;
};

// The edges of the triangle being drawn: left first, left second, right first, right
// second.
struct sw_edge_list {
    SW_VERTEX *v[3];
    int32_t left_count, right_count;
    sw_edge edges[4];
    int32_t x_extent;
};

struct sw_gradients {
    float dx1, dx2, dy1, dy2;
    float a, b;
    float dz_dx, dr_dx, dg_dx, db_dx, du_dx, dv_dx;
    float dz_dy, dr_dy, dg_dy, db_dy, du_dy, dv_dy;
};

struct sw_raster;
struct sw_vertex_buffer;

using sw_setup_proc = void (*)(sw_gradients *g, TRIANGLE *t, sw_edge_list *e);
// 0: the triangle ends with this part; 1: the left side continues; 2: the right side.
using sw_first_part_proc = int (*)(TRIANGLE *t, sw_edge_list *e, sw_gradients *g);
using sw_second_part_proc = void (*)(int side, TRIANGLE *t, sw_edge_list *e, sw_gradients *g);
using sw_span_proc = void (*)(TRIANGLE *t);
using sw_vertex_proc = void (*)(SW_VERTEX *v, sw_raster *r);
using sw_clip_vertex_proc = void (*)(sw_gradients *g, TRIANGLE *t, SW_VERTEX *first, SW_VERTEX *v,
                                     sw_raster *r);
using sw_line_proc = void (*)(TRIANGLE *t);
struct span_routine_set;
using sw_triangle_proc = void (*)(SW_VERTEX *a, SW_VERTEX *b, SW_VERTEX *c, span_routine_set *set,
                                  sw_raster *r);

// Shading kinds.
enum : int32_t {
    SW_FLAT = 0,
    SW_GOURAUD = 1,
    SW_FLAT_AVERAGED = 2,
    SW_GOURAUD_LINE = 3,
    SW_TEXTURED = 4,
};

struct span_routine_set {
    int32_t kind;
    sw_setup_proc setup;             // 1
    sw_first_part_proc first_part;   // 2
    sw_second_part_proc second_part; // 3
    sw_span_proc span;               // 4
    sw_vertex_proc prepare;          // 5
    sw_vertex_proc complete;         // 6
    sw_clip_vertex_proc clip_finish; // 7
};

// Planes: 0 left, 1 right, 2 top, 3 bottom, 4 near, 5 far.
struct clip_stage {
    int32_t last_plane; // the last plane clipped against, as the stage records it; unread
    float planes[6];
    SW_VERTEX *input[3];
    SW_VERTEX *output[6][8];
    SW_VERTEX new_vertices[6][8];
    int32_t result_count;
    SW_VERTEX **result;
};

struct sw_vertex_buffer {
    uint32_t clip_or, clip_and;
    int32_t capacity;
    SW_VERTEX *vertices;
    int32_t x, y, w, h;
    int32_t right, bottom; // one past the viewport's last column and line
    float_matrix world;
    float_matrix full; // world x screen
    float depth_offset, depth_scale;
    float u_scale, v_scale;
    int32_t unlit; // the source vertices carry normals, not colours: they draw white
};

// The tables cover every coordinate and span of a frame up to this size.
const int32_t SW_TABLE_SIZE = 2049;
const int32_t SW_MAX_SIDE = SW_TABLE_SIZE - 1;

struct sw_raster {
    int32_t previous[3];
    int32_t next[3];
    int32_t middle[3][3]; // [bottom][top]
    sw_edge_list edges;
    sw_gradients gradients;
    span_routine_set routines;
    sw_line_proc line;
    sw_triangle_proc triangle;
    vertex_op *op; // while the triangle routine is sw_draw_triangle_tex
    TRIANGLE *tri;
    sw_vertex_buffer *vb;
    clip_stage stage_a; // screen edges
    clip_stage stage_b; // near and far
    float_matrix transform;
    float int_to_float[SW_TABLE_SIZE];
    float reciprocal[SW_TABLE_SIZE];
    int32_t dx_table[SW_TABLE_SIZE];
    uint8_t third[768];
    app_record *app; // statistics, the screen matrix and the projection planes
    // Set: triangles and lines draw no pixel, for a run that keeps no picture. Clears
    // still clear: a run drawn after a discarded one starts from the buffers it would.
    int32_t discard;
};

struct sw_config {
    int32_t width;
    int32_t height;
    int32_t separate_buffer;
    int32_t bytes_per_pixel;
    int32_t own_block;
    int32_t z_bytes;
    int32_t z_clear;
    float z_scale;
    int32_t vertex_count;
};

// The own block: 4 MB of 4096-byte lines, colour at the line start, depth 1280 on.
const int32_t SW_BLOCK_PITCH = 4096;
const int32_t SW_BLOCK_LINES = 1024;
const int32_t SW_BLOCK_DEPTH_OFFSET = 1280;
const int32_t SW_BLOCK_MAX_WIDTH = 640;
const int32_t SW_BLOCK_MAX_HEIGHT = 1023;

struct sw_state {
    sw_config config;
    int32_t pitch;
    uint8_t *frame;
    uint8_t *block; // aligned
    void *raw_block;
    z_buffer *zbuf;
    sw_raster raster;
    sw_vertex_buffer *vb;
    // The record stays here, outside the frame block, whatever the layout: on 64-bit it
    // does not fit in the tail of a block line.
    TRIANGLE triangle;
    TRIANGLE *tri;
    uint32_t *half_table;
    uint32_t *saturation_table;
    // Scene and present state.
    int32_t in_scene;
    int32_t scene_locked;
    int32_t dirty_mode;
    // With a frame of its own: the rectangle of the back surface that the last colour clear
    // filled too, until the present. What is put straight on the back surface there in the
    // meantime (a movie frame) shows where the frame is still the clear pixel.
    int32_t back_cleared;
    int32_t back_cleared_x, back_cleared_y, back_cleared_w, back_cleared_h;
    uint32_t back_cleared_pixel;
    // A page of 256 screen pixels for palettes whose page would run past their table.
    uint32_t page_pixels[256];
    uint32_t page_half[256];
};
