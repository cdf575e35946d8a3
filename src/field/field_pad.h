// The field's pad word and latched buttons.
#pragma once

#include <cstdint>

#include "field/field.h"

// This frame's buttons in the pad_bits layout.
extern uint16_t field_pad_word;
// Buttons latched for one frame (cleared at the end of every frame and at a fresh start).
extern uint16_t field_latched_buttons;

// 1 while a button of the mask is held / was newly pressed this frame.
int field_button_held(uint32_t mask);
int field_button_pressed(uint32_t mask);
// Reads the controller and latches this frame's buttons.
void latch_field_buttons(void);
// The frame's field_pad_word, also stored with its changes in both copies of the
// request's controller masks.
uint16_t decode_field_pad(void);
void field_end_frame_reset(void);
