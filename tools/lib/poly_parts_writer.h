// Boss model files (a section table whose section 0 is the part table, each part a vertex
// block and four polygon groups in the effect primitive-list layout) and the small
// primitive models that modules carry, written from parts the caller describes, plus the
// sample boss models the sample data set ships.
#pragma once

#include <cstdint>
#include <vector>

#include "fx_prims_writer.h"

struct poly_model_src {
    std::vector<fx_prims_list> parts;
    // Parts written as offset 0 (the file has no such part); indices into parts.
    std::vector<int32_t> absent;
    // Written with part count 0: entry 0 is then the one part (parts must hold one).
    bool count_zero = false;
    // Further sections after the model (the reader skips them), each of this many bytes.
    std::vector<uint32_t> extra_sections;
};

std::vector<uint8_t> poly_model_bytes(const poly_model_src &model);

// A box of about size units a side centred on (x, y, z): 4 textured triangles, 2 textured
// quads, 2 gouraud triangles and a gouraud quad (one face each kind), texture page word
// page.
fx_prims_list poly_box_part(int16_t size, int16_t x, int16_t y, int16_t z, uint16_t page);
// The same over the box from lo to hi (x, y, z), its gouraud faces shaded from rgb.
fx_prims_list poly_box(const int16_t lo[3], const int16_t hi[3], uint16_t page,
                       const uint8_t rgb[3]);
// A sample boss model of n box parts, each a little larger than the one before.
std::vector<uint8_t> poly_sample_model(int32_t parts);

// A `prim_model`: the vertices, the textured triangles (refs, shade as the level byte,
// words 0-2 as uv0 with the palette in its top half, uv1, uv2) and the gouraud triangles
// (refs and three colours).
struct prim_model_src {
    std::vector<fx_prims_vertex> vertices;
    uint16_t page = 0;
    std::vector<fx_prims_entry> textured;
    std::vector<fx_prims_entry> gouraud;
};
std::vector<uint8_t> prim_model_bytes(const prim_model_src &model);

// The ground spike: a cone of 11 rings of 31 vertices (341) whose 310 textured quads wrap
// the captured ground picture round it (u across 0-127, v up 0-254), every grey 128, in
// the boss-part layout; as it first lies, flattened just under the ground. Its seven key
// shapes (341 vertices each) rise from a low mound to the full spike, 3600 high, leaning
// out along x.
constexpr int32_t SPIKE_RINGS = 11, SPIKE_AROUND = 31, SPIKE_KEYS = 7;
constexpr int32_t SPIKE_VERTICES = SPIKE_RINGS * SPIKE_AROUND;
fx_prims_list spike_mesh(void);
std::vector<fx_prims_vertex> spike_key_shape(int32_t k);
// The seven key shapes one after the other, 8 bytes a vertex (x, y, z, 0 as i16).
std::vector<uint8_t> spike_key_bytes(void);

// The thrown stone: an icosahedron of radius 160 (12 vertices) whose 20 faces are textured
// triangles, each laid over the stone texture's corner cell, every grey 128; page 0.
fx_prims_list stone_mesh(void);
