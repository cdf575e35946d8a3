// SUMMON/BRISTAM, summon 9: the ground before the targets caves into a deep pit while the
// view shakes and dust circles; the creature rises out of it and rocks fly out and fall
// back; the stage darkens, smoke bursts from two rings, sparks fly and two beams sweep the
// targets burning trails into the ground; rays, a flash and a dome spring up at the
// targets, more rocks fly and the ground is scorched; an explosion fills the view, the
// view flashes white and every target is struck at frame 291.
//
// bristam.cpp holds the timeline, shakes, creature, flash, dome and explosion;
// bristam_pit.cpp the ground picture, the pit and its morph, the rocks and the scorch
// marks; bristam_sparks.cpp the particle pool, dust, bursts, sparks, beams and rays.
#pragma once

#include <cstdint>

#include "effects/frame/fx_particles.h"
#include "graphics/psx.h"

struct render_object;

extern render_object *bristam_set;
extern psx_svector bristam_angles;
extern psx_matrix bristam_effect_matrix;
// view x effect, rebuilt by the timeline every frame (also while paused).
extern psx_matrix bristam_view_effect;

void load_fx_bristam(void);
int32_t start_fx_bristam(uint16_t targets, int32_t actor);

// ---- the pit (bristam_pit.cpp)

constexpr int32_t BRISTAM_PIT_VERTICES = 887;
constexpr int32_t BRISTAM_PIT_BYTES = 21396;
constexpr int32_t BRISTAM_KEYFRAMES = 10;
// Quad opaque, quad additive, triangle opaque, triangle additive; -1 none.
extern int32_t bristam_layers[4];

// The pit model back to its flat first shape (every entry: the pit task reshapes it).
void fx_bristam_reset_pit(void);
// Vertex i of the pit model as it stands.
psx_svector fx_bristam_pit_vertex(int32_t i);
// The deepest point of keyframe k.
int32_t fx_bristam_keyframe_depth(int32_t k);
void fx_bristam_grab_ground(void);
void fx_bristam_free_layers(void);

void fx_bristam_pit(int32_t slot);
void fx_bristam_rock_spawner(int32_t slot);
// The 40 rocks flung up round the targets, the scorch table and its task.
void fx_bristam_throw_rocks(void);
void fx_bristam_start_scorch(void);

// ---- the pool and the lights (bristam_sparks.cpp)

constexpr int32_t BRISTAM_PARTICLES = 200;
extern fx_particle_pool bristam_pool;

psx_matrix *fx_bristam_point_matrix(const psx_svector &point, int32_t scale, int32_t push);
void fx_bristam_clear_particles(void);
uint32_t fx_bristam_bolt_colour(int32_t a);

void fx_bristam_dust_spawner(int32_t slot);
void fx_bristam_fall_spawner(int32_t slot);
void fx_bristam_spark_spawner(int32_t slot);
void fx_bristam_ray_spawner(int32_t slot);
void fx_bristam_add_bursts(void);
void fx_bristam_add_beams(void);
