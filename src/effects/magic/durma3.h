// magic/durma3: the burst of the all-target form of magic 29 (and of item 31), one for the
// whole group at the targets' centre: a pulsing flare with sparks, then a glowing bowl
// drawn from the module's own mesh over a ring spreading on the floor; every target is hit
// at once.
#pragma once

#include <cstdint>

struct mesh_blob;
struct mesh_draw;
struct render_object;

extern render_object *durma3_handle;
extern int32_t durma3_targets;
void load_fx_durma3(void);
// The entry: the battle's all-target slot of magic 29 (start_fx_durma3, a pointer of the
// dispatch) is filled with it from the registry, hence the name of its own.
int32_t start_fx_durma3_entry(uint16_t targets, int32_t actor);

// The bowl: 16 spokes of 7 rings and an apex (vertex spoke x 7 + ring, the apex 112); a
// fan of textured triangles, the textured quads of ring gaps 0-4, the same fan shaded
// white, the shaded quads of all six gaps. Built on first use.
constexpr int32_t DURMA3_SPOKES = 16;
constexpr int32_t DURMA3_RINGS = 7;
constexpr int32_t DURMA3_VERTICES = DURMA3_SPOKES * DURMA3_RINGS + 1;
const mesh_blob *durma3_mesh(void);
// Draws the bowl under the current matrix, every face semi-transparent and none culled, its
// colours cued toward the far colour by p (4096ths); returns the packet buffer.
void *durma3_draw_mesh(const mesh_draw *record, int32_t p);
