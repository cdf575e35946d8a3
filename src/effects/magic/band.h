// Translucent bands of the magic modules (the death spell's trails, the ice shell's
// ribbons): world quads projected through the battle camera and drawn as semi-transparent
// gouraud quads with each corner's own depth.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

// Makes the battle camera the current transform for the quads that follow.
void fx_band_begin(void);
// One quad: corners a, b (the new edge) and c, d (the old one), colours 0x00BBGGRR. Nothing
// is drawn when a corner lies behind the eye. 1 when drawn.
int32_t fx_band_quad(const psx_svector *corners, const uint32_t *rgb);
// Makes the matrix (camera included) the current transform.
void fx_band_use(const psx_matrix *matrix);
// One semi-transparent gouraud triangle (0x32) of three points under the current
// transform; nothing when a corner lies behind the eye. 1 when drawn.
int32_t fx_band_triangle(const psx_svector *corners, const uint32_t *rgb);
// An rgb triple as the packets' 0x00BBGGRR word.
uint32_t fx_band_rgb(const uint8_t *rgb);
