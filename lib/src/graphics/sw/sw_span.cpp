// The span family as one template: each member fixes its colour source, depth use,
// colour key and blend at compile time so that no test stays in the pixel loop. The busy
// members go several pixels a step (gouraud colours by the channel tables' own arithmetic,
// texture rows by their texel step, keyed texels without branches), each leaving the very
// pixels that visiting them one by one leaves.
#include "graphics/sw/sw_span.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_init.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "graphics/sw/sw_triangle.h"
#include "graphics/sw/sw_vertex.h"

namespace {

enum color_source { FLAT, GOURAUD, GOURAUD_LINE, PALETTE, DIRECT, PALETTE_DX };
enum blend_kind { OPAQUE, AVERAGE, ADDITIVE };

// A flat or gouraud line that is tested or blended is worked in chunks: its colours are made
// first, then merged with the frame and the depth buffer in a loop without branches.
constexpr int32_t CHUNK = 64;

// The texel fetches and the depth lanes are inlined into the pixel loops that use them,
// whatever the optimiser's own weighing: the sanitizer build would otherwise call a fetch
// a pixel, and keep the lanes in checked stack memory.
#define FETCH_INLINE __attribute__((always_inline))
// The same for the wide registers' helpers, which only the wide routines call.
#define WIDE_INLINE __attribute__((target("avx2"), always_inline)) inline

#if defined(__x86_64__)
// Where the processor has them, 32-byte registers make sixteen pixels at a time.
const bool WIDE_REGISTERS = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// Channel values index the channel tables; excursions past 0..255 are clamped.
inline int32_t channel(uint64_t v) {
    const int32_t i = fp32_integer(v);
    return i < 0 ? 0 : i > 255 ? 255 : i;
}

inline uint16_t load16(const uint8_t *p) {
    uint16_t v;
    __builtin_memcpy(&v, p, 2);
    return v;
}

// A channel table as base + (round(value x top / 255) << shift).
struct channel_form {
    uint32_t base, top, shift;
};

// What the pixels of one span read, taken from the TRIANGLE once.
struct span_inputs {
    uint32_t wm, hm;
    int32_t bw;
    const uint8_t *tex;
    const uint32_t *pal;
    const uint32_t *half, *sat;
    const int32_t *red, *green, *blue;
    const int32_t *table;
    uint64_t texels;
    bool texels_pow2;
    uint64_t dz, du, dv, dr, dg, db;
    // Whether the channel tables have their display format's form (0 not looked at yet, 1
    // yes, 2 no), and the forms.
    int32_t tables_form;
    channel_form form[3];
};

// The per-pixel values of the line being drawn.
struct span_cursor {
    uint64_t z, u, v, r, g, b;
    uint64_t line_index; // the DX path's texel of the line's first pixel
};

inline uint16_t gouraud_color(const span_inputs &in, uint64_t r, uint64_t g, uint64_t b) {
    return uint16_t(in.red[channel(r)] | in.green[channel(g)] | in.blue[channel(b)]);
}

// How many pixels from this one on (itself included, at most `cap`) keep the integer word
// of a value stepping by `d`: the word changes when the fraction word carries or borrows.
inline uint32_t integer_run(uint64_t v, uint64_t d, uint32_t cap) {
    if (d == 0) return cap;
    const uint32_t low = uint32_t(v);
    uint64_t run;
    if (int64_t(d) > 0)
        run = d >> 32 ? 1 : uint64_t((0xFFFFFFFFu - low) / uint32_t(d)) + 1;
    else
        run = (0 - d) >> 32 ? 1 : uint64_t(low / uint32_t(0 - d)) + 1;
    return run < cap ? uint32_t(run) : cap;
}

inline uint64_t magnitude(uint64_t d) {
    return int64_t(d) < 0 ? 0 - d : d;
}

// Whether a channel table is base + (round(value x top / 255) << shift) for every value
// 0..255, the form a display format's channel tables take.
bool table_form(const int32_t *table, channel_form &f) {
    f.base = uint32_t(table[0]);
    const uint32_t span = uint32_t(table[255]) - f.base;
    f.shift = span ? __builtin_ctz(span) : 0;
    f.top = span >> f.shift;
    if (f.top > 255) return false;
    for (uint32_t i = 0; i < 256; i++)
        if (uint32_t(table[i]) != f.base + ((i * f.top + 127) / 255 << f.shift)) return false;
    return true;
}

// The last tables looked at, with their contents then: comparing those again costs far
// less than working the form out.
struct known_tables {
    const int32_t *table[3];
    int32_t copy[3][256];
    channel_form form[3];
    bool ok;
};
thread_local known_tables known = {};

bool tables_have_form(span_inputs &in) {
    if (!in.tables_form) {
        const int32_t *table[3] = {in.red, in.green, in.blue};
        bool same = true;
        for (int ch = 0; ch < 3 && same; ch++)
            same = known.table[ch] == table[ch] &&
                   !memcmp(known.copy[ch], table[ch], sizeof known.copy[ch]);
        if (!same) {
            known.ok = true;
            for (int ch = 0; ch < 3; ch++) {
                known.table[ch] = table[ch];
                memcpy(known.copy[ch], table[ch], sizeof known.copy[ch]);
                known.ok = known.ok && table_form(table[ch], known.form[ch]);
            }
        }
        for (int ch = 0; ch < 3; ch++)
            in.form[ch] = known.form[ch];
        in.tables_form = known.ok ? 1 : 2;
    }
    return in.tables_form == 1;
}

#if defined(__SSE2__)
// The integer words of four 64-bit values held two by two.
FETCH_INLINE inline __m128i integer_words(__m128i a, __m128i b) {
    return _mm_unpacklo_epi64(_mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 3, 1)),
                              _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// One channel of eight pixels: its value at pixels 0..7 from here, two to a register, and
// its table's form in 16-bit lanes (only the low 16 bits of a colour are kept).
struct channel_lanes {
    static constexpr int32_t WIDTH = 8;
    __m128i v[4];
    __m128i step;
    __m128i top, base, shift;

    FETCH_INLINE channel_lanes(uint64_t value, uint64_t d, const channel_form &f) {
        for (int j = 0; j < 4; j++)
            v[j] = _mm_set_epi64x(int64_t(value + uint64_t(2 * j + 1) * d),
                                  int64_t(value + uint64_t(2 * j) * d));
        step = _mm_set1_epi64x(int64_t(8 * d));
        top = _mm_set1_epi16(int16_t(f.top));
        base = _mm_set1_epi16(int16_t(f.base));
        shift = _mm_cvtsi32_si128(int32_t(f.shift));
    }
    // The table entries of the eight pixels' clamped channel values.
    FETCH_INLINE __m128i bits() const {
        // Saturating to 16 bits keeps the clamp's outcome.
        __m128i i = _mm_packs_epi32(integer_words(v[0], v[1]), integer_words(v[2], v[3]));
        i = _mm_min_epi16(_mm_max_epi16(i, _mm_setzero_si128()), _mm_set1_epi16(255));
        // (i x top + 127) / 255, exact below 65,536 as (y x 0x8081) >> 23.
        const __m128i y = _mm_add_epi16(_mm_mullo_epi16(i, top), _mm_set1_epi16(127));
        const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(y, _mm_set1_epi16(int16_t(0x8081))), 7);
        return _mm_add_epi16(base, _mm_sll_epi16(q, shift));
    }
    // The eight pixels' colour bits over `out`: over `fixed` for the first channel.
    FETCH_INLINE void put(uint16_t *out, bool first, uint16_t fixed) const {
        auto *o = reinterpret_cast<__m128i *>(out);
        const __m128i before = first ? _mm_set1_epi16(int16_t(fixed)) : _mm_loadu_si128(o);
        _mm_storeu_si128(o, _mm_or_si128(before, bits()));
    }
    FETCH_INLINE void next() {
        for (__m128i &x : v)
            x = _mm_add_epi64(x, step);
    }
};

// Gouraud colours a register's width of pixels at a time by the tables' own arithmetic, a
// channel at a time (so that each channel's lanes stay in registers), leaving out channels
// that do not change; returns the pixels done.
template <typename Lanes>
__attribute__((always_inline)) inline int32_t
colors_by_form(const span_inputs &in, const span_cursor &p, int32_t n, uint16_t *out) {
    const int32_t blocks = n / Lanes::WIDTH * Lanes::WIDTH;
    const uint64_t value[3] = {p.r, p.g, p.b}, step[3] = {in.dr, in.dg, in.db};
    const int32_t *table[3] = {in.red, in.green, in.blue};
    uint16_t fixed = 0;
    for (int ch = 0; ch < 3; ch++)
        if (!step[ch]) fixed |= uint16_t(table[ch][channel(value[ch])]);
    bool first = true;
    for (int ch = 0; ch < 3; ch++) {
        if (!step[ch]) continue;
        Lanes lanes(value[ch], step[ch], in.form[ch]);
        for (int32_t k = 0; k < blocks; k += Lanes::WIDTH) {
            lanes.put(out + k, first, fixed);
            lanes.next();
        }
        first = false;
    }
    if (first)
        for (int32_t k = 0; k < blocks; k++)
            out[k] = fixed;
    return blocks;
}

int32_t gouraud_by_form(const span_inputs &in, const span_cursor &p, int32_t n, uint16_t *out) {
    return colors_by_form<channel_lanes>(in, p, n, out);
}

#if defined(__x86_64__)

// A value's integer words at sixteen pixels from here, its words apart: the fraction words
// (offset by 2^31, so that a signed compare finds the carry) and the integer words, eight to
// a register.
struct wide_words {
    __m256i fraction[2], integer[2];
    __m256i step_fraction, step_integer;

    WIDE_INLINE wide_words(uint64_t value, uint64_t d) {
        // Four values at a time in 64-bit lanes, their words then parted: the first four
        // pixels' fraction words and the next four's to one register, their integer words to
        // another.
        const __m256i words_apart = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        const __m256i step4 = _mm256_set1_epi64x(int64_t(4 * d));
        __m256i v = _mm256_set_epi64x(int64_t(value + 3 * d), int64_t(value + 2 * d),
                                      int64_t(value + d), int64_t(value));
        for (int h = 0; h < 2; h++) {
            const __m256i a = _mm256_permutevar8x32_epi32(v, words_apart);
            v = _mm256_add_epi64(v, step4);
            const __m256i b = _mm256_permutevar8x32_epi32(v, words_apart);
            v = _mm256_add_epi64(v, step4);
            fraction[h] = _mm256_xor_si256(_mm256_permute2x128_si256(a, b, 0x20),
                                           _mm256_set1_epi32(INT32_MIN));
            integer[h] = _mm256_permute2x128_si256(a, b, 0x31);
        }
        const uint64_t step = 16 * d;
        step_fraction = _mm256_set1_epi32(int32_t(uint32_t(step)));
        step_integer = _mm256_set1_epi32(int32_t(uint32_t(step >> 32)));
    }
    WIDE_INLINE void next() {
        const __m256i carry_below = _mm256_xor_si256(step_fraction, _mm256_set1_epi32(INT32_MIN));
        for (int h = 0; h < 2; h++) {
            fraction[h] = _mm256_add_epi32(fraction[h], step_fraction);
            // All ones where the fraction word carried into the integer word.
            const __m256i carried = _mm256_cmpgt_epi32(carry_below, fraction[h]);
            integer[h] = _mm256_sub_epi32(_mm256_add_epi32(integer[h], step_integer), carried);
        }
    }
};

// One channel of sixteen pixels, with its table's form in 16-bit lanes.
struct wide_lanes : wide_words {
    static constexpr int32_t WIDTH = 16;
    __m256i top, base;
    __m128i shift;

    __attribute__((target("avx2"))) wide_lanes(uint64_t value, uint64_t d, const channel_form &f)
        : wide_words(value, d) {
        top = _mm256_set1_epi16(int16_t(f.top));
        base = _mm256_set1_epi16(int16_t(f.base));
        shift = _mm_cvtsi32_si128(int32_t(f.shift));
    }
    __attribute__((target("avx2"))) __m256i bits() const {
        // Packing works within 16-byte halves; the permute puts the pixels back in order.
        __m256i i = _mm256_permute4x64_epi64(_mm256_packs_epi32(integer[0], integer[1]),
                                             _MM_SHUFFLE(3, 1, 2, 0));
        i = _mm256_min_epi16(_mm256_max_epi16(i, _mm256_setzero_si256()), _mm256_set1_epi16(255));
        const __m256i y = _mm256_add_epi16(_mm256_mullo_epi16(i, top), _mm256_set1_epi16(127));
        const __m256i q =
            _mm256_srli_epi16(_mm256_mulhi_epu16(y, _mm256_set1_epi16(int16_t(0x8081))), 7);
        return _mm256_add_epi16(base, _mm256_sll_epi16(q, shift));
    }
    __attribute__((target("avx2"))) void put(uint16_t *out, bool first, uint16_t fixed) const {
        auto *o = reinterpret_cast<__m256i *>(out);
        const __m256i before = first ? _mm256_set1_epi16(int16_t(fixed)) : _mm256_loadu_si256(o);
        _mm256_storeu_si256(o, _mm256_or_si256(before, bits()));
    }
    // The template both register widths share is built without these registers, so the
    // lanes' members cannot be forced inline into it.
    __attribute__((target("avx2"))) void next() { wide_words::next(); }
};

__attribute__((target("avx2"))) int32_t
gouraud_by_form_wide(const span_inputs &in, const span_cursor &p, int32_t n, uint16_t *out) {
    return colors_by_form<wide_lanes>(in, p, n, out);
}
#endif
#endif

// Channel steps (summed) past which a colour changes too often for runs to pay.
constexpr uint64_t SLOW_RATE = uint64_t(1) << 29;

// Gouraud colours of n pixels. Where the channels change slowly the colour is made once for
// each run of pixels whose three integer words stay the same; steep or short lines go pixel
// by pixel.
void gouraud_colors(span_inputs &in, span_cursor &p, int32_t n, uint16_t *out) {
#if defined(__SSE2__)
    if (n >= 16 && tables_have_form(in)) {
        auto advance = [&](int32_t done) {
            p.r += uint64_t(done) * in.dr;
            p.g += uint64_t(done) * in.dg;
            p.b += uint64_t(done) * in.db;
            out += done;
            n -= done;
        };
#if defined(__x86_64__)
        if (WIDE_REGISTERS) advance(gouraud_by_form_wide(in, p, n, out));
#endif
        advance(gouraud_by_form(in, p, n, out));
    }
#endif
    const uint64_t mr = magnitude(in.dr), mg = magnitude(in.dg), mb = magnitude(in.db);
    // A few pixels (what the registers leave, or a short line) cost less one by one than
    // the divisions that find their runs.
    if (n < 16 || (mr | mg | mb) >> 32 || mr + mg + mb > SLOW_RATE) {
        uint64_t r = p.r, g = p.g, b = p.b;
        for (int32_t k = 0; k < n; k++) {
            out[k] = gouraud_color(in, r, g, b);
            r += in.dr;
            g += in.dg;
            b += in.db;
        }
        p.r = r;
        p.g = g;
        p.b = b;
        return;
    }
    const uint32_t total = uint32_t(n);
    uint32_t k = 0;
    uint32_t end_r = integer_run(p.r, in.dr, total), end_g = integer_run(p.g, in.dg, total),
             end_b = integer_run(p.b, in.db, total);
    while (k < total) {
        const uint16_t color = gouraud_color(in, p.r, p.g, p.b);
        uint32_t end = end_r < end_g ? end_r : end_g;
        end = end < end_b ? end : end_b;
        for (uint32_t i = k; i < end; i++)
            out[i] = color;
        // Stepping n times is adding n steps: 64-bit words wrap alike.
        const uint64_t steps = end - k;
        p.r += steps * in.dr;
        p.g += steps * in.dg;
        p.b += steps * in.db;
        k = end;
        if (end_r == end) end_r = k + integer_run(p.r, in.dr, total - k);
        if (end_g == end) end_g = k + integer_run(p.g, in.dg, total - k);
        if (end_b == end) end_b = k + integer_run(p.b, in.db, total - k);
    }
}

// The colours of n flat or gouraud pixels from the cursor on; the cursor moves past them.
template <int Color>
void colors(span_inputs &in, span_cursor &p, uint16_t line_color, int32_t n, uint16_t *out) {
    if (Color == GOURAUD) {
        gouraud_colors(in, p, n, out);
    } else {
        for (int32_t k = 0; k < n; k++)
            out[k] = line_color;
    }
}

// n 16-bit pixels of `source` (any alignment) over the frame, but not those of value 0.
void keyed_copy(uint16_t *c, const uint8_t *source, int32_t n) {
    int32_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 8 <= n; k += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 2 * k));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + k));
        const __m128i keyed = _mm_cmpeq_epi16(s, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(c + k),
                         _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, s)));
    }
#endif
    for (; k < n; k++) {
        const uint16_t s = load16(source + 2 * k);
        if (s) c[k] = s;
    }
}

#if defined(__x86_64__)
// The low 16 bits of sixteen 32-bit values, in order.
WIDE_INLINE __m256i low_halves_wide(__m256i a, __m256i b) {
    a = _mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16);
    b = _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16);
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), _MM_SHUFFLE(3, 1, 2, 0));
}

// The palette's pixels for sixteen indices, gathered.
WIDE_INLINE __m256i palette_pixels(const uint32_t *pal, __m128i indices) {
    const auto *base = reinterpret_cast<const int *>(pal);
    const __m256i a = _mm256_i32gather_epi32(base, _mm256_cvtepu8_epi32(indices), 4);
    const __m256i b =
        _mm256_i32gather_epi32(base, _mm256_cvtepu8_epi32(_mm_srli_si128(indices, 8)), 4);
    return low_halves_wide(a, b);
}

// As keyed_indices, sixteen at a time; returns the pixels done.
__attribute__((target("avx2"))) int32_t keyed_indices_wide(const uint32_t *pal, uint16_t *c,
                                                           const uint8_t *source, int32_t n) {
    int32_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i indices = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + k));
        if (_mm_testz_si128(indices, indices)) continue;
        auto *o = reinterpret_cast<__m256i *>(c + k);
        const __m256i keyed =
            _mm256_cmpeq_epi16(_mm256_cvtepu8_epi16(indices), _mm256_setzero_si256());
        _mm256_storeu_si256(
            o, _mm256_blendv_epi8(palette_pixels(pal, indices), _mm256_loadu_si256(o), keyed));
    }
    return k;
}

// Sixteen 16-bit values each twice, in order: unpacking doubles within 16-byte halves, and
// the half swaps put the pixels back in order.
WIDE_INLINE void doubled(__m256i v, __m256i *out) {
    const __m256i lo = _mm256_unpacklo_epi16(v, v), hi = _mm256_unpackhi_epi16(v, v);
    out[0] = _mm256_permute2x128_si256(lo, hi, 0x20);
    out[1] = _mm256_permute2x128_si256(lo, hi, 0x31);
}

// Sixteen or eight palette indices over twice as many pixels, but those of index 0 when
// the colour key is on.
__attribute__((target("avx2"))) void doubled_indices_wide(const uint32_t *pal, uint16_t *c,
                                                          const uint8_t *source, bool key,
                                                          int32_t count) {
    const __m128i indices = count == 16
                                ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(source))
                                : _mm_loadl_epi64(reinterpret_cast<const __m128i *>(source));
    if (key && _mm_testz_si128(indices, indices)) return;
    __m256i color[2], keyed[2];
    doubled(palette_pixels(pal, indices), color);
    doubled(_mm256_cmpeq_epi16(_mm256_cvtepu8_epi16(indices), _mm256_setzero_si256()), keyed);
    for (int half = 0; half < count / 8; half++) {
        auto *o = reinterpret_cast<__m256i *>(c + 16 * half);
        _mm256_storeu_si256(
            o, key ? _mm256_blendv_epi8(color[half], _mm256_loadu_si256(o), keyed[half])
                   : color[half]);
    }
}
#endif

// n palette indices over the frame, but not those of index 0: eight at a time, eight keyed
// texels are passed over at once and eight others written without a test.
void keyed_indices(const uint32_t *pal, uint16_t *c, const uint8_t *source, int32_t n) {
    int32_t k = 0;
#if defined(__x86_64__)
    if (WIDE_REGISTERS) k = keyed_indices_wide(pal, c, source, n);
#endif
    for (; k + 8 <= n; k += 8) {
        uint64_t eight;
        memcpy(&eight, source + k, 8);
        if (!eight) continue;
        // A byte of 0 among the eight sets its top bit here.
        const uint64_t low = 0x0101010101010101ull, high = 0x8080808080808080ull;
        if (!((eight - low) & ~eight & high)) {
            for (int32_t i = 0; i < 8; i++)
                c[k + i] = uint16_t(pal[source[k + i]]);
            continue;
        }
        for (int32_t i = 0; i < 8; i++) {
            const uint8_t index = source[k + i];
            c[k + i] = index ? uint16_t(pal[index]) : c[k + i];
        }
    }
    for (; k < n; k++) {
        const uint8_t index = source[k];
        if (index) c[k] = uint16_t(pal[index]);
    }
}

#if defined(__SSE2__)
// The depths of eight pixels from here on: each one's integer word of z, to 16 bits.
struct depth_lanes {
    __m128i v[4];
    __m128i step;
    FETCH_INLINE depth_lanes(uint64_t z, uint64_t dz) {
        for (int j = 0; j < 4; j++)
            v[j] = _mm_set_epi64x(int64_t(z + uint64_t(2 * j + 1) * dz),
                                  int64_t(z + uint64_t(2 * j) * dz));
        step = _mm_set1_epi64x(int64_t(8 * dz));
    }
    FETCH_INLINE __m128i depths() const {
        const __m128i a = integer_words(v[0], v[1]), b = integer_words(v[2], v[3]);
        // Sign-extending the low halves lets the saturating pack keep them as they are.
        return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                               _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
    }
    FETCH_INLINE void next() {
        for (__m128i &x : v)
            x = _mm_add_epi64(x, step);
    }
};

// Eight opaque pixels over the frame where `drawn` is set and the stored depth is not
// nearer, their depths stored with them.
FETCH_INLINE inline void depth_merge8(uint16_t *c, uint16_t *d, __m128i color, __m128i drawn,
                                      __m128i depth) {
    auto *cp = reinterpret_cast<__m128i *>(c);
    auto *dp = reinterpret_cast<__m128i *>(d);
    const __m128i stored = _mm_loadu_si128(dp);
    // d >= depth, unsigned: the saturating difference depth - d is 0.
    const __m128i pass =
        _mm_and_si128(drawn, _mm_cmpeq_epi16(_mm_subs_epu16(depth, stored), _mm_setzero_si128()));
    _mm_storeu_si128(
        cp, _mm_or_si128(_mm_and_si128(pass, color), _mm_andnot_si128(pass, _mm_loadu_si128(cp))));
    _mm_storeu_si128(dp, _mm_or_si128(_mm_and_si128(pass, depth), _mm_andnot_si128(pass, stored)));
}
#endif

#if defined(__x86_64__)
// Sixteen opaque pixels over the frame where `drawn` is set and the stored depth is not
// nearer, their depths stored with them.
WIDE_INLINE void depth_merge16(uint16_t *c, uint16_t *d, __m256i color, __m256i drawn,
                               __m256i depth) {
    auto *cp = reinterpret_cast<__m256i *>(c);
    auto *dp = reinterpret_cast<__m256i *>(d);
    const __m256i stored = _mm256_loadu_si256(dp);
    // d >= depth, unsigned: the saturating difference depth - d is 0.
    const __m256i pass = _mm256_and_si256(
        drawn, _mm256_cmpeq_epi16(_mm256_subs_epu16(depth, stored), _mm256_setzero_si256()));
    _mm256_storeu_si256(cp, _mm256_blendv_epi8(_mm256_loadu_si256(cp), color, pass));
    _mm256_storeu_si256(dp, _mm256_blendv_epi8(stored, depth, pass));
}

// Opaque colours over the depth buffer, sixteen at a time; returns the pixels done.
__attribute__((target("avx2"))) int32_t depth_merge_wide(const span_inputs &in, uint64_t zv,
                                                         uint16_t *c, uint16_t *d, int32_t n,
                                                         const uint16_t *color) {
    wide_words z(zv, in.dz);
    int32_t k = 0;
    for (; k + 16 <= n; k += 16, z.next())
        depth_merge16(c + k, d + k,
                      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(color + k)),
                      _mm256_set1_epi16(-1), low_halves_wide(z.integer[0], z.integer[1]));
    return k;
}
#endif

// Merges n made colours into the frame: the depth test and the blend, each pixel's depth
// stepping whether or not it is written.
template <bool Z, int Blend>
void merge(const span_inputs &in, uint64_t &zv, uint16_t *c, uint16_t *d, int32_t n,
           const uint16_t *__restrict color) {
    int32_t k = 0;
#if defined(__SSE2__)
    // Opaque over the depth buffer: sixteen or eight at a time.
#if defined(__x86_64__)
    if (Z && Blend == OPAQUE && WIDE_REGISTERS && n >= 16) {
        k = depth_merge_wide(in, zv, c, d, n, color);
        zv += uint64_t(k) * in.dz;
    }
#endif
    if (Z && Blend == OPAQUE && n - k >= 8) {
        depth_lanes lanes(zv, in.dz);
        const int32_t from = k;
        for (; k + 8 <= n; k += 8) {
            depth_merge8(c + k, d + k,
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(color + k)),
                         _mm_set1_epi16(-1), lanes.depths());
            lanes.next();
        }
        zv += uint64_t(k - from) * in.dz;
    }
#endif
    uint64_t z = zv;
    for (; k < n; k++) {
        const uint16_t depth = Z ? uint16_t(uint32_t(z >> 32)) : 0;
        const bool draw = !Z || d[k] >= depth;
        const uint16_t old = c[k];
        uint16_t out = color[k];
        if (Blend == AVERAGE) out = uint16_t(in.half[old] + in.half[color[k]]);
        if (Blend == ADDITIVE) out = uint16_t(in.sat[(in.half[color[k]] + in.half[old]) & 0xFFFF]);
        c[k] = draw ? out : old;
        if (Z && Blend == OPAQUE) d[k] = draw ? depth : d[k];
        if (Z) z += in.dz;
    }
    zv = z;
}

// Textured pixels, each texel taken by `fetch` in pixel order (a palette index or a direct
// texel) and merged at once. Opaque pixels over the depth buffer go eight at a time: their
// texels are fetched in order and the depth test and the writes done for the eight at once.
template <int Color, bool Z, int Blend, bool Key, typename Fetch>
inline void texel_pixels(const span_inputs &in, uint64_t &zv, uint16_t *c, uint16_t *d, int32_t n,
                         Fetch fetch) {
    int32_t k = 0;
#if defined(__SSE2__)
    if (Z && Blend == OPAQUE && n >= 8) {
        depth_lanes lanes(zv, in.dz);
        auto color_of = [&](uint32_t texel) {
            return int16_t(Color == DIRECT ? uint16_t(texel) : uint16_t(in.pal[texel]));
        };
        auto drawn_of = [](uint32_t texel) { return int16_t(!Key || texel != 0 ? -1 : 0); };
        for (; k + 8 <= n; k += 8) {
            // Named texels, not an array: the sanitizer build would poison and clear an
            // array's stack slots every eight pixels.
            const uint32_t t0 = fetch(), t1 = fetch(), t2 = fetch(), t3 = fetch();
            const uint32_t t4 = fetch(), t5 = fetch(), t6 = fetch(), t7 = fetch();
            const __m128i color =
                _mm_set_epi16(color_of(t7), color_of(t6), color_of(t5), color_of(t4), color_of(t3),
                              color_of(t2), color_of(t1), color_of(t0));
            const __m128i drawn =
                Key ? _mm_set_epi16(drawn_of(t7), drawn_of(t6), drawn_of(t5), drawn_of(t4),
                                    drawn_of(t3), drawn_of(t2), drawn_of(t1), drawn_of(t0))
                    : _mm_set1_epi16(-1);
            depth_merge8(c + k, d + k, color, drawn, lanes.depths());
            lanes.next();
        }
        zv += uint64_t(k) * in.dz;
    }
#endif
    uint64_t z = zv;
    for (; k < n; k++) {
        const uint32_t texel = fetch();
        const uint16_t color = Color == DIRECT ? uint16_t(texel) : uint16_t(in.pal[texel]);
        const uint16_t depth = Z ? uint16_t(uint32_t(z >> 32)) : 0;
        bool draw = !Key || texel != 0;
        if (Z) draw = draw && d[k] >= depth;
        if (Blend == OPAQUE) {
            c[k] = draw ? color : c[k];
            if (Z) d[k] = draw ? depth : d[k];
        } else if (draw) {
            // Blends read two tables: only for the pixels they write.
            if (Blend == AVERAGE)
                c[k] = uint16_t(in.half[c[k]] + in.half[color]);
            else
                c[k] = uint16_t(in.sat[(in.half[color] + in.half[c[k]]) & 0xFFFF]);
        }
        if (Z) z += in.dz;
    }
    zv = z;
}

template <int Color> inline uint32_t texel_at(const span_inputs &in, uint32_t index) {
    return Color == DIRECT ? load16(in.tex + 2 * size_t(index)) : in.tex[index];
}

#if defined(__SSE2__)
// Eight pixels two to a texel over the depth buffer from pixel `base` of a line whose pixel j
// takes texel column + (h + j) / 2, h being 1 when the first pixel lies in the second half
// of its texel: texels t0 .. t4 from the first pixel's, taken by pairs when it is the first
// half of its texel, else one alone then pairs. Each texel is read once for both of its pixels.
template <int Color, bool Key>
FETCH_INLINE inline void doubled_block(const span_inputs &in, uint64_t zv, uint16_t *c, uint16_t *d,
                                       uint32_t row, uint32_t column, uint32_t h, int32_t base) {
    const uint32_t wm = in.wm;
    const uint32_t *pal = in.pal;
    auto color_of = [&](uint32_t texel) FETCH_INLINE {
        return int16_t(Color == DIRECT ? uint16_t(texel) : uint16_t(pal[texel]));
    };
    auto drawn_of = [](uint32_t texel)
                        FETCH_INLINE { return int16_t(!Key || texel != 0 ? -1 : 0); };
    const uint32_t first = column + ((h + uint32_t(base)) >> 1);
    const bool odd = ((h + uint32_t(base)) & 1) != 0;
    // Named texels, not arrays: the sanitizer build would poison and clear an array's stack
    // slots every eight pixels.
    const uint32_t t0 = texel_at<Color>(in, row + (first & wm));
    const uint32_t t1 = texel_at<Color>(in, row + ((first + 1) & wm));
    const uint32_t t2 = texel_at<Color>(in, row + ((first + 2) & wm));
    const uint32_t t3 = texel_at<Color>(in, row + ((first + 3) & wm));
    const uint32_t t4 = odd ? texel_at<Color>(in, row + ((first + 4) & wm)) : t3;
    const int16_t c0 = color_of(t0), c1 = color_of(t1), c2 = color_of(t2), c3 = color_of(t3),
                  c4 = color_of(t4);
    const int16_t m0 = drawn_of(t0), m1 = drawn_of(t1), m2 = drawn_of(t2), m3 = drawn_of(t3),
                  m4 = drawn_of(t4);
    const __m128i colors = odd ? _mm_set_epi16(c4, c3, c3, c2, c2, c1, c1, c0)
                               : _mm_set_epi16(c3, c3, c2, c2, c1, c1, c0, c0);
    const __m128i mask = odd ? _mm_set_epi16(m4, m3, m3, m2, m2, m1, m1, m0)
                             : _mm_set_epi16(m3, m3, m2, m2, m1, m1, m0, m0);
    depth_merge8(c + base, d + base, colors, mask,
                 depth_lanes(zv + uint64_t(base) * in.dz, in.dz).depths());
}

// Opaque texels over the depth buffer one to a pixel, from texel `index` on along a row that
// does not wrap, n >= 8 of them eight at a time, the last eight drawn as the row's last (as
// doubled_depth_line's). Eight texels are read at once.
template <int Color, bool Key>
void row_depth_line(const span_inputs &in, uint64_t zv, uint16_t *c, uint16_t *d, int32_t n,
                    uint32_t index) {
    const uint32_t *pal = in.pal;
    auto block = [&](int32_t base) FETCH_INLINE {
        __m128i color, keyed;
        if (Color == DIRECT) {
            color = _mm_loadu_si128(
                reinterpret_cast<const __m128i *>(in.tex + 2 * (size_t(index) + size_t(base))));
            keyed = _mm_cmpeq_epi16(color, _mm_setzero_si128());
        } else {
            uint64_t eight;
            memcpy(&eight, in.tex + index + base, 8);
            auto at = [&](int j) FETCH_INLINE { return int16_t(pal[(eight >> (8 * j)) & 0xFF]); };
            color = _mm_set_epi16(at(7), at(6), at(5), at(4), at(3), at(2), at(1), at(0));
            const __m128i indices =
                _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(eight)), _mm_setzero_si128());
            keyed = _mm_cmpeq_epi16(indices, _mm_setzero_si128());
        }
        const __m128i drawn = Key ? _mm_xor_si128(keyed, _mm_set1_epi16(-1)) : _mm_set1_epi16(-1);
        depth_merge8(c + base, d + base, color, drawn,
                     depth_lanes(zv + uint64_t(base) * in.dz, in.dz).depths());
    };
    int32_t k = 0;
    for (; k + 8 <= n; k += 8)
        block(k);
    if (k < n) block(n - 8);
}

// Pixels `from` to n - 1 (n >= 8) of a line two to a texel over the depth buffer, eight at a
// time. A last block short of eight is drawn as the line's last eight: an opaque pixel drawn
// twice with its own colour and depth is drawn once, so the overlap changes nothing, and no
// pixel goes one at a time. Forced inline: called out of line from the wide line, it made
// short lines three times as slow.
template <int Color, bool Key>
FETCH_INLINE inline void doubled_blocks(const span_inputs &in, uint64_t zv, uint16_t *c,
                                        uint16_t *d, int32_t n, uint32_t row, uint32_t column,
                                        uint32_t h, int32_t from) {
    int32_t k = from;
    for (; k + 8 <= n; k += 8)
        doubled_block<Color, Key>(in, zv, c, d, row, column, h, k);
    if (k < n) doubled_block<Color, Key>(in, zv, c, d, row, column, h, n - 8);
}

// A line of n >= 8 pixels two to a texel over the depth buffer, eight at a time.
template <int Color, bool Key>
void doubled_depth_line(const span_inputs &in, uint64_t &zv, uint16_t *c, uint16_t *d, int32_t n,
                        uint32_t row, uint32_t column, uint32_t h) {
    doubled_blocks<Color, Key>(in, zv, c, d, n, row, column, h, 0);
    zv += uint64_t(n) * in.dz;
}
#endif

#if defined(__x86_64__)
// Eight 16-bit values each twice, in order.
WIDE_INLINE __m256i doubled8(__m128i v) {
    return _mm256_set_m128i(_mm_unpackhi_epi16(v, v), _mm_unpacklo_epi16(v, v));
}

// Sixteen 16-bit values moved down one place, `last` coming in at the top.
WIDE_INLINE __m256i shifted_in(__m256i v, int16_t last) {
    const __m256i top = _mm256_permute2x128_si256(v, _mm256_set1_epi16(last), 0x21);
    return _mm256_alignr_epi8(top, v, 2);
}

// Sixteen pixels two to a texel over the depth buffer from pixel `base`, as doubled_block's
// eight: the eight texels from the first pixel's are read at once and the palette's colours
// gathered; when the first pixel is the second half of its texel, the ninth texel comes in
// at the end. Where those texels wrap in the row, two blocks of eight draw them.
template <int Color, bool Key>
WIDE_INLINE void doubled_block16(const span_inputs &in, uint64_t zv, uint16_t *c, uint16_t *d,
                                 uint32_t row, uint32_t column, uint32_t h, int32_t base,
                                 __m256i depth) {
    const uint32_t first = (column + ((h + uint32_t(base)) >> 1)) & in.wm;
    const bool odd = ((h + uint32_t(base)) & 1) != 0;
    if (uint64_t(first) + 9 > uint64_t(in.wm) + 1) {
        doubled_block<Color, Key>(in, zv, c, d, row, column, h, base);
        doubled_block<Color, Key>(in, zv, c, d, row, column, h, base + 8);
        return;
    }
    __m128i texels, keyed;
    int16_t last = 0, last_keyed = 0;
    if (Color == DIRECT) {
        const uint8_t *source = in.tex + 2 * (size_t(row) + first);
        texels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source));
        keyed = _mm_cmpeq_epi16(texels, _mm_setzero_si128());
        if (odd) {
            last = int16_t(load16(source + 16));
            last_keyed = int16_t(last == 0 ? -1 : 0);
        }
    } else {
        const uint8_t *source = in.tex + row + first;
        const __m128i indices = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(source));
        const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int *>(in.pal),
                                                     _mm256_cvtepu8_epi32(indices), 4);
        // The low halves of the palette's words, sign-extended so that packing keeps them.
        const __m256i low = _mm256_srai_epi32(_mm256_slli_epi32(words, 16), 16);
        texels = _mm_packs_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
        keyed = _mm_cmpeq_epi16(_mm_cvtepu8_epi16(indices), _mm_setzero_si128());
        if (odd) {
            last = int16_t(in.pal[source[8]]);
            last_keyed = int16_t(source[8] == 0 ? -1 : 0);
        }
    }
    __m256i color = doubled8(texels), skipped = doubled8(keyed);
    if (odd) {
        color = shifted_in(color, last);
        skipped = shifted_in(skipped, last_keyed);
    }
    const __m256i drawn =
        Key ? _mm256_xor_si256(skipped, _mm256_set1_epi16(-1)) : _mm256_set1_epi16(-1);
    depth_merge16(c + base, d + base, color, drawn, depth);
}

// As doubled_depth_line for n >= 16, sixteen pixels at a time, the last sixteen drawn as the
// line's last.
template <int Color, bool Key>
__attribute__((target("avx2"))) void
doubled_depth_line_wide(const span_inputs &in, uint64_t &zv, uint16_t *c, uint16_t *d, int32_t n,
                        uint32_t row, uint32_t column, uint32_t h) {
    wide_words z(zv, in.dz);
    int32_t k = 0;
    for (; k + 16 <= n; k += 16, z.next())
        doubled_block16<Color, Key>(in, zv, c, d, row, column, h, k,
                                    low_halves_wide(z.integer[0], z.integer[1]));
    doubled_blocks<Color, Key>(in, zv, c, d, n, row, column, h, k);
    zv += uint64_t(n) * in.dz;
}
#endif

#if defined(__x86_64__)
// Opaque texels over the depth buffer one to a pixel, from texel `index` on along a row that
// does not wrap, sixteen at a time (a palette's colours gathered); returns the pixels done.
template <int Color, bool Key>
__attribute__((target("avx2"))) int32_t row_depth_wide(const span_inputs &in, uint64_t zv,
                                                       uint16_t *c, uint16_t *d, int32_t n,
                                                       uint32_t index) {
    wide_words z(zv, in.dz);
    int32_t k = 0;
    for (; k + 16 <= n; k += 16, z.next()) {
        __m256i color, keyed;
        if (Color == DIRECT) {
            color = _mm256_loadu_si256(
                reinterpret_cast<const __m256i *>(in.tex + 2 * (size_t(index) + size_t(k))));
            keyed = _mm256_cmpeq_epi16(color, _mm256_setzero_si256());
        } else {
            const __m128i indices =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(in.tex + index + k));
            color = palette_pixels(in.pal, indices);
            keyed = _mm256_cmpeq_epi16(_mm256_cvtepu8_epi16(indices), _mm256_setzero_si256());
        }
        const __m256i drawn =
            Key ? _mm256_xor_si256(keyed, _mm256_set1_epi16(-1)) : _mm256_set1_epi16(-1);
        depth_merge16(c + k, d + k, color, drawn, low_halves_wide(z.integer[0], z.integer[1]));
    }
    return k;
}
#endif

// A textured line: along one row at one texel per pixel the row is read as it stands, in
// pieces up to where it wraps; along one row at any step only u moves; else both.
template <int Color, bool Z, int Blend, bool Key>
void texel_line(const span_inputs &in, span_cursor &p, uint16_t *c, uint16_t *d, int32_t n) {
    if (Color == PALETTE_DX) {
        const int32_t *table = in.table;
        int32_t k = 0;
        texel_pixels<Color, Z, Blend, Key>(in, p.z, c, d, n, [&]() FETCH_INLINE {
            uint64_t i = p.line_index + uint64_t(int64_t(table[k++]));
            i = in.texels_pow2 ? i & (in.texels - 1) : (i < in.texels ? i : in.texels - 1);
            return uint32_t(in.tex[i]);
        });
        return;
    }
    uint64_t u = p.u, v = p.v;
    const uint32_t wm = in.wm;
    if (in.dv == 0) {
        const uint32_t row = (uint32_t(v >> 32) & in.hm) << in.bw;
        if (in.du == uint64_t(1) << 32) {
            uint32_t column = uint32_t(u >> 32) & wm;
            for (int32_t k = 0; k < n;) {
                const uint64_t left = uint64_t(wm - column) + 1;
                const int32_t m = left < uint64_t(n - k) ? int32_t(left) : n - k;
                if (Color == DIRECT && !Z && Blend == OPAQUE) {
                    const uint8_t *source = in.tex + 2 * size_t(row + column);
                    if (Key)
                        keyed_copy(c + k, source, m);
                    else
                        memcpy(c + k, source, 2 * size_t(m));
                } else if (Color == PALETTE && !Z && Blend == OPAQUE && Key) {
                    keyed_indices(in.pal, c + k, in.tex + row + column, m);
                } else {
                    uint32_t i = row + column;
#if defined(__SSE2__)
                    if (Z && Blend == OPAQUE && Color != PALETTE_DX && m >= 8) {
                        int32_t done = 0;
#if defined(__x86_64__)
                        if (WIDE_REGISTERS && m >= 16)
                            done = row_depth_wide<Color, Key>(in, p.z, c + k, d + k, m, i);
#endif
                        // What the wide registers leave, as a row of at least eight that
                        // ends where this piece ends.
                        if (done < m) {
                            const int32_t from = m - done >= 8 ? done : m - 8;
                            row_depth_line<Color, Key>(in, p.z + uint64_t(from) * in.dz,
                                                       c + k + from, d + k + from, m - from,
                                                       i + uint32_t(from));
                        }
                        p.z += uint64_t(m) * in.dz;
                        k += m;
                        column = 0;
                        continue;
                    }
#endif
                    texel_pixels<Color, Z, Blend, Key>(
                        in, p.z, c + k, Z ? d + k : nullptr, m,
                        [&]() FETCH_INLINE { return texel_at<Color>(in, i++); });
                }
                k += m;
                column = 0;
            }
            return;
        }
        if (!Z && Blend == OPAQUE && in.du == uint64_t(1) << 31) {
            // Two pixels to a texel (a texture drawn at twice its size): a texel is read
            // once for both. A first pixel in the second half of its texel stands alone.
            uint32_t column = uint32_t(u >> 32);
            auto put = [&](int32_t k, int32_t count) {
                const uint32_t texel = texel_at<Color>(in, row + (column & wm));
                const uint16_t color = Color == DIRECT ? uint16_t(texel) : uint16_t(in.pal[texel]);
                if (!Key || texel != 0) {
                    if (count == 2) {
                        const uint32_t both = uint32_t(color) * 0x10001u;
                        memcpy(c + k, &both, 4);
                    } else {
                        c[k] = color;
                    }
                }
                column++;
            };
            int32_t k = 0;
            if (uint32_t(u) >= 0x80000000u) put(k++, 1);
            while (k + 2 <= n) {
#if defined(__x86_64__)
                // Eight or sixteen texels that do not wrap, gathered at once.
                if (Color == PALETTE && WIDE_REGISTERS && k + 16 <= n &&
                    uint64_t(column & wm) + 8 <= uint64_t(wm) + 1) {
                    const bool sixteen =
                        k + 32 <= n && uint64_t(column & wm) + 16 <= uint64_t(wm) + 1;
                    doubled_indices_wide(in.pal, c + k, in.tex + row + (column & wm), Key,
                                         sixteen ? 16 : 8);
                    k += sixteen ? 32 : 16;
                    column += sixteen ? 16 : 8;
                    continue;
                }
#endif
                put(k, 2);
                k += 2;
            }
            if (k < n) put(k, 1);
            return;
        }
#if defined(__SSE2__)
        if (Z && Blend == OPAQUE && Color != PALETTE_DX && in.du == uint64_t(1) << 31 && n >= 8) {
            const uint32_t h = uint32_t(u) >= 0x80000000u ? 1 : 0;
#if defined(__x86_64__)
            if (WIDE_REGISTERS && n >= 16) {
                doubled_depth_line_wide<Color, Key>(in, p.z, c, d, n, row, uint32_t(u >> 32), h);
                return;
            }
#endif
            doubled_depth_line<Color, Key>(in, p.z, c, d, n, row, uint32_t(u >> 32), h);
            return;
        }
#endif
        texel_pixels<Color, Z, Blend, Key>(in, p.z, c, Z ? d : nullptr, n, [&]() FETCH_INLINE {
            const uint32_t i = row + (uint32_t(u >> 32) & wm);
            u += in.du;
            return texel_at<Color>(in, i);
        });
        return;
    }
    texel_pixels<Color, Z, Blend, Key>(in, p.z, c, d, n, [&]() FETCH_INLINE {
        const uint32_t i = (uint32_t(u >> 32) & wm) + ((uint32_t(v >> 32) & in.hm) << in.bw);
        u += in.du;
        v += in.dv;
        return texel_at<Color>(in, i);
    });
}

// Pixels l .. r - 1 of one line.
template <int Color, bool Z, int Blend, bool Key>
void span_line(span_inputs &in, span_cursor &p, uint16_t line_color, uint16_t *c, uint16_t *d,
               int32_t n) {
    constexpr bool textured = Color == PALETTE || Color == DIRECT || Color == PALETTE_DX;
    if (textured) {
        texel_line<Color, Z, Blend, Key>(in, p, c, d, n);
        return;
    }
    if (!Z && Blend == OPAQUE) {
        // Nothing to test and nothing to blend: the colours go straight into the frame.
        colors<Color>(in, p, line_color, n, c);
        return;
    }
    if (Color != GOURAUD) {
        // One colour for the line: its half is looked up once.
        const uint32_t half_color = Blend == OPAQUE ? 0 : in.half[line_color];
        uint64_t z = p.z;
        for (int32_t k = 0; k < n; k++) {
            const uint16_t depth = Z ? uint16_t(uint32_t(z >> 32)) : 0;
            if (!Z || d[k] >= depth) {
                if (Blend == OPAQUE) {
                    c[k] = line_color;
                    if (Z) d[k] = depth;
                } else if (Blend == AVERAGE) {
                    c[k] = uint16_t(in.half[c[k]] + half_color);
                } else {
                    c[k] = uint16_t(in.sat[(half_color + in.half[c[k]]) & 0xFFFF]);
                }
            }
            if (Z) z += in.dz;
        }
        return;
    }
    uint16_t color[CHUNK];
    for (int32_t k = 0; k < n; k += CHUNK) {
        const int32_t m = n - k < CHUNK ? n - k : CHUNK;
        colors<Color>(in, p, line_color, m, color);
        merge<Z, Blend>(in, p.z, c + k, Z ? d + k : nullptr, m, color);
    }
}

template <int Color, bool Z, int Blend, bool Key> void span(TRIANGLE *t) {
    constexpr bool textured = Color == PALETTE || Color == DIRECT || Color == PALETTE_DX;
    constexpr bool rgb = Color == GOURAUD || Color == GOURAUD_LINE;
    if (Blend != OPAQUE && (!t->half_color_table || !t->saturation_table)) return;
    if (textured && !t->texture_address) return;
    if ((Color == PALETTE || Color == PALETTE_DX) && !t->palette_address) return;
    if (Color == PALETTE_DX && !t->dx_table_start) return;
    if (rgb && (!t->red_table || !t->green_table || !t->blue_table)) return;
    uint8_t *line = t->screen_start + uint64_t(t->y_start) * t->pitch;
    t->line_address = line;
    uint8_t *zline = nullptr;
    if (Z) {
        zline = t->z_start + uint64_t(t->y_start) * t->z_pitch;
        t->z_line_start = zline;
    }
    // Set field by field: zeroing the whole record costs tiny triangles more than their pixels.
    span_inputs in;
    in.dz = in.du = in.dv = in.dr = in.dg = in.db = 0;
    in.tables_form = 0;
    uint64_t lx = fp32_bits(t->left_x), lx_inc = fp32_bits(t->left_x_inc);
    uint64_t rx = fp32_bits(t->right_x), rx_inc = fp32_bits(t->right_x_inc);
    uint64_t lz = 0, lz_inc = 0;
    if (Z) {
        lz = fp32_bits(t->left_z);
        lz_inc = fp32_bits(t->left_z_inc);
        in.dz = fp32_bits(t->dz_dx);
    }
    uint64_t lr = 0, lr_inc = 0, lg = 0, lg_inc = 0, lb = 0, lb_inc = 0;
    if (rgb) {
        lr = fp32_bits(t->left_r);
        lr_inc = fp32_bits(t->left_r_inc);
        in.dr = fp32_bits(t->dr_dx);
        lg = fp32_bits(t->left_g);
        lg_inc = fp32_bits(t->left_g_inc);
        in.dg = fp32_bits(t->dg_dx);
        lb = fp32_bits(t->left_b);
        lb_inc = fp32_bits(t->left_b_inc);
        in.db = fp32_bits(t->db_dx);
    }
    uint64_t lu = 0, lu_inc = 0, lv = 0, lv_inc = 0;
    if (textured) {
        lu = fp32_bits(t->left_u);
        lu_inc = fp32_bits(t->left_u_inc);
        lv = fp32_bits(t->left_v);
        lv_inc = fp32_bits(t->left_v_inc);
        in.du = fp32_bits(t->du_dx);
        in.dv = fp32_bits(t->dv_dx);
    }
    // The current values of the first line are the TRIANGLE's own.
    uint64_t z0 = Z ? fp32_bits(t->z) : 0;
    uint64_t r0 = rgb ? fp32_bits(t->r) : 0, g0 = rgb ? fp32_bits(t->g) : 0,
             b0 = rgb ? fp32_bits(t->b) : 0;
    uint64_t u0 = textured ? fp32_bits(t->u) : 0, v0 = textured ? fp32_bits(t->v) : 0;
    in.wm = t->texture_width_mask;
    in.hm = t->texture_height_mask;
    in.bw = t->texture_bit_width & 31;
    in.tex = t->texture_address;
    in.pal = t->palette_address;
    in.half = t->half_color_table;
    in.sat = t->saturation_table;
    in.red = t->red_table;
    in.green = t->green_table;
    in.blue = t->blue_table;
    in.table = t->dx_table_start;
    // DX-table reads stay inside the texture: power-of-two sizes wrap, others clamp.
    in.texels = uint64_t(in.wm + 1) * uint64_t(in.hm + 1);
    in.texels_pow2 = (in.texels & (in.texels - 1)) == 0;
    const uint16_t flat = uint16_t(t->color);
    int32_t total = 0;
    for (int32_t h = t->height; h > 0; h--) {
        const int32_t l = fp32_integer(lx), r = fp32_integer(rx);
        if (l < r) {
            total += r - l;
            auto *c = reinterpret_cast<uint16_t *>(line) + l;
            uint16_t *d = Z ? reinterpret_cast<uint16_t *>(zline) + l : nullptr;
            span_cursor p{z0, u0, v0, r0, g0, b0, 0};
            uint16_t line_color = flat;
            if (Color == GOURAUD_LINE) line_color = gouraud_color(in, lr, lg, lb);
            if (Color == PALETTE_DX)
                p.line_index = uint64_t(uint32_t(lu >> 32) & in.wm) +
                               (uint64_t(uint32_t(lv >> 32) & in.hm) << in.bw);
            span_line<Color, Z, Blend, Key>(in, p, line_color, c, d, r - l);
        }
        if (Z) {
            lz += lz_inc;
            z0 = lz;
            zline += t->z_pitch;
        }
        if (rgb) {
            lr += lr_inc;
            lg += lg_inc;
            lb += lb_inc;
            r0 = lr;
            g0 = lg;
            b0 = lb;
        }
        if (textured) {
            lu += lu_inc;
            lv += lv_inc;
            u0 = lu;
            v0 = lv;
        }
        lx += lx_inc;
        rx += rx_inc;
        line += t->pitch;
    }
    t->pixel_total += total;
    t->left_x = fp32_from_bits(lx);
    t->right_x = fp32_from_bits(rx);
    t->line_address = line;
    if (Z) {
        t->left_z = t->z = fp32_from_bits(lz);
        t->z_line_start = zline;
    }
    if (rgb) {
        t->left_r = t->r = fp32_from_bits(lr);
        t->left_g = t->g = fp32_from_bits(lg);
        t->left_b = t->b = fp32_from_bits(lb);
    }
    if (textured) {
        t->left_u = t->u = fp32_from_bits(lu);
        t->left_v = t->v = fp32_from_bits(lv);
        if (Color == PALETTE_DX) t->dx_table = t->dx_table_start;
    }
}

} // namespace

void sw_span_empty(TRIANGLE *) {}

const sw_span_proc sw_span_opaque[4] = {
    span<FLAT, true, OPAQUE, false>,
    span<GOURAUD, true, OPAQUE, false>,
    span<FLAT, true, OPAQUE, false>,
    span<GOURAUD_LINE, true, OPAQUE, false>,
};
const sw_span_proc sw_span_opaque_no_z[4] = {
    span<FLAT, false, OPAQUE, false>,
    span<GOURAUD, false, OPAQUE, false>,
    span<FLAT, false, OPAQUE, false>,
    span<GOURAUD_LINE, false, OPAQUE, false>,
};
const sw_span_proc sw_span_average[4] = {
    span<FLAT, true, AVERAGE, false>,
    span<GOURAUD, true, AVERAGE, false>,
    span<FLAT, true, AVERAGE, false>,
    span<GOURAUD_LINE, true, AVERAGE, false>,
};
const sw_span_proc sw_span_average_no_z[4] = {
    span<FLAT, false, AVERAGE, false>,
    span<GOURAUD, false, AVERAGE, false>,
    span<FLAT, false, AVERAGE, false>,
    span<GOURAUD_LINE, false, AVERAGE, false>,
};
const sw_span_proc sw_span_additive[4] = {
    span<FLAT, true, ADDITIVE, false>,
    span<GOURAUD, true, ADDITIVE, false>,
    span<FLAT, true, ADDITIVE, false>,
    span<GOURAUD_LINE, true, ADDITIVE, false>,
};
const sw_span_proc sw_span_additive_no_z[4] = {
    span<FLAT, false, ADDITIVE, false>,
    span<GOURAUD, false, ADDITIVE, false>,
    span<FLAT, false, ADDITIVE, false>,
    span<GOURAUD_LINE, false, ADDITIVE, false>,
};

const sw_span_proc sw_span_tex_opaque[16] = {
    span<PALETTE, true, OPAQUE, true>,
    span<PALETTE, true, OPAQUE, false>,
    span<DIRECT, true, OPAQUE, true>,
    span<DIRECT, true, OPAQUE, false>,
    span<PALETTE, false, OPAQUE, true>,
    span<PALETTE, false, OPAQUE, false>,
    span<DIRECT, false, OPAQUE, true>,
    span<DIRECT, false, OPAQUE, false>,
    // With the DX-table flag, which direct textures never take.
    span<PALETTE, true, OPAQUE, true>,
    span<PALETTE_DX, true, OPAQUE, false>,
    sw_span_empty,
    sw_span_empty,
    span<PALETTE, false, OPAQUE, true>,
    span<PALETTE, false, OPAQUE, false>,
    sw_span_empty,
    sw_span_empty,
};
const sw_span_proc sw_span_tex_average[8] = {
    span<PALETTE, true, AVERAGE, true>,  span<PALETTE, true, AVERAGE, false>,
    span<DIRECT, true, AVERAGE, true>,   span<DIRECT, true, AVERAGE, false>,
    span<PALETTE, false, AVERAGE, true>, span<PALETTE, false, AVERAGE, false>,
    span<DIRECT, false, AVERAGE, true>,  span<DIRECT, false, AVERAGE, false>,
};
const sw_span_proc sw_span_tex_additive[8] = {
    span<PALETTE, true, ADDITIVE, true>,  span<PALETTE, true, ADDITIVE, false>,
    span<DIRECT, true, ADDITIVE, true>,   span<DIRECT, true, ADDITIVE, false>,
    span<PALETTE, false, ADDITIVE, true>, span<PALETTE, false, ADDITIVE, false>,
    span<DIRECT, false, ADDITIVE, true>,  span<DIRECT, false, ADDITIVE, false>,
};

// ---- choice and binding

static bool texture_palettised(const texture *tex) {
    return tex && tex->format && tex->format->format.palettised;
}

void sw_select_routines(uint32_t raster_flags, const state_groups *groups, span_routine_set *set) {
    if (!groups || !set) return;
    const int i = groups->values[RS_Z_TEST] ? 0 : 5;
    const int32_t blend = groups->blend_mode;
    const texture *tex = groups->current_texture;
    if (tex) {
        set->kind = SW_TEXTURED;
        const int k = SW_TEXTURED + i;
        set->setup = sw_setup_routines[k];
        set->first_part = sw_first_part_routines[k];
        set->second_part = sw_second_part_routines[k];
        set->prepare = sw_prepare_routines[k];
        set->complete = sw_complete_routines[k];
        set->clip_finish = sw_clip_finish_routines[k];
        int b = (i ? 4 : 0) + (groups->values[RS_COLOR_KEY] ? 0 : 1) +
                (texture_palettised(tex) ? 0 : 2);
        switch (blend) {
        case 0:
            set->span = sw_span_tex_average[b];
            break;
        case 1:
            set->span = sw_span_tex_additive[b];
            break;
        case 2:
        case 3:
            set->span = sw_span_empty;
            break;
        case 4:
            if ((raster_flags & SW_RASTER_DX_TABLE) && texture_palettised(tex)) {
                set->setup = sw_setup_tex_dx;
                b += 8;
            }
            set->span = sw_span_tex_opaque[b];
            break;
        default:
            break;
        }
        return;
    }
    int kind = groups->gouraud ? SW_GOURAUD : SW_FLAT;
    if (kind == SW_GOURAUD) {
        if (raster_flags & SW_RASTER_LINE_GOURAUD)
            kind = SW_GOURAUD_LINE;
        else if (raster_flags & SW_RASTER_AVERAGED)
            kind = SW_FLAT_AVERAGED;
    }
    set->kind = kind;
    const int k = kind + i;
    set->setup = sw_setup_routines[k];
    set->first_part = sw_first_part_routines[k];
    set->second_part = sw_second_part_routines[k];
    set->prepare = sw_prepare_routines[k];
    set->complete = sw_complete_routines[k];
    set->clip_finish = sw_clip_finish_routines[k];
    switch (blend) {
    case 4:
        set->span = i ? sw_span_opaque_no_z[kind] : sw_span_opaque[kind];
        break;
    case 0:
        set->span = i ? sw_span_average_no_z[kind] : sw_span_average[kind];
        break;
    case 1:
        set->span = i ? sw_span_additive_no_z[kind] : sw_span_additive[kind];
        break;
    case 2:
    case 3:
        set->span = sw_span_empty;
        break;
    default:
        break;
    }
}

static int32_t lowest_bit(uint32_t v) {
    if (!v) return 0;
    int32_t n = 0;
    while (!(v & 1u)) {
        v >>= 1;
        n++;
    }
    return n;
}

void sw_bind_texture(render_group *group, app_record *app) {
    if (!app) return;
    auto *s = static_cast<sw_state *>(app->sw_state);
    state_groups *groups = app->state_groups;
    if (!s || !groups) return;
    TRIANGLE *t = s->tri;
    texture *tex = groups->current_texture;
    if (tex) {
        const tex_data *d = tex->data;
        int32_t w = d ? d->format.width : 0, h = d ? d->format.height : 0;
        if (w < 1 || h < 1) w = h = 1;
        t->texture_bit_width = lowest_bit(uint32_t(w));
        t->texture_width_mask = uint32_t(w - 1);
        t->texture_height_mask = uint32_t(h - 1);
        t->texture_address =
            d ? static_cast<const uint8_t *>(d->sw_copy ? d->sw_copy : d->pixels) : nullptr;
        t->palette_address = nullptr;
        t->semi_transparent_palette_address = nullptr;
        const tex_palette *p = tex->palette;
        if (texture_palettised(tex) && p && p->screen_pixels) {
            const int32_t page = tex->current_page < 0 ? 0 : tex->current_page;
            const int64_t first = int64_t(page) * p->entries_per_page;
            int64_t size = int64_t(1) << p->bits;
            if (p->entries > size) size = p->entries;
            if (first + 256 <= size) {
                t->palette_address = p->screen_pixels + first;
                t->semi_transparent_palette_address = p->translated + first;
            } else {
                // A page near the table's end: texel indices reach 255, so the page is
                // copied into 256 entries of the state's own.
                for (int64_t k = 0; k < 256; k++) {
                    const bool in = first + k < size;
                    s->page_pixels[k] = in ? p->screen_pixels[first + k] : 0;
                    s->page_half[k] = in && p->translated ? p->translated[first + k] : 0;
                }
                t->palette_address = s->page_pixels;
                t->semi_transparent_palette_address = s->page_half;
            }
        }
        if (s->vb) {
            s->vb->u_scale = sw_int_to_float(w, &s->raster);
            s->vb->v_scale = sw_int_to_float(h, &s->raster);
        }
    }
    sw_select_routines(group ? group->raster_options : 0, groups, &s->raster.routines);
}
