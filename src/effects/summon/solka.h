// SUMMON/SOLKA, summon 10: a glowing ball falls shedding sparks; the ground under the
// effect (the stage's floor grabbed from above into a render layer) ripples on a polar
// grid; a double fire swirl grows and fades; the creature rises among climbing balls of
// light and a circle of flat flame columns with a glow behind it while the camera is
// pinned to it; a spark burst, a rainbow ring, a stream of flames along the effect's axis
// with light streaks and flying balls; every target is struck at frame 215.
//
// solka.cpp holds the timeline, the camera, the creature, the glow and the ripple disc;
// solka_fire.cpp the fire and light tasks.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

void load_fx_solka(void);
int32_t start_fx_solka(uint16_t targets, int32_t actor);

extern render_object *solka_handle;
extern psx_svector solka_yaw;
extern psx_matrix solka_place;
// view x place, rebuilt by the timeline every frame (also while paused).
extern psx_matrix solka_view_place;
// The creature's point in the placement frame: (0, rise height, 0).
extern psx_svector solka_creature;
// The module's render layer, -1 none.
extern int32_t solka_layer;

constexpr int32_t SOLKA_RINGS = 33, SOLKA_SPOKES = 16, SOLKA_SPARKS = 100;
extern psx_svector solka_grid[SOLKA_RINGS][SOLKA_SPOKES];

// The rows of the file set.
enum : int32_t {
    SOLKA_ROW_FIRE_1 = 0,
    SOLKA_ROW_FIRE_2 = 1,
    SOLKA_ROW_SHINE = 2,
    SOLKA_ROW_RAINBOW = 3,
    SOLKA_ROW_FLAME_1 = 4,
    SOLKA_ROW_FLAME_2 = 5,
    SOLKA_ROW_BALL = 6,
    SOLKA_ROW_SPARK = 7,
    SOLKA_ROW_FLYER = 8,
};

// A screen-facing matrix of the uniform scale at a point of the placement frame, moved
// push along the line of sight (away from the eye when positive); made current.
psx_matrix *fx_solka_point_matrix(const psx_svector &point, int32_t scale, int32_t push);
void fx_solka_ripple_heights(int32_t front, int32_t width, int32_t height);

// ---- the fire and light tasks (solka_fire.cpp)

struct solka_spark_record {
    psx_svector position;
    psx_svector velocity;
    int32_t scale;
};
extern solka_spark_record solka_spark_records[SOLKA_SPARKS];

// The burst's records as the timeline fills them at frame 120.
void fx_solka_fill_sparks(void);
// Each adds its task at the point; nothing when the pool is full.
void fx_solka_add_ball(const psx_svector &at, int16_t speed, int16_t scale);
void fx_solka_add_swirl(const psx_svector &at);
void fx_solka_add_rainbow(const psx_svector &at);
void fx_solka_add_stream(const psx_svector &stream, const psx_svector &fixed);
void fx_solka_add_streaks(const psx_svector &at);
void fx_solka_rising_spawner(int32_t slot);
void fx_solka_column_spawner(int32_t slot);
void fx_solka_burst(int32_t slot);
void fx_solka_flyer_spawner(int32_t slot);
