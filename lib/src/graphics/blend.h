// The Direct3D back end's blend-mode lookup (driver slot 22) over the candidate
// descriptions of each blend mode.
#pragma once

#include <cstdint>

struct app_record;
struct blend_desc;

// The first candidate of the mode that the hardware device supports; null when none
// does or the mode has no candidates.
blend_desc *d3d_get_blend_desc(int mode, app_record *app);
