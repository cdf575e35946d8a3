// The numbers that pop up over a struck actor and the pointer over the actor under the
// target cursor: flat sprites cut from the battle window textures and drawn in screen
// coordinates of the battle view.
#pragma once

#include <cstdint>

struct fx_view_record;
struct prim_batch;

// One screen sprite's rectangle on the screen and its cell in the window textures.
struct screen_sprite {
    int32_t x, y, u, v, width, height;
};

// A screen sprite: x, y in screen pixels, u, v, width and height in the 320x240 layout's
// texture units. Flag bit 0 picks the batch mode value 4 (else 7).
void draw_screen_sprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t width, int32_t height,
                        uint32_t flags);
// The sprite's quad (already in its window texture's cell) at the batch's reserved
// primitive, which it then passes.
void put_screen_sprite(prim_batch *batch, const screen_sprite &s, uint32_t flags);

// The cell in the window texture that holds it, for display scale 1 or 2 (the 640x480
// layout doubles the cell): the window texture type (5, 6 or 7) and the cell moved into it.
int32_t screen_sprite_window(int32_t scale, screen_sprite *sprite);

// The four decimal digits of value (ones last) as glyph u values, leading zeros among the
// first three as 0; the number of digits to draw (1-4). Values of 10000 and above show
// their last four digits.
int32_t damage_digits(int32_t value, int16_t out[4]);
// The sprites of a value drawn at (x, y) at display scale 1 or 2: -1, -2 and -3 are the
// special glyphs; flag bit 2 adds the suffix. Returns the count written (at most 5).
int32_t damage_sprites(int32_t value, int32_t x, int32_t y, uint32_t flags, int32_t scale,
                       screen_sprite out[5]);
void draw_damage_value(int32_t x, int32_t y, int32_t value, uint32_t flags);
// Where a number projected at (px, py) is drawn at bounce step `step`: kept inside the view
// by the scale's margins. out: x, y and the base y.
void damage_number_place(int32_t px, int32_t py, int32_t step, const fx_view_record *view,
                         int32_t out[3]);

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

// The pointer over an actor while the player picks a target; 1 with its sprite when it
// is to be drawn.
int32_t target_cursor_sprite(int32_t actor, screen_sprite *out);
void draw_target_cursor(int32_t actor);
// Set by the actor scripts beside the battle menu's cursor_hidden: no pointer either way.
extern uint8_t cursor_suppressed;
