// Mesh drawing on the DrawPrimitive device: a vertex group projected on the processor
// into transformed vertices (with a vertex operation's position offset and depth
// override) and drawn indexed; and the page operations on palettes (restore, fade,
// blend of one page) that the palette forms of the colour fades use.
#pragma once

#include <cstdint>

struct app_record;
struct float_matrix;
struct host_d3d_device;
struct polygon_group;
struct polygon_vector;
struct host_d3d_tlvertex;
struct render_group;
struct render_state;
struct tex_palette;
struct vertex_array;
struct vertex_op;

// Projects the group's source positions through world x the screen matrix into the
// array's vertices (x, y, z, rhw only) and draws them; the options are the op's mesh
// bytes and words. Nothing without the DrawPrimitive device or a world matrix.
void mesh_draw_transformed(float_matrix *world, vertex_array *array, render_group *group,
                           render_state *state, polygon_group *range, const vertex_op *options,
                           app_record *app);
// Writes x, y, z and rhw of out[0..count) from the positions (plus the op's offset)
// through m; a vertex behind the eye becomes (-1, -1, -1, -1).
void mesh_project_vertices(const float_matrix *m, const polygon_vector *positions, int32_t count,
                           const vertex_op *options, host_d3d_tlvertex *out);
// DrawIndexedPrimitive of transformed vertices, repeated while the device is busy.
void mesh_draw_indexed(vertex_array *array, host_d3d_device *device, app_record *app);
// One transformed triangle of three vertices, with the same waiting.
void mesh_draw_triangle(const void *vertices, host_d3d_device *device);
// Times the device answered "still drawing" to the two routines above.
int32_t mesh_wait_count(void);

// Page operations; a page outside the palette leaves it untouched.
void palette_page_restore(int page, tex_palette *palette);
// Need the palette's float copies; without them the page stays as it is.
void palette_page_fade(float x, int page, tex_palette *palette);
void palette_page_blend(float a, float b, const float *target, int page, tex_palette *palette);
