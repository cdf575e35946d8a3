// hmdata gzip: single gzip members.
#include "hmdata.h"

#include <cstdio>
#include <cstring>

#include "bytes/bytes.h"
#include "gzip_writer.h"
#include "main/unpack.h"
#include "tool_file.h"

// Packs a whole file into one gzip member, or restores one, entirely in memory. The input is read
// first, converted into a second buffer and written out last, so an input that is turned down
// leaves the output path untouched. Unpacking needs its buffer sized beforehand, which is why the
// member's trailer is read before gunzip runs.
static int run_gzip(int argc, char **argv);

HMDATA_COMMAND(gzip_command, "gzip", "gzip pack IN OUT\ngzip unpack IN OUT\n", run_gzip);

static int run_gzip(int argc, char **argv) {
    if (argc != 4 || (strcmp(argv[1], "pack") && strcmp(argv[1], "unpack")))
        return hmdata_usage(&gzip_command, nullptr);
    std::vector<uint8_t> in;
    if (!tool_read_file(argv[2], &in)) {
        fprintf(stderr, "hmdata gzip: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> out;
    if (!strcmp(argv[1], "pack")) {
        if (in.size() > 0x7FFFFFFFu) {
            fprintf(stderr, "hmdata gzip: %s is too large\n", argv[2]);
            return 1;
        }
        out = gzip_pack(in.data(), in.size());
    } else {
        // The member's last four bytes give the unpacked size.
        if (in.size() < 18 || in.size() > 0x7FFFFFFFu) {
            fprintf(stderr, "hmdata gzip: %s is not a valid gzip member\n", argv[2]);
            return 1;
        }
        // A gzip header takes at least 10 bytes and the trailer 8, so the 18-byte minimum also
        // keeps this offset from wrapping below zero.
        uint32_t isize = byte_reader(in.data(), in.size()).u32_at(in.size() - 4);
        // Tested before the resize, since a damaged trailer could ask for almost 4 GiB; 1 GiB also
        // fits the int32_t cast below.
        if (isize > 0x40000000u) {
            fprintf(stderr, "hmdata gzip: %s is too large\n", argv[2]);
            return 1;
        }
        out.resize(isize);
        int32_t n = gunzip(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()));
        if (n < 0) {
            fprintf(stderr, "hmdata gzip: %s is not a valid gzip member\n", argv[2]);
            return 1;
        }
    }
    if (!tool_write_file(argv[3], out.data(), out.size())) {
        fprintf(stderr, "hmdata gzip: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
