// The software back end: its configuration and state (frame and depth block, tables,
// vertex buffer, triangle record), and the frame routines of driver slots 0-8 and 32-35
// and 53: create, destroy, present, clear, viewport, clear colour, render mode and the
// scene bracket.
#pragma once

#include <cstdint>

#include "graphics/sw/sw_types.h"

struct app_record;
struct sort_entry;

void sw_config_init(sw_config *config, app_record *app);
sw_state *sw_state_create(const sw_config *config);
void sw_state_free(sw_state *state);
void sw_raster_init(TRIANGLE *tri, sw_vertex_buffer *vb, sw_raster *r);
void sw_register_formats(app_record *app);
// Pitch and address of the frame (the aligned block with the own block); 0 without a
// state.
int sw_frame_buffer_info(int32_t *pitch, uint8_t **address, app_record *app);
// The state hung on the record, or null.
sw_state *sw_state_of(const app_record *app);
// Present only the two dirty rectangles marked in use, instead of the viewport. Nothing in
// the game turns the mode on; present honours the record's flag when it is set.
void sw_set_dirty_rect_mode(int on, app_record *app);
// Draw no triangle or line until set off: a headless run that reads its frames' events
// and draws, not their pictures, saves the rasteriser's work.
void sw_set_discard(int on, app_record *app);

// Driver slots.
int sw_create(app_record *app);                                     // 0
void sw_destroy(app_record *app);                                   // 1
void sw_present(app_record *app);                                   // 4
void sw_clear(int color, int depth, int viewport, app_record *app); // 5
void sw_clear_all(app_record *app);                                 // 6
void sw_set_viewport(int x, int y, int w, int h, app_record *app);  // 7
void sw_set_clear_color(const float *color, app_record *app);       // 8
void sw_set_render_mode(int mode, app_record *app);                 // 32
int sw_begin_scene(int mode, app_record *app);                      // 33
void sw_end_scene(app_record *app);                                 // 34
void sw_draw_sort_entry(sort_entry *entry, app_record *app);        // 35
void sw_end_frame(app_record *app);                                 // 53
