// Host display: our stand-ins for the DirectDraw and Direct3D objects the engine uses,
// drawn with OpenGL 3.3 core in the SDL window. Objects are reference counted and
// released with host_release; calls return 0 on success or a DirectX-numbered error.
// Surfaces always have memory for locks; drawing surfaces keep it coherent with what
// OpenGL drew. All OpenGL work runs on the thread that created the primary surface;
// textures made elsewhere get their memory at once and their upload before first use.
#pragma once

#include <cstdint>

#include "host/host_matrix.h"
#include "host/host_result.h"
#include "host/host_window.h"

// Surface description flags.
enum : uint32_t {
    HOST_DDSD_CAPS = 0x1,
    HOST_DDSD_HEIGHT = 0x2,
    HOST_DDSD_WIDTH = 0x4,
    HOST_DDSD_PITCH = 0x8,
    HOST_DDSD_BACKBUFFERCOUNT = 0x20,
    HOST_DDSD_ZBUFFERBITDEPTH = 0x40,
    HOST_DDSD_LPSURFACE = 0x800,
    HOST_DDSD_PIXELFORMAT = 0x1000,
    HOST_DDSD_CKSRCBLT = 0x10000,
};

// Surface capabilities.
enum : uint32_t {
    HOST_DDSCAPS_ALPHA = 0x2,
    HOST_DDSCAPS_BACKBUFFER = 0x4,
    HOST_DDSCAPS_COMPLEX = 0x8,
    HOST_DDSCAPS_FLIP = 0x10,
    HOST_DDSCAPS_FRONTBUFFER = 0x20,
    HOST_DDSCAPS_OFFSCREENPLAIN = 0x40,
    HOST_DDSCAPS_OVERLAY = 0x80,
    HOST_DDSCAPS_PALETTE = 0x100,
    HOST_DDSCAPS_PRIMARYSURFACE = 0x200,
    HOST_DDSCAPS_SYSTEMMEMORY = 0x800,
    HOST_DDSCAPS_TEXTURE = 0x1000,
    HOST_DDSCAPS_3DDEVICE = 0x2000,
    HOST_DDSCAPS_VIDEOMEMORY = 0x4000,
    HOST_DDSCAPS_VISIBLE = 0x8000,
    HOST_DDSCAPS_WRITEONLY = 0x10000,
    HOST_DDSCAPS_ZBUFFER = 0x20000,
    HOST_DDSCAPS_OWNDC = 0x40000,
    HOST_DDSCAPS_ALLOCONLOAD = 0x4000000,
};

// Pixel format flags.
enum : uint32_t {
    HOST_DDPF_ALPHAPIXELS = 0x1,
    HOST_DDPF_PALETTEINDEXED4 = 0x8,
    HOST_DDPF_PALETTEINDEXEDTO8 = 0x10,
    HOST_DDPF_PALETTEINDEXED8 = 0x20,
    HOST_DDPF_RGB = 0x40,
    HOST_DDPF_ZBUFFER = 0x400,
    HOST_DDPF_PALETTEINDEXED1 = 0x800,
    HOST_DDPF_PALETTEINDEXED2 = 0x1000,
};

// Cooperative levels, lock, flip and blit flags, colour-key flags, palette flags.
enum : uint32_t {
    HOST_DDSCL_FULLSCREEN = 0x1,
    HOST_DDSCL_NORMAL = 0x8,
    HOST_DDSCL_EXCLUSIVE = 0x10,
    HOST_DDLOCK_WAIT = 0x1,
    HOST_DDFLIP_WAIT = 0x1,
    HOST_DDBLT_COLORFILL = 0x400,
    HOST_DDBLT_KEYSRC = 0x8000,
    HOST_DDBLT_WAIT = 0x1000000,
    HOST_DDBLTFAST_SRCCOLORKEY = 0x1,
    HOST_DDCKEY_SRCBLT = 0x8,
    HOST_DDPCAPS_4BIT = 0x1,
    HOST_DDPCAPS_8BIT = 0x4,
    HOST_DDPCAPS_ALLOW256 = 0x40,
    HOST_DDPCAPS_1BIT = 0x100,
    HOST_DDPCAPS_2BIT = 0x200,
    HOST_DDEM_MODEUNKNOWN = 0,
};

// Bit-depth flags (render, depth buffer).
enum : uint32_t {
    HOST_DDBD_8 = 0x800,
    HOST_DDBD_16 = 0x400,
    HOST_DDBD_24 = 0x200,
    HOST_DDBD_32 = 0x100
};

// Driver capabilities (first, second word) and colour-key capabilities.
enum : uint32_t {
    HOST_DDCAPS_3D = 0x1,
    HOST_DDCAPS_ALIGNBOUNDARYDEST = 0x2,
    HOST_DDCAPS_ALIGNSIZEDEST = 0x4,
    HOST_DDCAPS_ALIGNBOUNDARYSRC = 0x8,
    HOST_DDCAPS_ALIGNSIZESRC = 0x10,
    HOST_DDCAPS_ALIGNSTRIDE = 0x20,
    HOST_DDCAPS_BLT = 0x40,
    HOST_DDCAPS_BLTQUEUE = 0x80,
    HOST_DDCAPS_BLTFOURCC = 0x100,
    HOST_DDCAPS_BLTSTRETCH = 0x200,
    HOST_DDCAPS_GDI = 0x400,
    HOST_DDCAPS_OVERLAY = 0x800,
    HOST_DDCAPS_OVERLAYCANTCLIP = 0x1000,
    HOST_DDCAPS_OVERLAYFOURCC = 0x2000,
    HOST_DDCAPS_OVERLAYSTRETCH = 0x4000,
    HOST_DDCAPS_PALETTE = 0x8000,
    HOST_DDCAPS_PALETTEVSYNC = 0x10000,
    HOST_DDCAPS_READSCANLINE = 0x20000,
    HOST_DDCAPS_STEREOVIEW = 0x40000,
    HOST_DDCAPS_VBI = 0x80000,
    HOST_DDCAPS_ZBLTS = 0x100000,
    HOST_DDCAPS_ZOVERLAYS = 0x200000,
    HOST_DDCAPS_COLORKEY = 0x400000,
    HOST_DDCAPS_ALPHA = 0x800000,
    HOST_DDCAPS_COLORKEYHWASSIST = 0x1000000,
    HOST_DDCAPS_NOHARDWARE = 0x2000000,
    HOST_DDCAPS_BLTCOLORFILL = 0x4000000,
    HOST_DDCAPS_BANKSWITCHED = 0x8000000,
    HOST_DDCAPS_BLTDEPTHFILL = 0x10000000,
    HOST_DDCAPS_CANCLIP = 0x20000000,
    HOST_DDCAPS_CANCLIPSTRETCHED = 0x40000000,
    HOST_DDCAPS_CANBLTSYSMEM = 0x80000000u,
    HOST_DDCAPS2_CERTIFIED = 0x1,
    HOST_DDCAPS2_NO2DDURING3DSCENE = 0x2,
    HOST_DDCAPS2_VIDEOPORT = 0x4,
    HOST_DDCAPS2_AUTOFLIPOVERLAY = 0x8,
    HOST_DDCAPS2_CANBOBINTERLEAVED = 0x10,
    HOST_DDCAPS2_CANBOBNONINTERLEAVED = 0x20,
    HOST_DDCAPS2_COLORCONTROLOVERLAY = 0x40,
    HOST_DDCAPS2_COLORCONTROLPRIMARY = 0x80,
    HOST_DDCAPS2_CANDROPZ16BIT = 0x100,
    HOST_DDCAPS2_NONLOCALVIDMEM = 0x200,
    HOST_DDCAPS2_NONLOCALVIDMEMCAPS = 0x400,
    HOST_DDCAPS2_NOPAGELOCKREQUIRED = 0x800,
    HOST_DDCAPS2_WIDESURFACES = 0x1000,
    HOST_DDCAPS2_CANFLIPODDEVEN = 0x2000,
    HOST_DDCKEYCAPS_SRCBLT = 0x200,
};

// Direct3D device description: valid-field flags, colour models, device, transform and
// lighting capabilities.
enum : uint32_t {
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
    HOST_D3DCOLOR_MONO = 1,
    HOST_D3DCOLOR_RGB = 2,
    HOST_D3DLIGHTINGMODEL_RGB = 1,
    HOST_D3DLIGHTINGMODEL_MONO = 2,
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
    HOST_D3DPCMPCAPS_NEVER = 0x1,
    HOST_D3DPCMPCAPS_LESS = 0x2,
    HOST_D3DPCMPCAPS_EQUAL = 0x4,
    HOST_D3DPCMPCAPS_LESSEQUAL = 0x8,
    HOST_D3DPCMPCAPS_GREATER = 0x10,
    HOST_D3DPCMPCAPS_NOTEQUAL = 0x20,
    HOST_D3DPCMPCAPS_GREATEREQUAL = 0x40,
    HOST_D3DPCMPCAPS_ALWAYS = 0x80,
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

// Render states and their values.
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

    HOST_D3DCLEAR_TARGET = 1,
    HOST_D3DCLEAR_ZBUFFER = 2,
};

struct host_guid {
    uint8_t bytes[16];
};

struct host_ddpixelformat {
    uint32_t size; // 32
    uint32_t flags;
    uint32_t fourcc;
    uint32_t rgb_bit_count;
    uint32_t r_mask, g_mask, b_mask, a_mask;
};

struct host_color_key {
    uint32_t low, high;
};

struct host_ddscaps {
    uint32_t caps;
};

// A surface description; its size word is 108 whatever sizeof says on 64-bit.
struct host_surface_desc {
    uint32_t size;
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    int32_t pitch;
    uint32_t back_buffer_count;
    uint32_t zbuffer_bit_depth;
    uint32_t alpha_bit_depth;
    uint32_t reserved;
    void *surface;
    host_color_key ck_dest_overlay, ck_dest_blt, ck_src_overlay, ck_src_blt;
    host_ddpixelformat pixel_format;
    host_ddscaps caps;
};

// The driver capability record (the fields this system reads).
struct host_ddcaps {
    uint32_t size; // 364
    uint32_t caps;
    uint32_t caps2;
    uint32_t color_key_caps;
    uint32_t fx_caps;
    uint32_t palette_caps;
    uint32_t video_memory_total;
    uint32_t video_memory_free;
    host_ddscaps surface_caps;
};

struct host_blt_fx {
    uint32_t size; // 100
    uint32_t effects;
    uint32_t fill_color;
    host_color_key src_color_key;
};

struct host_palette_entry {
    uint8_t red, green, blue, flags;
};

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
    int32_t clipping;
    host_d3d_lighting_caps lighting_caps;
    host_d3d_prim_caps line_caps;
    host_d3d_prim_caps tri_caps;
    uint32_t device_render_bit_depth;
    uint32_t device_zbuffer_bit_depth;
    uint32_t max_buffer_size;
    uint32_t max_vertex_count;
    uint32_t min_texture_width, min_texture_height;
    uint32_t max_texture_width, max_texture_height;
    uint32_t min_stipple_width, max_stipple_width;
    uint32_t min_stipple_height, max_stipple_height;
};
static_assert(sizeof(host_d3d_device_desc) == 204, "device description is 204 bytes");

struct host_d3d_viewport_desc {
    uint32_t size; // 44
    uint32_t x, y, width, height;
    float scale_x, scale_y;
    float max_x, max_y;
    float min_z, max_z;
};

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

struct host_ddraw;
struct host_surface;
struct host_clipper;
struct host_palette;
struct host_d3d;
struct host_d3d_device;
struct host_d3d_viewport;
struct host_d3d_material;

// Enumeration callbacks return 1 to go on, 0 to stop.
using host_dd_enum_driver_proc = int (*)(const host_guid *guid, const char *description,
                                         const char *name, void *context);
using host_dd_enum_mode_proc = int (*)(const host_surface_desc *desc, void *context);
using host_d3d_enum_device_proc = int (*)(const host_guid *guid, const char *description,
                                          const char *name, const host_d3d_device_desc *hw,
                                          const host_d3d_device_desc *emu, void *context);
using host_d3d_enum_format_proc = int (*)(const host_surface_desc *desc, void *context);

// Any object: add or drop a reference; the count left is returned (0 for null).
uint32_t host_add_ref(void *object);
uint32_t host_release(void *object);

// DirectDraw.
uint32_t host_dd_enumerate(host_dd_enum_driver_proc proc, void *context);
uint32_t host_dd_create(const host_guid *guid, host_ddraw **out);
uint32_t host_dd_query_dd2(host_ddraw *dd, host_ddraw **out);
uint32_t host_dd_get_caps(host_ddraw *dd, host_ddcaps *hw, host_ddcaps *emu);
uint32_t host_dd_get_display_mode(host_ddraw *dd, host_surface_desc *desc);
uint32_t host_dd_enum_display_modes(host_ddraw *dd, uint32_t flags, const host_surface_desc *filter,
                                    void *context, host_dd_enum_mode_proc proc);
uint32_t host_dd_get_available_vid_mem(host_ddraw *dd, const host_ddscaps *caps, uint32_t *total,
                                       uint32_t *free_bytes);
uint32_t host_dd_set_cooperative_level(host_ddraw *dd, host_window window, uint32_t flags);
uint32_t host_dd_set_display_mode(host_ddraw *dd, uint32_t width, uint32_t height, uint32_t bpp);
uint32_t host_dd_restore_display_mode(host_ddraw *dd);
uint32_t host_dd_flip_to_gdi_surface(host_ddraw *dd);
uint32_t host_dd_create_surface(host_ddraw *dd, const host_surface_desc *desc, host_surface **out);
uint32_t host_dd_create_clipper(host_ddraw *dd, uint32_t flags, host_clipper **out);
uint32_t host_dd_create_palette(host_ddraw *dd, uint32_t flags, const host_palette_entry *entries,
                                host_palette **out);
uint32_t host_dd_query_d3d(host_ddraw *dd, host_d3d **out);

uint32_t host_clipper_set_window(host_clipper *clipper, uint32_t flags, host_window window);

uint32_t host_palette_set_entries(host_palette *palette, uint32_t flags, uint32_t start,
                                  uint32_t count, const host_palette_entry *entries);
uint32_t host_palette_get_entries(host_palette *palette, uint32_t flags, uint32_t start,
                                  uint32_t count, host_palette_entry *entries);

// Surfaces. A lock gives the whole surface's memory whatever the rectangle.
uint32_t host_surface_get_desc(host_surface *surface, host_surface_desc *desc);
uint32_t host_surface_get_caps(host_surface *surface, host_ddscaps *caps);
uint32_t host_surface_lock(host_surface *surface, const host_rect *rect, host_surface_desc *desc,
                           uint32_t flags);
uint32_t host_surface_unlock(host_surface *surface, void *pixels);
uint32_t host_surface_is_lost(host_surface *surface);
uint32_t host_surface_restore(host_surface *surface);
uint32_t host_surface_flip(host_surface *surface, host_surface *target, uint32_t flags);
uint32_t host_surface_blt(host_surface *dest, const host_rect *dest_rect, host_surface *src,
                          const host_rect *src_rect, uint32_t flags, const host_blt_fx *fx);
uint32_t host_surface_get_attached(host_surface *surface, const host_ddscaps *caps,
                                   host_surface **out);
uint32_t host_surface_add_attached(host_surface *surface, host_surface *attach);
uint32_t host_surface_set_color_key(host_surface *surface, uint32_t flags,
                                    const host_color_key *key);
uint32_t host_surface_set_palette(host_surface *surface, host_palette *palette);
uint32_t host_surface_set_clipper(host_surface *surface, host_clipper *clipper);
// The Direct3D device of the guid on this render target.
uint32_t host_surface_query_device(host_surface *surface, const host_guid *guid,
                                   host_d3d_device **out);
// A surface's Direct3D texture interfaces are the surface itself (a new reference).
uint32_t host_surface_query_texture(host_surface *surface, host_surface **out);

// Direct3D textures (texture surfaces).
uint32_t host_texture_load(host_surface *dest, host_surface *src);
uint32_t host_texture_get_handle(host_surface *texture, host_d3d_device *device, uint32_t *handle);
uint32_t host_texture_palette_changed(host_surface *texture, int32_t start, int32_t count);

// Direct3D (the same object answers for the second interface).
uint32_t host_d3d_query_d3d2(host_d3d *d3d, host_d3d **out);
uint32_t host_d3d_enum_devices(host_d3d *d3d, host_d3d_enum_device_proc proc, void *context);
uint32_t host_d3d_create_device2(host_d3d *d3d, const host_guid *guid, host_surface *target,
                                 host_d3d_device **out);
uint32_t host_d3d_create_viewport(host_d3d *d3d, host_d3d_viewport **out);
uint32_t host_d3d_create_material(host_d3d *d3d, host_d3d_material **out);

// The device (one object serves both device interfaces).
uint32_t host_device_get_caps(host_d3d_device *device, host_d3d_device_desc *hw,
                              host_d3d_device_desc *emu);
uint32_t host_device_enum_texture_formats(host_d3d_device *device, host_d3d_enum_format_proc proc,
                                          void *context);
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

// Viewports and materials.
uint32_t host_viewport_set(host_d3d_viewport *viewport, const host_d3d_viewport_desc *desc);
uint32_t host_viewport_get(host_d3d_viewport *viewport, host_d3d_viewport_desc *desc);
uint32_t host_viewport_set2(host_d3d_viewport *viewport, const host_d3d_viewport2_desc *desc);
uint32_t host_viewport_get2(host_d3d_viewport *viewport, host_d3d_viewport2_desc *desc);
uint32_t host_viewport_set_background(host_d3d_viewport *viewport, uint32_t material_handle);
uint32_t host_viewport_clear(host_d3d_viewport *viewport, uint32_t count,
                             const host_d3d_rect *rects, uint32_t flags);
uint32_t host_material_set(host_d3d_material *material, const host_d3d_material_desc *desc);
uint32_t host_material_get(host_d3d_material *material, host_d3d_material_desc *desc);
uint32_t host_material_get_handle(host_d3d_material *material, host_d3d_device *device,
                                  uint32_t *handle);
