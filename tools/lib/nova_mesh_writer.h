// The solar-system attack's carried tables: the spheres its planets shatter into (a closed
// triangulated sphere has F / 2 + 2 vertices, so they match the planets' models), the gas
// giant's two shapes (round, then flattened at its poles and bulged at its equator) and
// the sun's eight key shapes swelling with rising ripples.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t NOVA_GIANT_POINTS = 1080, NOVA_SUN_POINTS = 624, NOVA_SUN_KEYS = 8;

// A triangle model of radius 1000 (the prim_model layout: textured triangles only, every
// colour byte 128, each face's texture a band of the 256 x 256 page): the dwarf planet's
// of 17 rings of 16 (258 vertices, 512 faces), the inner planets' of 11 (162, 320).
std::vector<uint8_t> nova_dwarf_sphere_bytes(void);
std::vector<uint8_t> nova_inner_sphere_bytes(void);
// The shapes as vertex tables, 8 bytes a vertex (x, y, z, 0 as i16): the giant's two of
// 1080 one after the other, the sun's eight of 624.
std::vector<uint8_t> nova_giant_shape_bytes(void);
std::vector<uint8_t> nova_sun_key_bytes(void);
