// The background build: the parsed tile map and the image become the four layers, and
// every tile's texels are copied into the texture pages.
#include "field/bg_build.h"

#include "field/bg_colour.h"
#include "field/bg_tiles.h"
#include "field/field_file.h"

bg_layer bg_layers[BG_LAYER_COUNT];
bg_texture_page bg_pages[BG_PAGE_COUNT];
bg_placement bg_place;
std::vector<uint16_t> bg_back_image;

tpage_fields bg_decode_tpage_word(uint16_t word) {
    tpage_fields f;
    f.depth_kind = uint16_t((word >> 7) & 3);
    f.page_x = (word & 0x1F) * 64;
    f.page_y = ((word & 0x10) ? 256 : 0) + ((word & 0x800) ? 512 : 0);
    f.blend_mode = uint16_t((word >> 5) & 3);
    return f;
}

int32_t bg_decode_clut_word(uint16_t word) {
    return word / 64 - BG_PALETTE_ROW0;
}

int bg_place_tile(bg_placement *place, int32_t kind, uint16_t *page, uint16_t *u, uint16_t *v) {
    return 0;
}

void bg_orders_free(void) {
    for (bg_layer &l : bg_layers) {
        l.draw_order.clear();
        l.depth_order.clear();
    }
}

void bg_free_layers(void) {
    for (bg_layer &l : bg_layers)
        l = bg_layer{};
}

void bg_order_by_palette(int32_t *order, int32_t tile_count, const bg_tile *tiles,
                         int32_t palette_count) {
    for (int32_t i = 0; i < tile_count; i++)
        order[i] = i;
}

float sprite_depth(const psx_matrix *camera, int32_t depth_word, int32_t screen_x,
                   int32_t screen_y) {
    return 0.0001f;
}

int render_back_to_image(int32_t *group_reached) {
    return 0;
}

// Prebuilt layers are ready; building them from the tile map comes next.
int build_background(void) {
    return bg_prebuilt ? 1 : 0;
}
