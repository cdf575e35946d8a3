// Texture data, device textures, format choice, pixel conversion and the texture
// registry.
#include "graphics/dx_tex.h"

#include <cstring>
#include <vector>

#include "file/file.h"
#include "file/registry.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_init.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "list/list.h"
#include "mem/mem.h"

// Carries a texture from its file to the device. A file is read into a data record, a device
// format is chosen for it in passes over the app's format list, and the driver's load builds a
// texture from the two, going through a system-memory surface to a video one. Both halves share
// one registry item: use 0 counts holders of the data, use 1 holders of the texture made from it.
// The item leaves the registry when neither is held. A texture only borrows its data, so releasing
// or reloading the data also has to update the texture's pointer.
static const char SRC[] = "lib/src/graphics/dx_tex";

// Bounds on what a texture data file may ask for.
static const int32_t TEX_SIDE_MAX = 32768;
// 64 MiB is 67108864 bytes, so 4096 x 4096 at 4 bytes just fits. The limit also keeps the
// narrowing to 32-bit sizes in the read and save calls lossless.
static const int64_t TEX_PIXEL_BYTES_MAX = 64 * 1024 * 1024;
static const int32_t TEX_PALETTE_MAX = 65536;

// --- texture data ------------------------------------------------------------------

tex_data *tex_data_create(void) {
    // Zeroed memory leaves the pointers null, so a fresh record owns no arrays. With the default
    // replacement alpha of 255, a pixel of alpha 254 becomes opaque in conversion.
    auto *d = static_cast<tex_data *>(mem_calloc(1, sizeof(tex_data), SRC, __LINE__));
    if (!d) return nullptr;
    d->version = 1;
    d->replacement_alpha = 255;
    d->blend_mode = 4;
    return d;
}

// Ignores use counts and the registry, so data that came from tex_data_load must go through
// tex_data_release instead.
void tex_data_free(tex_data *data) {
    if (!data) return;
    mem_free(data->sw_copy, SRC, __LINE__);
    mem_free(data->page_flags, SRC, __LINE__);
    mem_free(data->format.palette, SRC, __LINE__);
    mem_free(data->pixels, SRC, __LINE__);
    mem_free(data, SRC, __LINE__);
}

// The caller's buffer must hold TEX_HEADER_SIZE bytes.
void tex_data_header_write(const tex_data *data, uint8_t *out) {
    byte_writer w(out, TEX_HEADER_SIZE);
    io_fields(w, *data);
}

void tex_data_header_read(const uint8_t *in, tex_data *d) {
    byte_reader r(in, TEX_HEADER_SIZE);
    io_fields(r, *d);
    // The pointers are overwritten, not freed, so pass a record that owns no arrays yet. Nulling
    // them lets tex_data_read free a record whose body was only partly read.
    d->format.pixels = nullptr;
    d->format.palette = nullptr;
    d->page_flags = nullptr;
    d->pixels = nullptr;
    d->sw_copy = nullptr;
}

// Bytes of the pixel array, or -1 when the size is out of bounds.
static int64_t pixel_bytes(const tex_data *d) {
    const pixel_format &f = d->format;
    if (f.width < 1 || f.height < 1 || f.width > TEX_SIDE_MAX || f.height > TEX_SIDE_MAX) return -1;
    if (f.bytes_per_pixel < 1 || f.bytes_per_pixel > 4) return -1;
    // The product is taken in 64 bits: 32768 x 32768 x 4 is 2^32, which would overflow 32 bits
    // before the limit could reject it. The pitch plays no part, because file rows are packed
    // without padding.
    int64_t n = int64_t(f.width) * f.height * f.bytes_per_pixel;
    return n > TEX_PIXEL_BYTES_MAX ? -1 : n;
}

// Returns a block the caller must free, or null if the allocation or the read fails. Callers bound
// the size first, since it is narrowed to 32 bits here.
static void *read_block(int64_t size, file_handle *h) {
    void *block = mem_malloc(int32_t(size), SRC, __LINE__);
    if (!block) return nullptr;
    if (!file_read(int32_t(size), block, h)) {
        mem_free(block, SRC, __LINE__);
        return nullptr;
    }
    return block;
}

// The channel positions of a direct-colour format must lie inside a 32-bit pixel.
static bool shifts_valid(const pixel_format &f) {
    // Shifting a 32-bit value by 32 or more is undefined in C++, and these shifts come straight
    // from the file.
    for (int32_t shift : {f.red_shift, f.green_shift, f.blue_shift, f.alpha_shift})
        if (shift < 0 || shift > 31) return false;
    return true;
}

// Reads what follows the header in file order: palette, pixels, page flags. On failure it returns
// 0 and leaves the blocks read so far in the record, for the caller to free.
static int read_body(tex_data *d, file_handle *h) {
    if (d->version != 1 || !shifts_valid(d->format)) return 0;
    if (d->format.palettised) {
        int32_t n = d->format.palette_entries;
        if (n < 0 || n > TEX_PALETTE_MAX) return 0;
        if (n > 0) {
            // The entry count is at most 65536 here, so the raw block is at most 262144 bytes. Its
            // bytes are decoded into a separate array, entry by entry.
            auto *raw = static_cast<uint8_t *>(read_block(int64_t(n) * 4, h));
            if (!raw) return 0;
            d->format.palette =
                static_cast<uint32_t *>(mem_malloc(n * int32_t(sizeof(uint32_t)), SRC, __LINE__));
            byte_reader r(raw, size_t(n) * 4);
            if (d->format.palette)
                for (int32_t i = 0; i < n; i++)
                    d->format.palette[i] = r.u32();
            // Freed before the check below, so the raw block goes on both outcomes.
            mem_free(raw, SRC, __LINE__);
            if (!d->format.palette) return 0;
        }
    }
    int64_t size = pixel_bytes(d);
    if (size < 0) return 0;
    d->pixels = static_cast<uint8_t *>(read_block(size, h));
    if (!d->pixels) return 0;
    // One flag byte per palette. A count of 0 is accepted and leaves the pointer null.
    if (d->page_flags_present) {
        int32_t n = d->palette_count;
        if (n < 0 || n > TEX_PALETTE_MAX) return 0;
        if (n > 0) {
            d->page_flags = static_cast<uint8_t *>(read_block(n, h));
            if (!d->page_flags) return 0;
        }
    }
    return 1;
}

// Always reads a new, unshared record and leaves the registry alone. A null mode means plain
// reading, and any failure gives null with the file closed.
tex_data *tex_data_read(const file_mode *mode, const char *path) {
    data_file_reading reading(path);
    if (!path) return nullptr;
    file_handle *h = mode ? file_open_mode(mode, path) : file_open(FILE_MODE_READ, path);
    if (!h) return nullptr;
    tex_data *d = nullptr;
    uint8_t header[TEX_HEADER_SIZE];
    if (file_read(TEX_HEADER_SIZE, header, h)) {
        d = static_cast<tex_data *>(mem_calloc(1, sizeof(tex_data), SRC, __LINE__));
        if (d) {
            tex_data_header_read(header, d);
            if (!read_body(d, h)) {
                tex_data_free(d);
                d = nullptr;
            }
        }
    }
    file_close(h);
    return d;
}

// Without an app record there is no registry. Loading then returns unshared data, and releasing
// frees it at once.
static object_registry *registry_of_app(void) {
    app_record *app = app_get();
    return app ? app->tex_registry : nullptr;
}

static int match_equal_key(void *key, void *item) {
    return file_name_equal(static_cast<file_name_record *>(key),
                           static_cast<file_name_record *>(item));
}

static file_name_record *item_holding(int32_t use, void *object, object_registry *registry) {
    if (!object) return nullptr;
    return static_cast<file_name_record *>(
        registry_find_by(use, object, file_name_match_object, registry));
}

// Returns the shared record for a path, reading the file only when no item holds its data. Each
// successful load needs one tex_data_release. Holders get the same record, so a change made
// through one pointer is seen by the others.
tex_data *tex_data_load(const file_mode *mode, const char *path) {
    object_registry *registry = registry_of_app();
    file_name_record *key = file_name_create(0, path, nullptr);
    auto *item = static_cast<file_name_record *>(
        key && registry ? registry_find(key, match_equal_key, registry) : nullptr);
    if (item && item->uses[0].object) {
        // This key served only for the lookup; the registered item has its own.
        file_name_free(key);
        item->uses[0].count++;
        return static_cast<tex_data *>(item->uses[0].object);
    }
    tex_data *d = tex_data_read(mode, path);
    if (!d) {
        char line[FILE_PATH_MAX + 64];
        snprintf(line, sizeof line, "ERROR: COULD NOT LOAD TEXTURE DATA FILE %s\n",
                 path ? path : "");
        debug_print(line);
        // Named by no data file being read (a name of the game's own): the texture's refusal.
        if (!debug_data_file_read() && path) debug_refusal(path, line);
        file_name_free(key);
        return nullptr;
    }
    if (item) {
        // The record was given up while a texture made from it stayed: read afresh and
        // let the texture restore from the new one.
        file_name_free(key);
        // Set rather than incremented: tex_data_release left the count at 0 when it freed the old
        // record.
        item->uses[0].count = 1;
        item->uses[0].object = d;
        // Without this the texture would keep the null pointer that tex_data_release gave it, and
        // tex_restore would have no pixels to rebuild from.
        if (item->uses[1].object) static_cast<texture *>(item->uses[1].object)->data = d;
        return d;
    }
    // The key itself becomes the registry item here, so it is freed only in the other branch.
    if (key && registry) {
        key->uses[0].count = 1;
        key->uses[0].object = d;
        registry_add(key, registry);
    } else {
        file_name_free(key);
    }
    return d;
}

// Gives up one hold. After two loads the count is 2: the first call lowers it to 1 and returns,
// the second reaches 0 and frees the record. Data that no item holds is freed at once.
void tex_data_release(tex_data *data) {
    if (!data) return;
    object_registry *registry = registry_of_app();
    file_name_record *item = item_holding(0, data, registry);
    if (!item) {
        tex_data_free(data);
        return;
    }
    if (--item->uses[0].count > 0) return;
    tex_data_free(data);
    // The item must not keep the freed record, nor its texture point at it.
    item->uses[0].count = 0;
    item->uses[0].object = nullptr;
    // Until a new load reconnects it, tex_restore on this texture releases its surfaces and
    // returns null.
    if (item->uses[1].object) static_cast<texture *>(item->uses[1].object)->data = nullptr;
    // While the texture is still held the item stays, so a later load of the same name can find it
    // and join the two again.
    if (item->uses[1].count < 1) registry_remove(item, registry);
}

// Checks the record before opening the file, so bad data never replaces an existing file. Returns
// 1 on success; failures are logged and give 0.
int tex_data_save(const char *path, tex_data *data) {
    const char *why = "";
    bool ok = data && data->pixels && path;
    int64_t size = ok ? pixel_bytes(data) : -1;
    if (ok && size < 0) ok = false;
    // Stricter than reading: read_body accepts a palettised file with 0 entries, but such a record
    // cannot be saved.
    if (ok && data->format.palettised &&
        (data->format.palette_entries < 1 || !data->format.palette ||
         data->format.palette_entries > TEX_PALETTE_MAX)) {
        ok = false;
        why = " NO PALETTE.";
    }
    int32_t flags = 0;
    if (ok && data->page_flags_present) {
        flags = data->palette_count;
        if (flags < 0 || flags > TEX_PALETTE_MAX) ok = false;
    }
    if (ok) {
        // A direct-colour record writes no palette even if its header carries a count, which
        // matches read_body, where only palettised files have one.
        int32_t entries = data->format.palettised ? data->format.palette_entries : 0;
        std::vector<uint8_t> out;
        // The whole file is built in memory and written in one call. A palettised 256 x 256 image
        // with 256 colours and no page flags takes 236 + 1024 + 65536 = 66796 bytes.
        out.reserve(size_t(TEX_HEADER_SIZE + int64_t(entries) * 4 + size + flags));
        byte_writer w(&out);
        io_fields(w, *data);
        for (int32_t i = 0; i < entries; i++)
            w.u32(data->format.palette[i]);
        w.bytes(data->pixels, size_t(size));
        // Missing page flags are written as zeros.
        if (flags > 0 && data->page_flags)
            w.bytes(data->page_flags, size_t(flags));
        else
            w.skip(size_t(flags));
        file_handle *h = file_open(FILE_MODE_CREATE, path);
        ok = h && file_write(int32_t(out.size()), out.data(), h);
        file_close(h);
    }
    if (!ok)
        debug_printf("ERROR: COULD NOT SAVE TEXTURE DATA TO FILE %s%s\n", path ? path : "", why);
    return ok ? 1 : 0;
}

// An item whose data was released is listed as 0 by 0. The total counts pixels, not bytes, so 256
// x 256 adds 65536 at any depth.
int tex_registry_dump_item(void *item, void *user) {
    auto *r = static_cast<file_name_record *>(item);
    auto *total = static_cast<int32_t *>(user);
    auto *d = static_cast<tex_data *>(r->uses[0].object);
    int32_t w = d ? d->format.width : 0, h = d ? d->format.height : 0;
    debug_printf("REGISTRY TEXTURE DATA FILE: %s  USAGE: %d %d W:%d H:%d \n",
                 r->name ? r->name : "", r->uses[0].count, r->uses[1].count, w, h);
    if (total) *total += w * h;
    return 1;
}

void tex_registry_dump(object_registry *registry) {
    int32_t total = 0;
    registry_visit(tex_registry_dump_item, &total, registry);
    debug_printf("REGISTRY TEXTURE DATA TOTAL PIXEL SIZE: %d\n", total);
}

void tex_registry_item_free(void *item) {
    file_name_free(static_cast<file_name_record *>(item));
}

// --- format choice -----------------------------------------------------------------

static int32_t format_bpp(const pixel_format &f) {
    // A palettised format is measured by the width of its index, not by the colours behind it.
    return f.palettised ? f.palette_bits : f.bits_per_pixel;
}

static bool within(int32_t v, int32_t least, int32_t most) {
    return v >= least && v <= most;
}

// Every pass counts its visit and needs the texture data it searches for.
static tex_data *search_visit(tex_format_search *s) {
    // run_pass does not reset this count, so it adds up over the passes of one search.
    s->visits++;
    if (!s->data) debug_print("INVALID TEXTURE DATA POINTER\n");
    return s->data;
}

// Ends the walk on this format.
static int search_found(tex_format *f, tex_format_search *s) {
    // The 0 returned here goes back through the visitor and stops the list walk, while a 1 lets it
    // continue.
    s->found = 1;
    s->match = f;
    return 0;
}

// Takes the first palettised format in list order that is wide enough, not the tightest. For a
// 4-bit source, an 8-bit format listed before a 4-bit one wins.
int tex_format_match_palette(void *format, void *search) {
    auto *f = static_cast<tex_format *>(format);
    auto *s = static_cast<tex_format_search *>(search);
    tex_data *d = search_visit(s);
    if (!d) return 1;
    if (f->format.palettised && format_bpp(f->format) >= d->source_bpp) return search_found(f, s);
    return 1;
}

int tex_format_match_rgb(void *format, void *search) {
    auto *f = static_cast<tex_format *>(format);
    auto *s = static_cast<tex_format_search *>(search);
    tex_data *d = search_visit(s);
    if (!d) return 1;
    // Stops the walk with nothing found, since no direct-colour format may serve this data.
    if (d->palettised_only) return 0;
    if (f->format.palettised) return 1;
    // Overwritten on each visit, so after a walk without a match it holds the last direct-colour
    // format in the list, for tex_find_format to use as a last resort.
    s->fallback = f;
    const pixel_format &p = f->format;
    if (within(p.bits_per_pixel, d->bpp_min, d->bpp_max) &&
        within(p.green_bits, d->green_min, d->green_max) &&
        within(p.alpha_bits, d->alpha_min, d->alpha_max))
        return search_found(f, s);
    return 1;
}

// Looks for a direct-colour format laid out like the screen. The data's alpha limits and its upper
// depth limit are not tested in this pass, and no fallback is recorded.
int tex_format_match_screen(void *format, void *search) {
    auto *f = static_cast<tex_format *>(format);
    auto *s = static_cast<tex_format_search *>(search);
    tex_data *d = search_visit(s);
    if (!d) return 1;
    if (d->palettised_only) return 0;
    app_record *app = app_get();
    if (!app || f->format.palettised) return 1;
    const pixel_format &p = f->format;
    const pixel_format &screen = app->display_format;
    // The current display mode's depth takes precedence over the one in the display format.
    int32_t mode_bpp = app->display_mode ? int32_t(app->display_mode->pixel_format.rgb_bit_count)
                                         : screen.bits_per_pixel;
    // On a 5-6-5 screen a 16-bit 5-5-5 format fails, because its green has 5 bits against 6,
    // although the depths agree.
    if (p.bits_per_pixel >= d->bpp_min && p.bits_per_pixel == mode_bpp &&
        within(p.green_bits, d->green_min, d->green_max) && p.red_bits == screen.red_bits &&
        p.green_bits == screen.green_bits && p.blue_bits == screen.blue_bits)
        return search_found(f, s);
    return 1;
}

// Clears the last result but leaves the fallback alone, so the caller decides how long that lives.
static int run_pass(list_visit_proc visitor, tex_format_search *s, list_record *formats) {
    s->found = 0;
    s->match = nullptr;
    list_visit(visitor, s, formats);
    return s->found;
}

// The setup's flags choose which passes are tried first, in the order palettised, direct, screen.
// If those find nothing, or no flag is set, the general order below runs. Returns null when no
// pass finds a format and there is no fallback.
tex_format *tex_find_format(render_setup *setup, tex_data *data, app_record *app) {
    if (!app || !app->tex_formats) return nullptr;
    uint32_t flags = setup ? setup->flags : 0;
    tex_format_search s{0, 0, nullptr, nullptr, data};
    list_record *list = app->tex_formats;
    bool found = false;
    if (flags & RSD_FLAG_TEX_PALETTISED) found = run_pass(tex_format_match_palette, &s, list);
    if (!found && (flags & RSD_FLAG_TEX_DIRECT)) found = run_pass(tex_format_match_rgb, &s, list);
    if (!found && (flags & RSD_FLAG_TEX_SCREEN))
        found = run_pass(tex_format_match_screen, &s, list);
    if (found) return s.match;
    // A source of 16 bits cannot fit an 8-bit palettised format, so it passes on to the
    // direct-colour search.
    if (run_pass(tex_format_match_palette, &s, list)) return s.match;
    s.fallback = nullptr;
    if (run_pass(tex_format_match_rgb, &s, list)) return s.match;
    // An exact screen match beats the fallback, which stands only if that last pass fails too.
    tex_format *result = s.fallback;
    if (run_pass(tex_format_match_screen, &s, list)) result = s.match;
    return result;
}

// --- device textures ---------------------------------------------------------------

texture *tex_alloc(void) {
    return static_cast<texture *>(mem_calloc(1, sizeof(texture), SRC, __LINE__));
}

static void release_ref(host_surface **slot) {
    // Clearing the slot makes a second release harmless, which matters because restore and failed
    // loads both come through here.
    if (*slot) host_release(*slot);
    *slot = nullptr;
}

void tex_free_palette(texture *tex) {
    if (!tex) return;
    tex_palette_free(tex->palette);
    tex->palette = nullptr;
}

// Drops the device objects but keeps the record with its data and format pointers, which
// tex_restore needs. The palette goes after the surface it was attached to.
void tex_release_surfaces(texture *tex) {
    if (!tex) return;
    release_ref(&tex->video_texture2);
    release_ref(&tex->video_texture);
    release_ref(&tex->video_surface);
    release_ref(&tex->system_texture);
    release_ref(&tex->system_surface);
    tex_free_palette(tex);
}

// Frees the texture whatever its use count, and leaves the borrowed data alone.
void tex_free(texture *tex) {
    if (!tex) return;
    tex_release_surfaces(tex);
    mem_free(tex, SRC, __LINE__);
}

// The counterpart of tex_data_release for use 1: the last holder frees the texture, and the item
// goes only if the data is not held either.
void tex_release(texture *tex) {
    if (!tex) return;
    object_registry *registry = registry_of_app();
    file_name_record *item = item_holding(1, tex, registry);
    if (!item) {
        tex_free(tex);
        return;
    }
    if (--item->uses[1].count > 0) return;
    tex_free(tex);
    item->uses[1].count = 0;
    item->uses[1].object = nullptr;
    if (item->uses[0].count < 1) registry_remove(item, registry);
}

// Keeps one texture per registered data record. If one exists, it is returned with another hold
// and the format passed in is ignored, so the first caller's choice stands. Unregistered data gets
// a new texture on each call.
texture *tex_get_for_data(render_setup *setup, tex_data *data, tex_format *format) {
    app_record *app = app_get();
    driver_table *t = app ? app->driver_table : nullptr;
    if (!t || !t->tex_load || !data) return nullptr;
    file_name_record *item = item_holding(0, data, app->tex_registry);
    if (!item) return t->tex_load(nullptr, data, format);
    if (item->uses[1].count > 0 && item->uses[1].object) {
        item->uses[1].count++;
        return static_cast<texture *>(item->uses[1].object);
    }
    texture *tex = t->tex_load(nullptr, data, format);
    // A failed load leaves the item unchanged, so the next call tries again.
    if (tex) {
        item->uses[1].count = 1;
        item->uses[1].object = tex;
    }
    return tex;
}

texture *tex_get(render_setup *setup, tex_data *data, app_record *app) {
    if (!data || !app) return nullptr;
    // Must come before the texture is made, because tex_create_palette reads the flags from the
    // data. A texture that already exists is not rebuilt for them.
    if (setup) data->palette_flags = setup->palette_flags;
    tex_format *format = tex_find_format(setup, data, app);
    return tex_get_for_data(setup, data, format);
}

uint8_t pack_nibble_pair(uint16_t pair) {
    // Keeps the low four bits of each byte, the high byte's going to the upper nibble: 0x0A05
    // gives 0xA5.
    return uint8_t(((pair >> 8) & 15) << 4 | (pair & 15));
}

// Converts each source pixel to a common colour with alpha in the top byte, adjusts it, then packs
// it for the destination. The destination must hold the source's full width and height; its own
// size is not consulted.
void tex_convert_pixels(tex_data *data, const pixel_format *dest, uint8_t *first_row) {
    if (!data || !dest || !first_row || !data->pixels) return;
    const pixel_format &src = data->format;
    int32_t sb = src.bytes_per_pixel, db = dest->bytes_per_pixel;
    if (sb < 1 || sb > 4 || db < 1 || db > 4) return;
    const uint8_t *s = data->pixels;
    for (int32_t y = 0; y < src.height; y++) {
        // Destination rows start at multiples of the pitch, while the source pointer simply runs
        // on because its rows have no padding.
        uint8_t *d = first_row + int64_t(y) * dest->pitch;
        for (int32_t x = 0; x < src.width; x++, s += sb, d += db) {
            uint32_t c;
            switch (sb) {
            case 1:
                c = pixfmt_unpack_at(s[0], data->palette_row, &src);
                break;
            case 2:
                c = pixfmt_unpack(le16(s), &src);
                break;
            case 3:
                c = pixfmt_unpack(le16(s) | uint32_t(s[2]) << 16, &src);
                break;
            default:
                c = pixfmt_unpack(le32(s), &src);
                break;
            }
            // Pixels with alpha 0 skip both adjustments, so they alone can stay near black when
            // the data does not ask to keep it.
            if (c >> 24) {
                // Alpha 254 marks pixels that take the data's own alpha: with 128, 0xFE102030
                // becomes 0x80102030. A negative setting leaves 254 in place.
                if ((c >> 24) == 254 && data->replacement_alpha >= 0)
                    c = (c & 0xFFFFFFu) | uint32_t(data->replacement_alpha & 0xFF) << 24;
                // Near black would pack to the colour key.
                if (!data->keep_near_black && ((c >> 16) & 0xFF) < 17 && ((c >> 8) & 0xFF) < 17 &&
                    (c & 0xFF) < 17)
                    c = (c & 0xFF000000u) | 0x111111u;
            }
            uint32_t v = pixfmt_pack(c, dest);
            switch (db) {
            case 1:
                d[0] = uint8_t(v);
                break;
            case 2:
                put_le16(d, uint16_t(v));
                break;
            case 3:
                // Three-byte pixels take their bytes straight from the common colour, low byte
                // first, and not from the packed value.
                d[0] = uint8_t(c);
                d[1] = uint8_t(c >> 8);
                d[2] = uint8_t(c >> 16);
                break;
            default:
                put_le32(d, v);
                break;
            }
        }
    }
}

// Palettised destinations receive the first byte of each source pixel as an index, without colour
// conversion; direct-colour ones go through tex_convert_pixels. Palettised formats of widths other
// than 4 and 8 bits are left unwritten.
void tex_write_pixels(tex_data *data, const pixel_format *dest) {
    if (!data || !dest || !data->pixels || !dest->pixels) return;
    const pixel_format &src = data->format;
    int32_t sb = src.bytes_per_pixel;
    if (sb < 1 || sb > 4) return;
    auto *rows = static_cast<uint8_t *>(dest->pixels);
    if (dest->palettised && dest->palette_bits == 4) {
        for (int32_t y = 0; y < src.height; y++) {
            const uint8_t *s = data->pixels + int64_t(y) * src.width * sb;
            uint8_t *d = rows + int64_t(y) * dest->pitch;
            for (int32_t x = 0; x < src.width; x += 2) {
                uint16_t low = s[int64_t(x) * sb];
                // With an odd width the last byte has no second pixel and its upper nibble is 0: a
                // row of 5 pixels fills 3 bytes.
                uint16_t high = x + 1 < src.width ? s[int64_t(x + 1) * sb] : 0;
                d[x / 2] = pack_nibble_pair(uint16_t(high << 8 | low));
            }
        }
    } else if (dest->palettised && dest->palette_bits == 8) {
        // A step of 0 would write the whole row onto its first byte.
        int32_t db = dest->bytes_per_pixel > 0 ? dest->bytes_per_pixel : 1;
        for (int32_t y = 0; y < src.height; y++) {
            const uint8_t *s = data->pixels + int64_t(y) * src.width * sb;
            uint8_t *d = rows + int64_t(y) * dest->pitch;
            for (int32_t x = 0; x < src.width; x++)
                d[int64_t(x) * db] = s[int64_t(x) * sb];
        }
    } else if (!dest->palettised) {
        tex_convert_pixels(data, dest, rows);
    }
}

int tex_upload_pixels(tex_data *data, host_surface_desc *desc, host_surface *surface) {
    if (!data || !surface) return 0;
    host_surface_desc locked{};
    // DirectDraw expects a descriptor's size to be filled in before the call.
    locked.size = 108;
    if (!dx_check(host_surface_lock(surface, nullptr, &locked, HOST_DDLOCK_WAIT), SRC, __LINE__))
        return 0;
    pixel_format pf{};
    // The layout comes from the locked surface itself, not from the format that was requested.
    pixfmt_from_ddpf(&locked.pixel_format, &pf);
    if (pf.palettised && pf.bytes_per_pixel == 0) pf.bytes_per_pixel = 1;
    pf.width = data->format.width;
    pf.height = data->format.height;
    // The surface's rows can be longer than the image's, so the pitch must come from the lock.
    pf.pitch = locked.pitch;
    pf.pixels = locked.surface;
    // The surface must hold the rows written.
    if (int32_t(locked.width) >= pf.width && int32_t(locked.height) >= pf.height)
        tex_write_pixels(data, &pf);
    // Hands the real pitch back to a caller that passed a descriptor.
    if (desc) desc->pitch = locked.pitch;
    return dx_check(host_surface_unlock(surface, locked.surface), SRC, __LINE__);
}

int tex_create_palette(int32_t bits, tex_data *data, texture *tex) {
    // A direct-colour file keeps whatever count its header held; a device format that wants a
    // palette must not turn that count into an allocation.
    if (!data || !tex || data->format.palette_entries < 1 ||
        data->format.palette_entries > TEX_PALETTE_MAX)
        return 0;
    // The first positive value wins; the last choice puts the whole palette on one page. With 256
    // colours and 16 entries per palette, a page holds 16.
    int32_t per_page = data->format.entries_per_palette;
    if (per_page < 1) per_page = data->palette_entries;
    if (per_page < 1) per_page = data->format.palette_entries;
    tex_palette *p = tex_palette_create(data->palette_flags, bits, per_page,
                                        data->format.palette_entries, data->format.palette);
    if (!p) return 0;
    p->page_flags_present = data->page_flags_present;
    p->page_flags = data->page_flags;
    // Replaces the pointer without freeing an old palette, so the texture must not have one.
    // d3d_tex_load meets this with a new record or one tex_restore has emptied.
    tex->palette = p;
    return 1;
}

// Fills a new texture, or the one given. A given record must have had its surfaces released,
// because the slots are overwritten. Returns null on failure.
texture *d3d_tex_load(texture *tex, tex_data *data, tex_format *format) {
    app_record *app = app_get();
    if (!app || !format || !format->desc || !data || !app->ddraw) return nullptr;
    bool given = tex != nullptr;
    if (!tex) tex = tex_alloc();
    if (!tex) return nullptr;
    tex->data = data;
    tex->format = format;
    // Works on a copy, so the format list's own descriptor is not changed.
    host_surface_desc sys = *format->desc;
    sys.size = 108;
    sys.flags = HOST_DDSD_CAPS | HOST_DDSD_HEIGHT | HOST_DDSD_WIDTH | HOST_DDSD_PIXELFORMAT;
    sys.pixel_format.size = 32;
    sys.width = uint32_t(data->format.width);
    sys.height = uint32_t(data->format.height);
    // Copied once the shared fields are set, so the two surfaces differ only in their
    // capabilities. The video surface gets its memory when the texture is loaded into it.
    host_surface_desc vid = sys;
    sys.caps.caps = HOST_DDSCAPS_TEXTURE | HOST_DDSCAPS_SYSTEMMEMORY;
    vid.caps.caps = HOST_DDSCAPS_TEXTURE | HOST_DDSCAPS_VIDEOMEMORY | HOST_DDSCAPS_ALLOCONLOAD;
    uint32_t key = uint32_t(app->color_key);
    // Each step needs the ones before it, and the first failure skips the rest. The system surface
    // must hold its pixels before the final load copies them, and the palette must exist before it
    // is attached to the video surface.
    bool ok =
        data->format.width >= 1 && data->format.height >= 1 &&
        dx_check(host_dd_create_surface(app->ddraw, &sys, &tex->system_surface), SRC, __LINE__) &&
        tex_upload_pixels(data, &sys, tex->system_surface) &&
        (!data->color_key || dd_set_color_key(key, tex->system_surface)) &&
        (!format->format.palettised ||
         tex_create_palette(format->format.palette_bits, data, tex)) &&
        dx_check(host_surface_query_texture(tex->system_surface, &tex->system_texture), SRC,
                 __LINE__) &&
        dx_check(host_dd_create_surface(app->ddraw, &vid, &tex->video_surface), SRC, __LINE__) &&
        (!tex->palette || dd_palette_attach(tex->palette, tex->video_surface)) &&
        (!data->color_key || dd_set_color_key(key, tex->video_surface)) &&
        dx_check(host_surface_query_texture(tex->video_surface, &tex->video_texture), SRC,
                 __LINE__) &&
        dx_check(host_surface_query_texture(tex->video_surface, &tex->video_texture2), SRC,
                 __LINE__) &&
        dx_check(host_texture_load(tex->video_texture, tex->system_texture), SRC, __LINE__);
    if (ok) {
        ok = dx_check(host_texture_get_handle(tex->video_texture, app->d3d_device, &tex->handle),
                      SRC, __LINE__);
        // The second device interface needs a handle of its own, taken through the second texture
        // interface.
        if (app->d3d2 && app->d3d_device2)
            ok = dx_check(
                host_texture_get_handle(tex->video_texture2, app->d3d_device2, &tex->handle2), SRC,
                __LINE__);
    }
    if (ok) {
        tex->desc.size = 108;
        ok = dx_check(host_surface_get_desc(tex->video_surface, &tex->desc), SRC, __LINE__);
    }
    if (ok) return tex;
    // A record handed in belongs to its holders (a restore): keep it, without surfaces.
    if (given)
        tex_release_surfaces(tex);
    else
        tex_release(tex);
    return nullptr;
}

texture *tex_restore(texture *tex) {
    if (!tex) return nullptr;
    // The result is not acted on, since the surfaces are rebuilt from the texture data either way.
    if (tex->video_surface) dx_check(host_surface_restore(tex->video_surface), SRC, __LINE__);
    tex_release_surfaces(tex);
    // On success this is the same record, so pointers held elsewhere stay valid. On failure the
    // record survives without usable surfaces and the caller gets null.
    texture *r = d3d_tex_load(tex, tex->data, tex->format);
    if (r) r->current_page = 0;
    return r;
}

int tex_write_palette(int first, int count, const uint32_t *colors, int dest_first, texture *tex) {
    if (!tex || !tex->palette) return 0;
    int r = gfx_palette_write(first, count, colors, dest_first, tex->palette);
    // Reset even when the write returned 0, so the texture no longer names a current palette page.
    tex->current_page = -1;
    return r;
}
