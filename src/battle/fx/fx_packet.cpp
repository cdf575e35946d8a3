/*
 * Packs flat and gouraud quads into a zeroed packet at fixed little-endian byte offsets; drawing
 * it is left to the caller.
 */
#include "battle/fx/fx_packet.h"

#include <cstring>

#include "bytes/bytes.h"

fx_packet fx_shared_packet;
void *packet_area_base;

namespace {

uint8_t *bytes_of(fx_packet *p) {
    return reinterpret_cast<uint8_t *>(p);
}

void put_rgb_code(uint8_t *at, uint32_t rgb, uint8_t code) {
    at[0] = uint8_t(rgb);
    at[1] = uint8_t(rgb >> 8);
    at[2] = uint8_t(rgb >> 16);
    at[3] = code;
}

} // namespace

void fx_fill_flat_quad(fx_packet *p, uint8_t code, uint32_t rgb, const int16_t *x,
                       const int16_t *y) {
    uint8_t *b = bytes_of(p);
    std::memset(b, 0, sizeof *p);
    put_rgb_code(b + 4, rgb, code);
    for (int i = 0; i < 4; i++) {
        // Points are four bytes apart: x at 8, 12, 16 and 20, each y two bytes later.
        put_le16(b + 8 + 4 * i, uint16_t(x[i]));
        put_le16(b + 10 + 4 * i, uint16_t(y[i]));
    }
}

void fx_fill_gouraud_quad(fx_packet *p, uint8_t code, const uint32_t *rgb, const uint32_t *xy) {
    uint8_t *b = bytes_of(p);
    std::memset(b, 0, sizeof *p);
    for (int i = 0; i < 4; i++) {
        // Colour and point alternate every eight bytes, and only the first colour's top byte holds
        // the primitive code.
        put_rgb_code(b + 4 + 8 * i, rgb[i], i == 0 ? code : 0);
        put_le32(b + 8 + 8 * i, xy[i]);
    }
}
