// Translation tables through the format's own pixel-to-colour conversions.
#include "graphics/sw/trans.h"

#include "graphics/pixfmt.h"
#include "mem/mem.h"

// Builds lookup tables that are indexed by a raw pixel value and return the scaled or doubled
// colour in the same pixel format. The public functions supply a rule for the channels, and build
// unpacks, changes and repacks every pixel value of the given width. A table belongs to the caller
// and goes back through trans_table_free; null means refused arguments or a failed allocation.
static const char SRC[] = "lib/src/graphics/sw/trans";

namespace {

// A table of 2^bits entries; pixel widths beyond 24 bits are refused.
uint32_t *table_alloc(int32_t bits) {
    if (bits < 1 || bits > 24) return nullptr;
    return static_cast<uint32_t *>(mem_malloc(int32_t(sizeof(uint32_t)) << bits, SRC, __LINE__));
}

uint32_t doubled(uint32_t c, bool wrap) {
    // 127 doubles to 254, while 128 would give 256 and spill into the neighbouring channel when
    // packed.
    if (c >= 128) return wrap ? 0 : 255;
    return 2 * c;
}

template <typename F> uint32_t *build(int32_t bits, const pixel_format *format, F channel_map) {
    if (!format) return nullptr;
    uint32_t *t = table_alloc(bits);
    if (!t) return nullptr;
    const uint32_t n = 1u << bits;
    for (uint32_t p = 0; p < n; p++) {
        uint32_t c = pixfmt_unpack(p, format);
        uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        channel_map(&a, &r, &g, &b);
        t[p] = pixfmt_pack(a << 24 | r << 16 | g << 8 | b, format);
    }
    return t;
}

} // namespace

uint32_t *trans_table_scaled(float factor, int32_t bits, const pixel_format *format) {
    // The negated test also refuses NaN. Results are truncated: 255 at factor 0.5 becomes 127.
    if (!(factor >= 0.0f && factor < 1.0f)) return nullptr;
    const bool alpha = format && format->alpha_bits > 0;
    return build(bits, format, [factor, alpha](uint32_t *a, uint32_t *r, uint32_t *g, uint32_t *b) {
        *r = uint32_t(float(*r) * factor);
        *g = uint32_t(float(*g) * factor);
        *b = uint32_t(float(*b) * factor);
        *a = alpha ? uint32_t(float(*a) * factor) : 255;
    });
}

static uint32_t *double_table(int32_t bits, const pixel_format *format, bool wrap) {
    const bool alpha = format && format->alpha_bits > 0;
    return build(bits, format, [alpha, wrap](uint32_t *a, uint32_t *r, uint32_t *g, uint32_t *b) {
        *r = doubled(*r, wrap);
        *g = doubled(*g, wrap);
        *b = doubled(*b, wrap);
        // Alpha saturates even when the colours wrap: 200 becomes 255 here but 0 in red.
        if (alpha) *a = doubled(*a, false);
    });
}

uint32_t *trans_table_double(int32_t bits, const pixel_format *format) {
    return double_table(bits, format, false);
}

uint32_t *trans_table_double_wrap(int32_t bits, const pixel_format *format) {
    return double_table(bits, format, true);
}

void trans_table_free(uint32_t *table) {
    if (table) mem_free(table, SRC, __LINE__);
}
