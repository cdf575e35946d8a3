// SUMMON/morv2, summon 5: under a night sky and a moon the creature appears at an eighth of
// its size, only its blade's glow showing, grows, charges and swings three times, each
// swing leaving afterimages and a trail; then the camera visits every target for 15
// frames: a target whose result carries flag 0 is cut in two on the screen and its action
// ends, every other one is struck. The show ends at frame 275 + 15 x the targets.
//
// morv2.cpp holds the timeline, the creature and the sky; morv2_blade.cpp the blade, its
// afterimages and trail, the sparkles, the target views and the cut.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *morv2_set;
extern psx_matrix morv2_effect_matrix;
// view x effect, rebuilt by the timeline every frame (also while paused).
extern psx_matrix morv2_view_effect;
extern uint16_t morv2_targets;
// 15 frames a target: the length of the target views, and the camera's variable 1.
extern int16_t morv2_per_target;
// While set the blade's glow is drawn, pulsing with the counter.
extern int32_t morv2_glow, morv2_glow_counter;

void load_fx_morv2(void);
int32_t start_fx_morv2(uint16_t targets, int32_t actor);

// ---- the blade and the strike (morv2_blade.cpp)

constexpr int32_t MORV2_BLADE_BONE = 18;
// The glow at the creature's bone 18.
void morv2_draw_glow(void);
// Sparkles flying off the creature's body.
void morv2_add_sparkles(int32_t count);
// The tasks the creature and the timeline add.
void fx_morv2_afterimage_spawner(int32_t slot);
void fx_morv2_trail(int32_t slot);
void fx_morv2_target_view(int32_t slot);
