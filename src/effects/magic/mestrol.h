// magic/mestrol: in front of each target in turn, one frame apart, a model turns once about
// the line of the target's facing while it swells up, then, drawn through the second copy
// of its file, fades out while it sinks back into the target; the hit comes at frame 20.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *mestrol_handle;
void load_fx_mestrol(void);
int32_t start_fx_mestrol(uint16_t targets, int32_t actor);
