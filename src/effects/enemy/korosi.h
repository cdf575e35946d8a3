// special/korosi (enemy attack 120, reached by its preload row only): a death blow on the
// first target alone. Three slashes cut across it, turned once toward the camera, then a
// dark burst; the target is hit at 35.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *korosi_set;
// The turn of the slashes' plane toward the camera's eye, taken at the first slash of a use.
extern psx_matrix korosi_facing;
void load_fx_korosi(void);
int32_t start_fx_korosi(uint16_t targets, int32_t actor);
