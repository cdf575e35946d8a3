// Boss model files (what hmdata bossmodel dumps and writes) and primitive models fed any
// bytes: the part table is read, every part taken into pieces, transformed into a working
// array and drawn from its block, the array and the pieces; the same bytes are drawn as a
// primitive model broken up and whole, and restored over a working copy of its own size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/fx/harness/fx_harness.h"
#include "effects/frame/poly_parts.h"
#include "graphics/psx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4) return 0;
    fx_harness::begin(1);
    const std::vector<uint8_t> bytes(data, data + size);
    poly_model m{};
    if (poly_model_read(bytes.data(), bytes.size(), &m)) {
        static poly_piece pieces[POLY_MAX_PIECES];
        static psx_svector working[POLY_MAX_VERTICES];
        int32_t next = 0;
        const poly_part_style style{POLY_DRAW_CUE, 2048, -1, 0x20, 1, 1};
        for (int32_t i = 0; i < m.count + 1; i++) {
            const poly_part *p = poly_model_part(&m, i);
            const int32_t first = next;
            next = poly_capture_part(p, pieces, next, POLY_MAX_PIECES);
            const int32_t n = poly_part_transform(p, working, POLY_MAX_VERTICES, 1);
            draw_poly_part(p, &style, nullptr);
            const poly_vertex_source array{working, n, nullptr, 0, 0};
            draw_poly_part(p, &style, &array);
            const poly_vertex_source loose{nullptr, 0, pieces, POLY_MAX_PIECES, first};
            draw_poly_part(p, &style, &loose);
        }
        poly_model_free(&m);
    }
    psx_matrix id{};
    psx_identity_matrix(&id);
    const psx_svector offsets[2] = {{10, -20, 30, 0}, {-1, 2, -3, 0}};
    const prim_shatter_draw shatter{bytes.data(), bytes.size(), uint32_t(data[0]),
                                    int16_t(data[1] << 4), 0x20};
    draw_shattered_model(&shatter, offsets, 2, &id, &id);
    std::vector<uint8_t> copy(bytes.size());
    prim_model_restore(copy.data(), copy.size(), bytes.data(), bytes.size());
    fx_harness::end();
    return 0;
}
