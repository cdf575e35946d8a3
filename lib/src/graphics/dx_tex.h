// Textures: the source texture data (pixels, palettes and the limits for the device
// format), its file form, the device texture made from it (driver slot 19), the choice
// of device format, pixel conversion, lost-texture restore, and the texture registry
// that shares both with use counts.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"

#include "graphics/pixfmt.h"
#include "host/host_display.h"

struct app_record;
struct file_mode;
struct object_registry;
struct render_setup;
struct tex_format;
struct tex_palette;

// Its fields are the 236-byte header of a texture data file, in file order.
struct tex_data {
    int32_t version;
    int32_t palettised_only;
    int32_t color_key;
    int32_t semi_transparent;
    int32_t tex_page;
    int32_t green_min, green_max;
    int32_t alpha_min, alpha_max;
    int32_t bpp_min, bpp_max;
    uint32_t palette_flags;
    int32_t palette_count;
    int32_t palette_entries; // per palette
    int32_t source_bpp;
    pixel_format format;
    int32_t page_flags_present;
    uint8_t *page_flags;
    int32_t replacement_alpha;
    int32_t blend_mode;
    int32_t keep_near_black;
    int32_t palette_row;
    uint8_t *pixels;
    void *sw_copy;
    int32_t clut_x, clut_y;
    int32_t image_x, image_y;
};

const int32_t TEX_HEADER_SIZE = 236;

// The texture data file's header, listed once for reading and writing: the record's
// words in order, its pixel format inside it; the address words are written as 0 and
// not read. The palette, the pixels and the page flags follow it.
template <class Io, record_of<pixel_format> R> void io_fields(Io &io, R &f) {
    io.field(f.width);
    io.field(f.height);
    io.field(f.pitch);
    io.skip(4); // pixels
    io.field(f.palettised);
    io.field(f.palette_bits);
    io.field(f.indexed_to_8);
    io.field(f.palette_entries);
    io.field(f.entries_per_palette);
    io.skip(4); // palette
    io.field(f.bits_per_pixel);
    io.field(f.bytes_per_pixel);
    io.field(f.red_bits);
    io.field(f.green_bits);
    io.field(f.blue_bits);
    io.field(f.alpha_bits);
    io.field(f.red_mask);
    io.field(f.green_mask);
    io.field(f.blue_mask);
    io.field(f.alpha_mask);
    io.field(f.red_shift);
    io.field(f.green_shift);
    io.field(f.blue_shift);
    io.field(f.alpha_shift);
    io.field(f.red_loss);
    io.field(f.green_loss);
    io.field(f.blue_loss);
    io.field(f.alpha_loss);
    io.field(f.red_max);
    io.field(f.green_max);
    io.field(f.blue_max);
    io.field(f.alpha_max);
}

template <class Io, record_of<tex_data> R> void io_fields(Io &io, R &d) {
    io.field(d.version);
    io.field(d.palettised_only);
    io.field(d.color_key);
    io.field(d.semi_transparent);
    io.field(d.tex_page);
    io.field(d.green_min);
    io.field(d.green_max);
    io.field(d.alpha_min);
    io.field(d.alpha_max);
    io.field(d.bpp_min);
    io.field(d.bpp_max);
    io.field(d.palette_flags);
    io.field(d.palette_count);
    io.field(d.palette_entries);
    io.field(d.source_bpp);
    io_fields(io, d.format);
    io.field(d.page_flags_present);
    io.skip(4); // page_flags
    io.field(d.replacement_alpha);
    io.field(d.blend_mode);
    io.field(d.keep_near_black);
    io.field(d.palette_row);
    io.skip(4); // pixels
    io.skip(4); // sw_copy
    io.field(d.clut_x);
    io.field(d.clut_y);
    io.field(d.image_x);
    io.field(d.image_y);
}

struct texture {
    host_surface *system_surface;
    host_surface *system_texture;
    host_surface *video_surface;
    host_surface *video_texture;
    host_surface *video_texture2;
    host_surface_desc desc;
    uint32_t handle;
    uint32_t handle2;
    tex_format *format;
    tex_data *data; // not owned
    int32_t current_page;
    tex_palette *palette;
    int32_t spare[2];
    uint32_t *page_handles;
};

// The search record of the format visitors.
struct tex_format_search {
    int32_t found;
    int32_t visits;
    tex_format *fallback;
    tex_format *match;
    tex_data *data;
};

// Texture data.
tex_data *tex_data_create(void);
void tex_data_free(tex_data *data);
tex_data *tex_data_load(const file_mode *mode, const char *path);
tex_data *tex_data_read(const file_mode *mode, const char *path);
void tex_data_release(tex_data *data);
int tex_data_save(const char *path, tex_data *data);
// The header in its file form, and back; the address fields are not carried.
void tex_data_header_write(const tex_data *data, uint8_t *out);
void tex_data_header_read(const uint8_t *in, tex_data *data);
void tex_registry_dump(object_registry *registry);
int tex_registry_dump_item(void *item, void *user);
// The registry's item destructor.
void tex_registry_item_free(void *item);

// Textures.
texture *tex_get(render_setup *setup, tex_data *data, app_record *app);
texture *tex_get_for_data(render_setup *setup, tex_data *data, tex_format *format);
tex_format *tex_find_format(render_setup *setup, tex_data *data, app_record *app);
int tex_format_match_palette(void *format, void *search);
int tex_format_match_rgb(void *format, void *search);
int tex_format_match_screen(void *format, void *search);
texture *d3d_tex_load(texture *tex, tex_data *data, tex_format *format);
int tex_upload_pixels(tex_data *data, host_surface_desc *desc, host_surface *surface);
// Writes the pixels into memory laid out as `dest` (pixels, pitch, format).
void tex_write_pixels(tex_data *data, const pixel_format *dest);
void tex_convert_pixels(tex_data *data, const pixel_format *dest, uint8_t *first_row);
uint8_t pack_nibble_pair(uint16_t pair);
int tex_create_palette(int32_t bits, tex_data *data, texture *tex);
void tex_free_palette(texture *tex);
void tex_release_surfaces(texture *tex);
void tex_free(texture *tex);
void tex_release(texture *tex);
texture *tex_alloc(void);
texture *tex_restore(texture *tex);
int tex_write_palette(int first, int count, const uint32_t *colors, int dest_first, texture *tex);
