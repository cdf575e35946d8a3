// limit2/fendra: the stage darkens; four small textured spheres leave the acting actor,
// each flying to its own point of a ring about the targets, hover there bobbing and
// spinning, then swell into two-layer balls that glow from their texture's colours to red
// and fade to black; every target is struck at once at 62.
#pragma once

#include <cstdint>

#include "effects/frame/mesh.h"

struct render_object;

extern render_object *fendra_handle;
void load_fx_fendra(void);
int32_t start_fx_fendra(uint16_t targets, int32_t actor);

// The flares' sphere: 162 vertices 808-809 from its centre, 320 textured triangles that
// face outward (page word 0x00ac, palette word 16368, u and v within 26-227).
const mesh_blob *fendra_flare_mesh(void);

// How the flare drawer colours a layer: A depth-cued toward B by a, then toward black by
// b when b is not 0.
struct fendra_flare_draw {
    const mesh_blob *mesh;
    uint8_t a_rgb[3], b_rgb[3];
    int16_t a, b;
};
// The colours of layer 0 (outer) or 1 (inner) on the flare's frame f.
fendra_flare_draw fendra_flare_colours(int32_t f, int32_t layer);
// Draws the record's textured triangles under the current matrix and draw transform, the
// turned-away ones left out; returns the packet work buffer.
void *fendra_draw_flare(const fendra_flare_draw *record);
