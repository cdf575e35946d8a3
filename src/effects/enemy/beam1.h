// weapon/beam1 (enemy attacks 153 and 156): energy gathers at the attacker's joint, a beam
// stretches from it to the first target, the target is sprayed with bubbles and bursts and
// is hit on frame 26. The first entry uses the first beam and energy models and white
// bursts, the second the second pair and gold bursts.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct effect_sprite_draw;
struct render_object;
struct task_slot;

extern render_object *beam1_handle;
// The variant (0 or 1), the source joint and the target point (its pad word the target's
// size + 256), refreshed every frame of the timeline.
extern int16_t beam1_variant;
extern psx_svector beam1_source;
extern psx_svector beam1_target;

void load_fx_beam1(void);
int32_t start_fx_beam1_1(uint16_t targets, int32_t actor);
int32_t start_fx_beam1_2(uint16_t targets, int32_t actor);

// The beam's matrix on counter c from s to t seen from the eye: the model's -x axis along
// the beam, its -y face turned toward the eye, scaled by (length, width, width) and moved
// to s. The camera is not in it.
void beam1_matrix(const psx_svector *s, const psx_svector *t, const psx_svector *eye, int32_t c,
                  int32_t width, psx_matrix *out);

// The rising bubble that weapon/beam1 and weapon/weapon3 spray: the task's own state (the
// vector in words 6-8, the scale in word 10) and one frame of it drawn from the set's row
// through the record: grey 128 until frame 9, then fading; the sideways speed loses an
// eighth and the rise grows by one a frame; it ends after frame 16.
struct fx_bubble {
    psx_svector position;
    int16_t v[3];
    int16_t pad;
    int16_t scale;
};
void fx_bubble_frame(task_slot &s, render_object *set, int32_t row, effect_sprite_draw *draw);
