// The background's layers: the image (section 3), the tile map it is cut by (section 5)
// and the four layers built from them or read prebuilt from section 8.
#pragma once

#include <cstdint>

#include "field/field.h"

void bg_free_layers(void);
int parse_bg_image(void);
int load_prebuilt_background(void);
int build_background(void);
