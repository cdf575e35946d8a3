// LIMIT/TEMLOR: an aura swells at the acting actor's chest while wind ribbons spiral in
// around it; then sparkles spiral down around every target, each struck at frame 81.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *temlor_set;
void load_fx_temlor(void);
int32_t start_fx_temlor(uint16_t targets, int32_t actor);
void begin_fx_temlor(uint16_t targets, int32_t actor);

// The wind records: 100, each with a ring of its last eight points.
constexpr int32_t TEMLOR_WINDS = 100;
// Records in use (a test reads it: the runner frees them as they age out).
int32_t temlor_winds_in_use(void);
