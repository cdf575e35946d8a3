// LIMIT/ORLEK: limit id 6, one 280-frame timeline. A wall of light rises around the
// acting actor while an aura implodes on it and the stage dims to dark red; the actor
// dashes at the first target and strikes fifteen times, each time beside the actor of the
// current damage entry, every strike bursting into a ring and sparks (streaks, shock
// rings and flashes as the strikes mount, the stage tinted anew by the first thirteen);
// the fourteenth hides the stage, a light shines before the camera with light streaks
// flying at the viewer, the fifteenth lands, a white fill flashes, the stage comes back.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *orlek_handle;
void load_fx_orlek(void);
int32_t start_fx_orlek(uint16_t targets, int32_t actor);
void begin_fx_orlek(uint16_t targets, int32_t actor);

// The strikes (one a damage entry) and the frames of the timeline.
constexpr int32_t ORLEK_STRIKES = 15;
constexpr int32_t ORLEK_FRAMES = 280;

// The light streaks before the camera: 200 records run by one task in view space.
constexpr int32_t ORLEK_PARTICLES = 200;
struct orlek_particle_record {
    int16_t state; // 0 free, 1 live, -1 done
    int16_t counter;
    int16_t x, y, z;
    int16_t vx, vy, vz;
    int16_t angle;
    int16_t length;
};
extern orlek_particle_record orlek_particles[ORLEK_PARTICLES];
// Every record free, and the task that runs them added.
void orlek_particles_clear(void);
// The first free record, now live; with none free, battle sound 6 and record 0 again.
int32_t orlek_particle_alloc(void);

// The wall of light's band of 32 textured quads under the current matrix, grey g.
void orlek_draw_wall(int32_t grey);
