// special/yuwaku (enemy attack 37 by its preload only): a charm. The stage dims toward
// purple; over each target a spinning heart glides from above the attacker trailing
// sparkles, then sinks and shrinks shedding falling sparkles; a starburst opens on the
// target, struck at its frame 40. Targets 4 frames apart; the stage comes back once every
// other task of the attack has ended.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *yuwaku_handle;
void load_fx_yuwaku(void);
int32_t start_fx_yuwaku(uint16_t targets, int32_t actor);
