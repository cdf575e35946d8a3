// Render groups made in memory for the vertex-operation and lighting tests: an
// application record on the DrawPrimitive path with a driver table that records the
// palette slots, and groups of lit vertices with their vertex locks and light records.
#pragma once

#include <cstring>
#include <vector>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/light.h"
#include "mem/mem.h"

namespace lit_test {

// Arguments of the palette slots 20 and 21.
struct palette_call {
    int slot, first, count, dest_first;
    const void *colors;
    tex_palette *palette;
    texture *tex;
};

inline std::vector<palette_call> &palette_calls() {
    static std::vector<palette_call> calls;
    return calls;
}

inline int record_upload(int first, int count, int device_first, tex_palette *palette,
                         texture *tex) {
    palette_calls().push_back({20, first, count, device_first, nullptr, palette, tex});
    return 1;
}

inline int record_write(int first, int count, const uint32_t *colors, int dest_first,
                        tex_palette *palette) {
    palette_calls().push_back({21, first, count, dest_first, colors, palette, nullptr});
    return 1;
}

// An app record set as the global one, on the DrawPrimitive path, for one test.
struct app_scope {
    app_record *app = new app_record();
    driver_table *table = driver_table_alloc();
    app_scope() {
        app->d3d2 = 1;
        table->palette_upload = record_upload;
        table->palette_write = record_write;
        table->light_group = light_apply;
        app->driver_table = table;
        app_set(app);
        palette_calls().clear();
    }
    ~app_scope() {
        app_set(nullptr);
        driver_table_free(table);
        delete app;
    }
};

inline uint32_t color_of(const render_group *g, int i, int j) {
    host_d3d_lvertex v;
    memcpy(&v, static_cast<const uint8_t *>(g->arrays[i]->vertices) + 32 * j, 32);
    return v.color;
}

inline host_d3d_lvertex &vertex_of(render_group *g, int i, int j) {
    return static_cast<host_d3d_lvertex *>(g->arrays[i]->vertices)[j];
}

// A group of `groups` vertex groups of `count` lit vertices each; vertex j of group i
// sits at (j, i, j + 1) with colour `color` and, with light records, base colour
// `base` and no normal. Freed with render_group_free.
inline render_group *make_group(int groups, int count, uint32_t color, uint32_t base,
                                bool with_lights = true) {
    render_group *g = render_group_alloc();
    g->group_count = groups;
    g->arrays = static_cast<vertex_array **>(
        mem_calloc(size_t(groups), sizeof(vertex_array *), "tests/light", __LINE__));
    g->locks = static_cast<vertex_lock *>(
        mem_calloc(size_t(groups), sizeof(vertex_lock), "tests/light", __LINE__));
    for (int i = 0; i < groups; i++) {
        vertex_array *a = vertex_array_create();
        a->vertex_type = HOST_D3DVT_LVERTEX;
        a->vertex_count = count;
        a->vertices = mem_calloc(size_t(count), 32, "tests/light", __LINE__);
        g->arrays[i] = a;
        g->locks[i].vertex_count = count;
        if (with_lights)
            g->locks[i].colors = static_cast<vertex_light *>(
                mem_calloc(size_t(count), sizeof(vertex_light), "tests/light", __LINE__));
        for (int j = 0; j < count; j++) {
            host_d3d_lvertex &v = vertex_of(g, i, j);
            v.x = float(j);
            v.y = float(i);
            v.z = float(j + 1);
            v.color = color;
            v.specular = 0xFF000000u;
            if (with_lights) {
                g->locks[i].colors[j].base_color = base;
                color_unpack(base, g->locks[i].colors[j].base);
            }
        }
    }
    return g;
}

} // namespace lit_test
