// Light records and their matrices, the per-vertex lighting and fog rules, the lighting
// passes of slot 23, vertex light records from models, and the colour operations on
// vertex groups (with their palette forms).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/dx_mat.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/light/lit_group.h"
#include "polygon/polygon.h"

using namespace lit_test;

namespace {

void expect_rows(const float_matrix &m, const float_matrix &want) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(m.m[r][c], want.m[r][c], 1e-6f) << r << "," << c;
}

TEST(LightRecord, ThreeLightsFoldIntoTheLightMatrix) {
    app_scope scope;
    const float_vector3 d0 = {1, 0, 0}, d1 = {0, 1, 0}, d2 = {0, 0.6f, 0.8f};
    // Light 0 pure red, light 1 pure green at half, light 2 white; ambient (r 51, g 102,
    // b 153).
    light_record *l =
        light_create3(&d0, &d1, &d2, 0xFFFF0000u, 0xFF008000u, 0xFFFFFFFFu, 0xFF336699u);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->flags, 9u);
    EXPECT_EQ(l->count, 3);
    EXPECT_EQ(l->fog_mode, 0);
    EXPECT_EQ(l->fog_color, 0xFF000000u);
    EXPECT_EQ(l->ambient_color, 0xFF336699u);
    EXPECT_FLOAT_EQ(l->ambient[0], 153.0f); // blue first
    EXPECT_FLOAT_EQ(l->ambient_unit[2], 51.0f * 0.003921569f);
    EXPECT_FLOAT_EQ(l->sources[1]->color_unit[1], 128.0f * 0.003921569f);
    EXPECT_FLOAT_EQ(l->direction.m[2][1], 0.6f);
    EXPECT_FLOAT_EQ(l->direction.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(l->color.m[0][0], 1.0f); // red of light 0
    EXPECT_FLOAT_EQ(l->color.m[1][1], 128.0f * 0.003921569f);

    // Row r of the light matrix: the sum over the lights of colour_r x direction.
    const float w = 255.0f * 0.003921569f, h = 128.0f * 0.003921569f;
    float_matrix want;
    mat_identity(&want);
    want.m[0][0] = 1.0f;
    want.m[0][1] = w * 0.6f;
    want.m[0][2] = w * 0.8f;
    want.m[1][0] = 0.0f;
    want.m[1][1] = h + w * 0.6f;
    want.m[1][2] = w * 0.8f;
    want.m[2][0] = 0.0f;
    want.m[2][1] = w * 0.6f;
    want.m[2][2] = w * 0.8f;
    expect_rows(l->light, want);

    // Re-aimed by the identity: the light matrix with the ambient column.
    float_matrix id;
    mat_identity(&id);
    light_transform(&id, l);
    want.m[0][3] = l->ambient_unit[2];
    want.m[1][3] = l->ambient_unit[1];
    want.m[2][3] = l->ambient_unit[0];
    want.m[3][3] = 1.0f;
    expect_rows(l->lighting, want);

    // A quarter turn: the transpose against the plain product.
    float_matrix turn = {};
    turn.m[0][1] = 1;
    turn.m[1][0] = -1;
    turn.m[2][2] = 1;
    turn.m[3][3] = 1;
    light_transform(&turn, l);
    for (int r = 0; r < 3; r++) {
        EXPECT_FLOAT_EQ(l->lighting.m[r][0], l->light.m[r][1]);
        EXPECT_FLOAT_EQ(l->lighting.m[r][1], -l->light.m[r][0]);
    }
    light_transform_direct(&turn, l);
    for (int r = 0; r < 3; r++) {
        EXPECT_FLOAT_EQ(l->lighting.m[r][0], -l->light.m[r][1]);
        EXPECT_FLOAT_EQ(l->lighting.m[r][1], l->light.m[r][0]);
        EXPECT_FLOAT_EQ(l->lighting.m[r][3], want.m[r][3]);
    }
    light_free(1, l);

    // A missing source leaves its identity row and column.
    light_source *s = light_source_create(0xFF000000u, &d2);
    light_record *partial = light_record_create(s, nullptr, nullptr, 0);
    ASSERT_NE(partial, nullptr);
    EXPECT_FLOAT_EQ(partial->direction.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(partial->color.m[2][2], 1.0f);
    light_free(1, partial);
    light_free(1, nullptr);
}

TEST(LightRecord, DefaultLightsFogBetweenTheProjectionPlanes) {
    app_scope scope;
    scope.app->projection_params.near_plane = 100.0f;
    scope.app->projection_params.far_plane = 200.0f;
    light_record *l = light_create_default();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->fog_mode, 3);
    EXPECT_EQ(l->fog_color, 0xFF808080u);
    EXPECT_FLOAT_EQ(l->fog_start, 100.0f);
    EXPECT_FLOAT_EQ(l->fog_end, 200.0f);
    EXPECT_EQ(l->sources[0]->color, 0xFFAB7071u);
    EXPECT_FLOAT_EQ(l->direction.m[1][2], -0.958251953125f);
    EXPECT_EQ(l->ambient_color, 0xFF747372u);
    light_free(1, l);
}

// A lighting matrix whose I is (red, green, blue) = the given values for normal (1,0,0),
// with the ambient terms in column 3.
float_matrix lighting_for(float red, float green, float blue, float ar, float ag, float ab) {
    float_matrix m = {};
    m.m[0][0] = red - ar;
    m.m[1][0] = green - ag;
    m.m[2][0] = blue - ab;
    m.m[0][3] = ar;
    m.m[1][3] = ag;
    m.m[2][3] = ab;
    m.m[3][3] = 1;
    return m;
}

TEST(Lighting, PerVertexRulesClampTintAndFloor) {
    const polygon_vector n = {1, 0, 0};
    const uint32_t base_color = 0xFF64C8C8u; // blue 200, green 200, red 100
    float base[4];
    color_unpack(base_color, base);
    const uint32_t tint = 0xFF102030u;
    float tint_unit[4];
    color_unpack(tint, tint_unit);
    color_scale_unit(tint_unit);

    struct row {
        const char *name;
        float red, green, blue, ambient;
        uint32_t clamped, tinted, floor, floor_tinted, capped;
    };
    // Channel bytes are written as blue | green << 8 | red << 16 over alpha 0xAA.
    const row rows[] = {
        // Facing away, no ambient: black from the clamped rules.
        {"away", -0.5f, -0.5f, -0.5f, 0.0f, 0xAA000000u, 0xAA000000u, 0xAA000000u, 0xAA000000u,
         0xAA000000u},
        // I = 1.5: 200 saturates; red 150 stays below.
        {"bright", 1.5f, 1.5f, 1.5f, 0.0f, 0xAA96FFFFu,
         0xAA000000u | (uint32_t(lrintf(150 * tint_unit[2])) << 16) | 0x2030u, 0xAA96FFFFu,
         0xAA000000u | (uint32_t(lrintf(150 * tint_unit[2])) << 16) | 0x2030u, 0xAA64C8C8u},
        // Ties round to even: 0.5 x 100 = 50, 0.5 x 200 = 100.
        {"half", 0.5f, 0.5f, 0.5f, 0.0f, 0xAA326464u, 0, 0xAA326464u, 0, 0xAA326464u},
        // Below the ambient term the floor rules give base x ambient.
        {"floor", 0.1f, 0.1f, 0.1f, 0.25f, 0xAA0A1414u, 0, 0xAA193232u, 0, 0xAA0A1414u},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        float_matrix m = lighting_for(r.red, r.green, r.blue, r.ambient, r.ambient, r.ambient);
        uint32_t out = 0xAA000000u;
        light_color_clamped(&m, &n, base, base_color, reinterpret_cast<uint8_t *>(&out));
        EXPECT_EQ(out, r.clamped);
        out = 0xAA000000u;
        light_color_floor(&m, &n, base, base_color, reinterpret_cast<uint8_t *>(&out));
        EXPECT_EQ(out, r.floor);
        out = 0xAA000000u;
        light_color_capped(&m, &n, base, base_color, reinterpret_cast<uint8_t *>(&out));
        EXPECT_EQ(out, r.capped);
        if (r.tinted) {
            out = 0xAA000000u;
            light_color_tinted(tint, tint_unit, &m, &n, base, base_color,
                               reinterpret_cast<uint8_t *>(&out));
            EXPECT_EQ(out, r.tinted);
            out = 0xAA000000u;
            light_color_floor_tinted(tint, tint_unit, &m, &n, base, base_color,
                                     reinterpret_cast<uint8_t *>(&out));
            EXPECT_EQ(out, r.floor_tinted);
        }
    }
}

TEST(Fog, TableRampsAndDepthsPickEntries) {
    light_record l = {};
    float_matrix shift;
    mat_identity(&shift);
    shift.m[3][2] = 100.0f; // fog depth = z + 100
    fog_set_table(100.0f, 200.0f, &shift, 0xFF808080u, &l);
    EXPECT_EQ(l.fog_mode, 3);
    EXPECT_EQ(l.fog_table[0], 0xFF000000u);
    EXPECT_EQ(l.fog_table[128], 0xFF404040u);
    EXPECT_EQ(l.fog_table[255], 0xFF808080u);
    EXPECT_FLOAT_EQ(l.table_scale, 2.55f);
    EXPECT_FLOAT_EQ(l.fog_inverse, 0.01f);

    EXPECT_EQ(fog_at_depth(100.0f, &l), 0xFF000000u);
    EXPECT_EQ(fog_at_depth(150.0f, &l), l.fog_table[128]); // 127.5 to even
    EXPECT_EQ(fog_at_depth(200.0f, &l), 0xFF808080u);
    EXPECT_EQ(fog_at_depth(1e9f, &l), 0xFF808080u);

    host_d3d_lvertex v = {};
    v.z = 50.0f;
    fog_depth_table(&v, &l);
    EXPECT_EQ(v.specular, l.fog_table[128]);
    fog_none(&v, &l);
    EXPECT_EQ(v.specular, 0xFF000000u);
    fog_constant(&v, &l);
    EXPECT_EQ(v.specular, 0xFF808080u);
    v.specular = 7;
    fog_keep(&v, &l);
    EXPECT_EQ(v.specular, 7u);

    fog_set_fixed(150.0f, 100.0f, 200.0f, nullptr, 0xFF808080u, &l);
    EXPECT_EQ(l.fog_mode, 2);
    fog_update_fixed(&l);
    EXPECT_EQ(l.fog_specular, l.fog_table[128]);
    fog_depth_fixed(&v, &l);
    EXPECT_EQ(v.specular, l.fog_table[128]);

    // An empty range never divides: every depth is at one end.
    fog_set_table(5.0f, 5.0f, nullptr, 0xFF808080u, &l);
    EXPECT_EQ(fog_at_depth(5.0f, &l), 0xFF000000u);
    EXPECT_EQ(fog_at_depth(6.0f, &l), 0xFF808080u);
    fog_off(&l);
    EXPECT_EQ(l.fog_mode, 0);
    EXPECT_EQ(l.fog_color, 0xFF000000u);
}

TEST(Lighting, PassesLightFogOrBoth) {
    app_scope scope;
    frame_stats *stats = stats_create();
    scope.app->stats = stats;
    polygon_vector up = {0, 1, 0};
    const float_vector3 d = {0, 1, 0}, none = {0, 0, 0};
    // One white light straight down the normal; no ambient.
    light_record *l =
        light_create3(&d, &none, &none, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFF000000u);
    ASSERT_NE(l, nullptr);
    fog_set_table(0.0f, 2.0f, nullptr, 0xFFFFFFFFu, l);

    struct row {
        uint32_t flags;
        uint32_t color, specular;
    };
    const row rows[] = {
        {0, 0x11223344u, 0xFF000000u},
        {1, 0x11646464u, 0xFF000000u}, // base 100 lit at 1.0; alpha kept
        {9, 0x11646464u, 0xFF000000u}, // the creation flags: lights, no fog
        {2, 0x11223344u, 0xFF808080u}, // vertex 0 at depth z = 1 of 0-2
        {3, 0x11646464u, 0xFF808080u},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.flags);
        render_group *g = make_group(2, 2, 0x11223344u, 0xFF646464u);
        g->locks[0].colors[0].normal = &up;
        g->locks[0].colors[1].normal = nullptr; // cannot be lit
        mem_free(g->locks[1].colors, "tests/light", __LINE__);
        g->locks[1].colors = nullptr; // group 1 has no light records
        l->flags = r.flags;
        stats_reset(stats);
        gfx_light_group(g, l); // slot 23
        EXPECT_EQ(color_of(g, 0, 0), r.color);
        EXPECT_EQ(vertex_of(g, 0, 0).specular, r.specular);
        EXPECT_EQ(color_of(g, 0, 1), 0x11223344u);
        EXPECT_EQ(color_of(g, 1, 0), 0x11223344u);
        EXPECT_EQ(vertex_of(g, 1, 0).specular, 0xFF000000u);
        EXPECT_EQ(stats->light_passes, r.flags & 3 ? 1 : 0);
        render_group_free(g);
    }
    light_apply(nullptr, l);
    light_free(1, l);
    stats_free(stats);
}

TEST(VertexLights, FirstTriangleKeepsItsNormal) {
    polygon_vector vertices[5] = {};
    polygon_vector normals[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    uint32_t colors[5] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u};
    polygon_record tris[2] = {};
    // Group of vertices 1-4: triangle 0 uses 0,1,2 (normal 0), triangle 1 uses 1,2,3
    // (normal 1 on vertices 1 and 2, normal 2 on 3).
    tris[0].vertex[0] = 0, tris[0].vertex[1] = 1, tris[0].vertex[2] = 2;
    tris[1].vertex[0] = 1, tris[1].vertex[1] = 2, tris[1].vertex[2] = 3;
    tris[1].normal[0] = 1, tris[1].normal[1] = 1, tris[1].normal[2] = 2;
    polygon_data model = {};
    model.vertex_count = 5;
    model.vertex_color_count = 5;
    model.normal_count = 3;
    model.polygon_count = 2;
    model.vertices = vertices;
    model.normals = normals;
    model.vertex_colors = colors;
    model.polygons = tris;
    polygon_group range = {};
    range.first_polygon = 0;
    range.polygon_count = 2;
    range.first_vertex = 1;
    range.vertex_count = 4;

    vertex_light *r = light_vertex_normals(&range, &model);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0].normal, &normals[0]);
    EXPECT_EQ(r[1].normal, &normals[0]);
    EXPECT_EQ(r[2].normal, &normals[0]);
    EXPECT_EQ(r[3].normal, &normals[2]);
    EXPECT_EQ(r[0].base_color, 0xFF000002u); // first vertex + v
    EXPECT_EQ(r[3].base_color, 0xFF000005u);
    EXPECT_FLOAT_EQ(r[3].base[0], 5.0f);
    EXPECT_FLOAT_EQ(r[3].base[3], 255.0f);
    mem_free(r, "tests/light", __LINE__);

    // Without normals: colours only. A corner outside the group is skipped.
    model.normals = nullptr;
    tris[1].vertex[2] = 9;
    r = light_vertex_normals(&range, &model);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0].normal, nullptr);
    EXPECT_EQ(r[2].base_color, 0xFF000004u);
    EXPECT_EQ(r[3].base_color, 0u);
    mem_free(r, "tests/light", __LINE__);
    EXPECT_EQ(light_vertex_normals(&range, nullptr), nullptr);
}

TEST(ColorOps, EachOperationOnTheVertices) {
    app_scope scope;
    // Base colour (b 200, g 100, r 50, a 255); vertex colour 0x80402010.
    const uint32_t base = 0xFF3264C8u, color = 0x80402010u;
    struct row {
        const char *name;
        void (*op)(render_group *);
        uint32_t want;
    };
    const row rows[] = {
        {"set", [](render_group *g) { render_group_set_color(0x01020304u, g); }, 0x01020304u},
        {"alpha", [](render_group *g) { render_group_set_alpha(0x7F, g); }, 0x7F402010u},
        {"brightness", [](render_group *g) { vertex_group_brightness(128, 0, g); }, 0xFF193264u},
        {"restore", [](render_group *g) { render_group_restore_colors(g); }, base},
        {"fade", [](render_group *g) { render_group_fade(0.5f, g); }, 0x80193264u},
        {"blend",
         [](render_group *g) {
             const float t[3] = {0.0f, 255.0f, 100.0f};
             render_group_blend(0.5f, 0.5f, t, g);
         },
         0x804BB264u},
        {"mul", [](render_group *g) { render_group_mul_color(0x00FF8000u, g); }, 0x80401000u},
        {"add",
         [](render_group *g) {
             const float a[3] = {0.25f, -1.0f, 0.0f};
             render_group_add_color(a, g);
         },
         0x80400050u},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        render_group *g = make_group(2, 3, color, base);
        r.op(g);
        EXPECT_EQ(color_of(g, 0, 0), r.want);
        EXPECT_EQ(color_of(g, 0, 2), r.want);
        render_group_free(g);
    }

    // Save copies the vertex colours into the light records; gray-from-blue touches only
    // vertex group 0's records.
    render_group *g = make_group(2, 2, color, base);
    render_group_save_colors(g);
    EXPECT_EQ(g->locks[1].colors[1].base_color, color);
    EXPECT_FLOAT_EQ(g->locks[1].colors[1].base[3], 128.0f);
    render_group_gray_from_blue(0x0F00u, g); // blue 0x10 AND 0x0F = 0
    EXPECT_EQ(g->locks[0].colors[0].base_color, 0x80000010u);
    EXPECT_FLOAT_EQ(g->locks[0].colors[0].base[2], 0.0f);
    EXPECT_EQ(g->locks[1].colors[0].base_color, color);
    render_group_free(g);

    // Groups that cannot be locked are skipped: no locks, or unlit vertices (normals
    // where colours would be).
    g = make_group(1, 2, color, base);
    g->arrays[0]->vertex_type = HOST_D3DVT_VERTEX;
    render_group_set_color(0, g);
    EXPECT_EQ(color_of(g, 0, 0), color);
    vertex_locks_free(g->group_count, g->locks);
    g->locks = nullptr;
    g->arrays[0]->vertex_type = HOST_D3DVT_LVERTEX;
    render_group_fade(0.0f, g);
    EXPECT_EQ(color_of(g, 0, 0), color);
    render_group_free(g);
    render_group_fade(0.0f, nullptr);
}

TEST(ColorOps, PaletteFormsChangeThePageNotTheVertices) {
    app_scope scope;
    scope.app->driver_kind = 1; // no DirectDraw palette
    uint32_t source[8] = {0xFF102030u, 0xFF405060u, 0, 0, 0xFF204060u, 0xFF80A0C0u, 0, 0};
    tex_palette *p = tex_palette_create(1, 4, 4, 8, source);
    ASSERT_NE(p, nullptr);
    palette_to_floats(8, 0, source, 0, p->floats);
    texture tex = {};
    tex.palette = p;

    render_group *g = make_group(1, 2, 0xFF000000u, 0xFF646464u);
    g->locks[0].tex = &tex;
    vertex_group_fade_palette(0.5f, 1, 0, g);
    EXPECT_EQ(source[4], 0xFF102030u);
    EXPECT_EQ(source[5], 0xFF405060u);
    EXPECT_EQ(source[0], 0xFF102030u); // page 0 untouched
    EXPECT_EQ(color_of(g, 0, 0), 0xFF000000u);
    ASSERT_EQ(palette_calls().size(), 2u);
    const palette_call &w = palette_calls()[0];
    EXPECT_EQ(w.slot, 21);
    EXPECT_EQ(w.first, 4);
    EXPECT_EQ(w.count, 4);
    EXPECT_EQ(w.dest_first, 4);
    EXPECT_EQ(w.colors, source);
    const palette_call &s = palette_calls()[1];
    EXPECT_EQ(s.slot, 20);
    EXPECT_EQ(s.first, 4);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.dest_first, 0);
    EXPECT_EQ(s.tex, &tex);

    const float target[3] = {255.0f, 0.0f, 0.0f};
    vertex_group_blend_palette(0.5f, 0.5f, target, 0, 0, g);
    EXPECT_EQ(source[0], 0xFF081098u); // blue 0x30/2 + 127.5 -> 152 (0x98)
    // A page outside the palette changes nothing.
    palette_calls().clear();
    vertex_group_fade_palette(0.0f, 2, 0, g);
    EXPECT_TRUE(palette_calls().empty());
    EXPECT_EQ(source[0], 0xFF081098u);

    // Without a palette the vertices are faded.
    g->locks[0].tex = nullptr;
    vertex_group_fade_palette(0.5f, 0, 0, g);
    EXPECT_EQ(color_of(g, 0, 0), 0xFF323232u);
    render_group_free(g);
    tex_palette_free(p);
}

} // namespace
