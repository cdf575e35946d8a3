// Texture palettes and the Direct3D back end's palette slots.
#include "graphics/dx_pal.h"

#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_tex.h"
#include "graphics/pixfmt.h"
#include "mem/mem.h"

// Builds palettes that hold the same colours in several forms and moves them to DirectDraw and
// Direct3D. Packed source colours are converted into device entries, screen pixels and optional
// floats when a palette is created. Later changes take two steps: d3d_palette_write refreshes the
// device entries in memory, then d3d_palette_upload sends them to the DirectDraw palette and
// notifies the texture. The converters skip null arrays but do not check ranges, so their callers
// must.
static const char SRC[] = "lib/src/graphics/dx_pal";

// A source passed in is used in place, not copied: it must outlive the palette, and page fades
// write into it. Flag 1 adds the float copy and flag 2 the argb copy. Any failure frees what was
// built and returns null.
tex_palette *tex_palette_create(uint32_t flags, int32_t bits, int32_t entries_per_page,
                                int32_t entries, uint32_t *source) {
    if (entries < 1 || entries_per_page < 1 || bits < 0 || bits > 8) return nullptr;
    auto *p = static_cast<tex_palette *>(mem_calloc(1, sizeof(tex_palette), SRC, __LINE__));
    if (!p) return nullptr;
    p->flags = flags;
    p->bits = bits;
    p->entries = entries;
    p->entries_per_page = entries_per_page;
    // Rounds up, so 20 entries at 16 per page make 2 pages.
    p->pages = entries / entries_per_page + (entries % entries_per_page ? 1 : 0);
    int32_t n = 1 << bits;
    // The tables cover every index the bit depth can express, even if fewer colours are given: 8
    // bits with 16 entries still allocates 256. A larger entry count wins.
    if (entries > n) n = entries;
    p->device_entries =
        static_cast<host_palette_entry *>(mem_calloc(n, sizeof(host_palette_entry), SRC, __LINE__));
    p->screen_pixels = static_cast<uint32_t *>(mem_calloc(n, sizeof(uint32_t), SRC, __LINE__));
    p->translated = static_cast<uint32_t *>(mem_calloc(n, sizeof(uint32_t), SRC, __LINE__));
    bool ok = p->device_entries && p->screen_pixels && p->translated;
    if (source) {
        p->source = source;
    } else {
        p->source = static_cast<uint32_t *>(mem_calloc(entries, sizeof(uint32_t), SRC, __LINE__));
        // Set before the allocation is checked, which is harmless as the failure path then frees a
        // null or owned pointer; a caller's source never gets this mark.
        p->owns_source = 1;
        ok = ok && p->source;
    }
    if (ok && (flags & 1)) {
        p->floats = static_cast<float *>(mem_calloc(entries * 4, sizeof(float), SRC, __LINE__));
        ok = p->floats != nullptr;
    }
    if (ok && (flags & 2)) {
        p->argb = static_cast<uint32_t *>(mem_calloc(entries, sizeof(uint32_t), SRC, __LINE__));
        ok = p->argb != nullptr;
        // Keeps the starting colours, which palette_page_restore copies back after fades have
        // altered source. Without a source the copy starts as zeros.
        if (ok && source)
            for (int32_t i = 0; i < entries; i++)
                p->argb[i] = source[i];
    }
    if (ok && source) {
        // The device entries must be filled before dd_palette_create below, which hands them over
        // as the initial colours.
        palette_to_entries(entries, 0, source, 0, p->device_entries);
        palette_to_pixels(entries, 0, source, 0, p->screen_pixels);
        // Without flag 1 floats is null and this call does nothing.
        palette_to_floats(entries, 0, source, 0, p->floats);
    }
    app_record *app = app_get();
    // With driver kind 1 no DirectDraw palette is made and dd_palette stays null. Otherwise it is
    // required, so creation also fails when there is no app record.
    if (ok && !(app && app->driver_kind == 1)) ok = dd_palette_create(bits, p) != 0;
    if (!ok) {
        tex_palette_free(p);
        return nullptr;
    }
    return p;
}

// Also cleans up a half-built palette: the record is zeroed on allocation, so parts not reached
// are null. A source supplied by the caller is left to the caller.
void tex_palette_free(tex_palette *palette) {
    if (!palette) return;
    mem_free(palette->floats, SRC, __LINE__);
    mem_free(palette->argb, SRC, __LINE__);
    mem_free(palette->screen_pixels, SRC, __LINE__);
    mem_free(palette->translated, SRC, __LINE__);
    if (palette->owns_source) mem_free(palette->source, SRC, __LINE__);
    if (palette->dd_palette) host_release(palette->dd_palette);
    mem_free(palette->device_entries, SRC, __LINE__);
    mem_free(palette, SRC, __LINE__);
}

int dd_palette_create(int32_t bits, tex_palette *palette) {
    app_record *app = app_get();
    if (!palette || !app || !app->ddraw) return 0;
    uint32_t caps;
    switch (bits) {
    case 1:
        caps = HOST_DDPCAPS_1BIT;
        break;
    case 2:
        caps = HOST_DDPCAPS_2BIT;
        break;
    case 4:
        caps = HOST_DDPCAPS_4BIT;
        break;
    default:
        caps = HOST_DDPCAPS_8BIT | HOST_DDPCAPS_ALLOW256;
        break;
    }
    return dx_check(
        host_dd_create_palette(app->ddraw, caps, palette->device_entries, &palette->dd_palette),
        SRC, __LINE__);
}

int dd_palette_attach(tex_palette *palette, host_surface *surface) {
    if (!palette || !surface) return 0;
    return dx_check(host_surface_set_palette(surface, palette->dd_palette), SRC, __LINE__);
}

int dd_palette_set_entries(int32_t source_index, int32_t count, int32_t device_start,
                           tex_palette *palette) {
    if (!palette || !palette->dd_palette || source_index < 0 || count < 0) return 0;
    int32_t n = 1 << palette->bits;
    if (palette->entries > n) n = palette->entries;
    // Bounds the read from device_entries, using the same size as the allocation in
    // tex_palette_create. The caller has to keep device_start and count within the DirectDraw
    // palette.
    if (int64_t(source_index) + count > n) return 0;
    return dx_check(host_palette_set_entries(palette->dd_palette, 0, uint32_t(device_start),
                                             uint32_t(count),
                                             palette->device_entries + source_index),
                    SRC, __LINE__);
}

// Reads red from bits 16 to 23, green from 8 to 15 and blue from the low byte, dropping the top
// byte: 0x80FF4020 gives red 255, green 64, blue 32.
void palette_to_entries(int32_t count, int32_t first, const uint32_t *source, int32_t dest_first,
                        host_palette_entry *entries) {
    if (!source || !entries) return;
    for (int32_t i = 0; i < count; i++) {
        uint32_t c = source[first + i];
        host_palette_entry &e = entries[dest_first + i];
        e.red = uint8_t(c >> 16);
        e.green = uint8_t(c >> 8);
        e.blue = uint8_t(c);
        e.flags = 0;
    }
}

void palette_to_floats(int32_t count, int32_t first, const uint32_t *source, int32_t dest_first,
                       float *floats) {
    if (!source || !floats) return;
    for (int32_t i = 0; i < count; i++) {
        uint32_t c = source[first + i];
        // Four floats per entry, lowest byte first, the order the page operations pack them back
        // in: 0x80FF4020 becomes 32, 64, 255, 128.
        float *f = floats + size_t(dest_first + i) * 4;
        f[0] = float(c & 0xFF);
        f[1] = float((c >> 8) & 0xFF);
        f[2] = float((c >> 16) & 0xFF);
        f[3] = float(c >> 24);
    }
}

void palette_to_pixels(int32_t count, int32_t first, const uint32_t *source, int32_t dest_first,
                       uint32_t *pixels) {
    if (!source || !pixels) return;
    app_record *app = app_get();
    for (int32_t i = 0; i < count; i++)
        pixels[dest_first + i] = app_color_to_pixel(source[first + i], app);
}

// Looks each index up in source, so indices 3, 1 write source[3] then source[1]. Every index must
// lie inside source, as nothing here checks it.
void palette_remap(int32_t count, int32_t first, int32_t dest_first, const uint8_t *indices,
                   const uint32_t *source, uint32_t *dest) {
    if (!indices || !source || !dest) return;
    for (int32_t i = 0; i < count; i++)
        dest[dest_first + i] = source[indices[first + i]];
}

int d3d_palette_upload(int first, int count, int device_first, tex_palette *palette, texture *tex) {
    if (!palette || !tex || !tex->video_texture) return 0;
    app_record *app = app_get();
    // Pending batched primitives are flushed first, so that they are drawn with the colours they
    // were issued under.
    if (app && app->d3d_device2)
        dx_check(host_device_set_render_state(app->d3d_device2, HOST_D3DRS_FLUSHBATCH, 0), SRC,
                 __LINE__);
    if (tex->video_surface && host_surface_is_lost(tex->video_surface) == HOST_DDERR_SURFACELOST) {
        tex = tex_restore(tex);
        // The palette is taken again from the texture tex_restore returned, so the upload goes to
        // that texture's palette rather than the one passed in.
        palette = tex ? tex->palette : nullptr;
        if (!palette) return 0;
    }
    if (!dd_palette_set_entries(first, count, device_first, palette)) return 0;
    // The texture is told only after the new entries are in place, and only if setting them
    // succeeded.
    return dx_check(host_texture_palette_changed(tex->video_texture, device_first, count), SRC,
                    __LINE__);
}

int d3d_palette_write(int first, int count, const uint32_t *colors, int dest_first,
                      tex_palette *palette) {
    if (!palette) return 0;
    if (!colors || first < 0 || dest_first < 0 || count < 0) return 0;
    int32_t n = 1 << palette->bits;
    if (palette->entries > n) n = palette->entries;
    // first offsets into colors and dest_first into the device entries; only the latter can be
    // bounded here. With 4 bits and 16 entries, writing 6 at 10 fits and 7 is refused.
    if (int64_t(dest_first) + count > n) return 0;
    palette_to_entries(count, first, colors, dest_first, palette->device_entries);
    return 1;
}
