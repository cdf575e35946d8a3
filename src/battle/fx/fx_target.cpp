/*
 * Hands finished drawing records to the renderer or to whatever target is installed in its place.
 * Callers fetch the current table with fx_target and call its functions, while fx_draw_prim is the
 * way for packets and first asks whether the console layers are on. The renderer's own functions
 * turn quads and models into instances, and draw packets and whole models at once.
 */
#include "battle/fx/fx_target.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/instance.h"
#include "polygon/rsd.h"

namespace {

int32_t renderer_quad(const fx_quad *q) {
    draw_instance *inst = prim_batch_new_instance(q->batch);
    if (!inst) return 0;
    auto *r = static_cast<prim_record *>(inst->data);
    for (int i = 0; i < 4; i++) {
        r->x[i] = q->x[i];
        r->y[i] = q->y[i];
        r->z[i] = q->z[i];
        r->u[i] = q->u[i];
        r->v[i] = q->v[i];
        r->color[i] = q->color;
        r->rhw[i] = 1.0f;
    }
    r->page = q->page;
    inst->matrix = q->world;
    return 1;
}

int32_t renderer_model(const fx_model *m) {
    app_record *app = app_get();
    if (!m->group || !app) return 0;
    // A group drawn from a render pool draws the instances of its pool's list only.
    instance_list *list = m->group->instances.list ? m->group->instances.list : app->instances;
    draw_instance *inst = instance_alloc(&m->group->instances, list);
    if (!inst) return 0;
    inst->type = INSTANCE_VERTEX_OP;
    inst->matrix = m->world;
    inst->op = m->op;
    return 1;
}

void renderer_packet(const psx_prim_packet *p) {
    psx_draw_prim(p);
}

void renderer_rsd(rsd_resource *model, const float_matrix *world) {
    app_record *app = app_get();
    if (!app) return;
    // rsd_set_matrix gets a copy, so the caller's const matrix stays as it was.
    float_matrix m = *world;
    rsd_set_matrix(&m, model, app);
    gfx_draw_rsd(model, app);
}

// Never null: fx_use_target puts the renderer's table here when given null.
const fx_draw_target *g_target = &fx_renderer_target;

} // namespace

const fx_draw_target fx_renderer_target = {renderer_quad, renderer_model, renderer_packet,
                                           renderer_rsd};

void fx_use_target(const fx_draw_target *target) {
    g_target = target ? target : &fx_renderer_target;
}

const fx_draw_target *fx_target(void) {
    return g_target;
}

int32_t fx_drawing_on(void) {
    return psx_layers_enabled();
}

void fx_draw_prim(const psx_prim_packet *packet) {
    // The test comes before the target, so a recorder gets no packets either while the layers are
    // off.
    if (!fx_drawing_on()) return;
    g_target->packet(packet);
}
