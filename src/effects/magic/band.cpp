/*
 * Projects world-space corners under the current transform and draws them as semi-transparent
 * gouraud primitives. A caller first sets the transform, with the camera or a matrix of its own,
 * then submits triangles or quads. Each is projected, its depths are read back from the
 * projection's vertex slots, and the shared packet is filled and drawn at once. The next primitive
 * reuses that packet, so nothing may be kept in it.
 */
#include "effects/magic/band.h"

#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "graphics/psxgraph.h"

void fx_band_use(const psx_matrix *matrix) {
    psx_set_rot_matrix(matrix);
    psx_set_trans_matrix(matrix);
    psx_update_transform();
}

void fx_band_begin(void) {
    fx_band_use(fx_camera());
}

// The first byte lands lowest: {255, 128, 0} becomes 0x000080FF.
uint32_t fx_band_rgb(const uint8_t *rgb) {
    return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
}

namespace {

// The depths and 1/w of the first n projected slots; 0 when one lies behind the eye.
int32_t slot_depths(int32_t n, float *z, float *rhw) {
    for (int32_t i = 0; i < n; i++) {
        float h[4];
        psx_gte_get_vertex(i, h);
        // The negated test also rejects a NaN, and it keeps zero out of the division below.
        if (!(h[3] > 0.0f)) return 0;
        z[i] = psx_gte_screen_vertex(i)->z;
        rhw[i] = 1.0f / h[3];
    }
    return 1;
}

} // namespace

int32_t fx_band_triangle(const psx_svector *c, const uint32_t *rgb) {
    uint32_t xy[3];
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers3_sxy(&c[0], &c[1], &c[2], &xy[0], &xy[1], &xy[2], &screen, &flag);
    float z[4], rhw[4];
    // Has to come straight after the projection, since it reads the vertex slots that call filled.
    if (!slot_depths(3, z, rhw)) return 0;
    // The fill and depth calls take four corners, so the third is repeated and the second half of
    // the quad has no area.
    z[3] = z[2], rhw[3] = rhw[2];
    fx_packet *p = &fx_shared_packet;
    const uint32_t four[4] = {rgb[0], rgb[1], rgb[2], rgb[2]};
    const uint32_t xy4[4] = {xy[0], xy[1], xy[2], xy[2]};
    fx_fill_gouraud_quad(p, 0x32, four, xy4);
    // The tag's length in words, 6 for a gouraud triangle; set after the quad fill so that the
    // triangle's length stands.
    reinterpret_cast<uint8_t *>(p)[3] = 6;
    psx_set_2d_quad(z[0], rhw[0], z[1], rhw[1], z[2], rhw[2], z[3], rhw[3]);
    fx_draw_prim(&p->head);
    return 1;
}

int32_t fx_band_quad(const psx_svector *c, const uint32_t *rgb) {
    uint32_t xy[4];
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers4_sxy(&c[0], &c[1], &c[2], &c[3], &xy[0], &xy[1], &xy[2], &xy[3], &screen,
                            &flag);
    float z[4], rhw[4];
    if (!slot_depths(4, z, rhw)) return 0;
    fx_packet *p = &fx_shared_packet;
    fx_fill_gouraud_quad(p, 0x3a, rgb, xy);
    reinterpret_cast<uint8_t *>(p)[3] = 8;
    psx_set_2d_quad(z[0], rhw[0], z[1], rhw[1], z[2], rhw[2], z[3], rhw[3]);
    fx_draw_prim(&p->head);
    return 1;
}
