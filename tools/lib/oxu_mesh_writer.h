// What the fire summon carries in its own data, in the chunk layout: the ground plate (a
// disc of six rings of 25 round a centre, with 17 loose shards on it: 202 vertices, 46
// textured triangles, 125 textured quads, 4872 bytes), the nine shapes the plate is
// morphed through (its rim heaving up into a crater, the shards lifted with it) and the
// flame cone (17 rings of 8 along +z from its tip, every face stored once each way round so
// that the cone shows from inside as well: 137 vertices, 16 triangles, 256 quads, 6492
// bytes).
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> oxu_ground_bytes(void);
// Key shapes 0-8 one after the other, vertices as x, y, z, pad (i16).
std::vector<uint8_t> oxu_key_shape_bytes(void);
std::vector<uint8_t> oxu_flame_bytes(void);
