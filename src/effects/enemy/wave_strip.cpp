/*
 * Draws a rippling strip as eight textured quads, one for each slice of the texture's height. The
 * top and bottom edges of a slice are shifted sideways by a sine of the phase, and the corners are
 * projected with whatever matrix is current, so the caller must set that first. Packets are built
 * in place in the work buffer and sent one by one.
 */
#include "effects/enemy/wave_strip.h"

#include "battle/fx/fx_target.h"
#include "bytes/bytes.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"

namespace {

// The two roundings differ below zero: -6000 gives -2 with the shift and -1 with the division.
int32_t sway(const wave_strip_layout &layout, int32_t amplitude, int32_t angle) {
    const int32_t s = amplitude * psx_rsin(angle);
    return layout.round_down ? s >> 12 : s / 4096;
}

} // namespace

int32_t draw_wave_strip(prim_batch *texture, const wave_strip_layout &layout, int32_t amplitude,
                        int32_t phase, int32_t step, int32_t grey) {
    if (!texture) return 0;
    int32_t drawn = 0;
    for (int32_t i = 0; i < 8; i++) {
        const int32_t xa = sway(layout, amplitude, phase + i * step);
        // The same angle as the next slice's xa, so neighbouring quads share an edge without a
        // gap.
        const int32_t xb = sway(layout, amplitude, phase + (i + 1) * step);
        const int32_t va = i * layout.span / 8, vb = (i + 1) * layout.span / 8;
        const int16_t ya = int16_t((va - layout.centre) * 8),
                      yb = int16_t((vb - layout.centre) * 8);
        const psx_svector c0 = {int16_t((xa - layout.centre) * 8), ya, 0, 0};
        const psx_svector c1 = {int16_t((xa + layout.centre) * 8), ya, 0, 0};
        const psx_svector c2 = {int16_t((xb - layout.centre) * 8), yb, 0, 0};
        const psx_svector c3 = {int16_t((xb + layout.centre) * 8), yb, 0, 0};
        int32_t screen = 0, flag = 0;
        if (psx_rot_average4(&c0, &c1, &c2, &c3, &screen, &flag) <= 0) continue;
        uint8_t *b = psx_get_prim_buffer();
        for (int32_t n = 0; n < 40; n++)
            b[n] = 0;
        // Nine words follow the tag, 40 bytes in all.
        put_le32(b, 0x09000000);
        b[4] = b[5] = b[6] = uint8_t(grey);
        b[7] = 0x2e;
        const uint8_t uv[4][2] = {{layout.u0, uint8_t(va)},
                                  {layout.u1, uint8_t(va)},
                                  {layout.u0, uint8_t(vb)},
                                  {layout.u1, uint8_t(vb)}};
        for (int32_t v = 0; v < 4; v++) {
            b[12 + 8 * v] = uv[v][0];
            b[13 + 8 * v] = uv[v][1];
        }
        put_le16(b + 14, 0x78c8);
        put_le16(b + 22, 0);
        psx_bind_texture(11, 1, texture);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(b));
        drawn++;
    }
    return drawn;
}
