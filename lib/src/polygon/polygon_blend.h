// Model materials: the render state of a text-model attribute, a set-up's blend mode and
// textures applied to every render state of a model, and texture-data helpers (taking a
// state's blend values, drawing palettised texture data into a 16-bit buffer).
#pragma once

#include <cstdint>

struct app_record;
struct host_surface_desc;
struct ply_attribute;
struct polygon_data;
struct render_setup;
struct render_state;
struct tex_data;

render_state *ply_attribute_state(const ply_attribute *attribute);

void polygon_reapply_blend(polygon_data *polygon);
// pair: a render set-up's {source-data flags, blend mode}.
void polygon_set_blend_all(const int32_t *pair, polygon_data *polygon, app_record *app);
void polygon_bind_textures(render_setup *setup, int32_t texture_count, tex_data **textures,
                           polygon_data *polygon, app_record *app);
void polygon_release_textures(polygon_data *polygon);

void tex_data_take_blend(tex_data *data, const render_state *state);
// Draws one-byte-per-pixel texture data at x, y into the 16-bit pixels of a locked surface
// (its pitch and address), clipped to the surface; pixels of alpha 0 are skipped.
void tex_data_blit16(int32_t x, int32_t y, const tex_data *data, host_surface_desc *target);
