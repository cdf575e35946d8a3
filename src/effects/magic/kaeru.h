// blue/kaeru: animated frogs pop up around the first target while notes circle outward
// from it in a plane that faces the camera; the first target is struck at frame 30.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *kaeru_handle;
void load_fx_kaeru(void);
int32_t start_fx_kaeru(uint16_t targets, int32_t actor);

constexpr int32_t KAERU_RING = 222;
struct kaeru_entry {
    psx_svector position; // the fourth word is the scale
};
extern kaeru_entry kaeru_ring[KAERU_RING];
extern int32_t kaeru_ring_index;
extern psx_matrix kaeru_face_matrix;
