// Drawing render groups and primitive batches in software (driver slots 29-31 and 36-48):
// the walk over vertex groups, passes, deferral, sorting and instances, the vertex
// operation path, and the common routine that loads, culls, clips and draws triangles.
#pragma once

#include <cstdint>

struct app_record;
struct draw_entry;
struct prim_chunk;
struct render_group;

// Loads `vertex_count` 32-byte vertices (transformed from model space, or pre-transformed)
// and draws `triangle_count` triangles of 16-bit index triples.
void sw_draw_batch_triangles(int transformed, int32_t vertex_count, const uint16_t *indices,
                             int32_t triangle_count, const void *vertices, app_record *app);

void sw_draw_group(render_group *group, app_record *app); // 29
void sw_draw_entry(draw_entry *entry, app_record *app);   // 30
void sw_draw_object(void *object, app_record *app);       // 31

void sw_batch_setup_plain(render_group *group, prim_chunk *chunk, app_record *app); // 36, 37
void sw_batch_setup_tex(render_group *group, prim_chunk *chunk, app_record *app);   // 38
void sw_batch_setup_page(render_group *group, prim_chunk *chunk, app_record *app);  // 39
void sw_batch_setup_pal(render_group *group, prim_chunk *chunk, app_record *app);   // 40
void sw_batch_draw_2d(render_group *group, prim_chunk *chunk, app_record *app);     // 41, 42
void sw_batch_draw_tex(render_group *group, prim_chunk *chunk, app_record *app);    // 43
void sw_batch_draw_pages(render_group *group, prim_chunk *chunk, app_record *app);  // 44
void sw_batch_setup_3d(render_group *group, prim_chunk *chunk, app_record *app);    // 45, 46
void sw_batch_draw_3d(render_group *group, prim_chunk *chunk, app_record *app);     // 47, 48
