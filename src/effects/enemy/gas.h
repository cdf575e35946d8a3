// SPECIAL/GAS (enemy attack 108; by its preload only): a shell of eight models flies from
// the attacker's joint to each target in 8 frames and bursts into smoke; fragments spring
// from the ground under the target and smoke billows around it; each target struck at its
// frame 15. Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "graphics/psx.h"

struct render_object;

extern render_object *gas_set;
void load_fx_gas(void);
int32_t start_fx_gas(uint16_t targets, int32_t actor);

// The sequence-pool sprite of the ground attacks (GAS, JIBASIRI, TELE): the row of its
// kind at the scale of its kind, played once; the one row without an image of its own
// draws on the common effect texture the kit names. Each module keeps its own kit; the
// task finds it in the first pointer cell of its slot.
struct ground_sprites {
    render_object **set;
    const int16_t *rows;   // by kind
    const int32_t *scales; // by kind
    int16_t kinds;
    int16_t common_row; // -1 none
    int16_t common_type;
    effect_sprite_draw record;
};
// A sprite of the kind at the point; a kind outside the kit starts nothing.
void ground_sprite(ground_sprites *kit, const psx_svector &at, int16_t kind);
// A model laid along a direction: the look along it turned by the fixed angles, scaled,
// moved to the point, composed with the camera's view and made current.
void ground_look_current(const psx_svector &direction, const psx_svector &turn,
                         const psx_vector &scale, const psx_svector &at);
