// The overlay's map picture drawn from the sample's own land, and a colour region that
// tints the light and sky over the hills west of the start.
#include "sample_wm_look.h"

#include "sample.h"
#include "sample_wm.h"
#include "tex_writer.h"

namespace {

// The world's 9 x 7 map units over the picture's 72 x 56 texels (from texel 1), the rest
// of the 128 x 64 texture sea.
std::vector<uint8_t> map_picture(void) {
    tex_file t = tex_file_palettised(128, 64, 8, 16, 1);
    // Land and sea in greens and teals, so that the half-transparent picture reads as
    // the ground under it whichever back end blends it.
    t.palette[0] = 0xFF146A3Cu; // sea
    t.palette[1] = 0xFF58C040u; // land
    t.palette[2] = 0xFFA0D070u; // coast
    t.palette[3] = 0xFF405830u; // frame
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 128; x++) {
            uint8_t index = 0;
            if (x == 0 || y == 0 || x == 72 || y == 56) {
                index = 3;
            } else if (x < 72 && y < 56) {
                const int32_t wx = int32_t((x - 1) * 294912LL / 71),
                              wz = int32_t((y - 1) * 229376LL / 55);
                const uint8_t kind = sample_wm_ground(wx, wz).attribute & 0x1F;
                index = kind == (sample_wm_ground(0, 0).attribute & 0x1F) ? 0 : 1;
                if (sample_wm_ground(wx, wz).height < 150 && index == 1) index = 2;
            }
            t.pixels[size_t(y) * 128 + size_t(x)] = index;
        }
    return tex_file_bytes(t);
}

} // namespace

int sample_wm_look_files(std::vector<lgp_writer_file> *files, std::string *) {
    files->push_back({"midlmap.TEX", map_picture()});
    return 1;
}

std::string sample_wm_look_script(void) {
    // Region 0 two blocks west of the start: warm light, a violet sky and a rose horizon,
    // full within 4 units of 1,024 and fading out over 12 more.
    const int col = (SAMPLE_WM_START_X >> 13) - 2, row = SAMPLE_WM_START_Z >> 13;
    return "  reset\n  push 0\n  push 1\n  cmd region\n"
           "  reset\n  push " +
           std::to_string(col) + "\n  push " + std::to_string(row) +
           "\n  cmd region_block\n"
           "  reset\n  push 5120\n  push 5120\n  cmd region_offset\n"
           "  reset\n  push 300\n  push 240\n  push 160\n  cmd region_light\n"
           "  reset\n  push 120\n  push 60\n  push 200\n  cmd region_sky\n"
           "  reset\n  push 250\n  push 170\n  push 190\n  cmd region_horizon\n"
           "  reset\n  push 12\n  push 4\n  cmd region_radii\n";
}
