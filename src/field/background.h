// The field background: texture pages and the per-frame layers.
#pragma once

#include <cstdint>

#include "field/field.h"

struct app_record;
struct render_setup;

// The vertex colour of every background tile; 0x80FFFFFF untinted.
extern uint32_t bg_tint;
extern float bg_near_plane;
extern int32_t bg_scroll_words[2];
extern int32_t bg_palette_latched;

void field_record_dd_objects(app_record *app);
void field_capture_pixel_format(app_record *app);
void bg_tile_lists_alloc(void);
void bg_tile_lists_free(void);
void bg_tile_lists_reset(void);
void free_bg_palettes(void);
void palette_remap_free(void);
int parse_bg_palette(void);
void bg_pages_alloc(void);
void bg_pages_create_textures(app_record *app, render_setup *setup);
void bg_palette_latch(void);
