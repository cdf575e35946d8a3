// SPECIAL/KUEISA (enemy attack 32 by its preload only): the stage goes dark at once; a
// pulsing ball of light rises above the attacker and bursts at frame 15 in a white flash
// into a spreading ring, ten flickering beams toward the targets and a churning core that
// sprays sparks and rocks at the targets' centre; every target struck at frame 70.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *kueisa_handle;
void load_fx_kueisa(void);
int32_t start_fx_kueisa(uint16_t targets, int32_t actor);
void begin_fx_kueisa(uint16_t targets, int32_t actor);

// The levels the tasks share: the charge's and ring's glow (16 at each start, held at 0
// once spent), the core's level (0 at each start) and the charge's sprite frame (0 at each
// start, one on at the burst).
extern int16_t kueisa_glow, kueisa_core_level, kueisa_charge_frame;
// The beams' sprite frames: an even beam's 20 entries, an odd beam's 12; past the last
// the index goes back 4.
extern const int16_t kueisa_even_frames[20];
extern const int16_t kueisa_odd_frames[12];
// The ring's draw scale at its scale: held at the largest a 16-bit matrix entry takes,
// which would otherwise turn the last frame's 32768 into -32768.
int32_t kueisa_ring_scale(int32_t scale);
