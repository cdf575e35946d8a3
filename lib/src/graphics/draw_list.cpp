// The application record's deferred draw list: cleared each frame, drawn through the
// driver table's slot 30 with each entry's vertex operation first.
#include "graphics/draw_list.h"

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_sfx.h"
#include "graphics/instance.h"
#include "graphics/vertex_op.h"

// Collects draws during a frame and replays them later through the driver table. The defer
// functions add an entry with the matrix and vertex operation in force at that moment, the draw
// walk applies each operation just before drawing its entry, and the clear empties the list for
// the next frame. Clearing must not come between deferring and flushing, or the collected entries
// are lost.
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
            // The callback runs before the operation is applied and receives null for each matrix
            // the entry does not have.
            if (op->kind == 1 && op->callback)
                reinterpret_cast<vertex_matrix_proc>(op->callback)(
                    e->own_matrix ? &e->matrix : nullptr,
                    e->has_second ? e->second_matrix : nullptr);
            // The operation works on the group itself, which several entries may share, so it has
            // to run directly before this entry's draw.
            vertex_op_apply_group(e->group_index, e->group, op);
        }
        if (t && t->draw_entry) t->draw_entry(e, app);
    }
}

// The group and state are kept by pointer and must stay valid until the list has been drawn.
draw_entry *draw_list_defer(int i, render_group *g, render_state *s, app_record *app) {
    draw_entry *e = draw_list_add(app->draw_list);
    if (!e) return nullptr;
    e->group_index = i;
    e->group = g;
    e->state = s;
    return e;
}

void draw_list_defer_group(int i, render_group *g, render_state *s, app_record *app) {
    draw_entry *e = draw_list_defer(i, g, s, app);
    if (!e) return;
    if (g->matrices && g->matrices->world) {
        e->own_matrix = 1;
        // Copied by value, so the group's matrix can change before the flush without moving this
        // entry.
        e->matrix = *g->matrices->world;
    }
    if (g->vertex_op_flag) {
        e->op = g->last_op;
        e->has_op = 1;
    }
}

void draw_list_defer_instance(int i, render_group *g, render_state *s, draw_instance *inst,
                              app_record *app) {
    draw_entry *e = draw_list_defer(i, g, s, app);
    if (!e) return;
    switch (g->instances.matrix_mode) {
    case 1:
        e->has_second = 1;
        e->second_matrix = &inst->matrix;
        break;
    case 2:
        e->own_matrix = 1;
        // Mode 2 stores the finished product in the entry, whereas mode 1 keeps only a pointer to
        // the instance's matrix.
        mat_mul(&inst->matrix, &app->scratch_matrix, &e->matrix);
        mat_clear_col3(&e->matrix);
        break;
    default:
        break;
    }
    // The instance's own operation takes precedence; the group's last one is used only when the
    // instance has none.
    if (inst->type == INSTANCE_VERTEX_OP) {
        e->op = inst->op;
        e->has_op = 1;
    } else if (g->vertex_op_flag) {
        e->op = g->last_op;
        e->has_op = 1;
    }
}
