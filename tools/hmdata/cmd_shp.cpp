// hmdata shp: sprite tables converted between the SPT hexadecimal text and the binary,
// and listed frame by frame through the engine's reader.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/shp.h"
#include "shp_writer.h"
#include "tool_file.h"

// Lists a sprite table's frames and items, writes a table out as hexadecimal text, or converts
// such text to binary. Listing goes through the engine's loader and so shows what that reader
// makes of the file, while the text form is made from the raw bytes without loading them as a
// table. Each verb is one function whose return value is the exit status.
static int run_shp(int argc, char **argv);

HMDATA_COMMAND(shp_command, "shp", "shp list FILE\nshp text FILE OUT.SPT\nshp binary FILE.SPT\n",
               run_shp);

namespace {

int shp_list(const char *path) {
    std::string engine_path = tool_engine_path(path);
    shp_record *r = shp_load(engine_path.c_str(), nullptr);
    if (!r) {
        fprintf(stderr, "hmdata shp: %s is not a readable sprite table\n", path);
        return 1;
    }
    // Both the frame count and the version are taken from the loaded header, so the record must
    // stay allocated until the last item has been printed.
    uint32_t frames = shp_frame_count(r->header);
    printf("version %u frames %u\n", r->header[1], frames);
    for (uint32_t f = 0; f < frames; f++) {
        int32_t items = shp_item_count(&r->frames[f]);
        printf("frame %u items %d\n", f, items);
        for (int32_t i = 0; i < items; i++) {
            shp_item it = shp_get_item(i, &r->frames[f]);
            printf("  flags %u x %d y %d u %d v %d page %d w %u h %u\n", it.flags, it.x, it.y, it.u,
                   it.v, it.page, it.width, it.height);
        }
    }
    shp_free(r);
    return 0;
}

int shp_text(const char *path, const char *out) {
    std::vector<uint8_t> bytes;
    if (!tool_read_file(path, &bytes)) {
        fprintf(stderr, "hmdata shp: cannot read %s\n", path);
        return 1;
    }
    std::string text = spt_hex_text(bytes);
    if (!tool_write_file(out, reinterpret_cast<const uint8_t *>(text.data()), text.size())) {
        fprintf(stderr, "hmdata shp: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

// There is no output argument: the converter is given the source path alone, and the result is
// judged by its return value.
int shp_binary(const char *path) {
    std::string engine_path = tool_engine_path(path);
    if (!spt_convert(engine_path.c_str())) {
        fprintf(stderr, "hmdata shp: cannot convert %s\n", path);
        return 1;
    }
    return 0;
}

} // namespace

static int run_shp(int argc, char **argv) {
    // Extra arguments are ignored, and a known verb with too few falls through to the usage text.
    if (argc >= 3 && strcmp(argv[1], "list") == 0) return shp_list(argv[2]);
    if (argc >= 4 && strcmp(argv[1], "text") == 0) return shp_text(argv[2], argv[3]);
    if (argc >= 3 && strcmp(argv[1], "binary") == 0) return shp_binary(argv[2]);
    return hmdata_usage(&shp_command, "unknown or incomplete shp command");
}
