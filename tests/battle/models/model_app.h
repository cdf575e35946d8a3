// An application record with a driver table of its own, enough for models to build their
// render groups and register their textures; installed while it lives. The device's
// matrix slot keeps the world matrix it is given.
#pragma once

#include "graphics/dx_mat.h"
#include "tool_app.h"

struct model_app : tool_app {
    model_app() { table->set_matrix = keep_world; }
    // The world matrix kept as the device's matrix slot does: the first one adopted.
    static void keep_world(int kind, float_matrix *m, matrix_set *set, app_record *) {
        if (kind != 0 || !set || !m) return;
        if (!set->world)
            set->world = m;
        else if (set->world != m)
            *set->world = *m;
    }
};
