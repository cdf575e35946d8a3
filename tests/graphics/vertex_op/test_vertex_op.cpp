// Vertex operations on render groups (colour ops, texture coordinates, pages, states),
// the vertex walkers, the draw list's operation step, vertex light records made when a
// group is built, the palette page operations and the processor-transformed mesh draw.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/display/display_fixture.h"
#include "graphics/draw_list.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_mesh.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_sfx.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/group_build.h"
#include "graphics/vertex_op.h"
#include "graphics/light/lit_group.h"
#include "polygon/polygon.h"

using namespace lit_test;

namespace {

vertex_op make_op(int code, uint32_t color) {
    vertex_op op;
    memset(&op, 0xEE, sizeof op);
    vertex_op_init(code, &op);
    memcpy(op.color, &color, 4);
    op.callback = nullptr;
    op.page_table = nullptr;
    op.palette_page = 0;
    return op;
}

TEST(VertexOp, InitClearsTheModeBytesAndTheState) {
    vertex_op op;
    memset(&op, 0xEE, sizeof op);
    vertex_op_init(9, &op);
    EXPECT_EQ(op.op, 9);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&op);
    for (int i = 1; i < 8; i++)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(op.state, nullptr);
    EXPECT_EQ(op.color[0], 0xEE); // left to the caller
    vertex_op_init(1, nullptr);
}

// Colour callbacks of ops 15 and 16.
void invert(host_d3d_lvertex *v, uint32_t *color) {
    *color = ~*color;
}
void take_source(uint32_t *source, host_d3d_lvertex *v, uint32_t *color) {
    *color = *source ^ 0x00FFFFFFu;
}

TEST(VertexOp, ColourOpsByCode) {
    app_scope scope;
    // Source colour (b 200, g 100, r 50); vertex colour 0x80402010.
    const uint32_t base = 0xFF3264C8u, color = 0x80402010u;
    struct row {
        int code;
        uint32_t op_color; // blue, green, red, alpha as a word
        vertex_op_callback callback;
        uint32_t want;
    };
    const row rows[] = {
        {1, 0x7F000000u, nullptr, 0x7F402010u},
        {5, 0x11223344u, nullptr, 0x11223344u},
        {8, 0xFF000000u, nullptr, 0xFF3264C8u}, // a = 255: the source with alpha 255
        {8, 0x00000000u, nullptr, 0xFF000000u}, // a = 0: black with alpha 255
        {10, 0x80000000u, nullptr, 0x80193264u},
        // c = 128/255: round(c x source + (1 - c) x the op's channel).
        {9, 0x80FF0000u, nullptr, 0x80983264u},
        {11, 0x80FF0000u, nullptr, 0x80983264u}, // no palette: tints the vertices
        {12, 0x80000000u, nullptr, 0x80193264u},
        {14, 0, nullptr, base},
        {15, 0, reinterpret_cast<vertex_op_callback>(invert), ~color},
        {16, 0, reinterpret_cast<vertex_op_callback>(take_source), base ^ 0x00FFFFFFu},
        {15, 0, nullptr, color},
        {0, 0x11223344u, nullptr, color},
        {7, 0x11223344u, nullptr, color},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.code);
        render_group *g = make_group(2, 3, color, base);
        vertex_op op = make_op(r.code, r.op_color);
        op.callback = r.callback;
        vertex_op_apply(&op, g);
        EXPECT_EQ(g->vertex_op_flag, 1);
        EXPECT_EQ(memcmp(&g->last_op, &op, sizeof op), 0);
        for (int i = 0; i < 2; i++)
            EXPECT_EQ(color_of(g, i, 2), r.want) << i;
        render_group_free(g);
    }
    vertex_op op = make_op(5, 0);
    vertex_op_apply(&op, nullptr);
}

TEST(VertexOp, TextureCoordinatesRestoreScrollAndMirror) {
    app_scope scope;
    polygon_uv uvs[2] = {{0.75f, 0.25f}, {0.25f, 0.875f}};
    struct row {
        uint8_t uv_mode, v_mode;
        float u0, v0, u1, v1;
    };
    const row rows[] = {
        {1, 0, 0.75f, 0.25f, 0.25f, 0.875f},
        {2, 0, 0.25f, 0.5f, 0.75f, 0.125f}, // each reduced once past 1.0
        {0, 1, 9.0f, 0.25f, 9.0f, 0.875f},
        {0, 2, 9.0f, 0.75f, 9.0f, 0.125f}, // V value - source v
        {2, 2, 0.25f, 0.75f, 0.75f, 0.125f},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(int(r.uv_mode) * 10 + r.v_mode);
        render_group *g = make_group(1, 2, 0, 0);
        g->locks[0].uvs = uvs;
        for (int j = 0; j < 2; j++)
            vertex_of(g, 0, j).tu = vertex_of(g, 0, j).tv = 9.0f;
        vertex_op op = make_op(0, 0);
        op.uv_mode = r.uv_mode;
        op.v_mode = r.v_mode;
        op.u_offset = 0.5f;
        op.v_value = r.v_mode == 2 ? 1.0f : 0.25f;
        vertex_op_apply_group(0, g, &op);
        EXPECT_FLOAT_EQ(vertex_of(g, 0, 0).tu, r.u0);
        EXPECT_FLOAT_EQ(vertex_of(g, 0, 0).tv, r.v0);
        EXPECT_FLOAT_EQ(vertex_of(g, 0, 1).tu, r.u1);
        EXPECT_FLOAT_EQ(vertex_of(g, 0, 1).tv, r.v1);
        render_group_free(g);
    }
}

TEST(VertexOp, PageAndStateSteps) {
    app_scope scope;
    scope.app->driver_kind = 1; // no DirectDraw palette
    uint32_t source[8] = {0xFF102030u, 0xFF102030u, 0, 0, 0xFF204060u, 0xFF204060u, 0, 0};
    tex_palette *p = tex_palette_create(1, 4, 4, 8, source);
    ASSERT_NE(p, nullptr);
    texture tex = {};
    tex.palette = p;
    render_state *s = render_state_create();
    s->tex = &tex;

    // Code 0 with restore and page mode: coordinates restored and page 1 selected; the
    // colours stay.
    polygon_uv uvs[2] = {{0.5f, 0.5f}, {0.25f, 0.25f}};
    render_group *g = make_group(1, 2, 0x12345678u, 0);
    g->locks[0].uvs = uvs;
    vertex_op op = make_op(0, 0);
    op.uv_mode = 1;
    op.page_mode = 1;
    op.palette_page = 1;
    op.state = s;
    vertex_op_apply(&op, g);
    EXPECT_FLOAT_EQ(vertex_of(g, 0, 1).tu, 0.25f);
    EXPECT_EQ(color_of(g, 0, 0), 0x12345678u);
    EXPECT_EQ(tex.current_page, 1);
    ASSERT_EQ(palette_calls().size(), 1u);
    EXPECT_EQ(palette_calls()[0].slot, 20);
    EXPECT_EQ(palette_calls()[0].first, 4);

    // Op 11 with a palettised texture blends the page of the table's entry for this
    // vertex group, not the vertices.
    palette_calls().clear();
    g->locks[0].tex = &tex;
    int32_t pages[1] = {0};
    op = make_op(11, 0x00000000u); // a = 0: all target (black)
    op.page_table = pages;
    vertex_op_apply_group(0, g, &op);
    EXPECT_EQ(source[0], 0xFF000000u);
    EXPECT_EQ(source[4], 0xFF204060u);
    EXPECT_EQ(color_of(g, 0, 0), 0x12345678u);
    ASSERT_EQ(palette_calls().size(), 2u);
    EXPECT_EQ(palette_calls()[0].slot, 21);
    EXPECT_EQ(palette_calls()[1].slot, 20);
    EXPECT_EQ(palette_calls()[1].first, 0);

    // State mode 1 goes through slot 27; a group that cannot be locked does nothing.
    static render_state *applied;
    applied = nullptr;
    scope.table->apply_state_restore = [](render_state *st, app_record *) { applied = st; };
    op = make_op(0, 0);
    op.state_mode = 1;
    op.state = s;
    vertex_op_apply_group(0, g, &op);
    EXPECT_EQ(applied, s);
    applied = nullptr;
    vertex_op_apply_group(1, g, &op);
    EXPECT_EQ(applied, nullptr);

    render_group_free(g);
    render_state_free(s);
    tex_palette_free(p);
}

struct walk {
    std::vector<int> indices;
    std::vector<const void *> seen;
};
walk *current;

TEST(Walkers, VisitEveryLockedVertex) {
    app_scope scope;
    walk w;
    current = &w;
    render_group *g = make_group(2, 3, 0, 0);
    render_group_for_each_vertex(
        [](int32_t j, host_d3d_lvertex *v) {
            current->indices.push_back(j);
            v->x += 100.0f;
        },
        g);
    EXPECT_EQ(w.indices, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_FLOAT_EQ(vertex_of(g, 1, 2).x, 102.0f);

    // Pairs: B's positions and vertices indexed by the same j.
    polygon_vector positions[3] = {};
    render_group *b = make_group(2, 3, 0, 0);
    b->locks[0].positions = positions;
    w = {};
    render_group_for_each_vertex_pair(
        [](int32_t j, host_d3d_lvertex *va, polygon_vector *pb, host_d3d_lvertex *vb) {
            current->indices.push_back(j);
            current->seen.push_back(pb);
            va->y = vb[j].x;
        },
        g, b);
    EXPECT_EQ(w.indices.size(), 6u);
    EXPECT_EQ(w.seen[0], positions);
    EXPECT_FLOAT_EQ(vertex_of(g, 0, 2).y, 2.0f);

    // Counts 10 and 12 in the first vertex group: nothing is called at all.
    render_group *ten = make_group(2, 10, 0, 0);
    render_group *twelve = make_group(2, 12, 0, 0);
    w = {};
    render_group_for_each_vertex_pair([](int32_t j, host_d3d_lvertex *, polygon_vector *,
                                         host_d3d_lvertex *) { current->indices.push_back(j); },
                                      ten, twelve);
    EXPECT_TRUE(w.indices.empty());
    // Different group counts: nothing either.
    render_group *one = make_group(1, 3, 0, 0);
    render_group_for_each_vertex_pair([](int32_t j, host_d3d_lvertex *, polygon_vector *,
                                         host_d3d_lvertex *) { current->indices.push_back(j); },
                                      g, one);
    EXPECT_TRUE(w.indices.empty());
    render_group_free(one);

    // Source walk: only groups whose lock has a source index table.
    int32_t sources[3] = {7, 8, 9};
    g->locks[1].source_indices = sources;
    g->locks[1].positions = positions;
    w = {};
    render_group_for_each_vertex_src(
        [](int32_t s, polygon_vector *p, host_d3d_lvertex *) {
            current->indices.push_back(s);
            current->seen.push_back(p);
        },
        g);
    EXPECT_EQ(w.indices, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(w.seen[2], &positions[2]);
    // A callback over a table of 9 entries never sees the vertex of source 9, nor a
    // negative source.
    sources[0] = -1;
    w = {};
    render_group_for_each_vertex_src_within(
        [](int32_t s, polygon_vector *p, host_d3d_lvertex *) {
            current->indices.push_back(s);
            current->seen.push_back(p);
        },
        9, g);
    EXPECT_EQ(w.indices, (std::vector<int>{8}));
    EXPECT_EQ(w.seen[0], &positions[1]);
    g->locks[1].source_indices = nullptr;
    g->locks[1].positions = nullptr;
    b->locks[0].positions = nullptr;

    render_group_free(g);
    render_group_free(b);
    render_group_free(ten);
    render_group_free(twelve);
    current = nullptr;
}

// The draw list hands the operation's matrix callback the entry's matrices and applies
// the entry's copy of the operation before slot 30.
std::vector<uint32_t> colors_at_draw;
float_matrix *seen_world, *seen_second;

TEST(DrawListOps, EntryOperationAppliedBeforeTheDraw) {
    app_scope scope;
    scope.app->draw_list = draw_list_create(4);
    scope.table->draw_entry = [](draw_entry *e, app_record *) {
        colors_at_draw.push_back(color_of(e->group, e->group_index, 0));
    };
    colors_at_draw.clear();
    render_group *with_op = make_group(2, 1, 0xFF000000u, 0xFF646464u);
    render_group *without = make_group(1, 1, 0xFF000000u, 0xFF646464u);
    vertex_op remembered = make_op(14, 0);
    with_op->vertex_op_flag = 1;
    with_op->last_op = remembered;

    draw_entry *e = draw_list_add(scope.app->draw_list);
    e->group = with_op;
    e->group_index = 1;
    e->op = make_op(5, 0xFF0000FFu);
    e->has_op = 1;
    e->op.kind = 1;
    e->own_matrix = 1;
    float_matrix second;
    e->has_second = 1;
    e->second_matrix = &second;
    e->op.callback = reinterpret_cast<vertex_op_callback>(+[](float_matrix *w, float_matrix *s) {
        seen_world = w;
        seen_second = s;
    });
    draw_entry *f = draw_list_add(scope.app->draw_list);
    f->group = without;
    f->op = make_op(5, 0xFF00FF00u); // the entry carries no operation: not applied

    draw_list_flush(scope.app);
    EXPECT_EQ(colors_at_draw, (std::vector<uint32_t>{0xFF0000FFu, 0xFF000000u}));
    EXPECT_EQ(color_of(with_op, 0, 0), 0xFF000000u); // only the entry's vertex group
    EXPECT_EQ(seen_world, &e->matrix);
    EXPECT_EQ(seen_second, &second);

    // The callback only for kind 1, and without the flags it gets nulls.
    seen_world = seen_second = &second;
    e->op.kind = 0;
    draw_list_flush(scope.app);
    EXPECT_EQ(seen_world, &second);
    e->op.kind = 1;
    e->own_matrix = e->has_second = 0;
    draw_list_flush(scope.app);
    EXPECT_EQ(seen_world, nullptr);
    EXPECT_EQ(seen_second, nullptr);

    draw_list_free(scope.app->draw_list);
    scope.app->draw_list = nullptr;
    render_group_free(with_op);
    render_group_free(without);
}

TEST(BuildGroups, NormalFlagMakesVertexLightRecords) {
    app_scope scope;
    scope.table->group_buffers_alloc = d3d2_group_arrays_alloc;
    scope.table->group_build = d3d2_group_array_build;
    polygon_vector vertices[6] = {};
    polygon_vector normals[2] = {{0, 1, 0}, {1, 0, 0}};
    uint32_t colors[6] = {1, 2, 3, 4, 5, 6};
    polygon_record tris[2] = {};
    for (auto &t : tris) {
        t.vertex[0] = 0, t.vertex[1] = 1, t.vertex[2] = 2;
        t.normal[0] = t.normal[1] = t.normal[2] = 1;
    }
    tris[0].normal[0] = 0;
    polygon_group groups[2] = {};
    groups[0] = {0, 0, 1, 0, 3, 0, {}, 0, 0, 0};
    groups[1] = {0, 1, 1, 3, 3, 0, {}, 0, 0, 0};
    polygon_data model = {};
    model.vertex_mode = 1;
    model.vertex_count = 6;
    model.vertex_color_count = 6;
    model.normal_count = 2;
    model.polygon_count = 2;
    model.group_count = 2;
    model.vertices = vertices;
    model.normals = normals;
    model.vertex_colors = colors;
    model.polygons = tris;
    model.groups = groups;
    light_record light = {};

    render_setup setup;
    render_setup_init(&setup);
    setup.blend_mode = 4;
    setup.flags |= 0x2000000u;
    setup.light_set = &light;
    render_group *g = gfx_create_render_group(nullptr, nullptr, &model, &setup, scope.app);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->locks, nullptr);
    EXPECT_EQ(g->light_set, &light);
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        const vertex_light *r = g->locks[i].colors;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r[0].normal, &normals[i == 0 ? 0 : 1]);
        EXPECT_EQ(r[1].normal, &normals[1]);
        EXPECT_EQ(r[2].base_color, uint32_t(3 * i + 3));
    }
    // The records drive the colour operations: restore takes the group's colours.
    render_group_set_color(0, g);
    render_group_restore_colors(g);
    EXPECT_EQ(color_of(g, 1, 0), 4u);
    render_group_free(g);

    // Without the flag (source data only) there are locks but no records.
    setup.flags &= ~0x2000000u;
    setup.source_flags = 1;
    g = gfx_create_render_group(nullptr, nullptr, &model, &setup, scope.app);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->locks[0].colors, nullptr);
    render_group_free(g);
}

TEST(PalettePages, RestoreFadeBlendStayInsideThePage) {
    app_scope scope;
    scope.app->driver_kind = 1;
    uint32_t source[6] = {0xFF204060u, 0x80FFFFFFu, 0xFF000000u,
                          0xFF102030u, 0xFF102030u, 0xFF102030u};
    tex_palette *p = tex_palette_create(3, 4, 4, 6, source); // float and ARGB copies
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pages, 2);
    for (int k = 0; k < 6; k++)
        p->argb[k] = source[k];

    palette_page_fade(0.5f, 0, p);
    EXPECT_EQ(source[0], 0xFF102030u);
    EXPECT_EQ(source[1], 0x80808080u); // 127.5 to even; alpha kept
    EXPECT_EQ(source[3], 0xFF081018u);
    EXPECT_EQ(source[4], 0xFF102030u); // page 1
    const float target[3] = {0.0f, 0.0f, 255.0f};
    palette_page_blend(0.0f, 1.0f, target, 1, p); // the last page holds entries 4 and 5
    EXPECT_EQ(source[4], 0xFFFF0000u);
    EXPECT_EQ(source[5], 0xFFFF0000u);
    EXPECT_EQ(source[3], 0xFF081018u);
    palette_page_fade(0.0f, 2, p); // outside
    palette_page_fade(0.0f, -1, p);
    EXPECT_EQ(source[0], 0xFF102030u);

    palette_page_restore(0, p); // from the ARGB copy
    EXPECT_EQ(source[0], 0xFF204060u);
    EXPECT_EQ(source[1], 0x80FFFFFFu);
    tex_palette_free(p);

    // Without float copies fades change nothing; restore takes the floats otherwise.
    uint32_t plain[4] = {0xFF204060u, 0, 0, 0};
    p = tex_palette_create(0, 2, 4, 4, plain);
    ASSERT_NE(p, nullptr);
    palette_page_fade(0.0f, 0, p);
    EXPECT_EQ(plain[0], 0xFF204060u);
    tex_palette_free(p);
    uint32_t floaty[4] = {0xFF204060u, 0, 0, 0};
    p = tex_palette_create(1, 2, 4, 4, floaty);
    ASSERT_NE(p, nullptr);
    floaty[0] = 0;
    palette_page_restore(0, p);
    EXPECT_EQ(floaty[0], 0xFF204060u);
    tex_palette_free(p);
}

TEST(Mesh, ProjectionOffsetsDepthModesAndVerticesBehindTheEye) {
    // m: x' = x, y' = y, z' = z, w' = z (a plain perspective divide).
    float_matrix m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1;
    m.m[2][3] = 1;
    polygon_vector p[3] = {{2, 4, 2}, {1, 1, -1}, {3, 6, 3}};
    struct row {
        uint8_t offset, depth_mode;
        float z0, x2;
    };
    const row rows[] = {
        {0, 0, 1.0f, 1.0f},
        {0, 1, 1.25f, 1.0f},
        {0, 2, 0.25f, 1.0f},
        {1, 0, 1.0f, 1.5f}, // x + 1.5 over z: (3 + 1.5) / 3
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.offset * 10 + r.depth_mode);
        vertex_op op = make_op(0, 0);
        op.mesh[0] = r.offset;
        op.mesh[1] = r.depth_mode;
        op.mesh_offset[0] = 1.5f;
        op.mesh_offset[1] = op.mesh_offset[2] = 0.0f;
        op.mesh_depth = 0.25f;
        host_d3d_tlvertex out[3];
        for (auto &v : out)
            v = {7, 7, 7, 7, 0xAABBCCDDu, 0x11u, 5, 6};
        mesh_project_vertices(&m, p, 3, &op, out);
        EXPECT_FLOAT_EQ(out[0].sz, r.z0);
        EXPECT_FLOAT_EQ(out[2].sx, r.x2);
        if (!r.offset) {
            EXPECT_FLOAT_EQ(out[0].sx, 1.0f);
            EXPECT_FLOAT_EQ(out[0].sy, 2.0f);
            EXPECT_FLOAT_EQ(out[0].rhw, 0.5f);
            // Behind the eye: off screen, the neighbours untouched by it.
            EXPECT_EQ(out[1].sx, -1.0f);
            EXPECT_EQ(out[1].sy, -1.0f);
            EXPECT_EQ(out[1].sz, -1.0f);
            EXPECT_EQ(out[1].rhw, -1.0f);
            EXPECT_FLOAT_EQ(out[2].sy, 2.0f);
        }
        EXPECT_EQ(out[0].color, 0xAABBCCDDu); // colour, specular and uv kept
        EXPECT_EQ(out[0].specular, 0x11u);
        EXPECT_EQ(out[0].tu, 5.0f);
    }
}

class MeshDraw : public display_test::display_fixture {};

TEST_F(MeshDraw, DrawsTheProjectedGroupAndKeepsItsArray) {
    start_ok();
    polygon_vector vertices[3] = {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}};
    uint32_t colors[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    polygon_record tri = {};
    tri.vertex[0] = 0, tri.vertex[1] = 1, tri.vertex[2] = 2;
    polygon_data model = {};
    model.vertex_mode = 1;
    model.vertex_count = 3;
    model.vertex_color_count = 3;
    model.polygon_count = 1;
    model.vertices = vertices;
    model.vertex_colors = colors;
    model.polygons = &tri;
    render_group *g = gfx_create_render_group(nullptr, nullptr, &model, nullptr, app);
    ASSERT_NE(g, nullptr);
    vertex_array *a = g->arrays[0];
    std::vector<uint8_t> before(static_cast<uint8_t *>(a->vertices),
                                static_cast<uint8_t *>(a->vertices) + 96);
    // Screen matrix: x, y from -1..1 to the 640 x 480 viewport, w = z.
    float_matrix screen = {};
    screen.m[0][0] = 100;
    screen.m[1][1] = -100;
    screen.m[2][2] = 0.1f;
    screen.m[2][3] = 1;
    screen.m[3][0] = 320 * 5;
    screen.m[3][1] = 240 * 5;
    // The world adds nothing; the screen matrix carries the z-to-w divide.
    app->screen_matrix = screen;
    float_matrix world;
    mat_identity(&world);
    vertex_op op = make_op(0, 0);
    op.mesh[1] = 2;
    op.mesh_depth = 0.5f;
    render_state *state = render_state_create();
    state->value = 1u << RS_NO_CULL; // and no depth test
    gfx_clear_viewport_all(app);
    ASSERT_NE(gfx_begin_scene(1, app), 0);
    gfx_apply_render_state_masked(state, app);
    mesh_draw_transformed(&world, a, g, state, nullptr, &op, app);
    gfx_end_scene(app);
    EXPECT_EQ(memcmp(before.data(), a->vertices, 96), 0);
    // The triangle covers the viewport's centre (320, 240): from (300, 260)-(340, 260)
    // to (320, 220).
    EXPECT_EQ(pixel(1, 320, 245), display_test::rgb565(255, 255, 255));
    EXPECT_EQ(pixel(1, 320, 200), 0);

    // Nothing without a world matrix or off the DrawPrimitive device.
    mesh_draw_transformed(nullptr, a, g, nullptr, nullptr, &op, app);
    render_group_free(g);
    render_state_free(state);
}

} // namespace
