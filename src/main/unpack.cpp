// gzip members and LZSS blocks.
#include "main/unpack.h"

#include <cstring>
#include <zlib.h>

#include "bytes/bytes.h"
#include "graphics/dx_dbg.h"

namespace {

// Turns packed bytes in memory into plain bytes by two separate routes. The gzip route checks the
// fixed header itself, hands the raw deflate data to zlib through one reused stream per thread,
// then checks the stored size. The LZSS route is self-contained and rebuilds back-references from
// a 4096-byte ring. On failure both log one line and return -1, and the output buffer may already
// hold part of the data.
constexpr int32_t GZIP_HEADER = 10;
constexpr int32_t GZIP_TRAILER = 8;

constexpr int32_t LZSS_WINDOW = 4096;
constexpr int32_t LZSS_START = 0xFEE;

int32_t gunzip_fail(const char *why) {
    debug_printf("GUNZIP ERROR: %s \n", why);
    return -1;
}

int32_t lzss_fail(const char *why) {
    debug_printf("LZSS ERROR: %s \n", why);
    return -1;
}

// One inflate state for each thread, reset for every member: setting one up costs more
// than inflating a kernel section.
struct inflater {
    z_stream z{};
    bool ready = false;
    ~inflater() {
        if (ready) inflateEnd(&z);
    }
};

// The stream stays owned by the calling thread, and the next call resets it. If the reset fails,
// the state is torn down and built anew; `ready` is false meanwhile, so the destructor never ends
// a stream that failed to initialise.
z_stream *reset_inflater() {
    thread_local inflater state;
    if (state.ready && inflateReset(&state.z) == Z_OK) return &state.z;
    if (state.ready) inflateEnd(&state.z);
    state.z = z_stream{};
    state.ready = false;
    // Negative window bits select raw deflate: zlib then expects no header or trailer, which
    // gunzip handles itself.
    if (inflateInit2(&state.z, -MAX_WBITS) != Z_OK) return nullptr;
    state.ready = true;
    return &state.z;
}

} // namespace

int32_t gunzip(const uint8_t *member, int32_t size, uint8_t *out, int32_t capacity) {
    if (!member || size < GZIP_HEADER + GZIP_TRAILER || capacity < 0 || (!out && capacity > 0))
        return gunzip_fail("MEMBER TOO SHORT");
    // Only plain members: no name, comment, extra field or header CRC.
    if (member[0] != 0x1F || member[1] != 0x8B || member[2] != 8 || member[3] != 0)
        return gunzip_fail("BAD HEADER");

    z_stream *z = reset_inflater();
    if (!z) return gunzip_fail("INFLATE FAILED");
    // zlib refuses a null output pointer, so a capacity of 0 needs some valid address; avail_out 0
    // keeps it unwritten.
    uint8_t spare = 0;
    z->next_in = const_cast<uint8_t *>(member + GZIP_HEADER);
    z->avail_in = uInt(size - GZIP_HEADER);
    z->next_out = capacity > 0 ? out : &spare;
    z->avail_out = uInt(capacity);
    int result = inflate(z, Z_FINISH);
    uint32_t produced = uint32_t(z->total_out);
    int32_t used = int32_t(z->total_in);
    if (result != Z_STREAM_END) {
        if (result == Z_BUF_ERROR && z->avail_out == 0) return gunzip_fail("OUTPUT FULL");
        if (result == Z_BUF_ERROR) return gunzip_fail("MEMBER TRUNCATED");
        return gunzip_fail("INFLATE FAILED");
    }

    // The CRC-32 is read but not compared; ISIZE must match.
    int32_t trailer = GZIP_HEADER + used;
    if (size - trailer < GZIP_TRAILER) return gunzip_fail("MEMBER TRUNCATED");
    uint32_t isize = byte_reader(member, size_t(size)).u32_at(size_t(trailer) + 4);
    if (isize != produced) return gunzip_fail("BAD SIZE");
    return int32_t(isize);
}

int32_t lzss_decompress(const uint8_t *block, int32_t size, uint8_t *out, int32_t capacity) {
    if (!block || size < 4 || capacity < 0 || (!out && capacity > 0))
        return lzss_fail("BLOCK TOO SHORT");
    byte_reader in(block, size_t(size));
    uint32_t length = in.u32();
    // Compared in 64 bits, so a huge unsigned length cannot turn negative and pass.
    if (int64_t(length) > int64_t(size) - 4) return lzss_fail("BLOCK TRUNCATED");

    uint8_t window[LZSS_WINDOW];
    memset(window, 0, sizeof window);
    int32_t write = LZSS_START;
    // Flags and items are read only while the read position is before byte L + 3; the
    // second byte of a back-reference may be byte L + 3 itself.
    const size_t end = size_t(length) + 3;
    int32_t done = 0;
    uint32_t flags = 0;
    while (in.pos < end) {
        // The 0xFF00 marker counts the shifts: after eight items bit 8 is clear and a new flag
        // byte is read. Flags go lowest bit first, 1 for a literal.
        flags >>= 1;
        if (!(flags & 0x100)) {
            flags = 0xFF00u | in.u8();
            if (in.pos >= end) break;
        }
        if (flags & 1) {
            if (done >= capacity) return lzss_fail("OUTPUT FULL");
            uint8_t c = in.u8();
            out[done++] = c;
            window[write] = c;
            write = (write + 1) & (LZSS_WINDOW - 1);
        } else {
            uint8_t b0 = in.u8();
            uint8_t b1 = in.u8();
            // Bytes 0xEE, 0xF2 give position 0xFEE and count 5.
            int32_t from = b0 | ((b1 & 0xF0) << 4);
            int32_t count = (b1 & 0x0F) + 3;
            if (count > capacity - done) return lzss_fail("OUTPUT FULL");
            // Copied singly because a reference may overlap bytes this same copy writes.
            for (int32_t k = 0; k < count; k++) {
                uint8_t c = window[(from + k) & (LZSS_WINDOW - 1)];
                out[done++] = c;
                window[write] = c;
                write = (write + 1) & (LZSS_WINDOW - 1);
            }
        }
    }
    return done;
}
