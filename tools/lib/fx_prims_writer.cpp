/*
 * Packs vertices and four groups of faces into one block of bytes. The vertices' size in bytes
 * comes first, then 8 bytes a vertex, then each group as a count, a second word and its entries.
 * Groups 0 and 2 hold triangles, 1 and 3 quads.
 */
#include "fx_prims_writer.h"

#include "bytes/bytes.h"

std::vector<uint8_t> fx_prims_bytes(const fx_prims_list &list) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.u32(uint32_t(list.vertices.size() * 8));
    for (const fx_prims_vertex &v : list.vertices) {
        w.i16(v.x);
        w.i16(v.y);
        w.i16(v.z);
        w.i16(0);
    }
    for (int g = 0; g < 4; g++) {
        const std::vector<fx_prims_entry> &entries = list.groups[g];
        w.i16(int16_t(entries.size()));
        w.u16(g == 0 ? list.page_bits : 0);
        const int n = g == 1 || g == 3 ? 4 : 3;
        for (const fx_prims_entry &e : entries) {
            // A reference is stored as a byte offset into the vertices, so index 5 becomes 40.
            for (int i = 0; i < n; i++)
                w.i16(int16_t(e.refs[i] * 8));
            // Fills three references up to 8 bytes.
            if (g == 2) w.i16(0);
            if (g == 0) {
                w.u8(e.shade);
                w.u8(0);
                w.u32(e.words[0]);
                w.u16(uint16_t(e.words[1]));
                w.u16(uint16_t(e.words[2]));
            } else if (g == 1) {
                w.u32(e.words[0]);
                w.u16(uint16_t(e.words[1]));
                w.u16(uint16_t(e.words[2]));
                w.u16(uint16_t(e.words[3]));
                w.i16(e.shade);
            } else {
                for (int i = 0; i < n; i++)
                    w.u32(e.words[i]);
            }
        }
    }
    return out;
}
