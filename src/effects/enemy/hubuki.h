// SPECIAL/HUBUKI (enemy attack 59 by its preload only): a shrinking gust from the
// attacker's joint to each target while snowflakes drift across the whole screen under a
// haze, the stage hidden; blocks of ice sweep past the target, bursts on it in frames
// 42-48 and the hit at frame 45. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *hubuki_handle;
void load_fx_hubuki(void);
int32_t start_fx_hubuki(uint16_t targets, int32_t actor);
void begin_fx_hubuki(uint16_t targets, int32_t actor);

// The flakes every flakes task moves and draws: screen points in 640 x 320.
struct hubuki_flake {
    int16_t x, y;
};
constexpr int32_t HUBUKI_FLAKES = 400;
extern hubuki_flake hubuki_flakes[HUBUKI_FLAKES];
// The timelines that keep the stage hidden; the last of them to end shows it again.
extern int16_t hubuki_hiding;
