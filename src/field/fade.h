// The field fades: one state machine in the field request, stepped once a frame, that
// adds a full-screen quad to one of three flat-colour batches, tints the background or
// hides the scene.
#pragma once

#include <cstdint>

#include "field/field.h"

struct app_record;
struct prim_batch;

// The fade batches by their blend mode: alpha-blended, additive, subtractive (created
// and freed, never selected).
enum : int32_t { FADE_BATCH_ALPHA = 0, FADE_BATCH_ADD = 1, FADE_BATCH_SUB = 2, FADE_BATCHES = 3 };

struct fade_record {
    prim_batch *batches[FADE_BATCHES];
    int32_t quad_flags[FADE_BATCHES]; // a quad was added to the batch this frame
    // The ARGB colour of the quad last added to each batch; what the frame draws.
    uint32_t quad_colours[FADE_BATCHES];
    int32_t selector; // FADE_BATCH_ALPHA or FADE_BATCH_ADD
    int32_t rect_x, rect_y, rect_width, rect_height;
    // When set, kinds 1 and 2 (A) or 7 and 8 (B) tint the background instead of drawing
    // a quad through the alpha batch.
    int32_t tint_mode_a, tint_mode_b;
    // The sound-command record the music opcodes fill (set up with the rain's hooks).
    void *sound_record;
};
extern fade_record field_fade;

// The colour the fade is taking the screen to (red, green, blue); the module clears the
// screen with it when it switches a map in place.
extern uint8_t fade_screen_colour[3];

void fade_create(app_record *app);
void fade_destroy(void);
void fade_set_rect(int32_t x, int32_t y, int32_t width, int32_t height);
void fade_select(int32_t mode);
// The fade a map entry starts with: kind 1 from level 256 at speed 16 in black, a
// fade-in over 16 frames.
void fade_reset(void);
void fade_step(void);
// Draws the selected batch when a quad was added to it this frame.
void fade_draw(app_record *app);

void fade_level_down(void);
void fade_level_up(void);
// from + (to - from) x step / steps in 16 bits; no steps at all gives the target.
int16_t fade_lerp(int16_t from, int16_t to, int16_t step, int16_t steps);
void fade_black_quad(int32_t alpha);
void fade_quad_scaled(int32_t r, int32_t g, int32_t b);
void fade_quad_flat(int32_t r, int32_t g, int32_t b);
void fade_transition_add(void);
void fade_transition_tint(void);
