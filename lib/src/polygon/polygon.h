// Polygon models: the in-memory polygon model (a polygon file's header with the
// addresses of its arrays, which the model owns), its build lists, finishing, vertex
// merging, flat colours, and reading and writing polygon files.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"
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

// ---- the file's records, each listed once for reading and writing

// The header: sixteen count words, then 64 bytes of address words that mean nothing
// outside this process (written as 0, not read).
template <class Io, record_of<polygon_data> R> void io_fields(Io &io, R &p) {
    io.field(p.version);
    io.field(p.created);
    io.field(p.vertex_mode);
    io.field(p.vertex_count);
    io.field(p.normal_count);
    io.field(p.vector_count);
    io.field(p.uv_count);
    io.field(p.vertex_color_count);
    io.field(p.edge_count);
    io.field(p.polygon_count);
    io.field(p.spare24_count);
    io.field(p.spare3_count);
    io.field(p.render_state_count);
    io.field(p.group_count);
    io.field(p.box_count);
    io.field(p.source_index_flag);
    io.skip(POLYGON_HEADER_SIZE - 16 * 4);
}

template <class Io, record_of<polygon_vector> R> void io_fields(Io &io, R &v) {
    io.field(v.x);
    io.field(v.y);
    io.field(v.z);
}

template <class Io, record_of<polygon_uv> R> void io_fields(Io &io, R &uv) {
    io.field(uv.u);
    io.field(uv.v);
}

template <class Io, record_of<polygon_record> R> void io_fields(Io &io, R &r) {
    io.field(r.zero);
    io.field(r.vertex);
    io.field(r.normal);
    io.field(r.edge);
    io.field(r.reserved);
}

template <class Io, record_of<polygon_group> R> void io_fields(Io &io, R &g) {
    io.field(g.kind);
    io.field(g.first_polygon);
    io.field(g.polygon_count);
    io.field(g.first_vertex);
    io.field(g.vertex_count);
    io.field(g.first_edge);
    io.field(g.reserved);
    io.field(g.first_uv);
    io.field(g.textured);
    io.field(g.texture_index);
}

template <class Io, record_of<polygon_box> R> void io_fields(Io &io, R &b) {
    io.field(b.kind);
    io.field(b.max_x);
    io.field(b.max_y);
    io.field(b.max_z);
    io.field(b.min_x);
    io.field(b.min_y);
    io.field(b.min_z);
}

// A render state's 25 words. The texture, material handle and execute-buffer slot are
// addresses: written as 0 and not read (they stay as the record had them).
template <class Io, record_of<render_state> R> void io_fields(Io &io, R &s) {
    io.field(s.created);
    io.field(s.compile);
    io.field(s.value);
    io.field(s.mask);
    io.field(s.owner_tag);
    io.skip(4); // tex
    io.field(s.spare);
    io.field(s.shade_mode);
    io.field(s.ambient);
    io.field(s.unused0);
    io.skip(4); // material_handle
    io.field(s.src_blend);
    io.field(s.dest_blend);
    io.field(s.word2);
    io.field(s.alpha_ref);
    io.field(s.blend_mode);
    io.field(s.sort);
    io.field(s.sort_triangles);
    io.field(s.page_by_handle);
    io.field(s.unused1);
    io.skip(4); // handle_slot
    io.field(s.alpha);
    io.field(s.blend_last);
}
