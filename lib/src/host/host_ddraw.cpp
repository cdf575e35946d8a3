// The host's DirectDraw object: the driver, its capabilities, display modes, the
// cooperative level, and clippers.
#include "host/host_ddraw.h"

#include <cstring>

#include "host/host_display_internal.h"
#include "host/host_internal.h"

using guard = std::lock_guard<std::recursive_mutex>;

// A fixed figure of 16777216 bytes, not a measured one. It is reported as the total, and the free
// amount is worked out from it.
static const uint32_t VIDEO_MEMORY_TOTAL = 16u * 1024u * 1024u;

// The starting values stand if host_desktop_info leaves them alone. Any depth other than 32 is
// reported as 16, so a 24-bit desktop comes out as 16 and the result always matches one of the
// depths in MODE_BPPS.
void host_desktop_mode(uint32_t *width, uint32_t *height, uint32_t *bpp) {
    int w = 640, h = 480, b = 16;
    host_desktop_info(&w, &h, &b);
    *width = uint32_t(w);
    *height = uint32_t(h);
    *bpp = b == 32 ? 32 : 16;
}

// The null guid passed to the callback stands for the primary driver, and host_dd_create accepts
// it back. The callback's answer is not looked at because there is no second driver to go on to.
uint32_t host_dd_enumerate(host_dd_enum_driver_proc proc, void *context) {
    if (!proc) return HOST_DDERR_INVALIDPARAMS;
    // Only the primary display driver exists here.
    proc(nullptr, "Primary display driver", "display", context);
    return HOST_DD_OK;
}

uint32_t host_dd_create(const host_guid *guid, host_ddraw **out) {
    if (!out) return HOST_DDERR_INVALIDPARAMS;
    *out = nullptr;
    // A guid of sixteen zero bytes is treated like a null pointer; a single non-zero byte names
    // some other driver and is refused.
    if (guid) {
        for (uint8_t b : guid->bytes)
            if (b) return HOST_DDERR_INVALIDDIRECTDRAWGUID;
    }
    host_display_state &d = host_display();
    guard lock(d.lock);
    // Video starts before the object is allocated, so on failure there is nothing to free, the
    // count is unchanged and the caller's pointer is already null.
    if (!host_sdl_video_init()) return HOST_DDERR_GENERIC;
    auto *dd = new host_ddraw();
    host_object_init(&dd->obj, HOST_OBJ_DDRAW);
    d.ddraw_count++;
    *out = dd;
    return HOST_DD_OK;
}

// Both interfaces are one object: the caller gets the same pointer back with one more reference,
// and so owes one more host_release.
uint32_t host_dd_query_dd2(host_ddraw *dd, host_ddraw **out) {
    if (!host_is_kind(dd, HOST_OBJ_DDRAW) || !out) return HOST_DDERR_INVALIDPARAMS;
    host_add_ref(dd);
    *out = dd;
    return HOST_DD_OK;
}

// Builds the record in two layers: a common set for both the hardware and the emulated driver,
// then the 3D, depth buffer and video memory parts for hardware only. It reads video_used from the
// shared display state, so the callers take the display lock first.
static void fill_caps(host_ddcaps *caps, int hardware) {
    host_display_state &d = host_display();
    memset(caps, 0, sizeof *caps);
    // The size word follows the DirectDraw record, not this struct, whose nine words take only 36
    // bytes; sizeof would give the wrong number here.
    caps->size = 364;
    caps->caps = HOST_DDCAPS_BLT | HOST_DDCAPS_BLTCOLORFILL | HOST_DDCAPS_BLTSTRETCH |
                 HOST_DDCAPS_COLORKEY | HOST_DDCAPS_CANCLIP | HOST_DDCAPS_CANCLIPSTRETCHED |
                 HOST_DDCAPS_CANBLTSYSMEM | HOST_DDCAPS_PALETTE;
    caps->caps2 = HOST_DDCAPS2_WIDESURFACES;
    caps->color_key_caps = HOST_DDCKEYCAPS_SRCBLT;
    caps->palette_caps = HOST_DDPCAPS_8BIT | HOST_DDPCAPS_ALLOW256;
    caps->surface_caps.caps = HOST_DDSCAPS_BACKBUFFER | HOST_DDSCAPS_COMPLEX | HOST_DDSCAPS_FLIP |
                              HOST_DDSCAPS_FRONTBUFFER | HOST_DDSCAPS_OFFSCREENPLAIN |
                              HOST_DDSCAPS_PALETTE | HOST_DDSCAPS_PRIMARYSURFACE |
                              HOST_DDSCAPS_SYSTEMMEMORY | HOST_DDSCAPS_TEXTURE;
    if (hardware) {
        caps->caps |= HOST_DDCAPS_3D | HOST_DDCAPS_ZBLTS;
        caps->caps2 |= HOST_DDCAPS2_CERTIFIED;
        caps->surface_caps.caps |= HOST_DDSCAPS_3DDEVICE | HOST_DDSCAPS_VIDEOMEMORY |
                                   HOST_DDSCAPS_ZBUFFER | HOST_DDSCAPS_ALLOCONLOAD;
        caps->video_memory_total = VIDEO_MEMORY_TOTAL;
        // The difference is taken as a signed 64-bit value so that use beyond the total shows as
        // zero. With 17 MiB in use it is -1 MiB and becomes 0, where unsigned 32-bit arithmetic
        // would report almost 4 GiB free.
        int64_t free_bytes = int64_t(VIDEO_MEMORY_TOTAL) - d.video_used;
        caps->video_memory_free = uint32_t(free_bytes > 0 ? free_bytes : 0);
    }
}

// Either record may be null when the caller wants just the other one; asking for neither is an
// error.
uint32_t host_dd_get_caps(host_ddraw *dd, host_ddcaps *hw, host_ddcaps *emu) {
    guard lock(host_display().lock);
    if (!host_is_kind(dd, HOST_OBJ_DDRAW) || (!hw && !emu)) return HOST_DDERR_INVALIDPARAMS;
    if (hw) fill_caps(hw, 1);
    if (emu) fill_caps(emu, 0);
    return HOST_DD_OK;
}

static void mode_desc(uint32_t width, uint32_t height, uint32_t bpp, host_surface_desc *desc) {
    memset(desc, 0, sizeof *desc);
    desc->size = 108;
    desc->flags = HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PITCH | HOST_DDSD_PIXELFORMAT;
    desc->width = width;
    desc->height = height;
    // Rows are counted without padding: 640 pixels at 16 bits give 640 * 2 = 1280 bytes.
    desc->pitch = int32_t(width * (bpp / 8));
    desc->pixel_format = host_format_display(bpp);
}

uint32_t host_dd_get_display_mode(host_ddraw *dd, host_surface_desc *desc) {
    guard lock(host_display().lock);
    if (!host_is_kind(dd, HOST_OBJ_DDRAW) || !desc) return HOST_DDERR_INVALIDPARAMS;
    uint32_t w, h, bpp;
    // A mode chosen by the program hides the real desktop mode until host_dd_restore_display_mode
    // clears mode_set.
    if (dd->mode_set) {
        w = dd->mode_width;
        h = dd->mode_height;
        bpp = dd->mode_bpp;
    } else {
        host_desktop_mode(&w, &h, &bpp);
    }
    mode_desc(w, h, bpp, desc);
    return HOST_DD_OK;
}

// Each size is offered at each depth, which makes eight modes. Enumeration and mode_known both
// read these tables, so a new entry is listed and accepted at the same time.
static const uint32_t MODE_SIZES[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}};
static const uint32_t MODE_BPPS[] = {16, 32};

static bool mode_known(uint32_t width, uint32_t height, uint32_t bpp) {
    for (auto &size : MODE_SIZES)
        for (uint32_t b : MODE_BPPS)
            if (size[0] == width && size[1] == height && b == bpp) return true;
    return false;
}

// Modes come in table order, with 16 bits before 32 for each size. The filter compares width and
// height only where its flags mark them valid, so one for 640 by 480 leads to two callbacks.
uint32_t host_dd_enum_display_modes(host_ddraw *dd, uint32_t flags, const host_surface_desc *filter,
                                    void *context, host_dd_enum_mode_proc proc) {
    if (!host_is_kind(dd, HOST_OBJ_DDRAW) || !proc) return HOST_DDERR_INVALIDPARAMS;
    for (auto &size : MODE_SIZES)
        for (uint32_t bpp : MODE_BPPS) {
            if (filter && (filter->flags & HOST_DDSD_WIDTH) && filter->width != size[0]) continue;
            if (filter && (filter->flags & HOST_DDSD_HEIGHT) && filter->height != size[1]) continue;
            host_surface_desc desc;
            mode_desc(size[0], size[1], bpp, &desc);
            // A zero from the callback means that it has seen enough, which counts as success.
            if (!proc(&desc, context)) return HOST_DD_OK;
        }
    return HOST_DD_OK;
}

uint32_t host_dd_get_available_vid_mem(host_ddraw *dd, const host_ddscaps *caps, uint32_t *total,
                                       uint32_t *free_bytes) {
    guard lock(host_display().lock);
    if (!host_is_kind(dd, HOST_OBJ_DDRAW)) return HOST_DDERR_INVALIDPARAMS;
    host_ddcaps c;
    // The hardware record is needed here, since the emulated one leaves both memory figures at
    // zero.
    fill_caps(&c, 1);
    if (total) *total = c.video_memory_total;
    if (free_bytes) *free_bytes = c.video_memory_free;
    return HOST_DD_OK;
}

uint32_t host_dd_set_cooperative_level(host_ddraw *dd, host_window window, uint32_t flags) {
    guard lock(host_display().lock);
    if (!host_is_kind(dd, HOST_OBJ_DDRAW)) return HOST_DDERR_INVALIDPARAMS;
    // The missing window is tested first, so an exclusive request with neither window nor
    // HOST_DDSCL_FULLSCREEN gets HOST_DDERR_NOHWND.
    if ((flags & HOST_DDSCL_EXCLUSIVE) && !window) return HOST_DDERR_NOHWND;
    if ((flags & HOST_DDSCL_EXCLUSIVE) && !(flags & HOST_DDSCL_FULLSCREEN))
        return HOST_DDERR_INVALIDPARAMS;
    dd->coop_flags = flags;
    // A null window keeps the one set earlier, so a later change of flags alone does not lose it.
    if (window) dd->window = window;
    return HOST_DD_OK;
}

uint32_t host_dd_set_display_mode(host_ddraw *dd, uint32_t width, uint32_t height, uint32_t bpp) {
    guard lock(host_display().lock);
    if (!host_is_kind(dd, HOST_OBJ_DDRAW)) return HOST_DDERR_INVALIDPARAMS;
    // The mode must match the tables exactly. A refusal comes before the first write, so the
    // former mode stays in force.
    if (!mode_known(width, height, bpp)) return HOST_DDERR_INVALIDMODE;
    dd->mode_set = 1;
    dd->mode_width = width;
    dd->mode_height = height;
    dd->mode_bpp = bpp;
    // The window stands for the screen: it takes the mode's size.
    auto *sdl = dd->window ? static_cast<SDL_Window *>(host_window_sdl(dd->window)) : nullptr;
    if (sdl) {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl, &w, &h);
        // The size is compared first so that setting the same mode again does not ask SDL for a
        // resize.
        if (uint32_t(w) != width || uint32_t(h) != height)
            SDL_SetWindowSize(sdl, int(width), int(height));
    }
    return HOST_DD_OK;
}

uint32_t host_dd_restore_display_mode(host_ddraw *dd) {
    guard lock(host_display().lock);
    if (!host_is_kind(dd, HOST_OBJ_DDRAW)) return HOST_DDERR_INVALIDPARAMS;
    // The old width, height and depth stay in the object but are not read while mode_set is 0. The
    // window keeps its present size.
    dd->mode_set = 0;
    return HOST_DD_OK;
}

// Nothing is flipped: the call just checks the object and reports success.
uint32_t host_dd_flip_to_gdi_surface(host_ddraw *dd) {
    return host_is_kind(dd, HOST_OBJ_DDRAW) ? HOST_DD_OK : HOST_DDERR_INVALIDPARAMS;
}

uint32_t host_dd_create_clipper(host_ddraw *dd, uint32_t flags, host_clipper **out) {
    guard lock(host_display().lock);
    if (!host_is_kind(dd, HOST_OBJ_DDRAW) || !out) return HOST_DDERR_INVALIDPARAMS;
    auto *clipper = new host_clipper();
    host_object_init(&clipper->obj, HOST_OBJ_CLIPPER);
    *out = clipper;
    return HOST_DD_OK;
}

// The window is stored as given, and null is accepted, which leaves the clipper without a window.
uint32_t host_clipper_set_window(host_clipper *clipper, uint32_t flags, host_window window) {
    guard lock(host_display().lock);
    if (!host_is_kind(clipper, HOST_OBJ_CLIPPER)) return HOST_DDERR_INVALIDPARAMS;
    clipper->window = window;
    return HOST_DD_OK;
}
