// blue/drosk: enemy skill 22, the flare's dark twin: every actor darkens toward black, the
// stage hides and fades to black before a white backdrop, then the flare gathers over the
// first target with a ground ring and a core glow, and twice the outward streaks; the hit
// is shown quietly. Everything the darkness changed is put back at its end.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *drosk_handle;
extern int32_t drosk_first;

// The white plane behind everything: its colour, whether it is drawn, and how far it has
// brightened (0-4096).
struct drosk_backdrop_state {
    uint8_t r, g, b, on;
    int16_t factor;
};
extern drosk_backdrop_state drosk_backdrop;

void load_fx_drosk(void);
int32_t start_fx_drosk(uint16_t targets, int32_t actor);
// 30 opaque bands of the colour over the battle view, in 2-D.
void drosk_draw_backdrop(uint8_t r, uint8_t g, uint8_t b);
