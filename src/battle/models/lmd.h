// Raw LMD parts (a vertex block and four polygon groups addressing a console texture
// page) made into polygon data with their texture coordinates kept as stored, as the
// small models of the battle data folder are.
#pragma once

#include <cstdint>

struct polygon_data;

// Null, with an error line naming `name`, for a part that is short, empty or refers past
// its vertex block.
polygon_data *lmd_to_polygon_raw(const uint8_t *data, int32_t size, const char *name);
