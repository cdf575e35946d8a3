// limit2/dise: up to six dice thrown from the acting actor, each tumbling until the face
// the battle rules rolled for it lies on top; then the first target is hit.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *dise_handle;
void load_fx_dise(void);
int32_t start_fx_dise(uint16_t targets, int32_t actor);

constexpr int32_t DISE_DICE = 6;

extern int32_t dise_actor;
extern int32_t dise_first_target;

// Where each die index last stood; absent 1 while no die of that index has run.
struct dise_point {
    int16_t x, y, z, absent;
};
extern dise_point dise_die_points[DISE_DICE];

struct dise_die {
    psx_svector velocity; // y negative is up
    int16_t gravity;
    int16_t x_angle, x_spin;
    int16_t z_angle, z_spin;
    int16_t settle_angle, settle_step;
    int32_t face; // the face that must end on top (0-5)
    int32_t settle_count;
    psx_vector settle_axis;
    psx_vector travel; // unit direction of travel
};
extern dise_die dise_dice[DISE_DICE];

// The die's state: flying, bouncing or rolling, settling.
enum : int16_t { DISE_FLYING, DISE_BOUNCING, DISE_SETTLING };

// The steps a thrown die stays in the air: from height h with speed v and gravity g (each
// step v grows by g and g loses a sixteenth) until it is back at the floor and falling.
int32_t dise_bounce_steps(int32_t h, int32_t v, int32_t g, int32_t floor);
