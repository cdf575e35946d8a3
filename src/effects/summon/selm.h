// SUMMON/selm, summon 6: drops gather into a water sphere before the targets; it grows,
// spinning, and bursts into fragments and 300 falling drops while the creature appears
// over a pulsing water surface; a swell rises, then a wave stepping through seven key
// shapes sweeps through the targets, struck at frame 222, with splashes at each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *selm_set;
extern psx_matrix selm_effect_matrix;
// view x effect, rebuilt by the timeline every frame (also while paused).
extern psx_matrix selm_view_effect;

constexpr int32_t SELM_KEY_SHAPES = 8, SELM_WAVE_POINTS = 480;
constexpr int32_t SELM_DROPS = 300;
constexpr int32_t SELM_SPHERE_VERTICES = 146, SELM_SPHERE_QUADS = 160;

// The falling drops of the burst: state 0 live, -1 dead.
struct selm_drop {
    int16_t state, wobble;
    psx_svector position, velocity;
};
extern selm_drop selm_drops[SELM_DROPS];

// The wave's key-shape index (0-7).
extern int32_t selm_key_index;
// The tests' view of the carried tables: the wave's key shapes and morph deltas, the
// sphere's primitive list and its fragments' motion.
const psx_svector &selm_key_point(int32_t key, int32_t vertex);
const psx_svector &selm_wave_delta(int32_t vertex);
const uint8_t *selm_sphere_list(size_t *size);
const psx_svector *selm_fragment_velocities(int32_t *count);
const psx_svector *selm_fragment_offsets(void);

void load_fx_selm(void);
int32_t start_fx_selm(uint16_t targets, int32_t actor);
