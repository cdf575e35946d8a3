// Compressed-section archive writer and reader.
#include "kernel_writer.h"

#include "battle/init/init.h"
#include "bytes/bytes.h"
#include "gzip_writer.h"
#include "main/unpack.h"

namespace {

// A section header keeps the packed and the unpacked length in 16 bits each, so neither may pass
// this.
constexpr size_t SECTION_LIMIT = 0xFFFF;

} // namespace

// The archive grows in a local buffer and moves to *out only at the end, so a refused section
// leaves the caller's bytes as they were.
int kernel_archive_pack(const std::vector<kernel_section> &sections, std::vector<uint8_t> *out,
                        std::string *error) {
    std::vector<uint8_t> archive;
    byte_writer w(&archive);
    for (size_t i = 0; i < sections.size(); i++) {
        const kernel_section &s = sections[i];
        if (s.data.size() > SECTION_LIMIT) {
            *error = "section " + std::to_string(i) + " (id " + std::to_string(s.id) + ") holds " +
                     std::to_string(s.data.size()) + " bytes, more than 65535";
            return 0;
        }
        std::vector<uint8_t> member = gzip_pack(s.data.data(), s.data.size());
        // An empty member would be stored with a packed length of 0, which the reader takes for
        // the end mark.
        if (member.empty() || member.size() > SECTION_LIMIT) {
            *error = "section " + std::to_string(i) + " (id " + std::to_string(s.id) +
                     ") packs to more than 65535 bytes";
            return 0;
        }
        const section_header header = {uint16_t(member.size()), uint16_t(s.data.size()), s.id};
        io_fields(w, header);
        w.bytes(member.data(), member.size());
    }
    w.u16(0);
    *out = std::move(archive);
    return 1;
}

int kernel_archive_unpack(const uint8_t *archive, size_t size, std::vector<kernel_section> *out,
                          std::string *error) {
    out->clear();
    byte_reader r(archive, size);
    for (int index = 0;; index++) {
        std::string where = "section " + std::to_string(index);
        if (r.left() < 2) {
            *error = where + ": the archive ends without its end mark";
            return 0;
        }
        // Peeks without moving on: these two bytes are either the end mark or the first field of
        // the header read below.
        uint16_t packed = r.u16_at(r.pos);
        if (packed == 0) return 1;
        // Checked before anything is consumed, so that the header and the span below stay inside
        // the archive.
        if (r.left() < SECTION_HEADER_SIZE + size_t(packed)) {
            *error = where + ": the archive ends inside the section";
            return 0;
        }
        section_header header{};
        io_fields(r, header);
        kernel_section s;
        uint16_t unpacked = header.size;
        s.id = header.id;
        s.data.resize(unpacked);
        const uint8_t *member = r.span(packed);
        int32_t got = gunzip(member, packed, s.data.data(), unpacked);
        // A member must give exactly the size its header states. On failure the sections unpacked
        // before it stay in *out.
        if (got != unpacked) {
            *error = where + " (id " + std::to_string(s.id) + ") does not unpack to its " +
                     std::to_string(unpacked) + " bytes";
            return 0;
        }
        out->push_back(std::move(s));
    }
}

// The size has 32 bits here, so the 65535 limit of archive sections does not apply. The header
// gives the unpacked size but no packed length; the member runs to the block's end.
std::vector<uint8_t> sized_block_pack(const uint8_t *data, size_t size, uint32_t spare) {
    std::vector<uint8_t> block;
    byte_writer w(&block);
    const sized_block_header header = {uint32_t(size), spare};
    io_fields(w, header);
    std::vector<uint8_t> member = gzip_pack(data, size);
    w.bytes(member.data(), member.size());
    return block;
}
