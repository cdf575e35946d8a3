// The background's tile map (section 5 of the field file): the tile buffers and their
// parse.
#pragma once

#include <cstdint>

// Frees the tile buffers of the last parse (nothing when none are held).
void tile_buffers_free(void);
// Parses a tile-map section into the tile buffers: 1, or 0 when the section is bad.
int parse_tile_map(const uint8_t *section, uint32_t size);
