/*
 * Flies homing missiles one frame at a time and draws their trails as tubes. A record is cleared
 * once to attach its trail storage, launched, then stepped on each unpaused frame; the step moves
 * a true position along straight lines and pushes a swung copy of it into the trail ring. Drawing
 * walks that ring from the tail and projects one section per point, with the tube_work carrying
 * the last section over to the next. Directions and sines are fixed point with 4096 as one, and
 * angles count 4096 to the turn.
 */
#include "effects/magic/missiles.h"

#include <cstdint>
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// The product is taken in 64 bits so that it cannot overflow before the shift. The shift rounds
// down, not toward zero: 100 by 2048 gives 50, but -1 by 2048 gives -1.
int32_t mul12(int32_t a, int32_t b) {
    return int32_t((int64_t(a) * b) >> 12);
}

psx_vector difference(const psx_svector &to, const psx_svector &from) {
    return {int32_t(to.x) - from.x, int32_t(to.y) - from.y, int32_t(to.z) - from.z};
}

// Squared lengths of battle distances pass 31 bits across the whole field: held at the top.
int32_t squared(const psx_vector &d) {
    const int64_t s = int64_t(d.x) * d.x + int64_t(d.y) * d.y + int64_t(d.z) * d.z;
    return s > INT32_MAX ? INT32_MAX : int32_t(s);
}

void move_along(psx_svector *p, int32_t amount, const psx_vector &unit) {
    p->x = int16_t(p->x + mul12(amount, unit.x));
    p->y = int16_t(p->y + mul12(amount, unit.y));
    p->z = int16_t(p->z + mul12(amount, unit.z));
}

void turn_about(psx_vector *v, int32_t angle, const psx_vector &axis) {
    psx_matrix m = {};
    axis_angle_matrix(angle, &m, &axis);
    psx_vector out;
    psx_apply_matrix_lv(&m, v, &out);
    *v = out;
}

uint32_t rgb_word(const uint8_t *c) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
}

// A single corner behind the eye rules the whole section out, since its screen point cannot be
// used.
int32_t section_seen(const tube_section &s) {
    for (float r : s.rhw)
        if (!(r > 0.0f)) return 0;
    return 1;
}

fx_packet *packet_of(tube_work *work) {
    return work->packet ? reinterpret_cast<fx_packet *>(work->packet) : &fx_shared_packet;
}

} // namespace

void missile_clear(missile *m, missile_point *trail, int32_t size) {
    *m = missile{};
    m->state = MISSILE_FREE;
    // The storage stays the caller's and must outlive the record, which keeps just the pointer.
    m->trail = trail;
    m->trail_size = size;
    for (int32_t i = 0; i < size; i++)
        trail[i] = missile_point{};
}

// Speed and swing are not set here but on the first step, which is given the launch speed. The
// trail storage is kept and only emptied, so a record can be launched again without clearing it.
void missile_launch(missile *m, const psx_svector *from, const psx_svector *target,
                    int16_t radius) {
    m->state = MISSILE_LAUNCHED;
    m->overshoot = 0;
    m->position = *from;
    m->target = *target;
    m->aim = *target;
    // A radius of 100 scatters the aim by -100 to 99 on each axis; the given target itself stays
    // in the record until the arrival.
    m->aim.x = int16_t(m->aim.x + fx_rand_mod(2 * radius) - radius);
    m->aim.y = int16_t(m->aim.y + fx_rand_mod(2 * radius) - radius);
    m->aim.z = int16_t(m->aim.z + fx_rand_mod(2 * radius) - radius);
    m->radius = radius;
    // Kept squared so that the arrival test needs no root: a radius of 100 gives 50 x 50 = 2500.
    m->threshold = (radius / 2) * (radius / 2);
    m->head = m->tail = 0;
    for (int32_t i = 0; i < m->trail_size; i++)
        m->trail[i].valid = 0;
    const psx_vector d = difference(m->aim, *from);
    // This vector is square to d because the products cancel in pairs: d = (3, 0, 4) gives (-4,
    // -1, 3), and -12 + 0 + 12 is 0. The random turn below then spreads it around the line of
    // flight.
    const psx_vector p = {-d.y - d.z, d.x - d.z, d.x + d.y};
    psx_vector_normal(&d, &m->launch);
    psx_vector_normal(&p, &m->side);
    turn_about(&m->side, fx_rand_mod(4096), m->launch);
}

void missile_push(missile *m, const psx_svector *point) {
    if (m->trail_size <= 0) return;
    m->trail[m->head] = {point->x, point->y, point->z, 1};
    m->head = (m->head + 1) % m->trail_size;
    // Head is the next slot to write, and head equal to tail means empty, so a full ring has to
    // give up its oldest point. With four slots the fourth push brings head back to 0, and tail
    // moves to 1.
    if (m->head == m->tail) {
        m->trail[m->tail].valid = 0;
        m->tail = (m->tail + 1) % m->trail_size;
    }
}

int32_t missile_trail_count(const missile *m) {
    int32_t n = 0;
    // Starting past the tail makes the count that of the segments between points, which is what
    // the trail drawing loops over.
    for (int32_t i = 1; i < m->trail_size; i++)
        if (m->trail[(m->tail + i) % m->trail_size].valid) n++;
    return n;
}

psx_svector missile_trail_point(const missile *m, int32_t k) {
    for (int32_t i = 0, seen = -1; i < m->trail_size; i++) {
        const missile_point &p = m->trail[(m->tail + i) % m->trail_size];
        // The tail slot counts as point 0 even when it is not valid, so an emptied ring still
        // yields its last tail. A k beyond the last point gives a zero point.
        if ((i == 0 || p.valid) && ++seen == k) return {p.x, p.y, p.z, 0};
    }
    return {};
}

// Two states fall through, so that the launch frame already rises and the turning frame already
// homes; no frame passes without a move. A free or finished missile is left untouched.
void missile_step(missile *m, const missile_kind *kind, int32_t f, int32_t launch_speed) {
    switch (m->state) {
    case MISSILE_LAUNCHED:
        m->state = MISSILE_RISING;
        m->speed = launch_speed / kind->start_speed_div;
        m->swing = launch_speed + launch_speed / 2;
        [[fallthrough]];
    case MISSILE_RISING: {
        move_along(&m->position, m->speed, m->side);
        // The drawn point swings back along the line of flight.
        const int32_t back = mul12(psx_rsin((f + 1) * kind->rise_phase), m->swing);
        psx_svector drawn = m->position;
        move_along(&drawn, -back, m->launch);
        // The turn happens on the next step; this frame still records its rising point.
        if (f >= kind->last_rise) m->state = MISSILE_TURNING;
        missile_push(m, &drawn);
        return;
    }
    case MISSILE_TURNING: {
        m->state = MISSILE_HOMING;
        m->speed = kind->homing_speed;
        m->speed_step = fx_rand_mod(kind->speed_step_range) + kind->speed_step_base;
        m->swing_step = fx_rand_mod(kind->swing_step_range) + kind->swing_step_base;
        const psx_vector d = difference(m->aim, m->position);
        psx_vector_normal(&d, &m->homing);
        m->last_distance = squared(d);
        // The swing plane follows the turn.
        psx_vector axis;
        const int32_t angle = vector_angle(&m->launch, &m->homing, &axis);
        turn_about(&m->side, angle, axis);
        // The sharper the turn, the wider the swing, at two and a half times the angle: a quarter
        // turn of 1024 gives 2560.
        m->swing = angle / 2 + angle * 2;
        // A range of 0 also skips the random draw itself.
        if (kind->turn_swing_range) m->swing += fx_rand_mod(kind->turn_swing_range);
        // The divisor runs from 10 to 17, so the step starts between 409 and 240, a full swing in
        // about that many frames before phase_drop changes it.
        m->phase_step = 4096 / (fx_rand_mod(8) + 10);
        m->phase = m->phase_step;
        m->phase_drop = fx_rand_mod(kind->phase_drop_range) + kind->phase_drop_base;
        [[fallthrough]];
    }
    case MISSILE_HOMING: {
        move_along(&m->position, m->speed, m->homing);
        psx_svector drawn = m->position;
        move_along(&drawn, mul12(psx_rsin(m->phase), m->swing), m->side);
        m->speed += m->speed_step;
        m->swing += m->swing_step;
        m->phase += m->phase_step;
        m->phase_step -= m->phase_drop;
        const int32_t d2 = squared(difference(m->aim, m->position));
        // Once overshoot is nonzero the distance is no longer tested and the missile just flies
        // on: a count set to 1 reaches 12 eleven steps later. The arrives callback is what can
        // start the count; while it returns 0 and leaves overshoot at 0, the test is repeated on
        // the next step.
        if (m->overshoot != 0) {
            if (++m->overshoot >= 12) m->state = MISSILE_ARRIVED;
        } else if (d2 < m->threshold || d2 > m->last_distance) {
            // Closer than the threshold, or past the closest point: arrived where drawn.
            if (!kind->arrives || kind->arrives(m)) {
                m->state = MISSILE_ARRIVED;
                m->target = drawn;
            }
        }
        // Stored after the test, so that the next step can tell whether the missile is moving away
        // again. The distance is that of the straight path, not of the swinging point.
        m->last_distance = d2;
        missile_push(m, &drawn);
        return;
    }
    // The arrived state lasts until the next step, which gives the caller one frame to see it.
    case MISSILE_ARRIVED:
        m->state = MISSILE_SHRINKING;
        [[fallthrough]];
    case MISSILE_SHRINKING:
        if (m->trail_size > 0) {
            m->trail[m->tail].valid = 0;
            m->tail = (m->tail + 1) % m->trail_size;
        }
        // The trail loses one point a step until the ring is empty; a missile without trail
        // storage is done at once.
        if (m->tail == m->head) m->state = MISSILE_DONE;
        return;
    default:
        return;
    }
}

// ---- the tube

namespace {

// The diamond across the section matrix, projected under the camera into the current
// section.
void project_corners(tube_work *work, int32_t half_width) {
    const int16_t w = int16_t(half_width);
    const psx_svector corners[4] = {
        {0, int16_t(-w), 0, 0}, {w, 0, 0, 0}, {0, w, 0, 0}, {int16_t(-w), 0, 0, 0}};
    // The combined matrix must be loaded before the corners are projected, and the loop below
    // reads back the vertices that this projection leaves behind.
    psx_comp_matrix(fx_camera(), &work->section, &work->view);
    psx_set_rot_matrix(&work->view);
    psx_set_trans_matrix(&work->view);
    psx_update_transform();
    tube_section &s = work->current;
    int32_t flag = 0;
    s.depth = psx_rot_average4_sxy(&corners[0], &corners[1], &corners[2], &corners[3], &s.sxy[0],
                                   &s.sxy[1], &s.sxy[2], &s.sxy[3], nullptr, &flag);
    for (int32_t i = 0; i < 4; i++) {
        float h[4];
        psx_gte_get_vertex(i, h);
        // A corner with no positive w gets 0 for both values, which avoids the division and marks
        // it for section_seen.
        const bool seen = h[3] > 0.0f;
        s.z[i] = seen ? psx_gte_screen_vertex(i)->z : 0.0f;
        s.rhw[i] = seen ? 1.0f / h[3] : 0.0f;
    }
}

void place_section(tube_work *work, const psx_svector &at) {
    work->section.t[0] = at.x;
    work->section.t[1] = at.y;
    work->section.t[2] = at.z;
}

} // namespace

void tube_project_at(tube_work *work, int32_t angle, const psx_vector *axis,
                     const psx_svector *point, int32_t half_width) {
    work->section = psx_matrix{};
    axis_angle_matrix(angle, &work->section, axis);
    place_section(work, *point);
    project_corners(work, half_width);
}

void tube_project_section(tube_work *work, int32_t half_width, int32_t extend) {
    // This branch reuses the end, direction, length2 and rotation left by an earlier call without
    // extend, so that call must come first. A segment 400 long puts the section 100 further on.
    if (extend) {
        // A quarter of the segment further on, turned as the last section.
        psx_svector at = work->end;
        move_along(&at, psx_sqrt(work->length2) / 4, work->direction);
        place_section(work, at);
        project_corners(work, half_width);
        return;
    }
    const psx_vector d = difference(work->end, work->start);
    work->length2 = psx_vector_normal(&d, &work->direction);
    // The diamond lies in the x-y plane, so turning its -z normal onto the segment sets the
    // section square to it.
    const psx_vector forward = {0, 0, -4096};
    const int32_t angle = vector_angle(&forward, &work->direction, &work->axis);
    tube_project_at(work, angle, &work->axis, &work->end, half_width);
}

void tube_advance(tube_work *work) {
    work->previous = work->current;
}

void tube_draw_quads(tube_work *work, int32_t k, int32_t n, int32_t keep_colour,
                     const uint8_t *far_rgb) {
    psx_set_far_color(far_rgb[0], far_rgb[1], far_rgb[2]);
    tube_section &c = work->current, &p = work->previous;
    // The colour is worked out before the visibility test, so that a hidden section still hands
    // the right colour to the next segment. With n of 5 the step is 819, and the last section gets
    // 4095, just short of the full far colour.
    if (!keep_colour && n > 0) psx_depth_cue(work->base, k * (4096 / n), c.rgb);
    const uint8_t *front = keep_colour ? p.rgb : c.rgb;
    const uint8_t *back = keep_colour ? c.rgb : p.rgb;
    if (!section_seen(c) || !section_seen(p)) return;
    for (int32_t i = 0; i < 4; i++) {
        const int32_t j = (i + 1) & 3;
        const uint32_t rgb[4] = {rgb_word(front), rgb_word(front), rgb_word(back), rgb_word(back)};
        // Corners go in strip order, two of the current section and then the same two of the
        // previous one; the depths below must follow the same order.
        const uint32_t xy[4] = {c.sxy[i], c.sxy[j], p.sxy[i], p.sxy[j]};
        fx_packet *packet = packet_of(work);
        fx_fill_gouraud_quad(packet, 0x3a, rgb, xy);
        // The packet's length in words: four colours and four screen points.
        reinterpret_cast<uint8_t *>(packet)[3] = 8;
        psx_set_2d_quad(c.z[i], c.rhw[i], c.z[j], c.rhw[j], p.z[i], p.rhw[i], p.z[j], p.rhw[j]);
        // The same packet is refilled for the next side, so each side is submitted before the loop
        // goes on.
        fx_draw_prim(&packet->head);
    }
}

int32_t missile_draw_trail(missile *m, const missile_kind *kind, tube_work *work) {
    const psx_svector tail = missile_trail_point(m, 0);
    // The tail has no point before it, so a made-up start 100 units off on each axis gives the
    // first section a direction to face.
    work->start = {int16_t(tail.x - 100), int16_t(tail.y - 100), int16_t(tail.z - 100), 0};
    work->end = tail;
    std::memcpy(work->base, kind->tail_rgb, 3);
    // The first section needs its colour set here, as it becomes the back of the first segment
    // without passing through the colour cue.
    std::memcpy(work->current.rgb, kind->tail_rgb, 3);
    tube_project_section(work, 12, 0);
    const int32_t n = missile_trail_count(m);
    for (int32_t k = 1; k <= n; k++) {
        work->start = missile_trail_point(m, k - 1);
        work->end = missile_trail_point(m, k);
        // Must come before the projection, which overwrites the current section.
        tube_advance(work);
        tube_project_section(work, 48, 0);
        tube_draw_quads(work, k, n, 0, kind->far_rgb);
    }
    return n;
}

void missile_spark_frame(render_object *set, int32_t row, int32_t life) {
    // One sprite record serves all the sparks, so the fields that differ between them are written
    // again on each call.
    static effect_sprite_draw sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    static void *cursor;
    task_slot &s = fx_running_slot();
    missile_spark &d = slot_data<missile_spark>(s);
    sprite.table = static_cast<spt_record *>(render_object_get_sprite(row, set));
    sprite.page_batch = render_object_get_batch(row, set);
    sprite.r = sprite.g = sprite.b = 128;
    sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, d.scale, -(d.scale >> 3));
    cursor = draw_effect_sprite(&sprite, nullptr, 12, cursor);
    fx_draw_advance(s, life);
}
