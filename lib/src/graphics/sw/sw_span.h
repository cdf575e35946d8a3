// Span routines: the family that fills the lines of one triangle part with the depth
// test, shading, texture, colour key and blend the render state asks for; the choice of
// routines for a render state, and the binding of the current texture.
#pragma once

#include <cstdint>

#include "graphics/sw/sw_types.h"

struct app_record;
struct render_group;
struct state_groups;

// Raster flags of a render group.
enum : uint32_t {
    SW_RASTER_AVERAGED = 1u << 0, // flat triangles take the average of their colours
    SW_RASTER_LINE_GOURAUD = 1u << 1,
    SW_RASTER_DX_TABLE = 1u << 4, // opaque palettised textures step along a table
};

void sw_select_routines(uint32_t raster_flags, const state_groups *groups, span_routine_set *set);
// Binds the state groups' texture into the TRIANGLE and the vertex buffer, then selects
// the routines with the group's raster flags.
void sw_bind_texture(render_group *group, app_record *app);

void sw_span_empty(TRIANGLE *t);

// Untextured members by kind (0 flat, 1 gouraud, 2 flat averaged, 3 gouraud per line).
extern const sw_span_proc sw_span_opaque[4];
extern const sw_span_proc sw_span_opaque_no_z[4];
extern const sw_span_proc sw_span_average[4];
extern const sw_span_proc sw_span_average_no_z[4];
extern const sw_span_proc sw_span_additive[4];
extern const sw_span_proc sw_span_additive_no_z[4];
// Textured members by b = (z off ? 4 : 0) + (no colour key ? 1 : 0) + (direct ? 2 : 0);
// the opaque table has the DX-table members from 8 on.
extern const sw_span_proc sw_span_tex_opaque[16];
extern const sw_span_proc sw_span_tex_average[8];
extern const sw_span_proc sw_span_tex_additive[8];
