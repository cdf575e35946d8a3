// The pieces the missile attacks (SPECIAL/MISAIRU, SPECIAL/RENMISA, special/yami) draw a
// missile from: its body lying along its heading, the flame point behind it, the line of
// smoke puffs trailing the flame, the orange spark dots and the drop-then-climb flight.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "graphics/psx.h"

struct render_object;

// The body: the model's fixed turn (-1024, -1024, 0), then the heading about y, scaled and
// placed at the point (not yet composed with the view).
psx_matrix missile_body(int16_t heading, const psx_vector &scale, const psx_svector &at);
// The point 100 units behind the missile along its heading.
psx_svector missile_flame_point(const psx_svector &at, int16_t heading);
// Twelve puffs back from the flame, `gap` apart along the heading, at scale 8192; puff i
// shows frame i / 2, so the farther ones are older.
void missile_smoke_line(effect_sprite_draw *record, render_object *set, int32_t row, void **cursor,
                        const psx_svector &flame, int16_t heading, int32_t gap);
// Ten one-pixel orange dots scattered 200 about the point, each drawn as soon as it is built
// in the packet; a dot behind the camera is skipped. With `leave_2d` the console layer's
// 2-D mode is turned off before each dot is drawn (yami's dots).
void missile_spark_dots(void *packet, const psx_svector &at, bool leave_2d = false);
// One frame of flight while dropping (a quarter of the velocity, the drop speed added to y,
// which then slows by 5) or after it (the full velocity, climbing 10).
void missile_fly(psx_svector &at, const psx_svector &velocity, int16_t &drop, bool dropping);
