// SPECIAL/SEKIKA (enemy attack 87): for each target, 4 frames apart, four wavering beams
// reach from the attacker's joint to it and throw sparks at their tips; a light blooms
// and sparks fly; a stone crust grows over the target in eight stages while swirls sink
// round it; on the hit (timeline frame 85) the crust bursts into its triangles, which
// fly out and fall. The stage is dark meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "graphics/psx.h"

struct render_object;

constexpr int32_t SEKIKA_FRAGMENTS = 128;
constexpr int32_t SEKIKA_CRUST_STAGES = 8;

extern render_object *sekika_set;
// Raised by the beams' first 8 frames, lowered by their last 7: the beams' brightness.
extern int16_t sekika_fade;
// Every target's crust flies apart along these, drawn once a start.
extern psx_svector sekika_fragment_positions[SEKIKA_FRAGMENTS];
extern psx_svector sekika_fragment_velocities[SEKIKA_FRAGMENTS];
// Toward the target served last, shared by every running beam.
extern psx_matrix sekika_aim;

// The carried crust of stage k (0-7) and its bytes.
const uint8_t *sekika_crust(int32_t k, size_t *size);
void load_fx_sekika(void);
int32_t start_fx_sekika(uint16_t targets, int32_t actor);

// The pieces the gaze shares with the avalanche and the crystal (SPECIAL/NADARE, REITO).

// Swirls: a sprite of the module's row on common effect texture 1, circling its centre a
// sixteenth of a turn a frame as it rises 50, playing its table once. Each swirl finds
// its kit through its slot.
struct crust_swirl_kit {
    render_object **set;
    void **cursor;
    int16_t row;
    effect_sprite_draw record;
};
// Three swirls about the point in a column's frame n: each at a random angle, on a ring
// that opens from 0 to 800 by frame 8 and closes again.
void crust_add_swirls(crust_swirl_kit *kit, const psx_svector &at, int32_t n);

// A covering that falls apart lowest triangle first: a working copy of its primitive model
// whose triangles darken as they fall, restored from the untouched copy at each start;
// a fall offset and flag a triangle, the order they fall in and how far the fall has got.
struct crust_fall {
    uint8_t *working;
    size_t working_size;
    const uint8_t *pristine;
    size_t pristine_size;
    psx_svector *offsets;
    int16_t *flags;
    int16_t *order;
    int16_t count; // triangles
    int16_t index; // how many have been set falling
};
// The untouched model over the working copy (its own bytes, never more than the copy
// holds) and the fall index back to 0.
void crust_fall_restore(crust_fall *fall);
// Offsets and flags cleared; the order: each next triangle the one not yet taken whose
// first vertex lies lowest (the largest y), the first in list order on a tie.
void crust_fall_order(crust_fall *fall);
// One frame of the fall: the next per_frame triangles of the order set falling (until all
// are), then every falling one dropped by drop and its level 16 darker, down to 0.
void crust_fall_step(crust_fall *fall, int32_t per_frame, int32_t drop);
