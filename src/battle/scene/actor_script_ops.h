// Inside the actor-script interpreter: the registers of the frame's read, the command
// executor and the tasks the commands start.
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_script.h"

// The registers shared by all actors, reused on every call.
struct actor_script_regs {
    uint8_t running;
    uint8_t op;
    const uint8_t *script;
    int32_t size;
    uint8_t overrun;
    int16_t point[3];
    actor_script_table table;
};
extern actor_script_regs script_regs;

enum : int32_t { SCRIPT_GO_ON = 0, SCRIPT_END_FRAME = 1 };
// The next byte, or -1 past the script's end (one debug line per frame).
int32_t script_op(int32_t actor);
// An operand byte (0 past the end) and a signed word.
uint8_t script_next(int32_t actor);
int16_t script_s16(int32_t actor);
int32_t run_script_command(int32_t actor, uint8_t op);
void play_actor_animation(int32_t actor, uint8_t n);
// Reads on in the actor's script_id from its first byte, in this same frame.
void switch_actor_script(int32_t actor);

// 1 while the battle's shown pause is set (scripts do not run).
int32_t script_paused(void);
uint32_t scene_frame_counter_of(void);

// An actor's record for reading, a neutral one for 15 and anything out of range.
const battle_actor &actor_or_none(int32_t actor);
int32_t valid_actor(int32_t actor);

// A length by a 4.12 scale.
inline int32_t scaled(int32_t v, int32_t scale) {
    return v * scale >> 12;
}
// The point at radius r in front of (x, z) along angle a.
void point_in_front(int32_t x, int32_t z, int32_t angle, int32_t r, int32_t *out_x, int32_t *out_z);
// Places B in front of A at distance d along the angle (d scaled by B, A's size by A).
void place_in_front(battle_actor &b, const battle_actor &a, int32_t d, int32_t angle);

// Move tasks (actor pool).
struct move_task_data {
    int16_t frames;
    int16_t vstep;
    int16_t mover;
    int16_t other;
    int16_t xstep;
    int16_t zstep;
    int32_t value_a;
    int32_t value_b;
    uint8_t delay;
    uint8_t count_a;
    uint8_t count_b;
};
void move_to_task(int32_t slot);
void hop_task(int32_t slot);
void leap_task(int32_t slot);
void jump_task(int32_t slot);
void return_home_task(int32_t slot);
void turn_task(int32_t slot);
void rise_task(int32_t slot);
void slide_task(int32_t slot);
extern const int16_t hop_curves[8][8];

// A cleared move task of the actor over n frames, or null when the pool is full.
move_task_data *add_move_task(task_routine routine, int32_t actor, int32_t n);
// Move-to set-up toward point p over n frames with the routine.
void start_move_to(int32_t actor, int32_t dist, int32_t n, task_routine routine,
                   const int16_t p[3]);
// The point the moves aim at: the look-at actor, or the targets' centre when several.
void move_target_point(int16_t out[3]);
// Move-to set-up toward that point.
void start_move_to_target(int32_t actor, int32_t dist, int32_t n, task_routine routine);

// Timed sequence tasks: countdown and two arguments.
struct timed_task_data {
    int16_t countdown;
    int16_t a;
    int16_t b;
};
void flash_task(int32_t slot);
void delayed_effect_task(int32_t slot);
void delayed_hit_mark_task(int32_t slot);
void delayed_sound_task(int32_t slot);
void sound_aura_task(int32_t slot);
void camera_lock_task(int32_t slot);
void display_limits_task(int32_t slot);
void action_name_task(int32_t slot);
int16_t add_timed_sequence(task_routine routine, int32_t countdown, int32_t a, int32_t b);

// The texture timeline task.
struct timeline_task_data {
    int16_t countdown;
    int16_t actor;
    int16_t pos;
    int16_t timeline;
    uint8_t generation;
};
void texture_timeline_task(int32_t slot);
// The timeline t (0-7) of the actor's model: its bytes, or null.
const uint8_t *actor_timeline(int32_t actor, int32_t t, int32_t *size);
