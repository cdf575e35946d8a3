// Field backgrounds from painted pictures. Every tile's texels go to a slot of an atlas
// image laid out as texture pages of 256x256 texels; the tile map points each tile at its
// slot; the game's own parse and build then make the prebuilt background of the two.
#include "bg_writer.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "bytes/bytes.h"
#include "field/bg_build.h"
#include "field/bg_colour.h"
#include "field/bg_tiles.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field/map_settings.h"
#include "field_writer.h"
#include "graphics/dx_rend.h"
#include "graphics/sw/sw_render.h"
#include "map_info_writer.h"
#include "polygon/anm_pose.h"
#include "tool_app.h"
#include "tool_text.h"

namespace {

// The side of a page in texels. A page holds 256 tiles of 16 texels or 64 of 32. lay_out assigns
// the slots, then image_section and tile_section both read that assignment, which keeps texels and
// tile map in step.
constexpr int ATLAS_SIDE = 256;

// One placed tile. region points into the description's region list, so the description must
// outlive the tiles and its list must not change meanwhile. u and v are the slot's top left texel
// within the page.
struct atlas_tile {
    int layer;
    const bg_region *region;
    int px, py; // picture position
    int page;   // atlas page
    int u, v;
    uint16_t tpage_word;
};

// The comparison relies on the lower and upper layers being numbered after those with 16-texel
// tiles.
int tile_size(int layer) {
    return layer >= BG_REGION_LOWER ? 32 : 16;
}

// Atlas pages in video-memory units: 128 16-bit units per page of 8-bit texels, 256 of
// 16-bit texels; the page-word x field has 4 bits of 64 units.
int page_units(int depth) {
    return depth == 8 ? 128 : 256;
}
int max_pages(int depth) {
    // 1024 units across give 8 pages of 8-bit texels or 4 of 16-bit ones.
    return 16 * 64 / page_units(depth);
}

// The false it returns becomes 0 in the functions that return int, so they can return this call
// directly.
bool fail(std::string *error, const std::string &why) {
    if (error) *error = why;
    return false;
}

// Checks the regions and cuts them into tiles, each with its own slot; equal tiles are not merged.
// The result is ordered by layer, then by region, then row by row, and tile_section depends on
// that order for its runs.
bool lay_out(const bg_description &d, std::vector<atlas_tile> *tiles, int *pages,
             std::string *error) {
    if (d.depth != 8 && d.depth != 16) return fail(error, "depth must be 8 or 16");
    int page = -1, slot = 0, slots = 0, size_of_page = 0;
    for (int layer = BG_REGION_BACK; layer <= BG_REGION_UPPER; layer++) {
        const int size = tile_size(layer);
        for (const bg_region &r : d.regions) {
            if (r.layer != layer) continue;
            if (r.picture < 0 || size_t(r.picture) >= d.pictures.size())
                return fail(error, "a region names a picture that does not exist");
            const bg_picture &pic = d.pictures[size_t(r.picture)];
            // Position and size must be multiples of the layer's tile size. A 32-texel layer
            // refuses x = 48, which a 16-texel layer accepts.
            if (r.w <= 0 || r.h <= 0 || r.x % size || r.y % size || r.w % size || r.h % size ||
                r.x < 0 || r.y < 0 || r.x + r.w > pic.width || r.y + r.h > pic.height)
                return fail(error, "a region is off its picture or off the tile grid");
            if (d.depth == 8 && (r.palette < 0 || r.palette >= d.palette_count))
                return fail(error, "a region names a palette that does not exist");
            for (int y = r.y; y < r.y + r.h; y += size)
                for (int x = r.x; x < r.x + r.w; x += size) {
                    // A page holds tiles of one size, so a change of size starts a new page even
                    // when slots are free. Layers of equal size go on filling the same page.
                    if (page < 0 || slot == slots || size != size_of_page) {
                        page++;
                        slot = 0;
                        size_of_page = size;
                        slots = (ATLAS_SIDE / size) * (ATLAS_SIDE / size);
                        if (page >= max_pages(d.depth))
                            return fail(error, "more tiles than the image pages hold");
                    }
                    const int across = ATLAS_SIDE / size;
                    // Slots run left to right, then down. With 16-texel tiles, slot 19 is column 3
                    // of row 1, so u is 48 and v is 16.
                    atlas_tile t{layer, &r, x, y, page, slot % across * size, slot / across * size,
                                 0};
                    const int units = page * page_units(d.depth);
                    // The back layer gets blend 0 whatever its region says.
                    const int blend = layer == BG_REGION_BACK ? 0 : r.blend_mode & 3;
                    // Bits 0-3 hold the page's x in steps of 64 units, bits 5-6 the blend mode and
                    // bits 7-8 the depth. Page 3 at 8 bits with blend 1 gives 6 | 32 | 128 = 0xA6.
                    t.tpage_word =
                        uint16_t((units / 64) | blend << 5 | (d.depth == 8 ? 1 : 2) << 7);
                    tiles->push_back(t);
                    slot++;
                }
        }
    }
    *pages = page + 1;
    if (tiles->empty()) return fail(error, "no tiles");
    return true;
}

// Writes a palette block and a pixel block, each led by its byte length, position and size. The
// pages lie side by side, so one row of the pixel block crosses all of them.
std::vector<uint8_t> image_section(const bg_description &d, const std::vector<atlas_tile> &tiles,
                                   int pages) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    // 16-bit texels carry their colour themselves, so the palette block shrinks to its 12-byte
    // header.
    const int count = d.depth == 8 ? d.palette_count : 0;
    const int entries = d.depth == 8 ? 256 : 0;
    // The length includes the header: two palettes take 12 + 2 * 256 * 2 = 1036 bytes.
    w.u32(uint32_t(12 + count * entries * 2));
    w.u16(0);
    w.u16(uint16_t(BG_PALETTE_ROW0));
    w.u16(uint16_t(entries));
    w.u16(uint16_t(count));
    // Entries that the description leaves out are written as 0, so the block has the length stated
    // above.
    for (int i = 0; i < count * entries; i++)
        w.u16(size_t(i) < d.palettes.size() ? d.palettes[size_t(i)] : 0);
    // Two 8-bit pages make 256 units, which is 512 bytes a row.
    const int units = pages * page_units(d.depth);
    const size_t row_bytes = size_t(units) * 2;
    std::vector<uint8_t> pixels(row_bytes * ATLAS_SIDE, 0);
    for (const atlas_tile &t : tiles) {
        const bg_picture &pic = d.pictures[size_t(t.region->picture)];
        const int size = tile_size(t.layer);
        // The page's left edge in bytes, at two bytes a unit: 256 a page for 8-bit texels and 512
        // for 16-bit ones.
        const size_t page_x = size_t(t.page) * page_units(d.depth) * 2;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                const uint16_t p = pic.pixels[size_t(t.py + y) * pic.width + t.px + x];
                const size_t row = size_t(t.v + y) * row_bytes;
                // At 8 bits the picture's value is a palette index and its low byte is kept. At 16
                // bits it is the colour, hence two bytes per texel.
                if (d.depth == 8)
                    pixels[row + page_x + t.u + x] = uint8_t(p);
                else
                    put_le16(&pixels[row + page_x + 2 * size_t(t.u + x)], p);
            }
    }
    w.u32(uint32_t(12 + pixels.size()));
    w.u16(0);
    w.u16(0);
    w.u16(uint16_t(units));
    w.u16(ATLAS_SIDE);
    w.bytes(pixels.data(), pixels.size());
    w.u32(0); // no second image
    return out;
}

// The palette's row goes above the low six bits, which stay 0 for column 0. Palette 3 therefore
// adds 192 to the first row's word. At 16 bits the region's palette is ignored.
uint16_t clut_of(const bg_description &d, const bg_region &r) {
    return uint16_t((BG_PALETTE_ROW0 + (d.depth == 8 ? r.palette : 0)) * 64);
}

// Bit 7 marks a blended tile and the low six bits hold the state: state 5 with blending gives
// 0x85.
uint8_t state_of(const bg_region &r) {
    return uint8_t((r.blended ? 0x80 : 0) | (r.state & 0x3F));
}

// Fills five buffers side by side and joins them at the end, because the offsets at the front need
// the final sizes. Within each layer the runs and the tiles are written in the same order, so a
// run's count finds its tiles.
std::vector<uint8_t> tile_section(const bg_description &d, const std::vector<atlas_tile> &tiles) {
    std::vector<uint8_t> lists, back, pages, cover, plain;
    byte_writer l(&lists), wb(&back), wp(&pages), wc(&cover), wpl(&plain);
    int32_t plain_count = 0;
    for (int layer = BG_REGION_BACK; layer <= BG_REGION_UPPER; layer++) {
        // Runs of tiles that share a page word, each closed by a group marker; cover
        // tiles carry their own page word and need no markers.
        size_t i = 0;
        std::vector<const atlas_tile *> of;
        for (const atlas_tile &t : tiles)
            if (t.layer == layer) of.push_back(&t);
        // Cover tiles get a single entry with their total count, and none when there are no such
        // tiles.
        if (layer == BG_REGION_COVER && !of.empty()) {
            l.i16(0);
            l.i16(0);
            l.i16(int16_t(of.size()));
        }
        while (layer != BG_REGION_COVER && i < of.size()) {
            size_t end = i;
            // Tiles with equal page words that are not adjacent form separate runs. A new page or
            // a change of blend mode ends a run.
            while (end < of.size() && of[end]->tpage_word == of[i]->tpage_word)
                end++;
            l.i16(0);
            // Lower and upper tiles share one buffer, so this is the run's first tile in it. After
            // four lower tiles, the first upper run starts at 4. The other layer gets 0.
            l.i16(int16_t(layer >= BG_REGION_LOWER ? plain_count : 0));
            l.i16(int16_t(end - i));
            l.i16(TILE_GROUP_MARKER);
            l.i16(0);
            l.i16(0);
            // One page word per run, in the same order as the runs in the lists.
            wp.u16(of[i]->tpage_word);
            if (layer >= BG_REGION_LOWER) plain_count += int32_t(end - i);
            i = end;
        }
        for (const atlas_tile *t : of) {
            const bg_region &r = *t->region;
            const int16_t x = int16_t(d.origin_x + t->px), y = int16_t(d.origin_y + t->py);
            // The record's length depends on the layer: 8 bytes for a back tile, 14 for a cover
            // tile and 10 for a lower or upper one.
            byte_writer &w = layer == BG_REGION_BACK ? wb : layer == BG_REGION_COVER ? wc : wpl;
            w.i16(x);
            w.i16(y);
            w.u8(uint8_t(t->u));
            w.u8(uint8_t(t->v));
            w.u16(clut_of(d, r));
            if (layer == BG_REGION_COVER) {
                w.u16(t->tpage_word);
                w.u16(r.depth);
            }
            if (layer != BG_REGION_BACK) {
                w.u8(state_of(r));
                w.u8(r.mask);
            }
        }
        // Written for an empty layer too, because a list is known only by its place in the
        // sequence.
        l.u16(TILE_LIST_END);
    }
    std::vector<uint8_t> out;
    byte_writer w(&out);
    // Four 32-bit offsets take 16 bytes and the lists follow directly. The lists have no offset of
    // their own.
    const uint32_t back_at = 16 + uint32_t(lists.size());
    const uint32_t pages_at = back_at + uint32_t(back.size());
    const uint32_t cover_at = pages_at + uint32_t(pages.size());
    const uint32_t plain_at = cover_at + uint32_t(cover.size());
    for (uint32_t at : {back_at, pages_at, cover_at, plain_at})
        w.u32(at);
    for (const auto *part : {&lists, &back, &pages, &cover, &plain})
        w.bytes(part->data(), part->size());
    return out;
}

// Takes decimal, hexadecimal and octal, as base 0 allows: "0x10" is 16 and "010" is 8. Text after
// the digits, as in "12a", makes it fail, and the result is written only on success.
bool number(const std::string &s, int *out) {
    try {
        size_t used = 0;
        long v = std::stol(s, &used, 0);
        if (used != s.size() || v < -2000000000L || v > 2000000000L) return false;
        *out = int(v);
        return true;
    } catch (...) {
        return false;
    }
}

// The numbers are picture, x, y, width and height, then one colour for a rectangle, or the cell
// size and two colours for a checker. Parts outside the picture are clipped without an error.
bool paint(bg_description *d, const std::vector<int> &n, bool checker, std::string *why) {
    if (n[0] < 0 || size_t(n[0]) >= d->pictures.size()) return *why = "no such picture", false;
    bg_picture &p = d->pictures[size_t(n[0])];
    // A cell size below 1 would divide by zero in the loop.
    const int cell = checker ? std::max(1, n[5]) : 1;
    for (int y = std::max(0, n[2]); y < std::min(p.height, n[2] + n[4]); y++)
        for (int x = std::max(0, n[1]); x < std::min(p.width, n[1] + n[3]); x++) {
            // Cells count from the rectangle's corner, not the picture's. With cells of 8, the
            // texel 8 to the right and 0 down is in an odd cell and takes the second colour.
            const bool odd = checker && (((x - n[1]) / cell + (y - n[2]) / cell) & 1);
            p.pixels[size_t(y) * p.width + x] = uint16_t(checker ? n[odd ? 7 : 6] : n[5]);
        }
    return true;
}

// The view the field draws a map's models through, set up as a map start sets it: the
// 640x448 field viewport, the map's near plane and the field's far plane, and the camera
// section's matrix and projection distance. The cover tiles' depths are projected through
// it, so that a model before a cover tile is nearer than the tile. The display values
// and the posing flags are given back afterwards.
struct field_view_for_build {
    tool_app tool;
    // These initialisers copy the globals when the object is made, before start changes them. The
    // destructor writes the copies back.
    field_display_values display = field_display;
    int32_t resolution = field_resolution;
    uint32_t pose_flags = *anm_get_flags_address();
    // Stays 0 until the camera has been created, so the destructor frees only what exists.
    int camera = 0;

    // 1 when the camera section could be read.
    int start() {
        app_record *app = tool.app.get();
        // The camera's matrices are stored as the software table stores them: no device.
        tool.table->set_matrix = sw_set_matrix;
        // Must come before the viewport is filled in, which reads its position and size from
        // field_display.
        set_field_display_mode(0, 2);
        app->width = 640;
        app->height = 480;
        // The last two values are the inclusive right and bottom edges: a width of 640 from x = 0
        // ends at 639.
        app->viewport = {field_display.viewport_x,
                         field_display.viewport_y,
                         field_display.viewport_width,
                         field_display.viewport_height,
                         field_display.viewport_x + field_display.viewport_width - 1,
                         field_display.viewport_y + field_display.viewport_height - 1};
        set_field_view(app);
        init_map_settings();
        apply_map_settings(app);
        camera = render_camera_create(app);
        // The camera section is read only once there is a camera to receive it.
        return camera && section_camera_loader(nullptr);
    }
    // The body runs before the members are destroyed, so the app is still there when the camera is
    // freed.
    ~field_view_for_build() {
        if (camera) render_camera_free(tool.app.get());
        field_display = display;
        field_resolution = resolution;
        anm_set_flags(&pose_flags);
    }
};

} // namespace

uint16_t bg_colour15(int red, int green, int blue, bool opaque) {
    // Five bits a channel with red lowest: red 31 and blue 31 give 0x7C1F. Larger values are cut
    // to their low five bits, so 32 becomes 0.
    uint16_t c = uint16_t((red & 31) | (green & 31) << 5 | (blue & 31) << 10);
    // Opaque black becomes the darkest blue, one step above zero.
    if (c == 0 && opaque) c = 1 << 10; // 0 is the transparent colour
    return c;
}

// Reads one statement a line: a keyword, its numbers, and for regions some options. The work goes
// into a local description, so a failure leaves the caller's as it was. Later statements use what
// earlier ones set up, so their order matters.
int bg_description_parse(const std::string &text, bg_description *out, std::string *error) {
    bg_description d;
    std::istringstream in(text);
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        line_number++;
        std::vector<std::string> w = tool_line_words(line);
        if (w.empty()) continue;
        std::vector<int> n;
        // After the loop, i is the first word that is not a number. Words from there on are an
        // error unless the statement consumes them.
        size_t i = 1;
        for (; i < w.size(); i++) {
            int v;
            if (!number(w[i], &v)) break;
            n.push_back(v);
        }
        std::string why;
        // Also records the reason. A keyword with too few numbers falls through the whole chain,
        // and the last branch sees that why is set and does not call the statement unknown.
        auto need = [&](size_t count) {
            if (n.size() < count) why = "too few numbers";
            return n.size() >= count;
        };
        const std::string &k = w[0];
        if (k == "depth" && need(1)) {
            d.depth = n[0];
        } else if (k == "origin" && need(2)) {
            d.origin_x = n[0];
            d.origin_y = n[1];
        } else if (k == "scroll" && need(4)) {
            for (int j = 0; j < 4; j++)
                d.scroll[j] = int16_t(n[size_t(j)]);
        } else if (k == "camera" && need(15)) {
            camera_spec c;
            for (int j = 0; j < 9; j++)
                c.rotation[j] = int16_t(n[size_t(j)]);
            for (int j = 0; j < 3; j++)
                c.translation[j] = n[size_t(9 + j)];
            c.offset_x = int16_t(n[12]);
            c.offset_y = int16_t(n[13]);
            c.distance = int16_t(n[14]);
            d.camera = camera_build(c);
        } else if (k == "map" && need(1)) {
            d.map_id = uint16_t(n[0]);
        } else if (k == "palettes" && need(1)) {
            // Clears the colours set so far, so this statement has to come before the colour and
            // ramp lines.
            if (n[0] < 0 || n[0] > 256) {
                why = "palette count out of range";
            } else {
                d.palette_count = n[0];
                d.palettes.assign(size_t(n[0]) * 256, 0);
            }
        } else if (k == "colour" && need(5)) {
            // Black given as 0 0 0 is not marked opaque and stays 0, the transparent colour.
            if (n[0] < 0 || n[0] >= d.palette_count || n[1] < 0 || n[1] > 255)
                why = "no such palette entry";
            else
                d.palettes[size_t(n[0]) * 256 + size_t(n[1])] =
                    bg_colour15(n[2], n[3], n[4], n[2] || n[3] || n[4]);
        } else if (k == "ramp" && need(9)) {
            if (n[0] < 0 || n[0] >= d.palette_count || n[1] < 0 || n[2] < 1 || n[1] + n[2] > 256) {
                why = "no such palette entries";
            } else {
                for (int j = 0; j < n[2]; j++) {
                    // Moves linearly from a to b and reaches both ends: 0 to 31 over four entries
                    // gives 0, 10, 20 and 31. The max avoids a division by zero for a single
                    // entry.
                    auto mix = [&](int a, int b) {
                        return a + (b - a) * j / std::max(1, n[2] - 1);
                    };
                    d.palettes[size_t(n[0]) * 256 + size_t(n[1] + j)] =
                        bg_colour15(mix(n[3], n[6]), mix(n[4], n[7]), mix(n[5], n[8]));
                }
            }
        } else if (k == "picture" && need(2)) {
            // Pictures are numbered from 0 in the order of these statements, and start out filled
            // with 0.
            if (n[0] <= 0 || n[1] <= 0 || n[0] > 4096 || n[1] > 4096) {
                why = "picture size out of range";
            } else {
                bg_picture p;
                p.width = n[0];
                p.height = n[1];
                p.pixels.assign(size_t(n[0]) * size_t(n[1]), 0);
                d.pictures.push_back(std::move(p));
            }
        } else if (k == "rect" && need(6)) {
            paint(&d, n, false, &why);
        } else if (k == "checker" && need(8)) {
            paint(&d, n, true, &why);
        } else if ((k == "back" || k == "cover" || k == "lower" || k == "upper") &&
                   need(k == "cover" ? 7 : 6)) {
            // Only the syntax is checked here. Whether the picture, palette and tile grid fit is
            // left to lay_out, so a region may come before the picture it names.
            bg_region r;
            r.layer = k == "back"    ? BG_REGION_BACK
                      : k == "cover" ? BG_REGION_COVER
                      : k == "lower" ? BG_REGION_LOWER
                                     : BG_REGION_UPPER;
            r.picture = n[0];
            r.x = n[1];
            r.y = n[2];
            r.w = n[3];
            r.h = n[4];
            r.palette = n[5];
            if (k == "cover") r.depth = uint16_t(n[6]);
            // Options after the numbers: blend MODE, state S MASK.
            size_t o = 1 + n.size();
            // Each branch steps over its own arguments and the loop steps over the option word. An
            // option with a missing or bad argument is reported as unknown.
            for (; why.empty() && o < w.size(); o++) {
                int a = 0, b = 0;
                if (w[o] == "blend" && o + 1 < w.size() && number(w[o + 1], &a)) {
                    r.blended = 1;
                    r.blend_mode = a & 3;
                    o++;
                } else if (w[o] == "state" && o + 2 < w.size() && number(w[o + 1], &a) &&
                           number(w[o + 2], &b)) {
                    r.state = uint8_t(a & 0x3F);
                    r.mask = uint8_t(b);
                    o += 2;
                } else {
                    why = "unknown option " + w[o];
                }
            }
            if (r.layer == BG_REGION_BACK && r.blended) why = "back tiles cannot blend";
            d.regions.push_back(r);
            // Marks the options as consumed, or the check below would reject them as unexpected
            // words.
            i = w.size();
        } else if (why.empty()) {
            why = "unknown statement " + k;
        }
        if (why.empty() && i < w.size()) why = "unexpected " + w[i];
        if (!why.empty()) return fail(error, "line " + std::to_string(line_number) + ": " + why);
    }
    *out = std::move(d);
    return 1;
}

// Needs no game state, unlike bg_write_sections, and fills only the image and the tiles.
int bg_write_image_and_tiles(const bg_description &d, bg_sections *out, std::string *error) {
    std::vector<atlas_tile> tiles;
    int pages = 0;
    if (!lay_out(d, &tiles, &pages, error)) return 0;
    // lay_out checks regions against the stated width and height only. This test makes sure the
    // pixels are there before image_section indexes them.
    for (const atlas_tile &t : tiles) {
        const bg_picture &pic = d.pictures[size_t(t.region->picture)];
        if (pic.pixels.size() != size_t(pic.width) * size_t(pic.height))
            return fail(error, "a picture's pixels do not match its size");
    }
    out->image = image_section(d, tiles, pages);
    out->tiles = tile_section(d, tiles);
    return 1;
}

// Twenty bytes, zero except for the four scroll values at offsets 12, 14, 16 and 18.
std::vector<uint8_t> bg_info_section(const bg_description &d) {
    std::vector<uint8_t> info(20, 0);
    for (int j = 0; j < 4; j++)
        put_le16(&info[size_t(12 + 2 * j)], uint16_t(d.scroll[j]));
    return info;
}

// Packs the sections into a field file and sends it through the game's loaders, which work on
// global state. After the file is adopted there is no early return, so the frees and restores at
// the end run on failure too. The image and tiles stay in the output even if the build fails.
int bg_write_sections(const bg_description &d, bg_sections *out, std::string *error) {
    if (!bg_write_image_and_tiles(d, out, error)) return 0;
    std::vector<std::vector<uint8_t>> sections(FIELD_WRITER_SECTIONS);
    sections[FIELD_SECTION_IMAGE] = out->image;
    sections[FIELD_SECTION_TILES] = out->tiles;
    sections[FIELD_SECTION_INFO] = bg_info_section(d);
    if (!d.camera.empty()) sections[FIELD_SECTION_CAMERA] = d.camera;
    std::vector<uint8_t> file;
    // Still safe to leave here, since no global has been changed yet.
    if (!field_file_build(sections, &file, error)) return 0;
    const uint16_t saved_map = field_loading_map_id;
    const int32_t saved_prebuilt = bg_prebuilt;
    int ok = field_file_adopt(file.data(), uint32_t(file.size()));
    // The parse gets a copy it may write to, and the tiles handed to the caller stay as they were
    // built.
    std::vector<uint8_t> tiles = out->tiles;
    field_loading_map_id = d.map_id;
    bg_prebuilt = 0;
    std::unique_ptr<field_view_for_build> view;
    bool no_camera = false;
    // The view has to exist through the parse and the build, and is made only for a description
    // with a camera. If the camera section cannot be read, the steps below are skipped.
    if (ok && !d.camera.empty()) {
        view = std::make_unique<field_view_for_build>();
        no_camera = !view->start();
        if (no_camera) ok = 0;
    }
    // Pages of an earlier background must be gone before the parse. From here each step runs only
    // if those before it succeeded.
    bg_pages_clear();
    ok = ok && parse_bg_image();
    ok = ok && parse_tile_map(tiles.data(), uint32_t(tiles.size()));
    ok = ok && build_background();
    // Cleared even after a failed step, so that no earlier result is left in the output.
    out->prebuilt.clear();
    ok = ok && write_prebuilt_background_to(&out->prebuilt);
    if (!ok && error)
        *error =
            no_camera ? "the camera section could not be read" : "the background did not build";
    // Runs whatever the outcome, and takes down what the steps above may have left in the globals.
    bg_free_layers();
    bg_pages_clear();
    tile_buffers_free();
    free_bg_palettes();
    free_field_file();
    field_loading_map_id = saved_map;
    bg_prebuilt = saved_prebuilt;
    // Ends the view by hand, which frees the camera and gives back the display values once the
    // background has been freed.
    view.reset();
    return ok;
}
