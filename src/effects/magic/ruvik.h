// blue/ruvik: the fire swarm of enemy skill 12: the screen flashes white; as it fades two
// flame models rise and turn over the targets' centre while the stage sinks into black,
// and 120 embers stream round the targets, each steered by the two nearest of sixteen wind
// points; every target is hit and the stage comes back.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t RUVIK_EMBERS = 120, RUVIK_WINDS = 16;

struct ruvik_ember {
    int32_t life; // frames left; 0 inactive
    psx_svector position;
    uint8_t zero[16];
    int32_t divisor;
};
static_assert(sizeof(ruvik_ember) == 32);

struct ruvik_wind {
    psx_svector offset;   // from the centre (this cast's place once the embers are set)
    psx_svector velocity; // pad unused
};

extern render_object *ruvik_handle;
extern int32_t ruvik_targets;
extern int16_t ruvik_fade;
extern psx_svector ruvik_centre;
extern ruvik_ember ruvik_embers[RUVIK_EMBERS];
extern ruvik_wind ruvik_winds[RUVIK_WINDS]; // placed at the centre by ruvik_init_embers

void load_fx_ruvik(void);
int32_t start_fx_ruvik(uint16_t targets, int32_t actor);
// Scatters the embers round ruvik_centre, none within 800 of 0 on x or z, and places the
// winds there.
void ruvik_init_embers(void);
// The nearest wind to a point by the sum of the axis distances, and the second nearest;
// ties keep the lower index.
void ruvik_nearest_winds(const psx_svector &p, int32_t *nearest, int32_t *second);
