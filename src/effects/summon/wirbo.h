// SUMMON/wirbo, summon 13: the stage darkens under a cycling tint, winds swirl at the
// effect origin, the creature comes in high above the ground and opens its eyes; a smoke
// stream and a twisting funnel rise over the targets while rocks torn from the floor fly
// up; then the view turns over, a sky turns overhead, the background goes white, 250 more
// rocks are torn out leaving holes, the targets of result flag 0 are thrown into the sky
// (each struck there) and the others are struck at frame 405.
//
// wirbo.cpp holds the timeline, the creature, the eyes, the flashes, the view flip and the
// sky; wirbo_tornado.cpp the swirls, gusts, smoke and funnel; wirbo_ground.cpp the ground
// picture, the rocks, the particle pool, the holes and the thrown targets.
#pragma once

#include <cstdint>

#include "effects/frame/fx_particles.h"
#include "graphics/psx.h"

struct mesh_blob;
struct render_object;

extern render_object *wirbo_set;
extern psx_svector wirbo_angles;
extern psx_matrix wirbo_effect_matrix;
// view x effect, rebuilt by the timeline every frame (also while paused).
extern psx_matrix wirbo_view_effect;
// The sky's matrix: turned in place by the sky task, so its turn carries into a next play.
extern psx_matrix wirbo_sky_matrix;

void load_fx_wirbo(void);
int32_t start_fx_wirbo(uint16_t targets, int32_t actor);

// ---- the tornado (wirbo_tornado.cpp)

struct wirbo_ring {
    int16_t x, y, z, pad;
    int16_t tilt[3], pad2;
    int32_t radius;
};
constexpr int32_t WIRBO_RINGS = 16;
// Never reset: a play starts with the tilts the last one left.
extern wirbo_ring wirbo_rings[WIRBO_RINGS];
// The base's wander: reset by every entry.
extern int16_t wirbo_wander_angle[3], wirbo_wander_speed[3];

void fx_wirbo_swirl_spawner(int32_t slot);
void fx_wirbo_gust_spawner(int32_t slot);
void fx_wirbo_smoke_spawner(int32_t slot);
void fx_wirbo_funnel(int32_t slot);
void fx_wirbo_funnel_init(void);
void fx_wirbo_funnel_shape(int32_t height, int32_t radius, int32_t lean, int32_t phase);

// ---- the ground (wirbo_ground.cpp)

constexpr int32_t WIRBO_PARTICLES = 300;
constexpr int32_t WIRBO_HOLES = 250;
extern fx_particle_pool wirbo_pool;
extern int32_t wirbo_hole_count;
// The quad layer and the triangle layer of the ground picture; -1 none.
extern int32_t wirbo_layers[2];

// The sprite and model matrix at a point of the effect's frame, facing the screen; push
// moves it along the ray from the eye (negative toward it). Made current.
psx_matrix *fx_wirbo_point_matrix(const psx_svector &point, int32_t scale, int32_t push);
// The same on any module's view x effect, into out (the ground summons share it).
psx_matrix *summon_point_matrix_pushed(const psx_matrix *view_effect, const psx_svector &point,
                                       int32_t scale, int32_t push, psx_matrix *out);
void fx_wirbo_grab_ground(void);
// Gives both layers back (the triangle layer first).
void fx_wirbo_free_layers(void);
void fx_wirbo_clear_particles(void);
// A twenty-faced stone of the summons' ground (12 vertices, 20 textured triangles) in the
// chunk-model layout, stretched to the extents, showing the patch uv (u0, u1, v0, v1) of
// the ground picture, greys in the range; opened into out.
constexpr int32_t WIRBO_ROCK_BYTES = 436;
void wirbo_make_rock(uint8_t *bytes, const int16_t lo[3], const int16_t hi[3], const uint8_t uv[4],
                     int32_t grey_lo, int32_t grey_hi, int32_t seed, mesh_blob *out);
fx_particle *fx_wirbo_add_particle(fx_particle_fn callback);

void fx_wirbo_rock_spawner(int32_t slot);
void fx_wirbo_debris_spawner(int32_t slot);
void fx_wirbo_holes(int32_t slot);
void fx_wirbo_lift_target(int16_t actor, int16_t arg);
