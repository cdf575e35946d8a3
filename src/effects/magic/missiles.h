// Homing missiles with trails, shared by the enemy skills that fire them: the missile
// record and its state machine (rise sideways with a backward swing, turn, home in with a
// growing swing, arrive or overshoot, let the trail shrink), the trail ring that keeps the
// newest points, and the tube of diamond sections the trail and the floor bolts are drawn
// as. What differs between the skills is a missile_kind.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

struct missile_point {
    int16_t x, y, z, valid;
};

enum missile_state : int32_t {
    MISSILE_FREE = -1,
    MISSILE_LAUNCHED = 0,
    MISSILE_RISING = 1,
    MISSILE_TURNING = 2,
    MISSILE_HOMING = 3,
    MISSILE_ARRIVED = 4,
    MISSILE_SHRINKING = 5,
    MISSILE_DONE = 6,
};

struct missile {
    int32_t state;
    int32_t speed, swing, speed_step, swing_step;
    int32_t last_distance; // squared, to the aim point
    int32_t overshoot;     // frames flown on past the aim; 0 none
    psx_svector position;
    psx_svector aim;
    int16_t radius;
    psx_svector target; // the impact point once arrived
    psx_vector launch;  // unit 4096
    int32_t phase;
    psx_vector side; // unit 4096, across the flight
    int32_t phase_step;
    psx_vector homing; // unit 4096
    int32_t phase_drop;
    int32_t threshold; // (radius / 2) squared
    int32_t head, tail;
    int32_t trail_size;
    missile_point *trail;
};

// What one skill's missiles fix.
struct missile_kind {
    int16_t start_speed_div; // speed on leaving = launch speed / this
    int16_t rise_phase;      // the backward swing's angle step while rising
    int16_t last_rise;       // the last rising frame
    int16_t homing_speed;
    int16_t speed_step_base, speed_step_range;
    int16_t swing_step_base, swing_step_range;
    int16_t turn_swing_range; // random part of the swing at the turn (0 none)
    int16_t phase_drop_base, phase_drop_range;
    uint8_t tail_rgb[3]; // the trail's colour at its tail
    uint8_t far_rgb[3];  // and toward its head
    // At a successful arrival test: 1 arrives now, 0 flies on (the missile's overshoot
    // then counts to its arrival). Null: always arrives.
    int32_t (*arrives)(missile *m);
};

// A fresh record on its trail storage (size entries, all invalid), free.
void missile_clear(missile *m, missile_point *trail, int32_t size);
// Launched from a point at a target point: the aim scattered by rand() % (2 x radius) -
// radius on x, then y, then z; the side vector across the line turned about it by
// rand() % 4096.
void missile_launch(missile *m, const psx_svector *from, const psx_svector *target, int16_t radius);
// One unpaused frame of the state machine at the task's frame f: moves, turns, tests the
// arrival (state MISSILE_ARRIVED is then set once, for the caller's impact) and shrinks the
// trail; the drawn point goes into the trail while rising and homing.
void missile_step(missile *m, const missile_kind *kind, int32_t f, int32_t launch_speed);
// The ring's newest point (valid set) at the head; the oldest dropped when the head meets
// the tail, so a ring of N keeps N - 1.
void missile_push(missile *m, const psx_svector *point);
// The valid points after the tail.
int32_t missile_trail_count(const missile *m);
// The k-th valid point after the tail (0 the tail itself).
psx_svector missile_trail_point(const missile *m, int32_t k);

// ---- the tube

// A projected diamond section: its corners' packed screen points, depths and reciprocal w
// (0: behind the eye), its average depth and its colour.
struct tube_section {
    uint32_t sxy[4];
    float z[4], rhw[4];
    int32_t depth;
    uint8_t rgb[3];
};
struct tube_work {
    tube_section current, previous;
    uint8_t base[3];
    psx_svector start, end;
    psx_vector direction;
    int32_t length2;
    psx_vector axis;
    psx_matrix section; // the section's own matrix
    psx_matrix view;    // combined with the camera
    uint8_t *packet;    // where the packets are built (4-aligned); null: the shared packet
};
// The section at a point turned by angle about axis: corners (0, -w, 0), (w, 0, 0),
// (0, w, 0), (-w, 0, 0) projected into work->current.
void tube_project_at(tube_work *work, int32_t angle, const psx_vector *axis,
                     const psx_svector *point, int32_t half_width);
// The section at the end of the segment start -> end, turned from (0, 0, -1) onto it; with
// extend, a quarter of the segment's length further on and turned as the last section.
void tube_project_section(tube_work *work, int32_t half_width, int32_t extend);
// The current section becomes the previous one; keep_colour keeps the current colour.
void tube_advance(tube_work *work);
// The four sides between the previous and the current section as semi-transparent
// gouraud quads: the current colour is the base cued toward far by k x (4096 / n); with
// keep_colour uncued, the two sections' colours swapped.
void tube_draw_quads(tube_work *work, int32_t k, int32_t n, int32_t keep_colour,
                     const uint8_t *far_rgb);

// The trail of a missile: the narrow start section at the tail, then a section at every
// valid point; the number of segments drawn.
int32_t missile_draw_trail(missile *m, const missile_kind *kind, tube_work *work);

// The impact sprite of an arrival: words 2-4 its position, word 6 its scale.
struct missile_spark {
    psx_svector position;
    int16_t scale;
};
// One frame of the running impact task: frame n of the sprite table of row, pushed toward
// the camera by an eighth of its scale; it ends after its frame life - 1.
void missile_spark_frame(render_object *set, int32_t row, int32_t life);
