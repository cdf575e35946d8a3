// Blits between surfaces of the host display: colour fills, copies with stretching,
// clipping and the source colour key, on memory or through OpenGL.
#include "host/host_surface.h"

#include <vector>

#include "host/host_display_internal.h"

using guard = std::lock_guard<std::recursive_mutex>;

// Right and bottom are exclusive, so a rectangle may end exactly at the width or height. Empty and
// inverted rectangles are refused.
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
    // Without an SDL window the position stays 0, 0, and a rectangle inside the surface comes back
    // unchanged.
    int x = 0, y = 0;
    if (sdl) SDL_GetWindowPosition(sdl, &x, &y);
    host_rect out = r;
    // With the window at 100, 50 and a 640 by 480 surface, 100, 50 to 740, 530 becomes 0, 0 to
    // 640, 480.
    if (r.left >= x && r.top >= y && r.right - x <= dest->width && r.bottom - y <= dest->height) {
        out.left -= x;
        out.right -= x;
        out.top -= y;
        out.bottom -= y;
    } else {
        // Right and bottom are reduced before left and top are zeroed, since they need the old
        // values. Only the size survives: 10, 10 to 330, 250 becomes 0, 0 to 320, 240.
        out.right -= out.left;
        out.bottom -= out.top;
        out.left = 0;
        out.top = 0;
    }
    return out;
}

// Builds the raw pixel word with the lowest byte first, the same order put_pixel writes it back
// in, so a copy between equal formats keeps every bit.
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

// Checks the destination, clips it, then either fills or copies, through OpenGL when the
// destination is a GL target and in memory otherwise. The display lock is held throughout,
// including the present that follows a change to the primary surface.
uint32_t host_surface_blt(host_surface *dest, const host_rect *dest_rect, host_surface *src,
                          const host_rect *src_rect, uint32_t flags, const host_blt_fx *fx) {
    guard lock(host_display().lock);
    host_surface *d = host_surface_of(dest);
    if (!d || d->zbits) return HOST_DDERR_INVALIDPARAMS;
    if (d->locked) return HOST_DDERR_SURFACEBUSY;
    host_rect dr = dest_rect ? primary_rect(d, *dest_rect) : host_rect{0, 0, d->width, d->height};
    // Clip the destination to the surface, as a clipper would.
    host_rect clipped = dr;
    // dr keeps its unclipped size because the stretch factors below are taken from it.
    if (clipped.left < 0) clipped.left = 0;
    if (clipped.top < 0) clipped.top = 0;
    if (clipped.right > d->width) clipped.right = d->width;
    if (clipped.bottom > d->height) clipped.bottom = d->height;
    // A destination wholly outside the surface counts as success, and it returns before the fill
    // data or the source are looked at.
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
        if (d->caps & HOST_DDSCAPS_PRIMARYSURFACE) host_present(d);
        return HOST_DD_OK;
    }

    host_surface *s = host_surface_of(src);
    if (!s || s->zbits) return HOST_DDERR_INVALIDPARAMS;
    if (s->locked) return HOST_DDERR_SURFACEBUSY;
    host_rect sr = src_rect ? *src_rect : host_rect{0, 0, s->width, s->height};
    // Unlike the destination, the source rectangle is not clipped: one that reaches past its
    // surface is an error.
    if (!rect_valid(sr, s) || dr.left >= dr.right || dr.top >= dr.bottom)
        return HOST_DDERR_INVALIDRECT;
    int key = (flags & HOST_DDBLT_KEYSRC) != 0;
    if (key && !s->has_src_key) return HOST_DDERR_INVALIDPARAMS;
    // The source rectangle shrinks with the destination's clipping.
    double scale_x = double(sr.right - sr.left) / double(dr.right - dr.left);
    double scale_y = double(sr.bottom - sr.top) / double(dr.bottom - dr.top);
    host_rect sc = sr;
    // For a source 0 to 100 drawn to -50 to 150, the scale is 0.5 and the visible part starts at
    // 0, so the source starts at 25 and still ends at 100.
    sc.left = sr.left + int(double(clipped.left - dr.left) * scale_x);
    sc.top = sr.top + int(double(clipped.top - dr.top) * scale_y);
    sc.right = sr.left + int(double(clipped.right - dr.left) * scale_x + 0.5);
    sc.bottom = sr.top + int(double(clipped.bottom - dr.top) * scale_y + 0.5);
    // Strong magnification can round the visible source to nothing: 2 pixels stretched over 640
    // with only the first 10 visible give a right edge of 0. At least one pixel is kept.
    if (sc.right <= sc.left) sc.right = sc.left + 1;
    if (sc.bottom <= sc.top) sc.bottom = sc.top + 1;

    if (d->gl_target) {
        if (!hgl_on_thread() || !hgl_blit(d, &clipped, s, &sc, key, &s->src_key))
            return HOST_DDERR_GENERIC;
        if (d->caps & HOST_DDSCAPS_PRIMARYSURFACE) host_present(d);
        return HOST_DD_OK;
    }
    // The memory copy moves raw pixel words without conversion, so both formats must match.
    if (!host_format_equal(&d->format, &s->format)) return HOST_DDERR_INVALIDPIXELFORMAT;
    // The source's memory is behind its GL copy here and has to be read back before pixel_at uses
    // it.
    if (s->gl_target && s->gpu_newer) {
        if (!hgl_on_thread() || !hgl_target_read(s)) return HOST_DDERR_GENERIC;
    }
    int dw = clipped.right - clipped.left, dh = clipped.bottom - clipped.top;
    int sw = sc.right - sc.left, shh = sc.bottom - sc.top;
    // A whole row is read before any of it is written, so a sideways copy within one surface does
    // not read pixels it has just changed.
    std::vector<uint32_t> row(static_cast<size_t>(dw));
    for (int y = 0; y < dh; y++) {
        // Picks the nearest earlier source row: 2 rows stretched to 4 are read as 0, 0, 1, 1. The
        // product is 64-bit so large sizes cannot overflow it.
        int sy = sc.top + int(int64_t(y) * shh / dh);
        for (int x = 0; x < dw; x++)
            row[size_t(x)] = pixel_at(s, sc.left + int(int64_t(x) * sw / dw), sy);
        for (int x = 0; x < dw; x++) {
            uint32_t v = row[size_t(x)];
            // The key is an inclusive range compared with the whole raw word, so equal low and
            // high make one value transparent.
            if (key && v >= s->src_key.low && v <= s->src_key.high) continue;
            put_pixel(d, clipped.left + x, clipped.top + y, v);
        }
    }
    d->cpu_dirty = 1;
    if (d->caps & HOST_DDSCAPS_PRIMARYSURFACE) host_present(d);
    return HOST_DD_OK;
}
