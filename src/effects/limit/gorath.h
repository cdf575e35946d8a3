// limit2/gorath: a block of the battle floor rises under the targets, carrying whoever
// stands on it, while the stage goes dark; two glints flash over it, its near end slides
// out, five flying shapes leave it trailing smoke, and it breaks into its faces, which fly
// up spinning and fade while the actors sink back. The targets are struck twice and the
// camera flies a scripted path throughout. The block is a mesh of the module's own,
// textured with two pictures of the floor taken when the effect starts.
//
// The second entry joins a running effect: when its mask is the acting actor alone the
// slide, the flyers, the second strike and the closing restore are left out.
#pragma once

#include <cstdint>

#include "effects/frame/mesh.h"
#include "graphics/psx.h"

struct render_object;

extern render_object *gorath_handle;
void load_fx_gorath(void);
int32_t start_fx_gorath(uint16_t targets, int32_t actor);
int32_t start_fx_gorath_2(uint16_t targets, int32_t actor);
void begin_fx_gorath(uint16_t targets, int32_t actor);
void begin_fx_gorath_2(uint16_t targets, int32_t actor);

// The module's event bits.
enum : uint32_t {
    GORATH_RISEN = 0x40, // the block has stood for a while
    GORATH_DONE = 0x80,  // the effect has ended
    GORATH_GROUND_ENDED = 0x10000000,
    GORATH_ALONE = 0x20000000,    // joined with the actor's own bit only
    GORATH_RELEASE = 0x80000000u, // the hold task may end
};
extern uint32_t gorath_flags;
extern int32_t gorath_layers[2];
extern int32_t gorath_flip;
extern psx_matrix gorath_matrix;

// The ground block: 309 vertices, 440 flat textured triangles, 81 quads; its working copy
// and the shape after the slide.
constexpr int32_t GORATH_VERTICES = 309, GORATH_TRIANGLES = 440, GORATH_QUADS = 81;
constexpr int32_t GORATH_FACES = GORATH_TRIANGLES + GORATH_QUADS;
constexpr int32_t GORATH_BLOCK_BYTES = 11152;
const mesh_blob *gorath_block_mesh(void);
const psx_svector *gorath_slid_vertices(void);

// The face grid over the block and the probe of the lift: the highest up-facing face over
// or under the local point (x, z taken from the block's centre); 0 when there is none,
// else the face's first vertex, its unit normal and its average height.
void gorath_build_grid(void);
struct gorath_probe {
    psx_svector first;
    psx_vector normal;
    int32_t height;
};
int32_t gorath_probe_floor(const psx_svector *point, gorath_probe *out);
// How far the lift raises an actor standing at the point (its saved height) at lift k;
// 0 when no up-facing face lies over or under it.
int32_t gorath_lift_height(const psx_svector *point, int32_t k, int32_t *out);

// The flyers (one step of one flyer, for tests) and the camera, in the second file.
struct gorath_flyer {
    uint32_t flags;
    psx_svector position, previous;
    psx_vector direction;
    psx_svector target;
    psx_vector to_target;
    int32_t turn_limit, turn_used, angle, speed, step, distance, arrival;
    psx_vector axis;
    psx_matrix orientation;
};
enum : uint32_t {
    GORATH_FLYER_LIMITED = 0x04000000,
    GORATH_FLYER_TURNED = 0x40000000,
    GORATH_FLYER_ARRIVED = 0x80000000u,
};
extern gorath_flyer gorath_flyers[8];
extern int32_t gorath_flyer_count;
void gorath_steer_flyer(gorath_flyer *f);
void gorath_reset_launches(void);
void gorath_clear_flyers(void);
void gorath_start_camera(int16_t actor);
void fx_gorath_twin_flash(int32_t slot);
void fx_gorath_launcher(int32_t slot);
