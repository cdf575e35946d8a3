// The menu archive's textures ("NAME.TEX", which the texture loader takes for "NAME.tim"):
// the font pages with the glyphs of sample_font.h, the window pages with the frame, the
// cursor hand, the digits, the countdown box, the button pictures and the symbol font,
// the twelve faces and the load screen's picture. Every texture is 8-bit indexed with
// sixteen palettes of sixteen colours and index 0 clear.
//
// Text colour c draws with palette 2c: the font pages give each even palette a colour of
// its own (the odd ones copy it), graded over the fifteen ink levels. The window pages
// and the pictures hold the same colours in every palette, so that any palette number
// shows them.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "sample.h"
#include "sample_font.h"
#include "tex_writer.h"

namespace {

constexpr int PAGE = 256;
constexpr int PALETTES = 16, ENTRIES = 16;
constexpr int COLUMNS = 21;

// --- indexed pictures ------------------------------------------------------------------

tex_file new_texture(int size) {
    tex_file t = tex_file_palettised(size, size, 4, ENTRIES, PALETTES);
    tex_file_set(&t, 8, 1); // the colour key: index 0 is clear
    return t;
}

void put(tex_file *t, int x, int y, uint8_t index) {
    const int w = tex_file_get(t, 60), h = tex_file_get(t, 64);
    if (x >= 0 && y >= 0 && x < w && y < h) t->pixels[size_t(y) * size_t(w) + size_t(x)] = index;
}

// One palette in all sixteen.
void same_palettes(tex_file *t, const uint32_t (&colours)[ENTRIES]) {
    for (int p = 0; p < PALETTES; p++)
        for (int i = 0; i < ENTRIES; i++)
            t->palette[size_t(p * ENTRIES + i)] = colours[i];
}

uint32_t mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
        out |= uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// --- font pages ------------------------------------------------------------------------

// Text colours 0-7: grey, blue, red, purple, green, cyan, yellow, white.
const uint32_t TEXT_COLOURS[8] = {0xFF9098A0u, 0xFF6890FFu, 0xFFFF5048u, 0xFFD070FFu,
                                  0xFF58E060u, 0xFF50E0E8u, 0xFFFFE050u, 0xFFFFFFFFu};
// The faintest ink level fades towards a dark blue, the window fill's hue.
constexpr uint32_t INK_FLOOR = 0xFF101830u;

void font_palettes(tex_file *t) {
    for (int p = 0; p < PALETTES; p++) {
        const uint32_t colour = TEXT_COLOURS[p / 2];
        t->palette[size_t(p * ENTRIES)] = 0;
        for (int level = 1; level < ENTRIES; level++)
            t->palette[size_t(p * ENTRIES + level)] =
                mix(INK_FLOOR, colour, float(level) / float(SAMPLE_INK_LEVELS));
    }
}

void put_cell(tex_file *t, int x0, int y0, const uint8_t *cell, int size, int width) {
    for (int y = 0; y < size; y++)
        for (int x = 0; x < width; x++)
            if (cell[y * size + x]) put(t, x0 + x, y0 + y, cell[y * size + x]);
}

// Font pages a and b of the 640x480 sheet, and the one 320x240 page.
void paint_font(const sample_glyphs &g, tex_file *a, tex_file *b, tex_file *lo) {
    for (int code = 0; code < SAMPLE_BASE_GLYPHS; code++) {
        const int column = code % COLUMNS, row = code / COLUMNS;
        const int x = SAMPLE_CELL * column, y = SAMPLE_CELL * row;
        if (x > 240)
            put_cell(b, x - PAGE, y, g.cell[code], SAMPLE_CELL, SAMPLE_CELL);
        else
            put_cell(a, x, y, g.cell[code], SAMPLE_CELL, std::min(SAMPLE_CELL, PAGE - x));
        put_cell(lo, SAMPLE_CELL_LO * column, SAMPLE_CELL_LO * row, g.cell_lo[code], SAMPLE_CELL_LO,
                 SAMPLE_CELL_LO);
    }
}

// --- window pages ----------------------------------------------------------------------

enum window_colour : uint8_t {
    CLEAR,
    WHITE,
    LIGHT,
    MID,
    DARK,
    INNER,
    SKIN,
    SKIN_SHADE,
    RED,
    GREEN,
    BLUE,
    YELLOW,
    CYAN,
    PURPLE,
    ORANGE,
    SHADOW,
};

const uint32_t WINDOW_COLOURS[ENTRIES] = {
    0,           0xFFFFFFFFu, 0xFFC8CCD8u, 0xFF8C90A0u, 0xFF50546Au, 0xFF101420u,
    0xFFFFE4C4u, 0xFFCC9E78u, 0xFFE03830u, 0xFF30C048u, 0xFF3868E8u, 0xFFF0D030u,
    0xFF40C8E0u, 0xFFB058E0u, 0xFFF08828u, 0xFF000000u,
};

// The 640x480 window sheet: pages a-d as its quarters.
struct sheet {
    tex_file page[4];
};

enum { PAGE_A, PAGE_B, PAGE_C, PAGE_D };

// Ink coverage in four grey steps, the strongest white.
uint8_t grey_of(uint8_t coverage, int dim) {
    const uint8_t steps[2][4] = {{DARK, MID, LIGHT, WHITE}, {INNER, INNER, DARK, MID}};
    if (coverage < 32) return CLEAR;
    return steps[dim][std::min(3, (coverage - 32) / 56)];
}

void put_coverage(tex_file *t, int x0, int y0, const sample_coverage &c, int dim = 0) {
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            const uint8_t index = grey_of(c.ink[size_t(y) * size_t(c.w) + size_t(x)], dim);
            if (index) put(t, x0 + x, y0 + y, index);
        }
}

// The frame's profile from its outer edge inwards: a mid-grey rim, a light border, a
// darker inner line; the rest is clear, so that the fill shows.
const uint8_t FRAME_PROFILE[8] = {MID, WHITE, LIGHT, LIGHT, MID, DARK, INNER, CLEAR};
const uint8_t FRAME_PROFILE_LO[4] = {WHITE, LIGHT, INNER, CLEAR};

// A piece of frame: `band` pixels deep; `across` gives, for each texel, its distance
// from the outer edge. Corners are rounded.
struct frame_piece {
    int x, y, w, h;
    enum { TOP, BOTTOM, LEFT, RIGHT, TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT } kind;
};

void paint_frame(tex_file *t, const frame_piece (&pieces)[8], const uint8_t *profile, int band) {
    const float radius = float(band) / 2;
    for (const frame_piece &p : pieces)
        for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++) {
                const int from_left = x, from_right = p.w - 1 - x;
                const int from_top = y, from_bottom = p.h - 1 - y;
                float d = 0;
                int i = 0, j = 0, corner = 1;
                switch (p.kind) {
                case frame_piece::TOP:
                    d = float(from_top), corner = 0;
                    break;
                case frame_piece::BOTTOM:
                    d = float(from_bottom), corner = 0;
                    break;
                case frame_piece::LEFT:
                    d = float(from_left), corner = 0;
                    break;
                case frame_piece::RIGHT:
                    d = float(from_right), corner = 0;
                    break;
                case frame_piece::TOP_LEFT:
                    i = from_left, j = from_top;
                    break;
                case frame_piece::TOP_RIGHT:
                    i = from_right, j = from_top;
                    break;
                case frame_piece::BOTTOM_LEFT:
                    i = from_left, j = from_bottom;
                    break;
                case frame_piece::BOTTOM_RIGHT:
                    i = from_right, j = from_bottom;
                    break;
                }
                if (corner) {
                    d = float(std::min(i, j));
                    if (float(i) < radius && float(j) < radius) {
                        const float di = radius - float(i) - 0.5f, dj = radius - float(j) - 0.5f;
                        d = radius - std::sqrt(di * di + dj * dj);
                        if (d < 0) continue;
                    }
                }
                put(t, p.x + x, p.y + y, profile[std::min(band - 1, int(d))]);
            }
}

// The pointing hand, facing right, over a w x h box: a cuff, the palm with its folded
// fingers and the stretched index finger, outlined.
int in_hand(float u, float v) {
    const bool cuff = u < 0.24f && v > 0.18f && v < 0.9f;
    const bool palm = u >= 0.2f && u < 0.6f && v > 0.12f && v < 0.96f;
    const bool finger =
        u >= 0.5f && u < 0.96f && v > 0.14f && v < 0.42f && !(u > 0.9f && (v < 0.18f || v > 0.38f));
    if (cuff) return 1;
    if (finger || palm) return 2;
    return 0;
}

void paint_hand(tex_file *t, int x0, int y0, int w, int h) {
    auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return in_hand((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int part = at(x, y);
            if (!part) continue;
            const bool edge = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
            // Knuckle lines between the folded fingers.
            const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
            const bool knuckle = part == 2 && u > 0.42f && u < 0.58f &&
                                 (std::fabs(v - 0.6f) < 0.03f || std::fabs(v - 0.78f) < 0.03f);
            uint8_t index = part == 1 ? WHITE : SKIN;
            if (edge)
                index = INNER;
            else if (knuckle || (part == 2 && v > 0.86f))
                index = SKIN_SHADE;
            else if (part == 1 && (x + y) % 5 == 0)
                index = LIGHT;
            put(t, x0 + x, y0 + y, index);
        }
}

void paint_ellipse(tex_file *t, int x0, int y0, int w, int h, uint8_t index) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float u = (float(x) + 0.5f) / float(w) * 2 - 1;
            const float v = (float(y) + 0.5f) / float(h) * 2 - 1;
            if (u * u + v * v <= 1) put(t, x0 + x, y0 + y, index);
        }
}

// A round button: dark outline, white rim, coloured face with a light spot.
void paint_button(tex_file *t, int x0, int y0, int size, uint8_t colour) {
    const float r = float(size) / 2;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy) / r;
            if (d > 1) continue;
            uint8_t index = d > 0.9f ? uint8_t(INNER) : d > 0.78f ? uint8_t(WHITE) : colour;
            const float sx = dx / r + 0.3f, sy = dy / r + 0.3f;
            if (index == colour && sx * sx + sy * sy < 0.05f) index = WHITE;
            put(t, x0 + x, y0 + y, index);
        }
}

// A pictogram of the symbol font in a size x size cell: one of eight shapes in one of
// six colours, chosen by the cell's number.
void paint_symbol(tex_file *t, int x0, int y0, int size, int cell) {
    const uint8_t colours[6] = {RED, GREEN, BLUE, YELLOW, CYAN, PURPLE};
    const uint8_t colour = colours[(cell / 8) % 6];
    const int shape = cell % 8;
    auto inside = [&](float u, float v) { // u, v in -1..1
        switch (shape) {
        case 0:
            return u * u + v * v < 0.7f;
        case 1:
            return std::fabs(u) < 0.7f && std::fabs(v) < 0.7f;
        case 2:
            return std::fabs(u) + std::fabs(v) < 0.9f;
        case 3:
            return v > -0.7f && v < 0.7f && std::fabs(u) < (v + 0.7f) * 0.6f;
        case 4:
            return v > -0.7f && v < 0.7f && std::fabs(u) < (0.7f - v) * 0.6f;
        case 5:
            return (std::fabs(u) < 0.25f || std::fabs(v) < 0.25f) && u * u + v * v < 0.8f;
        case 6:
            return u * u + v * v < 0.8f && u * u + v * v > 0.25f;
        default:
            return std::fabs(v) < 0.3f && std::fabs(u) < 0.8f;
        }
    };
    auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= size || y >= size) return false;
        return inside((float(x) + 0.5f) / float(size) * 2 - 1,
                      (float(y) + 0.5f) / float(size) * 2 - 1);
    };
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            if (!at(x, y)) continue;
            const bool edge = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
            put(t, x0 + x, y0 + y, edge ? uint8_t(INNER) : colour);
        }
}

// The character a symbol cell spells: codes 0-9 are the digits and 10-35 the letters, in
// cells 64 on; cell 213 is the colon. 0 for the pictograms.
char symbol_letter(int cell) {
    if (cell == 213) return ':';
    if (cell < 64 || cell >= 100) return 0;
    const int code = cell - 64;
    return code < 10 ? char('0' + code) : char('A' + code - 10);
}

// A symbol's ink: the labels in cyan over a dark rim, the colon (dim -1) in the digits' greys.
void put_symbol_ink(tex_file *t, int x0, int y0, const sample_coverage &c, int dim) {
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            const uint8_t ink = c.ink[size_t(y) * size_t(c.w) + size_t(x)];
            const uint8_t index = dim < 0     ? grey_of(ink, 0)
                                  : ink < 32  ? uint8_t(CLEAR)
                                  : ink < 112 ? uint8_t(DARK)
                                              : uint8_t(CYAN);
            if (index) put(t, x0 + x, y0 + y, index);
        }
}

// The marks above a symbol: a small downward triangle, yellow or cyan.
void paint_mark(tex_file *t, int x0, int y0, int size, uint8_t colour) {
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = (float(x) + 0.5f) / float(size) * 2 - 1;
            const float v = (float(y) + 0.5f) / float(size) * 2 - 1;
            if (v > -0.5f && v < 0.7f && std::fabs(u) < (0.7f - v) * 0.7f)
                put(t, x0 + x, y0 + y, colour);
        }
}

// The technique reels' symbols 2, 1 and 0, cells of 32 x 16 from (160, 64) (twice that on
// the 640x480 sheet's page b): as many yellow discs as the symbol's number, and a dark dash
// for symbol 0.
void paint_technique_symbols(tex_file *b, tex_file *lo) {
    for (int scale : {2, 1}) {
        tex_file *t = scale == 2 ? b : lo;
        const int w = 32 * scale, h = 16 * scale, d = 12 * scale;
        for (int sym = 0; sym < 3; sym++) {
            const int x0 = (scale == 2 ? 64 : 160) + w * (2 - sym), y0 = scale == 2 ? 128 : 64;
            if (sym == 0) {
                for (int y = h / 2 - scale; y < h / 2 + scale; y++)
                    for (int x = w / 4; x < 3 * w / 4; x++)
                        put(t, x0 + x, y0 + y, INNER);
            }
            for (int k = 0; k < sym; k++) {
                const int x = sym == 1 ? (w - d) / 2 : w / 4 * (1 + 2 * k) - d / 2;
                paint_button(t, x0 + x, y0 + (h - d) / 2, d, YELLOW);
            }
        }
    }
}

int paint_digits(tex_file *b, tex_file *lo, std::string *error) {
    for (int d = 0; d < 10; d++) {
        const char digit[2] = {char('0' + d), 0};
        sample_coverage small, large;
        // The menu digits, 14x16 (7x8 at 320x240), and the box digits, 32x42 (16x21).
        if (!sample_text_render(digit, 17, 14, 16, &small, error) ||
            !sample_text_render(digit, 44, 32, 42, &large, error))
            return 0;
        put_coverage(b, 16 + 16 * d, 0, small);
        put_coverage(lo, 136 + 8 * d, 0, sample_coverage_half(small));
        const int row = d < 5 ? 160 : 208, row_lo = d < 5 ? 80 : 104;
        put_coverage(b, (d % 5) * 32 + 96, row, large);
        put_coverage(lo, 176 + 16 * (d % 5), row_lo, sample_coverage_half(large));
    }
    // The countdown's separator: bright on even seconds, dim on odd ones.
    sample_coverage colon;
    if (!sample_text_render(":", 44, 16, 42, &colon, error)) return 0;
    const sample_coverage colon_lo = sample_coverage_half(colon);
    put_coverage(b, 64, 160, colon);
    put_coverage(b, 80, 160, colon, 1);
    put_coverage(lo, 160, 80, colon_lo);
    put_coverage(lo, 168, 80, colon_lo, 1);
    return 1;
}

// The battle's damage glyphs, cut by the battle scene from the second window texture of
// the 320x240 layout (the lone page) and from pages b-d of the 640x480 sheet at twice the
// size: the digits, the words for a miss, an outright kill and a full recovery (in two
// pieces), and the MP suffix. Black-rimmed so that they read over the stage.
struct damage_glyph {
    const char *text;
    int u, v, w, h; // in the 320x240 layout
};

void put_rimmed(tex_file *t, int x0, int y0, int w, int h, const sample_coverage &c) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            put(t, x0 + x, y0 + y, CLEAR);
    auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < c.w && y < c.h &&
               c.ink[size_t(y) * size_t(c.w) + size_t(x)] >= 32;
    };
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            if (inked(x, y))
                put(t, x0 + x, y0 + y, grey_of(c.ink[size_t(y) * size_t(c.w) + size_t(x)], 0));
            else if (inked(x - 1, y) || inked(x + 1, y) || inked(x, y - 1) || inked(x, y + 1))
                put(t, x0 + x, y0 + y, SHADOW);
        }
}

int paint_damage_glyphs(sheet *s, tex_file *lo, std::string *error) {
    std::vector<damage_glyph> glyphs = {{"Miss", 128, 136, 24, 11},
                                        {"MP", 128, 147, 15, 5},
                                        {"Slain", 32, 224, 32, 10},
                                        {"Full", 32, 234, 32, 10},
                                        {"HP", 32, 244, 18, 10}};
    static const char *const DIGITS[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int d = 0; d < 10; d++)
        glyphs.push_back({DIGITS[d], 152 + 8 * d, 136, 8, 11});
    for (const damage_glyph &g : glyphs) {
        const int w = 2 * g.w, h = 2 * g.h, u = 2 * g.u, v = 2 * g.v;
        sample_coverage c;
        // One pixel inside the cell all round for the rim.
        const int pixels = g.text[1] ? h * 4 / 5 : h; // a digit fills its cell
        if (!sample_text_render(g.text, pixels, w - 2, h - 2, &c, error)) return 0;
        sample_coverage framed;
        framed.w = w;
        framed.h = h;
        framed.ink.assign(size_t(w) * size_t(h), 0);
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++)
                framed.ink[size_t(y + 1) * size_t(w) + size_t(x + 1)] =
                    c.ink[size_t(y) * size_t(c.w) + size_t(x)];
        // The scene's choice of page: the lower quarters are pages c and d, the upper ones b.
        const int page = u >= 256 ? (v >= 256 ? PAGE_D : PAGE_B) : (v >= 256 ? PAGE_C : PAGE_B);
        put_rimmed(&s->page[page], u % 256, v % 256, w, h, framed);
        put_rimmed(lo, g.u, g.v, g.w, g.h, sample_coverage_half(framed));
    }
    return 1;
}

// The pointer the battle scene puts over each enemy that can be aimed at, cut from
// (0, 208, 48, 16) of the 320x240 layout's page and from page c at twice the size: an
// arrow pointing left at the enemy, black-rimmed like the damage glyphs.
void paint_pointer(tex_file *t, int x0, int y0, int w, int h) {
    auto inside = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const float u = (float(x) + 0.5f) / float(w);
        const float v = std::fabs((float(y) + 0.5f) / float(h) * 2 - 1);
        if (u < 0.04f || u > 0.5f) return false;
        if (u < 0.25f) return v < 0.85f * (u - 0.04f) / 0.21f;
        return v < 0.3f;
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t index = CLEAR;
            if (inside(x, y))
                index = YELLOW;
            else if (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1))
                index = SHADOW;
            put(t, x0 + x, y0 + y, index);
        }
}

// --- the equipment and orb cells ------------------------------------------------------

// The orb icon's face takes its colour from the palette, so that an orb shows the colour
// of its kind: the menus draw it with palettes 4, 5, 8, 9 and 10.
const struct {
    int palette;
    uint32_t colour;
} ORB_KIND_COLOURS[] = {
    {4, 0xFFF0D030u}, {5, 0xFFE03830u}, {8, 0xFFB058E0u}, {9, 0xFF30C048u}, {10, 0xFF3868E8u}};

void orb_palettes(tex_file *t) {
    for (const auto &k : ORB_KIND_COLOURS)
        t->palette[size_t(k.palette * ENTRIES + ORANGE)] = k.colour;
}

// A cell of the sheet, (u, v, w, h) in the 320x240 layout's units: painted by `paint`
// (texel x, y within the cell, the cell's size) at twice the size on the 640x480 sheet
// and 1:1 on the lone page.
template <typename Paint>
void paint_cell(sheet *s, tex_file *lo, int u, int v, int w, int h, Paint paint) {
    for (int scale : {2, 1})
        for (int y = 0; y < h * scale; y++)
            for (int x = 0; x < w * scale; x++) {
                const uint8_t index = paint(x, y, w * scale, h * scale);
                if (!index) continue;
                if (scale == 1) {
                    put(lo, u + x, v + y, index);
                    continue;
                }
                const int sx = 2 * u + x, sy = 2 * v + y;
                const int page = (sx >= PAGE ? 1 : 0) + (sy >= PAGE ? 2 : 0);
                put(&s->page[page], sx % PAGE, sy % PAGE, index);
            }
}

// Distance from the cell's centre, 0 there and 1 at its inscribed circle.
float from_centre(int x, int y, int w, int h) {
    const float dx = (float(x) + 0.5f) / float(w) * 2 - 1,
                dy = (float(y) + 0.5f) / float(h) * 2 - 1;
    return std::sqrt(dx * dx + dy * dy);
}

// A five-pointed star's test, u and v in -1..1.
bool in_star(float u, float v) {
    const float angle = std::atan2(u, -v), r = std::sqrt(u * u + v * v);
    const float sector = 2 * float(M_PI) / 5;
    const float a = std::fabs(std::fmod(angle + 2 * float(M_PI), sector) - sector / 2);
    // Between the inner and the outer radius by the angle to the nearest point.
    return r < 0.42f + 0.5f * (a / (sector / 2));
}

// The slot strips' cells: the socket of a slot of normal growth (112, 32) and of the other
// growth (128, 48), the link between joined slots (112, 48), the orb (128, 32) in its
// kind's colour, and an orb detail's lit (144, 32) and unlit (160, 32) star; the gauges'
// frame (136, 8, 64 x 8).
void paint_equipment_cells(sheet *s, tex_file *lo) {
    auto socket = [](bool other) {
        return [other](int x, int y, int w, int h) -> uint8_t {
            const float d = from_centre(x, y, w, h);
            if (d > 0.82f) return CLEAR;
            if (d > 0.68f) return other ? YELLOW : MID;
            if (d > 0.58f) return DARK;
            return other && d < 0.2f ? uint8_t(YELLOW) : uint8_t(CLEAR);
        };
    };
    paint_cell(s, lo, 112, 32, 16, 16, socket(false));
    paint_cell(s, lo, 128, 48, 16, 16, socket(true));
    paint_cell(s, lo, 112, 48, 16, 16, [](int x, int y, int w, int h) -> uint8_t {
        const int band = std::max(1, h / 8);
        if (std::abs(2 * y + 1 - h) > 2 * band) return CLEAR;
        return x < w / 8 || x >= w - w / 8      ? uint8_t(CLEAR)
               : std::abs(2 * y + 1 - h) > band ? uint8_t(DARK)
                                                : uint8_t(LIGHT);
    });
    paint_cell(s, lo, 128, 32, 16, 16, [](int x, int y, int w, int h) -> uint8_t {
        const float d = from_centre(x, y, w, h);
        if (d > 0.58f) return CLEAR;
        if (d > 0.48f) return INNER;
        const float sx = (float(x) + 0.5f) / float(w) - 0.4f,
                    sy = (float(y) + 0.5f) / float(h) - 0.4f;
        return sx * sx + sy * sy < 0.006f ? uint8_t(WHITE) : uint8_t(ORANGE);
    });
    for (int lit : {1, 0})
        paint_cell(
            s, lo, lit ? 144 : 160, 32, 16, 16, [lit](int x, int y, int w, int h) -> uint8_t {
                auto at = [&](int i, int j) {
                    return i >= 0 && j >= 0 && i < w && j < h &&
                           in_star((float(i) + 0.5f) / float(w) * 2 - 1,
                                   (float(j) + 0.5f) / float(h) * 2 - 1);
                };
                if (!at(x, y)) return CLEAR;
                const bool edge = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
                return edge ? uint8_t(INNER) : lit ? uint8_t(ORANGE) : uint8_t(DARK);
            });
    paint_cell(s, lo, 136, 8, 64, 8, [](int x, int y, int w, int h) -> uint8_t {
        const int rim = std::max(1, h / 8);
        const bool outer = x < rim || y < rim || x >= w - rim || y >= h - rim;
        const bool inner = x < 2 * rim || y < 2 * rim || x >= w - 2 * rim || y >= h - 2 * rim;
        return outer ? uint8_t(LIGHT) : inner ? uint8_t(DARK) : uint8_t(CLEAR);
    });
}

// The window pages of both layouts.
int paint_windows(sheet *s, tex_file *lo, std::string *error) {
    for (tex_file &p : s->page)
        same_palettes(&p, WINDOW_COLOURS);
    same_palettes(lo, WINDOW_COLOURS);

    const frame_piece frame[8] = {
        {0, 192, 16, 8, frame_piece::TOP},         {32, 216, 16, 8, frame_piece::BOTTOM},
        {56, 224, 8, 16, frame_piece::RIGHT},      {0, 224, 8, 16, frame_piece::LEFT},
        {0, 208, 8, 8, frame_piece::TOP_LEFT},     {24, 208, 8, 8, frame_piece::TOP_RIGHT},
        {32, 200, 8, 8, frame_piece::BOTTOM_LEFT}, {56, 200, 8, 8, frame_piece::BOTTOM_RIGHT},
    };
    const frame_piece frame_lo[8] = {
        {0, 224, 8, 4, frame_piece::TOP},          {16, 236, 8, 4, frame_piece::BOTTOM},
        {28, 240, 4, 8, frame_piece::RIGHT},       {0, 236, 4, 8, frame_piece::LEFT},
        {0, 232, 4, 4, frame_piece::TOP_LEFT},     {12, 232, 4, 4, frame_piece::TOP_RIGHT},
        {16, 228, 4, 4, frame_piece::BOTTOM_LEFT}, {28, 228, 4, 4, frame_piece::BOTTOM_RIGHT},
    };
    paint_frame(&s->page[PAGE_C], frame, FRAME_PROFILE, 8);
    paint_frame(lo, frame_lo, FRAME_PROFILE_LO, 4);

    paint_hand(&s->page[PAGE_B], 192, 16, 48, 26);
    paint_ellipse(&s->page[PAGE_A], 52, 152, 40, 8, SHADOW);
    paint_hand(lo, 224, 8, 24, 13);
    paint_ellipse(lo, 28, 76, 20, 4, SHADOW);

    if (!paint_digits(&s->page[PAGE_B], lo, error)) return 0;

    // Buttons 0xF6-0xF9: green, red, blue, yellow.
    paint_button(&s->page[PAGE_A], 192, 128, 32, GREEN);
    paint_button(&s->page[PAGE_B], 32, 128, 32, RED);
    paint_button(&s->page[PAGE_B], 0, 128, 32, BLUE);
    paint_button(&s->page[PAGE_A], 224, 128, 32, YELLOW);
    paint_technique_symbols(&s->page[PAGE_B], lo);
    const int lo_u[4] = {96, 144, 128, 112};
    const uint8_t lo_colour[4] = {GREEN, RED, BLUE, YELLOW};
    for (int k = 0; k < 4; k++)
        paint_button(lo, lo_u[k], 64, 16, lo_colour[k]);

    // The symbol font: page d in 16x16 cells; at 320x240 8x8 cells from (128, 128). Cells 49
    // and 50 are the two marks (the first left clear), 64-99 the digits and letters the labels
    // spell with, 213 the play time's colon; the rest are pictograms.
    for (int cell = 0; cell < 256; cell++) {
        const int x = 16 * (cell % 16), y = 16 * (cell / 16);
        const int x_lo = 128 + 8 * (cell % 16), y_lo = 128 + 8 * (cell / 16);
        const char letter = symbol_letter(cell);
        if (cell == 49) {
            // The mark over the plain digits and letters: none, the labels stand alone.
        } else if (cell == 50) {
            paint_mark(&s->page[PAGE_D], x, y, 16, CYAN);
            paint_mark(lo, x_lo, y_lo, 8, CYAN);
        } else if (letter) {
            const char text[2] = {letter, 0};
            sample_coverage c;
            if (!sample_text_render(text, letter == ':' ? 17 : 15, 16, 16, &c, error)) return 0;
            const int dim = letter == ':' ? -1 : 0;
            put_symbol_ink(&s->page[PAGE_D], x, y, c, dim);
            put_symbol_ink(lo, x_lo, y_lo, sample_coverage_half(c), dim);
        } else {
            paint_symbol(&s->page[PAGE_D], x, y, 16, cell);
            paint_symbol(lo, x_lo, y_lo, 8, cell);
        }
    }
    for (tex_file &p : s->page)
        orb_palettes(&p);
    orb_palettes(lo);
    paint_equipment_cells(s, lo);
    paint_pointer(&s->page[PAGE_C], 0, 160, 96, 32);
    paint_pointer(lo, 0, 208, 48, 16);
    // Over the symbol cells that no symbol code reaches.
    return paint_damage_glyphs(s, lo, error);
}

// --- faces and the picture -------------------------------------------------------------

struct portrait {
    uint32_t background, skin, hair, clothes;
    float hair_length; // 0 short, 1 to the shoulders
};

// In the order of the characters' numbers.
const portrait PORTRAITS[12] = {
    {0xFF304878u, 0xFFF0C8A0u, 0xFF202020u, 0xFF4060A0u, 0.2f},
    {0xFF503830u, 0xFF8C5C3Cu, 0xFF181010u, 0xFF707070u, 0.0f},
    {0xFF385838u, 0xFFF4D0B0u, 0xFF5A3018u, 0xFFE0E0E0u, 1.0f},
    {0xFF584068u, 0xFFF8DCC0u, 0xFFE0C060u, 0xFFC04070u, 0.8f},
    {0xFF603020u, 0xFFD08040u, 0xFFE05020u, 0xFF802018u, 0.5f},
    {0xFF284050u, 0xFFE8C098u, 0xFF303848u, 0xFF4878A0u, 0.9f},
    {0xFF485020u, 0xFFC89870u, 0xFF484848u, 0xFF6C6040u, 0.1f},
    {0xFF402838u, 0xFFF0D0B8u, 0xFFB0B0C0u, 0xFF303058u, 0.3f},
    {0xFF203828u, 0xFFA8C8A0u, 0xFF306030u, 0xFF286048u, 0.6f},
    {0xFF304050u, 0xFFF0C8A0u, 0xFF303030u, 0xFF6080C0u, 0.4f},
    {0xFF483858u, 0xFFF8E0D0u, 0xFF8040A0u, 0xFFD0A0E0u, 1.0f},
    {0xFF202020u, 0xFFD8B898u, 0xFFF0F0F0u, 0xFF502020u, 0.7f},
};

enum face_colour : uint8_t {
    F_CLEAR,
    F_BACK,
    F_BACK_LIGHT,
    F_SKIN,
    F_SKIN_SHADE,
    F_HAIR,
    F_HAIR_SHADE,
    F_CLOTHES,
    F_CLOTHES_SHADE,
    F_EYE,
    F_WHITE,
    F_MOUTH,
};

uint32_t darker(uint32_t c, float f) {
    return mix(c, 0xFF000000u, f);
}

// The portrait at (u, v) of its used area, u and v in 0-1.
uint8_t portrait_at(const portrait &p, float u, float v) {
    const float hx = (u - 0.5f) / 0.3f, hy = (v - 0.4f) / 0.3f; // the head
    const float head = hx * hx + hy * hy;
    const float sx = (u - 0.5f) / 0.5f, sy = (v - 1.05f) / 0.3f; // the shoulders
    const bool hair_top = head < 1.2f && v < 0.3f;
    const bool hair_side = p.hair_length > 0.05f && std::fabs(u - 0.5f) > 0.2f &&
                           std::fabs(u - 0.5f) < 0.36f && v > 0.2f &&
                           v < 0.4f + 0.5f * p.hair_length;
    if (hair_top || (hair_side && head > 0.6f))
        return head < 1 && v > 0.22f ? F_HAIR_SHADE : F_HAIR;
    if (head < 1) {
        const float ex = std::fabs(u - 0.5f) - 0.11f, ey = v - 0.4f;
        if (ex * ex + ey * ey < 0.0012f) return F_EYE;
        if (std::fabs(u - 0.5f) < 0.08f && std::fabs(v - 0.56f) < 0.012f) return F_MOUTH;
        return hx > 0.55f ? F_SKIN_SHADE : F_SKIN;
    }
    if (std::fabs(u - 0.5f) < 0.1f && v > 0.6f && v < 0.8f) return F_SKIN_SHADE; // the neck
    if (sx * sx + sy * sy < 1) return sx > 0.5f ? F_CLOTHES_SHADE : F_CLOTHES;
    return v < 0.5f ? F_BACK_LIGHT : F_BACK;
}

tex_file paint_face(const portrait &p, int size, int w, int h) {
    tex_file t = new_texture(size);
    const uint32_t colours[ENTRIES] = {
        0,
        darker(p.background, 0.3f),
        p.background,
        p.skin,
        darker(p.skin, 0.25f),
        p.hair,
        darker(p.hair, 0.35f),
        p.clothes,
        darker(p.clothes, 0.35f),
        0xFF202028u,
        0xFFFFFFFFu,
        0xFF803030u,
        0,
        0,
        0,
        0,
    };
    same_palettes(&t, colours);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            put(&t, x, y,
                portrait_at(p, (float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h)));
    return t;
}

// The load screen's picture: hills under an evening sky, a sun, a lake, dithered in
// sixteen colours. The screen shows its top-left 150 x 150 texels, stretched to 300 x 321
// pixels from (185, 180), so the screen's lower edge cuts the last 10 rows: the scene
// lies in the rows it shows, with a dark sky at the top where the two entries stand.
constexpr int PICTURE_TEXELS = 150, PICTURE_SHOWN_ROWS = 140;

tex_file paint_picture(void) {
    tex_file t = new_texture(PAGE);
    const uint32_t colours[ENTRIES] = {
        0,           0xFF182848u, 0xFF284070u, 0xFF406898u, 0xFF7090B8u, 0xFFE0A070u,
        0xFFF0C880u, 0xFFFFF0C0u, 0xFF283828u, 0xFF385838u, 0xFF507848u, 0xFF688C58u,
        0xFF203050u, 0xFF305878u, 0xFF6888A8u, 0xFF101810u,
    };
    same_palettes(&t, colours);
    const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < PICTURE_TEXELS; y++)
        for (int x = 0; x < PICTURE_TEXELS; x++) {
            const float u = float(x) / PICTURE_TEXELS, v = float(y) / PICTURE_SHOWN_ROWS;
            const float dither = (float(bayer[y % 4][x % 4]) + 0.5f) / 16;
            const float far_hill = 0.5f - 0.06f * std::sin(u * 9 + 1) - 0.04f * std::sin(u * 23);
            const float near_hill = 0.62f - 0.05f * std::sin(u * 5 + 2) - 0.02f * std::sin(u * 31);
            uint8_t index;
            if (v > 0.78f) {
                // The lake, with the sun's reflection.
                const bool glint = std::fabs(u - 0.7f) < 0.04f * (v - 0.7f) * 8 && (y / 3) % 2 == 0;
                index = glint ? 6 : uint8_t(12 + std::min(2, int((v - 0.78f) * 12 + dither)));
            } else if (v > near_hill) {
                index = uint8_t(8 + std::min(3, int((v - near_hill) * 20 + dither)));
            } else if (v > far_hill) {
                index = v - far_hill < 0.02f ? 12 : 13; // hazy, further away
            } else {
                const float du = u - 0.7f, dv = v - 0.36f;
                const float sun = du * du + dv * dv;
                if (sun < 0.003f)
                    index = 7;
                else if (sun < 0.005f)
                    index = 6;
                else
                    index = uint8_t(1 + std::min(4, int(v / far_hill * 5 + dither - 0.5f)));
            }
            put(&t, x, y, index);
        }
    return t;
}

const char *const FACE_NAMES[12] = {"brenk", "dasko", "rova", "ilvera", "red",   "urva",
                                    "gask",  "tolm",  "zebo", "pbrenk", "pulme", "velun"};

void add(std::vector<lgp_writer_file> *files, const std::string &name, const tex_file &t) {
    files->push_back({name + ".TEX", tex_file_bytes(t)});
}

} // namespace

int sample_menu_files(std::vector<lgp_writer_file> *files, std::string *error) {
    auto glyphs = std::make_unique<sample_glyphs>();
    if (!sample_glyphs_render(glyphs.get(), error)) return 0;
    tex_file font_a = new_texture(PAGE), font_b = new_texture(PAGE), font_lo = new_texture(PAGE);
    for (tex_file *t : {&font_a, &font_b, &font_lo})
        font_palettes(t);
    paint_font(*glyphs, &font_a, &font_b, &font_lo);

    sheet windows = {{new_texture(PAGE), new_texture(PAGE), new_texture(PAGE), new_texture(PAGE)}};
    tex_file window_lo = new_texture(PAGE);
    if (!paint_windows(&windows, &window_lo, error)) return 0;

    // Sets 1 (_h) and 0 (_l) hold the same pictures.
    for (const char *set : {"_h", "_l"}) {
        add(files, std::string("usfont_a") + set, font_a);
        add(files, std::string("usfont_b") + set, font_b);
        add(files, std::string("usfont") + set, font_lo);
        for (int p = 0; p < 4; p++)
            add(files, std::string("btl_win_") + char('a' + p) + set, windows.page[p]);
        add(files, std::string("btl_win") + set, window_lo);
    }
    for (int c = 0; c < 12; c++) {
        add(files, FACE_NAMES[c], paint_face(PORTRAITS[c], 128, 84, 96));
        add(files, std::string(FACE_NAMES[c]) + "_l", paint_face(PORTRAITS[c], 64, 40, 48));
    }
    add(files, "harvok", paint_picture());
    return 1;
}
