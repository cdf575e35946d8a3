// The numbers that pop up over a struck actor and the pointer over the actor under the
// target cursor: flat sprites cut from the battle window textures and drawn in screen
// coordinates of the battle view.
#pragma once

#include <cstdint>

struct prim_batch;

// A screen sprite: x, y in screen pixels, u, v, width and height in the 320x240 layout's
// texture units. Flag bit 0 picks the batch mode value 4 (else 7).
void draw_screen_sprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t width, int32_t height,
                        uint32_t flags);

// The four decimal digits of value (ones last) as glyph u values, leading zeros among the
// first three as 0; the number of digits to draw (1-4). Values of 10000 and above show
// their last four digits.
int32_t damage_digits(int32_t value, int16_t out[4]);
// The value at (x, y): -1, -2 and -3 are the special glyphs; flag bit 2 adds the suffix.
void draw_damage_value(int32_t x, int32_t y, int32_t value, uint32_t flags);

// The damage-number task's slot words.
enum : int32_t {
    DAMAGE_STATE = 1,
    DAMAGE_FRAMES_LEFT = 2,
    DAMAGE_X = 3,
    DAMAGE_Y = 4,
    DAMAGE_BASE_Y = 5,
    DAMAGE_BOUNCE = 6,
    DAMAGE_VALUE = 7,
    DAMAGE_ACTOR = 8,
    DAMAGE_FLAGS = 10,
};
constexpr int32_t DAMAGE_FRAMES = 11;
// The height above its base of each frame's number, in pixels before doubling.
extern const int16_t damage_bounce[DAMAGE_FRAMES];

// Adds a damage number over actor (0-9) to the sequence pool: its slot, or -1 when the
// pool is full or the actor is out of range.
int16_t spawn_damage_number(int32_t actor, int32_t value, uint32_t flags);
// One frame of the damage-number task of a sequence-pool slot.
void step_damage_number(int32_t slot);

// The pointer over an actor while the player picks a target.
void draw_target_cursor(int32_t actor);
// The cursor's switches, set by the actor scripts.
extern uint8_t cursor_hidden;
extern uint8_t cursor_suppressed;
