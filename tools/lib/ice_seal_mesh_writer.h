// The meshes the all-target ice spell and the seal spell carry in their own code: an ice
// block, a crystal cluster and a seal disc, made here once and kept in the program as
// byte tables (hmdata fxmesh prints them). Each is a primitive list in the effect
// toolkit's layout, with the vertex and face counts the spells fix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fx_prims_writer.h"

// 66 vertices; 128 textured triangles and the same faces again as 128 gouraud triangles;
// hangs from its origin down to y 1450.
fx_prims_list ice_block_mesh(void);
// 113 vertices (16 spokes of 7 rings and an apex at y -560); 16 textured triangles, 64
// textured quads, 16 gouraud triangles, 96 gouraud quads.
fx_prims_list crystal_cluster_mesh(void);
// 66 vertices of a flat lens facing -z; 256 textured triangles: the 128 faces of one side,
// then the same faces wound the other way.
fx_prims_list seal_disc_mesh(void);

// The named mesh's bytes ("ice_block", "crystal", "seal"); empty for another name.
std::vector<uint8_t> ice_seal_mesh_bytes(const std::string &name);
