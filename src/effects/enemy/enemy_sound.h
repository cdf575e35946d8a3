// The battle's streamed effect sound as the enemy attacks play it: panned by where an
// actor was last seen on the screen, or by the given pan for actor -1.
#pragma once

#include <cstdint>

void fx_actor_sound(int32_t id, int32_t actor, int32_t pan);
