// Compressed-section archive writer and reader.
#include "kernel_writer.h"

#include "byte_writer.h"
#include "gzip_writer.h"
#include "main/unpack.h"

namespace {

constexpr size_t SECTION_LIMIT = 0xFFFF;

uint16_t get_u16(const uint8_t *p) {
    return uint16_t(p[0] | (p[1] << 8));
}

} // namespace

int kernel_archive_pack(const std::vector<kernel_section> &sections, std::vector<uint8_t> *out,
                        std::string *error) {
    std::vector<uint8_t> archive;
    for (size_t i = 0; i < sections.size(); i++) {
        const kernel_section &s = sections[i];
        if (s.data.size() > SECTION_LIMIT) {
            *error = "section " + std::to_string(i) + " (id " + std::to_string(s.id) + ") holds " +
                     std::to_string(s.data.size()) + " bytes, more than 65535";
            return 0;
        }
        std::vector<uint8_t> member = gzip_pack(s.data.data(), s.data.size());
        if (member.empty() || member.size() > SECTION_LIMIT) {
            *error = "section " + std::to_string(i) + " (id " + std::to_string(s.id) +
                     ") packs to more than 65535 bytes";
            return 0;
        }
        put16(&archive, uint32_t(member.size()));
        put16(&archive, uint32_t(s.data.size()));
        put16(&archive, s.id);
        archive.insert(archive.end(), member.begin(), member.end());
    }
    put16(&archive, 0);
    *out = std::move(archive);
    return 1;
}

int kernel_archive_unpack(const uint8_t *archive, size_t size, std::vector<kernel_section> *out,
                          std::string *error) {
    out->clear();
    size_t at = 0;
    for (int index = 0;; index++) {
        std::string where = "section " + std::to_string(index);
        if (size - at < 2) {
            *error = where + ": the archive ends without its end mark";
            return 0;
        }
        uint16_t packed = get_u16(archive + at);
        if (packed == 0) return 1;
        if (size - at < 6 + size_t(packed)) {
            *error = where + ": the archive ends inside the section";
            return 0;
        }
        kernel_section s;
        uint16_t unpacked = get_u16(archive + at + 2);
        s.id = get_u16(archive + at + 4);
        s.data.resize(unpacked);
        int32_t got = gunzip(archive + at + 6, packed, s.data.data(), unpacked);
        if (got != unpacked) {
            *error = where + " (id " + std::to_string(s.id) + ") does not unpack to its " +
                     std::to_string(unpacked) + " bytes";
            return 0;
        }
        out->push_back(std::move(s));
        at += 6 + size_t(packed);
    }
}

std::vector<uint8_t> sized_block_pack(const uint8_t *data, size_t size, uint32_t spare) {
    std::vector<uint8_t> block;
    put32(&block, uint32_t(size));
    put32(&block, spare);
    std::vector<uint8_t> member = gzip_pack(data, size);
    block.insert(block.end(), member.begin(), member.end());
    return block;
}
