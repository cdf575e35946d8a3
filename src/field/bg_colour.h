// The background's colours: 15-bit console colours turned into screen pixels and 8-bit
// channels, the map's converted palettes (with exactly one transparent index each), the
// sprite palettes, the 16-bit blend tables of the software path, and the palette
// transfers that the event scripts use to read and replace rows of the palette block.
#pragma once

#include <cstdint>
#include <vector>

// 1 when the screen is RGB 565, 0 for RGB 555; set when the field module starts.
extern int32_t field_screen_565;

enum : uint16_t { BG_COLOUR_PALETTISED = 1, BG_COLOUR_DIRECT = 2 };
enum : uint16_t { PALETTE_KIND_16 = 0, PALETTE_KIND_256 = 1, PALETTE_KIND_NONE = 2 };
enum : uint8_t {
    BG_ENTRY_CLEAR = 0,
    BG_ENTRY_SEMI = 1,
    BG_ENTRY_OPAQUE = 2,
    BG_ENTRY_BLACK = 3,
};
constexpr int32_t BG_PALETTE_ROW0 = 480; // the video-memory row of palette 0
constexpr int32_t BG_PALETTE_MAX_ENTRIES = 256;
constexpr int32_t PALETTE_NO_SUBSTITUTE = 256;

struct bg_palette_entry {
    uint16_t pixel;
    uint8_t red, green, blue, alpha;
    uint8_t kind;
    uint8_t spare;
    int32_t changed;
};

struct bg_palette_table {
    uint16_t colour_mode;
    int32_t screen_565;
    uint16_t palette_count, entries_per_palette, current_palette, palette_kind;
    std::vector<bg_palette_entry> entries; // palette-major
    std::vector<uint8_t> palette_flags;    // 1: the palette has a transparent colour
    int32_t palette_changed;
};
extern bg_palette_table bg_palettes;

// Only pixel and kind are filled.
struct sprite_palette_table {
    uint16_t palette_count, entries_per_palette, current_palette, palette_kind;
    std::vector<bg_palette_entry> entries;
};
extern sprite_palette_table sprite_palettes;

struct palette_clear_list {
    int32_t substitute; // for texel index 0; PALETTE_NO_SUBSTITUTE for none
    int32_t indices[256];
    int32_t count;
    int32_t palette_count;
};

// The palette block of section 3 as parsed for the running map. The colours are a copy
// that the conversion and the palette transfers change in place.
struct bg_palette_block {
    uint32_t length;
    uint16_t x, y;
    uint16_t entries_per_palette, palette_count;
    std::vector<uint16_t> colours;
};
extern bg_palette_block bg_palette_image;

struct palette_rect {
    int32_t x, y, w, h;
};

uint16_t psx_color_to_pixel(uint16_t colour, int32_t palette_kind);
uint16_t psx_color_to_rgb(uint16_t colour, int32_t palette_kind, uint8_t *red, uint8_t *green,
                          uint8_t *blue);
// 2 without palettes, 1 for more than 16 entries, else 0.
uint16_t palette_kind(int32_t entries_per_palette, int32_t palette_count);

int convert_bg_palettes(int32_t entries_per_palette, int32_t palette_count, uint16_t *colours,
                        int32_t kind);
void palette_remap_alloc(int32_t palette_count);
void palette_remap_free(void);
uint8_t remap_pixel_index(int32_t index, int32_t palette_row);
// The rectangle is in palette coordinates (x first entry, y first palette).
int reconvert_palette_rect(const palette_rect *rect, const uint16_t *colours, int32_t kind);
int convert_sprite_palettes(int32_t entries_per_palette, int32_t palette_count,
                            const uint16_t *colours, int32_t kind);
int32_t set_bg_palette(int32_t palette);
void free_bg_palettes(void);

// Reads section 3's palette block and converts its palettes: 1, or 0 with one debug
// line when the block does not fit in the section.
int parse_bg_palette(void);
// The same from bytes in memory.
int parse_bg_palette_from(const uint8_t *data, uint32_t size);

int blend_tables_create(void);
void blend_tables_free(void);
uint16_t blend_prescale(uint16_t source, int32_t mode);
uint16_t blend_pixel(uint16_t destination, uint16_t source, int32_t mode, int32_t prescaled);

// Transfers clip to the palette block: rows and entries outside it are neither read
// (the buffer gets 0 there) nor written.
void field_vram_read(const palette_rect *rect, uint16_t *buffer);
void field_vram_write(palette_rect *rect, const uint16_t *buffer);
// Four bytes per entry x .. x + w - 1 of a palette row: blue, green, red, alpha.
int palette_row_to_argb(const palette_rect *rect, const uint16_t *colours, uint8_t *out,
                        int32_t row);
// Where a palette write pushes its new colours: (first entry, entry count, BGRA entries,
// palette index). Installed by the background texture pages; null until then.
extern void (*bg_palette_refresh)(int32_t first, int32_t count, const uint8_t *bgra,
                                  int32_t palette_index);

// End of a field frame: a palette change becomes the latched notice.
void bg_palette_latch(void);
