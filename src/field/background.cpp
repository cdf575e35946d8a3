// The field background's texture pages and the per-frame tile lists of its layers. The
// layers are not drawn yet; the steps of a map start keep their results and order.
#include "field/field_parts.h"

#include "field/field_file.h"
#include "graphics/directx.h"

uint32_t bg_tint = 0x80FFFFFFu;
float bg_near_plane;
int32_t bg_scroll_words[2];
int32_t bg_palette_latched;

void field_record_dd_objects(app_record *app) {}

void field_capture_pixel_format(app_record *app) {}

void bg_tile_lists_alloc(void) {}

void bg_tile_lists_free(void) {}

void bg_tile_lists_reset(void) {}

void bg_pages_alloc(void) {}

void bg_pages_create_textures(app_record *app, render_setup *setup) {}
