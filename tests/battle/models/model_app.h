// An application record with a driver table of its own, enough for models to build their
// render groups and register their textures; installed while it lives.
#pragma once

#include <memory>

#include "file/registry.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_tex.h"
#include "list/list.h"

struct model_app {
    model_app() {
        app = std::make_unique<app_record>();
        app->group_list = list_create(nullptr);
        app->tex_registry = registry_create(tex_registry_item_free);
        table = driver_table_alloc();
        table->set_matrix = keep_world;
        app_set_driver_table(table, app.get());
        app_set(app.get());
    }
    ~model_app() {
        registry_destroy(app->tex_registry);
        list_destroy(app->group_list);
        app_set_driver_table(nullptr, app.get());
        driver_table_free(table);
        app_set(nullptr);
    }
    model_app(const model_app &) = delete;
    model_app &operator=(const model_app &) = delete;
    // The world matrix kept as the device's matrix slot does: the first one adopted.
    static void keep_world(int kind, float_matrix *m, matrix_set *set, app_record *) {
        if (kind != 0 || !set || !m) return;
        if (!set->world)
            set->world = m;
        else if (set->world != m)
            *set->world = *m;
    }
    std::unique_ptr<app_record> app;
    driver_table *table = nullptr;
};
