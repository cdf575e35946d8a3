// hmdata bg: field backgrounds built from a description of painted pictures and layers,
// and the text dumps of their sections.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bg_writer.h"
#include "field/bg_build.h"
#include "field/bg_colour.h"
#include "field/bg_tiles.h"
#include "field/field_file.h"
#include "tool_file.h"

// Builds the three sections of a field background from one description, or prints a section file
// as text. The build keeps all its results in local values and writes them last. The dump picks
// its parser by the file's extension; the parsers leave their results in state shared with the
// field code, such as bg_image and bg_layers, from which the dump prints before it releases them.
static int run_bg(int argc, char **argv);

HMDATA_COMMAND(bg_command, "bg",
               "bg build DESCRIPTION OUT-PREFIX   (writes OUT-PREFIX.mim, .map and .fda)\n"
               "bg dump SECTION-FILE   (.mim image, .map tile map, .fda prebuilt background)\n",
               run_bg);

namespace {

int fail(const char *what, const std::string &detail) {
    // An empty detail drops the colon as well, leaving just the first text.
    fprintf(stderr, "hmdata bg: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

bool ends_with(const std::string &s, const char *tail) {
    const size_t n = strlen(tail);
    // The length test comes first: for a name shorter than the tail the unsigned subtraction would
    // wrap.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

int build(int argc, char **argv) {
    if (argc != 3) return hmdata_usage(&bg_command, "build takes a description and a prefix");
    std::vector<uint8_t> text;
    if (!tool_read_file(argv[1], &text)) return fail("cannot read", argv[1]);
    bg_description d;
    std::string error;
    if (!bg_description_parse(std::string(text.begin(), text.end()), &d, &error))
        return fail(argv[1], error);
    bg_sections s;
    // All three sections exist in memory before the first file is opened, so a description that
    // cannot be built writes nothing.
    if (!bg_write_sections(d, &s, &error)) return fail("cannot build", error);
    const std::string prefix = argv[2];
    // The table holds pointers into s, which must stay alive and unchanged until the loop is done.
    const std::pair<const char *, const std::vector<uint8_t> *> outs[] = {
        {".mim", &s.image}, {".map", &s.tiles}, {".fda", &s.prebuilt}};
    // The files go out in this order and the first failure ends the loop, so a .map that cannot be
    // written leaves the .mim in place and the .fda not begun.
    for (const auto &[ext, bytes] : outs) {
        const std::string path = prefix + ext;
        if (!tool_write_file(path.c_str(), bytes->data(), bytes->size()))
            return fail("cannot write", path);
    }
    return 0;
}

int dump_image(const char *path, const std::vector<uint8_t> &bytes) {
    // On success the parsed section is found in the global bg_image, which the lines below read.
    if (!parse_bg_image_from(bytes.data(), uint32_t(bytes.size())))
        return fail(path, "not an image section");
    printf("palettes %u of %u entries at %u,%u (kind %u)\n", unsigned(bg_image.palette_count),
           unsigned(bg_image.entries_per_palette), unsigned(bg_image.palette_x),
           unsigned(bg_image.palette_y),
           unsigned(palette_kind(bg_image.entries_per_palette, bg_image.palette_count)));
    for (int k = 0; k < 2; k++) {
        const bg_image_block &b = bg_image.image[k];
        // A null pixel pointer marks a block the section does not have; its position and size are
        // not printed.
        if (!b.pixels) {
            printf("image %d absent\n", k);
            continue;
        }
        printf("image %d at %u,%u: %u bytes a row, %u rows\n", k, unsigned(b.x), unsigned(b.y),
               b.row_bytes, unsigned(b.height));
    }
    // Released only after the last line that reads the parsed image.
    free_bg_palettes();
    return 0;
}

int dump(int argc, char **argv) {
    if (argc != 2) return hmdata_usage(&bg_command, "dump takes a section file");
    std::vector<uint8_t> bytes;
    if (!tool_read_file(argv[1], &bytes)) return fail("cannot read", argv[1]);
    const std::string path = argv[1];
    if (ends_with(path, ".mim")) return dump_image(argv[1], bytes);
    if (ends_with(path, ".map")) {
        const int ok = parse_tile_map(bytes.data(), uint32_t(bytes.size()));
        // The result is kept in ok because the buffers are freed before returning, after a failed
        // parse as well as a good one. The sprites must be printed before that.
        if (ok) bg_dump_sprites_to(stdout);
        tile_buffers_free();
        return ok ? 0 : fail(argv[1], "not a tile map");
    }
    if (ends_with(path, ".fda")) {
        // Palette rows are checked against a palette block; without one, any row goes.
        bg_palette_image.palette_count = 0xFFFF;
        const int ok = load_prebuilt_background_from(bytes.data(), uint32_t(bytes.size()));
        if (ok)
            for (int32_t layer = 0; layer < BG_LAYER_COUNT; layer++)
                if (bg_layers[layer].present) bg_dump_layer_to(layer, stdout);
        // Layers and pages are global, so they are cleared whether the load succeeded or not.
        bg_free_layers();
        bg_pages_clear();
        return ok ? 0 : fail(argv[1], "not a prebuilt background");
    }
    return fail("unknown section kind (.mim, .map or .fda)", path);
}

} // namespace

static int run_bg(int argc, char **argv) {
    if (argc < 2) return hmdata_usage(&bg_command, "no subcommand");
    // Shifts the arguments by one, so the subcommand becomes argv[0]: "build D P" comes in as 4
    // arguments and build sees 3, with the description at argv[1].
    if (!strcmp(argv[1], "build")) return build(argc - 1, argv + 1);
    if (!strcmp(argv[1], "dump")) return dump(argc - 1, argv + 1);
    return hmdata_usage(&bg_command, "unknown subcommand");
}
