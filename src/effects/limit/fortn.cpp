// The timeline shows the sign at 6, sends the floating heart at 14, pops a heart on every
// target at 30, strikes at 55 and ends at 60. The floating heart drifts in view axes from
// above the acting actor, each older heart of its trail two thirds the size and brightness
// of the one before.
#include "effects/limit/fortn.h"

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"

// Plays a short run of heart sprites from a chain of tasks. The begin step stores the targets and
// actor, a one-time setup task finds the point above the actor, and the main task adds the sign,
// the floating heart and one heart per target by its run counter. The floating heart records its
// past offsets in a ring, from which it draws its own trail. Sprites are drawn through shared draw
// records that are filled again before each use. If the setup or main task cannot be added, the
// targets are struck at once.
render_object *fortn_handle;
fortn_ring fortn_trail_ring;

namespace {

constexpr int32_t ROW_SIGN = 0, ROW_HEART = 1;
constexpr int32_t RING_CAPACITY = 6;
constexpr int16_t RUN_SIGN = 6, RUN_HEART = 14, RUN_TARGETS = 30, RUN_HIT = 55, RUN_END = 60;

uint16_t fortn_targets;
int32_t fortn_actor;
psx_svector fortn_point;
// Storage for the offsets the ring points at. The ring keeps pointers only, so these must outlast
// the heart's run.
psx_svector fortn_trail_points[8];

effect_sprite_draw sign_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw heart_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw target_heart_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct sign_data {
    psx_svector point;
    int16_t pad[4];
    int16_t scale; // word 10
};
struct heart_data {
    psx_svector offset;    // x, y, z and the bob amplitude
    int16_t base[3];       // words 6-8
    int16_t speed;         // word 9
    int16_t scale, growth; // words 10, 11
    int16_t bob, bob_speed;
    int16_t ring_index; // word 14
};
struct target_heart_data {
    int16_t x, y, z;
    int16_t pad[5];
    int16_t scale, peak; // words 10, 11
    int16_t angle, step; // words 12, 13
};

void *cursor(void *next) {
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

// The same value goes into red, green and blue, so c acts purely as brightness.
void draw_heart(effect_sprite_draw *d, int32_t row, int32_t c) {
    d->table = static_cast<spt_record *>(render_object_get_sprite(row, fortn_handle));
    d->page_batch = render_object_get_batch(row, fortn_handle);
    d->r = d->g = d->b = uint8_t(c);
    cursor(draw_effect_sprite(d, nullptr, 12, effect_cursor_cell));
}

// The heart of scale s at an offset from P in view axes, under the base matrix.
void load_in_view(const psx_matrix &base, int32_t s, int32_t x, int32_t y, int32_t z) {
    psx_matrix m{};
    // The scale is the matrix diagonal, with 4096 as full size.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(s);
    m.t[0] = x, m.t[1] = y, m.t[2] = z;
    psx_matrix out{};
    psx_comp_matrix(&base, &m, &out);
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
}

void fx_fortn_sign(int32_t) {
    task_slot &s = fx_running_slot();
    const sign_data &d = slot_data<sign_data>(s);
    const int32_t f = s.word1;
    // Fades in over eight frames, holds 128, then fades from 128 at frame 42 (800 - 672) to 0 at
    // frame 50, where the sign ends.
    const int32_t c = f <= 7 ? 16 * f : f <= 41 ? 128 : 800 - 16 * f;
    effect_matrix_at(&d.point, d.scale, -384);
    draw_heart(&sign_draw, ROW_SIGN, c);
    if (f >= 50) return fx_end(s);
    if (!fx_paused()) s.word1++;
}

void fx_fortn_heart(int32_t) {
    task_slot &s = fx_running_slot();
    heart_data &d = slot_data<heart_data>(s);
    const int32_t f = s.word1;
    fortn_ring &ring = fortn_trail_ring;
    const int32_t paused = fx_paused();
    // The offset is copied to the entry with the same index as the ring's head, so each stored
    // pointer keeps its value until that place is reused. A paused run pushes nothing and redraws
    // the same trail.
    if (!paused) {
        psx_svector &slot = fortn_trail_points[ring.head & 7];
        slot = d.offset;
        fortn_trail_push(&ring, &slot);
    }
    int32_t c = f <= 5 ? 21 * f : f <= 13 ? 128 : 422 - 21 * f;
    psx_matrix base{};
    const psx_svector none = {0, 0, 0, 0};
    psx_rot_matrix(&none, &base);
    effect_matrix_into(&fortn_point, 0, &base);
    load_in_view(base, d.scale, d.offset.x, d.offset.y, d.offset.z - (d.scale >> 3));
    draw_heart(&heart_draw, ROW_HEART, c);
    // The newest entry is the leading heart itself, already drawn, so the trail starts one before
    // it.
    int32_t size = d.scale, k = ring.before_last;
    for (int32_t i = 1; i < ring.count; i++) {
        // Walks backwards and wraps: from slot 0 the next older entry is slot 5. Sizes fall 409,
        // 272, 180, 120 and brightness 128, 84, 56, 36, as the division truncates first.
        if (k < 0) k = ring.capacity - 1;
        size = size / 3 * 2;
        c = c / 3 * 2;
        if (const psx_svector *p = ring.points[k & 7]) {
            load_in_view(base, size, p->x, p->y, p->z);
            draw_heart(&heart_draw, ROW_HEART, c);
        }
        k--;
    }
    if (f >= 20) return fx_end(s);
    if (paused) return;
    // The angle is fixed at 1300, so the path is a straight line: at speed 60 it moves about 55
    // towards -x and 25 up. Speed grows by a sixteenth each frame.
    d.base[0] = int16_t(d.base[0] - (d.speed * psx_rsin(1300) >> 12));
    d.base[1] = int16_t(d.base[1] + (d.speed * psx_rcos(1300) >> 12));
    d.speed = int16_t(d.speed + (d.speed >> 4));
    d.offset.x = d.base[0];
    // The bob is added to the straight path, not accumulated in it. The angle starts at 2048,
    // where the sine is 0, so the first step does not jump.
    d.offset.y = int16_t(d.base[1] + (d.offset.pad * psx_rsin(d.bob) >> 12));
    d.offset.pad = int16_t(d.offset.pad + (d.offset.pad >> 4));
    d.scale = int16_t(d.scale + d.growth);
    d.bob = int16_t(d.bob + d.bob_speed);
    d.bob_speed = int16_t(d.bob_speed - (d.bob_speed >> 4));
    s.word1++;
}

void fx_fortn_target_heart(int32_t) {
    task_slot &s = fx_running_slot();
    target_heart_data &d = slot_data<target_heart_data>(s);
    const int32_t f = s.word1;
    const psx_svector p = {d.x, d.y, d.z, 0};
    effect_matrix_at(&p, d.scale, -(d.scale >> 3));
    draw_heart(&target_heart_draw, ROW_HEART, f < 6 ? 128 : 254 - 21 * f);
    if (f >= 12) return fx_end(s);
    if (fx_paused()) return;
    // The scale follows a sine whose angle runs 350, 700, 992, 1236 in ever smaller steps. It is 0
    // on frame 0 and close to the full 19200 on frame 3, near the quarter turn of 1024, then
    // shrinks.
    d.scale = int16_t(d.peak * psx_rsin(d.angle) >> 12);
    d.angle = int16_t(d.angle + d.step);
    d.step = int16_t(d.step - d.step / 6);
    s.word1++;
}

void add_target_heart(int16_t target, int16_t) {
    psx_svector p{};
    limit_hit_point(target, &p);
    if (target_heart_data *d = fx_add<target_heart_data>(fx_fortn_target_heart)) {
        *d = {};
        d->x = p.x, d->y = p.y, d->z = p.z;
        d->peak = 19200;
        d->angle = d->step = 350;
    }
}

void fx_fortn_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t == RUN_SIGN)
        if (sign_data *d = fx_add<sign_data>(fx_fortn_sign)) {
            *d = {};
            d->point = fortn_point;
            d->scale = 3072;
        }
    if (t == RUN_HEART) {
        if (heart_data *d = fx_add<heart_data>(fx_fortn_heart)) {
            *d = {};
            d->offset = {230, -270, -600, 200};
            d->base[0] = 230, d->base[1] = -270, d->base[2] = -600;
            d->speed = 60;
            d->scale = d->growth = 409;
            d->bob = 2048;
            d->bob_speed = 500;
        }
        // The ring has to be emptied before the new heart first pushes, or its trail would include
        // points from an earlier run of the effect.
        fortn_trail_ring = {};
        fortn_trail_ring.capacity = RING_CAPACITY;
        fortn_trail_ring.last = -1;
        fortn_trail_ring.before_last = -1;
        limit_sound_at(269, &fortn_point);
    }
    if (t == RUN_TARGETS) {
        for (int16_t a = 0; a < 10; a++)
            if (fortn_targets >> a & 1) add_target_heart(a, 0);
        // Played once for the whole group and panned by all targets, not once per heart.
        play_effect_sound(32, pan_of_targets(fortn_targets), 284);
    }
    if (t == RUN_HIT) limit_strike_all(fortn_targets);
    if (t >= RUN_END) return fx_end(s);
    s.word1++;
}

void fx_fortn_setup(int32_t) {
    fx_end(fx_running_slot());
    limit_hit_point(fortn_actor, &fortn_point);
    // Raises the point by 800, since y grows downwards; the sign, the floating heart and its sound
    // all use it.
    fortn_point.y = int16_t(fortn_point.y - 800);
    fortn_point.pad = 0;
    if (!fx_add_task(fx_fortn_main)) limit_strike_all(fortn_targets);
}

void begin_fx_fortn(uint16_t mask, int32_t actor) {
    fx_begin_draw_list();
    if (!fx_add_task(fx_fortn_setup)) limit_strike_all(mask);
    fortn_targets = mask;
    fortn_actor = actor;
}

} // namespace

// One slot stays unused to tell full from empty, so capacity 6 keeps five points. The sixth push
// brings head round to tail at 0; tail moves to 1 and the count drops back to 5, forgetting the
// oldest. A capacity outside 1 to 8 counts as 1, which keeps indexes inside the array.
void fortn_trail_push(fortn_ring *ring, const psx_svector *point) {
    const int32_t capacity = ring->capacity > 0 && ring->capacity <= 8 ? ring->capacity : 1;
    ring->before_last = ring->last;
    ring->last = ring->head;
    ring->points[ring->head & 7] = point;
    ring->head = (ring->head + 1) % capacity;
    if (ring->count < capacity) ring->count++;
    if (ring->head == ring->tail) {
        ring->tail = (ring->tail + 1) % capacity;
        ring->count--;
    }
}

void load_fx_fortn(void) {
    fx_load_module(&fortn_handle, "limit/fortn");
}

int32_t start_fx_fortn(uint16_t targets, int32_t actor) {
    load_fx_fortn();
    // The module is loaded even when there are no targets; only the effect is skipped.
    if (!fx_has_targets(targets)) return 0;
    begin_fx_fortn(targets, actor);
    return 0;
}
