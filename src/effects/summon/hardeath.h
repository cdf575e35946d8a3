// summon/hardeath, summon 12: the stage dims, four torches light on a circle, two glowing
// bands sweep the ground, a stone platform opens, rises and turns, four pillars rise at its
// corners, a lamp swings overhead; a crown of light strips and a light column flash, the
// creature comes and embers fountain from it, geysers and a colour-cycling burst erupt; it
// leaves, rings spin about every target, smoke drifts over the view and every target is
// struck at once. The module's three files: its frame and sprite tasks, its trails and
// stored meshes, its particle sets; this header is what they share.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *hardeath_handle;
extern int32_t hardeath_mask;
extern int32_t hardeath_actor;
// Negative from the creature's leave on: the long-lived tasks end.
extern int32_t hardeath_done;
extern psx_svector hardeath_yaw;
extern psx_matrix hardeath_place, hardeath_model, hardeath_platform;
// View x placement and view x placement x model, every frame; view x placement x platform,
// every frame of the platform's task; the lamp's matrix in view space.
extern psx_matrix hardeath_view_place, hardeath_view_model, hardeath_view_platform;
extern psx_matrix hardeath_lamp_matrix;
extern int32_t hardeath_smoke_radius;
extern int32_t hardeath_flare_count;

void load_fx_hardeath(void);
int32_t start_fx_hardeath(uint16_t targets, int32_t actor);

// The rows of the file set the three files draw.
enum : int32_t {
    HARDEATH_ROW_PLATFORM = 0, // triangles, then quads
    HARDEATH_ROW_PILLAR = 2,
    HARDEATH_ROW_FIRE = 4,
    HARDEATH_ROW_SMOKE = 6,
    HARDEATH_ROW_GEYSER = 7,
    HARDEATH_ROW_LAMP = 8,
    HARDEATH_ROW_LAMP_FADING = 9,
    HARDEATH_ROW_GLOW = 10,
    HARDEATH_ROW_ROPE = 11,
};

// ---- trails and stored meshes
void fx_hardeath_band_spawner(int32_t);
void fx_hardeath_flare_spawner(int32_t);
void fx_hardeath_column_start(int32_t);
void fx_hardeath_platform_start(int32_t);
void fx_hardeath_pillar_spawner(int32_t);
void fx_hardeath_target_ring_start(int16_t actor, int16_t arg);
// The light column's colours and the platform's lift back to their start.
void hardeath_reset_trails(void);
// Vertex and face counts of the stored meshes, for tests.
struct hardeath_mesh_counts {
    int32_t vertices, triangles, quads;
};
hardeath_mesh_counts hardeath_platform_counts(void);
hardeath_mesh_counts hardeath_pillar_counts(void);
hardeath_mesh_counts hardeath_ring_counts(void);

// ---- particle sets
// Smoke set `set` (0 the platform's, 1-4 the pillars') spawning round the centre.
void hardeath_start_smoke(int32_t set, int16_t x, int16_t y, int16_t z, int16_t bonus,
                          int16_t bonus_step, int16_t rate);
void fx_hardeath_embers_start(void);
void fx_hardeath_burst_start(int32_t);
void fx_hardeath_drift_start(int32_t);
// Live records of a set (0-4 smoke, 5 embers, 6 burst, 7 drift), for tests.
int32_t hardeath_live_particles(int32_t set);
