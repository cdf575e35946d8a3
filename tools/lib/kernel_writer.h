// Compressed-section archive writer (kernel.bin, window.bin): sections {u16 packed
// length, u16 unpacked size, u16 id, gzip member}, ended by a 0 length; a reader that
// unpacks every section again; and the sized block {u32 size, u32 spare, gzip member}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct kernel_section {
    uint16_t id;
    std::vector<uint8_t> data;
};

// 0 with a message when a section's data or its member passes 65535 bytes.
int kernel_archive_pack(const std::vector<kernel_section> &sections, std::vector<uint8_t> *out,
                        std::string *error);
// Every section in file order, unpacked; 0 with a message at the first damaged one.
int kernel_archive_unpack(const uint8_t *archive, size_t size, std::vector<kernel_section> *out,
                          std::string *error);
std::vector<uint8_t> sized_block_pack(const uint8_t *data, size_t size, uint32_t spare);
