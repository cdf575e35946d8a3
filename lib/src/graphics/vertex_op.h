// Vertex group operations: one change to the vertices of a render group's vertex
// groups, made in place from the source data each group keeps (colours, texture
// coordinates, palette pages, a render_state to apply).
#pragma once

#include <cstdint>

struct render_group;
struct render_state;

// A colour callback of ops 15 and 16 (see vertex_group_apply / vertex_group_apply_saved).
using vertex_op_callback = void (*)(...);

// 84 bytes on the original 32-bit layout; the field order is kept.
struct vertex_op {
    uint8_t op;         // colour operation code
    uint8_t unused0;
    uint8_t uv_mode;    // 0 none, 1 restore u and v, 2 scroll
    uint8_t v_mode;     // 0 none, 1 restore v, 2 mirror
    uint8_t page_mode;  // 1: select palette_page on state
    uint8_t state_mode; // 1: apply state after restoring a lost texture
    uint8_t mesh[2];    // either set: the group is drawn by the mesh drawer
    uint8_t color[4];   // blue, green, red, alpha (alpha is the amount of ops 8-12)
    int32_t unused1;
    vertex_op_callback callback;
    int32_t mesh_words[3]; // first mesh byte: offset flag / depth mode, offsets
    int32_t mesh_word;     // second mesh byte
    float u_offset;
    float v_value;
    int32_t palette_page;
    render_state *state;
    int32_t *page_table; // one palette page per vertex group (ops 11 and 12)
    uint8_t unused2[28];
};
