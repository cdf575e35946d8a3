// The polygon-part kit of the boss modules: the boss model files (a section table whose
// section 0 is a part table, each part a vertex block and four polygon groups in the
// effect toolkit's primitive-list layout), their parts drawn through the console layer
// whole, from a working vertex array or as loose pieces, and the small primitive model
// (`prim_model`) that some modules carry with its triangle-by-triangle shattered draw.
//
// Boss model file, little-endian:
//   u32 section count, u32 section offsets (from the file's start); section 0:
//   i32 part count M, M + 1 entries of 8 bytes (i16, i16, u32 part offset from the
//   section's start, 0 = no part). With M of 1 or more entry 0 is skipped; with M of 0
//   entry 0 is the one part.
// Everything is checked against the file's size: a bad table refuses the file, a part
// that does not fit is left out; each with a debug line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

// What one boss's pieces and working arrays hold at most.
constexpr int32_t POLY_MAX_PIECES = 2428;
constexpr int32_t POLY_MAX_VERTICES = 510;

// One part: its bytes (vertex block and groups, checked whole) and its counts.
struct poly_part {
    const uint8_t *data;
    size_t size;
    int32_t vertex_count;
    int16_t counts[4]; // textured triangles, textured quads, gouraud triangles and quads
    uint16_t page;     // the textured triangles' texture page word
    int32_t polygons;  // the four counts' sum
};

// A model file as read: the file's own bytes (kept, the parts point into them) and the
// part table (null entries for parts the file does not have).
struct poly_model {
    uint8_t *file;
    int32_t file_size;
    poly_part *parts; // count entries, from mem_calloc
    int32_t count;
};

// Reads a model from bytes the caller keeps: 1 with the table filled, or 0 with *out
// cleared when the file is not one (too short, a section or the part table outside it,
// a negative or too large part count).
int32_t poly_model_read(const uint8_t *data, size_t size, poly_model *out);
// Loads and reads a whole file (file_load); the model then owns the bytes. 0 (nothing
// kept) when it cannot be read or is not a model file.
int32_t poly_model_load(const char *path, poly_model *out);
// Frees the table and the file's bytes (when the model owns them); both become null.
void poly_model_free(poly_model *model);
// Part i, or null when the file has no such part (also outside the table).
const poly_part *poly_model_part(const poly_model *model, int32_t i);

// A part held apart from a model file (a module's own mesh): 1 with out filled when it is
// whole within size; else 0, a debug line naming it, and out cleared.
int32_t poly_part_open(const uint8_t *data, size_t size, const char *name, poly_part *out);
// Vertex of a byte offset within the part's block; 0 when the offset names none.
int32_t poly_part_vertex(const poly_part *part, int16_t offset, psx_svector *out);
// Every vertex through the current matrix (psx_rot_trans) into out, with y 0 or more cut
// to 0 when cut_ground is set (the part stands cut off at ground level). At most max
// vertices (a longer part is clamped, with a debug line); returns how many were written.
int32_t poly_part_transform(const poly_part *part, psx_svector *out, int32_t max,
                            int32_t cut_ground);

// A polygon broken off a model: its centre and its corners as offsets from it (a
// triangle uses three), when it leaves and how it moves, and how far it has faded.
struct poly_piece {
    psx_svector centre;
    psx_svector offsets[4];
    int16_t start;
    int16_t z_speed;
    int16_t fade; // 0-4096
};
// Takes every polygon of the part, in group order, through the current matrix into
// pieces[first ...], never past max (the rest is left out, with a debug line). Returns
// the next free piece.
int32_t poly_capture_part(const poly_part *part, poly_piece *pieces, int32_t first, int32_t max);

enum : uint32_t {
    POLY_DRAW_SEMI = 0x08, // semi-transparent packet codes
    POLY_DRAW_CUE = 0x80,  // colours cued toward the far colour by the fade
};

// How a part is drawn.
struct poly_part_style {
    uint32_t flags;
    int16_t fade;       // the cue amount, 0-4096, when no pieces give their own
    int16_t grey;       // textured polygons' grey level; -1: each polygon's own
    uint16_t page_bits; // replaces the page word's bits 5-6
    uint8_t uv_shift;   // 1: every u and v halved
    uint8_t flip_v;     // v read as 254 - v (before the shift)
};

// Where a drawn polygon's corners come from: the part's own block (both null), a working
// array indexed by vertex number (as poly_part_transform wrote it), or pieces from first
// on, one a polygon (their own fades).
struct poly_vertex_source {
    const psx_svector *array;
    int32_t array_count;
    const poly_piece *pieces;
    int32_t piece_count;
    int32_t first_piece;
};

// Draws the part's polygons through the current matrix, one console packet each in the
// packet work buffer: textured triangles and quads (tag 7 and 9, codes 0x24 and 0x2c),
// gouraud triangles and quads (tag 6 and 8; their colours as they stand, or cued with
// codes 0x30 and 0x38). A polygon naming no vertex, or a piece outside the table, is
// skipped. Returns the polygons it went through (the next piece is first + that).
int32_t draw_poly_part(const poly_part *part, const poly_part_style *style,
                       const poly_vertex_source *source);

// `prim_model`, a module's own small model, little-endian: i32 vertex bytes, the vertices
// (i16 x, y, z, pad); i16 textured-triangle count T, u16 page word, T records of 16 bytes
// (i16 vertex offsets 0-2, i16 level (low byte the grey), u16 uv0, u16 palette, u16 uv1,
// u16 uv2); 2 reserved i16; i16 gouraud count G, i16 reserved, G records of 20 bytes (i16
// vertex offsets 0-2, i16 reserved, three colours r, g, b, pad).
struct prim_model_view {
    const uint8_t *vertices;
    size_t vertex_bytes;
    int16_t textured;
    uint16_t page;
    const uint8_t *triangles;
    int16_t gouraud;
    const uint8_t *gouraud_triangles;
    size_t size; // bytes of the whole model
};
// 1 with the view filled when the model is whole within size.
int32_t prim_model_parse(const uint8_t *data, size_t size, prim_model_view *out);
// Bytes the model spans (0 when it is not whole within capacity).
size_t prim_model_size(const uint8_t *data, size_t capacity);
// Copies the untouched model over the working one: exactly the model's own bytes, never
// more than the working copy holds (a count fixed beside the table would overrun it).
// The bytes copied (0 when the untouched model is not whole).
size_t prim_model_restore(uint8_t *working, size_t working_size, const uint8_t *pristine,
                          size_t pristine_size);

enum : uint32_t {
    PRIM_SHATTER_SEMI = 0x08,     // codes 0x26 and 0x32
    PRIM_SHATTER_OWN_LEVEL = 0x80 // each triangle's level byte, not the record's intensity
};

struct prim_shatter_draw {
    const uint8_t *model;
    size_t size;
    uint32_t flags;
    int16_t intensity;  // grey level (without OWN_LEVEL) and the gouraud cue amount
    uint16_t semi_bits; // replaces the page word's bits 5-6
};

// Draws the model triangle by triangle: each turned by F about its own centre and moved
// by offsets[k] (k counting triangles, textured first; missing entries are 0), all under
// M. With F the identity and every offset 0 the model looks whole. Returns the triangles
// drawn.
int32_t draw_shattered_model(const prim_shatter_draw *record, const psx_svector *offsets,
                             int32_t offset_count, const psx_matrix *m, const psx_matrix *f);
