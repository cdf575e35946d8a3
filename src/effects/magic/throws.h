// The machinery of the thrown-weapon modules (item/wp_*): each holds one family of weapon
// models, twice (the model as drawn, then an additive copy it fades out as), and one entry
// a weapon. Every entry goes through one starter: a one-frame aim task takes the first
// target's and the thrower's hit joints, then the timeline of the weapon's motion style
// launches the flying model, reports the hit at the style's frame and ends at frame 30.
// Only the first target is aimed at and struck (the coin spray aside).
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

// How a flying model is turned.
enum throw_orient : uint8_t {
    THROW_TUMBLE,     // spins about x and z, never turned toward the throw
    THROW_ALIGNED,    // its -z axis along the throw, after its own local turn
    THROW_ALONG_PATH, // its -z axis along the way it moved since the last frame
};
// Its local turn before it is aligned.
enum throw_local : uint8_t {
    THROW_LOCAL_NONE,
    THROW_LOCAL_Y,       // (0, spin a, 0), x then y then z
    THROW_LOCAL_Y_FLAT,  // (0, spin a, -1024), y then x then z
    THROW_LOCAL_X_FIRST, // (spin a, 0, 0), y then x then z
};
// How it moves and rises.
enum throw_motion : uint8_t {
    THROW_FLIES,      // by its velocity every frame
    THROW_STOPS,      // only while its frame is below the flight frames
    THROW_BOOMERANG,  // out for 12 frames, back for 12
    THROW_GLIDE_RISE, // an arc to its frame 11, then a straight climb
    THROW_STUCK_LOB,  // an arc frozen with the weapon from frame 10
    THROW_SPIN_RISE,  // flies on and climbs ever faster from frame 5
};
// Which timeline a style runs.
enum throw_timeline : uint8_t {
    THROW_SINGLE,
    THROW_VOLLEY,
    THROW_COINS,
    THROW_PIERCE,
};

struct throw_style {
    throw_timeline timeline;
    int16_t flight_frames;
    throw_motion motion;
    throw_orient orient;
    throw_local local;
    int16_t arc_phase, arc_step, arc_height; // arc_height 0: no arc
    int16_t rearc_after;                     // the frame after whose update the arc restarts
    uint8_t tumble;                          // spins drawn at random for each throw
    int16_t spin_step;                       // spin a's step otherwise
    int16_t offset;                          // along the model's own +z
    int16_t hit_frame, sound;                // sound 0: none
    int16_t fade_from;                       // -1: no fade
    uint8_t fade_copy;                       // 1: the additive copy from fade_from
    int16_t fade_step;
    int16_t last_frame;
};

// One module's state: what its entries write and its aim task reads (a second throw of
// the same module re-aims the first one's tasks).
struct throw_module {
    const char *folder = nullptr;
    int32_t models = 0; // N: row v + N is the additive copy of model v
    const throw_style *styles = nullptr;
    int32_t style_count = 0;
    // The module's own part of the aim (its trails) and its own timelines of the volley,
    // coin and pierce styles: set in the modules' initialisers (wp_ze, wp_ur).
    void (*aim_extra)(throw_module *) = nullptr;
    task_routine timelines[4] = {};
    render_object *handle = nullptr;
    int32_t variant = 0, style = 0;
    uint16_t mask = 0;
    int32_t first = 0, actor = 0;
    psx_svector target{}, from{};      // T and A: the first target's and the thrower's hit joints
    psx_vector forward{}, direction{}; // F and D
    psx_svector previous{};            // P: the last drawn point of a model turned along its path
};

// The flying model's task record, as every style's launch writes it.
struct throw_flight {
    psx_svector position; // pad: the module's number
    int16_t arc_phase;    // or the rise speed
    int16_t vx, vy, vz;
    int16_t arc_step;
    int16_t spin_a, spin_a_step, spin_b, spin_b_step;
    int16_t life;
};
static_assert(sizeof(throw_flight) == 28);

void throw_load(throw_module *m);
// The entry's work: the variant and its style, then the starter (draw list, loader, the
// module's state, the aim task); the aim task's slot, or -1.
int32_t throw_start(throw_module *m, int32_t variant, int32_t style, uint16_t targets,
                    int32_t actor);

// The pieces the volley, the coins and the pierce build on: the module of a number that
// the module's tasks keep (the timeline's first word, a flying model's position pad).
throw_module *throw_module_at(int32_t number);
void throw_launch_direction(throw_module *m, int32_t *length);
// The flying model's drawing under the style's turn, offset and row, by the task's frame.
void throw_draw(throw_module *m, const throw_flight &f, int32_t frame, const psx_matrix &turn,
                int32_t offset, int32_t row, int32_t fade);
// The turn of a local rotation that points the model's -z axis along a unit direction.
void throw_align(const psx_vector &direction, psx_matrix *local);
int32_t throw_mul12(int32_t a, int32_t b);
// The timeline's hit: the first target struck and the style's sound at the target's pan.
void throw_hit(throw_module *m, int32_t sound);
// A sound at the target's pan (0: none).
void throw_hit_sound(throw_module *m, int32_t sound);
