// Software vertices and clipping: the vertex buffer and its two loads (transformed from
// model space, or pre-transformed screen vertices) with outcodes, the per-kind vertex
// routines (preparation, completion, clip finishing), the clip stages and the
// clip-and-draw routine with its near/far and screen-edge clipping and fans.
#pragma once

#include <cstdint>

#include "graphics/sw/sw_types.h"

struct app_record;

sw_vertex_buffer *sw_vertex_buffer_create(int32_t capacity);
void sw_vertex_buffer_free(sw_vertex_buffer *vb);
// The viewport's bounds, kept inside the software frame when there is one.
void sw_vertex_buffer_set_viewport(sw_vertex_buffer *vb, app_record *app);
void sw_vertex_buffer_set_world(const float_matrix *m, sw_vertex_buffer *vb);
void sw_vertex_buffer_set_transform(const float_matrix *m, sw_vertex_buffer *vb);
void sw_vertex_buffer_set_depth(float offset, float scale, sw_vertex_buffer *vb);
void sw_vertex_buffer_set_texture_scale(float u, float v, sw_vertex_buffer *vb);

// Fill vertices 0 .. n - 1 of the buffer from n consecutive 32-byte source vertices.
void sw_transform_vertices(int32_t n, const void *source, sw_vertex_buffer *vb, sw_raster *r);
void sw_load_tl_vertices(int32_t n, const void *source, sw_vertex_buffer *vb, sw_raster *r);

void clip_stage_clear(clip_stage *stage);
void clip_planes_from_viewport(clip_stage *stage, app_record *app);
// Draws a triangle with a vertex outside: near/far clipping in world-matrix space for
// transformed vertices, the facing test, screen-edge clipping and the fan.
void sw_clip_and_draw(int transformed, int cull_off, SW_VERTEX *a, SW_VERTEX *b, SW_VERTEX *c,
                      span_routine_set *set, sw_raster *r);
// 1 when the screen positions run the way front faces do (clockwise, y down).
int sw_front_facing(const SW_VERTEX *a, const SW_VERTEX *b, const SW_VERTEX *c);
// Vertex k of fan triangle i of a polygon.
int32_t sw_fan_index(int32_t triangle, int32_t k);

// Per-kind tables, indexed by shading kind + (0 with the z test, 5 without).
extern const sw_vertex_proc sw_prepare_routines[10];
extern const sw_vertex_proc sw_complete_routines[10];
extern const sw_clip_vertex_proc sw_clip_finish_routines[10];
// The members with every attribute, which no kind selects.
extern const sw_vertex_proc sw_prepare_all;
extern const sw_vertex_proc sw_complete_all;
extern const sw_clip_vertex_proc sw_clip_finish_all;
