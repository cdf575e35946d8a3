// Gravity on the targets. The three single-target tiers share their flight: a ball from
// the caster's hit joint to the target's in even steps, leaving trail sprites; each then
// has its own impact. The all-target form builds one sphere over the targets' centre
// from sprites and the module's own disc mesh, and ends with translucent shock rings.
#include "effects/magic/grav.h"

#include <cmath>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/mesh.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Draws four gravity effects as small tasks in a shared pool. A start function loads its sprite
// set and hands each target, or the whole target mask, to a timeline task, which adds ball, flash,
// ring and swirl tasks at fixed frames; the frame count sits in word1 and the rest in the slot's
// data words. Drawing goes through shared sprite and cell records that are refilled before each
// draw, with one packet cursor per module. The streak pool and the grav5 variables are file-wide,
// so the start functions set them before the tasks run. GRAV3_1 and GRAV5 also add a watcher that
// restores the stage once the other tasks are gone.
render_object *grav1_set, *grav2_set, *grav3_1_set, *grav5_set;

namespace {

constexpr int32_t ONE_SOUND = ' ';
constexpr int32_t TARGET_BITS = 10;

// ---- what the modules share

effect_sprite_draw sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
prim_batch *sprite_pages[3];

// The swirl and ring tables span three texture pages: the rows from first_page on give
// them (first_page -1: a table of one page).
void draw_sprite(render_object *set, int32_t row, int32_t first_page, int32_t frame, int32_t grey,
                 void *&cursor) {
    sprite.table = static_cast<spt_record *>(render_object_get_sprite(row, set));
    sprite.page_batch = render_object_get_batch(row, set);
    // Cleared first because an earlier three-page draw leaves its list here, and a one-page table
    // must not pick that up.
    sprite.page_batches = nullptr;
    if (first_page >= 0 && sprite.table) {
        for (int32_t i = 0; i < 3; i++)
            sprite_pages[i] = render_object_get_batch(first_page + i, set);
        sprite.page_batches = sprite_pages;
    }
    sprite.frame = uint16_t(frame);
    sprite.r = sprite.g = sprite.b = uint8_t(grey);
    cursor = draw_effect_sprite(&sprite, nullptr, 12, cursor);
}

// The cell records live for the whole program; batch and grey are rewritten at each call, while
// the corners and texture fields keep the values they were defined with.
void draw_cell(effect_cell_draw &cell, prim_batch *batch, int32_t grey, void *&cursor) {
    cell.batch = batch;
    cell.r = cell.g = cell.b = uint8_t(grey);
    cursor = draw_common_sprite(&cell, nullptr, 12, cursor);
}

// A point behind the camera draws nothing.
bool in_front(const psx_matrix *m) {
    return m->t[2] > 0;
}

psx_svector hit_joint(int32_t actor) {
    psx_svector p{};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &p);
    return p;
}

psx_svector position_of(int32_t actor) {
    psx_svector p{}, angles{};
    fx_world.actor_place(actor, &p, &angles);
    return p;
}

// The negative of the actor's size, used as the push for effect_matrix_at, so that a larger target
// gets a larger offset.
int16_t push_of(int32_t actor) {
    return int16_t(-fx_world.actor_size(actor));
}

// Rises to 128 over `rise` frames, holds, and falls from `fall_from` over `fall` frames.
int32_t envelope(int32_t t, int32_t rise, int32_t fall_from, int32_t fall) {
    if (t < rise) return 128 * t / rise;
    if (t < fall_from) return 128;
    return 128 - 128 * (t - fall_from) / fall;
}

void move_by(psx_svector &p, const int16_t *step) {
    p.x = int16_t(p.x + step[0]);
    p.y = int16_t(p.y + step[1]);
    p.z = int16_t(p.z + step[2]);
}

// The flight's step: the difference over n frames, each axis truncated.
void step_between(const psx_svector &from, const psx_svector &to, int32_t n, int16_t *out) {
    out[0] = int16_t((to.x - from.x) / n);
    out[1] = int16_t((to.y - from.y) / n);
    out[2] = int16_t((to.z - from.z) / n);
}

psx_svector plus(const psx_svector &a, const psx_svector &b) {
    return {int16_t(a.x + b.x), int16_t(a.y + b.y), int16_t(a.z + b.z), 0};
}

// ---- MAGIC/GRAV1

struct grav1_point {
    psx_svector position; // words 2-5
};
struct grav1_ball_data {
    psx_svector position; // words 2-5
    int16_t step[3];      // 6-8
    int16_t spare[3];
    int16_t target; // 12
};
struct grav1_burst_data {
    psx_svector position; // words 2-5
    int16_t spare[4];
    int16_t scale, growth; // 10, 11
};

void *grav1_cursor;

// Word1 is the sprite frame and goes up by 3 a frame, matching the three trails the ball leaves
// each frame. A trail started at 0 shows frames 0 and 3, one started at 1 shows 1 and 4, and one
// started at 2 shows frame 2 alone.
void fx_grav1_trail(int32_t) {
    task_slot &s = fx_running_slot();
    const grav1_point &d = slot_data<grav1_point>(s);
    if (in_front(effect_matrix_at(&d.position, 2048, 0)))
        draw_sprite(grav1_set, 0, -1, s.word1, 128, grav1_cursor);
    if (fx_paused()) return;
    s.word1 = int16_t(s.word1 + 3);
    if (s.word1 >= 5) fx_end(s);
}

// The scale follows a parabola: growth starts at 720 and loses 40 a frame, so the scale climbs
// from 512 to a peak of 7352 after 18 steps and then shrinks again, still positive when the 36
// frames are over.
void fx_grav1_burst(int32_t) {
    task_slot &s = fx_running_slot();
    grav1_burst_data &d = slot_data<grav1_burst_data>(s);
    if (in_front(effect_matrix_at(&d.position, d.scale, -(d.scale >> 4))))
        draw_sprite(grav1_set, 1, -1, 1, 128, grav1_cursor);
    // The pause test stands before the size update, otherwise the burst would go on changing size
    // while its frame count stood still.
    if (fx_paused()) return;
    d.scale = int16_t(d.scale + d.growth);
    d.growth = int16_t(d.growth - 40);
    fx_draw_advance(s, 36);
}

void fx_grav1_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const grav1_point &d = slot_data<grav1_point>(s);
    effect_matrix_at(&d.position, 4096, -200);
    // Twelve animation frames over a life of 36 make three full turns of the table. Row 2 is
    // itself the first of the three page rows.
    draw_sprite(grav1_set, 2, 2, s.word1 % 12, 128, grav1_cursor);
    fx_draw_advance(s, 36);
}

// Eight frames of three moves make the 24 steps that fx_grav1_on_target divided the distance into;
// change one and the other must follow. On arrival it adds the ring and the burst, queues the hit
// and ends.
void fx_grav1_ball(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    grav1_ball_data &d = slot_data<grav1_ball_data>(s);
    // Three steps a frame; the later trails of a frame start younger.
    for (int16_t start = 2; start >= 0; start--) {
        if (task_slot *t = fx_add_task(fx_grav1_trail)) {
            slot_data<grav1_point>(*t).position = d.position;
            t->word1 = start;
        }
        move_by(d.position, d.step);
    }
    s.word1++;
    if (s.word1 < 8) return;
    if (grav1_point *r = fx_add<grav1_point>(fx_grav1_ring)) r->position = d.position;
    if (grav1_burst_data *b = fx_add<grav1_burst_data>(fx_grav1_burst)) {
        b->position = d.position;
        b->scale = 512;
        b->growth = 720;
    }
    queue_hit_event(d.target);
    const psx_svector at = position_of(d.target);
    play_effect_sound(ONE_SOUND, pan_of_point(&at), 30);
    fx_end(s);
}

// Both joints are read once here, so the flight keeps its line even if the actors move. The launch
// sound is played whether or not a ball task could be added.
void fx_grav1_on_target(int16_t target, int16_t caster) {
    const psx_svector from = hit_joint(caster), to = hit_joint(target);
    if (grav1_ball_data *d = fx_add<grav1_ball_data>(fx_grav1_ball)) {
        d->position = from;
        step_between(from, to, 24, d->step);
        d->target = target;
    }
    const psx_svector at = position_of(caster);
    play_effect_sound(ONE_SOUND, pan_of_point(&at), 80);
}

// ---- the flights and impacts of MAGIC/GRAV2 and MAGIC/GRAV3_1

struct tier_main {
    int16_t target, caster; // words 2, 3
    psx_svector joint;      // 4-7: the target's hit joint
};
struct tier_ball {
    int16_t spare[2];
    psx_svector position; // words 4-7
    int16_t step[3];      // 8-10
};
// One layout for trails, flashes, rings, swirls and the streak task. Position sits at the same
// words as in tier_ball, and each routine reads just the fields it needs.
struct tier_piece {
    int16_t spare[2];
    psx_svector position; // words 4-7
    int16_t angles[3];    // 8-10
    int16_t phase;        // 11
    int16_t push;         // 12; the rings of GRAV3_1 keep their radius here
    int16_t scale;        // 13
    int16_t offset[2];    // the swirls' screen offset
};

// What tells the two tiers' shared pieces apart.
struct tier {
    render_object **set;
    void **cursor;
    int32_t trail_scale;
    task_routine trail;
    int32_t cell_row; // the flash's and ring cells' texture
};

effect_cell_draw flash_cell = {-64, -64, 0, 64, 127, 127, 128, 128, 128, 79, 30920, nullptr};
effect_cell_draw ring_cell = {-16, -16, 128, 64, 31, 31, 128, 128, 128, 47, 31048, nullptr};

void *grav2_cursor;
void *grav3_1_cursor;

// Declared ahead because the tier constants hold the addresses of these routines, while the
// routines in turn pass the constants on.
void fx_grav2_trail(int32_t);
void fx_grav3_1_trail(int32_t);
constexpr tier GRAV2 = {&grav2_set, &grav2_cursor, 3328, fx_grav2_trail, 4};
constexpr tier GRAV3_1 = {&grav3_1_set, &grav3_1_cursor, 4608, fx_grav3_1_trail, 0};

// Word1 doubles as the sprite frame, so a trail plays frames 0 to 4 once and ends.
void trail_step(const tier &k) {
    task_slot &s = fx_running_slot();
    const tier_piece &d = slot_data<tier_piece>(s);
    if (in_front(effect_matrix_at(&d.position, k.trail_scale, 0)))
        draw_sprite(*k.set, 0, -1, s.word1, 128, *k.cursor);
    fx_draw_advance(s, 5);
}

void fx_grav2_trail(int32_t) {
    trail_step(GRAV2);
}
void fx_grav3_1_trail(int32_t) {
    trail_step(GRAV3_1);
}

// Moves first and then leaves a trail, so the first trail lies one step away from the caster. The
// limit of 8 must match the 8 steps add_ball divides the distance into, and the timelines place
// the impact 8 frames after the launch.
void ball_step(const tier &k) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    tier_ball &d = slot_data<tier_ball>(s);
    move_by(d.position, d.step);
    if (tier_piece *t = fx_add<tier_piece>(k.trail)) t->position = d.position;
    s.word1++;
    if (s.word1 >= 8) fx_end(s);
}

void fx_grav2_ball(int32_t) {
    ball_step(GRAV2);
}
void fx_grav3_1_ball(int32_t) {
    ball_step(GRAV3_1);
}

void add_ball(task_routine routine, int16_t caster, const psx_svector &to) {
    const psx_svector from = hit_joint(caster);
    if (tier_ball *b = fx_add<tier_ball>(routine)) {
        b->position = from;
        step_between(from, to, 8, b->step);
    }
    play_effect_sound(ONE_SOUND, pan_of_point(&from), 80);
}

// Returns null when no task could be added, so a caller that sets more fields must test the result
// first.
tier_piece *add_piece(task_routine routine, const psx_svector &at, int32_t push) {
    tier_piece *p = fx_add<tier_piece>(routine);
    if (p) {
        p->position = at;
        p->push = int16_t(push);
    }
    return p;
}

// 16 ring cells around the piece's position, on the circle the point function gives,
// turned by the piece's angles.
template <class Point>
void draw_ring_cells(const tier &k, const tier_piece &d, int32_t grey, int32_t scale, int32_t push,
                     Point point) {
    psx_matrix m{};
    const psx_svector angles = {d.angles[0], d.angles[1], d.angles[2], 0};
    // The turn is built once and applied to the points alone. Each cell then gets its own matrix
    // at the turned place, so the circle tilts but the cells themselves do not.
    psx_rot_matrix_yxz(&angles, &m);
    for (int32_t i = 0; i < 16; i++) {
        const psx_svector local = point(i);
        psx_svector turned;
        psx_apply_matrix_sv(&m, &local, &turned);
        const psx_svector at = plus(turned, d.position);
        effect_matrix_at(&at, scale, push);
        draw_cell(ring_cell, render_object_get_batch(k.cell_row, *k.set), grey, *k.cursor);
    }
}

// Called once per advanced frame. Angles count 4096 to a full turn, so these steps are about 7,
// 5.6 and 7 degrees.
void turn_piece(tier_piece &d) {
    d.angles[0] = int16_t(d.angles[0] + 80);
    d.angles[1] = int16_t(d.angles[1] + 64);
    d.angles[2] = int16_t(d.angles[2] + 80);
}

// ---- MAGIC/GRAV2

void fx_grav2_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const tier_piece &d = slot_data<tier_piece>(s);
    const int32_t t = s.word1;
    // Shrinks in a straight line from 12288 towards 0: at t = 20 the scale is 6144. Multiplying
    // before dividing keeps the fraction that t / 40 would lose.
    const int32_t scale = t * -12288 / 40 + 12288;
    // The fall is set to begin at frame 40, where the task ends, so the flash brightens and holds
    // but leaves by shrinking rather than by dimming.
    if (in_front(effect_matrix_at(&d.position, scale, d.push)))
        draw_cell(flash_cell, render_object_get_batch(4, grav2_set), envelope(t, 20, 40, 1),
                  grav2_cursor);
    fx_draw_advance(s, 40);
}

void fx_grav2_ring(int32_t) {
    task_slot &s = fx_running_slot();
    tier_piece &d = slot_data<tier_piece>(s);
    // Sixteen steps of 256 close the circle of radius 500; point 4 is at angle 1024, a quarter
    // turn, and lands on (500, 0). The fade ends at frame 25, together with the task.
    draw_ring_cells(GRAV2, d, envelope(s.word1, 5, 20, 5), 1536, d.push, [](int32_t i) {
        return psx_svector{int16_t(psx_rsin(256 * i) * 500 >> 12),
                           int16_t(psx_rcos(256 * i) * 500 >> 12), 0, 0};
    });
    // A frame that did not advance must not turn the ring either, or it would spin through a
    // pause.
    if (!fx_draw_advance(s, 25)) return;
    turn_piece(d);
}

void fx_grav2_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    const tier_piece &d = slot_data<tier_piece>(s);
    effect_matrix_at(&d.position, 8192, d.push);
    draw_sprite(grav2_set, 1, 1, s.word1 % 12, envelope(s.word1, 5, 40, 5), grav2_cursor);
    fx_draw_advance(s, 45);
}

void fx_grav2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const tier_main &d = slot_data<tier_main>(s);
    // The target's hit joint is read where it stands at each use, not kept.
    if (s.word1 == 0) add_ball(fx_grav2_ball, d.caster, hit_joint(d.target));
    // The ball has made its eight steps by now, so the flash, the two rings, the swirl, the sound
    // and the hit all come in the same frame. The second ring starts a quarter turn (1024) round
    // from the first, so the two cross.
    if (s.word1 == 8) {
        const psx_svector joint = hit_joint(d.target);
        const int16_t push = push_of(d.target);
        add_piece(fx_grav2_flash, joint, push);
        play_effect_sound(ONE_SOUND, pan_of_point(&joint), 75);
        add_piece(fx_grav2_ring, joint, push);
        if (tier_piece *r = add_piece(fx_grav2_ring, joint, push)) r->angles[1] = 1024;
        add_piece(fx_grav2_swirl, joint, push);
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void add_tier_main(task_routine routine, int16_t target, int16_t caster) {
    if (tier_main *m = fx_add<tier_main>(routine)) {
        m->target = target;
        m->caster = caster;
        // Taken when the timeline is added, not when the ball leaves.
        m->joint = hit_joint(target);
    }
}

void fx_grav2_on_target(int16_t target, int16_t caster) {
    add_tier_main(fx_grav2_main, target, caster);
}

// ---- MAGIC/GRAV3_1

struct grav3_1_streak {
    // Zeroed memory reads as in use, so every entry has to be set to -1 before the first streak
    // can start.
    int16_t state; // -1 free, 0 in use
    int16_t counter;
    psx_svector outer, inner;
    psx_svector offset_a, offset_b; // screen offsets of the head's two side corners
};
constexpr int32_t STREAKS = 20;
grav3_1_streak grav3_1_streaks[STREAKS];

void fx_grav3_1_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const tier_piece &d = slot_data<tier_piece>(s);
    const int32_t t = s.word1;
    // Three stages: the scale grows from 256 to 9472 by frame 15, holds until 35, then swells to
    // 16384 while the grey falls to 0 at frame 50. At t = 42 the grey is 128 - 59 = 69 and the
    // scale 9472 + 3225 = 12697.
    int32_t grey = 128, scale = 9472;
    if (t < 15) scale = 256 + 9216 * t / 15;
    if (t >= 35) {
        grey = 128 - 128 * (t - 35) / 15;
        scale = 9472 + 6912 * (t - 35) / 15;
    }
    if (in_front(effect_matrix_at(&d.position, scale, d.push)))
        draw_cell(flash_cell, render_object_get_batch(0, grav3_1_set), grey, grav3_1_cursor);
    fx_draw_advance(s, 50);
}

void fx_grav3_1_ring(int32_t) {
    task_slot &s = fx_running_slot();
    tier_piece &d = slot_data<tier_piece>(s);
    const int32_t t = s.word1;
    // Breathing between half and full radius every 30 frames, on a figure-eight.
    const int32_t r = d.push * (3072 + (psx_rsin((d.phase + t) * 4096 / 30) * 1024 >> 12)) >> 12;
    draw_ring_cells(GRAV3_1, d, envelope(t, 5, 35, 5), 2304, 0, [t, r](int32_t i) {
        // Cells are 256 apart and run on by 64 a frame, so after four frames each has reached the
        // place its neighbour held.
        const int32_t e = 64 * t + 256 * i;
        return psx_svector{int16_t((psx_rsin(e) * psx_rcos(e) >> 12) * r >> 12),
                           int16_t(psx_rcos(e) * r >> 12), 0, 0};
    });
    // Push is passed as 0 above because this ring keeps its radius in that field.
    if (!fx_draw_advance(s, 40)) return;
    turn_piece(d);
}

void fx_grav3_1_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    const tier_piece &d = slot_data<tier_piece>(s);
    psx_matrix *m = effect_matrix_at(&d.position, d.scale, d.push);
    // The offset goes onto the finished matrix's translation, so it shifts the swirl across the
    // screen and not through the world. The translation has to be set again afterwards for the
    // draw to use it.
    m->t[0] += d.offset[0];
    m->t[1] += d.offset[1];
    psx_set_trans_matrix(m);
    draw_sprite(grav3_1_set, 1, 1, (s.word1 + d.phase) % 12, envelope(s.word1, 5, 45, 5),
                grav3_1_cursor);
    fx_draw_advance(s, 50);
}

void start_streak(grav3_1_streak &k) {
    k.state = 0;
    k.counter = 0;
    // The inner radius is 500 to 1999 and the outer one 1000 to 1999 more. Both ends lie on the
    // same ray, and the gap keeps the vector between them from being zero, which the normalising
    // below depends on.
    const int32_t ri = host_rand() % 1500 + 500;
    const int32_t ro = ri + host_rand() % 1000 + 1000;
    const int32_t a = host_rand() & 4095;
    k.outer = {int16_t(ro * psx_rsin(a) >> 12), int16_t(ro * psx_rcos(a) >> 12), 0, 0};
    k.inner = {int16_t(ri * psx_rsin(a) >> 12), int16_t(ri * psx_rcos(a) >> 12), 0, 0};
    const psx_vector across = {k.inner.y - k.outer.y, k.outer.x - k.inner.x, 0};
    psx_svector n{};
    psx_vector_normal_s(&across, &n);
    // The normal has length 4096 and is turned 45 degrees to either side, giving corners about a
    // pixel out and a pixel back towards the tail. For a = 0 the streak is vertical, n is (-4096,
    // 0), and the corners are (-1, 1) and (1, 1).
    k.offset_a = {int16_t((n.x + n.y) >> 12), int16_t((n.y - n.x) >> 12), 0, 0};
    k.offset_b = {int16_t((n.y - n.x) >> 12), int16_t((-n.y - n.x) >> 12), 0, 0};
}

// The two halves of the word are signed and are added apart, because a carry out of x would
// otherwise change y: x = -1 moved by 1 must give 0 with y as it was.
uint32_t moved_sxy(uint32_t sxy, const psx_svector &by) {
    const int32_t x = int16_t(sxy & 0xFFFF) + by.x;
    const int32_t y = int16_t(sxy >> 16) + by.y;
    return (uint32_t(x) & 0xFFFF) | uint32_t(y) << 16;
}

// One streak in the screen-facing plane already made current: a thin arrow whose head
// runs from the outer circle to the inner one in four frames.
void fx_grav3_1_draw_streak(grav3_1_streak &k) {
    const int32_t c = k.counter;
    if (c >= 4) {
        k.state = -1;
        return;
    }
    const int32_t dx = k.inner.x - k.outer.x, dy = k.inner.y - k.outer.y;
    // The ends are counted in halves of the path. Counter 0 gives a streak of no length, 1 runs
    // from the outer end to the middle, 2 covers the whole path, and 3 keeps the inner half while
    // the tail catches up.
    const int32_t from = c < 2 ? 0 : c - 2, to = c < 2 ? c : 2;
    const psx_svector tail = {int16_t(k.outer.x + dx * from / 2),
                              int16_t(k.outer.y + dy * from / 2), 0, 0};
    const psx_svector head = {int16_t(k.outer.x + dx * to / 2), int16_t(k.outer.y + dy * to / 2), 0,
                              0};
    uint32_t sxy[3];
    int32_t flag = 0;
    psx_rot_average3_sxy(&tail, &head, &head, &sxy[0], &sxy[1], &sxy[2], nullptr, &flag);
    float z[2], rhw[2];
    bool seen = true;
    // Vertex 0 is the tail and vertex 1 the head. Depth and reciprocal are worked out only while w
    // is positive, so nothing is divided by zero; one end behind the camera is enough to drop the
    // streak.
    for (int32_t i = 0; i < 2; i++) {
        float h[4];
        psx_gte_get_vertex(i, h);
        seen = seen && h[3] > 0.0f;
        z[i] = seen ? psx_gte_screen_vertex(i)->z : 0.0f;
        rhw[i] = seen ? 1.0f / h[3] : 0.0f;
    }
    // Counted before the visibility test, so a streak that cannot be seen still ages and gives its
    // entry back.
    if (!fx_paused()) k.counter++;
    if (!seen) return;
    constexpr uint32_t WHITE = 0xFFFFFF, GREY = 0x606060;
    const uint32_t rgb[4] = {WHITE, WHITE, GREY, WHITE};
    const uint32_t xy[4] = {moved_sxy(sxy[1], k.offset_a), sxy[0], sxy[1],
                            moved_sxy(sxy[1], k.offset_b)};
    fx_packet *packet = static_cast<fx_packet *>(grav3_1_cursor);
    fx_fill_gouraud_quad(packet, 0x3A, rgb, xy);
    reinterpret_cast<uint8_t *>(packet)[3] = 8;
    // The depths follow the corner order of xy: head side, tail, head, other head side.
    psx_set_2d_quad(z[1], rhw[1], z[0], rhw[0], z[1], rhw[1], z[1], rhw[1]);
    fx_draw_prim(&packet->head);
}

// An entry can be freed during its own draw, so the state is tested again afterwards. The caller
// takes a count of 0 as the end of the effect.
int32_t fx_grav3_1_draw_streaks(void) {
    int32_t in_use = 0;
    for (grav3_1_streak &k : grav3_1_streaks) {
        if (k.state != 0) continue;
        fx_grav3_1_draw_streak(k);
        if (k.state == 0) in_use++;
    }
    return in_use;
}

void fx_grav3_1_streaks(int32_t) {
    task_slot &s = fx_running_slot();
    const tier_piece &d = slot_data<tier_piece>(s);
    if (!fx_paused()) {
        // Up to five streaks start in each of the first 40 frames. An entry is freed in the fifth
        // draw after its start, so with one such task the 20 entries fill in four frames, the
        // fifth frame finds none free, and the cycle repeats.
        for (int32_t n = 0; s.word1 < 40 && n < 5; n++)
            for (grav3_1_streak &k : grav3_1_streaks)
                if (k.state != 0) {
                    start_streak(k);
                    break;
                }
        s.word1++;
    }
    // Starting comes before drawing because the pool is empty on the first frame, and a count of 0
    // would end the task at once. After frame 40 the last streaks run out and the count reaches 0
    // by itself.
    effect_matrix_at(&d.position, 4096, 0);
    psx_update_transform();
    if (!fx_grav3_1_draw_streaks()) fx_end(s);
}

// The stage whitened at the first frame comes back once the module's last task has
// ended, as the all-target form's does.
void fx_grav3_1_watch(int32_t) {
    // The watcher is itself a live task, so a count of 1 means that it is alone.
    if (effect_tasks.live > 1) return;
    start_stage_dim(0, 4);
    fx_end(fx_running_slot());
}

// The timeline: stage colour at 0, ball at 4, impact at 12 after the ball's eight steps, rings at
// 16, and the hit at 19. All positions use the joint stored at the start, so the ball and the
// impact pieces meet even if the target moves.
void fx_grav3_1_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const tier_main &d = slot_data<tier_main>(s);
    const int32_t t = s.word1;
    if (t == 0) {
        start_stage_dim(1024, 4);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 255;
    }
    if (t == 4) add_ball(fx_grav3_1_ball, d.caster, d.joint);
    if (t == 12) {
        const int16_t push = push_of(d.target);
        constexpr int16_t OFFSETS[3][2] = {{0, -500}, {-300, 0}, {300, 200}};
        for (int32_t i = 0; i < 3; i++)
            if (tier_piece *w = add_piece(fx_grav3_1_swirl, d.joint, push)) {
                // Phases 0, 2 and 4 keep the three swirls from showing the same animation frame
                // together.
                w->phase = int16_t(2 * i);
                w->offset[0] = OFFSETS[i][0];
                w->offset[1] = OFFSETS[i][1];
                w->scale = 8192;
            }
        add_piece(fx_grav3_1_flash, d.joint, push);
        play_effect_sound(ONE_SOUND, pan_of_point(&d.joint), 74);
        add_piece(fx_grav3_1_streaks, d.joint, 0);
    }
    if (t == 16)
        for (int16_t phase : {0, 15})
            if (tier_piece *r = add_piece(fx_grav3_1_ring, d.joint, 1000)) {
                r->phase = phase;
                r->angles[1] = int16_t(phase ? 1024 : 0);
            }
    if (t == 19) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_grav3_1_on_target(int16_t target, int16_t caster) {
    add_tier_main(fx_grav3_1_main, target, caster);
}

// ---- MAGIC/GRAV5

uint16_t grav5_mask;
psx_svector grav5_centre;
// Written by the sphere each frame and read by the rings, which must stay just off its surface.
// The sphere starts before the rings and outlives them, so the value is current while they draw.
int32_t grav5_push;
psx_svector grav5_spin = {1024, 0, 0, 0};
void *grav5_cursor;

struct grav5_point {
    psx_svector position; // words 2-5
    int16_t turn[3];      // 6-8: velocity or angles
};

effect_cell_draw grav5_cell = {-24, -24, 0, 0, 47, 47, 128, 128, 128, 47, 30920, nullptr};
effect_model_draw grav5_model = {nullptr, 0, 0, 0, 0, 0};

// ---- the meshes

constexpr int32_t SPOKES = 24;

// Writes little-endian data and moves p along without a bounds check, so the DISC_BYTES and
// RING_BYTES sums must match what the two builders write.
struct mesh_builder {
    uint8_t *p;
    void put16(int32_t v) {
        put_le16(p, uint16_t(v));
        p += 2;
    }
    void put32(uint32_t v) {
        put_le32(p, v);
        p += 4;
    }
    // Angle 0 lies on the second axis. With flat_y the circle lies in the plane y = -1, otherwise
    // in z = 0. Each vertex takes 8 bytes, the last two being padding.
    void vertex(double r, double a, bool flat_y) {
        const int32_t u = int32_t(std::lround(r * std::sin(a)));
        const int32_t v = int32_t(std::lround(r * std::cos(a)));
        put16(u), put16(flat_y ? -1 : v), put16(flat_y ? v : 0), put16(0);
    }
    void section(int32_t count) { put32(uint32_t(count)); }
};

double spoke(int32_t i) {
    return double(i % SPOKES) * (2.0 * M_PI / SPOKES);
}
// Faces name a vertex by its byte offset, 8 for each vertex. The index wraps, so the last face
// closes on the first: ref(0, 24) is 0 and ref(1, 0) is 192.
int32_t ref(int32_t band, int32_t i) {
    return 8 * (band * SPOKES + i % SPOKES);
}
uint32_t grey_word(uint8_t g, uint8_t code) {
    return uint32_t(g) | uint32_t(g) << 8 | uint32_t(g) << 16 | uint32_t(code) << 24;
}

constexpr int32_t DISC_VERTICES = 2 * SPOKES + 1;
// Adds up to 1468: the size word, 49 vertices, three counts, 24 triangles of 20 bytes, one more
// count and 24 quads of 24 bytes.
constexpr size_t DISC_BYTES = 4 + 8 * DISC_VERTICES + 4 + 4 + 4 + SPOKES * 20 + 4 + SPOKES * 24;
constexpr int32_t RING_VERTICES = 2 * SPOKES;
constexpr size_t RING_BYTES = 4 + 8 * RING_VERTICES + 4 + 4 + 4 + 4 + 2 * SPOKES * 24;

uint8_t disc_bytes[DISC_BYTES], ring_bytes[RING_BYTES];
mesh_blob disc_mesh, ring_mesh;

// Faces wind so that they face the camera under a screen-facing matrix.
void build_disc(void) {
    mesh_builder b{disc_bytes};
    b.put32(8 * DISC_VERTICES);
    for (int32_t band = 0; band < 2; band++)
        for (int32_t i = 0; i < SPOKES; i++)
            b.vertex(band ? 412 : 500, spoke(i), false);
    b.put16(0), b.put16(0), b.put16(0), b.put16(0);
    // A kind of face with no entries still needs its count word, because the reader meets the
    // sections in a fixed order.
    b.section(0), b.section(0);
    b.section(SPOKES);
    for (int32_t i = 0; i < SPOKES; i++) {
        b.put16(ref(1, i + 1)), b.put16(ref(1, i)), b.put16(8 * (DISC_VERTICES - 1)), b.put16(0);
        // Brightness goes from 255 at the centre to 192 at the inner edge and 0 at the rim, so the
        // disc has no hard border. Only the first colour word carries the primitive code.
        b.put32(grey_word(192, 0x30)), b.put32(grey_word(192, 0)), b.put32(grey_word(255, 0));
    }
    b.section(SPOKES);
    for (int32_t i = 0; i < SPOKES; i++) {
        // The corners run in rows, the outer pair and then the inner pair, not round the edge;
        // going round the edge would fold the quad.
        b.put16(ref(0, i + 1)), b.put16(ref(0, i)), b.put16(ref(1, i + 1)), b.put16(ref(1, i));
        b.put32(grey_word(0, 0x38)), b.put32(grey_word(0, 0));
        b.put32(grey_word(192, 0)), b.put32(grey_word(192, 0));
    }
    mesh_blob_open(disc_bytes, DISC_BYTES, "GRAV5 DISC", &disc_mesh);
}

void build_ring(void) {
    mesh_builder b{ring_bytes};
    b.put32(8 * RING_VERTICES);
    for (int32_t band = 0; band < 2; band++)
        for (int32_t i = 0; i < SPOKES; i++)
            b.vertex(band ? 825 : 1000, spoke(i), true);
    b.section(0), b.section(0), b.section(0);
    b.section(2 * SPOKES);
    for (int32_t i = 0; i < SPOKES; i++)
        for (int32_t side = 0; side < 2; side++) {
            // Each quad is written twice with its ends swapped. That reverses the winding, so the
            // flat ring shows from above and from below.
            const int32_t a = side ? i + 1 : i, c = side ? i : i + 1;
            b.put16(ref(0, a)), b.put16(ref(0, c)), b.put16(ref(1, a)), b.put16(ref(1, c));
            b.put32(grey_word(255, 0x38)), b.put32(grey_word(255, 0));
            b.put32(grey_word(0, 0)), b.put32(grey_word(0, 0));
        }
    mesh_blob_open(ring_bytes, RING_BYTES, "GRAV5 RING", &ring_mesh);
}

// ---- tasks

void grav5_draw_cell(const psx_svector &at, int32_t grey, int32_t push) {
    effect_matrix_at(&at, 2304, push);
    draw_cell(grav5_cell, render_object_get_batch(4, grav5_set), grey, grav5_cursor);
}

void fx_grav5_watch(int32_t) {
    if (effect_tasks.live > 1) return;
    start_stage_dim(0, 4);
    fx_end(fx_running_slot());
}

void fx_grav5_sphere(int32_t) {
    task_slot &s = fx_running_slot();
    const grav5_point &d = slot_data<grav5_point>(s);
    const int32_t t = s.word1;
    // Grows to 12288 over 15 frames, holds, and shrinks from frame 50 to 0 at 65: t = 5 gives 4096
    // and t = 55 gives 8192. The push follows the size and reaches -1500 when full.
    const int32_t size = t < 15 ? 12288 * t / 15 : t < 50 ? 12288 : 12288 - 12288 * (t - 50) / 15;
    grav5_push = (size * -500) >> 12;
    const psx_matrix m = *effect_matrix_at(&d.position, size, grav5_push);
    const spt_record *table = static_cast<spt_record *>(render_object_get_sprite(0, grav5_set));
    const int32_t frames = fx_sprite_frames(table);
    // The second copy mirrors both x and y, which amounts to a half turn in the screen plane, and
    // runs five frames ahead, so the two layers do not repeat each other.
    const psx_vector scales[2] = {{3328, 3328, 3328}, {-3328, -3328, 3328}};
    for (int32_t k = 0; k < 2; k++) {
        psx_matrix turned = m;
        psx_scale_matrix(&turned, &scales[k]);
        psx_set_rot_matrix(&turned);
        draw_sprite(grav5_set, 0, 0, fx_safe_mod(t + 5 * k, frames), 128, grav5_cursor);
    }
    // The sprites left their scaled rotation current; the disc needs the plain one back.
    psx_set_rot_matrix(&m);
    psx_update_transform();
    const mesh_draw disc = {grav5_disc(), 0, 0, 0, 0, 0};
    grav5_cursor = draw_effect_mesh_translucent(&disc, nullptr, 12, grav5_cursor);
    fx_draw_advance(s, 65);
}

void fx_grav5_spark(int32_t) {
    task_slot &s = fx_running_slot();
    grav5_point &d = slot_data<grav5_point>(s);
    // The grey is taken before the advance and the cell is drawn after the move, so d must still
    // be readable once the last advance has ended the task.
    const int32_t grey = envelope(s.word1, 5, 10, 1);
    const int32_t moved = fx_draw_advance(s, 10);
    if (moved) move_by(d.position, d.turn);
    grav5_draw_cell(d.position, grey, -14);
}

void fx_grav5_burst(int32_t) {
    task_slot &s = fx_running_slot();
    grav5_point &d = slot_data<grav5_point>(s);
    const int32_t grey = envelope(s.word1, 0, 10, 5);
    if (fx_draw_advance(s, 15)) move_by(d.position, d.turn);
    grav5_draw_cell(d.position, grey, -14);
}

// The ring's twelve points at the radius, turned by m, around the centre.
psx_svector ring_point(const psx_matrix &m, const psx_svector &centre, int32_t radius, int32_t i,
                       psx_svector *offset) {
    const int32_t a = 4096 * i / 12;
    const psx_svector local = {int16_t(radius * psx_rsin(a) >> 12), 0,
                               int16_t(radius * psx_rcos(a) >> 12), 0};
    psx_apply_matrix_sv(&m, &local, offset);
    return plus(*offset, centre);
}

void fx_grav5_ring(int32_t) {
    task_slot &s = fx_running_slot();
    grav5_point &d = slot_data<grav5_point>(s);
    const int32_t t = s.word1;
    psx_matrix m{};
    const psx_svector angles = {d.turn[0], d.turn[1], d.turn[2], 0};
    psx_rot_matrix_yxz(&angles, &m);
    psx_svector offset;
    // At frame 25 the ring breaks into twelve bursts from the same radius of 1000, so they start
    // where its cells last stood. Their speed is 1280 to 3071 parts in 4096 of the offset, about
    // 312 to 749 units a frame.
    if (t >= 25) {
        for (int32_t i = 0; i < 12; i++) {
            const psx_svector at = ring_point(m, d.position, 1000, i, &offset);
            const int32_t l = host_rand() % 1792 + 1280;
            if (grav5_point *b = fx_add<grav5_point>(fx_grav5_burst)) {
                b->position = at;
                b->turn[0] = int16_t(l * offset.x >> 12);
                b->turn[1] = int16_t(l * offset.y >> 12);
                b->turn[2] = int16_t(l * offset.z >> 12);
            }
        }
        fx_end(s);
        return;
    }
    const int32_t radius = t < 5 ? 1000 * t / 5 : 1000;
    for (int32_t i = 0; i < 12; i++)
        grav5_draw_cell(ring_point(m, d.position, radius, i, &offset), 128, grav5_push - 14);
    if (fx_paused()) return;
    s.word1++;
    d.turn[0] = int16_t(d.turn[0] + 8);
    d.turn[1] = int16_t(d.turn[1] + 128);
    d.turn[2] = int16_t(d.turn[2] + 32);
}

void fx_grav5_sparks(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const grav5_point &d = slot_data<grav5_point>(s);
    const int32_t t = s.word1;
    // Two sparks a frame for 15 frames make 30. They start 3000 to 5999 units from the centre.
    for (int32_t n = 0; t < 15 && n < 2; n++) {
        const int32_t r = host_rand() % 3000 + 3000;
        const int16_t y = int16_t(host_rand() & 4095);
        const int16_t z = int16_t(host_rand() % 2560 - 256);
        const psx_svector angles = {0, y, z, 0};
        psx_matrix m{};
        psx_rot_matrix_yxz(&angles, &m);
        const psx_svector local = {int16_t(r), 0, 0, 0};
        psx_svector offset;
        psx_apply_matrix_sv(&m, &local, &offset);
        if (grav5_point *p = fx_add<grav5_point>(fx_grav5_spark)) {
            p->position = plus(d.position, offset);
            // A tenth of the way back per frame brings a spark to the centre over its ten frames,
            // apart from truncation.
            p->turn[0] = int16_t(-offset.x / 10);
            p->turn[1] = int16_t(-offset.y / 10);
            p->turn[2] = int16_t(-offset.z / 10);
        }
    }
    // The last sparks start at frame 14 and live ten frames, so they have come in before the rings
    // appear.
    if (t == 25) {
        constexpr int16_t TILTS[3][2] = {{0, 0}, {170, 682}, {341, 1365}};
        for (const auto &tilt : TILTS)
            if (grav5_point *r = fx_add<grav5_point>(fx_grav5_ring)) {
                r->position = d.position;
                r->turn[0] = tilt[0];
                r->turn[2] = tilt[1];
            }
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_grav5_model(int32_t) {
    task_slot &s = fx_running_slot();
    const grav5_point &d = slot_data<grav5_point>(s);
    const int32_t t = s.word1;
    // Starts at 4096, falls to 0 by frame 15, stays there until 45, and climbs back to 4096 at 55,
    // where the task ends; t = 50 gives 2048.
    const int32_t fade = t < 15 ? 4096 - 4096 * t / 15 : t < 45 ? 0 : 4096 * (t - 45) / 10;
    // The model lies along the line of sight to the centre, spinning about it.
    const psx_matrix *camera = fx_camera();
    psx_vector v;
    psx_apply_matrix(camera, &d.position, &v);
    // The matrix call above only rotates, so the camera's translation is added by hand to get the
    // centre in camera space.
    v.x += camera->t[0], v.y += camera->t[1], v.z += camera->t[2];
    const psx_svector toward = {int16_t(v.x), int16_t(v.y), int16_t(v.z), 0};
    psx_matrix m{};
    look_matrix(&toward, &m);
    // 4096 is natural size, so the model is stretched four times along the line of sight and
    // narrowed to about 0.6 across it.
    const psx_vector stretch = {2500, 2500, 16384};
    psx_scale_matrix(&m, &stretch);
    grav5_spin = {1024, int16_t(24 * t), 0, 0};
    psx_matrix spin{}, out{};
    psx_rot_matrix(&grav5_spin, &spin);
    // The spin is the right-hand factor and so acts on the model first. In the other order the
    // stretch would turn along with the spin.
    psx_mul_matrix0(&m, &spin, &out);
    out.t[0] = v.x, out.t[1] = v.y, out.t[2] = v.z;
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
    grav5_model.model = render_object_get_model(3, grav5_set);
    grav5_model.fade = int16_t(fade);
    grav5_cursor = draw_effect_model(&grav5_model, nullptr, 12, grav5_cursor);
    fx_draw_advance(s, 55);
}

void fx_grav5_shock(int32_t) {
    task_slot &s = fx_running_slot();
    const grav5_point &d = slot_data<grav5_point>(s);
    const int32_t t = s.word1;
    // Frame 0 is set apart because the formula would give a negative fade there. Frame 1 gives 0
    // and frame 15 gives 3822.
    const int32_t fade = t == 0 ? 0 : (t - 1) * 4096 / 15;
    // The ring grows from nothing at an even rate: at t = 15 the scale is 23040, which takes the
    // outer radius of 1000 to 5625.
    const int32_t c = 1536 * t;
    const psx_svector tilt = {d.turn[0], d.turn[1], d.turn[2], 0};
    psx_matrix m{}, out{};
    psx_rot_matrix_yxz(&tilt, &m);
    const psx_vector scale = {c, c, c};
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    psx_comp_matrix(fx_camera(), &m, &out);
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
    psx_update_transform();
    // Fading blends towards the far colour, so it has to be black for the ring to dim away.
    psx_set_far_color(0, 0, 0);
    const mesh_draw ring = {grav5_ring(), 0, 0, int16_t(fade), 0, 0};
    grav5_cursor = draw_effect_mesh_translucent(&ring, nullptr, 12, grav5_cursor);
    fx_draw_advance(s, 16);
}

void fx_grav5_shocks(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const grav5_point &d = slot_data<grav5_point>(s);
    // Fires at counts 0, 4, 8 and 12, giving four shocks that overlap, as each lives 16 frames.
    // The tilts range from -512 to 511, up to 45 degrees either way.
    if (s.word1 % 4 == 0) {
        const int16_t x = int16_t((host_rand() & 1023) - 512);
        const int16_t z = int16_t((host_rand() & 1023) - 512);
        if (grav5_point *k = fx_add<grav5_point>(fx_grav5_shock)) {
            k->position = d.position;
            k->turn[0] = x;
            k->turn[2] = z;
        }
    }
    s.word1++;
    if (s.word1 >= 16) fx_end(s);
}

void add_at_centre(task_routine routine) {
    if (grav5_point *p = fx_add<grav5_point>(routine)) p->position = grav5_centre;
}

// The sphere starts at 4 and lives 65 frames, so it has shrunk away at 69, when the hits are
// queued. Shocks begun from 54 on outlast this task, which is why restoring the stage is left to
// the watcher.
void fx_grav5_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t == 0) {
        start_stage_dim(2048, 4);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 128;
    }
    if (t == 4) {
        add_at_centre(fx_grav5_sparks);
        add_at_centre(fx_grav5_sphere);
    }
    if (t == 10) add_at_centre(fx_grav5_model);
    if (t == 54) add_at_centre(fx_grav5_shocks);
    if (t == 69) {
        for (int32_t a = 0; a < TARGET_BITS; a++)
            if (grav5_mask >> a & 1) queue_hit_event(int16_t(a));
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

// Built on first use; a null vertex pointer means it has not been built yet. Later calls return
// the same mesh.
const mesh_blob *grav5_disc(void) {
    if (!disc_mesh.vertices) build_disc();
    return &disc_mesh;
}

const mesh_blob *grav5_ring(void) {
    if (!ring_mesh.vertices) build_ring();
    return &ring_mesh;
}

void load_fx_grav1(void) {
    fx_load_module(&grav1_set, "MAGIC/GRAV1");
}

int32_t start_fx_grav1(uint16_t targets, int32_t actor) {
    load_fx_grav1();
    if (fx_has_targets(targets))
        for_each_target_timed(targets, int16_t(actor), 8, fx_grav1_on_target);
    return 0;
}

void load_fx_grav2(void) {
    fx_load_module(&grav2_set, "MAGIC/GRAV2");
}

int32_t start_fx_grav2(uint16_t targets, int32_t actor) {
    load_fx_grav2();
    if (fx_has_targets(targets))
        for_each_target_timed(targets, int16_t(actor), 8, fx_grav2_on_target);
    return 0;
}

void load_fx_grav3_1(void) {
    fx_load_module(&grav3_1_set, "MAGIC/GRAV3_1");
}

int32_t start_fx_grav3_1(uint16_t targets, int32_t actor) {
    load_fx_grav3_1();
    grav3_1_cursor = psx_get_prim_buffer();
    // Needed at each start: entries begin zeroed, which counts as in use, and one left over from
    // an earlier cast would keep its old place.
    for (grav3_1_streak &k : grav3_1_streaks)
        k.state = -1;
    if (!fx_has_targets(targets)) return 0;
    // Added in the same call as the target work, and only when there are targets, since a watcher
    // alone in the pool ends at once.
    fx_add_task(fx_grav3_1_watch);
    for_each_target_timed(targets, int16_t(actor), 8, fx_grav3_1_on_target);
    return 0;
}

void load_fx_grav5(void) {
    fx_load_module(&grav5_set, "MAGIC/GRAV5");
}

// Expects the set to be loaded and the mask to name at least one target. The centre is fixed here
// and copied into each task, so later movement of the targets does not shift the effect.
void begin_fx_grav5(uint16_t targets) {
    fx_add_task(fx_grav5_watch);
    grav5_cursor = psx_get_prim_buffer();
    grav5_mask = targets;
    targets_centre(targets, &grav5_centre);
    grav5_centre.y = int16_t(grav5_centre.y - 1000);
    fx_add_task(fx_grav5_main);
    play_effect_sound(ONE_SOUND, pan_of_targets(targets), 147);
}

int32_t start_fx_grav5_all(uint16_t targets, int32_t) {
    load_fx_grav5();
    if (fx_has_targets(targets)) begin_fx_grav5(targets);
    return 0;
}
