// The host's Direct3D device: render, light and transform states, matrices, the
// viewport list, scenes, the render target, and drawing of the 32-byte vertex kinds.
#pragma once

#include <cstdint>

#include "host/host_matrix.h"
#include "host/host_ddraw.h"

// Render, light and transform states, their values, and the primitive and vertex types.
enum : uint32_t {
    HOST_D3DRS_TEXTUREHANDLE = 1,
    HOST_D3DRS_ANTIALIAS = 2,
    HOST_D3DRS_TEXTUREADDRESS = 3,
    HOST_D3DRS_TEXTUREPERSPECTIVE = 4,
    HOST_D3DRS_WRAPU = 5,
    HOST_D3DRS_WRAPV = 6,
    HOST_D3DRS_ZENABLE = 7,
    HOST_D3DRS_FILLMODE = 8,
    HOST_D3DRS_SHADEMODE = 9,
    HOST_D3DRS_LINEPATTERN = 10,
    HOST_D3DRS_MONOENABLE = 11,
    HOST_D3DRS_ROP2 = 12,
    HOST_D3DRS_PLANEMASK = 13,
    HOST_D3DRS_ZWRITEENABLE = 14,
    HOST_D3DRS_ALPHATESTENABLE = 15,
    HOST_D3DRS_LASTPIXEL = 16,
    HOST_D3DRS_TEXTUREMAG = 17,
    HOST_D3DRS_TEXTUREMIN = 18,
    HOST_D3DRS_SRCBLEND = 19,
    HOST_D3DRS_DESTBLEND = 20,
    HOST_D3DRS_TEXTUREMAPBLEND = 21,
    HOST_D3DRS_CULLMODE = 22,
    HOST_D3DRS_ZFUNC = 23,
    HOST_D3DRS_ALPHAREF = 24,
    HOST_D3DRS_ALPHAFUNC = 25,
    HOST_D3DRS_DITHERENABLE = 26,
    HOST_D3DRS_ALPHABLENDENABLE = 27,
    HOST_D3DRS_FOGENABLE = 28,
    HOST_D3DRS_SPECULARENABLE = 29,
    HOST_D3DRS_ZVISIBLE = 30,
    HOST_D3DRS_SUBPIXEL = 31,
    HOST_D3DRS_SUBPIXELX = 32,
    HOST_D3DRS_STIPPLEDALPHA = 33,
    HOST_D3DRS_FOGCOLOR = 34,
    HOST_D3DRS_COLORKEYENABLE = 41,
    HOST_D3DRS_TEXTUREADDRESSU = 44,
    HOST_D3DRS_TEXTUREADDRESSV = 45,
    HOST_D3DRS_FLUSHBATCH = 50,
    HOST_D3DRS_COUNT = 64,

    HOST_D3DFILL_POINT = 1,
    HOST_D3DFILL_WIREFRAME = 2,
    HOST_D3DFILL_SOLID = 3,
    HOST_D3DSHADE_FLAT = 1,
    HOST_D3DSHADE_GOURAUD = 2,
    HOST_D3DSHADE_PHONG = 3,
    HOST_D3DCULL_NONE = 1,
    HOST_D3DCULL_CW = 2,
    HOST_D3DCULL_CCW = 3,
    HOST_D3DCMP_NEVER = 1,
    HOST_D3DCMP_LESS = 2,
    HOST_D3DCMP_EQUAL = 3,
    HOST_D3DCMP_LESSEQUAL = 4,
    HOST_D3DCMP_GREATER = 5,
    HOST_D3DCMP_NOTEQUAL = 6,
    HOST_D3DCMP_GREATEREQUAL = 7,
    HOST_D3DCMP_ALWAYS = 8,
    HOST_D3DBLEND_ZERO = 1,
    HOST_D3DBLEND_ONE = 2,
    HOST_D3DBLEND_SRCCOLOR = 3,
    HOST_D3DBLEND_INVSRCCOLOR = 4,
    HOST_D3DBLEND_SRCALPHA = 5,
    HOST_D3DBLEND_INVSRCALPHA = 6,
    HOST_D3DBLEND_DESTALPHA = 7,
    HOST_D3DBLEND_INVDESTALPHA = 8,
    HOST_D3DBLEND_DESTCOLOR = 9,
    HOST_D3DBLEND_INVDESTCOLOR = 10,
    HOST_D3DBLEND_SRCALPHASAT = 11,
    HOST_D3DBLEND_BOTHSRCALPHA = 12,
    HOST_D3DBLEND_BOTHINVSRCALPHA = 13,
    HOST_D3DTBLEND_DECAL = 1,
    HOST_D3DTBLEND_MODULATE = 2,
    HOST_D3DTBLEND_DECALALPHA = 3,
    HOST_D3DTBLEND_MODULATEALPHA = 4,
    HOST_D3DTBLEND_DECALMASK = 5,
    HOST_D3DTBLEND_MODULATEMASK = 6,
    HOST_D3DTBLEND_COPY = 7,
    HOST_D3DTBLEND_ADD = 8,
    HOST_D3DFILTER_NEAREST = 1,
    HOST_D3DFILTER_LINEAR = 2,
    HOST_D3DTADDRESS_WRAP = 1,
    HOST_D3DTADDRESS_MIRROR = 2,
    HOST_D3DTADDRESS_CLAMP = 3,

    HOST_D3DLIGHTSTATE_MATERIAL = 1,
    HOST_D3DLIGHTSTATE_AMBIENT = 2,

    HOST_D3DTRANSFORMSTATE_WORLD = 1,
    HOST_D3DTRANSFORMSTATE_VIEW = 2,
    HOST_D3DTRANSFORMSTATE_PROJECTION = 3,

    HOST_D3DPT_POINTLIST = 1,
    HOST_D3DPT_LINELIST = 2,
    HOST_D3DPT_LINESTRIP = 3,
    HOST_D3DPT_TRIANGLELIST = 4,
    HOST_D3DPT_TRIANGLESTRIP = 5,
    HOST_D3DPT_TRIANGLEFAN = 6,
    HOST_D3DVT_VERTEX = 1,
    HOST_D3DVT_LVERTEX = 2,
    HOST_D3DVT_TLVERTEX = 3,
    HOST_D3DDP_WAIT = 1,
    HOST_D3DDP_DONOTCLIP = 4,
    HOST_D3DDP_DONOTUPDATEEXTENTS = 8,
};

// The 32-byte vertices: transformed and lit, lit, and unlit.
struct host_d3d_tlvertex {
    float sx, sy, sz, rhw;
    uint32_t color, specular;
    float tu, tv;
};
struct host_d3d_lvertex {
    float x, y, z;
    uint32_t reserved;
    uint32_t color, specular;
    float tu, tv;
};
struct host_d3d_vertex {
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
};

// The device (one object serves both device interfaces).
uint32_t host_device_add_viewport(host_d3d_device *device, host_d3d_viewport *viewport);
uint32_t host_device_delete_viewport(host_d3d_device *device, host_d3d_viewport *viewport);
uint32_t host_device_set_current_viewport(host_d3d_device *device, host_d3d_viewport *viewport);
uint32_t host_device_set_render_target(host_d3d_device *device, host_surface *target,
                                       uint32_t flags);
uint32_t host_device_begin_scene(host_d3d_device *device);
uint32_t host_device_end_scene(host_d3d_device *device);
uint32_t host_device_set_render_state(host_d3d_device *device, uint32_t state, uint32_t value);
uint32_t host_device_get_render_state(host_d3d_device *device, uint32_t state, uint32_t *value);
uint32_t host_device_set_light_state(host_d3d_device *device, uint32_t state, uint32_t value);
uint32_t host_device_set_transform(host_d3d_device *device, uint32_t state,
                                   const float_matrix *matrix);
uint32_t host_device_get_transform(host_d3d_device *device, uint32_t state, float_matrix *matrix);
uint32_t host_device_create_matrix(host_d3d_device *device, uint32_t *handle);
uint32_t host_device_set_matrix(host_d3d_device *device, uint32_t handle,
                                const float_matrix *matrix);
uint32_t host_device_get_matrix(host_d3d_device *device, uint32_t handle, float_matrix *matrix);
uint32_t host_device_delete_matrix(host_d3d_device *device, uint32_t handle);
uint32_t host_device_draw_primitive(host_d3d_device *device, uint32_t primitive_type,
                                    uint32_t vertex_type, const void *vertices,
                                    uint32_t vertex_count, uint32_t flags);
uint32_t host_device_draw_indexed_primitive(host_d3d_device *device, uint32_t primitive_type,
                                            uint32_t vertex_type, const void *vertices,
                                            uint32_t vertex_count, const uint16_t *indices,
                                            uint32_t index_count, uint32_t flags);

// Drawing uses one OpenGL program per combination of pixel modes (the default), or the
// one general program with every mode a uniform (0), for comparing their cost.
void host_gl_specialise(int on);
// 16-bit targets read back through the host's own packing (the default), or through the
// driver's conversion (0), for comparing the two.
void host_gl_read_packed(int on);
// Triangle lists drawn one after another with the same state go to OpenGL as one draw
// (the default), or each as its own (0), for comparing the two.
void host_gl_batch(int on);
