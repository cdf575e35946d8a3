// special/korosi (enemy attack 120, reached by its preload row only): a death blow on the
// first target alone. Three slashes cut across it, turned once toward the camera, then a
// dark burst; the target is hit at 35.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *korosi_set;
void load_fx_korosi(void);
int32_t start_fx_korosi(uint16_t targets, int32_t actor);
