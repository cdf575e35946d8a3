// An application record for tools that build render models off-line (the converters make
// each part's render model as they write it): a driver table with no device behind it,
// installed while it lives.
#pragma once

#include <memory>

#include "file/registry.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_tex.h"
#include "list/list.h"

struct tool_app {
    tool_app() : app(std::make_unique<app_record>()) {
        app->group_list = list_create(nullptr);
        app->tex_registry = registry_create(tex_registry_item_free);
        table = driver_table_alloc();
        app_set_driver_table(table, app.get());
        app_set(app.get());
    }
    ~tool_app() {
        registry_destroy(app->tex_registry);
        list_destroy(app->group_list);
        app_set_driver_table(nullptr, app.get());
        driver_table_free(table);
        app_set(nullptr);
    }
    tool_app(const tool_app &) = delete;
    tool_app &operator=(const tool_app &) = delete;
    std::unique_ptr<app_record> app;
    driver_table *table = nullptr;
};
