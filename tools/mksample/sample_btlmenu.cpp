// The battle menu's own textures in the menu archive: the money symbol of the coin window
// and the arena reel strips, in the 640x480 set and the 320x240 set ("zeni_h", "coloa"-
// "coloc"; "zeni", "colo"). The reel limits' pages belong to a character the sample
// does not have and are left out.
#include <string>
#include <vector>

#include "lgp_writer.h"
#include "tex_writer.h"

namespace {

constexpr int ENTRIES = 16;
constexpr uint32_t GOLD[4] = {0x00000000u, 0xFF604010u, 0xFFC09030u, 0xFFF0D870u};
constexpr uint32_t STRIP[4] = {0x00000000u, 0xFF202040u, 0xFF6060A0u, 0xFFE0E0F0u};

tex_file texture(int w, int h, const uint32_t (&colours)[4]) {
    tex_file t = tex_file_palettised(w, h, 4, ENTRIES, 1);
    tex_file_set(&t, 8, 1); // index 0 is clear
    for (int i = 0; i < 4; i++)
        t.palette[size_t(i)] = colours[i];
    return t;
}

void put(tex_file *t, int x, int y, uint8_t index) {
    const int w = tex_file_get(t, 60), h = tex_file_get(t, 64);
    if (x >= 0 && y >= 0 && x < w && y < h) t->pixels[size_t(y) * size_t(w) + size_t(x)] = index;
}

// A coin: a filled disc with a darker rim.
tex_file paint_coin(int size) {
    tex_file t = texture(size, size, GOLD);
    const int c = size / 2, r2 = (size / 2 - 1) * (size / 2 - 1);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const int d = (x - c) * (x - c) + (y - c) * (y - c);
            if (d <= r2) put(&t, x, y, d * 10 > r2 * 7 ? 1 : (x + y < size ? 3 : 2));
        }
    return t;
}

// A reel strip: cells of `cell` pixels, each with a bar pattern by its number.
tex_file paint_strip(int w, int h, int cell, int page) {
    tex_file t = texture(w, h, STRIP);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int n = (y / cell) * (w / cell) + x / cell + page;
            const int u = x % cell, v = y % cell;
            uint8_t index = 1;
            if (u == 0 || v == 0)
                index = 2;
            else if (v > cell / 4 && v < cell - cell / 4 && (u / (cell / 8 + 1)) % (n % 3 + 2) == 0)
                index = 3;
            put(&t, x, y, index);
        }
    return t;
}

void add(std::vector<lgp_writer_file> *files, const std::string &name, const tex_file &t) {
    files->push_back({name + ".TEX", tex_file_bytes(t)});
}

} // namespace

int sample_btlmenu_files(std::vector<lgp_writer_file> *files, std::string *) {
    add(files, "zeni_h", paint_coin(32));
    add(files, "coloa", paint_strip(256, 256, 32, 0));
    add(files, "colob", paint_strip(256, 256, 32, 1));
    add(files, "coloc", paint_strip(256, 256, 32, 2));
    add(files, "zeni", paint_coin(16));
    add(files, "colo", paint_strip(256, 256, 16, 0));
    return 1;
}
