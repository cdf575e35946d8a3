#include "effects/magic/band.h"

#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "graphics/psxgraph.h"

void fx_band_begin(void) {
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
}

uint32_t fx_band_rgb(const uint8_t *rgb) {
    return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
}

int32_t fx_band_quad(const psx_svector *c, const uint32_t *rgb) {
    uint32_t xy[4];
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers4_sxy(&c[0], &c[1], &c[2], &c[3], &xy[0], &xy[1], &xy[2], &xy[3], &screen,
                            &flag);
    float z[4], rhw[4];
    for (int32_t i = 0; i < 4; i++) {
        float h[4];
        psx_gte_get_vertex(i, h);
        if (!(h[3] > 0.0f)) return 0;
        z[i] = psx_gte_screen_vertex(i)->z;
        rhw[i] = 1.0f / h[3];
    }
    fx_packet *p = &fx_shared_packet;
    fx_fill_gouraud_quad(p, 0x3a, rgb, xy);
    reinterpret_cast<uint8_t *>(p)[3] = 8;
    psx_set_2d_quad(z[0], rhw[0], z[1], rhw[1], z[2], rhw[2], z[3], rhw[3]);
    fx_draw_prim(&p->head);
    return 1;
}
