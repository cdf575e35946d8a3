// Text models: the polygon source (vertices, normals, polygon entries) and the
// attribute source (per-polygon shading kind, colours, texture, blend mode) read into
// records, grouped by kind, blend mode and texture, and built into a polygon model that
// is written as a polygon file.
#pragma once

#include <cstdint>

#include "polygon/polygon.h"

struct rsd_desc;
struct tim_image;
struct token_list;

// Fourteen 32-bit words.
struct ply_polygon {
    int32_t quad;    // type 1
    int32_t line;    // type 2
    int32_t polygon; // types 0 and 1: only these become triangles
    int32_t sprite;  // type 3
    int32_t sprite_values[2];
    int32_t vertex[4]; // a line's two vertices and a sprite's vertex come first
    int32_t normal[4];
};
static_assert(sizeof(ply_polygon) == 56);

// Twenty-two 32-bit words.
struct ply_attribute {
    int32_t kind; // 0 C, 1 G, 2 T, 3 D, 4 H
    int32_t blend_mode;
    int32_t flags; // 0x2 double-sided, 0x4 blend mode in bits 3-5
    int32_t flat;
    int32_t gouraud;
    uint32_t colors[4]; // 0xFFRRGGBB, corners 0-3
    int32_t textured;
    int32_t texture_index;
    polygon_uv uvs[4];
    int32_t state_words[3]; // handed to the render state's spare words
};
static_assert(sizeof(ply_attribute) == 88);

polygon_data *ply_convert(float scale, const rsd_desc *desc, int32_t value,
                          const char *attribute_path, const char *polygon_path,
                          const char *output_path);
// 1 when the model was built.
int ply_to_polygon(int use_tims, float scale, const rsd_desc *desc, polygon_data *polygon,
                   const token_list *polygon_words, const token_list *attribute_words);
// The vertex and normal counts bound the indices the entries name; entries naming
// anything outside them are skipped with a line. There must be an attribute for every
// polygon number below the polygon count. 1 when the model was built.
int ply_build_polygons(int32_t vertex_count, const polygon_vector *vertices, int32_t normal_count,
                       const polygon_vector *normals, int32_t polygon_count,
                       const ply_polygon *entries, int32_t attribute_count,
                       const ply_attribute *attributes, polygon_data *polygon);
void ply_emit_triangle(int32_t triangle, int half, const polygon_vector *vertices,
                       const polygon_vector *normals, const ply_attribute *attribute,
                       const ply_polygon *entry, polygon_data *polygon);

// Each returns the index of the word after what it read.
int32_t ply_read_color(uint32_t *out, int32_t index, const token_list *words);
int32_t ply_read_uv_float(polygon_uv *out, int32_t index, const token_list *words);
int32_t ply_read_uv_texel(polygon_uv *out, int32_t index, const token_list *words, int32_t width,
                          int32_t height);

// Blanks every character that is not white space from a '#' to the end of its line.
int32_t ply_skip_comments(int32_t length, char *text);

int pow2_check(int32_t value);
int32_t pow2_round_up(int32_t value);
int ply_int_equal(int32_t a, int32_t b);
