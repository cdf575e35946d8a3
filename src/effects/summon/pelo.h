// SUMMON/PELO, summon 1: snow falls and swirls before the targets while the creature
// sinks in at the effect origin; a glow stands at the origin, a core and a burst of rings
// form at the creature's bone 47, a vortex in the snow follows bone 48, ice shards fly out,
// four ice blocks grow between the origin and the targets and shatter into fading
// triangles amid smoke, and every target is struck at frame 235.
//
// pelo.cpp holds the timeline, the creature, the glow, the core and rings and the smoke;
// pelo_ice.cpp the snow particles and their force fields, the shards with their sparkles
// and the ice shatter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/frame/fx_particles.h"
#include "graphics/psx.h"

struct render_object;

void load_fx_pelo(void);
int32_t start_fx_pelo(uint16_t targets, int32_t actor);

extern render_object *pelo_set;
extern psx_svector pelo_angles;
extern psx_matrix pelo_effect_matrix;
// view x effect, rebuilt by the timeline every frame (also while paused).
extern psx_matrix pelo_view_effect;
// A point fixed to bone 47 of the creature, in the effect's frame.
extern psx_svector pelo_bone_point;
// The creature's offset from the origin: its y stays as the last play left it.
extern psx_svector pelo_creature_offset;

// The rows of the file set.
enum : int32_t {
    PELO_ROW_SHARD = 4,
    PELO_ROW_GLOW = 6,
    PELO_ROW_CORE = 7,
    PELO_ROW_RING = 8,
    PELO_ROW_SPARKLE = 9,
    PELO_ROW_SMOKE = 10,
    PELO_ROW_FLAKE = 11,
    PELO_ROW_ICE_OPAQUE = 12,
    PELO_ROW_ICE_ADDITIVE = 13,
};

constexpr int32_t PELO_ICE_PIECES = 4;
extern const psx_svector PELO_ICE_POINTS[PELO_ICE_PIECES];

// The matrix of the point of the effect's frame facing the screen at the scale; push
// moves it along the ray from the eye (negative toward it). Made current.
psx_matrix *fx_pelo_point_matrix(const psx_svector &point, int32_t scale, int32_t push);

// ---- the snow, the shards and the shatter (pelo_ice.cpp)

struct pelo_particle;
using pelo_draw_fn = void (*)(const psx_svector &next, const psx_svector &now, int32_t life);

struct pelo_particle {
    int16_t mask; // bit i: force record i of the active list acts on it
    int16_t life; // frames; 0 free
    psx_svector position;
    psx_svector velocity;
    pelo_draw_fn draw;
};

struct pelo_force_field {
    int16_t kind; // 0 nothing, 1 repulsion, 2 attraction, 3 push, 4 swirl; -1 ends the list
    int16_t pad;
    psx_svector point;
    psx_svector vector;
};

constexpr int32_t PELO_PARTICLES = 200, PELO_SUBTASKS = 500, PELO_SHARD_RING = 60;
constexpr int32_t PELO_FRAGMENTS = 616;
constexpr int32_t PELO_PIECE_TRIANGLES[PELO_ICE_PIECES] = {337, 106, 72, 81};
constexpr int32_t PELO_PIECE_VERTICES[PELO_ICE_PIECES] = {203, 76, 54, 50};

struct pelo_fragment {
    psx_svector centre;
    psx_svector velocity;
    psx_svector angles; // written, never read
    psx_svector spin;   // written, never read
};

extern pelo_particle pelo_particles[PELO_PARTICLES];
extern fx_particle_pool pelo_subtasks;
extern pelo_fragment pelo_fragments[PELO_FRAGMENTS];
extern psx_matrix pelo_fragment_matrices[PELO_FRAGMENTS];

// The entry's reset of the snow template, the sparkle accumulator and the shard ring.
void fx_pelo_reset_ice(void);
void fx_pelo_clear_particles(void);
void fx_pelo_clear_subtasks(void);
// Adds the sub-task runner; -1 when the pool is full.
int16_t fx_pelo_start_subtasks(void);
// Lists 1-3 (any other number leaves the active one).
void fx_pelo_set_forces(int32_t list);
// The active list, as the tests read it.
const pelo_force_field *fx_pelo_active_forces(void);
pelo_particle *fx_pelo_spawn_particle(const psx_svector &position, const psx_svector &velocity,
                                      int16_t life);
int32_t fx_pelo_step_particles(void);
void fx_pelo_apply_forces(pelo_particle *p);

void fx_pelo_snowfall(int32_t slot);
void fx_pelo_track_vortex(int32_t slot);
void fx_pelo_shard_burst(int32_t slot);
void fx_pelo_ice_setup(int32_t slot);

// A fragment model of the module's data as its parts: the vertex table and the triangle
// records; all null when its block does not hold what its header says.
struct pelo_fragment_model {
    const uint8_t *vertices;
    int32_t vertex_bytes;
    const uint8_t *triangles;
    int32_t count;
};
// Piece 0-3's model (opened once).
const pelo_fragment_model &fx_pelo_fragment_model(int32_t piece);
// Opens a block: 0 with every part null (and a debug line) when its offsets or counts do not
// fit its size.
int32_t fx_pelo_open_fragments(const uint8_t *bytes, size_t size, pelo_fragment_model *out);
int32_t fx_pelo_init_fragments(const pelo_fragment_model &model, int32_t first);
