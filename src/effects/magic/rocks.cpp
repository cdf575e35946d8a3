/*
 * Breaks a mesh into faces that spin and fade, and throws up dust, with hand-built packets and
 * 4.12 fixed-point matrices. A caller fills its fragments with rock_centroids, then sets their
 * delays, speeds and spins; each unpaused call of rock_draw_shatter draws them and moves the
 * started ones on by one frame. The fragments carry that state between calls, while the packet
 * buffer is reused for each face. Puffs are pool tasks of their own: rock_throw_puffs gives them
 * their start values and rock_puff_frame draws and moves one.
 */
#include "effects/magic/rocks.h"

#include <cmath>
#include <cstring>

#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/fx_matrix.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/mesh.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

// The last face drawn has age 15, with 12 x 10 = 120 taken from 128 in each channel. At age 16 the
// fade is 0x828282, past the limit.
const rock_shatter_form ROCK_FALLS = {3, 0x0a0a0a, 1, {0x24, 0x2c}};
// The smaller step lasts to age 28 (21 x 6 = 126); age 29 gives 0x848484 and the face is dropped.
const rock_shatter_form ROCK_RISES = {7, 0x060606, -1, {0x24, 0x2c}};

namespace {

// The extra entry holds the peak, 4096 at index 1024, so the folds in rock_sin can reach it from
// both sides.
int16_t quarter_wave[1025];
int32_t wave_built;

// The table is filled on the first call and reused after that.
const int16_t *wave(void) {
    if (!wave_built) {
        for (int32_t k = 0; k <= 1024; k++)
            quarter_wave[k] = int16_t(std::lround(4096.0 * std::sin(2.0 * M_PI * k / 4096.0)));
        wave_built = 1;
    }
    return quarter_wave;
}

// A face record begins with its corners' 16-bit byte offsets. At 8 bytes a vertex, offset 24 means
// vertex 3, taken from the given array or, when that is null, from the mesh itself.
psx_svector vertex_at(const mesh_blob *mesh, const psx_svector *vertices, const uint8_t *rec,
                      int32_t i) {
    const int32_t offset = int16_t(le16(rec + 2 * i));
    if (vertices) return vertices[offset / 8];
    psx_svector v;
    mesh_get_vertex(mesh, offset / 8, &v);
    return v;
}

int32_t corners_of(int32_t section) {
    return section == 1 ? 4 : 3;
}

} // namespace

// The mask also wraps negative angles: -1 becomes 4095, which gives -t[1] = -6. Angle 3000 lies in
// the third quarter and gives -t[952].
int32_t rock_sin(int32_t angle) {
    const int16_t *t = wave();
    const int32_t a = angle & 0xfff;
    if (a <= 1024) return t[a];
    if (a <= 2048) return t[2048 - a];
    if (a <= 3072) return -t[a - 2048];
    return -t[4096 - a];
}

int32_t rock_cos(int32_t angle) {
    return rock_sin(angle + 1024);
}

// Every product is shifted back to 4.12 before it is used again, which keeps the next one within
// 32 bits. A scale of 4096 leaves the rotation as it is.
void rock_fragment_matrix(const rock_fragment *f, psx_matrix *out, const psx_vector *scale) {
    const int32_t cx = rock_cos(f->angle_x), sx = rock_sin(f->angle_x);
    const int32_t cy = rock_cos(f->angle_y), sy = rock_sin(f->angle_y);
    const int32_t cz = rock_cos(f->angle_z), sz = rock_sin(f->angle_z);
    const int32_t sysx = (sy * sx) >> 12, sycx = (sy * cx) >> 12;
    const int32_t r[3][3] = {
        {(cz * cy) >> 12, (-sz * cy) >> 12, sy},
        {((sz * cx) >> 12) + ((cz * sysx) >> 12), ((cz * cx) >> 12) - ((sz * sysx) >> 12),
         (-cy * sx) >> 12},
        {((sz * sx) >> 12) - ((cz * sycx) >> 12), ((cz * sx) >> 12) + ((sz * sycx) >> 12),
         (cy * cx) >> 12},
    };
    const int32_t k[3] = {scale->x, scale->y, scale->z};
    for (int32_t i = 0; i < 3; i++)
        for (int32_t j = 0; j < 3; j++)
            out->m[i][j] = int16_t((r[i][j] * k[j]) >> 12);
}

// Each fragment is cleared before its centroid is stored, so delay, speed and spins must be set
// after this call. The division drops the remainder towards zero: 10, 20 and 31 give 61 / 3 = 20.
int32_t rock_centroids(const mesh_blob *mesh, int32_t section, const psx_svector *vertices,
                       rock_fragment *out, int32_t max) {
    const mesh_section &sec = mesh->sections[section];
    const int32_t n = corners_of(section);
    int32_t filled = 0;
    for (int32_t i = 0; i < sec.count && filled < max; i++, filled++) {
        const uint8_t *rec = sec.records + i * MESH_RECORD_SIZE[section];
        int32_t sum[3] = {};
        for (int32_t k = 0; k < n; k++) {
            const psx_svector v = vertex_at(mesh, vertices, rec, k);
            sum[0] += v.x, sum[1] += v.y, sum[2] += v.z;
        }
        rock_fragment &f = out[filled];
        f = rock_fragment{};
        f.cx = int16_t(sum[0] / n);
        f.cy = int16_t(sum[1] / n);
        f.cz = int16_t(sum[2] / n);
    }
    return filled;
}

// With r = 0x2b and step 16, the x spin is 3 x 16 and the z spin 5 x 16. None of the sign bits is
// set, so they end as -48 and -80. One bit of 0x204080 is enough to keep z positive.
void rock_spins(rock_fragment *f, int32_t r, int32_t step) {
    f->spin_x = int16_t((r & 7) * step);
    if (!(r & 0x800)) f->spin_x = int16_t(-f->spin_x);
    f->spin_z = int16_t(((r >> 3) & 7) * step);
    if (!(r & 0x204080)) f->spin_z = int16_t(-f->spin_z);
}

void rock_mesh_writer::u16(uint32_t v) {
    put_le16(at, uint16_t(v));
    at += 2;
}

void rock_mesh_writer::u32(uint32_t v) {
    put_le32(at, v);
    at += 4;
}

// The 40 bytes are the tag and nine words. Palette and page sit in the upper halves of the first
// two u, v words, so the loop below leaves them intact.
void rock_textured_quad(uint8_t grey, uint8_t code, uint16_t palette, uint16_t page,
                        const uint8_t uv[4][2]) {
    uint8_t *p = psx_get_prim_buffer();
    std::memset(p, 0, 40);
    put_le32(p, 9u << 24);
    p[4] = p[5] = p[6] = grey;
    p[7] = code;
    put_le16(p + 14, palette);
    put_le16(p + 22, page);
    for (int32_t v = 0; v < 4; v++) {
        p[12 + 8 * v] = uv[v][0];
        p[13 + 8 * v] = uv[v][1];
    }
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

void *rock_draw_shatter(const rock_shatter *record, const rock_shatter_form *form,
                        int32_t elapsed) {
    const mesh_blob *mesh = record->mesh;
    const uint16_t page = mesh->sections[0].word;
    const int32_t paused = fx_paused();
    // Runs on across both sections, so the quads' fragments must follow directly after the
    // triangles'.
    int32_t index = 0;
    for (int32_t section = 0; section < 2; section++) {
        const mesh_section &sec = mesh->sections[section];
        const int32_t n = corners_of(section);
        for (int32_t i = 0; i < sec.count; i++, index++) {
            rock_fragment &f = record->fragments[index];
            // Taken before the step below, so that fade, colour and code all go by the same age.
            const int16_t age = f.age;
            uint32_t fade = 0;
            if (age >= form->fade_start) {
                fade = uint32_t(age - form->fade_start) * form->fade_step;
                // A skipped fragment no longer ages, so it stays skipped on later calls.
                if (fade > 0x808080) continue;
            }
            const uint8_t *rec = sec.records + i * MESH_RECORD_SIZE[section];
            psx_svector v[4] = {};
            // Corners are made relative to the centroid so that the face turns about its own
            // centre; the translation below puts the centroid back, scaled like the corners.
            for (int32_t k = 0; k < n; k++) {
                v[k] = vertex_at(mesh, nullptr, rec, k);
                v[k].x = int16_t(v[k].x - f.cx);
                v[k].y = int16_t(v[k].y - f.cy);
                v[k].z = int16_t(v[k].z - f.cz);
                v[k].pad = 0;
            }
            psx_matrix m = {};
            m.t[0] = ((record->scale.x * f.cx) >> 12) + record->position.x;
            m.t[1] = ((record->scale.y * f.cy) >> 12) + record->position.y;
            m.t[2] = ((record->scale.z * f.cz) >> 12) + record->position.z;
            // A delay of 5 starts the motion at elapsed 6. The offset is applied before it grows,
            // and also during a pause, so that a paused fragment keeps its place.
            if (f.delay < elapsed) {
                m.t[1] += f.fall;
                if (!paused) {
                    f.angle_x = int16_t(f.angle_x + f.spin_x);
                    f.angle_z = int16_t(f.angle_z + f.spin_z);
                    f.fall = int16_t(f.fall + form->fall_sign * f.speed);
                    f.age++;
                }
            }
            // Writes only the 3x3 part, so the translation set above survives to be combined with
            // the view.
            rock_fragment_matrix(&f, &m, &record->scale);
            psx_comp_matrix(record->view, &m, &m);
            psx_set_rot_matrix(&m);
            psx_set_trans_matrix(&m);
            psx_update_transform();
            int32_t screen = 0, flag = 0;
            // The packet's corner positions stay zero: the face is drawn from the corners
            // projected here, so this must come before the draw.
            if (n == 4)
                psx_rot_trans_pers4(&v[0], &v[1], &v[2], &v[3], &screen, &flag);
            else
                psx_rot_trans_pers3(&v[0], &v[1], &v[2], &screen, &flag);
            uint8_t *p = psx_get_prim_buffer();
            std::memset(p, 0, 40);
            const uint32_t colour = 0x808080 - fade;
            put_le32(p, uint32_t(n == 4 ? 9 : 7) << 24);
            p[4] = uint8_t(colour), p[5] = uint8_t(colour >> 8), p[6] = uint8_t(colour >> 16);
            // Bit 2 makes the face semi-transparent: 0x24 becomes 0x26 once the fade starts.
            p[7] = uint8_t(form->textured[section] | (age < form->fade_start ? 0 : 2));
            put_le16(p + 12, le16(rec + 8));
            put_le16(p + 14, le16(rec + 10));
            put_le16(p + 20, le16(rec + 12));
            put_le16(p + 22, page);
            put_le16(p + 28, le16(rec + 14));
            if (n == 4) put_le16(p + 36, le16(rec + 16));
            fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
        }
    }
    return psx_get_prim_buffer();
}

// The cell and matrix are shared by the module's puffs, so cell column, scale and position are set
// again before each draw. From frame 4 the grey goes 128, 96, 64, 32.
void rock_puff_frame(const rock_dust *dust) {
    task_slot &s = fx_running_slot();
    rock_puff &d = slot_data<rock_puff>(s);
    const int32_t f = s.word1;
    effect_cell_draw &cell = *dust->cell;
    cell.u = uint8_t(d.cell_u);
    dust->matrix->m[0][0] = dust->matrix->m[1][1] = d.scale;
    effect_matrix_into(&d.position, -(d.scale >> 4), dust->matrix);
    psx_set_rot_matrix(dust->matrix);
    psx_set_trans_matrix(dust->matrix);
    // Before frame 4 the puff keeps whatever grey the shared cell holds.
    if (f >= 4) cell.r = cell.g = cell.b = uint8_t(128 - 32 * (f - 4));
    cell.batch = render_object_get_batch(f < 4 ? dust->row_early : dust->row_late, *dust->handle);
    *dust->cursor = draw_common_sprite(&cell, nullptr, 12, *dust->cursor);
    if (fx_paused()) return;
    // Up is negative y: the speed starts below zero and the acceleration brings it towards zero.
    // The old speed moves the puff before it changes.
    d.position.y = int16_t(d.position.y + d.speed);
    d.speed = int16_t(d.speed + d.acceleration);
    fx_draw_advance(s, 8);
}

void rock_throw_puffs(task_routine puff, const psx_svector &at, int32_t spread, int32_t rise,
                      int32_t count, int32_t scale_base, int32_t r) {
    const int32_t k = fx_rand_mod(4);
    for (int32_t j = 0; j < count; j++) {
        rock_puff *p = fx_add<rock_puff>(puff);
        // Drawn whether or not the pool had room, so that the sequence stays the same.
        const int32_t x = fx_rand_mod(2 * spread) - spread;
        const int32_t y = fx_rand_mod(rise);
        const int32_t z = fx_rand_mod(2 * spread) - spread;
        // Successive puffs step through the four cells: k = 2 gives 64, 96, 0, 32. The same value
        // feeds the speed, so the later cells start slower.
        const int32_t u = ((k + j) & 3) * 32;
        const int32_t scale = fx_rand_mod(4) * 1365 + scale_base;
        const int32_t acceleration = fx_rand_mod(12) + r + 12;
        if (!p) continue;
        p->position = {int16_t(at.x + x), int16_t(at.y - y), int16_t(at.z + z), 0};
        p->speed = int16_t(u + 2 * r - 384);
        p->cell_u = int16_t(u + 128);
        p->scale = int16_t(scale);
        p->acceleration = int16_t(acceleration);
    }
}
