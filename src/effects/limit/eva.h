// LIMIT/EVA: limit id 20, a blessing from above. The stage darkens and grey rain falls
// round the acting actor, each drop leaving a ripple on the floor; a puddle spreads, a sky
// turns overhead, three copies of a posed figure circle and drift, rays of light fall in
// two waves, five sunshine models fan out across the picture, and sparkles rise at every
// target before all of them are struck at once. A camera script films it in the frame of
// the acting actor's feet, turned half a turn from its facing.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *eva_handle;
void load_fx_eva(void);
int32_t start_fx_eva(uint16_t targets, int32_t actor);
void begin_fx_eva(uint16_t targets, int32_t actor);

// The posed figure: ten poses of 259 vertices each, in the model's source order.
constexpr int32_t EVA_POSES = 10;
constexpr int32_t EVA_POSE_VERTICES = 259;
const psx_svector *eva_pose(int32_t set);

// The camera script the begin starts (both of its choices hold these words).
constexpr int32_t EVA_SCRIPT_WORDS = 87;
extern const int16_t EVA_SCRIPT[EVA_SCRIPT_WORDS];

// The effect frame: turned by (0, facing + 2048, 0) at the acting actor's feet.
extern psx_matrix eva_matrix;
// The sky's turn, kept from one run of the effect to the next.
extern psx_matrix eva_sky_matrix;

// The rain's particles: 300 records, drops and the ripples they leave.
constexpr int32_t EVA_PARTICLES = 300;
