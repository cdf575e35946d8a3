// One scene drawn by both Direct3D flavours on the headless device and compared pixel for
// pixel: a panel of batch instances as the sample's field draws it, a textured
// pre-transformed triangle, a lit 3-D triangle whose colours the lights write through the
// vertex locks, an unlit 3-D triangle, matrix instances of a lit group, and blended
// triangles that wait in the draw list for the semi-transparent pass (one of them as
// instances). With d3d2 = 0 every draw is an execute buffer run by the interpreter.
//
// One difference is allowed and kept out of the scene: the execute buffer has no colour-key
// state, so a colour-keyed texture keeps its keyed texels on the first device where the
// second device discards them. The textures here carry no key.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/display/display_fixture.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rendx.h"
#include "graphics/dx_sfx.h"
#include "graphics/dx_tex.h"
#include "graphics/draw_list.h"
#include "graphics/g_drv.h"
#include "graphics/group_build.h"
#include "graphics/instance.h"
#include "graphics/light.h"
#include "graphics/sort_list.h"
#include "host/host_exec.h"
#include "mem/mem.h"
#include "support/triangle_model.h"

using display_test::display_fixture;

namespace {

float_matrix translation(float x, float y, float z) {
    float_matrix m;
    float_vector3 v = {x, y, z};
    mat_translation(&v, &m);
    return m;
}

// A 4 x 4 texture of four colour bands, without a colour key.
tex_data *banded_texture() {
    tex_data *d = tex_data_create();
    pixfmt_set(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, &d->format);
    d->format.width = 4;
    d->format.height = 4;
    d->bpp_min = 16;
    d->bpp_max = 16;
    d->green_min = 6;
    d->green_max = 6;
    d->alpha_max = 8;
    d->source_bpp = 32;
    d->pixels = static_cast<uint8_t *>(mem_malloc(64, "test", __LINE__));
    const uint32_t bands[4] = {0xFFFF4000u, 0xFF40FF40u, 0xFF2040FFu, 0xFFFFFFFFu};
    for (int i = 0; i < 16; i++)
        memcpy(d->pixels + 4 * i, &bands[i % 4], 4);
    return d;
}

// The support triangle reshaped: mode, corners, and for 3-D models normals facing the eye
// and texture coordinates.
struct shaped_triangle : triangle_model {
    polygon_vector normals[3];
    polygon_uv uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
    shaped_triangle(int mode, const polygon_vector (&corners)[3], uint32_t color) {
        model.vertex_mode = mode;
        for (int i = 0; i < 3; i++) {
            vertices[i] = corners[i];
            normals[i] = {0.0f, 0.0f, -1.0f};
            colors[i] = color;
        }
        model.normals = normals;
        model.normal_count = 3;
        model.uvs = uvs;
        model.uv_count = 3;
        record.textured = 1;
    }
};

// Everything the scene draws, built on the running flavour and freed with it.
struct scene {
    app_record *app;
    shaped_triangle textured{
        2, {{100, 100, 0.5f}, {300, 100, 0.5f}, {100, 300, 0.5f}}, 0xFFFFFFFFu};
    shaped_triangle blended{2, {{150, 150, 0.4f}, {400, 150, 0.4f}, {150, 350, 0.4f}}, 0xFF00FFFFu};
    shaped_triangle lit{1, {{-300, -100, 0}, {-100, -100, 0}, {-300, 100, 0}}, 0xFFFFFFFFu};
    shaped_triangle unlit{0, {{100, -100, 0}, {300, -100, 0}, {100, 100, 0}}, 0xFFFFFFFFu};
    shaped_triangle copies{1, {{-60, 120, 0}, {60, 120, 0}, {-60, 240, 0}}, 0xFFFFFFFFu};
    shaped_triangle ghosts{1, {{-60, -260, 0}, {60, -260, 0}, {-60, -140, 0}}, 0xFFFFFFFFu};

    tex_data *texture_data = nullptr;
    light_record *light = nullptr;
    prim_batch *panel = nullptr;
    std::vector<render_state *> states;
    std::vector<matrix_set *> sets;
    std::vector<render_group *> groups;
    render_group *lit_group = nullptr, *copies_group = nullptr, *ghosts_group = nullptr;

    explicit scene(app_record *a) : app(a) {}
    ~scene() {
        if (panel) prim_batch_destroy(panel);
        for (render_group *g : groups)
            render_group_free(g);
        for (matrix_set *s : sets)
            matrix_set_free(s);
        for (render_state *s : states)
            render_state_destroy(0, s);
        if (texture_data) tex_data_free(texture_data);
        if (light) light_free(1, light);
    }

    // A set whose world matrix puts the model at depth 700 before the camera.
    matrix_set *placed(float x, float y) {
        matrix_set *set = matrix_set_create_empty();
        float_matrix *world = mat_create();
        *world = translation(x, y, 700.0f);
        gfx_set_matrix(0, world, set, app);
        sets.push_back(set);
        return set;
    }

    // The model owns its state, as models read from files do.
    render_group *group(shaped_triangle &t, render_state *s, matrix_set *set,
                        const render_setup &setup) {
        t.model.render_states = s;
        t.model.render_state_count = 1;
        render_setup copy = setup;
        render_group *g = gfx_create_render_group(set, nullptr, &t.model, &copy, app);
        EXPECT_NE(g, nullptr);
        if (g) groups.push_back(g);
        return g;
    }

    render_state *plain(int blend_mode) {
        render_setup setup;
        render_setup_init(&setup);
        setup.blend_mode = blend_mode;
        render_state *s = render_state_create_plain(1, &setup, app);
        states.push_back(s);
        return s;
    }

    void build() {
        render_setup setup;
        render_setup_init(&setup);
        setup.source_flags = 1; // vertex locks

        setup.texture_data = texture_data = banded_texture();
        render_state *tex = render_state_create_tex(0, 1, nullptr, &setup, app);
        ASSERT_NE(tex, nullptr);
        states.push_back(tex);
        setup.texture_data = nullptr;
        group(textured, tex, nullptr, setup);
        group(blended, plain(0), nullptr, setup);

        // Light records per vertex for the lights to write the colours.
        render_setup lights = setup;
        lights.flags |= 0x2000000u;
        lit_group = group(lit, plain(4), placed(0, 0), lights);
        light = light_create_default();
        ASSERT_NE(light, nullptr);
        float_matrix identity;
        mat_identity(&identity);
        light_transform(&identity, light);

        group(unlit, plain(4), placed(0, 0), setup);

        copies_group = group(copies, plain(4), placed(0, 0), setup);
        ghosts_group = group(ghosts, plain(1), placed(0, 0), setup);
        for (render_group *g : {copies_group, ghosts_group}) {
            ASSERT_NE(g, nullptr);
            g->instances.active = 1;
            g->instances.matrix_mode = 1;
        }
        render_group_set_color(0xFFFF8000u, copies_group);
        render_group_set_color(0xFF0080FFu, ghosts_group);

        // The panel as the sample's field makes it.
        render_setup batch;
        render_setup_init(&batch);
        batch.matrix_count = 1;
        batch.source_flags = 1;
        panel = prim_batch_create(1, PRIM_SF2D, &batch, nullptr, app->prim_batch_pool);
        ASSERT_NE(panel, nullptr);
    }

    void take(render_group *g, float x, float y) {
        draw_instance *inst = instance_alloc(&g->instances, app->instances);
        ASSERT_NE(inst, nullptr);
        inst->type = INSTANCE_MATRIX;
        inst->matrix = translation(x, y, 700.0f);
    }

    // One frame in the sample field's order: pools reset, opaque pass, semi-transparent
    // pass, the draw list, the sorted list.
    void frame() {
        instance_pool_reset(app);
        draw_list_clear(app);
        sort_list_clear(app);
        gfx_clear_viewport_all(app);
        ASSERT_NE(gfx_begin_scene(0, app), 0);
        gfx_light_group(lit_group, light);
        take(copies_group, -250, 0);
        take(copies_group, 250, 0);
        take(ghosts_group, -150, 0);
        take(ghosts_group, 150, 0);
        uint32_t z;
        const float near = 1e-6f;
        memcpy(&z, &near, 4);
        prim_batch_add_rect(24, 408, 592, 48, 0xFF101830u, 0, z, panel);
        prim_batch_add_rect(16, 400, 608, 64, 0xFF203060u, 0, z, panel);
        gfx_draw_group(panel->group, app);
        for (render_group *g : groups)
            gfx_draw_group(g, app);
        gfx_set_render_mode(1, app);
        draw_list_flush(app);
        sort_list_draw(app);
        gfx_end_scene(app);
    }
};

class Flavours : public display_fixture {
  protected:
    // A fresh record on the given flavour, started as the game starts it.
    void restart(int d3d2) {
        dx_uninitialize(app);
        app_set(nullptr);
        delete app;
        display_fixture::SetUp();
        app->d3d2 = d3d2;
        app->projection_params.fov = 90.0f;
        app->projection_params.near_plane = 125.0f;
        app->projection_params.far_plane = 50000.0f;
        start_ok();
    }

    std::vector<uint16_t> back_surface() {
        std::vector<uint16_t> out;
        host_surface_desc *desc = dx_lock_surface(1);
        EXPECT_NE(desc, nullptr);
        if (!desc) return out;
        out.resize(size_t(desc->width) * desc->height);
        for (uint32_t y = 0; y < desc->height; y++)
            memcpy(&out[size_t(y) * desc->width],
                   static_cast<uint8_t *>(desc->surface) + size_t(y) * desc->pitch,
                   size_t(desc->width) * 2);
        dx_unlock_surface(1);
        return out;
    }

    // The scene's second frame (the first one leaves matrices and colours as every later
    // one finds them).
    std::vector<uint16_t> draw(int d3d2) {
        restart(d3d2);
        EXPECT_EQ(app->d3d_device2 != nullptr, d3d2 == 1);
        scene s(app);
        s.build();
        if (testing::Test::HasFatalFailure()) return {};
        s.frame();
        s.frame();
        return back_surface();
    }
};

} // namespace

TEST_F(Flavours, BothFlavoursDrawTheSceneAlike) {
    std::vector<uint16_t> second = draw(1);
    std::vector<uint16_t> first = draw(0);
    ASSERT_EQ(second.size(), size_t(640 * 480));
    ASSERT_EQ(first.size(), second.size());

    // Every part of the scene is on the screen, where the second device puts it.
    auto at = [&](const std::vector<uint16_t> &p, int x, int y) { return p[size_t(y) * 640 + x]; };
    const uint16_t teal = at(second, 152, 340); // the blended triangle over nothing
    EXPECT_NE(teal, 0);
    EXPECT_NE(at(second, 18, 402), 0);                     // panel frame
    EXPECT_NE(at(second, 320, 430), at(second, 18, 402));  // panel inside
    EXPECT_NE(at(second, 105, 110), at(second, 230, 110)); // texture bands
    EXPECT_EQ(at(second, 370, 215), 0xFFFF);               // unlit, white
    EXPECT_NE(at(second, 222, 285), 0);                    // a lit instance
    EXPECT_NE(at(second, 225, 212), teal);                 // lit under the blend
    EXPECT_NE(at(second, 254, 157), teal);                 // a blended instance
    EXPECT_EQ(at(second, 600, 100), 0);

    int differ = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (at(first, x, y) != at(second, x, y)) {
                if (!differ) first_x = x, first_y = y;
                differ++;
            }
    EXPECT_EQ(differ, 0) << "first at (" << first_x << ", " << first_y
                         << "): " << at(first, first_x, first_y) << " against "
                         << at(second, first_x, first_y);
}
