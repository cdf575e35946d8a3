// Effect primitive lists and effect models: console-style polygon lists that effects draw
// under the current matrix, the effect models loaded through the battle's model loader,
// and an actor's hit joint.
//
// A primitive list: u32 V, V bytes of vertices (x, y, z, pad as i16), then four groups,
// each an i16 count and a 16-bit word (the texture-page bits of group 1), then entries:
//   1 flat textured triangles, 16 bytes: i16 a, b, c; u8 shade; u8; u32 uv0 + palette;
//     u16 uv1, uv2
//   2 flat textured quads, 20 bytes: i16 a, b, c, d; u32 uv0 + palette; u16 uv1, uv2,
//     uv3; i16 shade; each moved by the next vector of the record's offset array
//   3 gouraud triangles, 20 bytes: i16 a, b, c, pad; u32 colour + code x 3
//   4 gouraud quads, 24 bytes: i16 a, b, c, d; u32 colour + code x 4
// Vertex references are byte offsets into the vertex block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

struct battle_model;
struct prim_batch;

enum : uint32_t {
    EFFECT_PRIM_SEMI = 0x08,     // semi-transparent packets
    EFFECT_PRIM_NO_CULL = 0x20,  // no back-face test
    EFFECT_PRIM_OWN_SHADE = 0x80 // each entry's shade byte
};

struct effect_prim_draw {
    const uint8_t *model; // the primitive list
    size_t size;          // its bytes
    uint32_t flags;
    uint16_t shade; // 0-255, also the depth-cue amount
    uint16_t page_bits;
    const psx_svector *offsets; // group 2's per-quad offsets
    size_t offset_count;
};

constexpr int32_t EFFECT_PRIM_GROUPS = 4;
constexpr int32_t EFFECT_PRIM_ENTRY_SIZE[EFFECT_PRIM_GROUPS] = {16, 20, 20, 24};

// One entry of a list as read: its vertex byte offsets, its shade byte (groups 1 and 2)
// and its words (groups 1-2: uv0 with palette, uv1, uv2, uv3; groups 3-4: the colours with
// their codes).
struct effect_prim_entry {
    int32_t group; // 0-3
    int32_t vertex_count;
    int16_t refs[4];
    uint8_t shade;
    uint32_t words[4];
};

struct effect_prim_list {
    const uint8_t *vertices;
    size_t vertex_bytes;
    uint16_t group_words[EFFECT_PRIM_GROUPS];
    int16_t counts[EFFECT_PRIM_GROUPS];
};

using effect_prim_visit = void (*)(const effect_prim_entry *entry, void *context);
// Reads the list, handing each whole entry to visit; 1 when the list was whole.
int32_t effect_prim_walk(const uint8_t *data, size_t size, effect_prim_list *list,
                         effect_prim_visit visit, void *context);
// Vertex of a byte offset; 0 when the offset is not one of the block's vertices.
int32_t effect_prim_vertex(const effect_prim_list *list, int16_t offset, psx_svector *out);

// Draws the list's primitives as console packets; returns the buffer position after the
// last packet (prim_buffer when nothing was drawn). A list that does not fit its size is
// drawn as far as it is whole, and an entry naming a vertex outside the block is skipped.
uint8_t *draw_effect_primitives(const effect_prim_draw *record, const psx_matrix *matrix,
                                int32_t depth, uint8_t *prim_buffer, prim_batch *texture_a,
                                prim_batch *texture_b, prim_batch *texture_c,
                                prim_batch *texture_d);

// The battle's model loader as the effects reach it (the scene's start-up fills it from
// the model library).
struct fx_model_loader {
    battle_model *(*load)(int32_t preset, int32_t blend_mode, const char *name,
                          battle_model *previous);
    void (*draw)(int32_t fade, const psx_matrix *matrix, int32_t frame, battle_model *model);
};
extern fx_model_loader effect_model_loader;

// null for a null name or without a loader; the model loaded before is kept when the load
// fails.
battle_model *load_effect_model(int32_t preset, int32_t blend_mode, const char *name);
void draw_effect_actor_model(int32_t fade, const psx_matrix *matrix, int32_t frame,
                             battle_model *model);
// The actor's hit joint after setting it to joint (unless joint is -1).
int32_t actor_hit_joint(int32_t actor, int32_t joint);
