// The shell ball of two limit breaks: one timeline per target starts a ball of two
// spinning shells at the acting actor, draws sparks in toward it for 14 frames, and at
// frame 22 flashes, strikes the target and throws the module's burst from it. The two
// modules differ in their files, the ball's size, how a spark is drawn and the burst.
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;
struct effect_model_draw;

// A spark or a burst piece: its form (a cell record or a sprite frame, 0-2), point,
// velocity and scale.
struct shell_piece {
    int16_t form;
    psx_svector point;
    int16_t velocity[3];
    int16_t scale;
};

struct shell_design {
    render_object **handle;
    psx_svector *spin_a, *spin_b; // they only grow: a ball starts where the last left it
    int32_t k0, k1;               // ball scale: run x k1 / 22 + k0
    effect_model_draw *shell;
    void **cursor;
    // The module's tasks, each a wrapper of the routine below with this design.
    task_routine main, ball, spark;
};

// The module's burst thrown from the target at frame f (22 to 24), and its spark drawn.
using shell_burst = void (*)(int16_t target, int16_t actor, int32_t f);
using shell_spark_draw = void (*)(const shell_piece &spark, int32_t grey);

void shell_main(const shell_design &d, shell_burst burst);
void shell_ball(const shell_design &d);
void shell_spark(shell_spark_draw draw);
// The per-target call: adds the design's timeline; the target is struck at once when it
// cannot be added.
void shell_per_target(const shell_design &d, int16_t target, int16_t actor);

// The velocity of a burst piece: (0, 0, -speed) turned by (x angle, y angle, 0).
void shell_throw(int32_t x_angle, int32_t y_angle, int32_t speed, int16_t *velocity);
// Moves the piece by its velocity; 1 when it went below the floor (y above 0).
int32_t shell_move(shell_piece &p);
