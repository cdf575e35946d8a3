// Viewports and materials of the host's Direct3D device: the two viewport
// descriptions, clearing, and materials with their handles.
#pragma once

#include <cstdint>

#include "host/host_ddraw.h"

// Clear flags.
enum : uint32_t {
    // Bits that may be combined; a clear with neither of them succeeds without drawing.
    HOST_D3DCLEAR_TARGET = 1,
    HOST_D3DCLEAR_ZBUFFER = 2,
};

// First form: a scale about the centre of the rectangle, with max_x and max_y as half extents.
// Eleven four-byte fields make the 44 bytes.
struct host_d3d_viewport_desc {
    uint32_t size; // 44
    uint32_t x, y, width, height;
    float scale_x, scale_y;
    float max_x, max_y;
    float min_z, max_z;
};

// Second form: a clip window stretched over the rectangle, clip_x and clip_y being its left and
// top edges. It is also 44 bytes, so the size cannot tell the forms apart.
struct host_d3d_viewport2_desc {
    uint32_t size; // 44
    uint32_t x, y, width, height;
    float clip_x, clip_y;
    float clip_width, clip_height;
    float min_z, max_z;
};

struct host_d3d_color_value {
    float r, g, b, a;
};

// The 80 bytes are four colours of 16 and four single fields of 4.
struct host_d3d_material_desc {
    uint32_t size; // 80
    host_d3d_color_value diffuse, ambient, specular, emissive;
    float power;
    uint32_t texture_handle;
    uint32_t ramp_size;
};

struct host_d3d_rect {
    int32_t x1, y1, x2, y2;
};

// Viewports and materials.
uint32_t host_viewport_set(host_d3d_viewport *viewport, const host_d3d_viewport_desc *desc);
uint32_t host_viewport_get(host_d3d_viewport *viewport, host_d3d_viewport_desc *desc);
uint32_t host_viewport_set2(host_d3d_viewport *viewport, const host_d3d_viewport2_desc *desc);
uint32_t host_viewport_get2(host_d3d_viewport *viewport, host_d3d_viewport2_desc *desc);
uint32_t host_viewport_set_background(host_d3d_viewport *viewport, uint32_t material_handle);
// Needs a viewport with a device; rects may be null only when count is 0.
uint32_t host_viewport_clear(host_d3d_viewport *viewport, uint32_t count,
                             const host_d3d_rect *rects, uint32_t flags);
uint32_t host_material_set(host_d3d_material *material, const host_d3d_material_desc *desc);
uint32_t host_material_get(host_d3d_material *material, host_d3d_material_desc *desc);
// The handle returned is what host_viewport_set_background takes.
uint32_t host_material_get_handle(host_d3d_material *material, host_d3d_device *device,
                                  uint32_t *handle);
