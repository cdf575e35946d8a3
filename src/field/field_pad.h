// The field's pad word and latched buttons.
#pragma once

#include <cstdint>

#include "field/field.h"

// This frame's buttons in the pad_bits layout.
extern uint16_t field_pad_word;
// Buttons latched for one frame (cleared at the end of every frame and at a fresh start).
extern uint16_t field_latched_buttons;

void decode_field_pad(void);
void field_end_frame_reset(void);
