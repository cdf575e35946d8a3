// magic/seald (magic 53): a seal assembles out of flying triangles at the first target,
// turns into a model, the screen flashes and a ring spins; only the first target of the
// mask is struck, at frame 32. The seal's disc is a mesh of the module's own. Reached
// only by its preload.
#pragma once

#include <cstddef>
#include <cstdint>

struct render_object;

extern render_object *seald_handle;
void load_fx_seald(void);
int32_t start_fx_seald(uint16_t targets, int32_t actor);

// The disc as the module carries it (read by the tests, which hold it to its generator).
const uint8_t *seald_mesh_bytes(size_t *size);
