// hmdata tim: TIM files made as test patterns, described and converted into texture
// data files through the engine's reader and converter.
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/dx_tex.h"
#include "polygon/tim.h"
#include "tim_writer.h"
#include "tool_file.h"

// Makes TIM test pictures, describes TIM files and converts them to texture data. Make fills a
// tim_file in memory, palette first and then pixels, and writes it out. Info and convert both
// start from open_tim, which reports its own failure, and each releases the image with tim_free
// before it returns.
static int run_tim(int argc, char **argv);

HMDATA_COMMAND(tim_command, "tim",
               "tim make MODE WIDTH HEIGHT OUT\ntim info FILE\ntim convert FILE OUT.TEX\n",
               run_tim);

namespace {

// A diagonal gradient; indexed modes get one grey-ramp palette.
int tim_make(int mode, int width, int height, const char *out) {
    // The mode is checked while still signed, so a negative one is caught before the cast to
    // uint32_t below.
    if (mode < 0 || mode > 3 || width < 1 || height < 1 || width > 1024 || height > 512) {
        fprintf(stderr, "hmdata tim: bad mode or size\n");
        return 1;
    }
    tim_file f = tim_file_make(uint32_t(mode), width, height, 1);
    int entries = mode == 0 ? 16 : 256;
    for (size_t i = 0; i < f.clut.size(); i++) {
        // Spreads the levels 0 to 31 over the palette, rounding down. With 16 entries, entry 0
        // gives 0, entry 8 gives 248 / 15 = 16 and entry 15 gives 31. Dividing by entries - 1 is
        // what makes the last entry reach full level.
        int level = int(i) * 31 / (entries - 1);
        f.clut[i] = tim_color(level, level, level, 0);
    }
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // The sum is constant along a diagonal. Mode 0 wraps it to 16 palette indices, so x 10
            // and y 7 give 17 & 15 = 1; mode 1 wraps it to 256.
            uint32_t v = uint32_t(x + y);
            if (mode == 0) v &= 15;
            if (mode == 1) v &= 255;
            if (mode == 2) v = tim_color(x & 31, y & 31, (x + y) & 31, 0);
            // Packs three 8-bit channels into one value: x 300 and y 2 give 0x2C, 0x02 and 0x2E,
            // so v is 0x2C022E.
            if (mode == 3) v = (x & 255) << 16 | (y & 255) << 8 | ((x + y) & 255);
            tim_file_set_pixel(&f, x, y, v);
        }
    if (!tim_file_write(f, out)) {
        fprintf(stderr, "hmdata tim: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

// Prints the message itself, so a caller that gets null just returns 1. On success the caller owns
// the image.
tim_image *open_tim(const char *path) {
    std::string engine_path = tool_engine_path(path);
    tim_image *t = tim_read_file(engine_path.c_str());
    if (!t) fprintf(stderr, "hmdata tim: %s is not a readable TIM file\n", path);
    return t;
}

int tim_info(const char *path) {
    tim_image *t = open_tim(path);
    if (!t) return 1;
    printf("mode %d bits %d\n", tim_mode(t), t->bits_per_pixel);
    // The image block can be absent, in which case its position prints as 0,0. The palette line is
    // left out altogether when there is no clut.
    printf("image %d x %d at %u,%u\n", t->width, t->height, t->image ? t->image->x : 0,
           t->image ? t->image->y : 0);
    printf("texture %d x %d page %d\n", t->tex_width, t->tex_height, t->tex_page);
    if (t->clut)
        printf("clut %u x %u at %u,%u palettes %d\n", t->clut->width, t->clut->height, t->clut->x,
               t->clut->y, t->palette_count);
    tim_free(t);
    return 0;
}

int tim_convert(const char *path, const char *out) {
    tim_image *t = open_tim(path);
    if (!t) return 1;
    // Set on the loaded image before the conversion, which receives it through t.
    t->move_transparent = 1;
    std::string engine_in = tool_engine_path(path), engine_out = tool_engine_path(out);
    tex_data *d = tim_to_tex_data_whole(t, engine_in.c_str());
    // Saving is tried only when there is texture data. The outcome is kept in ok so that both
    // objects are released before success and failure part ways.
    int ok = d && tex_data_save(engine_out.c_str(), d);
    tex_data_free(d);
    tim_free(t);
    if (!ok) {
        fprintf(stderr, "hmdata tim: cannot convert %s\n", path);
        return 1;
    }
    return 0;
}

} // namespace

static int run_tim(int argc, char **argv) {
    if (argc >= 6 && strcmp(argv[1], "make") == 0)
        return tim_make(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), argv[5]);
    if (argc >= 3 && strcmp(argv[1], "info") == 0) return tim_info(argv[2]);
    if (argc >= 4 && strcmp(argv[1], "convert") == 0) return tim_convert(argv[2], argv[3]);
    return hmdata_usage(&tim_command, "unknown or incomplete tim command");
}
