// LIMIT2/TARNIV: a column rises under each target, draws speed lines into itself and
// bursts into two tilted rings of splashes; all targets are struck at frame 100.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t TARNIV_PARTICLES = 300;
enum : int16_t { TARNIV_FREE, TARNIV_LINE, TARNIV_SPLASH };

// A line (rotation angles in vector) or a splash (its velocity).
struct tarniv_particle {
    int16_t kind;
    int16_t age;
    psx_svector point;
    psx_svector vector;
};

extern render_object *tarniv_handle;
extern tarniv_particle tarniv_particles[TARNIV_PARTICLES];
void load_fx_tarniv(void);
int32_t start_fx_tarniv(uint16_t targets, int32_t actor);
void begin_fx_tarniv(uint16_t targets, int32_t actor);
