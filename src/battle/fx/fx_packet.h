// The shared console-style packet of the full-screen draws and the trails: each use fills
// it and draws it at once.
#pragma once

#include <cstdint>

#include "graphics/psxgraph.h"

struct fx_packet {
    psx_prim_packet head;
    uint8_t rest[36];
};
extern fx_packet fx_shared_packet;

// The packet a full-screen draw or a trail last used, for the battle tick to reset.
extern void *packet_area_base;

// A flat quad (code 0x28, semi-transparent 0x2A) at four 2-D points.
void fx_fill_flat_quad(fx_packet *p, uint8_t code, uint32_t rgb, const int16_t *x,
                       const int16_t *y);
// A gouraud quad (code 0x38, semi-transparent 0x3A): colours 0x00BBGGRR, packed points.
void fx_fill_gouraud_quad(fx_packet *p, uint8_t code, const uint32_t *rgb, const uint32_t *xy);
