/*
 * Builds vertex tables for simple round shapes and blends a model's vertices between two such
 * tables. The ball and the dome share one ring builder and differ in how far down the rings go and
 * in the spike. The morph passes its tables and blend factor to a per-vertex callback through
 * file-level variables, so one morph has to finish before another begins.
 */
#include "effects/limit/key_shape.h"

#include <cmath>

#include "graphics/vertex_op.h"
#include "host/host_device.h"
#include "polygon/rsd.h"

namespace {

// Set by key_shape_morph just before the vertex walk, because the callback has no parameter for
// them.
const psx_svector *g_from;
const psx_svector *g_to;
float g_t;

void morph_vertex(int32_t i, polygon_vector *, host_d3d_lvertex *v) {
    v->x = float(g_from[i].x) + float(g_to[i].x - g_from[i].x) * g_t;
    v->y = float(g_from[i].y) + float(g_to[i].y - g_from[i].y) * g_t;
    v->z = float(g_from[i].z) + float(g_to[i].z - g_from[i].z) * g_t;
}

// Points on rings of equal angle steps from the top, as evenly as a count allows.
void rings(psx_svector *out, int32_t count, int32_t radius, int32_t height, int32_t spike,
           double last_angle) {
    if (count <= 0) return;
    const int32_t per_ring = count < 12 ? count : 12;
    const int32_t ring_count = (count + per_ring - 1) / per_ring;
    for (int32_t i = 0; i < count; i++) {
        const int32_t ring = i / per_ring, k = i % per_ring;
        // Three rings of a ball lie at 0, 90 and 180 degrees. A lone ring stays at angle 0, which
        // puts its points at the top.
        const double down = ring_count > 1 ? last_angle * ring / (ring_count - 1) : 0.0;
        // With 12 points a ring the step is 30 degrees, and odd rings are turned by half of it,
        // 15, so their points fall between those of their neighbours.
        const double round = 6.283185307179586 * (k + 0.5 * (ring & 1)) / per_ring;
        const double push = (i & 1) ? 1.0 + spike / 16.0 : 1.0;
        const double across = std::sin(down) * radius * push;
        out[i] = {int16_t(std::lround(across * std::sin(round))),
                  int16_t(std::lround(-std::cos(down) * height * push)),
                  int16_t(std::lround(across * std::cos(round))), 0};
    }
}

} // namespace

void key_shape_ball(psx_svector *out, int32_t count, int32_t radius, int32_t height,
                    int32_t spike) {
    rings(out, count, radius, height, spike, 3.141592653589793);
}

void key_shape_dome(psx_svector *out, int32_t count, int32_t radius, int32_t height) {
    rings(out, count, radius, height, 0, 1.5707963267948966);
}

void key_shape_morph(rsd_resource *model, const psx_svector *from, const psx_svector *to,
                     int32_t count, int32_t step, int32_t steps) {
    if (!model || !model->group || steps <= 0) return;
    g_from = from;
    g_to = to;
    g_t = float(step) / float(steps);
    render_group_for_each_vertex_src_within(morph_vertex, count, model->group);
}
