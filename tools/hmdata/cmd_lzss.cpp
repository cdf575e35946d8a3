// hmdata lzss: LZSS blocks.
#include "hmdata.h"

#include <cstdio>
#include <cstring>

#include "lzss_writer.h"
#include "main/unpack.h"
#include "tool_file.h"

// Compresses a file into an LZSS block or expands one, with the whole input and output held in
// memory. Since unpacking is given no output size, it works in a buffer of the largest possible
// size and trims it afterwards.
static int run_lzss(int argc, char **argv);

HMDATA_COMMAND(lzss_command, "lzss", "lzss pack IN OUT\nlzss unpack IN OUT\n", run_lzss);

static int run_lzss(int argc, char **argv) {
    if (argc != 4 || (strcmp(argv[1], "pack") && strcmp(argv[1], "unpack")))
        return hmdata_usage(&lzss_command, nullptr);
    std::vector<uint8_t> in;
    if (!tool_read_file(argv[2], &in)) {
        fprintf(stderr, "hmdata lzss: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> out;
    if (!strcmp(argv[1], "pack")) {
        out = lzss_pack(in.data(), in.size());
    } else {
        // An item of two bytes gives at most 18: nine times the block bounds the output.
        if (in.size() > 0x0E000000u) {
            fprintf(stderr, "hmdata lzss: %s is too large\n", argv[2]);
            return 1;
        }
        // The limit above keeps this within int32_t: 0x0E000000 * 9 + 16 is 2113929232. The extra
        // 16 leave a nonempty buffer even for an empty input.
        out.resize(in.size() * 9 + 16);
        int32_t n = lzss_decompress(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()));
        if (n < 0) {
            fprintf(stderr, "hmdata lzss: %s is not a valid LZSS block\n", argv[2]);
            return 1;
        }
        // Drops the unused tail, so that only the bytes actually produced reach the file.
        out.resize(size_t(n));
    }
    if (!tool_write_file(argv[3], out.data(), out.size())) {
        fprintf(stderr, "hmdata lzss: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
