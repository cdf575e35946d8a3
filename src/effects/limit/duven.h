// LIMIT3/DUVEN: three flat shock waves spread from the acting actor while, a little in
// front of it, an explosion grows into a dome, bursts up into a column by reshaping its
// own vertices in four steps, stretches and narrows away; the stage greys out and the
// screen flashes white, red and white again; every target is struck at frame 155.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct host_d3d_lvertex;
struct polygon_vector;
struct render_object;

constexpr int32_t DUVEN_SHAPE_VERTICES = 122;

extern render_object *duven_handle;
// 0-4: the blast's shape is low + (high - low) x step / 4.
extern int32_t duven_morph_step;
extern int32_t duven_blast_scale[3];
extern int16_t duven_flash_red, duven_flash_level;
// The dome and the column, by the model's source vertex.
const psx_svector *duven_shape_low(void);
const psx_svector *duven_shape_high(void);

// The morph's vertex routine: the vertex of that source index at the current step.
void duven_morph_vertex(int32_t source, polygon_vector *normal, host_d3d_lvertex *vertex);

void load_fx_duven(void);
int32_t start_fx_duven(uint16_t targets, int32_t actor);
void begin_fx_duven(uint16_t targets, int32_t actor);
