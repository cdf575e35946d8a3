// SUMMON/VORNE, summon 8: thunder, ice and fire. Ten branching bolts fall from high above
// and their segments fly together into a dome of ice, which closes, stands and bursts; fire
// converges on the targets, a core and flames rise and fireballs hop away trailing
// explosions; at the blast point 5000 units toward the caster's side two bomb shells and a
// shock ring spin up, rays stand round them, the creature appears over a scorch mark, a
// ground wave runs through a picture of the stage floor lifting every enemy, the camera
// shakes and every target is struck at frame 305. The stage colour turns yellow, blue, red
// and black between the acts.
//
// The timeline, the stage colour, the flickers, streaks, burst, fire, glints, fireballs and
// their trail, the bombs, rays, scorch and shake (vorne.cpp); the dome, the bolts and the
// ground wave (vorne_dome.cpp).
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

void load_fx_vorne(void);
int32_t start_fx_vorne(uint16_t targets, int32_t actor);

constexpr int32_t VORNE_NODES = 150, VORNE_BOLTS = 10, VORNE_TRAIL = 160;
constexpr int32_t VORNE_TRIANGLES = 280, VORNE_BOLT_CELLS = 32;
constexpr int32_t VORNE_WAVE_RINGS = 32, VORNE_WAVE_SEGMENTS = 16;
// The blast point's distance toward the caster's side, along the effect's z.
constexpr int16_t VORNE_BLAST_Z = -5000;

// A root's parent word. Not 0: node 0 is the first bolt's root and its child's segment is
// drawn like every other.
constexpr uint8_t VORNE_NO_PARENT = 0xff;

// A node of the bolt tree, in creation order over every bolt of the play.
struct vorne_bolt_node {
    uint8_t parent; // VORNE_NO_PARENT for a bolt's root
    uint8_t cell;   // low four bits the texture cell; bit 4 the tip of a growing bolt
    uint8_t bolt;
    uint8_t spark; // 0 none; bit 7 the node throws sparks
    int16_t radius, width;
    int16_t angle1, angle2;
    int16_t x, y, z;
    int16_t pad;
};

// The random walk behind the wiggle of a bolt's root.
struct vorne_bolt_record {
    int16_t r[6];
};

struct vorne_trail_entry {
    int16_t active, age;
    int16_t x, y, z, pad;
};

struct vorne_table_entry {
    int16_t x, y, z, pad;
};

struct vorne_state {
    render_object *set;
    psx_svector angles;
    psx_matrix effect;
    psx_matrix view_effect; // camera x effect, every timeline call
    uint16_t targets;
    int32_t bomb_scale;
    vorne_trail_entry trail[VORNE_TRAIL];
    int32_t trail_next;
    int32_t node_count, bolt_count;
    int16_t spawn_angle;
    int32_t layer; // the ground picture's render layer, -1 none
    // The bomb shells' turns, which a play leaves to the next.
    psx_matrix bombs[3];
    vorne_bolt_node nodes[VORNE_NODES];
    vorne_bolt_record bolts[VORNE_BOLTS];
    // The triangle tables; from frame 260 the ground grid takes their place.
    vorne_table_entry normal[VORNE_TRIANGLES], start[VORNE_TRIANGLES], end[VORNE_TRIANGLES];
    uint16_t uv[VORNE_TRIANGLES][3];
    psx_svector grid[VORNE_WAVE_RINGS + 1][VORNE_WAVE_SEGMENTS];
};
extern vorne_state vorne;

// The rows of the file set.
enum : int32_t {
    VORNE_ROW_BOMB = 0,
    VORNE_ROW_FIRE = 1,
    VORNE_ROW_FLAME = 2,
    VORNE_ROW_FLASH = 3,
    VORNE_ROW_LINE = 4,
    VORNE_ROW_RAY = 5,
    VORNE_ROW_SONIC = 6,
    VORNE_ROW_EXPLOSION = 7,
    VORNE_ROW_SPARK = 23,
    VORNE_ROW_DOME_TRIANGLES = 24,
    VORNE_ROW_DOME_QUADS = 26,
    VORNE_ROW_BOLT = 28,
    VORNE_ROW_FLYING = 29,
};

// The explosion animation: the row of age 0-15.
extern const int32_t VORNE_EXPLOSION_ROWS[16];

// vorne.cpp
// The point (of the effect's frame) through view x effect, pushed along the ray from the
// eye by push (negative: toward the eye), turned to the screen and scaled; made current.
psx_matrix *fx_vorne_point_matrix(const int16_t *point, int16_t scale, int32_t push);
// The module's ease: passes of a quarter sine blended with the straight line (the
// camera's common form).
int32_t fx_vorne_ease(int32_t v, int32_t k);
void fx_vorne_clear_trail(void);
void fx_vorne_add_trail(const int16_t *point);

// vorne_dome.cpp
// The working dome back to its first copy (every start).
void fx_vorne_reset_dome(void);
void fx_vorne_bolt_spawner(int32_t slot);
void fx_vorne_lightning(int32_t slot);
void fx_vorne_dome_normals(int32_t slot);
void fx_vorne_ice_dome(int32_t slot);
void fx_vorne_converge(int32_t slot);
void fx_vorne_ground_wave(int32_t slot);
void fx_vorne_start_lift(int16_t actor, int16_t argument);
// The node's parent, -1 for a root.
int32_t fx_vorne_node_parent(int32_t node);
// The node's point as drawn (its wiggle added).
psx_svector fx_vorne_displayed_point(const vorne_bolt_node &n);
// The bolt texture cell of cell flags f: four u, v pairs.
const uint8_t *fx_vorne_bolt_cell(int32_t f);
// The height the ground wave gives at the distance from the blast point.
int32_t fx_vorne_wave_height(int32_t distance);
