// SPECIAL/SCORP (enemy attack 75 by its preload only): a four-part tail of models swings
// from the attacker's joint toward the targets, its tips showering hit flashes that turn
// into explosions; every target of the battle's action struck at frame 32.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *scorp_handle;
void load_fx_scorp(void);
int32_t start_fx_scorp(uint16_t targets, int32_t actor);

// The level every segment steps (up 4 a frame in the segments' frames 0-7, down 4 in
// 25-31); set to 0 at each start.
extern int16_t scorp_tail_level;
