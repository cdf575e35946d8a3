/*
 * Holds the effects' actor records and finds one by bounds-checked index.
 */
#include "battle/fx/fx_actor.h"

fx_actor fx_actors[FX_ACTORS];

fx_actor *fx_actor_of(int32_t actor) {
    return actor >= 0 && actor < FX_ACTORS ? &fx_actors[actor] : nullptr;
}
