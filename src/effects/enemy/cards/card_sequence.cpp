/*
 * Plays a card trick as a chain of tasks sharing one card_module, found in pointer 1 of each slot.
 * card_start fills the module and adds the setup task, which adds two timelines side by side. The
 * main one spawns the lifted, shown and thrown card on fixed frames; the wait one hands over to
 * the module's suit_start on CARD_SUIT_FRAME. Each card task sets its matrix, draws, and only then
 * moves, so a held frame still shows the card.
 */
#include "effects/enemy/cards/card_sequence.h"

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/magic/skill_kit.h"
#include "effects/magic/stop.h"
#include "graphics/render.h"

namespace {

constexpr int32_t ONE_SOUND = ' ';
constexpr int32_t CENTRE_PAN = 64;
constexpr int32_t LIFT_SOUND = 469, SHOW_SOUND = 470, THROW_SOUND = 471, MARK_SOUND = 472;
constexpr int32_t LIFT_FRAME = 2, SHOW_FRAME = 24, THROW_FRAME = 72;
// Counted from each task's own start. The lift ends near main frame 2 + 18 = 20, before the show
// at 24; the show ends near 24 + 48 = 72, as the throw begins.
constexpr int32_t LIFT_LAST = 18, SHOW_LAST = 48, THROW_LAST = 20;
constexpr int32_t ORIGIN_RAISE = 224;
constexpr int16_t CARD_FADE = 128;
constexpr uint16_t CARD_MARK = 24;
// About 2.4 times size, with 4096 as 1.
constexpr int32_t THROW_SCALE = 9830;

// The direction from which the throw's heading is measured, of length 4096 as 1.
const psx_vector FORWARD = {0, 0, -4096};
const psx_vector SIDE = {4096, 0, 0};

struct card_lift {
    psx_svector position; // 2-4 (5: the swing radius)
    int16_t pad6;
    int16_t speed; // 7
    int16_t pad8[4];
    int16_t scale; // 12
};
// Eleven 16-bit words, 2 to 12: the padding keeps each field at its numbered word.
static_assert(sizeof(card_lift) == 22);

struct card_show {
    int16_t pad2;
    int16_t height; // 3
    int16_t pad4[3];
    int16_t speed; // 7
    int16_t pad8[2];
    int16_t turn; // 10
};

struct card_throw {
    psx_svector position; // 2-5
    int16_t velocity[3];  // 6-8
    int16_t pad9;
    int16_t heading; // 10
    int16_t pad11;
    int16_t scale; // 12
};

effect_model_draw card_record = {};
void *card_cursor;

// The draw tasks draw first and end after their last frame; then, unless held, they move.
int32_t card_drawn_last(task_slot &s, int32_t last) {
    // Nonzero means the caller must stop, either because the task has ended or because it is held.
    // The last frame is drawn too, so a last of 18 gives 19 pictures.
    if (s.word1 >= last) {
        fx_end(s);
        return 1;
    }
    return fx_paused();
}

// The thrown card's aim from the eye toward the first target at the target's height.
void card_aim(const psx_svector &target, card_throw *out) {
    const psx_svector eye = skill_camera_eye();
    // The height difference is left out, so the card flies level.
    const psx_vector d = {target.x - eye.x, 0, target.z - eye.z};
    psx_vector unit = {}, axis = {}, turned = {};
    // psx_vector_normal returns the squared length, so the root is the distance. A twelfth of it
    // is the first frame's step: 2400 away gives 200.
    const int32_t speed = psx_sqrt(psx_vector_normal(&d, &unit)) / 12;
    int32_t heading = vector_angle(&FORWARD, &unit, &axis);
    psx_matrix turn = {};
    axis_angle_matrix(heading, &turn, &axis);
    psx_apply_matrix_lv(&turn, &FORWARD, &turned);
    // The angle comes without a sign and the axis tells the direction. The flip has to wait until
    // the matrix is built, because the matrix uses the unsigned angle with that axis.
    if (axis.y < 0) heading = -heading;
    *out = {};
    out->position = {eye.x, target.y, eye.z, 0};
    out->velocity[0] = int16_t(speed * turned.x >> 12);
    out->velocity[2] = int16_t(speed * turned.z >> 12);
    out->heading = int16_t(heading);
    out->scale = int16_t(THROW_SCALE);
}

} // namespace

int32_t card_at_most(int32_t a, int32_t cap) {
    return a < cap ? a : cap;
}

psx_svector card_joint(int32_t actor, int32_t entry) {
    return skill_joint(actor, entry);
}

int32_t card_rand(int32_t n) {
    return skill_rand_below(n);
}

void card_load(card_module *m) {
    fx_load_module(&m->handle, m->folder);
}

// Valid only inside a task added through card_add, which is what sets pointer 1.
card_module *card_of_running(void) {
    return static_cast<card_module *>(fx_running_slot().pointer[1]);
}

task_slot *card_add(task_routine routine, card_module *m) {
    task_slot *s = fx_add_task(routine);
    if (s) s->pointer[1] = m;
    return s;
}

// Draws with whatever matrix is current, so one of the placing calls or a direct matrix set must
// come first.
void card_draw_row(card_module *m, int32_t row, int16_t fade) {
    card_record = {render_object_get_model(row, m->handle), 0, 0, fade, 0, 0};
    card_cursor = draw_effect_model(&card_record, nullptr, 12, card_cursor);
}

void card_place(psx_matrix *rotation, int32_t scale, const psx_svector *point) {
    psx_matrix work;
    fx_turned_current(rotation, scale, point, &work);
}

void card_place_facing(const psx_svector *point, int16_t facing, int16_t angle_z, int32_t distance,
                       int32_t scale) {
    psx_matrix work;
    place_in_front(point, facing, angle_z, distance, scale, &work);
}

void card_origin(card_module *m) {
    const psx_svector p = card_joint(m->actor, 10);
    // Negative y is up, so this raises the point by 224. The pad word carries the actor's facing,
    // which the lift reads back.
    m->origin = {p.x, int16_t(p.y - ORIGIN_RAISE), p.z, skill_facing(m->actor)};
}

void fx_card_setup(int32_t) {
    task_slot &s = fx_running_slot();
    // Read before fx_end; the slot is not used after that. The module lives outside the slot and
    // stays valid.
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    fx_end(s);
    const psx_svector p = card_joint(m->first, 0);
    if (card_point *d = card_add_as<card_point>(fx_card_main, m)) d->point = p;
    // Must be done before the main timeline reaches its lift frame, which reads the origin.
    card_origin(m);
    if (card_point *d = card_add_as<card_point>(m->wait ? m->wait : fx_card_wait, m)) d->point = p;
}

void fx_card_main(int32_t) {
    // Returning before the switch freezes the counter, so a held timeline cannot spawn a card
    // twice.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    card_point &d = slot_data<card_point>(s);
    switch (s.word1) {
    case LIFT_FRAME:
        if (card_lift *l = card_add_as<card_lift>(fx_card_lift, m)) {
            psx_svector place = {}, angles = {};
            fx_world.actor_place(m->actor, &place, &angles);
            const int32_t rise = place.y - m->origin.y;
            l->position = m->origin;
            // The swing arm is as long as the origin is above the actor's place: a place at 0 and
            // an origin at -700 give 700.
            l->position.pad = int16_t(rise < 0 ? -rise : rise);
            l->speed = -300;
            l->scale = 8192;
        }
        play_effect_sound(ONE_SOUND, pan_of_point(&m->origin), LIFT_SOUND);
        break;
    case SHOW_FRAME:
        if (card_show *c = card_add_as<card_show>(fx_card_show, m)) {
            c->height = -266;
            c->speed = 33;
            c->turn = 0;
        }
        play_effect_sound(ONE_SOUND, CENTRE_PAN, SHOW_SOUND);
        break;
    case THROW_FRAME: {
        // Read again here, because the target may have moved since setup.
        d.point = card_joint(m->first, 0);
        card_throw aim;
        card_aim(d.point, &aim);
        if (card_throw *t = card_add_as<card_throw>(fx_card_throw, m)) *t = aim;
        play_effect_sound(ONE_SOUND, pan_of_point(&d.point), THROW_SOUND);
        break;
    }
    default:
        break;
    }
    if (s.word1 >= CARD_SUIT_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_card_lift(int32_t) {
    task_slot &s = fx_running_slot();
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    card_lift &d = slot_data<card_lift>(s);
    const int32_t f = s.word1;
    // A quarter turn over the first 8 frames. The arm starts straight down, with the card at the
    // actor's place height, and ends level with the origin.
    const int32_t a = f <= 8 ? f * 128 : 1024;
    const psx_svector facing = {0, m->origin.pad, 0, 0}, half = {0, 0, 2048, 0};
    psx_matrix face = {}, tilt = {}, card = {};
    psx_rot_matrix(&facing, &face);
    axis_angle_matrix(-a, &tilt, &SIDE);
    // The product lands in the second argument: tilt now includes the facing, so both the arm and
    // the card built from it turn with the actor.
    psx_mul_matrix2(&face, &tilt);
    const psx_svector arm = {0, d.position.pad, 0, 0};
    psx_svector offset = {};
    psx_apply_matrix_sv(&tilt, &arm, &offset);
    psx_rot_matrix(&half, &card);
    psx_mul_matrix2(&tilt, &card);
    const psx_svector at = {int16_t(d.position.x + offset.x), int16_t(d.position.y + offset.y),
                            int16_t(d.position.z + offset.z), 0};
    card_place(&card, d.scale, &at);
    card_draw_row(m, 0, CARD_FADE);
    if (card_drawn_last(s, LIFT_LAST)) return;
    // After the swing the card shoots up, its speed growing by a sixth a frame: -300, -350, -408.
    if (f >= 8) {
        d.position.y = int16_t(d.position.y + d.speed);
        d.speed = int16_t(d.speed + d.speed / 6);
    }
    s.word1++;
}

void fx_card_show(int32_t) {
    task_slot &s = fx_running_slot();
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    card_show &d = slot_data<card_show>(s);
    const int32_t f = s.word1;
    // The quarter turn applies to the model first, then the spin about the vertical.
    const psx_svector quarter = {1024, 0, 0, 0}, turn = {0, d.turn, 0, 0};
    psx_matrix r = {}, y = {};
    psx_rot_matrix(&quarter, &r);
    psx_rot_matrix(&turn, &y);
    psx_mul_matrix2(&y, &r);
    // In camera space: 896 in front of the eye, across the middle of the view.
    r.t[0] = 0;
    r.t[1] = d.height - 40;
    r.t[2] = 896;
    psx_set_rot_matrix(&r);
    psx_set_trans_matrix(&r);
    card_draw_row(m, 0, CARD_FADE);
    if (card_drawn_last(s, SHOW_LAST)) return;
    // Slides in from above: steps of 33, 32, then six of 31 bring the height from -266 to -15,
    // close to the 0 where the sway begins.
    if (f < 8) {
        d.height = int16_t(d.height + d.speed);
        d.speed = int16_t(d.speed - (d.speed >> 5));
        if (d.speed < 2) d.speed = 1;
    } else if (f < 40) {
        // One full sine of 24 units over 32 frames, so the height is back near 0 when the exit
        // starts.
        d.height = int16_t(psx_rsin((f - 8) * 128) * 24 >> 12);
        // Twelve frames of 170 make 2040, almost exactly half a turn (2048).
        if (f >= 22 && f <= 33) d.turn = int16_t(d.turn - 170);
    } else {
        // Leaves downward with the 31 left from the entry, growing by a quarter a frame: 31, 38,
        // 47.
        d.height = int16_t(d.height + d.speed);
        d.speed = int16_t(d.speed + (d.speed >> 2));
    }
    s.word1++;
}

void fx_card_throw(int32_t) {
    task_slot &s = fx_running_slot();
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    card_throw &d = slot_data<card_throw>(s);
    const int32_t f = s.word1;
    const psx_svector angles = {0, d.heading, 2048, 0};
    psx_matrix r = {};
    psx_rot_matrix(&angles, &r);
    card_place(&r, d.scale, &d.position);
    // From frame 12 the fading row takes over, losing 16 a frame: 128 on frame 12, 0 on frame 20,
    // the last.
    if (f < 12)
        card_draw_row(m, 0, CARD_FADE);
    else
        card_draw_row(m, m->fading_row, int16_t(CARD_FADE - 16 * (f - 12)));
    if (card_drawn_last(s, THROW_LAST)) return;
    // Comes after the hold check, or a pause on frame 10 would repeat the mark and its sound each
    // frame.
    if (f == 10) {
        const int32_t pan = pan_of_point(&d.position);
        // Mirrored when the card comes from the right half of the screen.
        show_hit_mark(m->first, pan > CENTRE_PAN ? CARD_MARK | HIT_MARK_MIRRORED : CARD_MARK);
        play_effect_sound(ONE_SOUND, pan, MARK_SOUND);
    }
    d.position.x = int16_t(d.position.x + d.velocity[0]);
    d.position.z = int16_t(d.position.z + d.velocity[2]);
    // Gains a sixteenth a frame. A card thrown from 2400 away at 200 has covered 2301 by frame 9
    // and 2639 by frame 10, so it passes the target about when the mark appears.
    d.velocity[0] = int16_t(d.velocity[0] + (d.velocity[0] >> 4));
    d.velocity[2] = int16_t(d.velocity[2] + (d.velocity[2] >> 4));
    s.word1++;
}

void fx_card_wait(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    if (s.word1 >= CARD_SUIT_FRAME) {
        // Ends its own slot before the suit starts; the target and actor come from the module, not
        // the slot.
        fx_end(s);
        m->suit_start(int16_t(m->first), int16_t(m->actor));
        return;
    }
    s.word1++;
}

int32_t card_start(uint16_t mask, int32_t actor, card_module *m) {
    // The cards aim at a target: with none the trick has nobody to play to.
    if (!fx_has_targets(mask)) {
        card_load(m);
        return -1;
    }
    // The flag only decides whether loading comes before or after fx_begin_draw_list; either way
    // it happens once.
    if (!m->begin_loads) card_load(m);
    fx_begin_draw_list();
    if (m->begin_loads) card_load(m);
    // These must be set before the setup task is added, since it reads the target and actor from
    // the module.
    m->mask = mask;
    m->first = fx_first_target(mask);
    m->actor = actor;
    task_slot *s = card_add(fx_card_setup, m);
    if (!s) return -1;
    // The setup task's index in the effect pool; -1 means no targets or no free slot.
    return int32_t(s - effect_tasks.slot);
}
