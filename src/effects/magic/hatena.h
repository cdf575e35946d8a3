// blue/hatena: a grey body of revolution with a textured band, the module's own mesh,
// falls onto the floor at the first target in six frames; dust slides outward from where
// it lands and the target is struck twelve frames later.
#pragma once

#include <cstdint>

struct mesh_blob;
struct mesh_draw;
struct render_object;

extern render_object *hatena_handle;
void load_fx_hatena(void);
int32_t start_fx_hatena(uint16_t targets, int32_t actor);

// The body: 6 rings of 12 sectors 30 degrees apart (vertex ring x 12 + sector) and the
// bottom and top centres (72, 73); no textured triangles, the textured quads of the three
// bands, the shaded bottom and top discs, the shaded neck, shoulder and bands. Built on
// first use.
constexpr int32_t HATENA_SECTORS = 12;
constexpr int32_t HATENA_RINGS = 6;
constexpr int32_t HATENA_VERTICES = HATENA_SECTORS * HATENA_RINGS + 2;
const mesh_blob *hatena_mesh(void);
// Draws the body under the current matrix and draw transform, no face culled: the textured
// faces semi-transparent at grey 128 whatever their own grey, the shaded faces opaque in
// their own colours, nothing depth-cued. Returns the packet buffer.
void *hatena_draw_mesh(const mesh_draw *record);
