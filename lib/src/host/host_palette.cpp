// Palettes of the host display.
#include "host/host_palette.h"

#include <cstring>

#include "host/host_display_internal.h"

using guard = std::lock_guard<std::recursive_mutex>;

uint32_t host_dd_create_palette(host_ddraw *dd, uint32_t flags, const host_palette_entry *entries,
                                host_palette **out) {
    // The lock is held to the end, so the capability checks, the fill and the handover through out
    // happen as one step for other holders of the display lock.
    guard lock(host_display().lock);
    // A bad dd leaves *out untouched, while a refusal for want of a size bit comes after *out has
    // been set to null.
    if (!host_is_kind(dd, HOST_OBJ_DDRAW) || !out) return HOST_DDERR_INVALIDPARAMS;
    *out = nullptr;
    int size = 0;
    // The first match wins, from 8 bits down to 1: flags 0x5 give 256 entries, not 16.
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
    host_object_init(&palette->obj, HOST_OBJ_PALETTE);
    palette->caps = flags;
    palette->size = size;
    // The caller's array must hold size entries, for instance 16 for a 4-bit palette.
    if (entries) memcpy(palette->entries, entries, sizeof(host_palette_entry) * size_t(size));
    palette->dirty = 1;
    *out = palette;
    return HOST_DD_OK;
}

uint32_t host_palette_set_entries(host_palette *palette, uint32_t flags, uint32_t start,
                                  uint32_t count, const host_palette_entry *entries) {
    guard lock(host_display().lock);
    // Testing start first keeps the subtraction from wrapping: with 256 entries, start 250 allows
    // a count of at most 6.
    if (!host_is_kind(palette, HOST_OBJ_PALETTE) || !entries || start >= uint32_t(palette->size) ||
        count > uint32_t(palette->size) - start)
        return HOST_DDERR_INVALIDPARAMS;
    memcpy(palette->entries + start, entries, sizeof(host_palette_entry) * count);
    palette->dirty = 1;
    return HOST_DD_OK;
}

uint32_t host_palette_get_entries(host_palette *palette, uint32_t flags, uint32_t start,
                                  uint32_t count, host_palette_entry *entries) {
    guard lock(host_display().lock);
    // Same bounds as in host_palette_set_entries, but dirty stays as it was because nothing
    // changes.
    if (!host_is_kind(palette, HOST_OBJ_PALETTE) || !entries || start >= uint32_t(palette->size) ||
        count > uint32_t(palette->size) - start)
        return HOST_DDERR_INVALIDPARAMS;
    memcpy(entries, palette->entries + start, sizeof(host_palette_entry) * count);
    return HOST_DD_OK;
}
