// The Direct3D texture side of the host's surfaces: texture loads, texture handles and
// palette changes.
#include "host/host_surface.h"

#include <cstring>

#include "host/host_display_internal.h"

using guard = std::lock_guard<std::recursive_mutex>;

// Copies texture pixels between surfaces and hands out the numbers by which textures are looked
// up. A load needs equal size and format, hence equal pitch, so one memcpy moves all rows; it
// copies palette entries rather than sharing the palette, and sets dirty marks for the changed
// data. Handles are table positions plus one, which keeps 0 free to mean none.
uint32_t host_texture_load(host_surface *dest, host_surface *src) {
    guard lock(host_display().lock);
    host_surface *d = host_surface_of(dest);
    host_surface *s = host_surface_of(src);
    if (!d || !s || !(d->caps & HOST_DDSCAPS_TEXTURE) || !(s->caps & HOST_DDSCAPS_TEXTURE))
        return HOST_DDERR_INVALIDPARAMS;
    if (d->width != s->width || d->height != s->height ||
        !host_format_equal(&d->format, &s->format))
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

// Also gives null for a freed texture, whose slot host_surface_free empties. It takes no lock
// itself.
host_surface *host_texture_by_handle(uint32_t handle) {
    host_display_state &d = host_display();
    if (!handle || handle > d.textures.size()) return nullptr;
    return d.textures[handle - 1];
}

uint32_t host_texture_get_handle(host_surface *texture, host_d3d_device *device, uint32_t *handle) {
    host_display_state &d = host_display();
    guard lock(d.lock);
    host_surface *s = host_surface_of(texture);
    if (!s || !handle || !(s->caps & HOST_DDSCAPS_TEXTURE) ||
        !host_is_kind(device, HOST_OBJ_DEVICE))
        return HOST_DDERR_INVALIDPARAMS;
    // A texture keeps its first handle. Slots are only appended, so a freed texture's number is
    // not given out again.
    if (!s->handle) {
        d.textures.push_back(s);
        s->handle = uint32_t(d.textures.size());
    }
    *handle = s->handle;
    return HOST_DD_OK;
}

uint32_t host_texture_palette_changed(host_surface *texture, int32_t start, int32_t count) {
    guard lock(host_display().lock);
    host_surface *s = host_surface_of(texture);
    if (!s) return HOST_DDERR_INVALIDPARAMS;
    // The whole palette is marked, whatever range was passed.
    if (s->palette) s->palette->dirty = 1;
    return HOST_DD_OK;
}
