// limit2/sulvinor: limit ids 5 and 77, one whirlwind in two halves. Id 5 raises it from
// the acting actor, sends it to the targets, lifts and spins them, strikes them once and
// holds every task in place; id 77 releases the hold: the targets are struck again, fall
// back and land in a ring of dust (or, when its mask is the acting actor alone, the effect
// ends at once, the lifted actors put back).
#pragma once

#include <cstdint>

struct render_object;

extern render_object *sulvinor_handle;
// The state bits of the two halves.
enum : uint32_t {
    SULVINOR_FIRST_HITS = 0x40,
    SULVINOR_ENDED = 0x800000c0,
    SULVINOR_FINISH_NOW = 0x20000000,
    SULVINOR_HELD = 0x40000000,
};
extern uint32_t sulvinor_flags;
void load_fx_sulvinor(void);
int32_t start_fx_sulvinor(uint16_t targets, int32_t actor);
int32_t start_fx_sulvinor_2(uint16_t targets, int32_t actor);
// The battle ends while the first half holds: the hold is let go and the lifted actors
// are put back, so that nothing waits for a second half that will not come.
void end_fx_sulvinor_hold(void);
