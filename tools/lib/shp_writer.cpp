// Sprite-table writer.
#include "shp_writer.h"

#include <cstdio>

std::vector<uint8_t> shp_table_bytes(const std::vector<shp_writer_frame> &frames, uint8_t version) {
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    out.push_back(35);
    out.push_back(version);
    u16(0);
    u16(uint32_t(frames.size()) & 0xFFFF);
    u16(uint32_t(frames.size()) >> 16);
    for (const shp_writer_frame &f : frames) {
        u16(f.word);
        u16(uint32_t(f.items.size()));
        for (const shp_writer_item &i : f.items) {
            u16(i.flags);
            u16(0);
            u16(uint16_t(i.x));
            u16(uint16_t(i.y));
            u16(uint16_t(i.u));
            u16(uint16_t(i.v));
            u16(uint16_t(i.page));
            u16(0);
            out.push_back(i.width);
            out.push_back(0);
            out.push_back(i.height);
            out.push_back(0);
        }
    }
    return out;
}

std::string spt_hex_text(const std::vector<uint8_t> &bytes, int per_line) {
    std::string out = "unsigned char sprite_table[] = {\n";
    char word[8];
    for (size_t i = 0; i < bytes.size(); i++) {
        snprintf(word, sizeof word, "0x%02X", bytes[i]);
        out += word;
        if (i + 1 < bytes.size()) out += ",";
        out += per_line > 0 && (i + 1) % size_t(per_line) == 0 ? "\n" : " ";
    }
    if (out.back() != '\n') out += "\n";
    out += "};\n";
    return out;
}
