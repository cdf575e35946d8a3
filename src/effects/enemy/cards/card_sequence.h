// The card trick every card-suit attack opens with: a card swings up at the attacker and
// flies off, a large card floats before the camera and turns over, a third card is thrown
// from the eye at the first target (a hit mark, no hit), and at frame 90 the suit's own
// effect starts. Each suit module keeps its own card_module (its set, targets and card
// origin); the tasks find theirs through their slot.
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

using card_suit_start = void (*)(int16_t first, int16_t actor);

struct card_module {
    const char *folder;
    // The spades' lists hold the one card row; they draw the thrown card's fade from it.
    int32_t fading_row;
    // The spades' entries leave the loading to their begin.
    int32_t begin_loads;
    // The task in the wait's place (null: the common wait, which starts the suit at 90).
    task_routine wait;
    card_suit_start suit_start;
    // The module's globals.
    render_object *handle;
    int32_t mask;
    int32_t first;
    int32_t actor;
    psx_svector origin; // pad: the acting actor's facing
};

constexpr int32_t CARD_SUIT_FRAME = 90;

// Slot of the main and wait tasks: the first target's hit joint.
struct card_point {
    psx_svector point; // words 2-5
};

void card_load(card_module *m);
// The entry: the loader (not for the spades), then the begin; the setup's slot or -1.
int32_t card_start(uint16_t mask, int32_t actor, card_module *m);
// The card origin: the acting actor's joint entry 10 raised by 224, with its facing.
void card_origin(card_module *m);
// The module of the running task (kept in its slot by whoever added it).
card_module *card_of_running(void);
// Adds a task of the module: its own bytes cleared and the module kept in its slot.
task_slot *card_add(task_routine routine, card_module *m);
template <class T> T *card_add_as(task_routine routine, card_module *m) {
    task_slot *s = card_add(routine, m);
    return s ? &slot_data<T>(*s) : nullptr;
}

// The family's one model record: the row's model with the fade, no mirror, no scroll.
void card_draw_row(card_module *m, int32_t row, int16_t fade);
// The rotation scaled on all axes, moved to the point and made current under the camera.
void card_place(psx_matrix *rotation, int32_t scale, const psx_svector *point);
// Standing distance units from a point along the facing's -z, turned about that axis by
// angle z, scaled and made current (the joker clock and the diamond blade).
void card_place_facing(const psx_svector *point, int16_t facing, int16_t angle_z, int32_t distance,
                       int32_t scale);
// The smaller of a and cap.
int32_t card_at_most(int32_t a, int32_t cap);
// The actor's hit joint, its joint entry `entry`.
psx_svector card_joint(int32_t actor, int32_t entry);
// rand() % n, n of 0 or less giving 0 (an actor of no size or no joints divides by
// nothing); the number is drawn all the same.
int32_t card_rand(int32_t n);

// The card tasks, exposed for tests of their motion.
void fx_card_setup(int32_t slot);
void fx_card_main(int32_t slot);
void fx_card_lift(int32_t slot);
void fx_card_show(int32_t slot);
void fx_card_throw(int32_t slot);
void fx_card_wait(int32_t slot);
