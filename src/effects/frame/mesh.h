// Meshes that effect modules keep in their own data and draw face by face as console-style
// packets: the mesh layout checked once before use, its vertices read and rewritten, and
// the drawers (the plain one, the translucent one, and the face walk under both that the
// chunk drawer shares).
//
// Layout (little-endian): i32 S, the vertex block's size; S bytes of vertices (x, y, z, pad
// as i16); then four sections, each an i16 count and a 16-bit word, then its records:
//   0 textured triangles, 16 bytes: i16 a, b, c; i16 intensity (low byte); u32 uv of a
//     with the palette word; u16 uv of b, of c
//   1 textured quads, 20 bytes: i16 a, b, c, d; u32 uv of a with the palette word; u16 uv
//     of b, c, d; i16 intensity
//   2 gouraud triangles, 20 bytes: i16 a, b, c, pad; u32 colour + code of a, b, c
//   3 gouraud quads, 24 bytes: i16 a, b, c, d; u32 colour + code of a, b, c, d
// Vertex references are byte offsets into the vertex block. The first section's word holds
// the texture page of every textured face; the other words are not read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

constexpr int32_t MESH_SECTIONS = 4;
constexpr int32_t MESH_RECORD_SIZE[MESH_SECTIONS] = {16, 20, 20, 24};

struct mesh_section {
    const uint8_t *records;
    int16_t count;
    uint16_t word;
};

// A checked mesh: its vertex block (writable, for modules that reshape a working copy
// between draws) and its sections. An empty record (all zero) is a mesh that draws nothing.
struct mesh_blob {
    uint8_t *vertices;
    int32_t vertex_bytes;
    mesh_section sections[MESH_SECTIONS];
};

// Checks data as a whole mesh: every section inside size, no negative count, every vertex
// reference inside the vertex block. 1 and out filled; else 0, one debug line naming the
// mesh, and out empty.
int32_t mesh_blob_open(uint8_t *data, size_t size, const char *name, mesh_blob *out);
int32_t mesh_vertex_count(const mesh_blob *mesh);
// Vertex i (by index, 8 bytes each); 0 when i is outside the block.
int32_t mesh_get_vertex(const mesh_blob *mesh, int32_t i, psx_svector *out);
int32_t mesh_set_vertex(mesh_blob *mesh, int32_t i, const psx_svector *v);
// A working copy's vertex block back to its untouched copy's; 0 when the blocks differ in
// size.
int32_t mesh_copy_vertices(const mesh_blob *from, mesh_blob *to);

// Bits of the draw record's flags.
enum : uint32_t {
    MESH_SEMI = 0x08,         // every packet semi-transparent
    MESH_BOTH_SIDES = 0x20,   // no back-face test
    MESH_OWN_INTENSITY = 0x80 // each textured face's own intensity
};

// The mesh draw record, filled before each call.
struct mesh_draw {
    const mesh_blob *mesh;
    uint32_t flags;
    uint16_t spare;
    // The grey of textured faces without MESH_OWN_INTENSITY (its low byte); the depth-cue
    // factor in 4096ths toward the far colour otherwise and for gouraud faces; 0 none.
    int16_t shade;
    int16_t page_bits; // or-ed into the page word
    uint16_t spare2;
};

// How a drawer treats faces: the forms below and the modules' own copies differ only here.
struct mesh_form {
    uint16_t page_mask;   // of the first section's word
    uint32_t flags_read;  // the record's flag bits the form obeys
    int16_t fixed_grey;   // the grey of textured faces without own intensity; -1: the shade
    uint8_t cue_textured; // own intensity cued by a non-zero shade
    // Gouraud faces always semi-transparent, cued by a positive shade with code 0x32/0x3A.
    uint8_t translucent_gouraud;
    // Every u and v halved unless the battle shows 640x480 (a grabbed ground picture is
    // half size then).
    uint8_t halve_uv;
};
extern const mesh_form MESH_FORM_PLAIN;
extern const mesh_form MESH_FORM_TRANSLUCENT;

// Draws the record's mesh under the current matrix and draw transform, one packet at a
// time in the packet work buffer; returns that buffer. A null or empty mesh draws nothing.
uint8_t *draw_mesh_form(const mesh_draw *record, const mesh_form *form);

// The console-style shape (record, ordering table, depth, cursor) -> cursor: the table, the
// depth and the cursor are not read; the result is the packet work buffer.
void *draw_effect_mesh(const mesh_draw *record, void *table, int32_t depth, void *cursor);
void *draw_effect_mesh_translucent(const mesh_draw *record, void *table, int32_t depth,
                                   void *cursor);
