// A render pool test record without a display: a driver table whose drawing slots log
// what they are given, device textures as plain records, and a fresh data root where
// the tests write their models and textures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "file/registry.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_tex.h"
#include "graphics/instance.h"
#include "host/host_file.h"
#include "list/list.h"
#include "ply_text_writer.h"
#include "rsd_writer.h"
#include "shp_writer.h"
#include "tim_writer.h"
#include "tool_file.h"
#include "support/test_folder.h"

namespace render_test {

enum event_kind { DRAW_GROUP, DRAW_OBJECT, BATCH_SETUP, CULL_OFF, CULL_ON };

// Two events are equal when both the kind and the address match, so a test names the exact group
// or object it expects and the whole log can be compared as a vector.
struct event {
    event_kind kind;
    const void *what;
    bool operator==(const event &o) const { return kind == o.kind && what == o.what; }
};

// The static inside an inline function gives each file that includes this header the same log. It
// outlives a single test, which is why SetUp empties it.
inline std::vector<event> &events() {
    static std::vector<event> log;
    return log;
}

inline void log_group(render_group *group, app_record *) {
    events().push_back({DRAW_GROUP, group});
}
inline void log_object(void *object, app_record *) {
    events().push_back({DRAW_OBJECT, object});
}
inline void log_batch(render_group *group, prim_chunk *, app_record *) {
    events().push_back({BATCH_SETUP, group});
}
inline void log_state(int id, int on, app_record *) {
    // The state is named for switching culling off, so on = 1 is logged as CULL_OFF and on = 0 as
    // CULL_ON. Other state ids are dropped, which keeps them out of the expected sequences.
    if (id == RS_NO_CULL) events().push_back({on ? CULL_OFF : CULL_ON, nullptr});
}
// Drawing stays silent so that a flushed batch shows up once in the log, through its setup slot.
inline void no_batch_draw(render_group *, prim_chunk *, app_record *) {}

// The new record points at the caller's data rather than at a device surface. The first argument
// and the format are ignored.
inline texture *plain_tex_load(texture *, tex_data *data, tex_format *) {
    texture *tex = tex_alloc();
    tex->data = data;
    return tex;
}

// Only kind 0 is kept. The first matrix is adopted by pointer and later ones are copied into it:
// after a call with A and then one with B, set->world still points at A, which now holds B's
// values. So the first matrix must live as long as the set is used.
inline void keep_world(int kind, float_matrix *m, matrix_set *set, app_record *) {
    if (kind != 0 || !set || !m) return;
    if (!set->world)
        set->world = m;
    else if (set->world != m)
        *set->world = *m;
}

// Derived fixtures call this SetUp before they create a pool and this TearDown after they free it,
// because the registry, the instance list and the driver table used by the pool belong to the
// record set up here.
class render_fixture : public ::testing::Test {
  protected:
    std::unique_ptr<app_record> app;
    driver_table *table = nullptr;
    std::string root;

    void SetUp() override {
        events().clear();
        root = test_folder();
        host_set_data_root(root.c_str());
        app = std::make_unique<app_record>();
        app->d3d2 = 1;
        app->group_list = list_create(nullptr);
        app->tex_registry = registry_create(tex_registry_item_free);
        app->instances = instance_list_create(64);
        table = driver_table_alloc();
        table->set_matrix = keep_world;
        // Group buffers are allocated and built by real procedures, so loaded models carry a
        // usable group; only the drawing below is replaced by logging.
        table->group_buffers_alloc = d3d2_group_arrays_alloc;
        table->group_build = d3d2_group_array_build;
        table->tex_load = plain_tex_load;
        table->draw_group = log_group;
        table->draw_object = log_object;
        table->set_render_state = log_state;
        // The array holds the addresses of the slots, so assigning through p changes the table
        // itself.
        drv_batch_proc *setups[] = {&table->batch_setup_flat,      &table->batch_setup_gouraud,
                                    &table->batch_setup_tex,       &table->batch_setup_page,
                                    &table->batch_setup_pal,       &table->batch_setup_3d_flat,
                                    &table->batch_setup_3d_gouraud};
        for (drv_batch_proc *p : setups)
            *p = log_batch;
        drv_batch_proc *draws[] = {&table->batch_draw_flat,    &table->batch_draw_gouraud,
                                   &table->batch_draw_tex,     &table->batch_draw_pages,
                                   &table->batch_draw_3d_flat, &table->batch_draw_3d_gouraud};
        for (drv_batch_proc *p : draws)
            *p = no_batch_draw;
        app->driver_table = table;
        app_set(app.get());
    }

    void TearDown() override {
        // These are released while the record is still current and its driver table still
        // attached, so release code that looks at either one finds it.
        registry_destroy(app->tex_registry);
        list_destroy(app->group_list);
        instance_list_free(app->instances);
        // Detached before it is freed, so the record never holds a dangling table.
        app->driver_table = nullptr;
        driver_table_free(table);
        // The global pointer is cleared here because the record itself dies later, with the
        // fixture's unique_ptr.
        app_set(nullptr);
        host_set_data_root(nullptr);
    }

    std::string host(const std::string &name) const { return root + "/" + name; }

    void put_text(const std::string &name, const std::string &text) {
        std::filesystem::create_directories(std::filesystem::path(host(name)).parent_path());
        // A failed ASSERT leaves only this helper. The test is marked as failed but its caller
        // carries on.
        ASSERT_EQ(tool_write_file(host(name).c_str(),
                                  reinterpret_cast<const uint8_t *>(text.data()), text.size()),
                  1);
    }

    // A 4 x 4 16-bit texture.
    void put_tim(const std::string &name) {
        std::filesystem::create_directories(std::filesystem::path(host(name)).parent_path());
        tim_file t = tim_file_make(2, 4, 4, 0);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                tim_file_set_pixel(&t, x, y, tim_color(31, 0, 0, 0));
        ASSERT_EQ(tim_file_write(t, host(name)), 1);
    }

    // A one-frame sprite table in its text form.
    void put_spt(const std::string &name) {
        shp_writer_frame f;
        f.items.resize(1);
        f.items[0].width = 2;
        f.items[0].height = 2;
        put_text(name, spt_hex_text(shp_table_bytes({f})));
    }

    // A one-triangle untextured model.
    void put_model(const std::string &folder, const std::string &name) {
        std::vector<ply_text_vertex> v = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
        ply_text_polygon tri;
        // Corner 0 keeps its default; corners 1 and 2 pick the second and third vertex of the list
        // above.
        tri.vertex[1] = 1;
        tri.vertex[2] = 2;
        ply_text_attribute a;
        a.rgb[0][0] = 200;
        // The folder is joined to the name as it is, so it must end in a slash: "FX/" and "RING"
        // give "FX/RING.PLY".
        put_text(folder + name + ".PLY", ply_polygon_text(v, {}, {tri}));
        put_text(folder + name + ".MAT", ply_attribute_text({a}));
        rsd_text r;
        // The RSD text names its parts without the folder. No .GRP file is written for the name
        // given here.
        r.polygon = name + ".PLY";
        r.attribute = name + ".MAT";
        r.group = name + ".GRP";
        put_text(folder + name + ".RSD", rsd_text_build(r));
    }
};

} // namespace render_test
