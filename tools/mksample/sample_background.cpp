// The sample maps' backgrounds, painted here: the gate (458) is a courtyard before a
// gate between two pillars, with torches, clouds behind the wall and a stone post in
// front of the path; the hall (459) is a panelled room with columns, a window onto the
// clouds, a hanging lamp and a table in front of the walk.
//
// Both are 320x240 pictures at background positions -160..159, -120..119 (scroll limits
// -160, -120, 144, 104). Palettes: 0 floor, 1 walls and sky, 2 objects, 3 fire (entries
// 1-8 a ramp a script can rotate). Cover tiles: picture x 192-223, y 128-175, the screen
// area around (200, 150), depth 300, in front of the spot the player walks behind. The
// blended range: the torches' or lamp's glow, additive cover tiles. The lower plain: a
// band of clouds 384 pixels wide that the wall's or window's transparent pixels show,
// for scripts to scroll.
#include <string>
#include <vector>

#include "bg_writer.h"
#include "sample.h"

namespace {

constexpr int W = 320, H = 240;
constexpr int GATE_MAP = 458, HALL_MAP = 459;
constexpr int FLOOR = 0, WALLS = 1, OBJECTS = 2, FIRE = 3;

struct painter {
    bg_description d;
    std::vector<int> cell_palette = std::vector<int>((W / 16) * (H / 16), WALLS);

    bg_picture &pic(int k) { return d.pictures[size_t(k)]; }
    void set(int k, int x, int y, int index) {
        bg_picture &p = pic(k);
        if (x >= 0 && y >= 0 && x < p.width && y < p.height)
            p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = uint16_t(index);
    }
    void rect(int k, int x, int y, int w, int h, int index) {
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++)
                set(k, i, j, index);
    }
    // Cells (16x16) from x, y of w x h pixels take a palette.
    void cells(int x, int y, int w, int h, int palette) {
        for (int j = y / 16; j < (y + h) / 16; j++)
            for (int i = x / 16; i < (x + w) / 16; i++)
                cell_palette[size_t(j) * (W / 16) + size_t(i)] = palette;
    }
    void ramp(int palette, int first, int n, int r0, int g0, int b0, int r1, int g1, int b1) {
        for (int j = 0; j < n; j++) {
            auto mix = [&](int a, int b) { return a + (b - a) * j / (n > 1 ? n - 1 : 1); };
            d.palettes[size_t(palette) * 256 + size_t(first + j)] =
                bg_colour15(mix(r0, r1), mix(g0, g1), mix(b0, b1));
        }
    }
    void region(int layer, int picture, int x, int y, int w, int h, int palette, uint16_t depth = 0,
                int blend = -1) {
        bg_region r;
        r.layer = layer;
        r.picture = picture;
        r.x = x;
        r.y = y;
        r.w = w;
        r.h = h;
        r.palette = palette;
        r.depth = depth;
        if (blend >= 0) {
            r.blended = 1;
            r.blend_mode = blend;
        }
        d.regions.push_back(r);
    }
    void back_from_cells() {
        for (int j = 0; j < H / 16; j++)
            for (int i = 0; i < W / 16; i++)
                region(BG_REGION_BACK, 0, i * 16, j * 16, 16, 16,
                       cell_palette[size_t(j) * (W / 16) + size_t(i)]);
    }
};

void start(painter &p, int map_id) {
    bg_description &d = p.d;
    d.depth = 8;
    d.map_id = uint16_t(map_id);
    d.palette_count = 4;
    d.palettes.assign(4 * 256, 0);
    for (int k = 0; k < 2; k++) {
        bg_picture pic;
        pic.width = W;
        pic.height = H;
        pic.pixels.assign(size_t(W) * H, 0);
        d.pictures.push_back(pic); // 0 the scene, 1 what covers the actors
    }
    bg_picture clouds;
    clouds.width = 384;
    clouds.height = 64;
    clouds.pixels.assign(size_t(384) * 64, 1);
    d.pictures.push_back(clouds);             // 2 the lower plain
    p.ramp(FIRE, 1, 8, 31, 8, 0, 31, 30, 12); // fire, to be rotated
    p.ramp(FIRE, 9, 4, 10, 4, 0, 24, 14, 4);  // glow
}

// Soft clouds on a blue sky, palette 1 entries 1-6.
void paint_clouds(painter &p) {
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 384; x++) {
            const int wave = ((x * 7 + y * 13) % 61 + (x / 24 + y / 9) % 5 * 9) % 48;
            const int band = y > 20 && y < 44 && wave > 30 ? 2 + (wave - 30) / 5 : 1;
            p.set(2, x, y, band > 6 ? 6 : band);
        }
    p.region(BG_REGION_LOWER, 2, 0, 0, 384, 64, WALLS);
}

// Flagstones in slight perspective, palette 0 entries 1-8.
void paint_floor(painter &p, int top, bool checker) {
    p.cells(0, top, W, H - top, FLOOR);
    for (int y = top; y < H; y++) {
        const int depth = y - top;
        const int row = depth < 16 ? 0 : depth < 40 ? 1 : depth < 70 ? 2 : 3;
        const int width = 24 + row * 12;
        for (int x = 0; x < W; x++) {
            const int cx = (x - W / 2 + 4000 * width) / width;
            int index = checker ? 2 + ((cx + row) & 1) * 3 : 3 + (cx * 5 + row * 3) % 3;
            if ((x - W / 2 + 4000 * width) % width == 0 || depth == 16 || depth == 40 ||
                depth == 70)
                index = 1;
            if (((x * 31 + y * 17) % 23) == 0) index = checker ? index : 7;
            p.set(0, x, y, index + (depth > 60 ? 1 : 0));
        }
    }
}

// Bricks or panels on the walls, palette 1 entries 7-12; the sky (or window) left
// transparent for the clouds.
void paint_wall(painter &p, int top, int bottom, bool panels) {
    for (int y = top; y < bottom; y++)
        for (int x = 0; x < W; x++) {
            int index;
            if (panels) {
                index = (x % 40 < 2 || y % 48 < 2) ? 7 : 9 + ((x / 40 + y / 48) & 1);
                if (x % 40 == 20) index = 8;
            } else {
                const int course = y / 8;
                const int shift = (course & 1) * 8;
                index = (y % 8 == 0 || (x + shift) % 16 == 0) ? 7 : 9 + (x / 16 + course) % 3;
            }
            p.set(0, x, y, index);
        }
}

// A pillar of cells (32 wide) in palette 2 entries 1-6, shaded from the left.
void paint_pillar(painter &p, int picture, int x, int top, int bottom) {
    p.cells(x, top, 32, bottom - top, OBJECTS);
    for (int y = top; y < bottom; y++)
        for (int i = 0; i < 32; i++) {
            int index = 2 + i * 4 / 32;
            if (y < top + 6 || y >= bottom - 6) index = 6;
            p.set(picture, x + i, y, index);
        }
}

// A flame on a ground of the given index of the fire palette (0: the sky shows).
void paint_flame(painter &p, int x, int y, int ground) {
    p.cells(x, y, 32, 16, FIRE);
    p.rect(0, x, y, 32, 16, ground);
    for (int j = 0; j < 16; j++)
        for (int i = 0; i < 32; i++) {
            const int dx = i - 16, dy = 15 - j;
            if (dx * dx * 3 < dy * 10 && dy < 14) p.set(0, x + i, y + j, 1 + (dx * dx + j) % 8);
        }
}

// The glow over a flame or lamp: additive cover tiles, palette 3's glow entries.
void paint_glow(painter &p, int x, int y) {
    for (int j = 0; j < 16; j++)
        for (int i = 0; i < 32; i++) {
            const int dx = i - 16, dy = j - 8;
            const int r = dx * dx + dy * dy * 4;
            if (r < 256) p.set(1, x + i, y + j, 9 + (255 - r) / 64);
        }
    p.region(BG_REGION_COVER, 1, x, y, 32, 16, FIRE, 200, 1);
}

// The post (gate) or table (hall) at the cover spot: on the scene in palette 2, and on
// the cover picture alone, so that only its own pixels hide the player.
void paint_cover_object(painter &p, bool table) {
    const int x = 192, y = 128;
    p.cells(x, y, 32, 48, OBJECTS);
    for (int picture : {0, 1})
        for (int j = 0; j < 48; j++)
            for (int i = 0; i < 32; i++) {
                bool inside = table ? (j >= 8 && j < 16) || ((i < 6 || i >= 26) && j >= 16)
                                    : (i >= 6 && i < 26) || (j >= 40 && i >= 2 && i < 30);
                if (inside) p.set(picture, x + i, y + j, table ? 5 - (j < 16) : 2 + i * 3 / 32);
            }
    p.region(BG_REGION_COVER, 1, x, y, 32, 48, OBJECTS, 300);
}

void palettes_common(painter &p) {
    p.ramp(FLOOR, 1, 8, 6, 6, 5, 20, 19, 16);
    p.ramp(WALLS, 1, 6, 10, 16, 28, 30, 30, 31); // sky and clouds
    p.ramp(OBJECTS, 1, 6, 6, 5, 4, 24, 22, 18);
    p.ramp(OBJECTS, 7, 2, 18, 17, 14, 20, 19, 16); // the floor's lightest, under objects
}

bg_description gate(void) {
    painter p;
    start(p, GATE_MAP);
    palettes_common(p);
    p.ramp(WALLS, 7, 6, 9, 6, 4, 22, 14, 9); // bricks
    paint_clouds(p);
    paint_wall(p, 64, 144, false);
    paint_floor(p, 144, false);
    paint_pillar(p, 0, 96, 48, 144);
    paint_pillar(p, 0, 192, 48, 128);
    // The gate's dark opening between the pillars.
    p.cells(128, 80, 64, 64, OBJECTS);
    p.rect(0, 128, 80, 64, 64, 1);
    p.rect(0, 128, 80, 64, 6, 6);
    paint_flame(p, 96, 32, 0);
    paint_flame(p, 192, 32, 0);
    paint_cover_object(p, false);
    p.back_from_cells();
    paint_glow(p, 96, 16);
    paint_glow(p, 192, 16);
    return p.d;
}

bg_description hall(void) {
    painter p;
    start(p, HALL_MAP);
    palettes_common(p);
    p.ramp(WALLS, 7, 6, 8, 5, 3, 20, 13, 7); // wood
    p.ramp(FLOOR, 9, 4, 2, 2, 3, 28, 27, 24);
    paint_clouds(p);
    paint_wall(p, 0, 128, true);
    // The window: transparent in the wall, framed.
    p.rect(0, 128, 16, 64, 48, 0);
    p.rect(0, 126, 14, 68, 2, 7);
    p.rect(0, 126, 64, 68, 2, 7);
    paint_floor(p, 128, true);
    paint_pillar(p, 0, 32, 0, 128);
    paint_pillar(p, 0, 256, 0, 128);
    p.ramp(FIRE, 13, 1, 14, 9, 5, 14, 9, 5); // the wall behind the lamp
    paint_flame(p, 144, 80, 13);             // the lamp
    p.cells(144, 64, 32, 16, OBJECTS);       // the lamp's beam
    p.rect(0, 144, 64, 32, 16, 1);
    p.rect(0, 159, 64, 2, 16, 6);
    paint_cover_object(p, true);
    p.back_from_cells();
    paint_glow(p, 144, 64);
    return p.d;
}

} // namespace

int sample_background_sections(int map_id, std::vector<uint8_t> *image, std::vector<uint8_t> *tiles,
                               std::vector<uint8_t> *prebuilt, std::string *error) {
    if (map_id != GATE_MAP && map_id != HALL_MAP) {
        if (error) *error = "no sample background for map " + std::to_string(map_id);
        return 0;
    }
    bg_sections s;
    if (!bg_write_sections(map_id == GATE_MAP ? gate() : hall(), &s, error)) return 0;
    *image = std::move(s.image);
    *tiles = std::move(s.tiles);
    *prebuilt = std::move(s.prebuilt);
    return 1;
}
