#include "effects/enemy/enemy_sound.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"

void fx_actor_sound(int32_t id, int32_t actor, int32_t pan) {
    if (const fx_actor *a = actor >= 0 ? fx_actor_of(actor) : nullptr)
        pan = (a->screen_x / 5 * 2) & 127;
    if (fx_world.play_sound) fx_world.play_sound(id, pan & 127);
}
