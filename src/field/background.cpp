// The field background: the image's palettes, the texture pages, the four layers (read
// prebuilt from section 8 or built from the tile map) and their per-frame tile lists.
// The layers are not drawn yet; the steps of a map start keep their results and order.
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

void bg_free_layers(void) {}

int parse_bg_image(void) {
    return get_field_section(FIELD_SECTION_IMAGE) != nullptr;
}

void bg_pages_alloc(void) {}

// Section 8 holds the layers ready-made. An empty one cannot be read, and then the
// layers must be built.
int load_prebuilt_background(void) {
    if (!get_field_section(FIELD_SECTION_PREBUILT)) return 0;
    if (get_field_section_size(FIELD_SECTION_PREBUILT) == 0) {
        bg_prebuilt = 0;
        return 0;
    }
    bg_prebuilt = 1;
    return 1;
}

// Prebuilt layers are ready. Building them from the tile map comes with the builder;
// until then no back or cover tiles exist, which is a failed build.
int build_background(void) {
    return bg_prebuilt ? 1 : 0;
}

void bg_pages_create_textures(app_record *app, render_setup *setup) {}
