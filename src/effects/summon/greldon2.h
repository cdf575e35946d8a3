// SUMMON/GRELDON2, summon 11: the creature's second form. The stage darkens and a picture
// of its ground, grabbed into two render layers, stands in for it; the ground and the
// enemies rise into the sky under a shaking view among sparks, smoke and rocks; sky sheets,
// a mask and a horizon glow make the sky; the creature comes down, gathers orbs and fires a
// beam with rings; rocks burst from the ground, the grabbed ground shatters into its faces,
// the enemies drop back and every target is struck at frame 561.
//
// The module is split by what it draws: the timeline, the creature, the shake and the
// enemies' toss (greldon2.cpp), the ground and what plays on it (greldon2_grab.cpp), the sky
// and the breath (greldon2_sky.cpp). This header is what the three share.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;
struct spt_record;

void load_fx_greldon2(void);
int32_t start_fx_greldon2(uint16_t targets, int32_t actor);

// The module's one set of working records, reset field by field at every entry.
struct greldon2_state {
    render_object *set;
    uint16_t targets;
    psx_svector angles;     // (0, 2048, 0) when the targets lie behind
    psx_matrix effect;      // the placement
    psx_matrix view_effect; // camera view x placement, remade by the timeline every call
    psx_matrix tilt;        // the breath point's frame as the begin found it
    psx_svector creature;   // the creature's place in the effect frame
    psx_svector breath;     // where the breath gathers; follows the creature from 429
    int32_t ray_angle;      // running angle of the breath rays
    int32_t flags_toggle;   // 0: the targets' shadow bytes are saved next, 1: given back
    uint32_t saved_flags[10];
    psx_matrix ground;  // the ground model's placement
    psx_matrix beam;    // the beam's shape
    psx_matrix low_sky; // built by the low sky at its first frame
    int32_t layers[2];  // the grabbed ground pictures (quad, triangle); -1 none
};
extern greldon2_state greldon2;

// Rows of the file set.
enum : int32_t {
    GRELDON2_ROW_BEAM = 0,
    GRELDON2_ROW_FLASH = 1,
    GRELDON2_ROW_HIGH_FLASH = 2,
    GRELDON2_ROW_LINE = 3,
    GRELDON2_ROW_MASK = 4,
    GRELDON2_ROW_SKY_SHEET_A = 11,
    GRELDON2_ROW_SKY_SHEET_B = 12,
    GRELDON2_ROW_LOW_SKY = 13,
    GRELDON2_ROW_HIGH_SKY = 14,
    GRELDON2_ROW_RING = 15,
    GRELDON2_ROW_SPARK = 16,
    GRELDON2_ROW_ORB = 17,
    GRELDON2_ROW_SMOKE = 18,
};
// The rock rows by kind 0-2: their first look and their fading look.
extern const int32_t GRELDON2_ROCK_ROWS[3];
extern const int32_t GRELDON2_ROCK_FADING_ROWS[3];

// The ground (greldon2_grab.cpp).
void fx_greldon2_grab_ground(void);
void fx_greldon2_ground(int32_t slot);
void fx_greldon2_spark_spawner(int32_t slot);
void fx_greldon2_smoke_spawner(int32_t slot);
void fx_greldon2_rock_spawner(int32_t slot);
// A sprite's matrix at the point of the effect frame, scaled, moved push units along the
// whole view ray; made current.
void fx_greldon2_point_matrix(const psx_svector &point, int32_t scale, int32_t push,
                              psx_matrix *out);
// A random point on the ground model's rim.
void fx_greldon2_rim_point(psx_svector *out);
// Rim vertex i (0-23) of the ground model.
psx_svector fx_greldon2_rim_vertex(int32_t i);
// Faces of the ground model (its triangles, then its quads).
constexpr int32_t GRELDON2_FRAGMENTS = 434;

// The sky and the breath (greldon2_sky.cpp).
void fx_greldon2_high_sky(int32_t slot);
void fx_greldon2_mask(int32_t slot);
void fx_greldon2_sky_sheets(int32_t slot);
void fx_greldon2_line_spawner(int32_t slot);
void fx_greldon2_low_sky(int32_t slot);
void fx_greldon2_horizon(int32_t slot);
void fx_greldon2_orb_spawner(int32_t slot);
void fx_greldon2_flash(int32_t slot);
void fx_greldon2_ray_spawner(int32_t slot);
void fx_greldon2_beam(int32_t slot);
void fx_greldon2_burst_spawner(int32_t slot);
void fx_greldon2_high_flash(int32_t slot);
void fx_greldon2_fall_spawner(int32_t slot);
void fx_greldon2_high_ray_spawner(int32_t slot);
// The screen packets of the sky, laid out over the battle view (the entry's resets).
void fx_greldon2_reset_packets(void);
// A quarter of the height with its sign: the falling rocks' and enemies' slant.
int32_t fx_greldon2_slant(int32_t y);
// The sky sheets' set-up words, as the timeline gives them.
struct greldon2_sheets_data {
    int16_t position[3];
    int16_t pad;
    int16_t angles[3];
    int16_t pad2[3];
    int16_t scale;
};
