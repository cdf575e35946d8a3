// Sprite-table writer.
#include "shp_writer.h"

#include <cstdio>

#include "bytes/bytes.h"
#include "graphics/shp.h"

// Frames are written back to back with no offset table, so a frame is found by walking the item
// counts before it. That count is 16 bits wide, which limits a frame to 65535 items.
std::vector<uint8_t> shp_table_bytes(const std::vector<shp_writer_frame> &frames, uint8_t version) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    const shp_header header = {SHP_MAGIC, version, uint32_t(frames.size())};
    io_fields(w, header);
    for (const shp_writer_frame &f : frames) {
        const shp_frame_header head = {f.word, uint16_t(f.items.size())};
        io_fields(w, head);
        for (const shp_writer_item &i : f.items) {
            const shp_item item = {i.flags, i.x,     i.y,      i.u,      i.v,
                                   i.page,  i.width, i.height, i.palette};
            io_fields(w, item);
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
        // Testing per_line first keeps zero out of the remainder and puts the whole list on one
        // line when it is zero or less.
        out += per_line > 0 && (i + 1) % size_t(per_line) == 0 ? "\n" : " ";
    }
    // A list that stops partway through a line still needs its break. A full last line, or an
    // empty list after the opening line, already ends in one.
    if (out.back() != '\n') out += "\n";
    out += "};\n";
    return out;
}
