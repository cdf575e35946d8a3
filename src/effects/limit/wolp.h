// LIMIT/WOLP: around every target points of light and short streaks rush inward from all
// sides for 15 frames; each target is struck at frame 15 and the screen flashes twice.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *wolp_set;
void load_fx_wolp(void);
int32_t start_fx_wolp(uint16_t targets, int32_t actor);
void begin_fx_wolp(uint16_t targets, int32_t actor);

// The streaks' matrices are a ring of 150 that carries on from one start to the next.
constexpr int32_t WOLP_STREAK_MATRICES = 150;
extern int32_t wolp_streak_next; // the next one to use
