// Polygon models: the in-memory polygon model (a polygon file's header with the
// addresses of its arrays, which the model owns), its build lists, finishing, vertex
// merging, flat colours, and reading and writing polygon files.
#pragma once

#include <cstdint>

#include "edge/polygon_model.h"

struct file_mode;
struct render_state;

// Sizes in the file.
constexpr int32_t POLYGON_HEADER_SIZE = 128;
constexpr int32_t POLYGON_STATE_SIZE = 100;

// Creation, build lists and freeing.
polygon_data *polygon_create(int with_lists, int32_t value);
int polygon_create_build_lists(polygon_data *polygon);
void polygon_free_build_lists(polygon_data *polygon);
void polygon_free_arrays(int free_record, polygon_data *polygon);
void polygon_free(polygon_data *polygon);
void *polygon_copy_block(int32_t size, const void *source, const char *file, int32_t line);

// Building: each item given (non-null) is copied onto its list.
void polygon_add_vertex(int32_t source_index, const uint32_t *color, const polygon_uv *uv,
                        const polygon_vector *normal, const polygon_vector *position,
                        polygon_data *polygon);
void polygon_add_polygon(const polygon_record *record, polygon_data *polygon);
void polygon_add_normal(const polygon_vector *normal, polygon_data *polygon);
void polygon_add_render_state(const render_state *state, polygon_data *polygon);
void polygon_add_group(const polygon_group *group, polygon_data *polygon);
void polygon_add_vector(const polygon_vector *vector, const polygon_record *record,
                        polygon_data *polygon);
// Turns the build lists into arrays; 0 when an array could not be made.
int polygon_finish(polygon_data *polygon);

// Preparing for writing.
void polygon_flat_colors(polygon_data *polygon);
void polygon_merge_vertices(polygon_data *polygon);
int polygon_vertex_equal(const polygon_vector *a, const polygon_vector *b, uint32_t color_a,
                         uint32_t color_b);
int polygon_uv_equal(const polygon_uv *a, const polygon_uv *b);
void polygon_scale(float factor, polygon_data *polygon);

// 1 when every group range and every index of the model lies inside its arrays (edge
// indices only with check_edges); otherwise prints one line naming the path, 0.
int polygon_check(int check_edges, const char *path, const polygon_data *polygon);

// Polygon files. The pointer fields of render states are not carried: they read as null.
polygon_data *polygon_read(const file_mode *mode, int with_lists, const char *path);
// 1 when the file was written.
int polygon_write(const char *path, polygon_data *polygon);

// A render_state in its 100-byte file form, and back.
void polygon_state_to_bytes(const render_state *state, uint8_t *out);
void polygon_state_from_bytes(const uint8_t *in, render_state *state);
