// Lines of the software rasteriser: line batches drawn as one-pixel lines with the depth
// test, flat or gouraud colour and the opaque or additive blend, clipped to the viewport
// in integer pixels and stepped along the major axis; and the solid debugging lines of a
// triangle outline, which nothing enables.
#pragma once

#include <cstdint>

#include "graphics/sw/sw_types.h"

struct app_record;
struct prim_chunk;
struct render_group;
struct state_groups;

struct line_clip_result {
    int32_t rejected;
    int32_t x0, y0, x1, y1; // clipped, ordered downwards unless horizontal
    int32_t dx, dy, ady;    // of the input line
    int32_t rows;
};

// The line routine for the state groups' blend and shade modes.
void sw_line_span_select(const state_groups *groups, sw_raster *r);
// Clips to the viewport's inclusive bounds; the result's rejected flag says whether
// anything is left.
void line_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1, line_clip_result *out,
               app_record *app);
// Sets up and draws the line between two loaded vertices from the clipped end points.
void sw_line_setup(const SW_VERTEX *first, const SW_VERTEX *second, const line_clip_result *clip,
                   sw_raster *r);
// Draws a chunk's index pairs as lines from its pre-transformed vertices.
void sw_draw_line_chunk(prim_chunk *chunk, app_record *app);

void sw_batch_setup_lines(render_group *group, prim_chunk *chunk, app_record *app);  // 49
void sw_batch_setup_lines3(render_group *group, prim_chunk *chunk, app_record *app); // 50
void sw_batch_draw_lines(render_group *group, prim_chunk *chunk, app_record *app);   // 51
void sw_batch_draw_lines3(render_group *group, prim_chunk *chunk, app_record *app);  // 52

// Line routines.
void sw_line_flat(TRIANGLE *t);
void sw_line_gouraud(TRIANGLE *t);
void sw_line_flat_additive(TRIANGLE *t);
void sw_line_gouraud_additive(TRIANGLE *t);

// Debugging lines: solid, no depth, straight into the frame.
uint16_t *sw_pixel_address(int32_t x, int32_t y, app_record *app);
void sw_draw_line_bresenham(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t color,
                            app_record *app);
void line_draw(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t color, app_record *app);
// Debugging aids that nothing calls: the clipper's call of the outline sits behind a
// condition that is always false.
void sw_draw_triangle_outline(uint16_t color, const SW_VERTEX *a, const SW_VERTEX *b,
                              const SW_VERTEX *c, app_record *app);
// The current edge list's edges: each side's first in colour 0, its second in 0xFFFF.
void sw_draw_edge_list(const sw_raster *r, app_record *app);
// A triangle's vertices as single pixels of the back surface.
void sw_plot_triangle_vertices(uint16_t color, const SW_VERTEX *a, const SW_VERTEX *b,
                               const SW_VERTEX *c, app_record *app);
