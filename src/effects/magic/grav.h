// The gravity spells: a projectile from the caster to each target in turn with an impact
// of rings and swirls (MAGIC/GRAV1, MAGIC/GRAV2, MAGIC/GRAV3_1, the last with converging
// light streaks on a whitened stage), and one large sphere, rings and shock waves over all
// the targets (MAGIC/GRAV5).
#pragma once

#include <cstdint>

struct mesh_blob;
struct render_object;

extern render_object *grav1_set, *grav2_set, *grav3_1_set, *grav5_set;

void load_fx_grav1(void);
int32_t start_fx_grav1(uint16_t targets, int32_t actor);

void load_fx_grav2(void);
int32_t start_fx_grav2(uint16_t targets, int32_t actor);

void load_fx_grav3_1(void);
int32_t start_fx_grav3_1(uint16_t targets, int32_t actor);

// The dispatch's all-target cell start_fx_grav5 holds this entry.
void load_fx_grav5(void);
int32_t start_fx_grav5_all(uint16_t targets, int32_t actor);
void begin_fx_grav5(uint16_t targets);
// The sphere's glowing disc (49 vertices in the x-y plane: 24 at radius 500, 24 at 412
// and the centre; 24 shaded triangles to the centre and 24 quads of the outer band) and
// the shock ring (48 vertices in the x-z plane at radius 1000 and 825; each of its 24
// quads stored in both windings). Built on first use.
const mesh_blob *grav5_disc(void);
const mesh_blob *grav5_ring(void);
