// Afterimage trails: a head task follows an actor's bone and leaves a segment task every
// frame; consecutive segments are drawn as semi-transparent gouraud quads that fade to
// black and narrow toward their B edge.
#pragma once

#include <cstdint>

// colour: 24-bit 0x00BBGGRR with the mode in the top byte (0: also in-between segments).
// The head lives lifetime frames; a segment loses colour / divisor a frame.
void start_trail_effect(int32_t actor, int32_t bone, int16_t offset, uint32_t colour,
                        int32_t divisor, int16_t lifetime);
// Each 8-bit channel divided by d, truncating.
uint32_t divide_colour(uint32_t colour, int32_t d);
