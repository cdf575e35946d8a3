// The rock summon's mound: a stored chunk model morphed in place through its key shapes
// while debris and smoke fly off it; and the cell tables (frame-by-frame lists of textured
// quads) that the glow column, the bolts and the flash draw.
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "effects/frame/chunk.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/rocks.h"
#include "effects/summon/kesp.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

#include "effects/summon/kesp_mound.inc"

// A private copy of the stored mound is bent toward one key shape at a time, and fx_kesp_mound
// runs that as a task: it draws the copy, then uses up a table of stage lengths, stepping the
// morph and throwing off debris and smoke as it goes. Mound vertices are read through the one
// shared model, so fx_kesp_reset_mound has to run before a morph, a draw or a debris spawn. The
// cell tables are separate: they are checked and opened once, then walked frame by frame at
// whatever matrix the caller has made current.
static_assert(sizeof KESP_MOUND == KESP_MOUND_BYTES);
// key_vertex relies on this size: four shapes of 136 vertices at 8 bytes each, 4352 bytes, of
// which the last two bytes of each vertex are not read.
static_assert(sizeof KESP_KEYS == KESP_KEY_SHAPES * KESP_MOUND_VERTICES * 8);

constexpr int32_t CELL_BYTES = 20;
// Even entries are morph lengths toward keys 0 to 3, odd entries are the holds after them. The
// zeros skip key 1 and its hold, so the mound runs 15 + 5 + 15 + 5 + 15 + 119 = 174 frames.
constexpr int16_t STAGES[8] = {15, 5, 0, 0, 15, 5, 15, 119};

uint8_t working_bytes[KESP_MOUND_BYTES];
chunk_model working;
psx_svector deltas[KESP_MOUND_VERTICES];
const psx_matrix IDENTITY = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
chunk_model_draw mound_record = {nullptr, MESH_OWN_INTENSITY, 0, 0, 0x20, 0};
effect_model_draw debris_record = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Does no range check of its own; fx_kesp_morph_begin checks the key and keeps i below the vertex
// count.
psx_svector key_vertex(int32_t key, int32_t i) {
    const uint8_t *v = KESP_KEYS + (key * KESP_MOUND_VERTICES + i) * 8;
    return {int16_t(le16(v)), int16_t(le16(v + 2)), int16_t(le16(v + 4)), 0};
}

// Camera x effect x a local matrix, made current.
void place(const psx_matrix &local) {
    psx_matrix placed, viewed;
    psx_comp_matrix(&kesp_effect_matrix, &local, &placed);
    psx_comp_matrix(fx_camera(), &placed, &viewed);
    summon_load_matrix(&viewed);
}

// One flying chunk, in the effect's frame. Velocity and steps are added once per unpaused frame,
// and a negative y velocity rises.
struct debris_data {
    int16_t position[3];
    int16_t velocity[3];
    uint8_t angles[3]; // each angle is its byte x 16
    int8_t steps[3];
    int16_t scale;
};

void fx_kesp_debris(int32_t) {
    task_slot &s = fx_running_slot();
    debris_data &d = slot_data<debris_data>(s);
    const int32_t t = s.word1;
    if (t >= 12) {
        fx_end(s);
        return;
    }
    const bool fading = t >= 8;
    // The fade starts from zero at frame 8 and grows by 1024 a frame, so the last drawn frame, 11,
    // has 3072.
    debris_record.fade = int16_t(fading ? t * 1024 - 8192 : 0);
    const psx_svector angles = {int16_t(d.angles[0] * 16), int16_t(d.angles[1] * 16),
                                int16_t(d.angles[2] * 16), 0};
    psx_matrix local;
    psx_rot_matrix_yxz(&angles, &local);
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.position[0], local.t[1] = d.position[1], local.t[2] = d.position[2];
    place(local);
    debris_record.model =
        render_object_get_model(fading ? KESP_ROW_DEBRIS_FADING : KESP_ROW_DEBRIS, kesp_set);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&debris_record, nullptr, 0, effect_cursor_cell));
    // A paused chunk is still drawn, but its age, place and angles stay as they are.
    if (fx_paused()) return;
    s.word1++;
    for (int32_t k = 0; k < 3; k++) {
        d.position[k] = int16_t(d.position[k] + d.velocity[k]);
        // The byte wraps at 256, which is 256 x 16 = 4096, one full turn, so the spin continues
        // without a jump.
        d.angles[k] = uint8_t(d.angles[k] + d.steps[k]);
    }
}

struct smoke_data {
    int16_t point[3];
    int16_t scale;
};

// The puff stays where it was born; only its sprite frame changes. The record is shared by all
// puffs, so the frame is written from the slot just before the draw.
void fx_kesp_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    const smoke_data &d = slot_data<smoke_data>(s);
    const psx_svector p = {d.point[0], d.point[1], d.point[2], 0};
    effect_matrix_at(&p, d.scale, -1000);
    smoke_record.frame = uint16_t(s.word1);
    summon_draw_sprite(&smoke_record, KESP_ROW_SMOKE, kesp_set);
    fx_sprite_advance(s, smoke_record.table);
}

// A chunk starts at a random vertex of the mound as it is bent now. The seven random numbers are
// taken before the slot is tested, so their count is the same when no slot was free.
void spawn_debris(void) {
    task_slot *s = fx_add_task(fx_kesp_debris);
    const psx_svector v = fx_kesp_mound_vertex(host_rand() % KESP_MOUND_VERTICES);
    const int32_t r = host_rand() & 0xff;
    const int16_t rise = int16_t(-(host_rand() % 100) - 200);
    int8_t steps[3];
    for (int8_t &k : steps)
        k = int8_t((host_rand() & 0xf) - 8);
    const int16_t scale = int16_t((host_rand() & 0xfff) + 4096);
    if (!s) return;
    debris_data &d = slot_data<debris_data>(*s);
    d.position[0] = v.x, d.position[1] = v.y, d.position[2] = v.z;
    // The sideways speed is a share of the vertex's distance from the mound's axis, so chunks fly
    // outward: x = 1000 with r = 255 gives 62 a frame. The rise is 200 to 299 a frame.
    d.velocity[0] = int16_t(v.x * r >> 12), d.velocity[1] = rise;
    d.velocity[2] = int16_t(v.z * r >> 12);
    for (int32_t k = 0; k < 3; k++)
        d.steps[k] = steps[k];
    d.scale = scale;
}

// Puts a puff on a circle of radius 2500 around the effect's origin. The point goes through the
// effect matrix without the camera, and that matrix is left current, so a later draw must load its
// own.
void spawn_smoke(void) {
    task_slot *s = fx_add_task(fx_kesp_smoke);
    summon_load_matrix(&kesp_effect_matrix);
    const int32_t a = host_rand() & 0xfff;
    const psx_svector ring = {int16_t(psx_rsin(a) * 2500 >> 12), 0,
                              int16_t(psx_rcos(a) * 2500 >> 12), 0};
    const psx_svector p = summon_transform(ring);
    const int16_t scale = int16_t(host_rand() % 0x3000 + 4096);
    if (!s) return;
    smoke_data &d = slot_data<smoke_data>(*s);
    d.point[0] = p.x, d.point[1] = p.y, d.point[2] = p.z;
    d.scale = scale;
}

// Word 1 the frames left in the stage; its own word the stage counter.
struct mound_data {
    // Index of the next stage to load, one ahead of the stage being run; an odd value therefore
    // means a morph is running.
    int16_t stage;
};

void draw_cells(const kesp_cells &table, int32_t frame, int32_t unit, uint8_t grey) {
    if (!table.frames || frame < 0 || frame >= table.frame_count) return;
    const uint8_t *at = table.frames;
    // Frames vary in length, so the earlier ones have to be stepped over: a 4-byte head with the
    // cell count at +2, then 20 bytes a cell. A frame of 3 cells takes 64 bytes. The walk counts
    // on fx_kesp_open_cells having checked these counts.
    for (int32_t f = 0; f < frame; f++)
        at += 4 + int16_t(le16(at + 2)) * CELL_BYTES;
    const int32_t n = int16_t(le16(at + 2));
    at += 4;
    for (int32_t i = 0; i < n; i++, at += CELL_BYTES) {
        const uint16_t flags = le16(at);
        const int32_t x = int16_t(le16(at + 4)) * unit, y = int16_t(le16(at + 6)) * unit;
        const int32_t w = at[16] * unit, h = at[18] * unit;
        const psx_svector c[4] = {{int16_t(x), int16_t(y), 0, 0},
                                  {int16_t(x + w), int16_t(y), 0, 0},
                                  {int16_t(x), int16_t(y + h), 0, 0},
                                  {int16_t(x + w), int16_t(y + h), 0, 0}};
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers4(&c[0], &c[1], &c[2], &c[3], &screen, &flag);
        // A quad whose projection raises either flag bit is dropped alone; the loop header still
        // moves on to the next cell.
        if (flag & 0x60000) continue;
        // With this flag the texture area has its own size in bytes 17 and 19, so the quad
        // stretches or shrinks it; otherwise quad and texture share one size.
        const bool own_size = flags & 0x200;
        const int32_t tw = own_size ? at[17] : at[16], th = own_size ? at[19] : at[18];
        const int32_t u = at[8], v = at[10];
        // A mirrored cell runs from its last texel back to its first: u = 32 and width 16 give 47
        // to 32 instead of 32 to 48.
        const int32_t u0 = flags & 1 ? u + tw - 1 : u, u1 = flags & 1 ? u : u + tw;
        const int32_t v0 = flags & 2 ? v + th - 1 : v, v1 = flags & 2 ? v : v + th;
        const uint8_t uv[4][2] = {{uint8_t(u0), uint8_t(v0)},
                                  {uint8_t(u1), uint8_t(v0)},
                                  {uint8_t(u0), uint8_t(v1)},
                                  {uint8_t(u1), uint8_t(v1)}};
        rock_textured_quad(grey, 0x2e, le16(at + 14), le16(at + 12), uv);
    }
    effect_cursor_cell = psx_get_prim_buffer();
}

} // namespace

// Clearing the deltas matters as much as restoring the bytes: a morph step taken before the next
// fx_kesp_morph_begin then moves nothing.
void fx_kesp_reset_mound(void) {
    std::memcpy(working_bytes, KESP_MOUND, sizeof working_bytes);
    if (!mesh_blob_open(working_bytes, sizeof working_bytes, "KESP MOUND", &working)) working = {};
    for (psx_svector &d : deltas)
        d = {};
}

psx_svector fx_kesp_mound_vertex(int32_t i) {
    psx_svector v{};
    mesh_get_vertex(&working, i, &v);
    return v;
}

// A bad key or length leaves the old deltas in force. The division drops the remainder, so a
// distance of 100 over 15 frames moves 6 a frame and stops at 90; the next morph starts from the
// vertices as they are, so the shortfall does not build up.
void fx_kesp_morph_begin(int32_t key, int32_t n) {
    if (n <= 0 || key < 0 || key >= KESP_KEY_SHAPES) return;
    for (int32_t i = 0; i < KESP_MOUND_VERTICES; i++) {
        const psx_svector v = fx_kesp_mound_vertex(i), k = key_vertex(key, i);
        deltas[i] = {int16_t((k.x - v.x) / n), int16_t((k.y - v.y) / n), int16_t((k.z - v.z) / n),
                     0};
    }
}

void fx_kesp_morph_step(void) {
    for (int32_t i = 0; i < KESP_MOUND_VERTICES; i++) {
        psx_svector v = fx_kesp_mound_vertex(i);
        v = {int16_t(v.x + deltas[i].x), int16_t(v.y + deltas[i].y), int16_t(v.z + deltas[i].z), 0};
        mesh_set_vertex(&working, i, &v);
    }
}

void fx_kesp_mound(int32_t) {
    task_slot &s = fx_running_slot();
    mound_data &d = slot_data<mound_data>(s);
    place(IDENTITY);
    psx_update_transform();
    psx_bind_texture(9, 4, render_object_get_batch(KESP_ROW_MOUND, kesp_set));
    psx_bind_texture(9, 1, render_object_get_batch(KESP_ROW_MOUND + 1, kesp_set));
    psx_bind_texture(11, 4, render_object_get_batch(KESP_ROW_MOUND + 2, kesp_set));
    psx_bind_texture(11, 1, render_object_get_batch(KESP_ROW_MOUND + 3, kesp_set));
    mound_record.mesh = &working;
    effect_cursor_cell = draw_chunk_model(&mound_record, &CHUNK_FORM_AS_STORED);
    if (fx_paused()) return;
    // A loop and not a test, because stages of length zero must be passed within one frame: after
    // stage 1 runs out, stages 2 and 3 are skipped and stage 4 is loaded.
    while (s.word1 == 0) {
        if (d.stage >= 8) {
            fx_end(s);
            return;
        }
        s.word1 = STAGES[d.stage];
        if (s.word1 && d.stage % 2 == 0) fx_kesp_morph_begin(d.stage / 2, s.word1);
        d.stage++;
    }
    // The stage was already counted up when it was loaded, so odd here means the even, morphing
    // stage is running.
    if (d.stage % 2) fx_kesp_morph_step();
    s.word1--;
    // Debris and smoke stop once the last hold of 119 frames is loaded, leaving 55 frames with
    // three of each.
    if (d.stage <= 7)
        for (int32_t k = 0; k < 3; k++) {
            spawn_debris();
            spawn_smoke();
        }
}

// The output is cleared first, so a refused table has null frames and draw_cells draws nothing
// from it. Each frame's head and cells are checked against the size before the walk moves past
// them.
int32_t fx_kesp_open_cells(const uint8_t *bytes, size_t size, kesp_cells *out) {
    *out = {};
    if (!bytes || size < 8 || le32(bytes) != 0x00002023) return 0;
    const int32_t frames = int32_t(le32(bytes + 4));
    size_t at = 8;
    for (int32_t f = 0; f < frames; f++) {
        if (at + 4 > size) return 0;
        const int32_t n = int16_t(le16(bytes + at + 2));
        if (n < 0 || at + 4 + size_t(n) * CELL_BYTES > size) return 0;
        at += 4 + size_t(n) * CELL_BYTES;
    }
    *out = {bytes + 8, frames, size};
    return 1;
}

// Opens the four tables at the first call only; the byte arrays stand in the order of the
// KESP_TABLE values. The index is masked, so 4 would give table 0.
const kesp_cells &fx_kesp_cell_table(int32_t table) {
    static kesp_cells tables[4];
    static bool opened;
    if (!opened) {
        const uint8_t *const bytes[4] = {KESP_GLOW_CELLS, KESP_BOLT_A_CELLS, KESP_BOLT_B_CELLS,
                                         KESP_FLASH_CELLS};
        const size_t sizes[4] = {sizeof KESP_GLOW_CELLS, sizeof KESP_BOLT_A_CELLS,
                                 sizeof KESP_BOLT_B_CELLS, sizeof KESP_FLASH_CELLS};
        for (int32_t k = 0; k < 4; k++)
            if (!fx_kesp_open_cells(bytes[k], sizes[k], &tables[k]))
                debug_print("KESP: CELL TABLE UNREADABLE, NOT DRAWN \n");
        opened = true;
    }
    return tables[table & 3];
}

void fx_kesp_draw_cells8(const kesp_cells &table, int32_t frame, uint8_t grey) {
    draw_cells(table, frame, 8, grey);
}

void fx_kesp_draw_cells32(const kesp_cells &table, int32_t frame, uint8_t grey) {
    draw_cells(table, frame, 32, grey);
}
