// The background layer and palette opcodes' own state: the store of 64 saved palettes of
// 16 colours in the field's 15-bit form, copied from and back into the palette image.
#pragma once

#include <cstdint>

constexpr int32_t PALETTE_STORE_SLOTS = 64;
constexpr int32_t PALETTE_STORE_COLOURS = 16;
extern uint16_t event_palette_store[PALETTE_STORE_SLOTS][PALETTE_STORE_COLOURS];

// Every map start empties the store.
void event_palette_store_clear(void);

// The two colour operations of the palette opcodes on one 15-bit colour.
// Adds signed amounts to the channels, each kept within 0..31; a colour that the add
// turns to 0 stays drawn as black (0x8000).
uint16_t palette_colour_add(uint16_t colour, int8_t red, int8_t green, int8_t blue);
// Scales the channels by multipliers in 64ths; 0 stays transparent and the caller skips
// it, any other result of 0 is drawn black.
uint16_t palette_colour_multiply(uint16_t colour, uint8_t red, uint8_t green, uint8_t blue);
