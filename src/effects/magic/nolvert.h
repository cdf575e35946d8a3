// magic/nolvert: the shattering shield of magic 22: for each target in turn, three frames
// apart, a flash blinks in front of it with a white screen flash, and a pale blue half
// shell from the module's own mesh breaks into its triangles, which light up from the
// front centre outward, fly back through the target while turning and fade to black.
#pragma once

#include <cstdint>

#include "effects/magic/rocks.h"

struct mesh_blob;
struct render_object;

constexpr int32_t NOLVERT_FACES = 64;
constexpr int32_t NOLVERT_VERTICES = 41;
// One shell's fragments a target: room for every battle actor.
constexpr int32_t NOLVERT_SLOTS = 10;

extern render_object *nolvert_handle;
extern int32_t nolvert_slot;
extern rock_fragment nolvert_fragments[NOLVERT_SLOTS][NOLVERT_FACES];
// The fade of a fragment by its age, in 4096ths toward black.
extern const int16_t NOLVERT_FADE[19];

void load_fx_nolvert(void);
int32_t start_fx_nolvert(uint16_t targets, int32_t actor);

// The half shell of radius 500 opening toward +z: 64 shaded triangles. Built on first use.
const mesh_blob *nolvert_mesh(void);
