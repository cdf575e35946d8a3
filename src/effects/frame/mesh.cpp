/*
 * Validates a mesh held in a module's data and draws it face by face. mesh_blob_open checks sizes
 * and vertex references once and leaves pointers into the caller's bytes, so those bytes must
 * outlive the mesh; the drawer then reads vertices without testing them again. draw_mesh_form
 * fetches the corners, projects them under the current transform, writes a packet into the shared
 * work buffer and hands it on before the next face. The mesh_form decides which flags, page bits
 * and shading rules apply.
 */
#include "effects/frame/mesh.h"

#include <cstring>

#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "graphics/psxgraph.h"

const mesh_form MESH_FORM_PLAIN = {
    0x19F, MESH_SEMI | MESH_BOTH_SIDES | MESH_OWN_INTENSITY, -1, 1, 0, 0};
// flags_read 0 masks out the record's flags, so this form takes the facing test, uses grey 128 on
// textured faces and ignores their own intensity.
const mesh_form MESH_FORM_TRANSLUCENT = {0x1F, 0, 128, 0, 1, 0};

namespace {

int32_t corners_of(int32_t section) {
    return section == 1 || section == 3 ? 4 : 3;
}

int32_t refused(const char *name, const char *why, mesh_blob *out) {
    debug_printf("ERROR: MESH %s REFUSED: %s \n", name ? name : "?", why);
    *out = mesh_blob{};
    return 0;
}

// A vertex of a checked mesh by its byte offset.
psx_svector vertex_at(const mesh_blob *mesh, int16_t offset) {
    const uint8_t *p = mesh->vertices + offset;
    return {int16_t(le16(p)), int16_t(le16(p + 2)), int16_t(le16(p + 4)), int16_t(le16(p + 6))};
}

void put_rgb(uint8_t *at, const uint8_t *rgb) {
    std::memcpy(at, rgb, 3);
}

} // namespace

// The mesh readers and drawers serve the effect modules that carry meshes.
int32_t mesh_blob_open(uint8_t *data, size_t size, const char *name, mesh_blob *out) {
    // The result is built in a local and copied out after the last check, so a refused mesh leaves
    // no half-filled record.
    mesh_blob m{};
    byte_reader r(data, size);
    const int32_t vertex_bytes = r.i32();
    if (!r.ok() || vertex_bytes < 0 || !r.skip(size_t(vertex_bytes)))
        return refused(name, "VERTEX BLOCK PAST THE END", out);
    m.vertices = data + 4;
    m.vertex_bytes = vertex_bytes;
    for (int32_t s = 0; s < MESH_SECTIONS; s++) {
        mesh_section &sec = m.sections[s];
        sec.count = r.i16();
        sec.word = r.u16();
        if (!r.ok()) return refused(name, "SECTION HEADER PAST THE END", out);
        if (sec.count < 0) return refused(name, "NEGATIVE FACE COUNT", out);
        const size_t bytes = size_t(sec.count) * size_t(MESH_RECORD_SIZE[s]);
        byte_reader records = r.sub(bytes);
        if (!records.ok()) return refused(name, "FACES PAST THE END", out);
        sec.records = records.data;
        for (int32_t f = 0; f < sec.count; f++)
            for (int32_t i = 0; i < corners_of(s); i++) {
                const int16_t ref = records.i16_at(size_t(f * MESH_RECORD_SIZE[s] + 2 * i));
                // A vertex takes 8 bytes, so in a block of 80 the highest accepted reference is
                // 72. The reference need not be a multiple of 8.
                if (ref < 0 || int32_t(ref) + 8 > vertex_bytes)
                    return refused(name, "VERTEX REFERENCE OUTSIDE THE BLOCK", out);
            }
    }
    *out = m;
    return 1;
}

int32_t mesh_vertex_count(const mesh_blob *mesh) {
    return mesh ? mesh->vertex_bytes / 8 : 0;
}

int32_t mesh_get_vertex(const mesh_blob *mesh, int32_t i, psx_svector *out) {
    if (i < 0 || i >= mesh_vertex_count(mesh)) return 0;
    *out = vertex_at(mesh, int16_t(8 * i));
    return 1;
}

int32_t mesh_set_vertex(mesh_blob *mesh, int32_t i, const psx_svector *v) {
    if (i < 0 || i >= mesh_vertex_count(mesh)) return 0;
    uint8_t *p = mesh->vertices + 8 * i;
    put_le16(p, uint16_t(v->x));
    put_le16(p + 2, uint16_t(v->y));
    put_le16(p + 4, uint16_t(v->z));
    put_le16(p + 6, uint16_t(v->pad));
    return 1;
}

int32_t mesh_copy_vertices(const mesh_blob *from, mesh_blob *to) {
    if (!from || !to || from->vertex_bytes != to->vertex_bytes) return 0;
    // Both meshes may share one block; there is nothing to copy then.
    if (from->vertices != to->vertices)
        std::memmove(to->vertices, from->vertices, size_t(from->vertex_bytes));
    return 1;
}

uint8_t *draw_mesh_form(const mesh_draw *record, const mesh_form *form) {
    uint8_t *packet = psx_get_prim_buffer();
    const mesh_blob *mesh = record ? record->mesh : nullptr;
    if (!mesh || !mesh->vertices) return packet;
    const uint32_t flags = record->flags & form->flags_read;
    // The first section's word serves quads as well. Mask 0x1F turns a word of 0x2F into 0x0F
    // before the record's bits are added.
    const uint16_t page =
        uint16_t((mesh->sections[0].word & form->page_mask) | uint16_t(record->page_bits));
    const int32_t shade = record->shade;
    const bool halve = form->halve_uv && fx_view.scale != 2;
    for (int32_t s = 0; s < MESH_SECTIONS; s++) {
        const mesh_section &sec = mesh->sections[s];
        const int32_t corners = corners_of(s);
        const bool quad = corners == 4;
        const bool textured = s < 2;
        for (int32_t f = 0; f < sec.count; f++) {
            const uint8_t *rec = sec.records + f * MESH_RECORD_SIZE[s];
            psx_svector v[4];
            for (int32_t i = 0; i < corners; i++)
                v[i] = vertex_at(mesh, int16_t(le16(rec + 2 * i)));
            psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
            psx_gte_project_vertices3();
            int32_t flag = 0;
            psx_gte_store_flag(&flag);
            // Bit 17 or 18 of the projection flag drops the face before a packet is built.
            if (flag & 0x60000) continue;
            if (!(flags & MESH_BOTH_SIDES)) {
                // The co-processor's face value: textured triangles need it positive, the
                // other faces not negative. The layer reports every face as facing, so the
                // test never leaves one out and both windings of a face are drawn.
                int32_t facing = 0;
                psx_gte_store_nclip(&facing);
                if (s == 0 ? facing <= 0 : facing < 0) continue;
            }
            if (quad) {
                psx_gte_set_vertex3(&v[3]);
                psx_gte_project_vertex3();
            }
            int32_t depth = 0;
            psx_gte_store_otz_avg(&depth);

            // The longest packet, a textured quad, is 40 bytes. Clearing them removes what the
            // previous face left in the shared buffer.
            std::memset(packet, 0, 40);
            uint8_t code = 0;
            if (textured) {
                // Length in words after the first one: 9 makes 40 bytes, 7 makes 32.
                packet[3] = quad ? 9 : 7;
                code = quad ? 0x2C : 0x24;
                // A quad's intensity follows its last uv at byte 18; a triangle's sits after its
                // three references at byte 6.
                const uint8_t own = rec[quad ? 18 : 6];
                // Without a fixed grey the low byte of shade is taken: 0x180 gives 0x80.
                uint8_t grey = form->fixed_grey >= 0 ? uint8_t(form->fixed_grey) : uint8_t(shade);
                if (flags & MESH_OWN_INTENSITY) grey = own;
                uint8_t rgb[3] = {grey, grey, grey};
                // Without own intensity shade already is the grey, or the form fixes it, so cueing
                // is limited to the stored intensity.
                if ((flags & MESH_OWN_INTENSITY) && form->cue_textured && shade != 0) {
                    uint8_t cued[3];
                    psx_depth_cue(rgb, shade, cued);
                    std::memcpy(rgb, cued, 3);
                }
                put_rgb(packet + 4, rgb);
                // uv of a with the palette, of b with the page, of c (and d).
                std::memcpy(packet + 12, rec + 8, 4);
                std::memcpy(packet + 20, rec + 12, 2);
                put_le16(packet + 22, page);
                std::memcpy(packet + 28, rec + 14, 2);
                if (quad) std::memcpy(packet + 36, rec + 16, 2);
                // Bytes 14, 15, 22 and 23 hold palette and page and must stay whole. For a
                // triangle bytes 36 and 37 are still 0, so shifting them does nothing.
                if (halve)
                    for (int32_t at : {12, 13, 20, 21, 28, 29, 36, 37})
                        packet[at] >>= 1;
            } else {
                packet[3] = quad ? 8 : 6;
                uint8_t rgb[4][3];
                for (int32_t i = 0; i < corners; i++)
                    std::memcpy(rgb[i], rec + 8 + 4 * i, 3);
                code = rec[8 + 3];
                // A shade of -100 cues under the plain form but not under the translucent one.
                const bool cue = form->translucent_gouraud ? shade > 0 : shade != 0;
                if (cue) {
                    uint8_t cued[4][3];
                    psx_depth_cue3(rgb[0], rgb[1], rgb[2], shade, cued[0], cued[1], cued[2]);
                    if (quad) psx_depth_cue(rgb[3], shade, cued[3]);
                    std::memcpy(rgb, cued, sizeof rgb);
                    if (form->translucent_gouraud) code = quad ? 0x3A : 0x32;
                }
                if (form->translucent_gouraud) code |= 0x02;
                for (int32_t i = 0; i < corners; i++) {
                    put_rgb(packet + 4 + 8 * i, rgb[i]);
                    // Byte 3 of the first colour is the packet's code, written below; the later
                    // ones are carried over as stored.
                    if (i > 0) packet[4 + 8 * i + 3] = rec[8 + 4 * i + 3];
                }
            }
            if (flags & MESH_SEMI) code |= 0x02;
            packet[7] = code;
            // The next face overwrites this buffer, so the packet has to be consumed before
            // fx_draw_prim returns.
            fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
        }
    }
    return packet;
}

void *draw_effect_mesh(const mesh_draw *record, void *, int32_t, void *) {
    return draw_mesh_form(record, &MESH_FORM_PLAIN);
}

void *draw_effect_mesh_translucent(const mesh_draw *record, void *, int32_t, void *) {
    return draw_mesh_form(record, &MESH_FORM_TRANSLUCENT);
}
