/*
 * Rebuilds a mesh in the caller's buffer so that no two faces share a vertex. The size function
 * and the builder count corners the same way, and the builder checks the room before it writes
 * anything. It then fills the vertex table and the section records side by side in one pass and
 * opens the result as a mesh.
 */
#include "effects/magic/mesh_pieces.h"

#include <cstring>

#include "bytes/bytes.h"
#include "dbg/dbg.h"

namespace {

int32_t corners_of(int32_t section) {
    return section == 1 || section == 3 ? 4 : 3;
}

} // namespace

size_t mesh_pieces_size(const mesh_blob *from) {
    // One word for the vertex table's size and a four-byte header for each section.
    size_t n = 4 + 4 * MESH_SECTIONS;
    for (int32_t s = 0; s < MESH_SECTIONS; s++)
        n += size_t(from->sections[s].count) * size_t(MESH_RECORD_SIZE[s] + 8 * corners_of(s));
    return n;
}

int32_t mesh_pieces_make(const mesh_blob *from, uint8_t *out, size_t capacity, int16_t *first,
                         int16_t *corners, int32_t max_faces, const char *name, mesh_blob *to) {
    *to = mesh_blob{};
    int32_t vertices = 0, faces = 0;
    for (int32_t s = 0; s < MESH_SECTIONS; s++) {
        faces += from->sections[s].count;
        vertices += from->sections[s].count * corners_of(s);
    }
    if (mesh_pieces_size(from) > capacity || faces > max_faces) {
        debug_printf("ERROR: MESH %s: NO ROOM FOR ITS PIECES \n", name);
        return 0;
    }
    uint8_t *p = out;
    put_le32(p, uint32_t(8 * vertices));
    uint8_t *vertex_at = p + 4;
    p += 4 + 8 * vertices;
    int32_t v = 0, f = 0;
    for (int32_t s = 0; s < MESH_SECTIONS; s++) {
        const mesh_section &sec = from->sections[s];
        put_le16(p, uint16_t(sec.count));
        put_le16(p + 2, sec.word);
        p += 4;
        for (int32_t i = 0; i < sec.count; i++, f++) {
            const uint8_t *rec = sec.records + i * MESH_RECORD_SIZE[s];
            std::memcpy(p, rec, size_t(MESH_RECORD_SIZE[s]));
            first[f] = int16_t(v);
            corners[f] = int16_t(corners_of(s));
            for (int32_t c = 0; c < corners_of(s); c++, v++) {
                // A record starts with one 16-bit byte offset per corner into the vertex table.
                // Each is followed to its vertex, then replaced by the new one: the second
                // triangle gets vertices 3 to 5, offsets 24, 32 and 40.
                std::memcpy(vertex_at + 8 * v, from->vertices + le16(rec + 2 * c), 8);
                put_le16(p + 2 * c, uint16_t(8 * v));
            }
            p += MESH_RECORD_SIZE[s];
        }
    }
    return mesh_blob_open(out, size_t(p - out), name, to) ? faces : 0;
}
