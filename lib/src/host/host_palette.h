// Palettes of the host display: their entries and the DirectDraw palette flags.
#pragma once

#include <cstdint>

#include "host/host_ddraw.h"

// Palette capabilities.
enum : uint32_t {
    HOST_DDPCAPS_4BIT = 0x1,
    HOST_DDPCAPS_8BIT = 0x4,
    // Sets no size by itself: host_dd_create_palette refuses flags that hold only this bit.
    HOST_DDPCAPS_ALLOW256 = 0x40,
    HOST_DDPCAPS_1BIT = 0x100,
    HOST_DDPCAPS_2BIT = 0x200,
};

// Copied as raw bytes between callers' arrays and the palette, so both sides must share this
// layout.
struct host_palette_entry {
    uint8_t red, green, blue, flags;
};

uint32_t host_dd_create_palette(host_ddraw *dd, uint32_t flags, const host_palette_entry *entries,
                                host_palette **out);

// A range that runs past the palette's end is refused whole, with no entry written.
uint32_t host_palette_set_entries(host_palette *palette, uint32_t flags, uint32_t start,
                                  uint32_t count, const host_palette_entry *entries);
uint32_t host_palette_get_entries(host_palette *palette, uint32_t flags, uint32_t start,
                                  uint32_t count, host_palette_entry *entries);
