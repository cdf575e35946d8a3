/*
 * Turns the status bits of an actor into what it shows. A raised ACTOR_STATUS_CHANGED makes
 * update_actor_status swap the model, start a size ramp and choose the tint once, then lower the
 * flag. Speed, facing and pulse are worked out again on later calls, unless the actor is fading.
 * Size changes run as pool tasks that add a step to the scale on each run.
 */
#include "battle/fx/own/status.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_world.h"

const status_colour_row status_colour_table[STATUS_COLOUR_ROWS] = {
    {0, 0, 0, 0},    {1, 0, 255, 0},     {1, 255, 112, 173}, {1, 255, 0, 0},
    {1, 94, 53, 16}, {1, 143, 143, 143}, {1, 255, 255, 0},   {1, 0, 255, 255},
    {1, 0, 0, 0},    {1, 240, 96, 20},   {1, 143, 143, 143},
};

uint32_t status_display_words[4];
uint32_t status_copies[10];

namespace {

// The bits in the order they are tested, with the row each chooses.
struct colour_choice {
    uint32_t bit;
    int32_t row;
};
// The first match wins, so 0x2000 together with 0x8 gives row 10, not row 1. Bits 0x4000 and
// 0x400000 also act as STATUS_STOP and STATUS_BACK_TURNED below.
constexpr colour_choice COLOUR_ORDER[8] = {{0x2000, 10},  {0x4000, 5},    {0x8, 1},
                                           {0x800000, 3}, {0x1000000, 6}, {0x4000000, 8},
                                           {0x8000, 9},   {0x400000, 7}};

constexpr uint32_t STATUS_FORM = 0x800;
constexpr uint32_t STATUS_SMALL = 0x1000;
constexpr uint32_t STATUS_STOP = 0x4000;
constexpr uint32_t STATUS_SPIN = 0x40;
constexpr uint32_t STATUS_BACK_TURNED = 0x400000;
constexpr int32_t FORM_MODEL_SLOT = 6;

struct ramp_data {
    int32_t actor;
    int32_t step;
    int32_t frames;
};

void choose_colour(fx_actor &a) {
    a.state_flags |= ACTOR_STATUS_COLOUR;
    const int32_t row = status_colour_row_of(a.status_bits);
    if (row == 0) a.state_flags &= ~ACTOR_STATUS_COLOUR;
    const status_colour_row &r = status_colour_table[row];
    a.pulse = r.pulse_mode == 0 ? 0 : r.pulse_mode == 1 ? 2048 : 3072;
    a.colour[0] = r.r;
    a.colour[1] = r.g;
    a.colour[2] = r.b;
    a.pulse_phase = 0;
}

// Acts only when the bit and the drawn form differ; otherwise an unrelated status change would
// restart the script. Going back, actors 0 to 3 take the model slot of their own index and higher
// ones slot 0.
void form_check(int32_t index, fx_actor &a) {
    const bool set = (a.status_bits & STATUS_FORM) != 0;
    const bool shown = (a.draw_flags & ACTOR_DRAW_FORM) != 0;
    if (set == shown) return;
    if (set) {
        a.draw_flags |= ACTOR_DRAW_FORM;
        a.model_slot = FORM_MODEL_SLOT;
        a.script_id = 5;
    } else {
        a.draw_flags &= ~ACTOR_DRAW_FORM;
        if (index > 3) {
            a.model_slot = 0;
            a.action_done = 1;
        } else {
            a.model_slot = index;
        }
    }
    a.script_flags |= ACTOR_SCRIPT_RESTART;
    fx_world.refresh_actor_model(index);
}

void sequence_ramp_task(int32_t slot) {
    ramp_data &d = sequence_slot<ramp_data>(slot);
    // Steps before counting, so 16 frames of -128 take exactly 2048 off the scale, and the ramp of
    // +128 puts the same amount back.
    if (fx_actor *a = fx_actor_of(d.actor)) a->scale += d.step;
    if (--d.frames <= 0) end_sequence_task(slot);
}

void effect_ramp_task(int32_t slot) {
    ramp_data &d = effect_slot<ramp_data>(slot);
    fx_actor *a = fx_actor_of(d.actor);
    // Counts before stepping: after the last step one more run marks the action done. With zero or
    // negative frames the first run does so and the scale stays as it was.
    if (d.frames <= 0) {
        if (a) a->action_done = 1;
        end_effect_task(slot);
        return;
    }
    if (a) a->scale += d.step;
    d.frames--;
}

void size_check(int32_t index, fx_actor &a) {
    const bool set = (a.status_bits & STATUS_SMALL) != 0;
    const bool shown = (a.draw_flags & ACTOR_DRAW_SIZE) != 0;
    if (set == shown) return;
    a.draw_flags ^= ACTOR_DRAW_SIZE;
    const int16_t s = add_sequence_task(sequence_ramp_task);
    if (s >= 0) sequence_slot<ramp_data>(s) = {index, set ? -128 : 128, 16};
}

} // namespace

int32_t status_colour_row_of(uint32_t status_bits) {
    for (const colour_choice &c : COLOUR_ORDER)
        if (status_bits & c.bit) return c.row;
    return 0;
}

void update_actor_status(int32_t index) {
    fx_actor *p = fx_actor_of(index);
    if (!p) return;
    fx_actor &a = *p;
    if (a.script_flags & ACTOR_STATUS_CHANGED) {
        // The display words have four entries, so actors above 3 must not write here.
        if (index <= 3) status_display_words[index] = status_copies[index];
        form_check(index, a);
        size_check(index, a);
        choose_colour(a);
        a.script_flags &= ~ACTOR_STATUS_CHANGED;
    }
    if (a.fading) return;
    const uint32_t bits = a.status_bits;
    if (bits & STATUS_STOP) {
        a.anim_speed = 3;
        return;
    }
    a.anim_speed = 0;
    // Later tests override earlier ones: 0x100 with 0x400 ends at 3.
    if (bits & 0x100) a.anim_speed = 1;
    if (bits & 0x200) a.anim_speed = 2;
    if (bits & 0x400) a.anim_speed = 3;
    if (bits & 0x2000000) a.anim_speed = 3;
    const bool idle = a.script_id == a.idle_script;
    if ((bits & STATUS_SPIN) && idle && !fx_paused()) a.facing = int16_t(a.facing + 256);
    // Comes after the spin and assigns a fixed facing, so it wins when both bits are set.
    if ((bits & STATUS_BACK_TURNED) && idle) a.facing = int16_t(a.home_facing != 0 ? 0 : 2048);
    if ((a.state_flags & ACTOR_STATUS_COLOUR) && !fx_paused()) {
        // From 2048 at phase 0 the pulse rises once to 2176, falls for 16 steps to 128 and climbs
        // for 16 back to 2176, a cycle of 32 updates.
        a.pulse += a.pulse_phase > 15 ? -128 : 128;
        a.pulse_phase = (a.pulse_phase - 1) & 31;
    }
}

// For the effects; the played list's resize records start their own ramp.
int16_t start_size_ramp(int32_t actor, int32_t step, int32_t frames) {
    const int16_t s = add_effect_task(effect_ramp_task);
    if (s >= 0) effect_slot<ramp_data>(s) = {actor, step, frames};
    return s;
}
