// The water summon's sphere: a primitive list of 146 vertices (two poles and nine rings of
// 16) and 160 textured quads in ten bands, those at the poles meeting in one corner; no
// other primitive, so that only quads fly apart when it bursts.
#pragma once

#include <cstdint>
#include <vector>

#include "fx_prims_writer.h"

fx_prims_list selm_sphere_mesh(void);
std::vector<uint8_t> selm_sphere_bytes(void);

// The wave's eight key shapes one after the other, a grid of 24 by 20 points (x, y, z, pad
// as i16) whose crest rises and leans forward from shape to shape.
std::vector<uint8_t> selm_wave_key_bytes(void);
