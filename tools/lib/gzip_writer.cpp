// gzip member writer.
#include "gzip_writer.h"

#include <cstring>
#include <zlib.h>

#include "bytes/bytes.h"

std::vector<uint8_t> gzip_pack(const uint8_t *data, size_t size) {
    // Magic, deflate, no flags, no time, best compression, Unix.
    std::vector<uint8_t> out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 3};
    z_stream z;
    memset(&z, 0, sizeof z);
    // The negative window size asks for raw deflate with no zlib wrapper, as the gzip header and
    // trailer are written here.
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    size_t header = out.size();
    // deflateBound covers the worst case, so one Z_FINISH call can take all the input.
    out.resize(header + deflateBound(&z, uLong(size)));
    z.next_in = const_cast<uint8_t *>(data);
    z.avail_in = uInt(size);
    z.next_out = out.data() + header;
    z.avail_out = uInt(out.size() - header);
    int result = deflate(&z, Z_FINISH);
    out.resize(header + z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) return {};
    byte_writer w(&out);
    // Both trailer values describe the uncompressed data.
    w.u32(uint32_t(crc32(0, data, uInt(size))));
    w.u32(uint32_t(size));
    return out;
}
