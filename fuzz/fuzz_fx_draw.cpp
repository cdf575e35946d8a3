// Effect drawing fed any bytes: the first bytes fill a sprite draw record, a model draw
// record and a primitive draw record (flags, shade, offsets); the rest is both a sprite
// table and a primitive list. Everything is drawn through the toolkit into the harness's
// recording target.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_trail.h"
#include "battle/fx/harness/fx_harness.h"
#include "bytes/bytes.h"
#include "graphics/dx_rend.h"
#include "polygon/rsd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 32) return 0;
    fx_harness::begin(data[0] & 1 ? 2 : 1);
    byte_reader r(data, 32);
    const psx_svector point{r.i16(), r.i16(), r.i16(), 0};
    effect_matrix_at(&point, r.i16(), r.i16());

    effect_sprite_draw s{};
    s.page_batch = fx_harness::batch(1, 1 + r.u8(), 1 + r.u8(), r.u8(), r.u8());
    s.frame = r.u16();
    s.palette = r.i16();
    s.r = r.u8();
    s.g = r.u8();
    s.b = r.u8();
    const std::vector<uint8_t> rest(data + 32, data + size);
    s.table = fx_harness::sprite_table(rest);
    draw_effect_sprite(&s, nullptr, 12, nullptr);

    effect_cell_draw c{};
    std::memcpy(&c.x, data + 20, 4);
    c.u = data[24];
    c.v = data[25];
    c.width = data[26];
    c.height = data[27];
    c.batch = s.page_batch;
    draw_common_sprite(&c, nullptr, 12, nullptr);

    fx_harness::fake_model model(1 + (data[28] & 1));
    effect_model_draw m{&model.model, data[28], r.u16(), r.i16(), int16_t(data[29]), r.i16()};
    draw_effect_model(&m, nullptr, 12, nullptr);

    const psx_svector offsets[2] = {{1, 2, 3, 0}, {-4, -5, -6, 0}};
    effect_prim_draw p{rest.data(), rest.size(), data[29], uint16_t(data[30]),
                       data[31],    offsets,     2};
    uint8_t buffer[4096];
    draw_effect_primitives(&p, nullptr, 12, buffer, s.page_batch, nullptr, nullptr, nullptr);

    // Task parameters: a flash, a dim, a trail with any colour, divisor and lifetime.
    screen_flash_in(1 + data[1]);
    start_stage_dim(int16_t(data[2] << 4), 1 + data[3]);
    psx_matrix bone;
    psx_identity_matrix(&bone);
    fx_harness::place_bone(4, 1, bone);
    start_trail_effect(4, 1, int16_t(data[4] << 3), uint32_t(data[5]) << 24 | data[6] << 8, data[7],
                       int16_t(data[8] & 31));
    fx_harness::frames(4);
    screen_flash_out(1 + data[9]);
    fx_harness::frames(4);
    fx_harness::end();
    return 0;
}
