/*
 * Packs corner points and builds one 40-byte textured quad in the shared packet, which each call
 * clears, refills and draws before returning.
 */
#include "effects/limit/textured_quad.h"

#include <cstring>

#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_target.h"

uint32_t fx_pack_xy(int32_t x, int32_t y) {
    return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

void fx_textured_quad(uint8_t code, uint8_t c, const uint32_t *xy, const uint8_t (*uv)[2],
                      uint16_t palette, uint16_t page) {
    uint8_t *p = reinterpret_cast<uint8_t *>(&fx_shared_packet);
    std::memset(p, 0, 40);
    p[3] = 9;
    p[4] = p[5] = p[6] = c;
    p[7] = code;
    for (int32_t i = 0; i < 4; i++) {
        std::memcpy(p + 8 + 8 * i, &xy[i], 4);
        p[12 + 8 * i] = uv[i][0];
        p[13 + 8 * i] = uv[i][1];
    }
    // Palette and page share the uv words of the first two corners, at 12 and 20.
    std::memcpy(p + 14, &palette, 2);
    std::memcpy(p + 22, &page, 2);
    fx_draw_prim(&fx_shared_packet.head);
}
