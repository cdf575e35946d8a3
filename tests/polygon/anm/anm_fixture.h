// Shared set-up for the skeleton and animation tests: a bare application record with a
// matrix stack whose slots all hold matrices, a recording driver table, skeletons built
// in memory and bone models made of bare render groups.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/directx.h"
#include "list/list.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_stat.h"
#include "mem/mem.h"
#include "polygon/anm.h"
#include "polygon/anm_pose.h"
#include "polygon/rsd.h"
#include "stack/stack.h"

namespace anm_test {

struct driver_log {
    std::vector<std::pair<render_group *, float_matrix>> matrices; // slot 18
    std::vector<render_group *> drawn;                             // slot 29
    std::vector<render_group *> lit;                               // slot 23
    std::vector<render_group *> groups; // to map a matrix set back to its group
};

inline driver_log &log() {
    static driver_log l;
    return l;
}

inline void record_matrix(int kind, float_matrix *m, matrix_set *set, app_record *) {
    for (render_group *g : log().groups)
        if (g->matrices == set && kind == 0) log().matrices.push_back({g, *m});
}
inline void record_draw(render_group *group, app_record *) {
    log().drawn.push_back(group);
}
inline void record_light(render_group *group, light_record *) {
    log().lit.push_back(group);
}

class anm_app_test : public testing::Test {
  protected:
    app_record *app = nullptr;
    uint32_t saved_flags = 0;

    void SetUp() override {
        log() = driver_log();
        app = new app_record();
        app->cycles_per_second = 3000.0;
        app->cycles_per_second_count = 3000;
        app->matrix_stacks[0] = stack_create(32);
        for (int i = 0; i < 32; i++)
            app->matrix_stacks[0]->items[i] = mat_identity(mat_create());
        app->matrix_stacks[0]->count = 1;
        mat_identity(&app->scratch_matrix);
        app->driver_table = driver_table_alloc();
        app->driver_table->set_matrix = record_matrix;
        app->driver_table->draw_group = record_draw;
        app->driver_table->light_group = record_light;
        app_set(app);
        saved_flags = *anm_get_flags_address();
    }
    void TearDown() override {
        *anm_get_flags_address() = saved_flags;
        stack_record *s = app->matrix_stacks[0];
        for (int i = 0; i < s->capacity; i++)
            mat_free(static_cast<float_matrix *>(s->items[i]));
        stack_destroy(s);
        driver_table_free(app->driver_table);
        app_set(nullptr);
        delete app;
    }

    // A loaded bone model made in memory: a bare render group with its own matrix set.
    rsd_resource *bare_model() {
        auto *r = static_cast<rsd_resource *>(mem_calloc(1, sizeof(rsd_resource), "test", 0));
        r->group = render_group_alloc();
        r->matrices = matrix_set_create(0);
        r->matrices->world = mat_identity(mat_create());
        r->group->matrices = r->matrices;
        log().groups.push_back(r->group);
        return r;
    }
};

struct bone_def {
    const char *name;
    const char *parent;
    float length; // as stored: already negated
};

// A skeleton with names and parents resolved as the reader does, traversal not built.
inline skeleton *make_skeleton(const std::vector<bone_def> &defs) {
    skeleton *s = skeleton_create(int32_t(defs.size()));
    for (size_t i = 0; i < defs.size(); i++) {
        s->bones[i].name = mem_strdup(defs[i].name);
        s->bones[i].parent_name = mem_strdup(defs[i].parent);
        s->bones[i].length = defs[i].length;
        s->bones[i].parent = 0;
        if (!strcmp(defs[i].parent, "root")) s->bones[i].parent = -1;
        for (size_t k = 0; k < defs.size(); k++)
            if (!strcmp(defs[k].name, defs[i].parent)) {
                s->bones[i].parent = int32_t(k);
                break;
            }
    }
    return s;
}

// Gives a bone one model entry holding the resource.
inline void attach(int32_t bone, rsd_resource *r, skeleton *s) {
    skeleton_bone *b = &s->bones[bone];
    b->model_count = 1;
    b->model_names = static_cast<char **>(mem_calloc(1, sizeof(char *), "test", 0));
    b->model_names[0] = mem_strdup("MODEL");
    b->models = static_cast<skeleton_model *>(mem_calloc(1, sizeof(skeleton_model), "test", 0));
    b->models[0].resource = r;
}

inline std::vector<std::string> traversal_names(const skeleton *s) {
    std::vector<std::string> out;
    for (list_node *n = s->traversal ? s->traversal->head : nullptr; n; n = n->next) {
        uint32_t e = uint32_t(reinterpret_cast<uintptr_t>(n->item));
        out.push_back(std::string(s->bones[e >> 16].name) + ((e & 0xFFFF) == 1 ? "+" : "-"));
    }
    return out;
}

} // namespace anm_test
