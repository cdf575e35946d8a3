// The background's tile map. The buffers and the parse come with the background build;
// until then a parse keeps nothing and succeeds.
#include "field/bg_tiles.h"

void tile_buffers_free(void) {}

int parse_tile_map(const uint8_t *section, uint32_t size) {
    return 1;
}
