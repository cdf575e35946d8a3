// Texture palettes: colours as ARGB words and in the forms the devices need, the
// device palette attached to a palettised texture, pages of entries, and the Direct3D
// back end's page upload (driver slot 20) and entry write (slot 21).
#pragma once

#include <cstdint>

#include "host/host_display.h"

struct texture;

struct tex_palette {
    uint32_t flags; // bit 0 float copies, bit 1 an ARGB copy
    int32_t entries;
    int32_t bits;
    int32_t pages;
    int32_t entries_per_page;
    int32_t owns_source;
    uint32_t *source;
    int32_t page_flags_present;
    uint8_t *page_flags; // not owned
    float *floats;       // blue, green, red, alpha per entry
    uint32_t *argb;
    host_palette_entry *device_entries;
    host_palette *dd_palette;
    uint32_t *screen_pixels;
    uint32_t *translated;
};

tex_palette *tex_palette_create(uint32_t flags, int32_t bits, int32_t entries_per_page,
                                int32_t entries, uint32_t *source);
void tex_palette_free(tex_palette *palette);
int dd_palette_create(int32_t bits, tex_palette *palette);
int dd_palette_attach(tex_palette *palette, host_surface *surface);
int dd_palette_set_entries(int32_t source_index, int32_t count, int32_t device_start,
                           tex_palette *palette);
void palette_to_entries(int32_t count, int32_t first, const uint32_t *source, int32_t dest_first,
                        host_palette_entry *entries);
void palette_to_floats(int32_t count, int32_t first, const uint32_t *source, int32_t dest_first,
                       float *floats);
void palette_to_pixels(int32_t count, int32_t first, const uint32_t *source, int32_t dest_first,
                       uint32_t *pixels);
void palette_remap(int32_t count, int32_t first, int32_t dest_first, const uint8_t *indices,
                   const uint32_t *source, uint32_t *dest);
// Driver slots 20 and 21 of the Direct3D back end.
int d3d_palette_upload(int first, int count, int device_first, tex_palette *palette, texture *tex);
int d3d_palette_write(int first, int count, const uint32_t *colors, int dest_first,
                      tex_palette *palette);
