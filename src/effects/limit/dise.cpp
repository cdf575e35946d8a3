// The dice: at run 9 of the timeline one die is thrown from the acting actor's hand for
// each face the battle rules rolled (a field of 15 throws none). Each die flies spinning,
// and on landing turns the rolled face up: at once when it is within an eighth of a turn,
// else after a bounce (odd angle) or a roll (even angle, with a sound), measuring again
// each time it comes to rest. Dice that come close push each other aside. The first
// target is hit at run 55; the dice fade from their run 42 and end with the timeline.
#include "effects/limit/dise.h"

#include <algorithm>
#include <cstddef>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/rules/damage.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *dise_handle;
int32_t dise_actor;
int32_t dise_first_target;
dise_point dise_die_points[DISE_DICE];
dise_die dise_dice[DISE_DICE];

namespace {

constexpr int32_t ROW_DIE = 0, ROW_DIE_FADING = 1;
constexpr int32_t HAND_JOINT = 6;
constexpr int16_t RUN_THROW = 9, RUN_HIT = 55, RUN_END = 60;
constexpr int16_t DIE_PUSHES_FROM = 8, DIE_FADES_FROM = 42, DIE_ENDS_AT = 50;
constexpr int32_t THROW_SOUND = 21, ROLL_SOUND = 550;
constexpr int16_t DIE_SCALE = 1489;
constexpr int16_t FLOOR = -100;
constexpr int32_t UPRIGHT = 512;    // a face within this of the top counts as on top
constexpr int32_t PUSH_REACH = 150; // dice nearer than this push each other
constexpr int32_t NO_DIE = 15;

struct die_data {
    psx_svector point; // 4-9; byte 10 the 0 copied as the absent flag
    int16_t scale;     // 12
    int16_t pad[3];
    int16_t state; // 20
    int16_t index; // 22
};
static_assert(offsetof(die_data, state) == 16 && offsetof(die_data, index) == 18);

// In the die model's frame, the direction that points up when that face is on top.
constexpr psx_vector dise_face_vectors[16] = {
    {0, -4096, 0}, {0, 0, -4096}, {4096, 0, 0}, {-4096, 0, 0}, {0, 0, 4096}, {0, 4096, 0},
    {0, -4096, 0}, {0, 0, -4096}, {4096, 0, 0}, {-4096, 0, 0}, {0, 0, 4096}, {0, 4096, 0},
    {0, -4096, 0}, {0, 0, -4096}, {4096, 0, 0}, {-4096, 0, 0},
};
constexpr psx_vector dise_up = {0, -4096, 0};
constexpr psx_vector dise_forward = {0, 0, -4096};

void *dise_cursor;

// What is left of each horizontal speed after a bounce: two thirds, toward zero.
int16_t two_thirds(int16_t v) {
    return int16_t((v / 3) * 2);
}

// The velocity turned by a heading, then slowed to two thirds across the floor.
void turn_and_slow(dise_die &d, int32_t heading) {
    const psx_svector angles = {0, int16_t(heading), 0, 0};
    psx_matrix m{};
    psx_rot_matrix(&angles, &m);
    psx_svector v;
    psx_apply_matrix_sv(&m, &d.velocity, &v);
    d.velocity = {two_thirds(v.x), v.y, two_thirds(v.z), 0};
}

// One step through the air: the height by the speed, the speed by gravity, gravity lessening.
void fall_step(die_data &s, dise_die &d) {
    s.point.y = int16_t(s.point.y + d.velocity.y);
    d.velocity.y = int16_t(d.velocity.y + d.gravity);
    d.gravity = int16_t(d.gravity - (d.gravity >> 4));
}

void move_step(die_data &s, dise_die &d) {
    s.point.x = int16_t(s.point.x + d.velocity.x);
    s.point.z = int16_t(s.point.z + d.velocity.z);
    fall_step(s, d);
    if (s.point.y > FLOOR) s.point.y = FLOOR;
}

// A bounce up that takes the steps it stays in the air to turn by angle.
void bounce(die_data &s, dise_die &d, int32_t lift, int32_t gravity, int32_t angle) {
    d.velocity.y = int16_t(lift);
    d.gravity = int16_t(gravity);
    const int32_t n = std::max(1, dise_bounce_steps(0, d.velocity.y, d.gravity, 0));
    d.settle_step = int16_t(angle / n);
    d.settle_count = n;
    fall_step(s, d);
}

// The angle of the rolled face from the top under the rotation; its axis into axis.
int32_t face_angle(const psx_matrix &r, const dise_die &d, psx_vector *axis) {
    psx_vector u;
    psx_apply_matrix_lv(&r, &dise_face_vectors[d.face & 15], &u);
    return vector_angle(&u, &dise_up, axis);
}

void land(die_data &s, dise_die &d, const psx_matrix &r) {
    const int32_t a = face_angle(r, d, &d.settle_axis);
    d.settle_angle = 0;
    if (a <= UPRIGHT) {
        s.state = DISE_SETTLING;
        d.settle_angle = int16_t(a);
        d.settle_step = 0;
        d.settle_count = 1;
        return;
    }
    s.state = DISE_BOUNCING;
    if (a & 1) {
        turn_and_slow(d, host_rand() % 4096);
        const int32_t lift = -(host_rand() % 40 + 100);
        const int32_t gravity = host_rand() % 16 + 32;
        bounce(s, d, lift, gravity, std::min(a, 1024) + 4096);
        return;
    }
    turn_and_slow(d, host_rand() % 600 - 300);
    s.point.y = FLOOR - 1;
    d.gravity = 0;
    d.velocity.y = 0;
    const int32_t n = host_rand() % 4 + 6;
    d.settle_step = int16_t((a + 8192) / n);
    d.settle_count = n;
    s.point.x = int16_t(s.point.x + d.velocity.x);
    s.point.z = int16_t(s.point.z + d.velocity.z);
    limit_sound_at(ROLL_SOUND, &s.point);
}

void settle(die_data &s, dise_die &d, psx_matrix &r) {
    psx_matrix turn{};
    axis_angle_matrix(d.settle_angle, &turn, &d.settle_axis);
    psx_mul_matrix2(&turn, &r);
    if (d.settle_count > 0) {
        d.settle_angle = int16_t(d.settle_angle + d.settle_step);
        d.settle_count--;
        return;
    }
    psx_vector unused;
    const int32_t a = face_angle(r, d, &unused);
    if (a > UPRIGHT) {
        turn_and_slow(d, host_rand() % 4096);
        s.state = DISE_BOUNCING;
        const int32_t lift = -(host_rand() % 30 + 80);
        const int32_t gravity = host_rand() % 10 + 26;
        bounce(s, d, lift, gravity, a);
        return;
    }
    d.settle_angle = int16_t(d.settle_angle + a);
    d.settle_step = 0;
    d.settle_count = 1;
    s.point.y = FLOOR;
}

// Every other die near this one turns this one's course away from it and moves it on.
void push_apart(die_data &s, dise_die &d, int32_t self) {
    for (int32_t i = 0; i < DISE_DICE; i++) {
        const dise_point &o = dise_die_points[i];
        if (i == self || o.absent) continue;
        psx_vector apart = {o.x - s.point.x, o.y - s.point.y, o.z - s.point.z};
        psx_vector unit;
        if (psx_sqrt(psx_vector_normal(&apart, &unit)) > PUSH_REACH) continue;
        apart.y = 0;
        // Two dice one above the other have no side to push to.
        if (!psx_vector_normal(&apart, &unit)) continue;
        psx_vector axis;
        vector_angle(&d.travel, &unit, &axis);
        psx_matrix m{};
        axis_angle_matrix(-(host_rand() % 200 + 400), &m, &axis);
        const psx_vector flat = {d.velocity.x, 0, d.velocity.z};
        psx_vector v;
        psx_apply_matrix_lv(&m, &flat, &v);
        d.velocity.x = int16_t(v.x);
        d.velocity.z = int16_t(v.z);
        psx_vector_normal(&v, &d.travel);
        s.point.x = int16_t(s.point.x + d.velocity.x + (d.velocity.x >> 1));
        s.point.z = int16_t(s.point.z + d.velocity.z + (d.velocity.z >> 1));
    }
}

void draw_die(const die_data &s, const psx_matrix &r, int32_t c) {
    psx_matrix world = r;
    const psx_vector scale = {s.scale, s.scale, s.scale};
    psx_scale_matrix(&world, &scale);
    world.t[0] = s.point.x;
    world.t[1] = s.point.y;
    world.t[2] = s.point.z;
    psx_matrix out;
    psx_comp_matrix(fx_camera(), &world, &out);
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
    effect_model_draw *draw = reinterpret_cast<effect_model_draw *>(psx_scratch(0));
    *draw = {render_object_get_model(ROW_DIE, dise_handle), 0, 0, 128, 0, 0};
    if (c >= DIE_FADES_FROM) {
        draw->model = render_object_get_model(ROW_DIE_FADING, dise_handle);
        draw->fade = int16_t(128 - 16 * (c - DIE_FADES_FROM));
    }
    psx_set_far_color(0, 0, 0);
    dise_cursor = draw_effect_model(draw, nullptr, 12, dise_cursor);
}

void fx_dise_die(int32_t) {
    task_slot &slot = fx_running_slot();
    die_data &s = slot_data<die_data>(slot);
    const int32_t j = s.index;
    dise_die &d = dise_dice[j];
    const int32_t c = slot.word1;
    dise_die_points[j] = {s.point.x, s.point.y, s.point.z, s.point.pad};
    if (c >= DIE_PUSHES_FROM) push_apart(s, d, j);
    psx_matrix r{};
    const psx_svector angles = {d.x_angle, 0, d.z_angle, 0};
    psx_rot_matrix(&angles, &r);
    if (s.state == DISE_FLYING) {
        if (!fx_paused()) {
            if (s.point.y < FLOOR) {
                move_step(s, d);
                d.x_angle = int16_t(d.x_angle + d.x_spin);
                d.z_angle = int16_t(d.z_angle + d.z_spin);
            } else {
                land(s, d, r);
            }
        }
    } else {
        if (s.state == DISE_BOUNCING && !fx_paused()) {
            if (s.point.y < FLOOR && d.settle_count > 0)
                move_step(s, d);
            else
                s.state = DISE_SETTLING;
        }
        settle(s, d, r);
    }
    draw_die(s, r, c);
    if (c >= DIE_ENDS_AT) fx_end(slot);
    if (!fx_paused()) slot.word1++;
}

// One die for each rolled field, from around the point toward the facing.
void throw_dice(void) {
    psx_svector hand{}, place{}, facing{};
    actor_joint_position(dise_actor, fx_world.actor_joint(dise_actor, HAND_JOINT), &hand);
    fx_world.actor_place(dise_actor, &place, &facing);
    const uint32_t faces = limit_roll_word();
    int32_t j = 0;
    for (int32_t r = 0; r < DISE_DICE; r++) {
        const int32_t face = int32_t(faces >> (4 * r) & 15);
        if (face == NO_DIE) continue;
        die_data *s = fx_add<die_data>(fx_dise_die);
        if (!s) continue;
        const int32_t dx = host_rand() % 200 - 100;
        const int32_t dz = host_rand() % 200 - 100;
        s->point = {int16_t(hand.x + dx), hand.y, int16_t(hand.z + dz), 0};
        s->scale = DIE_SCALE;
        s->state = DISE_FLYING;
        s->index = int16_t(j);
        const psx_svector turn = {0, int16_t(facing.y + host_rand() % 700 - 350), 0, 0};
        psx_matrix m{};
        psx_rot_matrix(&turn, &m);
        psx_vector v;
        psx_apply_matrix_lv(&m, &dise_forward, &v);
        const int32_t speed = host_rand() % 30 + 80;
        dise_die &d = dise_dice[j++];
        d = {};
        d.velocity.x = int16_t(speed * v.x >> 12);
        d.velocity.y = int16_t(-(host_rand() % 90 + 320));
        d.velocity.z = int16_t(speed * v.z >> 12);
        d.gravity = int16_t(host_rand() % 20 + 80);
        d.x_spin = int16_t(host_rand() % 100 + 400);
        d.z_spin = int16_t(host_rand() % 90 + 340);
        d.travel = v;
        d.face = face;
    }
    limit_sound_at(THROW_SOUND, &hand);
}

void fx_dise_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    switch (s.word1) {
    case RUN_THROW:
        throw_dice();
        break;
    case RUN_HIT:
        queue_hit_event(int16_t(dise_first_target));
        break;
    case RUN_END:
        fx_end(s);
        break;
    default:
        break;
    }
    s.word1++;
}

void fx_dise_start(int32_t) {
    fx_end(fx_running_slot());
    if (!fx_add_task(fx_dise_main)) limit_strike_now(dise_first_target);
    for (dise_point &p : dise_die_points)
        p.absent = 1;
}

void begin_fx_dise(uint16_t mask, int32_t actor) {
    fx_begin_draw_list();
    dise_cursor = psx_get_prim_buffer();
    dise_first_target = fx_first_target(mask);
    dise_actor = actor;
    if (!fx_add_task(fx_dise_start)) limit_strike_now(dise_first_target);
}

} // namespace

int32_t dise_bounce_steps(int32_t h, int32_t v, int32_t g, int32_t floor) {
    h += v;
    v += g;
    for (int32_t i = 0; i < 99; i++) {
        h += v;
        v += g;
        if (h >= floor && v >= 1) return i;
        g -= g >> 4;
    }
    return 99;
}

void load_fx_dise(void) {
    fx_load_module(&dise_handle, "limit2/dise");
}

int32_t start_fx_dise(uint16_t targets, int32_t actor) {
    load_fx_dise();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_dise(targets, actor);
    return 0;
}
