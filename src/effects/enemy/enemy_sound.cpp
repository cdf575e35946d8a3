#include "effects/enemy/enemy_sound.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"

void fx_actor_sound(int32_t id, int32_t actor, int32_t pan) {
    // Across the view's own width: masking x / 5 x 2 to seven bits would send an actor
    // right of x 320 in the wide layout back to the left.
    if (const fx_actor *a = actor >= 0 ? fx_actor_of(actor) : nullptr)
        pan = pan_of_view_x(a->screen_x);
    if (fx_world.play_sound) fx_world.play_sound(id, pan & 127);
}
