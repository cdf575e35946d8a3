// One console-style textured quad packet (four corners of packed screen points, u and v
// of each, the palette and texture-page words) filled in the shared packet and drawn at
// once through the effects' draw target. The caller binds the texture and sets the 2-D
// or projected mode first.
#pragma once

#include <cstdint>

// A screen point packed as the packets keep it: x in the low half, y in the high.
uint32_t fx_pack_xy(int32_t x, int32_t y);
// Code 0x2c opaque, 0x2e semi-transparent; colour (c, c, c).
void fx_textured_quad(uint8_t code, uint8_t c, const uint32_t *xy, const uint8_t (*uv)[2],
                      uint16_t palette, uint16_t page);
