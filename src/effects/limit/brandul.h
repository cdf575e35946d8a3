// LIMIT/BRANDUL: the acting actor rises, sparks gather at a point before its body, a beam
// opens there and sweeps the floor from target to target with streaks along it, smoke and
// impacts where it touches; the camera flies its scripted path, the picture shakes, and
// the listed results are struck one by one in actor order. A flash ends it, the actor
// comes down and the stage's brightness comes back.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *brandul_handle;
void load_fx_brandul(void);
int32_t start_fx_brandul(uint16_t targets, int32_t actor);
void begin_fx_brandul(uint16_t targets, int32_t actor);

// The (actor, damage-list entry) pairs the beam strikes: for each actor 0-9 in turn, the
// entries among the played action's first ten (up to the list's end mark) that belong to
// it. Their count; out holds ten.
struct brandul_hit {
    int16_t actor, entry;
};
int32_t brandul_order_hits(brandul_hit *out);
