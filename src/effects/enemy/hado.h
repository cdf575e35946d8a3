// The per-target shots (SPECIAL/HADO, SPECIAL/ENERGY, SPECIAL/HO_DEN, SPECIAL/RENMISA; enemy
// attacks 42, 101, 43 and 105, reached by their preload rows only): one shot at each target
// in turn, 4 frames apart, from a joint of the attacker to the target's hit joint. HADO and
// ENERGY fire a ball inside a stretching cone, HO_DEN a crackling bolt with a ball, RENMISA
// two missiles; HADO, ENERGY and RENMISA end each shot with one ground impact (a spreading
// ring with a sparkling rim, a burst, 20 debris and a small shake). Each module keeps its
// own kit; every task finds its kit in the first pointer cell of its slot. Each shot aims
// its own cone, ball and bolt, so that a later target does not turn a shot in flight.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psx.h"

struct render_object;

struct shot_look {
    int16_t joint_slot; // the attacker's joint_slots entry the shots leave from
    int16_t fading;     // HADO and HO_DEN fade their cone, ball and bolt by the counters
    int16_t ball_rows[3], ball_sprite_row;
    int16_t ball_steps; // frames the ball takes to reach the target
    int16_t ball_life, ball_countdown;
    int16_t spark_row;
    int16_t ring_rows[2];
    int16_t ring_shared; // the ring counter drops (HADO, RENMISA); else 16 throughout
    int16_t rim_row, rim_texture;
    int16_t burst_row, debris_row;
    int16_t impact_sound;
};

struct shot_kit {
    const shot_look *look;
    render_object **set;
    void *cursor = nullptr;
    void *packet = nullptr;
    int16_t ring_count = 16, cone_count = 8, ball_count = 8, bolt_count = 8;
    effect_model_draw model{};
    effect_sprite_draw sprite{};
};

// A shot's own data: words 2-4 the start, 6-8 the target's hit joint, 10 a turn, 11 a model
// choice or sprite frame, 12 a length (cone, bolt) or distance (ball), 14 the target, 15
// the acting actor.
struct shot_data {
    psx_svector start;
    psx_svector point;
    int16_t angle;
    int16_t choice;
    int16_t length;
    int16_t pad;
    int16_t target;
    int16_t actor;
};

// The draw records at their starting values.
void shot_reset_records(shot_kit *kit);
// The shot's timeline with its start (the attacker's joint), the target's hit joint and
// both actors written; the target is struck at once when the pool is full (null then).
shot_data *shot_add_main(shot_kit *kit, task_routine main, int16_t target, int16_t actor);
// A task of the kit with the shot's start, point, length and choice; null when full.
shot_data *shot_add(shot_kit *kit, task_routine routine, const shot_data &from,
                    fx_pool pool = FX_EFFECT_POOL);
// The start-to-target distance and the cone's or bolt's length of it (4608 / 3000).
int16_t shot_distance(const shot_data &d);
int16_t shot_length(const shot_data &d);
// The look at the target turned by the fixed orientation (-1024, 0, 0), scaled, at the
// point, composed with the view; the model of the row drawn with the fade (far colour
// black).
void shot_draw_aimed(shot_kit &k, const shot_data &d, int32_t row, const psx_vector &scale,
                     const psx_svector &at, int32_t fade, const psx_svector *turn = nullptr);
// Sprite frame of the row under the current matrix in the grey; the table (null: none).
spt_record *shot_draw_sprite(shot_kit &k, int32_t row, int32_t frame, int32_t grey);
// The point at `step` of `steps` along the start-to-target line of the shot's distance.
psx_svector shot_along(const shot_data &d, int32_t step, int32_t steps);

// The pieces the shots share: the ball (D in the length word), two sparks about the
// target, the ground impact at the target's feet.
void fx_shot_ball(int32_t);
void shot_sparks(shot_kit *kit, const shot_data &d);
void shot_impact(shot_kit *kit, const shot_data &d);

// HADO's and ENERGY's shot: the timeline and its begin's dim and sound.
void shot_cone_launch(shot_kit *kit, int16_t target, int16_t actor);
void fx_shot_cone_main(int32_t);

extern render_object *hado_set;
extern shot_kit hado_kit;
void load_fx_hado(void);
int32_t start_fx_hado(uint16_t targets, int32_t actor);
