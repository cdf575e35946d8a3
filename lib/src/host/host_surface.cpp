// Surfaces of the host display: creation (the primary surface and its flip chain,
// depth, texture and drawing surfaces), descriptions, locks, flips, attached surfaces,
// colour keys, palettes and clippers.
#include "host/host_surface.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/host_display_internal.h"

using guard = std::lock_guard<std::recursive_mutex>;

// Keeps each surface as a block of CPU memory, with flags that tell whether that copy or OpenGL's
// is the newer. Both creation paths end in surface_new, which allocates the memory and charges it
// to the display, and host_surface_free undoes this. A primary surface heads a chain of back
// buffers linked through chain_next, and a flip trades pixels between them while the surface
// objects stay put. Lock and unlock bracket CPU access, and unlocking a primary surface can show
// it. These calls run under the display's recursive lock, so one may make another while holding
// it.
static const int32_t SURFACE_MAX = 4096;

// Returns null for a bad size or format as well as for a failed allocation, and callers report
// either as out of memory. host_dd_create_surface therefore checks size and format first, to give
// the more exact error.
static host_surface *surface_new(host_ddraw *dd, uint32_t caps, int32_t width, int32_t height,
                                 const host_ddpixelformat *format) {
    int bytes = host_format_bytes(format);
    // Depth pixels take four bytes whatever their bit depth, so a 16-bit depth surface has the
    // same pitch as a 32-bit one.
    if (format->flags & HOST_DDPF_ZBUFFER) bytes = 4;
    if (bytes <= 0 || width < 1 || height < 1 || width > SURFACE_MAX || height > SURFACE_MAX)
        return nullptr;
    // Rows are rounded up to a multiple of four bytes: 3 pixels of 2 bytes make 6, adding 3 gives
    // 9, and the mask leaves 8. At the size limit with 4-byte pixels, 16384 * 4096 is 67108864, so
    // pitch * height below still fits in 32 bits.
    int32_t pitch = (width * bytes + 3) & ~3;
    auto *memory = static_cast<uint8_t *>(calloc(size_t(pitch) * size_t(height), 1));
    if (!memory) return nullptr;
    auto *s = new host_surface();
    host_object_init(&s->obj, HOST_OBJ_SURFACE);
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
        // The charge is stored in the surface so that host_surface_free gives back the same
        // amount.
        s->video_bytes = pitch * height;
        host_display().video_used += s->video_bytes;
    }
    return s;
}

// Frees this one surface and does not follow chain_next. The palette, clipper and depth buffer
// each carry a reference taken when they were attached, which is dropped here.
void host_surface_free(host_surface *s) {
    host_display_state &d = host_display();
    hgl_release_surface(s);
    // The slot is emptied, not erased, because other handles are positions in the same table.
    // host_texture_by_handle then gives null for this one.
    if (s->handle && s->handle <= d.textures.size()) d.textures[s->handle - 1] = nullptr;
    d.video_used -= s->video_bytes;
    if (s->palette) host_release(s->palette);
    if (s->clipper) host_release(s->clipper);
    if (s->zbuffer) host_release(s->zbuffer);
    free(s->memory);
    s->obj.magic = 0;
    delete s;
}

// Returns at once when OpenGL is ready; otherwise it needs a window with an SDL window behind it.
// Callers turn a 0 into HOST_DDERR_GENERIC.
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
    // Without an SDL window both sizes are still 0 here. The two are replaced together, so 800 by
    // 0 becomes 640 by 480, not 800 by 480.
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
            host_desktop_mode(&w, &h, &bpp);
        }
        width = int32_t(w);
        height = int32_t(h);
    } else {
        // In a window the primary surface is the window's client area.
        uint32_t w, h;
        // Only the colour depth is used from the desktop mode; its w and h are dropped.
        host_desktop_mode(&w, &h, &bpp);
        width = client_size(dd, &height);
    }
    uint32_t backs = 0;
    if (desc->flags & HOST_DDSD_BACKBUFFERCOUNT) {
        if (!exclusive || !(desc->caps.caps & HOST_DDSCAPS_FLIP) ||
            !(desc->caps.caps & HOST_DDSCAPS_COMPLEX))
            return HOST_DDERR_INVALIDCAPS;
        backs = desc->back_buffer_count;
        // A caller that wants no back buffers leaves the flag out; a count of 0 with the flag set
        // is refused.
        if (backs < 1 || backs > 2) return HOST_DDERR_INVALIDPARAMS;
    }
    // Only a 3-D device draws with OpenGL; a primary surface without one is drawn in
    // memory and shown from there, so it needs no OpenGL at all.
    int gl = (desc->caps.caps & HOST_DDSCAPS_3DDEVICE) != 0;
    // Done before any surface is allocated, so a failure here has nothing to clean up.
    if (gl && !ensure_context(dd)) return HOST_DDERR_GENERIC;
    host_ddpixelformat format = host_format_display(bpp);
    uint32_t mem = desc->caps.caps & (HOST_DDSCAPS_SYSTEMMEMORY | HOST_DDSCAPS_VIDEOMEMORY);
    if (!mem) mem = HOST_DDSCAPS_VIDEOMEMORY;
    uint32_t front_caps = HOST_DDSCAPS_PRIMARYSURFACE | HOST_DDSCAPS_VISIBLE | mem |
                          (desc->caps.caps & HOST_DDSCAPS_3DDEVICE);
    if (backs) front_caps |= HOST_DDSCAPS_FRONTBUFFER | HOST_DDSCAPS_FLIP | HOST_DDSCAPS_COMPLEX;
    host_surface *front = surface_new(dd, front_caps, width, height, &format);
    if (!front) return HOST_DDERR_OUTOFMEMORY;
    front->gl_target = gl;
    front->window = dd->window;
    host_surface *last = front;
    for (uint32_t i = 0; i < backs; i++) {
        // Back buffers take the front's caps without those that mark the front. Only the first
        // gets HOST_DDSCAPS_BACKBUFFER; a second is reached through the first one's chain_next.
        uint32_t caps = (front_caps & ~(HOST_DDSCAPS_PRIMARYSURFACE | HOST_DDSCAPS_VISIBLE |
                                        HOST_DDSCAPS_FRONTBUFFER)) |
                        (i == 0 ? uint32_t(HOST_DDSCAPS_BACKBUFFER) : 0u);
        host_surface *back = surface_new(dd, caps, width, height, &format);
        if (!back) {
            // Each buffer is linked as soon as it is made, so this walk from the front reaches
            // them all. The next pointer is read first because freeing deletes the node that holds
            // it.
            for (host_surface *s = front; s;) {
                host_surface *next = s->chain_next;
                host_surface_free(s);
                s = next;
            }
            return HOST_DDERR_OUTOFMEMORY;
        }
        back->gl_target = gl;
        // Set on back buffers only; descriptions and flips use it to tell them from the front.
        back->chain_root = front;
        last->chain_next = back;
        last = back;
    }
    *out = front;
    return HOST_DD_OK;
}

uint32_t host_dd_create_surface(host_ddraw *dd, const host_surface_desc *desc, host_surface **out) {
    guard lock(host_display().lock);
    if (!host_is_kind(dd, HOST_OBJ_DDRAW) || !desc || !out) return HOST_DDERR_INVALIDPARAMS;
    *out = nullptr;
    uint32_t caps = (desc->flags & HOST_DDSD_CAPS) ? desc->caps.caps : 0;
    // A primary surface takes its size from the display mode or window, so it branches off before
    // width and height are required.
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
        // The texture test comes first, so a surface that is both texture and render target is
        // checked as a texture. A plain render target must match the display mode's format, and
        // other surfaces only need a format with a known pixel size.
        if (caps & HOST_DDSCAPS_TEXTURE) {
            if (!host_texture_format_known(&format)) return HOST_DDERR_INVALIDPIXELFORMAT;
        } else if (caps & HOST_DDSCAPS_3DDEVICE) {
            if (!host_format_equal(&format, &mode.pixel_format))
                return HOST_DDERR_INVALIDPIXELFORMAT;
        } else if (host_format_bytes(&format) <= 0) {
            return HOST_DDERR_INVALIDPIXELFORMAT;
        }
        s = surface_new(dd, caps, width, height, &format);
        if (s && (caps & HOST_DDSCAPS_3DDEVICE)) {
            // The surface already exists here, so a failed context must free it.
            if (!ensure_context(dd)) {
                host_surface_free(s);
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

uint32_t host_surface_get_desc(host_surface *surface, host_surface_desc *desc) {
    guard lock(host_display().lock);
    host_surface *s = host_surface_of(surface);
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
    // Only the front of a chain reports a count: with two back buffers it says 2, while a back
    // buffer or a lone surface leaves the flag clear.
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
    // The memory pointer is given out only while the surface is locked.
    if (s->locked) {
        desc->flags |= HOST_DDSD_LPSURFACE;
        desc->surface = s->memory;
    }
    return HOST_DD_OK;
}

uint32_t host_surface_get_caps(host_surface *surface, host_ddscaps *caps) {
    guard lock(host_display().lock);
    host_surface *s = host_surface_of(surface);
    if (!s || !caps) return HOST_DDERR_INVALIDPARAMS;
    caps->caps = s->caps;
    return HOST_DD_OK;
}

uint32_t host_surface_lock(host_surface *surface, const host_rect *rect, host_surface_desc *desc,
                           uint32_t flags) {
    guard lock(host_display().lock);
    host_surface *s = host_surface_of(surface);
    if (!s || !desc) return HOST_DDERR_INVALIDPARAMS;
    if (s->zbits) return HOST_DDERR_UNSUPPORTED;
    if (rect && (rect->left < 0 || rect->top < 0 || rect->right > s->width ||
                 rect->bottom > s->height || rect->left > rect->right || rect->top > rect->bottom))
        return HOST_DDERR_INVALIDRECT;
    if (s->locked) return HOST_DDERR_SURFACEBUSY;
    // Pixels newer in OpenGL must be read back before the caller sees the memory, and only the
    // OpenGL thread can do it. A failure returns before locked is set, so no unlock is owed.
    if (s->gl_target && s->gpu_newer) {
        if (!hgl_on_thread() || !hgl_target_read(s)) return HOST_DDERR_GENERIC;
    }
    // Set before the description is filled, since host_surface_get_desc adds HOST_DDSD_LPSURFACE
    // only for a locked surface.
    s->locked = 1;
    host_surface_get_desc(s, desc);
    uint8_t *pixels = s->memory;
    // The pointer starts at the rectangle's top left: with a pitch of 1280 and 2-byte pixels, left
    // 10 and top 2 give 2560 + 20 = 2580 bytes in.
    if (rect)
        pixels +=
            size_t(rect->top) * size_t(s->pitch) + size_t(rect->left) * size_t(s->bytes_per_pixel);
    desc->surface = pixels;
    return HOST_DD_OK;
}

uint32_t host_surface_unlock(host_surface *surface, void *pixels) {
    guard lock(host_display().lock);
    host_surface *s = host_surface_of(surface);
    if (!s) return HOST_DDERR_INVALIDPARAMS;
    if (!s->locked) return HOST_DDERR_NOTLOCKED;
    s->locked = 0;
    // Whatever the caller wrote reaches OpenGL before the surface is next drawn or shown.
    s->cpu_dirty = 1;
    // Memory now holds the newer pixels; left set, this flag would make the next lock read
    // OpenGL's older ones over them.
    s->gpu_newer = 0;
    // A primary surface drawn in memory is shown from any thread, one drawn with OpenGL only from
    // its own thread. Elsewhere the unlock still succeeds and the pixels stay marked dirty.
    if ((s->caps & HOST_DDSCAPS_PRIMARYSURFACE) && (!s->gl_target || hgl_on_thread()))
        host_present(s);
    return HOST_DD_OK;
}

// No surface is ever reported lost; the call only checks that it was given a surface.
uint32_t host_surface_is_lost(host_surface *surface) {
    return host_surface_of(surface) ? HOST_DD_OK : HOST_DDERR_INVALIDPARAMS;
}

uint32_t host_surface_restore(host_surface *surface) {
    return host_surface_of(surface) ? HOST_DD_OK : HOST_DDERR_INVALIDPARAMS;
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
    host_surface *s = host_surface_of(surface);
    // Only the front of a chain can be flipped: a back buffer has a chain_root, and a lone surface
    // has no chain_next.
    if (!s || s->chain_root || !s->chain_next) return HOST_DDERR_NOTFLIPPABLE;
    if (s->locked) return HOST_DDERR_SURFACEBUSY;
    if (s->gl_target && !hgl_on_thread()) return HOST_DDERR_GENERIC;
    // The whole chain is checked before anything moves, since a swap would leave a lock's pointer
    // aimed at memory that now belongs to another surface.
    for (host_surface *b = s->chain_next; b; b = b->chain_next)
        if (b->locked) return HOST_DDERR_SURFACEBUSY;
    for (host_surface *b = s->chain_next; b; b = b->chain_next)
        swap_pixels(s, b);
    if (s->gl_target) hgl_chain_reattach(s);
    return host_present(s) ? HOST_DD_OK : HOST_DDERR_GENERIC;
}

uint32_t host_surface_get_attached(host_surface *surface, const host_ddscaps *caps,
                                   host_surface **out) {
    guard lock(host_display().lock);
    host_surface *s = host_surface_of(surface);
    if (!s || !caps || !out) return HOST_DDERR_INVALIDPARAMS;
    *out = nullptr;
    host_surface *found = nullptr;
    // A depth buffer wins when both kinds are asked for. Asking a back buffer gives the next one
    // along, and the last in the chain gives HOST_DDERR_NOTFOUND.
    if ((caps->caps & HOST_DDSCAPS_ZBUFFER) && s->zbuffer)
        found = s->zbuffer;
    else if ((caps->caps & (HOST_DDSCAPS_BACKBUFFER | HOST_DDSCAPS_FLIP)) && s->chain_next)
        found = s->chain_next;
    if (!found) return HOST_DDERR_NOTFOUND;
    // The caller gets its own reference and must release it.
    found->obj.refs++;
    *out = found;
    return HOST_DD_OK;
}

uint32_t host_surface_add_attached(host_surface *surface, host_surface *attach) {
    guard lock(host_display().lock);
    host_surface *s = host_surface_of(surface);
    host_surface *z = host_surface_of(attach);
    // The attached surface must be a depth buffer and the receiving one must not be.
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
    host_surface *s = host_surface_of(surface);
    if (!s || !(flags & HOST_DDCKEY_SRCBLT)) return HOST_DDERR_INVALIDPARAMS;
    // A null key removes the source key.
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
    host_surface *s = host_surface_of(surface);
    if (!s || (palette && !host_is_kind(palette, HOST_OBJ_PALETTE)))
        return HOST_DDERR_INVALIDPARAMS;
    if (palette && !(s->format.flags & HOST_DDPF_PALETTEINDEXED8)) return HOST_DDERR_NOTPALETTIZED;
    // The new reference is taken before the old one is dropped. Setting the same palette again
    // takes a count of 1 to 2 and back to 1; the other order would reach 0 first. A null palette
    // just detaches.
    if (palette) palette->obj.refs++;
    if (s->palette) host_release(s->palette);
    s->palette = palette;
    return HOST_DD_OK;
}

uint32_t host_surface_set_clipper(host_surface *surface, host_clipper *clipper) {
    guard lock(host_display().lock);
    host_surface *s = host_surface_of(surface);
    if (!s || (clipper && !host_is_kind(clipper, HOST_OBJ_CLIPPER)))
        return HOST_DDERR_INVALIDPARAMS;
    // Same order as for palettes, so setting the current clipper again keeps it alive.
    if (clipper) clipper->obj.refs++;
    if (s->clipper) host_release(s->clipper);
    s->clipper = clipper;
    return HOST_DD_OK;
}

uint32_t host_surface_query_texture(host_surface *surface, host_surface **out) {
    guard lock(host_display().lock);
    host_surface *s = host_surface_of(surface);
    if (!s || !out || !(s->caps & HOST_DDSCAPS_TEXTURE)) return HOST_DDERR_INVALIDPARAMS;
    s->obj.refs++;
    *out = s;
    return HOST_DD_OK;
}
