// Host display objects: DirectDraw, surfaces, clippers, palettes, and the Direct3D
// objects (device, viewports, materials, texture handles). Drawing is host_gl.cpp's.
#include "host/host_display.h"

#include <cstdlib>
#include <cstring>

#include "host/host_display_internal.h"
#include "host/host_exec.h"
#include "host/host_internal.h"

using guard = std::lock_guard<std::recursive_mutex>;

host_display_state &host_display(void) {
    static host_display_state *state = new host_display_state();
    return *state;
}

// --- objects ---------------------------------------------------------------------

static void object_init(host_object *obj, uint32_t kind) {
    obj->magic = HOST_OBJECT_MAGIC;
    obj->kind = kind;
    obj->refs = 1;
}

static host_object *as_object(void *p) {
    auto *obj = static_cast<host_object *>(p);
    if (!obj || obj->magic != HOST_OBJECT_MAGIC) return nullptr;
    return obj;
}

template <typename T> static bool is_kind(T *p, uint32_t kind) {
    return p && p->obj.magic == HOST_OBJECT_MAGIC && p->obj.kind == kind;
}

static void destroy_object(host_object *obj);

uint32_t host_add_ref(void *object) {
    guard lock(host_display().lock);
    host_object *obj = as_object(object);
    if (!obj) return 0;
    return uint32_t(++obj->refs);
}

uint32_t host_release(void *object) {
    guard lock(host_display().lock);
    host_object *obj = as_object(object);
    if (!obj) return 0;
    if (--obj->refs > 0) return uint32_t(obj->refs);
    destroy_object(obj);
    return 0;
}

// --- pixel formats ---------------------------------------------------------------

int host_format_bytes(const host_ddpixelformat *format) {
    if (format->flags & HOST_DDPF_PALETTEINDEXED8) return 1;
    uint32_t bits = format->rgb_bit_count;
    if (bits == 8 || bits == 16 || bits == 32) return int(bits / 8);
    return 0;
}

static host_ddpixelformat format_rgb(uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                                     uint32_t a) {
    host_ddpixelformat f{};
    f.size = 32;
    f.flags = HOST_DDPF_RGB | (a ? uint32_t(HOST_DDPF_ALPHAPIXELS) : 0u);
    f.rgb_bit_count = bits;
    f.r_mask = r;
    f.g_mask = g;
    f.b_mask = b;
    f.a_mask = a;
    return f;
}

static host_ddpixelformat format_display(uint32_t bpp) {
    if (bpp == 32) return format_rgb(32, 0xFF0000, 0xFF00, 0xFF, 0);
    return format_rgb(16, 0xF800, 0x07E0, 0x001F, 0);
}

static host_ddpixelformat format_palette8(void) {
    host_ddpixelformat f{};
    f.size = 32;
    f.flags = HOST_DDPF_RGB | HOST_DDPF_PALETTEINDEXED8;
    f.rgb_bit_count = 8;
    return f;
}

// The formats a texture surface may take: the device offers exactly these.
static const host_ddpixelformat *texture_formats(int *count) {
    static const host_ddpixelformat formats[] = {
        format_palette8(),
        format_rgb(16, 0xF800, 0x07E0, 0x001F, 0),
        format_rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
        format_rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
        format_rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u),
    };
    *count = int(sizeof formats / sizeof formats[0]);
    return formats;
}

static bool format_equal(const host_ddpixelformat *a, const host_ddpixelformat *b) {
    uint32_t pal = HOST_DDPF_PALETTEINDEXED8;
    if ((a->flags & pal) != (b->flags & pal)) return false;
    if (a->flags & pal) return true;
    return a->rgb_bit_count == b->rgb_bit_count && a->r_mask == b->r_mask &&
           a->g_mask == b->g_mask && a->b_mask == b->b_mask && a->a_mask == b->a_mask;
}

static bool texture_format_known(const host_ddpixelformat *format) {
    int count = 0;
    const host_ddpixelformat *formats = texture_formats(&count);
    for (int i = 0; i < count; i++)
        if (format_equal(format, &formats[i])) return true;
    return false;
}

// --- DirectDraw ------------------------------------------------------------------

static const uint32_t VIDEO_MEMORY_TOTAL = 16u * 1024u * 1024u;

static void desktop_mode(uint32_t *width, uint32_t *height, uint32_t *bpp) {
    int w = 640, h = 480, b = 16;
    host_desktop_info(&w, &h, &b);
    *width = uint32_t(w);
    *height = uint32_t(h);
    *bpp = b == 32 ? 32 : 16;
}

uint32_t host_dd_enumerate(host_dd_enum_driver_proc proc, void *context) {
    if (!proc) return HOST_DDERR_INVALIDPARAMS;
    // Only the primary display driver exists here.
    proc(nullptr, "Primary display driver", "display", context);
    return HOST_DD_OK;
}

uint32_t host_dd_create(const host_guid *guid, host_ddraw **out) {
    if (!out) return HOST_DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (guid) {
        for (uint8_t b : guid->bytes)
            if (b) return HOST_DDERR_INVALIDDIRECTDRAWGUID;
    }
    host_display_state &d = host_display();
    guard lock(d.lock);
    if (!host_sdl_video_init()) return HOST_DDERR_GENERIC;
    auto *dd = new host_ddraw();
    object_init(&dd->obj, HOST_OBJ_DDRAW);
    d.ddraw_count++;
    *out = dd;
    return HOST_DD_OK;
}

uint32_t host_dd_query_dd2(host_ddraw *dd, host_ddraw **out) {
    if (!is_kind(dd, HOST_OBJ_DDRAW) || !out) return HOST_DDERR_INVALIDPARAMS;
    host_add_ref(dd);
    *out = dd;
    return HOST_DD_OK;
}

static void fill_caps(host_ddcaps *caps, int hardware) {
    host_display_state &d = host_display();
    memset(caps, 0, sizeof *caps);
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
        int64_t free_bytes = int64_t(VIDEO_MEMORY_TOTAL) - d.video_used;
        caps->video_memory_free = uint32_t(free_bytes > 0 ? free_bytes : 0);
    }
}

uint32_t host_dd_get_caps(host_ddraw *dd, host_ddcaps *hw, host_ddcaps *emu) {
    guard lock(host_display().lock);
    if (!is_kind(dd, HOST_OBJ_DDRAW) || (!hw && !emu)) return HOST_DDERR_INVALIDPARAMS;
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
    desc->pitch = int32_t(width * (bpp / 8));
    desc->pixel_format = format_display(bpp);
}

uint32_t host_dd_get_display_mode(host_ddraw *dd, host_surface_desc *desc) {
    guard lock(host_display().lock);
    if (!is_kind(dd, HOST_OBJ_DDRAW) || !desc) return HOST_DDERR_INVALIDPARAMS;
    uint32_t w, h, bpp;
    if (dd->mode_set) {
        w = dd->mode_width;
        h = dd->mode_height;
        bpp = dd->mode_bpp;
    } else {
        desktop_mode(&w, &h, &bpp);
    }
    mode_desc(w, h, bpp, desc);
    return HOST_DD_OK;
}

static const uint32_t MODE_SIZES[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}};
static const uint32_t MODE_BPPS[] = {16, 32};

static bool mode_known(uint32_t width, uint32_t height, uint32_t bpp) {
    for (auto &size : MODE_SIZES)
        for (uint32_t b : MODE_BPPS)
            if (size[0] == width && size[1] == height && b == bpp) return true;
    return false;
}

uint32_t host_dd_enum_display_modes(host_ddraw *dd, uint32_t flags, const host_surface_desc *filter,
                                    void *context, host_dd_enum_mode_proc proc) {
    if (!is_kind(dd, HOST_OBJ_DDRAW) || !proc) return HOST_DDERR_INVALIDPARAMS;
    for (auto &size : MODE_SIZES)
        for (uint32_t bpp : MODE_BPPS) {
            if (filter && (filter->flags & HOST_DDSD_WIDTH) && filter->width != size[0]) continue;
            if (filter && (filter->flags & HOST_DDSD_HEIGHT) && filter->height != size[1]) continue;
            host_surface_desc desc;
            mode_desc(size[0], size[1], bpp, &desc);
            if (!proc(&desc, context)) return HOST_DD_OK;
        }
    return HOST_DD_OK;
}

uint32_t host_dd_get_available_vid_mem(host_ddraw *dd, const host_ddscaps *caps, uint32_t *total,
                                       uint32_t *free_bytes) {
    guard lock(host_display().lock);
    if (!is_kind(dd, HOST_OBJ_DDRAW)) return HOST_DDERR_INVALIDPARAMS;
    host_ddcaps c;
    fill_caps(&c, 1);
    if (total) *total = c.video_memory_total;
    if (free_bytes) *free_bytes = c.video_memory_free;
    return HOST_DD_OK;
}

uint32_t host_dd_set_cooperative_level(host_ddraw *dd, host_window window, uint32_t flags) {
    guard lock(host_display().lock);
    if (!is_kind(dd, HOST_OBJ_DDRAW)) return HOST_DDERR_INVALIDPARAMS;
    if ((flags & HOST_DDSCL_EXCLUSIVE) && !window) return HOST_DDERR_NOHWND;
    if ((flags & HOST_DDSCL_EXCLUSIVE) && !(flags & HOST_DDSCL_FULLSCREEN))
        return HOST_DDERR_INVALIDPARAMS;
    dd->coop_flags = flags;
    if (window) dd->window = window;
    return HOST_DD_OK;
}

uint32_t host_dd_set_display_mode(host_ddraw *dd, uint32_t width, uint32_t height, uint32_t bpp) {
    guard lock(host_display().lock);
    if (!is_kind(dd, HOST_OBJ_DDRAW)) return HOST_DDERR_INVALIDPARAMS;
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
        if (uint32_t(w) != width || uint32_t(h) != height)
            SDL_SetWindowSize(sdl, int(width), int(height));
    }
    return HOST_DD_OK;
}

uint32_t host_dd_restore_display_mode(host_ddraw *dd) {
    guard lock(host_display().lock);
    if (!is_kind(dd, HOST_OBJ_DDRAW)) return HOST_DDERR_INVALIDPARAMS;
    dd->mode_set = 0;
    return HOST_DD_OK;
}

uint32_t host_dd_flip_to_gdi_surface(host_ddraw *dd) {
    return is_kind(dd, HOST_OBJ_DDRAW) ? HOST_DD_OK : HOST_DDERR_INVALIDPARAMS;
}

uint32_t host_dd_create_clipper(host_ddraw *dd, uint32_t flags, host_clipper **out) {
    guard lock(host_display().lock);
    if (!is_kind(dd, HOST_OBJ_DDRAW) || !out) return HOST_DDERR_INVALIDPARAMS;
    auto *clipper = new host_clipper();
    object_init(&clipper->obj, HOST_OBJ_CLIPPER);
    *out = clipper;
    return HOST_DD_OK;
}

uint32_t host_clipper_set_window(host_clipper *clipper, uint32_t flags, host_window window) {
    guard lock(host_display().lock);
    if (!is_kind(clipper, HOST_OBJ_CLIPPER)) return HOST_DDERR_INVALIDPARAMS;
    clipper->window = window;
    return HOST_DD_OK;
}

// --- palettes --------------------------------------------------------------------

uint32_t host_dd_create_palette(host_ddraw *dd, uint32_t flags, const host_palette_entry *entries,
                                host_palette **out) {
    guard lock(host_display().lock);
    if (!is_kind(dd, HOST_OBJ_DDRAW) || !out) return HOST_DDERR_INVALIDPARAMS;
    *out = nullptr;
    int size = 0;
    if (flags & HOST_DDPCAPS_8BIT)
        size = 256;
    else if (flags & HOST_DDPCAPS_4BIT)
        size = 16;
    else if (flags & HOST_DDPCAPS_2BIT)
        size = 4;
    else if (flags & HOST_DDPCAPS_1BIT)
        size = 2;
    if (!size) return HOST_DDERR_INVALIDPARAMS;
    auto *palette = new host_palette();
    object_init(&palette->obj, HOST_OBJ_PALETTE);
    palette->caps = flags;
    palette->size = size;
    if (entries) memcpy(palette->entries, entries, sizeof(host_palette_entry) * size_t(size));
    palette->dirty = 1;
    *out = palette;
    return HOST_DD_OK;
}

uint32_t host_palette_set_entries(host_palette *palette, uint32_t flags, uint32_t start,
                                  uint32_t count, const host_palette_entry *entries) {
    guard lock(host_display().lock);
    if (!is_kind(palette, HOST_OBJ_PALETTE) || !entries || start >= uint32_t(palette->size) ||
        count > uint32_t(palette->size) - start)
        return HOST_DDERR_INVALIDPARAMS;
    memcpy(palette->entries + start, entries, sizeof(host_palette_entry) * count);
    palette->dirty = 1;
    return HOST_DD_OK;
}

uint32_t host_palette_get_entries(host_palette *palette, uint32_t flags, uint32_t start,
                                  uint32_t count, host_palette_entry *entries) {
    guard lock(host_display().lock);
    if (!is_kind(palette, HOST_OBJ_PALETTE) || !entries || start >= uint32_t(palette->size) ||
        count > uint32_t(palette->size) - start)
        return HOST_DDERR_INVALIDPARAMS;
    memcpy(entries, palette->entries + start, sizeof(host_palette_entry) * count);
    return HOST_DD_OK;
}

// --- surfaces --------------------------------------------------------------------

static const int32_t SURFACE_MAX = 4096;

static host_surface *surface_new(host_ddraw *dd, uint32_t caps, int32_t width, int32_t height,
                                 const host_ddpixelformat *format) {
    int bytes = host_format_bytes(format);
    if (format->flags & HOST_DDPF_ZBUFFER) bytes = 4;
    if (bytes <= 0 || width < 1 || height < 1 || width > SURFACE_MAX || height > SURFACE_MAX)
        return nullptr;
    int32_t pitch = (width * bytes + 3) & ~3;
    auto *memory = static_cast<uint8_t *>(calloc(size_t(pitch) * size_t(height), 1));
    if (!memory) return nullptr;
    auto *s = new host_surface();
    object_init(&s->obj, HOST_OBJ_SURFACE);
    s->dd = dd;
    s->caps = caps;
    s->width = width;
    s->height = height;
    s->pitch = pitch;
    s->bytes_per_pixel = bytes;
    s->format = *format;
    s->memory = memory;
    s->cpu_dirty = 0;
    if (caps & HOST_DDSCAPS_VIDEOMEMORY) {
        s->video_bytes = pitch * height;
        host_display().video_used += s->video_bytes;
    }
    return s;
}

static void surface_free(host_surface *s) {
    host_display_state &d = host_display();
    hgl_release_surface(s);
    if (s->handle && s->handle <= d.textures.size()) d.textures[s->handle - 1] = nullptr;
    d.video_used -= s->video_bytes;
    if (s->palette) host_release(s->palette);
    if (s->clipper) host_release(s->clipper);
    if (s->zbuffer) host_release(s->zbuffer);
    free(s->memory);
    s->obj.magic = 0;
    delete s;
}

static int ensure_context(host_ddraw *dd) {
    host_display_state &d = host_display();
    if (d.gl_ready) return 1;
    if (!dd->window) return 0;
    auto *sdl = static_cast<SDL_Window *>(host_window_sdl(dd->window));
    if (!sdl) return 0;
    return hgl_create_context(sdl);
}

static int32_t client_size(host_ddraw *dd, int32_t *height) {
    int w = 0, h = 0;
    auto *sdl = dd->window ? static_cast<SDL_Window *>(host_window_sdl(dd->window)) : nullptr;
    if (sdl) SDL_GetWindowSize(sdl, &w, &h);
    if (w < 1 || h < 1) {
        w = 640;
        h = 480;
    }
    *height = h;
    return w;
}

static uint32_t create_primary(host_ddraw *dd, const host_surface_desc *desc, host_surface **out) {
    if (!dd->window) return HOST_DDERR_NOHWND;
    int32_t width, height;
    uint32_t bpp;
    int exclusive = (dd->coop_flags & HOST_DDSCL_EXCLUSIVE) != 0;
    if (exclusive) {
        uint32_t w, h;
        if (dd->mode_set) {
            w = dd->mode_width;
            h = dd->mode_height;
            bpp = dd->mode_bpp;
        } else {
            desktop_mode(&w, &h, &bpp);
        }
        width = int32_t(w);
        height = int32_t(h);
    } else {
        // In a window the primary surface is the window's client area.
        uint32_t w, h;
        desktop_mode(&w, &h, &bpp);
        width = client_size(dd, &height);
    }
    uint32_t backs = 0;
    if (desc->flags & HOST_DDSD_BACKBUFFERCOUNT) {
        if (!exclusive || !(desc->caps.caps & HOST_DDSCAPS_FLIP) ||
            !(desc->caps.caps & HOST_DDSCAPS_COMPLEX))
            return HOST_DDERR_INVALIDCAPS;
        backs = desc->back_buffer_count;
        if (backs < 1 || backs > 2) return HOST_DDERR_INVALIDPARAMS;
    }
    if (!ensure_context(dd)) return HOST_DDERR_GENERIC;
    host_ddpixelformat format = format_display(bpp);
    uint32_t mem = desc->caps.caps & (HOST_DDSCAPS_SYSTEMMEMORY | HOST_DDSCAPS_VIDEOMEMORY);
    if (!mem) mem = HOST_DDSCAPS_VIDEOMEMORY;
    uint32_t front_caps = HOST_DDSCAPS_PRIMARYSURFACE | HOST_DDSCAPS_VISIBLE | mem |
                          (desc->caps.caps & HOST_DDSCAPS_3DDEVICE);
    if (backs) front_caps |= HOST_DDSCAPS_FRONTBUFFER | HOST_DDSCAPS_FLIP | HOST_DDSCAPS_COMPLEX;
    host_surface *front = surface_new(dd, front_caps, width, height, &format);
    if (!front) return HOST_DDERR_OUTOFMEMORY;
    front->gl_target = 1;
    host_surface *last = front;
    for (uint32_t i = 0; i < backs; i++) {
        uint32_t caps = (front_caps & ~(HOST_DDSCAPS_PRIMARYSURFACE | HOST_DDSCAPS_VISIBLE |
                                        HOST_DDSCAPS_FRONTBUFFER)) |
                        (i == 0 ? uint32_t(HOST_DDSCAPS_BACKBUFFER) : 0u);
        host_surface *back = surface_new(dd, caps, width, height, &format);
        if (!back) {
            for (host_surface *s = front; s;) {
                host_surface *next = s->chain_next;
                surface_free(s);
                s = next;
            }
            return HOST_DDERR_OUTOFMEMORY;
        }
        back->gl_target = 1;
        back->chain_root = front;
        last->chain_next = back;
        last = back;
    }
    *out = front;
    return HOST_DD_OK;
}

uint32_t host_dd_create_surface(host_ddraw *dd, const host_surface_desc *desc, host_surface **out) {
    guard lock(host_display().lock);
    if (!is_kind(dd, HOST_OBJ_DDRAW) || !desc || !out) return HOST_DDERR_INVALIDPARAMS;
    *out = nullptr;
    uint32_t caps = (desc->flags & HOST_DDSD_CAPS) ? desc->caps.caps : 0;
    if (caps & HOST_DDSCAPS_PRIMARYSURFACE) return create_primary(dd, desc, out);
    if (!(desc->flags & HOST_DDSD_WIDTH) || !(desc->flags & HOST_DDSD_HEIGHT))
        return HOST_DDERR_INVALIDPARAMS;
    int32_t width = int32_t(desc->width), height = int32_t(desc->height);
    if (width < 1 || height < 1 || width > SURFACE_MAX || height > SURFACE_MAX)
        return HOST_DDERR_INVALIDPARAMS;
    if (!(caps & (HOST_DDSCAPS_SYSTEMMEMORY | HOST_DDSCAPS_VIDEOMEMORY)))
        caps |= HOST_DDSCAPS_VIDEOMEMORY;
    host_surface *s = nullptr;
    if (caps & HOST_DDSCAPS_ZBUFFER) {
        uint32_t bits = (desc->flags & HOST_DDSD_ZBUFFERBITDEPTH) ? desc->zbuffer_bit_depth : 16;
        if (bits != 16 && bits != 24 && bits != 32) return HOST_DDERR_INVALIDPIXELFORMAT;
        host_ddpixelformat format{};
        format.size = 32;
        format.flags = HOST_DDPF_ZBUFFER;
        format.rgb_bit_count = bits;
        s = surface_new(dd, caps, width, height, &format);
        if (s) s->zbits = bits;
    } else {
        host_surface_desc mode;
        host_dd_get_display_mode(dd, &mode);
        host_ddpixelformat format = mode.pixel_format;
        if (desc->flags & HOST_DDSD_PIXELFORMAT) format = desc->pixel_format;
        if (caps & HOST_DDSCAPS_TEXTURE) {
            if (!texture_format_known(&format)) return HOST_DDERR_INVALIDPIXELFORMAT;
        } else if (caps & HOST_DDSCAPS_3DDEVICE) {
            if (!format_equal(&format, &mode.pixel_format)) return HOST_DDERR_INVALIDPIXELFORMAT;
        } else if (host_format_bytes(&format) <= 0) {
            return HOST_DDERR_INVALIDPIXELFORMAT;
        }
        s = surface_new(dd, caps, width, height, &format);
        if (s && (caps & HOST_DDSCAPS_3DDEVICE)) {
            if (!ensure_context(dd)) {
                surface_free(s);
                return HOST_DDERR_GENERIC;
            }
            s->gl_target = 1;
        }
    }
    if (!s) return HOST_DDERR_OUTOFMEMORY;
    if (desc->flags & HOST_DDSD_CKSRCBLT) {
        s->has_src_key = 1;
        s->src_key = desc->ck_src_blt;
    }
    *out = s;
    return HOST_DD_OK;
}

static host_surface *surface_of(host_surface *s) {
    return is_kind(s, HOST_OBJ_SURFACE) ? s : nullptr;
}

uint32_t host_surface_get_desc(host_surface *surface, host_surface_desc *desc) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    if (!s || !desc) return HOST_DDERR_INVALIDPARAMS;
    memset(desc, 0, sizeof *desc);
    desc->size = 108;
    desc->flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PITCH |
                  HOST_DDSD_PIXELFORMAT;
    desc->width = uint32_t(s->width);
    desc->height = uint32_t(s->height);
    desc->pitch = s->pitch;
    desc->pixel_format = s->format;
    desc->caps.caps = s->caps;
    if (s->zbits) {
        desc->flags |= HOST_DDSD_ZBUFFERBITDEPTH;
        desc->zbuffer_bit_depth = s->zbits;
    }
    if (s->chain_next && !s->chain_root) {
        uint32_t n = 0;
        for (host_surface *b = s->chain_next; b; b = b->chain_next)
            n++;
        desc->flags |= HOST_DDSD_BACKBUFFERCOUNT;
        desc->back_buffer_count = n;
    }
    if (s->has_src_key) {
        desc->flags |= HOST_DDSD_CKSRCBLT;
        desc->ck_src_blt = s->src_key;
    }
    if (s->locked) {
        desc->flags |= HOST_DDSD_LPSURFACE;
        desc->surface = s->memory;
    }
    return HOST_DD_OK;
}

uint32_t host_surface_get_caps(host_surface *surface, host_ddscaps *caps) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    if (!s || !caps) return HOST_DDERR_INVALIDPARAMS;
    caps->caps = s->caps;
    return HOST_DD_OK;
}

uint32_t host_surface_lock(host_surface *surface, const host_rect *rect, host_surface_desc *desc,
                           uint32_t flags) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    if (!s || !desc) return HOST_DDERR_INVALIDPARAMS;
    if (s->zbits) return HOST_DDERR_UNSUPPORTED;
    if (rect && (rect->left < 0 || rect->top < 0 || rect->right > s->width ||
                 rect->bottom > s->height || rect->left > rect->right || rect->top > rect->bottom))
        return HOST_DDERR_INVALIDRECT;
    if (s->locked) return HOST_DDERR_SURFACEBUSY;
    if (s->gl_target && s->gpu_newer) {
        if (!hgl_on_thread() || !hgl_target_read(s)) return HOST_DDERR_GENERIC;
    }
    s->locked = 1;
    host_surface_get_desc(s, desc);
    uint8_t *pixels = s->memory;
    if (rect)
        pixels +=
            size_t(rect->top) * size_t(s->pitch) + size_t(rect->left) * size_t(s->bytes_per_pixel);
    desc->surface = pixels;
    return HOST_DD_OK;
}

uint32_t host_surface_unlock(host_surface *surface, void *pixels) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    if (!s) return HOST_DDERR_INVALIDPARAMS;
    if (!s->locked) return HOST_DDERR_NOTLOCKED;
    s->locked = 0;
    // Whatever the caller wrote reaches OpenGL before the surface is next drawn or shown.
    s->cpu_dirty = 1;
    s->gpu_newer = 0;
    if (s->gl_target && (s->caps & HOST_DDSCAPS_PRIMARYSURFACE) && hgl_on_thread()) hgl_present(s);
    return HOST_DD_OK;
}

uint32_t host_surface_is_lost(host_surface *surface) {
    return surface_of(surface) ? HOST_DD_OK : HOST_DDERR_INVALIDPARAMS;
}

uint32_t host_surface_restore(host_surface *surface) {
    return surface_of(surface) ? HOST_DD_OK : HOST_DDERR_INVALIDPARAMS;
}

// Flipping moves each buffer's pixels one place towards the front.
static void swap_pixels(host_surface *a, host_surface *b) {
    std::swap(a->memory, b->memory);
    std::swap(a->gl_color, b->gl_color);
    std::swap(a->gpu_newer, b->gpu_newer);
    int dirty = a->cpu_dirty;
    a->cpu_dirty = int(b->cpu_dirty);
    b->cpu_dirty = dirty;
}

uint32_t host_surface_flip(host_surface *surface, host_surface *target, uint32_t flags) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    if (!s || s->chain_root || !s->chain_next) return HOST_DDERR_NOTFLIPPABLE;
    if (s->locked) return HOST_DDERR_SURFACEBUSY;
    if (!hgl_on_thread()) return HOST_DDERR_GENERIC;
    for (host_surface *b = s->chain_next; b; b = b->chain_next)
        if (b->locked) return HOST_DDERR_SURFACEBUSY;
    for (host_surface *b = s->chain_next; b; b = b->chain_next)
        swap_pixels(s, b);
    hgl_chain_reattach(s);
    return hgl_present(s) ? HOST_DD_OK : HOST_DDERR_GENERIC;
}

static bool rect_valid(const host_rect &r, const host_surface *s) {
    return r.left >= 0 && r.top >= 0 && r.right <= s->width && r.bottom <= s->height &&
           r.left < r.right && r.top < r.bottom;
}

// A blit onto the primary surface of a window is placed by screen position; the window
// stands for the screen, so a rectangle at the client area's screen position maps to its
// origin, and any other rectangle is taken as relative to the client area.
static host_rect primary_rect(host_surface *dest, const host_rect &r) {
    if (!(dest->caps & HOST_DDSCAPS_PRIMARYSURFACE) || !dest->clipper || !dest->clipper->window)
        return r;
    auto *sdl = static_cast<SDL_Window *>(host_window_sdl(dest->clipper->window));
    int x = 0, y = 0;
    if (sdl) SDL_GetWindowPosition(sdl, &x, &y);
    host_rect out = r;
    if (r.left >= x && r.top >= y && r.right - x <= dest->width && r.bottom - y <= dest->height) {
        out.left -= x;
        out.right -= x;
        out.top -= y;
        out.bottom -= y;
    } else {
        out.right -= out.left;
        out.bottom -= out.top;
        out.left = 0;
        out.top = 0;
    }
    return out;
}

static uint32_t pixel_at(const host_surface *s, int x, int y) {
    const uint8_t *p =
        s->memory + size_t(y) * size_t(s->pitch) + size_t(x) * size_t(s->bytes_per_pixel);
    switch (s->bytes_per_pixel) {
    case 1:
        return p[0];
    case 2:
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    default:
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
}

static void put_pixel(host_surface *s, int x, int y, uint32_t v) {
    uint8_t *p = s->memory + size_t(y) * size_t(s->pitch) + size_t(x) * size_t(s->bytes_per_pixel);
    for (int i = 0; i < s->bytes_per_pixel; i++)
        p[i] = uint8_t(v >> (8 * i));
}

uint32_t host_surface_blt(host_surface *dest, const host_rect *dest_rect, host_surface *src,
                          const host_rect *src_rect, uint32_t flags, const host_blt_fx *fx) {
    guard lock(host_display().lock);
    host_surface *d = surface_of(dest);
    if (!d || d->zbits) return HOST_DDERR_INVALIDPARAMS;
    if (d->locked) return HOST_DDERR_SURFACEBUSY;
    host_rect dr = dest_rect ? primary_rect(d, *dest_rect) : host_rect{0, 0, d->width, d->height};
    // Clip the destination to the surface, as a clipper would.
    host_rect clipped = dr;
    if (clipped.left < 0) clipped.left = 0;
    if (clipped.top < 0) clipped.top = 0;
    if (clipped.right > d->width) clipped.right = d->width;
    if (clipped.bottom > d->height) clipped.bottom = d->height;
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return HOST_DD_OK;

    if (flags & HOST_DDBLT_COLORFILL) {
        if (!fx) return HOST_DDERR_INVALIDPARAMS;
        if (d->gl_target) {
            if (!hgl_on_thread() || !hgl_fill(d, &clipped, fx->fill_color))
                return HOST_DDERR_GENERIC;
        } else {
            for (int y = clipped.top; y < clipped.bottom; y++)
                for (int x = clipped.left; x < clipped.right; x++)
                    put_pixel(d, x, y, fx->fill_color);
            d->cpu_dirty = 1;
        }
        if ((d->caps & HOST_DDSCAPS_PRIMARYSURFACE) && d->gl_target) hgl_present(d);
        return HOST_DD_OK;
    }

    host_surface *s = surface_of(src);
    if (!s || s->zbits) return HOST_DDERR_INVALIDPARAMS;
    if (s->locked) return HOST_DDERR_SURFACEBUSY;
    host_rect sr = src_rect ? *src_rect : host_rect{0, 0, s->width, s->height};
    if (!rect_valid(sr, s) || dr.left >= dr.right || dr.top >= dr.bottom)
        return HOST_DDERR_INVALIDRECT;
    int key = (flags & HOST_DDBLT_KEYSRC) != 0;
    if (key && !s->has_src_key) return HOST_DDERR_INVALIDPARAMS;
    // The source rectangle shrinks with the destination's clipping.
    double scale_x = double(sr.right - sr.left) / double(dr.right - dr.left);
    double scale_y = double(sr.bottom - sr.top) / double(dr.bottom - dr.top);
    host_rect sc = sr;
    sc.left = sr.left + int(double(clipped.left - dr.left) * scale_x);
    sc.top = sr.top + int(double(clipped.top - dr.top) * scale_y);
    sc.right = sr.left + int(double(clipped.right - dr.left) * scale_x + 0.5);
    sc.bottom = sr.top + int(double(clipped.bottom - dr.top) * scale_y + 0.5);
    if (sc.right <= sc.left) sc.right = sc.left + 1;
    if (sc.bottom <= sc.top) sc.bottom = sc.top + 1;

    if (d->gl_target) {
        if (!hgl_on_thread() || !hgl_blit(d, &clipped, s, &sc, key, &s->src_key))
            return HOST_DDERR_GENERIC;
        if (d->caps & HOST_DDSCAPS_PRIMARYSURFACE) hgl_present(d);
        return HOST_DD_OK;
    }
    if (!format_equal(&d->format, &s->format)) return HOST_DDERR_INVALIDPIXELFORMAT;
    if (s->gl_target && s->gpu_newer) {
        if (!hgl_on_thread() || !hgl_target_read(s)) return HOST_DDERR_GENERIC;
    }
    int dw = clipped.right - clipped.left, dh = clipped.bottom - clipped.top;
    int sw = sc.right - sc.left, shh = sc.bottom - sc.top;
    std::vector<uint32_t> row(static_cast<size_t>(dw));
    for (int y = 0; y < dh; y++) {
        int sy = sc.top + int(int64_t(y) * shh / dh);
        for (int x = 0; x < dw; x++)
            row[size_t(x)] = pixel_at(s, sc.left + int(int64_t(x) * sw / dw), sy);
        for (int x = 0; x < dw; x++) {
            uint32_t v = row[size_t(x)];
            if (key && v >= s->src_key.low && v <= s->src_key.high) continue;
            put_pixel(d, clipped.left + x, clipped.top + y, v);
        }
    }
    d->cpu_dirty = 1;
    return HOST_DD_OK;
}

uint32_t host_surface_get_attached(host_surface *surface, const host_ddscaps *caps,
                                   host_surface **out) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    if (!s || !caps || !out) return HOST_DDERR_INVALIDPARAMS;
    *out = nullptr;
    host_surface *found = nullptr;
    if ((caps->caps & HOST_DDSCAPS_ZBUFFER) && s->zbuffer)
        found = s->zbuffer;
    else if ((caps->caps & (HOST_DDSCAPS_BACKBUFFER | HOST_DDSCAPS_FLIP)) && s->chain_next)
        found = s->chain_next;
    if (!found) return HOST_DDERR_NOTFOUND;
    found->obj.refs++;
    *out = found;
    return HOST_DD_OK;
}

uint32_t host_surface_add_attached(host_surface *surface, host_surface *attach) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    host_surface *z = surface_of(attach);
    if (!s || !z || !z->zbits || s->zbits) return HOST_DDERR_INVALIDPARAMS;
    if (s->zbuffer) return HOST_DDERR_SURFACEALREADYATTACHED;
    if (z->width != s->width || z->height != s->height) return HOST_DDERR_INVALIDPARAMS;
    z->obj.refs++;
    s->zbuffer = z; // the framebuffer takes it at its next use
    return HOST_DD_OK;
}

uint32_t host_surface_set_color_key(host_surface *surface, uint32_t flags,
                                    const host_color_key *key) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    if (!s || !(flags & HOST_DDCKEY_SRCBLT)) return HOST_DDERR_INVALIDPARAMS;
    if (key) {
        s->has_src_key = 1;
        s->src_key = *key;
    } else {
        s->has_src_key = 0;
    }
    return HOST_DD_OK;
}

uint32_t host_surface_set_palette(host_surface *surface, host_palette *palette) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    if (!s || (palette && !is_kind(palette, HOST_OBJ_PALETTE))) return HOST_DDERR_INVALIDPARAMS;
    if (palette && !(s->format.flags & HOST_DDPF_PALETTEINDEXED8)) return HOST_DDERR_NOTPALETTIZED;
    if (palette) palette->obj.refs++;
    if (s->palette) host_release(s->palette);
    s->palette = palette;
    return HOST_DD_OK;
}

uint32_t host_surface_set_clipper(host_surface *surface, host_clipper *clipper) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    if (!s || (clipper && !is_kind(clipper, HOST_OBJ_CLIPPER))) return HOST_DDERR_INVALIDPARAMS;
    if (clipper) clipper->obj.refs++;
    if (s->clipper) host_release(s->clipper);
    s->clipper = clipper;
    return HOST_DD_OK;
}

uint32_t host_surface_query_texture(host_surface *surface, host_surface **out) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(surface);
    if (!s || !out || !(s->caps & HOST_DDSCAPS_TEXTURE)) return HOST_DDERR_INVALIDPARAMS;
    s->obj.refs++;
    *out = s;
    return HOST_DD_OK;
}

// --- textures --------------------------------------------------------------------

uint32_t host_texture_load(host_surface *dest, host_surface *src) {
    guard lock(host_display().lock);
    host_surface *d = surface_of(dest);
    host_surface *s = surface_of(src);
    if (!d || !s || !(d->caps & HOST_DDSCAPS_TEXTURE) || !(s->caps & HOST_DDSCAPS_TEXTURE))
        return HOST_DDERR_INVALIDPARAMS;
    if (d->width != s->width || d->height != s->height || !format_equal(&d->format, &s->format))
        return HOST_DDERR_INVALIDPIXELFORMAT;
    if (d->locked || s->locked) return HOST_DDERR_SURFACEBUSY;
    if (d != s) memcpy(d->memory, s->memory, size_t(s->pitch) * size_t(s->height));
    if (d->palette && s->palette && d->palette != s->palette) {
        memcpy(d->palette->entries, s->palette->entries, sizeof d->palette->entries);
        d->palette->dirty = 1;
    }
    d->cpu_dirty = 1;
    return HOST_DD_OK;
}

host_surface *host_texture_by_handle(uint32_t handle) {
    host_display_state &d = host_display();
    if (!handle || handle > d.textures.size()) return nullptr;
    return d.textures[handle - 1];
}

uint32_t host_texture_get_handle(host_surface *texture, host_d3d_device *device, uint32_t *handle) {
    host_display_state &d = host_display();
    guard lock(d.lock);
    host_surface *s = surface_of(texture);
    if (!s || !handle || !(s->caps & HOST_DDSCAPS_TEXTURE) || !is_kind(device, HOST_OBJ_DEVICE))
        return HOST_DDERR_INVALIDPARAMS;
    if (!s->handle) {
        d.textures.push_back(s);
        s->handle = uint32_t(d.textures.size());
    }
    *handle = s->handle;
    return HOST_DD_OK;
}

uint32_t host_texture_palette_changed(host_surface *texture, int32_t start, int32_t count) {
    guard lock(host_display().lock);
    host_surface *s = surface_of(texture);
    if (!s) return HOST_DDERR_INVALIDPARAMS;
    if (s->palette) s->palette->dirty = 1;
    return HOST_DD_OK;
}

// --- Direct3D --------------------------------------------------------------------

namespace {

struct device_info {
    host_guid guid;
    const char *description;
    const char *name;
    int hardware;
    uint32_t color_model;
};

const device_info DEVICES[] = {
    {{{0x48, 0x4d, 0x01, 0x00, 0x6d, 0x6f, 0x6e, 0x6f, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
       0x01}},
     "Mono software rasteriser",
     "Host mono software device",
     0,
     HOST_D3DCOLOR_MONO},
    {{{0x48, 0x4d, 0x02, 0x00, 0x72, 0x67, 0x62, 0x73, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
       0x02}},
     "RGB software rasteriser",
     "Host RGB software device",
     0,
     HOST_D3DCOLOR_RGB},
    {{{0x48, 0x4d, 0x03, 0x00, 0x68, 0x77, 0x67, 0x6c, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
       0x03}},
     "OpenGL hardware rasteriser",
     "Host hardware device",
     1,
     HOST_D3DCOLOR_RGB},
};
const int DEVICE_COUNT = int(sizeof DEVICES / sizeof DEVICES[0]);

void fill_prim_caps(host_d3d_prim_caps *c) {
    memset(c, 0, sizeof *c);
    c->size = 56;
    c->misc_caps = HOST_D3DPMISCCAPS_MASKZ | HOST_D3DPMISCCAPS_CULLNONE | HOST_D3DPMISCCAPS_CULLCW |
                   HOST_D3DPMISCCAPS_CULLCCW;
    c->raster_caps = HOST_D3DPRASTERCAPS_DITHER | HOST_D3DPRASTERCAPS_ZTEST |
                     HOST_D3DPRASTERCAPS_SUBPIXEL | HOST_D3DPRASTERCAPS_FOGVERTEX;
    c->z_cmp_caps = 0xFF;
    // Every comparison but "never": the alpha test compares against a reference.
    c->alpha_cmp_caps = 0xFE;
    c->src_blend_caps = 0x1FFF;
    c->dest_blend_caps = 0x3FF;
    c->shade_caps = HOST_D3DPSHADECAPS_COLORFLATRGB | HOST_D3DPSHADECAPS_COLORGOURAUDRGB |
                    HOST_D3DPSHADECAPS_SPECULARFLATRGB | HOST_D3DPSHADECAPS_SPECULARGOURAUDRGB |
                    HOST_D3DPSHADECAPS_ALPHAFLATBLEND | HOST_D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                    HOST_D3DPSHADECAPS_FOGFLAT | HOST_D3DPSHADECAPS_FOGGOURAUD;
    c->texture_caps = HOST_D3DPTEXTURECAPS_PERSPECTIVE | HOST_D3DPTEXTURECAPS_ALPHA |
                      HOST_D3DPTEXTURECAPS_TRANSPARENCY;
    c->texture_filter_caps = HOST_D3DPTFILTERCAPS_NEAREST | HOST_D3DPTFILTERCAPS_LINEAR;
    c->texture_blend_caps = HOST_D3DPTBLENDCAPS_DECAL | HOST_D3DPTBLENDCAPS_MODULATE |
                            HOST_D3DPTBLENDCAPS_DECALALPHA | HOST_D3DPTBLENDCAPS_MODULATEALPHA |
                            HOST_D3DPTBLENDCAPS_COPY | HOST_D3DPTBLENDCAPS_ADD;
    c->texture_address_caps = HOST_D3DPTADDRESSCAPS_WRAP | HOST_D3DPTADDRESSCAPS_MIRROR |
                              HOST_D3DPTADDRESSCAPS_CLAMP | HOST_D3DPTADDRESSCAPS_INDEPENDENTUV;
}

void fill_device_desc(host_d3d_device_desc *desc, uint32_t color_model) {
    memset(desc, 0, sizeof *desc);
    desc->size = 204;
    desc->flags = 0x7FF;
    desc->color_model = color_model;
    desc->dev_caps = HOST_D3DDEVCAPS_FLOATTLVERTEX | HOST_D3DDEVCAPS_EXECUTESYSTEMMEMORY |
                     HOST_D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | HOST_D3DDEVCAPS_TEXTURESYSTEMMEMORY |
                     HOST_D3DDEVCAPS_TEXTUREVIDEOMEMORY | HOST_D3DDEVCAPS_DRAWPRIMTLVERTEX |
                     HOST_D3DDEVCAPS_CANRENDERAFTERFLIP;
    desc->transform_caps.size = 8;
    desc->transform_caps.caps = HOST_D3DTRANSFORMCAPS_CLIP;
    desc->clipping = 1;
    desc->lighting_caps.size = 16;
    desc->lighting_caps.caps = HOST_D3DLIGHTCAPS_POINT | HOST_D3DLIGHTCAPS_SPOT |
                               HOST_D3DLIGHTCAPS_DIRECTIONAL | HOST_D3DLIGHTCAPS_PARALLELPOINT;
    desc->lighting_caps.lighting_model =
        color_model == HOST_D3DCOLOR_MONO ? HOST_D3DLIGHTINGMODEL_MONO : HOST_D3DLIGHTINGMODEL_RGB;
    desc->lighting_caps.num_lights = 8;
    fill_prim_caps(&desc->line_caps);
    fill_prim_caps(&desc->tri_caps);
    desc->device_render_bit_depth = HOST_DDBD_16 | HOST_DDBD_32;
    desc->device_zbuffer_bit_depth = HOST_DDBD_16 | HOST_DDBD_24 | HOST_DDBD_32;
    desc->max_buffer_size = 0;
    desc->max_vertex_count = 65535;
    desc->min_texture_width = desc->min_texture_height = 1;
    desc->max_texture_width = desc->max_texture_height = 2048;
}

void device_descs(int kind, host_d3d_device_desc *hw, host_d3d_device_desc *emu) {
    const device_info &info = DEVICES[kind];
    if (hw) {
        if (info.hardware) {
            fill_device_desc(hw, info.color_model);
        } else {
            memset(hw, 0, sizeof *hw);
            hw->size = 204;
        }
    }
    if (emu) {
        if (info.hardware) {
            memset(emu, 0, sizeof *emu);
            emu->size = 204;
        } else {
            fill_device_desc(emu, info.color_model);
        }
    }
}

int device_kind_of(const host_guid *guid) {
    if (!guid) return -1;
    for (int i = 0; i < DEVICE_COUNT; i++)
        if (memcmp(guid->bytes, DEVICES[i].guid.bytes, 16) == 0) return i;
    return -1;
}

void matrix_identity(float_matrix *m) {
    memset(m, 0, sizeof *m);
    for (int i = 0; i < 4; i++)
        m->m[i][i] = 1.0f;
}

} // namespace

uint32_t host_dd_query_d3d(host_ddraw *dd, host_d3d **out) {
    guard lock(host_display().lock);
    if (!is_kind(dd, HOST_OBJ_DDRAW) || !out) return HOST_DDERR_INVALIDPARAMS;
    auto *d3d = new host_d3d();
    object_init(&d3d->obj, HOST_OBJ_D3D);
    d3d->dd = dd;
    dd->obj.refs++;
    *out = d3d;
    return HOST_DD_OK;
}

uint32_t host_d3d_query_d3d2(host_d3d *d3d, host_d3d **out) {
    guard lock(host_display().lock);
    if (!is_kind(d3d, HOST_OBJ_D3D) || !out) return HOST_DDERR_INVALIDPARAMS;
    d3d->obj.refs++;
    *out = d3d;
    return HOST_DD_OK;
}

uint32_t host_d3d_enum_devices(host_d3d *d3d, host_d3d_enum_device_proc proc, void *context) {
    if (!is_kind(d3d, HOST_OBJ_D3D) || !proc) return HOST_DDERR_INVALIDPARAMS;
    for (int i = 0; i < DEVICE_COUNT; i++) {
        host_d3d_device_desc hw, emu;
        device_descs(i, &hw, &emu);
        if (!proc(&DEVICES[i].guid, DEVICES[i].description, DEVICES[i].name, &hw, &emu, context))
            break;
    }
    return HOST_DD_OK;
}

static void device_defaults(host_d3d_device *dev) {
    memset(dev->states, 0, sizeof dev->states);
    uint32_t *s = dev->states;
    s[HOST_D3DRS_TEXTUREADDRESS] = HOST_D3DTADDRESS_WRAP;
    s[HOST_D3DRS_TEXTUREADDRESSU] = HOST_D3DTADDRESS_WRAP;
    s[HOST_D3DRS_TEXTUREADDRESSV] = HOST_D3DTADDRESS_WRAP;
    s[HOST_D3DRS_TEXTUREPERSPECTIVE] = 1;
    s[HOST_D3DRS_ZENABLE] = dev->target && dev->target->zbuffer ? 1 : 0;
    s[HOST_D3DRS_FILLMODE] = HOST_D3DFILL_SOLID;
    s[HOST_D3DRS_SHADEMODE] = HOST_D3DSHADE_GOURAUD;
    s[HOST_D3DRS_ZWRITEENABLE] = 1;
    s[HOST_D3DRS_TEXTUREMAG] = HOST_D3DFILTER_NEAREST;
    s[HOST_D3DRS_TEXTUREMIN] = HOST_D3DFILTER_NEAREST;
    s[HOST_D3DRS_SRCBLEND] = HOST_D3DBLEND_ONE;
    s[HOST_D3DRS_DESTBLEND] = HOST_D3DBLEND_ZERO;
    s[HOST_D3DRS_TEXTUREMAPBLEND] = HOST_D3DTBLEND_MODULATE;
    s[HOST_D3DRS_CULLMODE] = HOST_D3DCULL_CCW;
    s[HOST_D3DRS_ZFUNC] = HOST_D3DCMP_LESSEQUAL;
    s[HOST_D3DRS_ALPHAFUNC] = HOST_D3DCMP_ALWAYS;
    s[HOST_D3DRS_PLANEMASK] = 0xFFFFFFFFu;
    s[HOST_D3DRS_LASTPIXEL] = 1;
    dev->ambient = 0;
    dev->material_handle = 0;
    matrix_identity(&dev->world);
    matrix_identity(&dev->view);
    matrix_identity(&dev->projection);
}

static uint32_t device_create(const host_guid *guid, host_surface *target, host_d3d_device **out) {
    host_surface *t = surface_of(target);
    if (!t || !out) return HOST_DDERR_INVALIDPARAMS;
    *out = nullptr;
    int kind = device_kind_of(guid);
    if (kind < 0) return HOST_DDERR_INVALIDPARAMS;
    if (!t->gl_target || !(t->caps & HOST_DDSCAPS_3DDEVICE)) return HOST_DDERR_INVALIDCAPS;
    auto *dev = new host_d3d_device();
    object_init(&dev->obj, HOST_OBJ_DEVICE);
    dev->device_kind = kind;
    dev->target = t;
    t->obj.refs++;
    device_defaults(dev);
    *out = dev;
    return HOST_DD_OK;
}

uint32_t host_surface_query_device(host_surface *surface, const host_guid *guid,
                                   host_d3d_device **out) {
    guard lock(host_display().lock);
    return device_create(guid, surface, out);
}

uint32_t host_d3d_create_device2(host_d3d *d3d, const host_guid *guid, host_surface *target,
                                 host_d3d_device **out) {
    guard lock(host_display().lock);
    if (!is_kind(d3d, HOST_OBJ_D3D)) return HOST_DDERR_INVALIDPARAMS;
    return device_create(guid, target, out);
}

uint32_t host_d3d_create_viewport(host_d3d *d3d, host_d3d_viewport **out) {
    guard lock(host_display().lock);
    if (!is_kind(d3d, HOST_OBJ_D3D) || !out) return HOST_DDERR_INVALIDPARAMS;
    auto *vp = new host_d3d_viewport();
    object_init(&vp->obj, HOST_OBJ_VIEWPORT);
    *out = vp;
    return HOST_DD_OK;
}

uint32_t host_d3d_create_material(host_d3d *d3d, host_d3d_material **out) {
    guard lock(host_display().lock);
    if (!is_kind(d3d, HOST_OBJ_D3D) || !out) return HOST_DDERR_INVALIDPARAMS;
    auto *m = new host_d3d_material();
    object_init(&m->obj, HOST_OBJ_MATERIAL);
    m->desc.size = 80;
    *out = m;
    return HOST_DD_OK;
}

static host_d3d_device *device_of(host_d3d_device *d) {
    return is_kind(d, HOST_OBJ_DEVICE) ? d : nullptr;
}

uint32_t host_device_get_caps(host_d3d_device *device, host_d3d_device_desc *hw,
                              host_d3d_device_desc *emu) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!dev || (!hw && !emu)) return HOST_DDERR_INVALIDPARAMS;
    device_descs(dev->device_kind, hw, emu);
    return HOST_DD_OK;
}

uint32_t host_device_enum_texture_formats(host_d3d_device *device, host_d3d_enum_format_proc proc,
                                          void *context) {
    if (!device_of(device) || !proc) return HOST_DDERR_INVALIDPARAMS;
    int count = 0;
    const host_ddpixelformat *formats = texture_formats(&count);
    for (int i = 0; i < count; i++) {
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_PIXELFORMAT;
        desc.caps.caps = HOST_DDSCAPS_TEXTURE;
        desc.pixel_format = formats[i];
        if (!proc(&desc, context)) break;
    }
    return HOST_DD_OK;
}

static void viewport_detach(host_d3d_viewport *vp) {
    host_d3d_device *dev = vp->device;
    if (!dev) return;
    for (size_t i = 0; i < dev->viewports.size(); i++)
        if (dev->viewports[i] == vp) {
            dev->viewports.erase(dev->viewports.begin() + long(i));
            break;
        }
    if (dev->current_viewport == vp) dev->current_viewport = nullptr;
    vp->device = nullptr;
    host_release(vp);
}

uint32_t host_device_add_viewport(host_d3d_device *device, host_d3d_viewport *viewport) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!dev || !is_kind(viewport, HOST_OBJ_VIEWPORT) || viewport->device)
        return HOST_DDERR_INVALIDPARAMS;
    viewport->device = dev;
    viewport->obj.refs++;
    dev->viewports.push_back(viewport);
    return HOST_DD_OK;
}

uint32_t host_device_delete_viewport(host_d3d_device *device, host_d3d_viewport *viewport) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!dev || !is_kind(viewport, HOST_OBJ_VIEWPORT) || viewport->device != dev)
        return HOST_DDERR_INVALIDPARAMS;
    viewport_detach(viewport);
    return HOST_DD_OK;
}

uint32_t host_device_set_current_viewport(host_d3d_device *device, host_d3d_viewport *viewport) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!dev || !is_kind(viewport, HOST_OBJ_VIEWPORT)) return HOST_DDERR_INVALIDPARAMS;
    if (viewport->device != dev) return HOST_D3DERR_VIEWPORTHASNODEVICE;
    dev->current_viewport = viewport;
    return HOST_DD_OK;
}

uint32_t host_device_set_render_target(host_d3d_device *device, host_surface *target,
                                       uint32_t flags) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    host_surface *t = surface_of(target);
    if (!dev || !t) return HOST_DDERR_INVALIDPARAMS;
    if (!t->gl_target || !(t->caps & HOST_DDSCAPS_3DDEVICE)) return HOST_DDERR_INVALIDCAPS;
    if (dev->in_scene) return HOST_D3DERR_SCENE_IN_SCENE;
    t->obj.refs++;
    host_release(dev->target);
    dev->target = t;
    return HOST_DD_OK;
}

uint32_t host_device_begin_scene(host_d3d_device *device) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!dev) return HOST_DDERR_INVALIDPARAMS;
    if (dev->in_scene) return HOST_D3DERR_SCENE_IN_SCENE;
    dev->in_scene = 1;
    return HOST_DD_OK;
}

uint32_t host_device_end_scene(host_d3d_device *device) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!dev) return HOST_DDERR_INVALIDPARAMS;
    if (!dev->in_scene) return HOST_D3DERR_SCENE_NOT_IN_SCENE;
    dev->in_scene = 0;
    return HOST_DD_OK;
}

uint32_t host_device_set_render_state(host_d3d_device *device, uint32_t state, uint32_t value) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!dev || state == 0 || state >= HOST_D3DRS_COUNT) return HOST_DDERR_INVALIDPARAMS;
    if (state == HOST_D3DRS_TEXTUREADDRESS) {
        dev->states[HOST_D3DRS_TEXTUREADDRESSU] = value;
        dev->states[HOST_D3DRS_TEXTUREADDRESSV] = value;
    }
    dev->states[state] = value;
    return HOST_DD_OK;
}

uint32_t host_device_get_render_state(host_d3d_device *device, uint32_t state, uint32_t *value) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!dev || !value || state == 0 || state >= HOST_D3DRS_COUNT) return HOST_DDERR_INVALIDPARAMS;
    *value = dev->states[state];
    return HOST_DD_OK;
}

uint32_t host_device_set_light_state(host_d3d_device *device, uint32_t state, uint32_t value) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!dev) return HOST_DDERR_INVALIDPARAMS;
    if (state == HOST_D3DLIGHTSTATE_MATERIAL)
        dev->material_handle = value;
    else if (state == HOST_D3DLIGHTSTATE_AMBIENT)
        dev->ambient = value;
    else if (state == 0 || state > 8)
        return HOST_DDERR_INVALIDPARAMS;
    return HOST_DD_OK;
}

static float_matrix *transform_of(host_d3d_device *dev, uint32_t state) {
    switch (state) {
    case HOST_D3DTRANSFORMSTATE_WORLD:
        return &dev->world;
    case HOST_D3DTRANSFORMSTATE_VIEW:
        return &dev->view;
    case HOST_D3DTRANSFORMSTATE_PROJECTION:
        return &dev->projection;
    default:
        return nullptr;
    }
}

uint32_t host_device_set_transform(host_d3d_device *device, uint32_t state,
                                   const float_matrix *matrix) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    float_matrix *m = dev ? transform_of(dev, state) : nullptr;
    if (!m || !matrix) return HOST_DDERR_INVALIDPARAMS;
    *m = *matrix;
    return HOST_DD_OK;
}

uint32_t host_device_get_transform(host_d3d_device *device, uint32_t state, float_matrix *matrix) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    float_matrix *m = dev ? transform_of(dev, state) : nullptr;
    if (!m || !matrix) return HOST_DDERR_INVALIDPARAMS;
    *matrix = *m;
    return HOST_DD_OK;
}

uint32_t host_device_create_matrix(host_d3d_device *device, uint32_t *handle) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!dev || !handle) return HOST_DDERR_INVALIDPARAMS;
    float_matrix m;
    matrix_identity(&m);
    for (size_t i = 0; i < dev->matrix_used.size(); i++)
        if (!dev->matrix_used[i]) {
            dev->matrix_used[i] = 1;
            dev->matrices[i] = m;
            *handle = uint32_t(i + 1);
            return HOST_DD_OK;
        }
    dev->matrices.push_back(m);
    dev->matrix_used.push_back(1);
    *handle = uint32_t(dev->matrices.size());
    return HOST_DD_OK;
}

static float_matrix *matrix_of(host_d3d_device *dev, uint32_t handle) {
    if (!dev || !handle || handle > dev->matrices.size() || !dev->matrix_used[handle - 1])
        return nullptr;
    return &dev->matrices[handle - 1];
}

uint32_t host_device_set_matrix(host_d3d_device *device, uint32_t handle,
                                const float_matrix *matrix) {
    guard lock(host_display().lock);
    float_matrix *m = matrix_of(device_of(device), handle);
    if (!m || !matrix) return HOST_D3DERR_MATRIX_SETDATA_FAILED;
    *m = *matrix;
    return HOST_DD_OK;
}

uint32_t host_device_get_matrix(host_d3d_device *device, uint32_t handle, float_matrix *matrix) {
    guard lock(host_display().lock);
    float_matrix *m = matrix_of(device_of(device), handle);
    if (!m || !matrix) return HOST_D3DERR_MATRIX_GETDATA_FAILED;
    *matrix = *m;
    return HOST_DD_OK;
}

uint32_t host_device_delete_matrix(host_d3d_device *device, uint32_t handle) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    if (!matrix_of(dev, handle)) return HOST_DDERR_INVALIDPARAMS;
    dev->matrix_used[handle - 1] = 0;
    return HOST_DD_OK;
}

static uint32_t draw_checked(host_d3d_device *device, uint32_t primitive_type, uint32_t vertex_type,
                             const void *vertices, uint32_t vertex_count, int indexed,
                             const uint16_t *indices, uint32_t index_count, uint32_t flags) {
    host_d3d_device *dev = device_of(device);
    if (!dev || (!vertices && vertex_count)) return HOST_DDERR_INVALIDPARAMS;
    if (primitive_type < HOST_D3DPT_POINTLIST || primitive_type > HOST_D3DPT_TRIANGLEFAN)
        return HOST_D3DERR_INVALIDPRIMITIVETYPE;
    if (vertex_type < HOST_D3DVT_VERTEX || vertex_type > HOST_D3DVT_TLVERTEX)
        return HOST_D3DERR_INVALIDVERTEXTYPE;
    if (!dev->in_scene) return HOST_D3DERR_SCENE_NOT_IN_SCENE;
    if (!dev->current_viewport) return HOST_D3DERR_NOCURRENTVIEWPORT;
    if (vertex_count > 65536) return HOST_DDERR_INVALIDPARAMS;
    if (indexed) {
        if (!indices && index_count) return HOST_DDERR_INVALIDPARAMS;
        for (uint32_t i = 0; i < index_count; i++)
            if (indices[i] >= vertex_count) return HOST_DDERR_INVALIDPARAMS;
    }
    if (!hgl_on_thread()) return HOST_DDERR_GENERIC;
    return hgl_draw(dev, primitive_type, vertex_type, vertices, vertex_count, indexed, indices,
                    index_count, flags);
}

uint32_t host_device_draw_primitive(host_d3d_device *device, uint32_t primitive_type,
                                    uint32_t vertex_type, const void *vertices,
                                    uint32_t vertex_count, uint32_t flags) {
    guard lock(host_display().lock);
    return draw_checked(device, primitive_type, vertex_type, vertices, vertex_count, 0, nullptr, 0,
                        flags);
}

uint32_t host_device_draw_indexed_primitive(host_d3d_device *device, uint32_t primitive_type,
                                            uint32_t vertex_type, const void *vertices,
                                            uint32_t vertex_count, const uint16_t *indices,
                                            uint32_t index_count, uint32_t flags) {
    guard lock(host_display().lock);
    return draw_checked(device, primitive_type, vertex_type, vertices, vertex_count, 1, indices,
                        index_count, flags);
}

// --- viewports and materials -----------------------------------------------------

uint32_t host_viewport_set(host_d3d_viewport *viewport, const host_d3d_viewport_desc *desc) {
    guard lock(host_display().lock);
    if (!is_kind(viewport, HOST_OBJ_VIEWPORT) || !desc || desc->width == 0 || desc->height == 0)
        return HOST_DDERR_INVALIDPARAMS;
    if (!viewport->device) return HOST_D3DERR_VIEWPORTHASNODEVICE;
    viewport->desc1 = *desc;
    viewport->has_desc = 1;
    return HOST_DD_OK;
}

uint32_t host_viewport_get(host_d3d_viewport *viewport, host_d3d_viewport_desc *desc) {
    guard lock(host_display().lock);
    if (!is_kind(viewport, HOST_OBJ_VIEWPORT) || !desc || viewport->has_desc != 1)
        return HOST_DDERR_INVALIDPARAMS;
    *desc = viewport->desc1;
    return HOST_DD_OK;
}

uint32_t host_viewport_set2(host_d3d_viewport *viewport, const host_d3d_viewport2_desc *desc) {
    guard lock(host_display().lock);
    if (!is_kind(viewport, HOST_OBJ_VIEWPORT) || !desc || desc->width == 0 || desc->height == 0 ||
        !(desc->clip_width > 0.0f) || !(desc->clip_height > 0.0f))
        return HOST_DDERR_INVALIDPARAMS;
    if (!viewport->device) return HOST_D3DERR_VIEWPORTHASNODEVICE;
    viewport->desc2 = *desc;
    viewport->has_desc = 2;
    return HOST_DD_OK;
}

uint32_t host_viewport_get2(host_d3d_viewport *viewport, host_d3d_viewport2_desc *desc) {
    guard lock(host_display().lock);
    if (!is_kind(viewport, HOST_OBJ_VIEWPORT) || !desc || viewport->has_desc != 2)
        return HOST_DDERR_INVALIDPARAMS;
    *desc = viewport->desc2;
    return HOST_DD_OK;
}

uint32_t host_viewport_set_background(host_d3d_viewport *viewport, uint32_t material_handle) {
    guard lock(host_display().lock);
    if (!is_kind(viewport, HOST_OBJ_VIEWPORT) || !host_material_by_handle(material_handle))
        return HOST_DDERR_INVALIDPARAMS;
    viewport->background = material_handle;
    return HOST_DD_OK;
}

void host_viewport_mapping(const host_d3d_viewport *vp, host_viewport_map *map) {
    float x0, x1, y0, y1;
    if (vp->has_desc == 2) {
        const host_d3d_viewport2_desc &d = vp->desc2;
        map->sx = float(d.width) / d.clip_width;
        map->sy = float(d.height) / d.clip_height;
        map->ox = float(d.x) - d.clip_x * map->sx;
        map->oy = float(d.y) + d.clip_y * map->sy;
        map->min_z = d.min_z;
        map->max_z = d.max_z;
        map->rect_x = int32_t(d.x);
        map->rect_y = int32_t(d.y);
        map->rect_w = int32_t(d.width);
        map->rect_h = int32_t(d.height);
        x0 = d.clip_x;
        x1 = d.clip_x + d.clip_width;
        y0 = d.clip_y - d.clip_height;
        y1 = d.clip_y;
    } else {
        const host_d3d_viewport_desc &d = vp->desc1;
        map->sx = d.scale_x;
        map->sy = d.scale_y;
        map->ox = float(d.x) + float(d.width) / 2.0f;
        map->oy = float(d.y) + float(d.height) / 2.0f;
        map->min_z = d.min_z;
        map->max_z = d.max_z;
        map->rect_x = int32_t(d.x);
        map->rect_y = int32_t(d.y);
        map->rect_w = int32_t(d.width);
        map->rect_h = int32_t(d.height);
        x0 = -d.max_x;
        x1 = d.max_x;
        y0 = -d.max_y;
        y1 = d.max_y;
    }
    // The clip volume on the target, kept inside the viewport rectangle.
    float cx0 = map->ox + map->sx * x0, cx1 = map->ox + map->sx * x1;
    float cy0 = map->oy - map->sy * y1, cy1 = map->oy - map->sy * y0;
    auto clampi = [](float v, int32_t lo, int32_t hi) {
        int32_t i = int32_t(v + 0.5f);
        return i < lo ? lo : (i > hi ? hi : i);
    };
    map->clip_x0 = clampi(cx0, map->rect_x, map->rect_x + map->rect_w);
    map->clip_x1 = clampi(cx1, map->rect_x, map->rect_x + map->rect_w);
    map->clip_y0 = clampi(cy0, map->rect_y, map->rect_y + map->rect_h);
    map->clip_y1 = clampi(cy1, map->rect_y, map->rect_y + map->rect_h);
}

uint32_t host_viewport_clear(host_d3d_viewport *viewport, uint32_t count,
                             const host_d3d_rect *rects, uint32_t flags) {
    guard lock(host_display().lock);
    if (!is_kind(viewport, HOST_OBJ_VIEWPORT) || (count && !rects)) return HOST_DDERR_INVALIDPARAMS;
    host_d3d_device *dev = viewport->device;
    if (!dev) return HOST_D3DERR_VIEWPORTHASNODEVICE;
    if (!count || !(flags & (HOST_D3DCLEAR_TARGET | HOST_D3DCLEAR_ZBUFFER))) return HOST_DD_OK;
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    host_d3d_material *m = host_material_by_handle(viewport->background);
    if (m) {
        rgba[0] = m->desc.diffuse.r;
        rgba[1] = m->desc.diffuse.g;
        rgba[2] = m->desc.diffuse.b;
    }
    if (!hgl_on_thread()) return HOST_DDERR_GENERIC;
    return hgl_clear(dev->target, rects, count, flags, rgba, 1.0f) ? HOST_DD_OK
                                                                   : HOST_DDERR_GENERIC;
}

host_d3d_material *host_material_by_handle(uint32_t handle) {
    host_display_state &d = host_display();
    if (!handle || handle > d.materials.size()) return nullptr;
    return d.materials[handle - 1];
}

uint32_t host_material_set(host_d3d_material *material, const host_d3d_material_desc *desc) {
    guard lock(host_display().lock);
    if (!is_kind(material, HOST_OBJ_MATERIAL) || !desc) return HOST_DDERR_INVALIDPARAMS;
    material->desc = *desc;
    return HOST_DD_OK;
}

uint32_t host_material_get(host_d3d_material *material, host_d3d_material_desc *desc) {
    guard lock(host_display().lock);
    if (!is_kind(material, HOST_OBJ_MATERIAL) || !desc) return HOST_DDERR_INVALIDPARAMS;
    *desc = material->desc;
    return HOST_DD_OK;
}

uint32_t host_material_get_handle(host_d3d_material *material, host_d3d_device *device,
                                  uint32_t *handle) {
    host_display_state &d = host_display();
    guard lock(d.lock);
    if (!is_kind(material, HOST_OBJ_MATERIAL) || !device_of(device) || !handle)
        return HOST_DDERR_INVALIDPARAMS;
    if (!material->handle) {
        d.materials.push_back(material);
        material->handle = uint32_t(d.materials.size());
    }
    *handle = material->handle;
    return HOST_DD_OK;
}

// --- destruction -----------------------------------------------------------------

static void destroy_object(host_object *obj) {
    host_display_state &d = host_display();
    switch (obj->kind) {
    case HOST_OBJ_DDRAW: {
        obj->magic = 0;
        delete reinterpret_cast<host_ddraw *>(obj);
        if (--d.ddraw_count <= 0) {
            d.ddraw_count = 0;
            hgl_destroy_context();
        }
        break;
    }
    case HOST_OBJ_SURFACE: {
        auto *s = reinterpret_cast<host_surface *>(obj);
        // A complex surface takes its whole flip chain with it.
        host_surface *b = s->chain_root ? nullptr : s->chain_next;
        while (b) {
            host_surface *next = b->chain_next;
            surface_free(b);
            b = next;
        }
        if (s->chain_root) {
            for (host_surface *p = s->chain_root; p; p = p->chain_next)
                if (p->chain_next == s) {
                    p->chain_next = s->chain_next;
                    break;
                }
        }
        surface_free(s);
        break;
    }
    case HOST_OBJ_CLIPPER:
        obj->magic = 0;
        delete reinterpret_cast<host_clipper *>(obj);
        break;
    case HOST_OBJ_PALETTE: {
        auto *p = reinterpret_cast<host_palette *>(obj);
        hgl_release_palette(p);
        obj->magic = 0;
        delete p;
        break;
    }
    case HOST_OBJ_D3D: {
        auto *d3d = reinterpret_cast<host_d3d *>(obj);
        host_ddraw *dd = d3d->dd;
        obj->magic = 0;
        delete d3d;
        host_release(dd);
        break;
    }
    case HOST_OBJ_DEVICE: {
        auto *dev = reinterpret_cast<host_d3d_device *>(obj);
        while (!dev->viewports.empty())
            viewport_detach(dev->viewports.back());
        host_surface *target = dev->target;
        obj->magic = 0;
        delete dev;
        host_release(target);
        break;
    }
    case HOST_OBJ_VIEWPORT:
        obj->magic = 0;
        delete reinterpret_cast<host_d3d_viewport *>(obj);
        break;
    case HOST_OBJ_MATERIAL: {
        auto *m = reinterpret_cast<host_d3d_material *>(obj);
        if (m->handle && m->handle <= d.materials.size()) d.materials[m->handle - 1] = nullptr;
        obj->magic = 0;
        delete m;
        break;
    }
    case HOST_OBJ_EXECUTE_BUFFER:
        host_exec_destroy(obj);
        break;
    default:
        break;
    }
}
