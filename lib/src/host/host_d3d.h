// The host's Direct3D object and the devices it offers: the device description with
// its capability flags (one fixed, plausible device set), the enumeration of devices
// and texture formats, and the creation of devices, viewports and materials.
#pragma once

#include <cstdint>

#include "host/host_ddraw.h"

// Direct3D device description: valid-field flags, colour models, device, transform and
// lighting capabilities.
enum : uint32_t {
    // The eleven bits from here to HOST_D3DDD_MAXVERTEXCOUNT mark which fields of
    // host_d3d_device_desc hold valid data; all of them together make 0x7FF. The texture and
    // stipple size fields have no bit here.
    HOST_D3DDD_COLORMODEL = 0x1,
    HOST_D3DDD_DEVCAPS = 0x2,
    HOST_D3DDD_TRANSFORMCAPS = 0x4,
    HOST_D3DDD_LIGHTINGCAPS = 0x8,
    HOST_D3DDD_BCLIPPING = 0x10,
    HOST_D3DDD_LINECAPS = 0x20,
    HOST_D3DDD_TRICAPS = 0x40,
    HOST_D3DDD_DEVICERENDERBITDEPTH = 0x80,
    HOST_D3DDD_DEVICEZBUFFERBITDEPTH = 0x100,
    HOST_D3DDD_MAXBUFFERSIZE = 0x200,
    HOST_D3DDD_MAXVERTEXCOUNT = 0x400,
    // The colour model and the lighting model number the same two ideas in opposite order: MONO is
    // 1 and RGB is 2 here, but RGB is 1 and MONO is 2 below. Passing one where the other belongs
    // silently swaps them.
    HOST_D3DCOLOR_MONO = 1,
    HOST_D3DCOLOR_RGB = 2,
    HOST_D3DLIGHTINGMODEL_RGB = 1,
    HOST_D3DLIGHTINGMODEL_MONO = 2,
    // Each group from here on numbers its bits afresh for its own word. 0x1 is FLOATTLVERTEX in
    // dev_caps, CLIP in the transform caps and POINT in the lighting caps, so flags of different
    // groups must not be combined in one word.
    HOST_D3DDEVCAPS_FLOATTLVERTEX = 0x1,
    HOST_D3DDEVCAPS_SORTINCREASINGZ = 0x4,
    HOST_D3DDEVCAPS_SORTDECREASINGZ = 0x8,
    HOST_D3DDEVCAPS_SORTEXACT = 0x10,
    HOST_D3DDEVCAPS_EXECUTESYSTEMMEMORY = 0x20,
    HOST_D3DDEVCAPS_EXECUTEVIDEOMEMORY = 0x40,
    HOST_D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x80,
    HOST_D3DDEVCAPS_TLVERTEXVIDEOMEMORY = 0x100,
    HOST_D3DDEVCAPS_TEXTURESYSTEMMEMORY = 0x200,
    HOST_D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x400,
    HOST_D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x800,
    HOST_D3DDEVCAPS_CANRENDERAFTERFLIP = 0x1000,
    HOST_D3DDEVCAPS_TEXTURENONLOCALVIDMEM = 0x2000,
    HOST_D3DTRANSFORMCAPS_CLIP = 0x1,
    HOST_D3DLIGHTCAPS_POINT = 0x1,
    HOST_D3DLIGHTCAPS_SPOT = 0x2,
    HOST_D3DLIGHTCAPS_DIRECTIONAL = 0x4,
    HOST_D3DLIGHTCAPS_PARALLELPOINT = 0x8,
};

// Primitive capabilities.
enum : uint32_t {
    // The prefix tells which word of host_d3d_prim_caps a flag belongs to; the numbering restarts
    // at 0x1 with each prefix, so only flags with the same prefix may be ORed together.
    HOST_D3DPMISCCAPS_MASKPLANES = 0x1,
    HOST_D3DPMISCCAPS_MASKZ = 0x2,
    HOST_D3DPMISCCAPS_LINEPATTERNREP = 0x4,
    HOST_D3DPMISCCAPS_CONFORMANT = 0x8,
    HOST_D3DPMISCCAPS_CULLNONE = 0x10,
    HOST_D3DPMISCCAPS_CULLCW = 0x20,
    HOST_D3DPMISCCAPS_CULLCCW = 0x40,
    HOST_D3DPRASTERCAPS_DITHER = 0x1,
    HOST_D3DPRASTERCAPS_ROP2 = 0x2,
    HOST_D3DPRASTERCAPS_XOR = 0x4,
    HOST_D3DPRASTERCAPS_PAT = 0x8,
    HOST_D3DPRASTERCAPS_ZTEST = 0x10,
    HOST_D3DPRASTERCAPS_SUBPIXEL = 0x20,
    HOST_D3DPRASTERCAPS_SUBPIXELX = 0x40,
    HOST_D3DPRASTERCAPS_FOGVERTEX = 0x80,
    HOST_D3DPRASTERCAPS_FOGTABLE = 0x100,
    HOST_D3DPRASTERCAPS_STIPPLE = 0x200,
    HOST_D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT = 0x400,
    HOST_D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT = 0x800,
    HOST_D3DPRASTERCAPS_ANTIALIASEDGES = 0x1000,
    HOST_D3DPRASTERCAPS_MIPMAPLODBIAS = 0x2000,
    HOST_D3DPRASTERCAPS_ZBIAS = 0x4000,
    HOST_D3DPRASTERCAPS_ZBUFFERLESSHSR = 0x8000,
    HOST_D3DPRASTERCAPS_FOGRANGE = 0x10000,
    HOST_D3DPRASTERCAPS_ANISOTROPY = 0x20000,
    // One set serves both z_cmp_caps and alpha_cmp_caps. Direct3D numbers its compare functions
    // from 1, and function n has bit 1 << (n - 1): LESSEQUAL is function 4, so its bit is 0x8. All
    // eight together make 0xFF.
    HOST_D3DPCMPCAPS_NEVER = 0x1,
    HOST_D3DPCMPCAPS_LESS = 0x2,
    HOST_D3DPCMPCAPS_EQUAL = 0x4,
    HOST_D3DPCMPCAPS_LESSEQUAL = 0x8,
    HOST_D3DPCMPCAPS_GREATER = 0x10,
    HOST_D3DPCMPCAPS_NOTEQUAL = 0x20,
    HOST_D3DPCMPCAPS_GREATEREQUAL = 0x40,
    HOST_D3DPCMPCAPS_ALWAYS = 0x80,
    // Shared by src_blend_caps and dest_blend_caps, with the same rule as the compare bits:
    // SRCALPHA is blend factor 5 in Direct3D, which gives 1 << 4 = 0x10.
    HOST_D3DPBLENDCAPS_ZERO = 0x1,
    HOST_D3DPBLENDCAPS_ONE = 0x2,
    HOST_D3DPBLENDCAPS_SRCCOLOR = 0x4,
    HOST_D3DPBLENDCAPS_INVSRCCOLOR = 0x8,
    HOST_D3DPBLENDCAPS_SRCALPHA = 0x10,
    HOST_D3DPBLENDCAPS_INVSRCALPHA = 0x20,
    HOST_D3DPBLENDCAPS_DESTALPHA = 0x40,
    HOST_D3DPBLENDCAPS_INVDESTALPHA = 0x80,
    HOST_D3DPBLENDCAPS_DESTCOLOR = 0x100,
    HOST_D3DPBLENDCAPS_INVDESTCOLOR = 0x200,
    HOST_D3DPBLENDCAPS_SRCALPHASAT = 0x400,
    HOST_D3DPBLENDCAPS_BOTHSRCALPHA = 0x800,
    HOST_D3DPBLENDCAPS_BOTHINVSRCALPHA = 0x1000,
    HOST_D3DPSHADECAPS_COLORFLATMONO = 0x1,
    HOST_D3DPSHADECAPS_COLORFLATRGB = 0x2,
    HOST_D3DPSHADECAPS_COLORGOURAUDMONO = 0x4,
    HOST_D3DPSHADECAPS_COLORGOURAUDRGB = 0x8,
    HOST_D3DPSHADECAPS_COLORPHONGMONO = 0x10,
    HOST_D3DPSHADECAPS_COLORPHONGRGB = 0x20,
    HOST_D3DPSHADECAPS_SPECULARFLATMONO = 0x40,
    HOST_D3DPSHADECAPS_SPECULARFLATRGB = 0x80,
    HOST_D3DPSHADECAPS_SPECULARGOURAUDMONO = 0x100,
    HOST_D3DPSHADECAPS_SPECULARGOURAUDRGB = 0x200,
    HOST_D3DPSHADECAPS_SPECULARPHONGMONO = 0x400,
    HOST_D3DPSHADECAPS_SPECULARPHONGRGB = 0x800,
    HOST_D3DPSHADECAPS_ALPHAFLATBLEND = 0x1000,
    HOST_D3DPSHADECAPS_ALPHAFLATSTIPPLED = 0x2000,
    HOST_D3DPSHADECAPS_ALPHAGOURAUDBLEND = 0x4000,
    HOST_D3DPSHADECAPS_ALPHAGOURAUDSTIPPLED = 0x8000,
    HOST_D3DPSHADECAPS_ALPHAPHONGBLEND = 0x10000,
    HOST_D3DPSHADECAPS_ALPHAPHONGSTIPPLED = 0x20000,
    HOST_D3DPSHADECAPS_FOGFLAT = 0x40000,
    HOST_D3DPSHADECAPS_FOGGOURAUD = 0x80000,
    HOST_D3DPSHADECAPS_FOGPHONG = 0x100000,
    HOST_D3DPTEXTURECAPS_PERSPECTIVE = 0x1,
    // POW2 and SQUAREONLY are limits rather than abilities: setting them tells the program that it
    // may use fewer texture sizes, not more.
    HOST_D3DPTEXTURECAPS_POW2 = 0x2,
    HOST_D3DPTEXTURECAPS_ALPHA = 0x4,
    HOST_D3DPTEXTURECAPS_TRANSPARENCY = 0x8,
    HOST_D3DPTEXTURECAPS_BORDER = 0x10,
    HOST_D3DPTEXTURECAPS_SQUAREONLY = 0x20,
    HOST_D3DPTFILTERCAPS_NEAREST = 0x1,
    HOST_D3DPTFILTERCAPS_LINEAR = 0x2,
    HOST_D3DPTFILTERCAPS_MIPNEAREST = 0x4,
    HOST_D3DPTFILTERCAPS_MIPLINEAR = 0x8,
    HOST_D3DPTFILTERCAPS_LINEARMIPNEAREST = 0x10,
    HOST_D3DPTFILTERCAPS_LINEARMIPLINEAR = 0x20,
    HOST_D3DPTBLENDCAPS_DECAL = 0x1,
    HOST_D3DPTBLENDCAPS_MODULATE = 0x2,
    HOST_D3DPTBLENDCAPS_DECALALPHA = 0x4,
    HOST_D3DPTBLENDCAPS_MODULATEALPHA = 0x8,
    HOST_D3DPTBLENDCAPS_DECALMASK = 0x10,
    HOST_D3DPTBLENDCAPS_MODULATEMASK = 0x20,
    HOST_D3DPTBLENDCAPS_COPY = 0x40,
    HOST_D3DPTBLENDCAPS_ADD = 0x80,
    HOST_D3DPTADDRESSCAPS_WRAP = 0x1,
    HOST_D3DPTADDRESSCAPS_MIRROR = 0x2,
    HOST_D3DPTADDRESSCAPS_CLAMP = 0x4,
    HOST_D3DPTADDRESSCAPS_BORDER = 0x8,
    HOST_D3DPTADDRESSCAPS_INDEPENDENTUV = 0x10,
};

// Fourteen 32-bit words, 56 bytes. The device description holds this record twice, for lines and
// for triangles, so one word added here moves the fields after it and adds eight bytes to the
// whole.
struct host_d3d_prim_caps {
    uint32_t size; // 56
    uint32_t misc_caps;
    uint32_t raster_caps;
    uint32_t z_cmp_caps;
    uint32_t src_blend_caps;
    uint32_t dest_blend_caps;
    uint32_t alpha_cmp_caps;
    uint32_t shade_caps;
    uint32_t texture_caps;
    uint32_t texture_filter_caps;
    uint32_t texture_blend_caps;
    uint32_t texture_address_caps;
    uint32_t stipple_width;
    uint32_t stipple_height;
};

struct host_d3d_transform_caps {
    uint32_t size; // 8
    uint32_t caps;
};

struct host_d3d_lighting_caps {
    uint32_t size; // 16
    uint32_t caps;
    uint32_t lighting_model;
    uint32_t num_lights;
};

// The Direct3D device description (204 bytes).
struct host_d3d_device_desc {
    uint32_t size;
    uint32_t flags;
    uint32_t color_model;
    uint32_t dev_caps;
    host_d3d_transform_caps transform_caps;
    // A true or false value kept in a full 32-bit word, as a Windows BOOL is; HOST_D3DDD_BCLIPPING
    // says whether it is valid.
    int32_t clipping;
    host_d3d_lighting_caps lighting_caps;
    host_d3d_prim_caps line_caps;
    host_d3d_prim_caps tri_caps;
    // This field and the next take the HOST_DDBD_ flags, not a number of bits. Support for 16 and
    // 32 bits is 0x400 | 0x100 = 0x500; a plain 16 would match none of those flags.
    uint32_t device_render_bit_depth;
    uint32_t device_zbuffer_bit_depth;
    uint32_t max_buffer_size;
    uint32_t max_vertex_count;
    // The limits are plain sizes in texels. Note that width and height are paired here, while the
    // stipple limits below pair the smallest with the largest.
    uint32_t min_texture_width, min_texture_height;
    uint32_t max_texture_width, max_texture_height;
    uint32_t min_stipple_width, max_stipple_width;
    uint32_t min_stipple_height, max_stipple_height;
};
// The sum is 16 bytes for the first four words, 8 for transform, 4 for clipping, 16 for lighting,
// 2 * 56 for lines and triangles, 16 for depths and buffer limits, and 32 for the texture and
// stipple limits. With no pointers inside, it is the same on 32-bit and 64-bit builds.
static_assert(sizeof(host_d3d_device_desc) == 204, "device description is 204 bytes");

using host_d3d_enum_device_proc = int (*)(const host_guid *guid, const char *description,
                                          const char *name, const host_d3d_device_desc *hw,
                                          const host_d3d_device_desc *emu, void *context);
using host_d3d_enum_format_proc = int (*)(const host_surface_desc *desc, void *context);

// Direct3D (the same object answers for the second interface).
uint32_t host_d3d_query_d3d2(host_d3d *d3d, host_d3d **out);
uint32_t host_d3d_enum_devices(host_d3d *d3d, host_d3d_enum_device_proc proc, void *context);
// The target given here is not final: host_device_set_render_target can replace it outside a
// scene. That call asks for a surface with a gl_target and the HOST_DDSCAPS_3DDEVICE capability.
uint32_t host_d3d_create_device2(host_d3d *d3d, const host_guid *guid, host_surface *target,
                                 host_d3d_device **out);
// Before drawing, the viewport must be attached with host_device_add_viewport and then chosen with
// host_device_set_current_viewport, in that order, because choosing it fails while it belongs to
// another device or to none.
uint32_t host_d3d_create_viewport(host_d3d *d3d, host_d3d_viewport **out);
// A device does not take the material object itself but a numeric handle, set as the
// HOST_D3DLIGHTSTATE_MATERIAL light state.
uint32_t host_d3d_create_material(host_d3d *d3d, host_d3d_material **out);

uint32_t host_device_get_caps(host_d3d_device *device, host_d3d_device_desc *hw,
                              host_d3d_device_desc *emu);
// The callback gets a whole surface description rather than a bare pixel format, so the masks and
// bit count are found in its pixel_format member.
uint32_t host_device_enum_texture_formats(host_d3d_device *device, host_d3d_enum_format_proc proc,
                                          void *context);
