// The parts of a battle actor that the effects drive: its tint and pulse, its presence
// and done flags, its facing and root position, the per-bone offsets that the posing adds
// (fade_state), and the drawing parameters beside it. The scene keeps one per actor (0-9)
// and draws the actor from it; the rest of the actor records are the scene's own.
#pragma once

#include <cstdint>

constexpr int32_t FX_ACTORS = 10;

struct fade_state {
    int32_t active;
    float rotation[3];    // degrees, added to every bone's angles
    float translation[3]; // added to every bone's translation
};

// Bits of state_flags (the scene's actor record uses the same bits).
constexpr uint32_t ACTOR_OFF_STAGE = 0x02;
constexpr uint32_t ACTOR_HIDDEN = 0x04;
constexpr uint32_t ACTOR_EXTRA_SHOWN = 0x10;
constexpr uint32_t ACTOR_STATUS_COLOUR = 0x08;
constexpr uint32_t ACTOR_PRESENT = 0x80;
// Bits of script_flags.
enum : uint32_t {
    ACTOR_SCRIPT_RESTART = 0x01,
    ACTOR_FADE_OUT = 0x02,
    ACTOR_FADE_IN = 0x04,
    ACTOR_STATUS_CHANGED = 0x20,
};
// Bits of draw_flags (the actor's drawing state).
enum : uint32_t {
    ACTOR_DRAW_AXIS_SCALE = 0x20,
    ACTOR_DRAW_FORM = 0x40,
    ACTOR_DRAW_SIZE = 0x80,
};

struct fx_actor {
    int32_t pulse;
    uint8_t colour[3]; // red, green, blue
    int32_t pulse_phase;
    uint32_t state_flags;
    uint32_t script_flags;
    int32_t action_done;
    int32_t script_id;
    int32_t idle_script;
    int16_t facing;
    int16_t home_facing;
    int16_t rot_x, rot_z; // the root's turns about x and z (facing is about y)
    int16_t x, y, z;      // root position
    int16_t home_x, home_z;
    int32_t scale;
    fade_state fade;
    // The drawing state.
    uint32_t draw_flags;
    uint32_t status_bits;
    int32_t anim_speed;
    int32_t draw_scale[3];
    int32_t model_slot;
    int32_t fading;
    int16_t screen_x;    // the actor's projected x (the sound pan)
    int16_t joint_count; // the model's joints (bones), 0 without a model
    // The overlay: the model's overlay and marker heights, the status bits last shown by
    // the rules and their two countdowns (255: none).
    int16_t overlay_height, marker_height;
    uint32_t status_seen;
    uint8_t timer_a, timer_b;
};
extern fx_actor fx_actors[FX_ACTORS];

// The actor, or null outside 0-9.
fx_actor *fx_actor_of(int32_t actor);
