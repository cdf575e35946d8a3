// SPECIAL/GAS (enemy attack 108; by its preload only): a shell of eight models flies from
// the attacker's joint to each target in 8 frames and bursts into smoke; fragments spring
// from the ground under the target and smoke billows around it; each target struck at its
// frame 15. Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psx.h"

struct blast_kit;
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
// A kit of debris alone (the blasts' bouncing pieces) on the row, drawn with the module's
// cursor in the effect pool; sizes 5120 then 8192, 20 frames.
blast_kit ground_debris_kit(render_object **set, void **cursor, int16_t row, fx_pool spark_pool);
// Pieces of debris springing from the ground within 200 of the point on x and z, thrown
// up at random, each at a random frame of its 20.
void ground_debris(blast_kit *kit, const psx_svector &at, int32_t count);
