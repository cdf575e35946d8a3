// The meteors of limit id 4: a set-up task starts the timeline, which tints the stage,
// raises the air ring, drops the sparks and the flash on the acting actor and sends one
// meteor task per damage entry; each meteor waits its delay, flies six frames as a falling
// shell and core trailing embers, and bursts into two turning blasts, a flash and smoke.
#include "effects/limit/ostra_r.h"

#include <cmath>
#include <utility>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/frame/mesh.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *ostra_r_handle;

namespace {

// ROW_RING_TEXTURES is the first of four rows in sequence: the ring binds rows 7 to 10 from it.
constexpr int32_t ROW_SMOKE = 0, ROW_BLAST = 1, ROW_BLAST_2 = 2, ROW_BLAST_FLASH = 3, ROW_FLASH = 4,
                  ROW_CORE = 5, ROW_SHELL = 6, ROW_RING_TEXTURES = 7;
constexpr int32_t SOUND_RING = 539, SOUND_SPARKS = 48, SOUND_FLASH = 392, SOUND_BLAST = 250;
constexpr int32_t MAX_METEORS = 8;
constexpr int32_t PUFFS = 64;
constexpr int32_t LAST_RUN = 75;

struct puff {
    int16_t live, age, x, y, z, scale;
};

int32_t ostra_r_actor;
psx_svector ostra_r_origin; // the acting actor's hit joint, its size in the fourth word
psx_svector ostra_r_spin;
// Smoke puffs by meteor index: one array for each of the eight meteors a cast can have.
puff ostra_r_smoke_puffs[MAX_METEORS][PUFFS];
effect_model_draw ostra_r_shell_draw = {};
effect_model_draw ostra_r_core_draw = {};
effect_model_draw ostra_r_shadow_draw = {nullptr, 0, 0, 64, 0, 0};
psx_vector ostra_r_meteor_scale;
psx_matrix ostra_r_shadow_matrix;
effect_sprite_draw ostra_r_smoke_draw = {nullptr, nullptr, 96, 96, 96, 0, 0, nullptr};
effect_cell_draw ostra_r_spark_cell = {-16, -16, 0,   160,  31,     31,
                                       128, 128, 128, 0x3a, 0x7a07, nullptr};

// next_entry is the damage entry whose hit is reported next; it moves on only when an entry was
// found.
struct main_data {
    int16_t spare[12];
    int16_t next_entry; // byte 28
};
struct ring_data {
    psx_svector point;
    int16_t angle, speed;
    int16_t xz_scale, xz_step, y_scale, y_step;
};
struct spark_data {
    psx_svector point;
    int16_t spare[6];
    int16_t scale, fall; // bytes 24, 26
};
struct flash_data {
    psx_svector point;
    int16_t spare[6];
    int16_t scale, shrink;
};
// delay is drawn once when the meteor is added and delay_count climbs to meet it; index also picks
// the smoke array and sets how long the task stays.
struct meteor_data {
    psx_svector landing; // y 0
    int16_t delay, index, actor;
    int16_t spare[4];
    int16_t size; // byte 24
    int16_t spare2;
    int16_t delay_count; // byte 28
};
struct falling_data {
    psx_svector position;
    int16_t step[3];
    int16_t spare[5];
    int16_t size; // byte 28
};
struct ember_data {
    psx_svector position;
    int16_t speed[3];
};
// Used by both turning blasts and by the blast flash, which leaves angle and speed alone.
struct blast_data {
    psx_svector point;
    int16_t angle, speed;
    int16_t spare[4];
    int16_t scale, growth;
};
struct smoke_data {
    psx_svector point;
    int16_t spare[6];
    int16_t spread; // byte 24
    int16_t spare2;
    int16_t index; // byte 28
};

psx_svector hit_joint(int32_t actor) {
    psx_svector p = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &p);
    return p;
}

int32_t pan_of_actor(int32_t actor) {
    psx_svector p = {}, angles = {};
    fx_world.actor_place(actor, &p, &angles);
    return pan_of_point(&p);
}

// The model is looked up again for each draw, so a record needs no model of its own. The cursor
// the draw hands back must be stored, or the next draw would start from the old place.
void draw_model(int32_t row, effect_model_draw *record) {
    record->model = render_object_get_model(row, ostra_r_handle);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(record, nullptr, 12, effect_cursor_cell));
}

// ---- the ring of air

constexpr int32_t RING_VERTICES = 2 * OSTRA_R_RING_QUADS;
constexpr uint16_t RING_PAGE = 0x2f;
constexpr uint16_t RING_PALETTE = 0x7988;
// Must equal what build_ring writes, which has no bounds check: a length word, 8 bytes a vertex,
// two 4-byte headers, 20 bytes a quad and 8 closing bytes.
constexpr size_t RING_BYTES = 4 + 8 * RING_VERTICES + 4 + 4 + OSTRA_R_RING_QUADS * 20 + 4 + 4;

uint8_t ring_bytes[RING_BYTES];
mesh_blob ring_mesh;
int32_t ring_built;

// Lays the ring out as a mesh blob in memory: a pair of vertices per step round the circle, the
// inner at radius 500 on the floor, the outer at 790 and 261 higher, then one quad between
// neighbouring pairs. Texture coordinates are left at zero for fx_ostra_r_map_ring to fill.
void build_ring(void) {
    uint8_t *p = ring_bytes;
    auto put16 = [&p](uint16_t v) {
        put_le16(p, v);
        p += 2;
    };
    put_le32(p, 8 * RING_VERTICES);
    p += 4;
    for (int32_t k = 0; k < OSTRA_R_RING_QUADS; k++) {
        const double a = k * (2.0 * M_PI / OSTRA_R_RING_QUADS);
        for (const double r : {500.0, 790.0}) {
            put16(uint16_t(int16_t(std::lround(r * std::sin(a)))));
            put16(uint16_t(r == 500.0 ? 0 : -261));
            put16(uint16_t(int16_t(std::lround(r * std::cos(a)))));
            put16(0);
        }
    }
    put16(0), put16(RING_PAGE);
    put16(OSTRA_R_RING_QUADS), put16(0);
    for (int32_t k = 0; k < OSTRA_R_RING_QUADS; k++) {
        // The wrap joins the last pair to the first and closes the ring. Corners are stored as
        // byte offsets, not vertex numbers: pair 2 has its inner vertex at 32 and its outer at 40.
        const int32_t n = (k + 1) % OSTRA_R_RING_QUADS;
        put16(uint16_t(16 * k)), put16(uint16_t(16 * k + 8));
        put16(uint16_t(16 * n)), put16(uint16_t(16 * n + 8));
        put16(0), put16(RING_PALETTE), put16(0), put16(0), put16(0), put16(128);
    }
    put16(0), put16(0), put16(0), put16(0);
}

void fx_ostra_r_ring(int32_t) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    const int16_t c = s.word1;
    psx_matrix m = {}, work;
    const psx_svector turn = {0, d.angle, 0, 0};
    psx_rot_matrix(&turn, &m);
    m.t[0] = d.point.x, m.t[1] = d.point.y, m.t[2] = d.point.z;
    const psx_vector k = {d.xz_scale, d.y_scale, d.xz_scale};
    psx_scale_matrix(&m, &k);
    fx_local_current(&m, &work);
    psx_update_transform();
    psx_bind_texture(9, 4, render_object_get_batch(ROW_RING_TEXTURES, ostra_r_handle));
    psx_bind_texture(9, 1, render_object_get_batch(ROW_RING_TEXTURES + 1, ostra_r_handle));
    psx_bind_texture(11, 4, render_object_get_batch(ROW_RING_TEXTURES + 2, ostra_r_handle));
    psx_bind_texture(11, 1, render_object_get_batch(ROW_RING_TEXTURES + 3, ostra_r_handle));
    // The level stays at 128 through run 12, then loses 16 a run: 112 at run 13 and 0 at run 20,
    // the run that ends the task.
    const mesh_draw record = {ostra_r_ring_mesh(),
                              MESH_SEMI | MESH_BOTH_SIDES,
                              0,
                              int16_t(c < 12 ? 128 : 128 - 16 * (c - 12)),
                              0x20,
                              0};
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_mesh(&record, nullptr, 12, effect_cursor_cell));
    if (c >= 20) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.angle = int16_t(d.angle + d.speed);
    // The turn slows by about a sixty-fourth each run. The shift rounds down, so a speed of -288
    // loses -5 and becomes -283.
    d.speed = int16_t(d.speed - (d.speed >> 6));
    d.xz_scale = int16_t(d.xz_scale + d.xz_step);
    // Height stops growing after nine steps, while the width goes on spreading until the task
    // ends.
    if (c < 9) d.y_scale = int16_t(d.y_scale + d.y_step);
    s.word1++;
}

// ---- sparks, flash

void fx_ostra_r_spark(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    const int16_t c = s.word1;
    // Each run shows the next cell, 32 texels along. Run 7 reaches 224, the last cell that fits in
    // the byte, and the task ends there.
    ostra_r_spark_cell.u = uint8_t(32 * c);
    effect_matrix_at(&d.point, d.scale, -(d.scale >> 3));
    ostra_r_spark_cell.batch = fx_world.common_texture(1);
    effect_cursor_cell = static_cast<uint8_t *>(
        draw_common_sprite(&ostra_r_spark_cell, nullptr, 12, effect_cursor_cell));
    if (c >= 7) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.point.y = int16_t(d.point.y + d.fall);
    // The fall loses a sixteenth each run, so a spark dropping at 80 goes on at 75.
    d.fall = int16_t(d.fall - (d.fall >> 4));
    s.word1++;
}

void fx_ostra_r_flash(int32_t) {
    task_slot &s = fx_running_slot();
    flash_data &d = slot_data<flash_data>(s);
    const int16_t c = s.word1;
    effect_matrix_at(&d.point, d.scale, -576);
    effect_model_draw record = {nullptr, 0x88, 0, 0, 0, 0};
    // Fades in, holds and fades out: 4096 at run 0, 686 at run 5, 0 from run 6 through 17, then
    // 409 more a run up to 4090 at run 27, the last drawn. The far colour set below makes the fade
    // go to black.
    record.fade = int16_t(c <= 5 ? 4096 - 682 * c : c <= 16 ? 0 : 409 * c - 6953);
    psx_set_far_color(0, 0, 0);
    draw_model(ROW_FLASH, &record);
    if (c > 26) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    if (c < 8) d.scale = int16_t(d.scale - d.shrink);
    s.word1++;
}

// ---- the meteor and what it leaves

void fx_ostra_r_ember(int32_t) {
    task_slot &s = fx_running_slot();
    ember_data &d = slot_data<ember_data>(s);
    const int16_t c = s.word1;
    // The ember's position is in world space, so the camera alone is the matrix it needs.
    psx_set_rot_matrix(fx_camera());
    psx_set_trans_matrix(fx_camera());
    psx_update_transform();
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers1(&d.position, &screen, &flag);
    if (!(flag & 0x60000)) {
        psx_prim_packet *p = reinterpret_cast<psx_prim_packet *>(psx_get_prim_buffer());
        p->tag = 2u << 24;
        // Green is drawn anew each frame, so the ember flickers between red and yellow, even while
        // paused.
        p->r = 255, p->g = uint8_t(host_rand() & 255), p->b = 0;
        p->code = 0x68;
        fx_draw_prim(p);
    }
    if (fx_paused()) return;
    // Three moves, then two runs at rest before the task ends. The index runs over x, y and z
    // through a pointer to x, so those fields must stay adjacent and in this order.
    if (c < 3)
        for (int32_t i = 0; i < 3; i++)
            (&d.position.x)[i] = int16_t((&d.position.x)[i] + d.speed[i]);
    s.word1++;
    if (s.word1 > 4) fx_end(s);
}

void fx_ostra_r_falling(int32_t) {
    task_slot &s = fx_running_slot();
    falling_data &d = slot_data<falling_data>(s);
    ostra_r_meteor_scale = {d.size, d.size, d.size};
    // A size of 2560 gives a shadow at scale one (4096); a meteor of 1280 gets 2048, half of that.
    const int16_t shadow = int16_t((d.size * 4096) / 2560);
    // Only the diagonal is written: the other terms stay at zero from static storage, which keeps
    // the shadow flat to the axes while the shell tilts.
    ostra_r_shadow_matrix.m[0][0] = ostra_r_shadow_matrix.m[1][1] = ostra_r_shadow_matrix.m[2][2] =
        shadow;
    // The shell along its flight, the core turning inside it.
    psx_matrix m = {}, v;
    // The shell is turned to look back along its path, so its z axis points where it came from and
    // the embers' z offset trails behind it.
    const psx_svector back = {int16_t(-d.step[0]), int16_t(-d.step[1]), int16_t(-d.step[2]), 0};
    look_matrix(&back, &m);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    psx_scale_matrix(&m, &ostra_r_meteor_scale);
    fx_local_current(&m, &v);
    draw_model(ROW_SHELL, &ostra_r_shell_draw);
    psx_matrix spin, core = v;
    psx_rot_matrix_yxz(&ostra_r_spin, &spin);
    // The spin is applied inside the shell's own matrix, and only the rotation is then replaced,
    // so the core keeps the shell's position.
    psx_mul_matrix0(&v, &spin, &core);
    psx_set_rot_matrix(&core);
    draw_model(ROW_CORE, &ostra_r_core_draw);
    // Its shadow on the floor, into the battle's other table.
    psx_matrix under;
    ostra_r_shadow_matrix.t[0] = d.position.x;
    ostra_r_shadow_matrix.t[1] = 0;
    ostra_r_shadow_matrix.t[2] = d.position.z;
    fx_local_current(&ostra_r_shadow_matrix, &under);
    ostra_r_shadow_draw.model = fx_world.shadow_model(1);
    effect_cursor_cell = static_cast<uint8_t *>(
        draw_effect_model(&ostra_r_shadow_draw, nullptr, 1, effect_cursor_cell));
    if (fx_paused()) return;
    // One ember from a point of the shell's disc, thrown back toward its axis.
    psx_set_rot_matrix(&m);
    // From here the current matrix is the shell's own, which turns a local point into the world
    // position an ember stores. It has to come after the draws, which need the view.
    psx_set_trans_matrix(&m);
    const int32_t a = host_rand() & 4095;
    const psx_svector local = {int16_t((psx_rsin(a) * 1000) >> 12),
                               int16_t((psx_rcos(a) * 1000) >> 12), int16_t(host_rand() % 1000), 0};
    if (ember_data *e = fx_add<ember_data>(fx_ostra_r_ember)) {
        psx_vector at = {}, turned = {};
        int32_t flag = 0;
        psx_rot_trans(&local, &at, &flag);
        e->position = {int16_t(at.x), int16_t(at.y), int16_t(at.z), 0};
        const psx_svector flat = {local.x, local.y, 0, 0};
        psx_apply_matrix(&m, &flat, &turned);
        // A third of the way from the shell's rim to its axis, reversed: the ember moves three
        // times, so an offset of 300 closes in steps of -100.
        e->speed[0] = int16_t(-turned.x / 3);
        e->speed[1] = int16_t(-turned.y / 3);
        e->speed[2] = int16_t(-turned.z / 3);
    }
    // The scroll and the spin are shared by all falling meteors, and each unpaused one advances
    // them.
    ostra_r_shell_draw.uv_scroll = uint16_t(ostra_r_shell_draw.uv_scroll ? 0 : 128);
    ostra_r_spin.x = int16_t(ostra_r_spin.x + 128);
    ostra_r_spin.y = int16_t(ostra_r_spin.y + 256);
    ostra_r_spin.z = int16_t(ostra_r_spin.z + 384);
    s.word1++;
    // Six positions are drawn, from the origin to five sixths of the way. The sixth step is not
    // taken, as the meteor task sets off the blast at the landing point.
    if (s.word1 >= 6) {
        fx_end(s);
        return;
    }
    for (int32_t i = 0; i < 3; i++)
        (&d.position.x)[i] = int16_t((&d.position.x)[i] + d.step[i]);
}

void draw_blast(task_slot &s, int32_t row) {
    blast_data &d = slot_data<blast_data>(s);
    const int16_t c = s.word1;
    psx_matrix m = {}, work;
    const psx_svector turn = {0, d.angle, 0, 0};
    psx_rot_matrix(&turn, &m);
    fx_turned_current(&m, d.scale, &d.point, &work);
    // Level 128 through run 8, then 16 less a run: 16 at run 15 and 0 at run 16, where the task
    // ends after drawing.
    effect_model_draw record = {nullptr, 8, 0, int16_t(c < 8 ? 128 : 256 - 16 * c), 32, 0};
    draw_model(row, &record);
    if (c > 15) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.angle = int16_t(d.angle + d.speed);
    d.speed = int16_t(d.speed - d.speed / 5);
    d.scale = int16_t(d.scale + d.growth);
    // Growth loses a quarter each run, so the scale levels off at nearly four times the first
    // growth.
    d.growth = int16_t(d.growth - (d.growth >> 2));
    s.word1++;
}

void fx_ostra_r_blast(int32_t) {
    draw_blast(fx_running_slot(), ROW_BLAST);
}
void fx_ostra_r_blast_2(int32_t) {
    draw_blast(fx_running_slot(), ROW_BLAST_2);
}

void fx_ostra_r_blast_flash(int32_t) {
    task_slot &s = fx_running_slot();
    blast_data &d = slot_data<blast_data>(s);
    const int16_t c = s.word1;
    psx_matrix m, work;
    psx_identity_matrix(&m);
    fx_turned_current(&m, d.scale, &d.point, &work);
    // The fourth value is 0 through run 4, then climbs by 512 a run to 4096 at run 12, the last
    // one drawn.
    effect_model_draw record = {nullptr, 0x88, 0, int16_t(c <= 4 ? 0 : (c - 4) * 512), 0, 0};
    psx_set_far_color(0, 0, 0);
    draw_model(ROW_BLAST_FLASH, &record);
    if (c > 11) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.scale = int16_t(d.scale + d.growth);
    s.word1++;
}

void fx_ostra_r_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    smoke_data &d = slot_data<smoke_data>(s);
    const int16_t c = s.word1;
    puff *puffs = ostra_r_smoke_puffs[d.index];
    // Read once so that every puff in the pass is treated alike; a paused puff is still drawn.
    const int32_t paused = fx_paused();
    for (int32_t i = 0; i < PUFFS; i++) {
        puff &p = puffs[i];
        if (!p.live) continue;
        ostra_r_smoke_draw.table =
            static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, ostra_r_handle));
        ostra_r_smoke_draw.page_batch = render_object_get_batch(ROW_SMOKE, ostra_r_handle);
        ostra_r_smoke_draw.frame = uint16_t(p.age);
        const psx_svector at = {p.x, p.y, p.z, 0};
        effect_matrix_at(&at, p.scale, -(p.scale >> 3));
        effect_cursor_cell = static_cast<uint8_t *>(
            draw_effect_sprite(&ostra_r_smoke_draw, nullptr, 12, effect_cursor_cell));
        if (paused) continue;
        // Age doubles as the sprite frame, so a puff shows frames 0 to 7 and then frees its
        // record.
        if (p.age >= 7) p.live = 0;
        p.age++;
    }
    if (paused) return;
    // The last puffs are added on run 5 and show their final frame on run 13, so none is left
    // alive when the task ends at run 16.
    if (c > 15) {
        fx_end(s);
        return;
    }
    if (c < 6) {
        const int32_t e = d.spread;
        // Takes the first two free records, on each of runs 0 to 5: at most twelve puffs. They are
        // added after the draw loop and so first appear on the next run.
        for (int32_t n = 0, i = 0; n < 2 && i < PUFFS; i++) {
            puff &p = puffs[i];
            if (p.live) continue;
            p.live = 1;
            p.age = 0;
            p.x = int16_t(d.point.x + fx_rand_mod(2 * e) - e);
            // Subtracted only, so puffs start at or above the landing point, while x and z scatter
            // to both sides.
            p.y = int16_t(d.point.y - fx_rand_mod(e));
            p.z = int16_t(d.point.z + fx_rand_mod(2 * e) - e);
            p.scale = int16_t(8192 + (host_rand() & 2047));
            n++;
        }
    }
    s.word1++;
}

// Counts out its delay, then launches everything by its own run number: the falling shell at 0,
// blasts, flash and sound at 5, smoke at 7. The children are separate tasks that copy what they
// need from this slot.
void fx_ostra_r_meteor(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    meteor_data &d = slot_data<meteor_data>(s);
    if (d.delay_count < d.delay) {
        d.delay_count++;
        return;
    }
    const int16_t r = s.word1;
    if (r == 0)
        if (falling_data *f = fx_add<falling_data>(fx_ostra_r_falling)) {
            f->position = ostra_r_origin;
            // A sixth of the path, matching the six runs of the falling task: from x 0 to a
            // landing at 600 the step is 100. The origin is the one stored when the meteors were
            // added.
            f->step[0] = int16_t((d.landing.x - ostra_r_origin.x) / 6);
            f->step[1] = int16_t((d.landing.y - ostra_r_origin.y) / 6);
            f->step[2] = int16_t((d.landing.z - ostra_r_origin.z) / 6);
            f->size = d.size;
        }
    if (r == 5) {
        // The blast's reach follows the meteor's size, then gains half again: 1280 gives 350, then
        // 525. From that the blasts get a growth of 1792 and the flash a scale and growth of 1024.
        int32_t e = (d.size * 700) / 2560;
        e += e >> 1;
        for (int32_t k = 0; k < 2; k++)
            if (blast_data *b = fx_add<blast_data>(k ? fx_ostra_r_blast_2 : fx_ostra_r_blast)) {
                b->point = d.landing;
                b->angle = int16_t(host_rand() & 4095);
                b->scale = 0;
                b->growth = int16_t(((e * 4096) / 600) / 2);
                const int16_t speed = int16_t(300 + host_rand() % 240);
                // The second blast turns the other way, so the two layers counter-rotate.
                b->speed = k ? int16_t(-speed) : speed;
            }
        if (blast_data *b = fx_add<blast_data>(fx_ostra_r_blast_flash)) {
            b->point = d.landing;
            b->scale = b->growth = int16_t(((e * 4096) / 700) / 3);
        }
        play_effect_sound(32, pan_of_point(&d.landing), SOUND_BLAST);
    }
    if (r == 7)
        if (smoke_data *m = fx_add<smoke_data>(fx_ostra_r_smoke)) {
            m->point = d.landing;
            m->spread = int16_t((d.size * 1280) / 2560);
            m->index = d.index;
        }
    // Nothing is started after run 7; the task merely stays until run 20 for meteor 0, or run 41
    // for meteor 7.
    if (r >= 3 * d.index + 20) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// ---- the timeline

void stage_tint(int32_t c) {
    if (c < 16) {
        stage_colour[0] = 84, stage_colour[1] = 28, stage_colour[2] = 4;
        stage_fade_level = int16_t(144 * c);
    } else if (c <= 66) {
        stage_fade_level = 2304;
    } else {
        const int32_t level = 2304 - 288 * (c - 67);
        stage_fade_level = int16_t(level > 0 ? level : 0);
    }
}

void add_sparks(void) {
    // Read again because the actor may have moved since the set-up task.
    ostra_r_origin = hit_joint(ostra_r_actor);
    ostra_r_origin.pad = int16_t(fx_world.actor_size(ostra_r_actor));
    for (int32_t i = 0; i < 8; i++) {
        spark_data *p = fx_add<spark_data>(fx_ostra_r_spark);
        if (!p) continue;
        p->point = ostra_r_origin;
        p->point.x = int16_t(p->point.x + host_rand() % 400 - 200);
        p->point.z = int16_t(p->point.z + host_rand() % 400 - 200);
        // Later sparks start lower and, by the scale below, smaller: 8192 for the first, 4608 for
        // the eighth.
        p->point.y = int16_t(ostra_r_origin.y + 150 + 4 * i + host_rand() % 60);
        p->scale = int16_t(8192 - 512 * i);
        p->fall = int16_t(80 + i + host_rand() % 30);
    }
    // The sparks' sound asks for a second sound it never names: it plays alone.
    play_effect_sound(32, pan_of_actor(ostra_r_actor), SOUND_SPARKS);
}

void add_meteors(void) {
    const psx_svector origin = hit_joint(ostra_r_actor);
    // Copies x, y and z only, so the actor's size in the fourth word survives.
    ostra_r_origin.x = origin.x, ostra_r_origin.y = origin.y, ostra_r_origin.z = origin.z;
    for (int32_t i = 0; i < MAX_METEORS; i++) {
        const uint8_t actor = played_damage_entry(i);
        // 255 marks the end of the damage entries.
        if (actor == 255) break;
        meteor_data *m = fx_add<meteor_data>(fx_ostra_r_meteor);
        if (!m) continue;
        const int32_t size = fx_world.actor_size(actor) + 288;
        // The landing point scatters round the target by its size plus 288, capped at 1900: a size
        // of 100 allows up to 388 to each side on x and z.
        const int32_t e = size < 1900 ? size : 1900;
        m->landing = hit_joint(actor);
        m->landing.y = 0;
        m->landing.pad = 0;
        m->landing.x = int16_t(m->landing.x + fx_rand_mod(2 * e) - e);
        m->landing.z = int16_t(m->landing.z + fx_rand_mod(2 * e) - e);
        // Later entries tend to start later, yet the random part can reorder them. The delay runs
        // from 1 to 12.
        m->delay = int16_t(1 + (i >> 1) + host_rand() % 9);
        m->index = int16_t(i);
        m->actor = actor;
        m->size = int16_t(1280 + host_rand() % 768);
        m->delay_count = 0;
    }
}

void fx_ostra_r_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t c = s.word1;
    stage_tint(c);
    const int32_t size = ostra_r_origin.pad;
    if (c == 1) {
        if (ring_data *r = fx_add<ring_data>(fx_ostra_r_ring)) {
            r->point = {ostra_r_origin.x, 0, ostra_r_origin.z, 0};
            r->angle = 0;
            r->speed = -288;
            // The ring starts at a width matched to the actor. A size of 462 gives 4096 with a
            // step of 455, so twenty steps widen it to 13196, while nine steps of 910 raise it to
            // 8190.
            const int32_t k = ((size + 288) * 4096) / 750;
            r->xz_scale = int16_t(k);
            r->xz_step = int16_t(k / 9);
            r->y_scale = 0;
            r->y_step = int16_t(2 * (k / 9));
        }
        play_effect_sound(32, pan_of_actor(ostra_r_actor), SOUND_RING);
    }
    if (c == 25) add_sparks();
    if (c == 28) {
        if (flash_data *f = fx_add<flash_data>(fx_ostra_r_flash)) {
            f->point = hit_joint(ostra_r_actor);
            const int32_t u = size + 576;
            f->scale = int16_t((8 * u * 4096) / 1000);
            // Eight of these steps take off seven eighths of the starting scale. For a size of 24
            // the scale goes from 19660 by 2150 a run down to 2460.
            f->shrink = int16_t(((7 * u * 4096) / 1000) / 8);
        }
        play_effect_sound(32, pan_of_actor(ostra_r_actor), SOUND_FLASH);
    }
    if (c == 40) add_meteors();
    // One hit is reported on every third run from 51 to 75, nine chances in all, enough for the
    // eight meteors. The test stands before the end check so that run 75 still counts.
    if (c >= 50 && c % 3 == 0) {
        const uint8_t actor = played_damage_entry(d.next_entry);
        if (actor != 255) {
            effect_event *e = push_effect_event(FX_EVENT_HIT_INDEXED);
            e->word[0] = actor;
            e->word[8] = d.next_entry;
            d.next_entry++;
        }
    }
    if (c >= LAST_RUN) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_ostra_r_setup(int32_t) {
    // Ends itself first, so the set-up happens once; the joint is read here, when the task runs,
    // not when the cast is begun.
    fx_end(fx_running_slot());
    ostra_r_origin = hit_joint(ostra_r_actor);
    ostra_r_origin.pad = int16_t(fx_world.actor_size(ostra_r_actor));
    if (main_data *m = fx_add<main_data>(fx_ostra_r_main)) m->next_entry = 0;
    fx_ostra_r_map_ring(ostra_r_ring_mesh());
}

void begin_fx_ostra_r(uint16_t, int32_t actor) {
    fx_begin_draw_list();
    fx_add_task(fx_ostra_r_setup);
    // Written after the task is added, which relies on the set-up task running later and not
    // inside fx_add_task.
    ostra_r_actor = actor;
    for (auto &meteor : ostra_r_smoke_puffs)
        for (puff &p : meteor)
            p.live = 0;
}

} // namespace

mesh_blob *ostra_r_ring_mesh(void) {
    // Built on first use. A zero result from mesh_blob_open leaves the flag clear, so the next
    // call builds the ring again.
    if (!ring_built) {
        build_ring();
        ring_built = mesh_blob_open(ring_bytes, sizeof ring_bytes, "OSTRA_R RING", &ring_mesh);
    }
    return &ring_mesh;
}

// Wraps one texture strip round the ring: finds each quad's angle about the vertical axis, sorts
// the quads by it, and gives them neighbouring slices from u 255 down to 0. It reads only vertices
// and corner offsets, which it never changes, so repeating it for each cast gives the same result.
void fx_ostra_r_map_ring(mesh_blob *mesh) {
    const mesh_section &quads = mesh->sections[1];
    if (quads.count < OSTRA_R_RING_QUADS) return;
    struct order {
        int16_t angle;
        uint8_t quad;
    } order[OSTRA_R_RING_QUADS];
    for (int32_t k = 0; k < OSTRA_R_RING_QUADS; k++) {
        const uint8_t *rec = quads.records + 20 * k;
        int32_t x = 0, z = 0;
        for (int32_t i = 0; i < 4; i++) {
            psx_svector v = {};
            // Dividing by 8 turns the stored byte offset back into a vertex number.
            mesh_get_vertex(mesh, le16(rec + 2 * i) / 8, &v);
            x += v.x, z += v.z;
        }
        const psx_vector centre = {x / 4, 0, z / 4}, ahead = {0, 0, -4096};
        psx_vector unit = {}, cross = {};
        psx_vector_normal(&centre, &unit);
        int32_t a = vector_angle(&ahead, &unit, &cross);
        // The angle alone does not tell left from right; the sign of the cross product does, and
        // one side is mirrored to fill the whole 4096 turn.
        if (cross.y > 0) a = 4096 - a;
        // The quad number is kept in a byte, so the ring can have at most 256 quads.
        order[k] = {int16_t(a), uint8_t(k)};
    }
    for (int32_t j = 0; j < OSTRA_R_RING_QUADS; j++)
        for (int32_t i = j + 1; i < OSTRA_R_RING_QUADS; i++)
            if (order[i].angle < order[j].angle) std::swap(order[i], order[j]);
    // Shares 256 texels among the quads when they do not divide evenly: with 24 quads, 8 slices of
    // 10 and 16 of 11 make 256.
    constexpr int32_t narrow = OSTRA_R_RING_QUADS - 256 % OSTRA_R_RING_QUADS;
    int32_t u = 255;
    for (int32_t j = 0; j < OSTRA_R_RING_QUADS; j++) {
        int32_t next = u - 256 / OSTRA_R_RING_QUADS - (j < narrow ? 0 : 1);
        // The slices add up to 256 but u starts at 255, so the last one would end at -1.
        if (next < 0) next = 0;
        // The quad's records sit in the module's own writable copy of the mesh.
        uint8_t *rec = const_cast<uint8_t *>(quads.records) + 20 * order[j].quad;
        // Inner corners get v 255 and outer corners 128. Bytes 10 and 11 are skipped because they
        // hold the palette.
        rec[8] = uint8_t(u), rec[9] = 255;
        rec[12] = uint8_t(u), rec[13] = 128;
        rec[14] = uint8_t(next), rec[15] = 255;
        rec[16] = uint8_t(next), rec[17] = 128;
        u = next;
    }
}

void load_fx_ostra_r(void) {
    fx_load_module(&ostra_r_handle, "limit2/ostra_r");
}

int32_t start_fx_ostra_r(uint16_t targets, int32_t actor) {
    load_fx_ostra_r();
    begin_fx_ostra_r(targets, actor);
    return 0;
}
