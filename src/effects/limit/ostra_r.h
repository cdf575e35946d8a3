// limit2/ostra_r: limit id 4. The stage darkens to a red-brown, a ring of air spins up
// around the acting actor, sparks fall on it and a flash shrinks away; then one meteor per
// damage entry (at most eight) streaks from the actor to a point near that entry's actor
// and bursts there. The entries are struck one at a time, every third frame from 51.
#pragma once

#include <cstdint>

struct mesh_blob;
struct render_object;

extern render_object *ostra_r_handle;
void load_fx_ostra_r(void);
int32_t start_fx_ostra_r(uint16_t targets, int32_t actor);

// The ring of air: 24 pairs of vertices (bottom on radius 500, top on radius 790 at
// y -261) joined by 24 textured quads, quad k from pair k to pair k + 1. Built on first
// use; its u and v are written by the mapping below.
constexpr int32_t OSTRA_R_RING_QUADS = 24;
mesh_blob *ostra_r_ring_mesh(void);
// Maps the texture round the ring: the quads sorted by the angle of their centres from
// -z, the texture's width shared out among them from u 255 down.
void fx_ostra_r_map_ring(mesh_blob *mesh);
