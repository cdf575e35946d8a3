// The sample's type: the glyphs of the base page rendered from a system font through
// FreeType, in the cells of the font pages, and the glyph width table measured from the
// same pictures; and short strings rendered the same way for the window pages (digits).
//
// A glyph's ink starts at column 0 of its cell; its lead is the blank the font puts
// before the ink and its advance the ink's width plus one pixel, both in 320x240 pixels,
// so that the drawn text is spaced by what the cells show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/init/kernel_tables.h"

constexpr char SAMPLE_FONT_PATH[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int SAMPLE_BASE_GLYPHS = 231; // 11 rows of 21
constexpr int SAMPLE_CELL = 24;         // 640x480 cell; the 320x240 cell is half
constexpr int SAMPLE_CELL_LO = 12;
constexpr int SAMPLE_INK_LEVELS = 15; // pixel values 1-15; 0 is clear

struct sample_glyphs {
    // Ink levels 0-15, row by row.
    uint8_t cell[SAMPLE_BASE_GLYPHS][SAMPLE_CELL * SAMPLE_CELL];
    uint8_t cell_lo[SAMPLE_BASE_GLYPHS][SAMPLE_CELL_LO * SAMPLE_CELL_LO];
    // Lead in the top three bits, advance in the low five, one byte per glyph of every page.
    uint8_t widths[GLYPH_WIDTH_TABLE_SIZE];
};

// A picture of ink coverage 0-255, row by row.
struct sample_coverage {
    int w = 0, h = 0;
    std::vector<uint8_t> ink;
};

// Renders every glyph of the character code; 0 with a message when the font is missing.
int sample_glyphs_render(sample_glyphs *out, std::string *error);
// `text` at a pixel size, its ink centred in a w x h box.
int sample_text_render(const char *text, int pixels, int w, int h, sample_coverage *out,
                       std::string *error);
// Half the size, each pixel the mean of four.
sample_coverage sample_coverage_half(const sample_coverage &c);
