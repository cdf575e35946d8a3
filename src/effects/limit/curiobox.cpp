// No timeline: each kind's set-up starts the two tasks that carry the effect, the hammer
// or the drop (27 frames, the strike at 16) and the dust or puff ring spawner.
#include "effects/limit/curiobox.h"

#include <algorithm>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Puts a prop over the targets and times their hit. Each start function passes a kind to
// start_kind; begin_fx_curiobox then loads the module, keeps targets and actor in globals and
// queues a one-shot set-up task, which adds the hammer or drop task and a ring spawner that adds
// short-lived pieces. Tasks count frames in word1, hold their motion in their own slot and share
// the module handle, target mask and draw cursor. Those that draw do so first, then test for their
// end, then return if paused, so a pause keeps the picture but freezes motion and count.
render_object *curiobox_handle;
rsd_resource *curiobox_drop_model;

namespace {

constexpr int32_t ROW_PUFF = 0, ROW_HAMMER = 1;
constexpr int32_t RING = 12, LAST = 26, STRIKE = 16;
constexpr int32_t HAMMER_SIZE = 1728, RING_CAP = 1266;

const psx_vector reference_axis = {0, 0, -4096};

uint16_t curiobox_targets;
int32_t curiobox_actor;
psx_svector curiobox_origin;

effect_model_draw model_draw = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw puff_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_cell_draw dust_cell = {-16, -16, 0, 32, 31, 31, 128, 128, 128, 0x003c, 0x7dc7, nullptr};

struct hammer_data {
    psx_svector centre;
    int16_t swing, step; // words 6, 7
    int16_t heading;     // word 8
    int16_t scale, growth;
    int16_t side;   // word 11
    int16_t height; // word 12
};
struct drop_data {
    psx_svector centre;
    int16_t turn; // word 6
    int16_t pad[2];
    int16_t scale; // word 9
    int16_t pad2;
    int16_t offset, fall; // words 11, 12
};
// The dust or puff spawner: its ring's distances are base + rand() % range - less.
struct ring_data {
    psx_svector centre;
    int16_t base, range, less;
    int16_t scale, speed;
};
// Dust cells and puffs share this layout because spawn_ring fills it without knowing which of the
// two routines will read it.
struct piece_data {
    int16_t x, y, z;
    int16_t pad[4];
    int16_t scale; // word 9
    int16_t pad2;
    int16_t vx, vz; // words 11, 12
};

// Each draw is given the shared cursor and returns its new position, which has to be stored back
// so that the next draw carries on from there.
void *cursor(void *next) {
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

void draw_model(rsd_resource *model, uint32_t mirror) {
    model_draw.model = model;
    model_draw.mirror = mirror;
    cursor(draw_effect_model(&model_draw, nullptr, 12, effect_cursor_cell));
}

// The matrix scaled uniformly, moved to the point and made current under the camera.
void place(psx_matrix *m, int32_t scale, int32_t x, int32_t y, int32_t z) {
    m->t[0] = x, m->t[1] = y, m->t[2] = z;
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(m, &s);
    psx_matrix work;
    fx_local_current(m, &work);
}

void fx_curiobox_hammer(int32_t) {
    task_slot &s = fx_running_slot();
    hammer_data &d = slot_data<hammer_data>(s);
    const int32_t f = s.word1;
    // Angles run 4096 to a turn, so 1024 adds a quarter turn to the heading. The same ry turns
    // both the model and the pivot offset, which keeps the two lined up.
    const psx_svector swing = {0, 0, d.swing, 0}, heading = {0, int16_t(d.heading + 1024), 0, 0};
    psx_matrix rz{}, ry{}, m{};
    psx_rot_matrix(&swing, &rz);
    psx_rot_matrix(&heading, &ry);
    // The swing is applied first and the heading second, so the hammer swings about its own z axis
    // whichever way it faces.
    psx_mul_matrix0(&ry, &rz, &m);
    // The pivot stands off to the side whatever the hammer's scale.
    const psx_svector side = {d.side, 0, 0, 0};
    psx_vector pivot{};
    psx_apply_matrix(&ry, &side, &pivot);
    // Up is negative y, so subtracting the height lifts the pivot above the centre.
    place(&m, d.scale, pivot.x + d.centre.x, pivot.y + d.centre.y - d.height, pivot.z + d.centre.z);
    draw_model(render_object_get_model(ROW_HAMMER, curiobox_handle), 0x80);
    if (f >= LAST) return fx_end(s);
    if (fx_paused()) return;
    // This must stay below the pause test: the count stands still during a pause, and a pause on
    // frame 16 would otherwise strike again each time the task runs.
    if (f == STRIKE) limit_strike_all(curiobox_targets);
    // Four steps of -256 make -1024, a quarter turn, so the swing is complete from frame 14, two
    // before the strike.
    if (f >= 10 && f <= 13) d.swing = int16_t(d.swing + d.step);
    // Eight steps of 1179 grow the hammer from nothing to 9432, about 2.3 times the model's size
    // with 4096 as 1.
    if (f < 8) d.scale = int16_t(d.scale + d.growth);
    s.word1++;
}

void fx_curiobox_drop(int32_t) {
    task_slot &s = fx_running_slot();
    drop_data &d = slot_data<drop_data>(s);
    const int32_t f = s.word1;
    const psx_svector turn = {0, d.turn, 0, 0};
    psx_matrix m{};
    psx_rot_matrix(&turn, &m);
    place(&m, d.scale, d.centre.x, d.centre.y + d.offset, d.centre.z);
    draw_model(curiobox_drop_model, 0x180);
    if (f >= LAST) return fx_end(s);
    if (fx_paused()) return;
    if (f == STRIKE) limit_strike_all(curiobox_targets);
    // Six steps of 583 bring the offset from -3500 to -2, so the drop is down when frame 6 plays
    // its sound. The hit still waits for frame 16.
    if (f < 6) d.offset = int16_t(d.offset + d.fall);
    if (f == 6) limit_sound_at(166, &d.centre);
    s.word1++;
}

void fx_curiobox_dust_cell(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const int32_t f = s.word1;
    dust_cell.batch = render_object_get_batch(ROW_PUFF, curiobox_handle);
    // Each frame is the next 32-wide column of the texture. Frame 7 gives 224, the last column
    // that fits the byte, so the cell must end there; an eighth step would wrap to 0.
    dust_cell.u = uint8_t(32 * f);
    const psx_svector p = {d.x, d.y, d.z, 0};
    effect_matrix_at(&p, d.scale, 0);
    psx_update_transform();
    cursor(draw_common_sprite(&dust_cell, nullptr, 12, effect_cursor_cell));
    if (f >= 7) return fx_end(s);
    if (fx_paused()) return;
    d.x = int16_t(d.x + d.vx);
    d.z = int16_t(d.z + d.vz);
    s.word1++;
}

void fx_curiobox_puff(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const int32_t f = s.word1;
    puff_draw.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_PUFF, curiobox_handle));
    puff_draw.page_batch = render_object_get_batch(ROW_PUFF, curiobox_handle);
    puff_draw.frame = uint16_t(f);
    const psx_svector p = {d.x, d.y, d.z, 0};
    effect_matrix_at(&p, d.scale, 0);
    cursor(draw_effect_sprite(&puff_draw, nullptr, 12, effect_cursor_cell));
    if (f >= 11) return fx_end(s);
    if (fx_paused()) return;
    d.x = int16_t(d.x + d.vx);
    d.z = int16_t(d.z + d.vz);
    s.word1++;
}

// Twelve pieces a frame over the spawner's frames, on a flat ring about the centre, each
// moving outward along its own direction.
void spawn_ring(const ring_data &d, task_routine piece) {
    for (int32_t i = 0; i < RING; i++) {
        // x and z each fall in -2048 to 2047. Normalising makes the length 4096, so only the
        // direction counts and the shifts by 12 below return plain distances and speeds.
        psx_vector dir = {host_rand() % 4096 - 2048, 0, 0}, unit{};
        dir.z = host_rand() % 4096 - 2048;
        psx_vector_normal(&dir, &unit);
        // With the hammer's ring (base 633, range 632, less 316) this gives 317 to 948 from the
        // centre.
        const int32_t distance = d.base + fx_rand_mod(d.range) - d.less;
        const int32_t v = d.speed + host_rand() % 32;
        // A piece that finds no free slot is left out, but its random numbers are already drawn,
        // so the pieces after it get the same values either way.
        if (piece_data *p = fx_add<piece_data>(piece)) {
            *p = {};
            p->x = int16_t(d.centre.x + (distance * unit.x >> 12));
            p->y = d.centre.y;
            p->z = int16_t(d.centre.z + (distance * unit.z >> 12));
            p->scale = d.scale;
            p->vx = int16_t(v * unit.x >> 12);
            p->vz = int16_t(v * unit.z >> 12);
        }
    }
}

void fx_curiobox_dust(int32_t) {
    // Returning before the count is touched keeps a hold from spawning the same frame's pieces
    // twice.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    // Four frames of twelve make 48 cells, the first two frames before the strike.
    if (f >= 14 && f <= 17) spawn_ring(slot_data<ring_data>(s), fx_curiobox_dust_cell);
    if (f >= LAST) return fx_end(s);
    s.word1++;
}

void fx_curiobox_puffs(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    // The first puffs come on frame 6, as the drop reaches the ground.
    if (f >= 6 && f <= 9) spawn_ring(slot_data<ring_data>(s), fx_curiobox_puff);
    if (f >= LAST) return fx_end(s);
    s.word1++;
}

psx_svector centre_of_targets(void) {
    psx_svector t{};
    targets_centre(curiobox_targets, &t);
    // The effect stands at height 0, whatever the height of the targets' centre.
    t.y = 0;
    return t;
}

// The strike rides on the hammer or the drop: without it the targets are struck at once.
void add_ring(task_routine spawner, const ring_data &ring) {
    // With no free slot the ring is just missing; unlike the hammer or the drop, nothing else
    // depends on it.
    if (ring_data *r = fx_add<ring_data>(spawner)) *r = ring;
}

void fx_curiobox_hammer_setup(int32_t) {
    fx_end(fx_running_slot());
    const psx_svector t = centre_of_targets();
    limit_hit_point(curiobox_actor, &curiobox_origin);
    // Actor minus centre, so the heading points from the targets to the actor.
    const int16_t heading = curiobox_heading(curiobox_origin.x - t.x, curiobox_origin.z - t.z);
    if (hammer_data *h = fx_add<hammer_data>(fx_curiobox_hammer)) {
        *h = {};
        h->centre = t;
        h->step = -256;
        h->heading = heading;
        // Integer division gives a growth of 1179, a side of 1993 and a height of 1440.
        h->growth = int16_t(HAMMER_SIZE * 4096 / 6000);
        h->side = int16_t(HAMMER_SIZE * 750 / 650);
        h->height = int16_t(HAMMER_SIZE * 750 / 900);
    } else {
        limit_strike_all(curiobox_targets);
    }
    // The cap cuts 1728 to 1266, giving radius 633, spread 316, piece scale 14815 and speed 116.
    const int32_t s = std::min(HAMMER_SIZE, RING_CAP), radius = s / 2, spread = radius / 2;
    add_ring(fx_curiobox_dust, {t, int16_t(radius), int16_t(2 * spread), int16_t(spread),
                                int16_t(s * 4096 / 350), int16_t(s * 55 / 600)});
    play_effect_sound(32, pan_of_targets(curiobox_targets), 164);
}

struct drop_kind {
    int32_t row, size, scale, outer, inner;
};
const drop_kind DROPS[3] = {
    {2, 1700, 6631, 2600, 1700},
    {3, 1500, 4388, 2300, 1400},
    {4, 900, 4608, 1400, 900},
};

void drop_setup(const drop_kind &k) {
    fx_end(fx_running_slot());
    const psx_svector t = centre_of_targets();
    const int16_t turn = int16_t(host_rand() % 4096);
    if (drop_data *d = fx_add<drop_data>(fx_curiobox_drop)) {
        *d = {};
        d->centre = t;
        d->turn = turn;
        d->scale = int16_t(k.scale);
        d->offset = -3500;
        d->fall = 583;
    } else {
        limit_strike_all(curiobox_targets);
    }
    // The falling task reads this global when it draws, so it has to be set before that task first
    // runs.
    curiobox_drop_model = render_object_get_model(k.row, curiobox_handle);
    // Sizes 1700 and 1500 are both capped to 1266 and get puffs of scale 14815 and speed 211; size
    // 900 stays and gets 10532 and 150.
    const int32_t m = std::min(k.size, RING_CAP);
    // With less at 0 the distances start at inner: 1700 to 2699 for the first kind.
    add_ring(fx_curiobox_puffs, {t, int16_t(k.inner), int16_t(k.outer - k.inner + 100), 0,
                                 int16_t(m * 4096 / 350), int16_t(m * 100 / 600)});
    play_effect_sound(32, pan_of_targets(curiobox_targets), 133);
}

void fx_curiobox_drop_setup_1(int32_t) {
    drop_setup(DROPS[0]);
}
void fx_curiobox_drop_setup_2(int32_t) {
    drop_setup(DROPS[1]);
}
void fx_curiobox_drop_setup_3(int32_t) {
    drop_setup(DROPS[2]);
}

void begin_fx_curiobox(uint16_t mask, int32_t actor, int32_t kind) {
    static const task_routine SETUPS[4] = {fx_curiobox_hammer_setup, fx_curiobox_drop_setup_1,
                                           fx_curiobox_drop_setup_2, fx_curiobox_drop_setup_3};
    fx_begin_draw_list();
    load_fx_curiobox();
    curiobox_targets = mask;
    curiobox_actor = actor;
    // The mask keeps the index inside the four set-ups. If no task can be added, the targets are
    // still struck, at once.
    if (!fx_add_task(SETUPS[kind & 3])) limit_strike_all(mask);
}

int32_t start_kind(uint16_t targets, int32_t actor, int32_t kind) {
    // An empty target mask starts nothing, and the result is 0 either way.
    if (fx_has_targets(targets)) begin_fx_curiobox(targets, actor, kind);
    return 0;
}

} // namespace

int16_t curiobox_heading(int32_t dx, int32_t dz) {
    const psx_vector toward = {dx, 0, dz};
    psx_vector unit{}, axis{};
    psx_vector_normal(&toward, &unit);
    // The angle is measured from the -z axis and its sign comes from the y part of the turning
    // axis, so an actor straight along -z gives 0.
    const int32_t a = vector_angle(&reference_axis, &unit, &axis);
    return int16_t(axis.y < 0 ? -a : a);
}

void load_fx_curiobox(void) {
    fx_load_module(&curiobox_handle, "LIMIT2/CURIOBOX");
}

int32_t start_fx_curiobox(uint16_t targets, int32_t actor) {
    return start_kind(targets, actor, 0);
}
int32_t start_fx_curiobox_2(uint16_t targets, int32_t actor) {
    return start_kind(targets, actor, 1);
}
int32_t start_fx_curiobox_3(uint16_t targets, int32_t actor) {
    return start_kind(targets, actor, 2);
}
int32_t start_fx_curiobox_4(uint16_t targets, int32_t actor) {
    return start_kind(targets, actor, 3);
}
