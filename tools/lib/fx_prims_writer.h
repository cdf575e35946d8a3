// Effect primitive list writer: the vertex block and the four primitive groups that the
// effect toolkit draws (flat textured triangles and quads, gouraud triangles and quads).
#pragma once

#include <cstdint>
#include <vector>

struct fx_prims_vertex {
    int16_t x = 0, y = 0, z = 0;
};

// refs: vertex indices (written as byte offsets); words as the reader's entry words.
struct fx_prims_entry {
    int16_t refs[4] = {};
    uint8_t shade = 0;
    uint32_t words[4] = {};
};

struct fx_prims_list {
    std::vector<fx_prims_vertex> vertices;
    uint16_t page_bits = 0; // group 1's word
    std::vector<fx_prims_entry> groups[4];
};

std::vector<uint8_t> fx_prims_bytes(const fx_prims_list &list);
