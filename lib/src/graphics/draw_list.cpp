// The application record's deferred draw list: cleared each frame, drawn through the
// driver table's slot 30 with each entry's vertex operation first.
#include "graphics/draw_list.h"

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_sfx.h"
#include "graphics/vertex_op.h"

void draw_list_clear(app_record *app) {
    if (app) draw_list_reset(app->draw_list);
}

void draw_list_flush(app_record *app) {
    if (app) draw_list_draw(app->draw_list, app);
}

void draw_list_draw(draw_list *list, app_record *app) {
    if (!list) return;
    driver_table *t = app_get_driver_table(app);
    for (draw_entry *e = list->head; e; e = e->next) {
        if (e->group && e->has_op) {
            vertex_op *op = &e->op;
            if (op->kind == 1 && op->callback)
                reinterpret_cast<vertex_matrix_proc>(op->callback)(
                    e->own_matrix ? &e->matrix : nullptr,
                    e->has_second ? e->second_matrix : nullptr);
            vertex_op_apply_group(e->group_index, e->group, op);
        }
        if (t && t->draw_entry) t->draw_entry(e, app);
    }
}
