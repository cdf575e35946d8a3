// MAGIC/BIO: at every target at once four bubbles rise from the ground and eight puffs
// burst about its hit joint; each target is struck at its frame 15.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *bio_set;
void load_fx_bio(void);
int32_t start_fx_bio(uint16_t targets, int32_t actor);
