// Pixel translation tables: for every n-bit pixel value of a format, the pixel of the
// same format whose channels are the original's scaled, doubled (saturating) or doubled
// (wrapping to 0). Tables are 2^n 32-bit entries from tracked memory, freed with
// trans_table_free; null when the arguments are refused or memory runs out.
#pragma once

#include <cstdint>

struct pixel_format;

// Null unless 0 <= factor < 1.
uint32_t *trans_table_scaled(float factor, int32_t bits, const pixel_format *format);
uint32_t *trans_table_double(int32_t bits, const pixel_format *format);
uint32_t *trans_table_double_wrap(int32_t bits, const pixel_format *format);
void trans_table_free(uint32_t *table);
