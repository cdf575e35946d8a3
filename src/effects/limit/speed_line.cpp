/*
 * Draws the line in two passes: both ends are first carried into world space by the turned frame's
 * matrix, then projected through the camera into a single packet in the primitive buffer.
 */
#include "effects/limit/speed_line.h"

#include <cstring>

#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "graphics/psxgraph.h"

namespace {

constexpr int32_t INNER = 2000;

void load(const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

} // namespace

void draw_speed_line(const speed_line_form &form, const psx_svector &point,
                     const psx_svector &angles, int32_t age) {
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = point.x, m.t[1] = point.y, m.t[2] = point.z;
    load(m);
    // The tenth is an integer: an outer of 2500 at age 4 leaves 2500 - 250 * 4 = 1500.
    const psx_svector outer = {0, 0, int16_t(form.outer - form.outer / 10 * age), 0};
    const psx_svector inner = {0, 0, int16_t(INNER - INNER / 10 * age), 0};
    psx_svector a, b;
    int32_t flag = 0;
    psx_rot_trans_sv(&outer, &a, &flag);
    psx_rot_trans_sv(&inner, &b, &flag);
    load(*fx_camera());
    uint8_t *p = psx_get_prim_buffer();
    // Clearing also leaves the first colour black, which darkens the outer end.
    std::memset(p, 0, 20);
    p[3] = 4;
    p[7] = 0x52;
    int32_t screen = 0;
    if (psx_rot_trans_pers1(&a, &screen, &flag) <= 0) return;
    std::memcpy(p + 12, form.inner_rgb, 3);
    psx_rot_trans_pers1b(&b, &screen, &flag);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}
