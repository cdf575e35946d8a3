// The field's marker texture in the field folder ("hand.TEX" and "hand_1.TEX", which the
// texture loader takes for "hand.tim" and "hand_1.tim"): a 256x32 indexed picture whose first 32
// texels are the pointing hand over the player and the next five cells of 32 the gateway arrow
// (four bouncing frames and a still one), with sixteen palettes, of which the arrows use 4 (green)
// and 9 (red); index 0 is clear.
#include <cstdlib>
#include <string>

#include "sample.h"
#include "tex_writer.h"

namespace {

// A downward arrow in a 32-texel cell, its top `drop` texels down.
void paint_arrow(tex_file *t, int cell, int drop) {
    const int x0 = 32 + cell * 32;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 32; x++) {
            const int dx = std::abs(x - 16), row = y - drop;
            bool shaft = row >= 2 && row < 12 && dx < 4;
            bool head = row >= 12 && row < 22 && dx < 22 - row;
            if (!shaft && !head) continue;
            bool edge = (shaft && dx == 3) || (head && dx >= 20 - row) || row == 2;
            t->pixels[size_t(y) * 256 + size_t(x0 + x)] = edge ? 2 : 1;
        }
}

// A hand pointing down: a palm and a finger.
void paint_hand(tex_file *t) {
    for (int y = 0; y < 28; y++)
        for (int x = 0; x < 32; x++) {
            bool palm = y >= 4 && y < 16 && x >= 8 && x < 24;
            bool finger = y >= 16 && y < 27 && x >= 13 && x < 19;
            if (!palm && !finger) continue;
            bool edge = (palm && (y == 4 || x == 8 || x == 23)) ||
                        (finger && (x == 13 || x == 18 || y == 26));
            t->pixels[size_t(y) * 256 + size_t(x)] = edge ? 2 : 3;
        }
}

} // namespace

int sample_write_marker(const std::string &data, std::string *error) {
    tex_file t = tex_file_palettised(256, 32, 4, 16, 16);
    tex_file_set(&t, 8, 1); // the colour key: index 0 is clear
    for (int p = 0; p < 16; p++) {
        uint32_t *row = t.palette.data() + p * 16;
        row[1] = p == 4 ? 0xFF20E030u : 0xFFF03020u;
        row[2] = 0xFFFFFFFFu;
        row[3] = 0xFFFFE0A0u;
    }
    paint_hand(&t);
    const int drops[5] = {0, 1, 2, 1, 0};
    for (int cell = 0; cell < 5; cell++)
        paint_arrow(&t, cell, drops[cell]);
    for (const char *name : {"hand.TEX", "hand_1.TEX"})
        if (!tex_file_write(t, data + "/field/" + name)) {
            *error = data + "/field/" + name + ": cannot write";
            return 0;
        }
    return 1;
}
