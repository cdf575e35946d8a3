// The host's DirectDraw: result codes, the surface and pixel-format descriptions and
// their flags, the driver capabilities, reference counting of every display object,
// the DirectDraw object itself (display modes, cooperative level, the objects it
// creates) and clippers. Calls return 0 on success or a DirectX-numbered error.
#pragma once

#include <cstdint>

#include "host/host_result.h"
#include "host/host_window.h"

// Surface description flags.
enum : uint32_t {
    // These bits tell which fields of host_surface_desc count. A reader must test the bit before
    // it trusts the field, as host_dd_enum_display_modes does with the width and height of its
    // filter.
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
    // A surface must carry this bit before host_device_set_render_target accepts it.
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
    // The palette flags do not rise with the index size: 4 bits is 0x8 and 8 bits is 0x20, but 1
    // bit is 0x800 and 2 bits is 0x1000. They have to be compared by name, not by order.
    HOST_DDPF_PALETTEINDEXED4 = 0x8,
    HOST_DDPF_PALETTEINDEXEDTO8 = 0x10,
    HOST_DDPF_PALETTEINDEXED8 = 0x20,
    HOST_DDPF_RGB = 0x40,
    HOST_DDPF_ZBUFFER = 0x400,
    HOST_DDPF_PALETTEINDEXED1 = 0x800,
    HOST_DDPF_PALETTEINDEXED2 = 0x1000,
};

// Cooperative levels, lock, flip and blit flags, colour-key flags.
enum : uint32_t {
    // EXCLUSIVE is refused without FULLSCREEN: 0x11 passes host_dd_set_cooperative_level, given a
    // window, and 0x10 alone does not.
    HOST_DDSCL_FULLSCREEN = 0x1,
    HOST_DDSCL_NORMAL = 0x8,
    HOST_DDSCL_EXCLUSIVE = 0x10,
    // From here on each prefix belongs to a different call. The value 0x1 occurs four times in
    // this enum with four meanings, so a flag has to go to the call that its prefix names.
    HOST_DDLOCK_WAIT = 0x1,
    HOST_DDFLIP_WAIT = 0x1,
    HOST_DDBLT_COLORFILL = 0x400,
    HOST_DDBLT_KEYSRC = 0x8000,
    HOST_DDBLT_WAIT = 0x1000000,
    HOST_DDBLTFAST_SRCCOLORKEY = 0x1,
    HOST_DDCKEY_SRCBLT = 0x8,
    HOST_DDEM_MODEUNKNOWN = 0,
};

// Bit-depth flags (render, depth buffer).
enum : uint32_t {
    // The order runs backwards: the deeper the buffer, the lower the bit. These are masks that can
    // be combined, not bit counts.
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
    // The top bit of the word does not fit a signed 32-bit integer, so code that holds these flags
    // must keep them unsigned.
    HOST_DDCAPS_CANBLTSYSMEM = 0x80000000u,
    // The second word starts again at 0x1: CERTIFIED in caps2 has the same value as HOST_DDCAPS_3D
    // in caps.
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
    // This goes in color_key_caps and says what the driver can do. HOST_DDCKEY_SRCBLT, 0x8, is a
    // different number from a different group.
    HOST_DDCKEYCAPS_SRCBLT = 0x200,
};

struct host_guid {
    uint8_t bytes[16];
};

// The masks give the place of each channel in a pixel. In the common 16-bit 565 layout red is
// 0xF800, green 0x07E0 and blue 0x001F, with no alpha mask.
struct host_ddpixelformat {
    uint32_t size; // 32
    uint32_t flags;
    uint32_t fourcc;
    uint32_t rgb_bit_count;
    uint32_t r_mask, g_mask, b_mask, a_mask;
};

// A range of pixel values with both ends included; a single colour key has low equal to high.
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
    // Height comes before width, as in DirectDraw's own record, while the functions here take
    // width first. Filling the struct by position would swap them.
    uint32_t height;
    uint32_t width;
    int32_t pitch;
    uint32_t back_buffer_count;
    uint32_t zbuffer_bit_depth;
    uint32_t alpha_bit_depth;
    uint32_t reserved;
    // The pointer is why the size differs: with 4-byte pointers the struct is 36 + 4 + 32 + 32 + 4
    // = 108 bytes, but 8-byte pointers and their padding bring it to 120. The size word must be
    // written as 108 and not taken from sizeof.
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
    // Both memory figures are in bytes, and host_dd_get_caps leaves them at zero in the emulated
    // record.
    uint32_t video_memory_total;
    uint32_t video_memory_free;
    host_ddscaps surface_caps;
};

// The size word says 100 although just 20 bytes are declared, so it must not be used as a length
// for copying or clearing this struct.
struct host_blt_fx {
    uint32_t size; // 100
    uint32_t effects;
    uint32_t fill_color;
    host_color_key src_color_key;
};

// Declared by name alone, so code that includes just this header can hold and pass pointers to
// these objects but cannot read their fields.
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

// Any object: add or drop a reference; the count left is returned (0 for null).
uint32_t host_add_ref(void *object);
// A device keeps a reference to each viewport in its list and to a target set with
// host_device_set_render_target. Detaching the viewport or replacing the target gives that
// reference back through this call.
uint32_t host_release(void *object);

// DirectDraw.
uint32_t host_dd_enumerate(host_dd_enum_driver_proc proc, void *context);
uint32_t host_dd_create(const host_guid *guid, host_ddraw **out);
uint32_t host_dd_query_dd2(host_ddraw *dd, host_ddraw **out);
uint32_t host_dd_get_caps(host_ddraw *dd, host_ddcaps *hw, host_ddcaps *emu);
uint32_t host_dd_get_display_mode(host_ddraw *dd, host_surface_desc *desc);
// The context comes before the callback here, the reverse of host_dd_enumerate.
uint32_t host_dd_enum_display_modes(host_ddraw *dd, uint32_t flags, const host_surface_desc *filter,
                                    void *context, host_dd_enum_mode_proc proc);
uint32_t host_dd_get_available_vid_mem(host_ddraw *dd, const host_ddscaps *caps, uint32_t *total,
                                       uint32_t *free_bytes);
// Set the window here before calling host_dd_set_display_mode, which resizes the window known at
// that moment and does not come back to it later.
uint32_t host_dd_set_cooperative_level(host_ddraw *dd, host_window window, uint32_t flags);
uint32_t host_dd_set_display_mode(host_ddraw *dd, uint32_t width, uint32_t height, uint32_t bpp);
uint32_t host_dd_restore_display_mode(host_ddraw *dd);
uint32_t host_dd_flip_to_gdi_surface(host_ddraw *dd);
uint32_t host_dd_create_surface(host_ddraw *dd, const host_surface_desc *desc, host_surface **out);
uint32_t host_dd_create_clipper(host_ddraw *dd, uint32_t flags, host_clipper **out);
uint32_t host_dd_query_d3d(host_ddraw *dd, host_d3d **out);

uint32_t host_clipper_set_window(host_clipper *clipper, uint32_t flags, host_window window);
