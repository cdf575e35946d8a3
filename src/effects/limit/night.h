// limit2/night: a whirlwind on the first target. The screen flashes; a funnel of air spins
// up out of the floor under the target and widens; spark puffs burst round its hit joint;
// seven tilted ribbons of light swirl about it, red to purple to blue to black; four winged
// shapes circle outward and climb trailing smoke; the target is struck once while the
// stage, dark throughout, comes back at the end.
#pragma once

#include <cstdint>

#include "effects/frame/mesh.h"

struct render_object;

extern render_object *night_handle;
void load_fx_night(void);
int32_t start_fx_night(uint16_t targets, int32_t actor);
void begin_fx_night(uint16_t targets, int32_t actor);

// The module's two meshes: the funnel (72 vertices, 48 textured quads) whose u and v the
// start maps round it, and the ribbon (54 vertices, 38 gouraud quads).
const mesh_blob *night_vortex_mesh(void);
const mesh_blob *night_swirl(void);
void night_map_vortex(void);
// The spread of the effect about a target of the given size.
int32_t night_spread(int32_t size);
