// The field's button word: the controller read once a frame, latched for the frame, and
// stored with its changes in both copies of the request's controller masks.
#include "field/field_parts.h"

#include "graphics/directx.h"
#include "input/pad.h"

uint16_t field_pad_word;
uint16_t field_latched_buttons;

namespace {

// The buttons the field reads, in the pad_bits layout; three latch only when newly
// pressed.
constexpr uint16_t HELD_BUTTONS[] = {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0080,
                                     0x0040, 0x0020, 0x0010, 0x0008, 0x0004};
constexpr uint16_t PRESSED_BUTTONS[] = {0x0100, 0x0002, 0x0001};

void store_masks(uint32_t *masks, uint32_t word) {
    masks[PAD_PREVIOUS] = masks[PAD_HELD];
    masks[PAD_HELD] = word;
    uint32_t changed = masks[PAD_HELD] ^ masks[PAD_PREVIOUS];
    masks[PAD_PRESSED] = changed & masks[PAD_HELD];
    masks[PAD_RELEASED] = changed & ~masks[PAD_HELD];
}

} // namespace

int field_button_held(uint32_t mask) {
    return pad_held(mask) != 0;
}

int field_button_pressed(uint32_t mask) {
    return pad_pressed(mask) != 0;
}

void latch_field_buttons(void) {
    pad_update(app_get());
    for (uint16_t mask : HELD_BUTTONS)
        if (field_button_held(mask)) field_latched_buttons |= mask;
    for (uint16_t mask : PRESSED_BUTTONS)
        if (field_button_pressed(mask)) field_latched_buttons |= mask;
}

uint16_t decode_field_pad(void) {
    latch_field_buttons();
    field_pad_word = field_latched_buttons;
    store_masks(field_request.pad_field, field_pad_word);
    store_masks(field_request.pad_window, field_pad_word);
    return field_pad_word;
}

void field_end_frame_reset(void) {
    field_latched_buttons = 0;
}
