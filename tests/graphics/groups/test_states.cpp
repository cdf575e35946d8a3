// Render-state defaults and blend modes, the device states that slots 24 and 25 send,
// building render groups from models, vertex locks and the group flag routines.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "graphics/display/display_fixture.h"
#include "graphics/group_build.h"
#include "graphics/group_flags.h"
#include "polygon/polygon.h"
#include "graphics/driver.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/g_drv.h"
#include "list/list.h"

using display_test::display_fixture;

namespace {

// The ids are the numbers gfx_set_render_state takes, so a test can move between a single id and
// its bit in value or mask: id 10, blending, is 0x400.
constexpr uint32_t bit(int id) {
    return 1u << id;
}

// Needs no device. A new state has a full mask and a zero value, so unless the caller sets bits or
// narrows the mask it asks for every id to be off.
TEST(RenderState, CreateGivesTheDefaults) {
    render_state *s = render_state_create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->created, 1);
    EXPECT_EQ(s->compile, 1);
    EXPECT_EQ(s->value, 0u);
    EXPECT_EQ(s->mask, 0xFFFFFFFFu);
    EXPECT_EQ(s->tex, nullptr);
    EXPECT_EQ(s->shade_mode, 2u);
    EXPECT_EQ(s->ambient, 0xFFFFFFFFu);
    EXPECT_EQ(s->src_blend, 2u);
    EXPECT_EQ(s->dest_blend, 1u);
    EXPECT_EQ(s->word2, 2);
    // Mode 4 is the unblended mode, in keeping with the ONE and ZERO factors above.
    EXPECT_EQ(s->blend_mode, 4);
    EXPECT_EQ(s->material_handle, nullptr);
    EXPECT_EQ(render_state_free(s), 1);
    EXPECT_EQ(render_state_free(nullptr), 0);
}

// Passes 0 as the first argument so the device is not asked, and checks the values each mode falls
// back on; the last part asks with no app set.
TEST(RenderState, BlendModesWithoutTheDeviceKeepTheirOwnFactors) {
    struct row {
        int mode;
        bool blending;
        int32_t alpha;
        uint32_t src, dest;
    };
    // Read as alpha, source and target factor. Mode 0 mixes source and target by alpha, at 128
    // about half of each; mode 3 adds about a quarter of the source to the full target. Modes 4
    // and 5 overwrite.
    const row rows[] = {
        {0, true, 128, 5, 6}, {1, true, 128, 5, 2},  {2, true, 255, 4, 2},
        {3, true, 64, 5, 2},  {4, false, 255, 2, 1}, {5, false, 255, 2, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.mode);
        render_state *s = render_state_create();
        // Id 1 is set beforehand to show that only the blending bit changes: mode 0 ends with
        // 0x402, mode 4 with 0x2.
        s->value = bit(1);
        render_state_set_blend(0, r.mode, s);
        EXPECT_EQ(s->blend_mode, r.mode);
        // The unblended modes take id 10 out of the mask as well as the value, so a masked apply
        // of such a state does not touch the device's blending.
        EXPECT_EQ((s->mask & bit(10)) != 0, r.blending);
        EXPECT_EQ(s->value, bit(1) | (r.blending ? bit(10) : 0));
        EXPECT_EQ(s->alpha, r.alpha);
        EXPECT_EQ(s->src_blend, r.src);
        EXPECT_EQ(s->dest_blend, r.dest);
        render_state_free(s);
    }
    // Mode 6 keeps the state's own mode and stores its factors again.
    render_state *s = render_state_create();
    // Writing the field directly leaves the factors at their defaults, 2 and 1, so finding 5 and 2
    // afterwards shows that mode 6 worked them out again from mode 1.
    s->blend_mode = 1;
    render_state_set_blend(0, 6, s);
    EXPECT_EQ(s->blend_mode, 1);
    EXPECT_EQ(s->src_blend, 5u);
    EXPECT_EQ(s->dest_blend, 2u);
    render_state_set_blend(0, 2, nullptr);
    // Asking the device without a driver table finds nothing and keeps the provisional
    // values.
    app_set(nullptr);
    render_state_set_blend(1, 3, s);
    // 64 belongs to mode 3 alone, so the fallback values were stored even though the lookup found
    // nothing.
    EXPECT_EQ(s->alpha, 64);
    EXPECT_EQ(s->src_blend, 5u);
    render_state_free(s);
}

// Runs the same OR and AND on raster_options through four routes: the group itself, an item, an
// object and a list of items. The AND routines keep the bits given; they do not clear them.
TEST(RenderGroup, FlagRoutinesReachTheGroup) {
    render_group *g = render_group_alloc();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->enabled, 1);
    EXPECT_EQ(g->clip, 1);
    EXPECT_EQ(g->use_states, 1);
    group_flags_or(0x11, g);
    EXPECT_EQ(g->raster_options, 0x11u);
    group_flags_and(0x10, g);
    EXPECT_EQ(g->raster_options, 0x10u);

    // An item holds its group in the second pointer. From 0x10, OR with 0x3 gives 0x13, and AND
    // with 0x2 leaves 0x2.
    void *item[2] = {nullptr, g};
    item_group_flags_or(0x3, item);
    EXPECT_EQ(g->raster_options, 0x13u);
    item_group_flags_and(0x2, item);
    EXPECT_EQ(g->raster_options, 0x2u);

    void *object[6] = {};
    // An object holds its group in the sixth pointer, so the array must have at least six entries.
    // 0x2 becomes 0xA, then 0x8.
    object[5] = g;
    object_group_flags_or(0x8, object);
    EXPECT_EQ(g->raster_options, 0xAu);
    object_group_flags_and(0x8, object);
    EXPECT_EQ(g->raster_options, 0x8u);

    render_group *h = render_group_alloc();
    void *item2[2] = {nullptr, h};
    void *empty_item[2] = {nullptr, nullptr};
    list_record *list = list_create(nullptr);
    list_append(item, list);
    // The item without a group sits in the middle on purpose: the list routines have to step over
    // it and still reach the group behind it.
    list_append(empty_item, list);
    list_append(item2, list);
    list_group_flags_or(0x100, list);
    EXPECT_EQ(g->raster_options, 0x108u);
    EXPECT_EQ(h->raster_options, 0x100u);
    list_group_flags_and(0x8, list);
    EXPECT_EQ(g->raster_options, 0x8u);
    EXPECT_EQ(h->raster_options, 0u);
    // Destroying the list leaves the groups alone; both are freed by hand below.
    list_destroy(list);

    // Null anywhere does nothing.
    group_flags_or(1, nullptr);
    item_group_flags_or(1, nullptr);
    item_group_flags_or(1, empty_item);
    object_group_flags_and(1, nullptr);
    list_group_flags_or(1, nullptr);
    render_group_free(g);
    render_group_free(h);
    render_group_free(nullptr);
}

// Gives each test a started display and a way to snapshot the device's states.
class Device : public display_fixture {
  protected:
    void SetUp() override {
        // The base SetUp goes first because start_ok works on what it prepares.
        display_fixture::SetUp();
        start_ok();
    }
    // Collects the states into one array, so two snapshots can be compared whole and an unexpected
    // change anywhere shows. Index 0 is not read and stays zero.
    std::array<uint32_t, HOST_D3DRS_COUNT> states() {
        std::array<uint32_t, HOST_D3DRS_COUNT> out{};
        for (uint32_t i = 1; i < HOST_D3DRS_COUNT; i++)
            host_device_get_render_state(app->d3d_device2, i, &out[i]);
        return out;
    }
    uint32_t state(uint32_t s) { return states()[s]; }
};

TEST_F(Device, SetOneRenderState) {
    // Ids that have no single device state change nothing; 14 off leaves culling alone.
    gfx_set_render_state(13, 1, app);
    auto before = states();
    for (int id : {1, 4, 7, 11, 17, 19, 20})
        gfx_set_render_state(id, 1, app);
    gfx_set_render_state(14, 0, app);
    EXPECT_EQ(states(), before);

    struct row {
        int id, on;
        uint32_t state, value;
    };
    // The rows run in order on one device. Id 2 drives both filters, checked through magnification
    // when on and minification when off, and the last row must stay {10, 0} for the two checks
    // after the loop.
    const row rows[] = {
        {0, 1, HOST_D3DRS_FILLMODE, HOST_D3DFILL_WIREFRAME},
        {0, 0, HOST_D3DRS_FILLMODE, HOST_D3DFILL_SOLID},
        {2, 1, HOST_D3DRS_TEXTUREMAG, HOST_D3DFILTER_LINEAR},
        {2, 0, HOST_D3DRS_TEXTUREMIN, HOST_D3DFILTER_NEAREST},
        {8, 1, HOST_D3DRS_COLORKEYENABLE, 1},
        {13, 0, HOST_D3DRS_CULLMODE, HOST_D3DCULL_CCW},
        {14, 1, HOST_D3DRS_CULLMODE, HOST_D3DCULL_NONE},
        {15, 1, HOST_D3DRS_ZFUNC, HOST_D3DCMP_LESSEQUAL},
        {16, 0, HOST_D3DRS_ZWRITEENABLE, 0},
        {18, 1, HOST_D3DRS_SPECULARENABLE, 1},
        {21, 0, HOST_D3DRS_TEXTUREADDRESS, HOST_D3DTADDRESS_CLAMP},
        {10, 1, HOST_D3DRS_ALPHABLENDENABLE, 1},
        {10, 0, HOST_D3DRS_SRCBLEND, HOST_D3DBLEND_ONE},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.id);
        gfx_set_render_state(r.id, r.on, app);
        EXPECT_EQ(state(r.state), r.value);
    }
    // Turning blending off also resets both factors, ONE in the last row and ZERO here.
    EXPECT_EQ(state(HOST_D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(state(HOST_D3DRS_DESTBLEND), uint32_t(HOST_D3DBLEND_ZERO));

    // A software device filters by nearest pixel whatever is asked.
    app->software_device = 1;
    gfx_set_render_state(2, 1, app);
    EXPECT_EQ(state(HOST_D3DRS_TEXTUREMAG), uint32_t(HOST_D3DFILTER_NEAREST));
}

TEST_F(Device, ApplyARenderStateByMask) {
    render_state *s = render_state_create();
    ASSERT_NE(s, nullptr);

    // Only ids 1 and 17 in the mask: only the texture handle and the shade mode move.
    gfx_set_render_state(0, 1, app);
    auto before = states();
    // Id 1 is in the mask with its value bit clear, which asks for no texture. Id 0 is in the
    // value but not in the mask and must not count.
    s->mask = bit(1) | bit(17);
    s->value = bit(17) | bit(0);
    s->shade_mode = HOST_D3DSHADE_GOURAUD;
    gfx_apply_render_state_masked(s, app);
    auto after = states();
    // The two expected changes are written into the old snapshot, so comparing whole arrays proves
    // that nothing else moved.
    before[HOST_D3DRS_SHADEMODE] = HOST_D3DSHADE_GOURAUD;
    before[HOST_D3DRS_TEXTUREHANDLE] = 0;
    EXPECT_EQ(after, before);
    // The override wins over the state's own Gouraud setting without altering the state.
    app->flat_shading_override = 1;
    gfx_apply_render_state(s, app);
    EXPECT_EQ(state(HOST_D3DRS_SHADEMODE), uint32_t(HOST_D3DSHADE_FLAT));
    app->flat_shading_override = 0;

    // Blending under an active override takes the override's factors.
    render_state *over = render_state_create();
    over->src_blend = HOST_D3DBLEND_INVSRCCOLOR;
    over->dest_blend = HOST_D3DBLEND_ONE;
    s->mask = bit(10);
    s->value = bit(10);
    s->src_blend = HOST_D3DBLEND_SRCALPHA;
    s->dest_blend = HOST_D3DBLEND_INVSRCALPHA;
    // The flag and the state pointer are set together and cleared together. The second apply gets
    // the factors of s again, which shows that the override was not written into s.
    app->blend_override = 1;
    app->blend_override_state = over;
    gfx_apply_render_state_masked(s, app);
    EXPECT_EQ(state(HOST_D3DRS_SRCBLEND), uint32_t(HOST_D3DBLEND_INVSRCCOLOR));
    EXPECT_EQ(state(HOST_D3DRS_DESTBLEND), uint32_t(HOST_D3DBLEND_ONE));
    app->blend_override = 0;
    app->blend_override_state = nullptr;
    gfx_apply_render_state_masked(s, app);
    EXPECT_EQ(state(HOST_D3DRS_SRCBLEND), uint32_t(HOST_D3DBLEND_SRCALPHA));
    EXPECT_EQ(state(HOST_D3DRS_DESTBLEND), uint32_t(HOST_D3DBLEND_INVSRCALPHA));

    // No culling wins over the cull order; without it the order decides.
    s->mask = bit(13) | bit(14) | bit(15) | bit(11);
    // Id 15 is in the mask but off, so depth testing is disabled. Id 11 turns the alpha test on,
    // and with GREATER and a reference of 7 a pixel needs alpha 8 or more.
    s->value = bit(13) | bit(14) | bit(11);
    s->alpha_ref = 7;
    gfx_apply_render_state(s, app);
    EXPECT_EQ(state(HOST_D3DRS_CULLMODE), uint32_t(HOST_D3DCULL_NONE));
    EXPECT_EQ(state(HOST_D3DRS_ZENABLE), 0u);
    EXPECT_EQ(state(HOST_D3DRS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(state(HOST_D3DRS_ALPHAFUNC), uint32_t(HOST_D3DCMP_GREATER));
    EXPECT_EQ(state(HOST_D3DRS_ALPHAREF), 7u);
    s->value = bit(13);
    gfx_apply_render_state(s, app);
    EXPECT_EQ(state(HOST_D3DRS_CULLMODE), uint32_t(HOST_D3DCULL_CW));
    EXPECT_EQ(state(HOST_D3DRS_ALPHAFUNC), uint32_t(HOST_D3DCMP_ALWAYS));

    // Slot 27 applies nothing for a state without texture.
    before = states();
    // A full mask with a zero value would switch many states off if it were applied, so an
    // unchanged snapshot shows that the call returned early.
    s->mask = 0xFFFFFFFFu;
    s->value = 0;
    gfx_apply_render_state_restored(s, app);
    EXPECT_EQ(states(), before);
    gfx_apply_render_state(nullptr, app);
    gfx_apply_render_state_masked(nullptr, app);

    render_state_free(s);
    render_state_free(over);
}

// Two groups: a triangle of vertices 0-2 and a triangle of vertices 3-5, each with its
// own render state; the second group is textured from its first uv.
struct two_groups {
    polygon_vector vertices[6] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {2, 0, 1}, {3, 0, 1}, {2, 1, 1}};
    uint32_t colors[6] = {0xFF102030u, 0xFF102030u, 0xFF102030u,
                          0xFF405060u, 0xFF405060u, 0xFF405060u};
    polygon_uv uvs[4] = {{0, 0}, {0.25f, 0.5f}, {1, 0}, {0, 1}};
    polygon_record polygons[2] = {};
    polygon_group groups[2] = {};
    render_state states[2] = {};
    polygon_data model = {};
    two_groups() {
        // Polygon indices count from the group's first vertex, so both polygons use 0, 1, 2 and
        // the second one means model vertices 3, 4 and 5.
        for (auto &p : polygons)
            p.vertex[0] = 0, p.vertex[1] = 1, p.vertex[2] = 2;
        groups[0] = {0, 0, 1, 0, 3, 0, {}, 0, 0, 0};
        // The pair 3, 3 is the group's first vertex and its vertex count, covering the last three
        // of the six.
        groups[1] = {0, 1, 1, 3, 3, 0, {}, 1, 1, 0};
        for (auto &s : states) {
            // The states sit in an array by value, so the defaults are copied from a temporary
            // one. A fresh state has null texture and material pointers, so freeing it leaves
            // nothing dangling in the copy.
            render_state *d = render_state_create();
            s = *d;
            render_state_free(d);
            s.value = bit(15);
        }
        model.vertex_mode = 2;
        model.vertex_count = 6;
        model.vertex_color_count = 6;
        model.uv_count = 4;
        model.polygon_count = 2;
        model.render_state_count = 2;
        model.group_count = 2;
        model.vertices = vertices;
        model.vertex_colors = colors;
        model.uvs = uvs;
        model.polygons = polygons;
        model.render_states = states;
        model.groups = groups;
    }
};

// Builds from a model with two vertex groups and checks the arrays, the copied vertices and the
// locks, then builds again without vertex groups.
TEST_F(Device, BuildAGroupFromAModel) {
    two_groups m;
    m.states[1].value |= bit(10);
    m.states[1].alpha = 0x40;
    render_setup setup;
    render_setup_init(&setup);
    setup.source_flags = 1;
    setup.raster_options = 0x11;
    setup.flags |= 0x8000000u | 0x20000000u;
    m.states[0].shade_mode = 1;
    render_group *g = gfx_create_render_group(nullptr, nullptr, &m.model, &setup, app);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->group_count, 2);
    // With no state passed in, the group borrows the model's own table, so the model has to
    // outlive the group.
    EXPECT_EQ(g->states, m.states);
    EXPECT_EQ(g->raster_options, 0x11u);
    EXPECT_EQ(g->instances.matrix_mode, 2);
    EXPECT_NE(g->projected, nullptr);
    // The build writes into the model's states: shade_mode was set to 1 above and comes back as 2.
    EXPECT_EQ(m.states[0].shade_mode, 2u);
    EXPECT_EQ(m.states[0].sort_triangles, 1);
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        vertex_array *a = g->arrays[i];
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->vertex_type, uint32_t(HOST_D3DVT_TLVERTEX));
        EXPECT_EQ(a->vertex_count, 3);
        EXPECT_EQ(a->index_count, 3);
        EXPECT_EQ(a->flags, uint32_t(HOST_D3DDP_DONOTUPDATEEXTENTS));
    }
    host_d3d_tlvertex v[3];
    memcpy(v, g->arrays[1]->vertices, sizeof v);
    // The first vertex of the second array is model vertex 3, at x 2.
    EXPECT_EQ(v[0].sx, 2.0f);
    EXPECT_EQ(v[0].rhw, 1.0f);
    // The state's alpha 0x40 replaces the top byte of 0xFF405060. The first group does not blend
    // and keeps 0xFF.
    EXPECT_EQ(v[0].color, 0x40405060u); // blending: the state's alpha
    EXPECT_EQ(v[0].specular, 0xFF000000u);
    EXPECT_EQ(v[0].tu, 0.25f);
    EXPECT_EQ(v[0].tv, 0.5f);
    // Uvs also count from the group's start: its first uv is 1, so its third vertex takes uv 1 + 2
    // = 3.
    EXPECT_EQ(v[2].tu, 0.0f); // uv 3
    EXPECT_EQ(v[2].tv, 1.0f);
    memcpy(v, g->arrays[0]->vertices, sizeof v);
    EXPECT_EQ(v[0].color, 0xFF102030u);
    // Vertex 1 is the telling one, since its uv would be 0.25 if the coordinates were copied for
    // an untextured group.
    EXPECT_EQ(v[1].tu, 0.0f); // untextured

    // Vertex locks reach the arrays' vertices; the group's count bounds the index.
    vertex_lock *lock = render_group_lock_vertices(1, g, app);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->vertices, g->arrays[1]->vertices);
    EXPECT_EQ(lock->vertex_count, 3);
    // Positions and uvs point into the model's arrays at the group's offsets, while vertices
    // points at the built array.
    EXPECT_EQ(lock->positions, m.vertices + 3);
    EXPECT_EQ(lock->uvs, m.uvs + 1);
    EXPECT_EQ(render_group_lock_vertices(2, g, app), nullptr);
    EXPECT_EQ(render_group_lock_vertices(-1, g, app), nullptr);
    render_group_unlock_vertices(1, g, app);

    EXPECT_EQ(vertex_array_build(2, &m.model), nullptr);
    vertex_array *whole = vertex_array_build(0, &m.model);
    ASSERT_NE(whole, nullptr);
    vertex_array_free(whole);
    render_group_free(g);

    // Without vertex groups one array covers the whole model.
    m.model.groups = nullptr;
    m.model.group_count = 0;
    m.model.vertex_mode = 0;
    g = gfx_create_render_group(nullptr, nullptr, &m.model, nullptr, app);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->group_count, 1);
    EXPECT_EQ(g->locks, nullptr);
    EXPECT_EQ(g->arrays[0]->vertex_type, uint32_t(HOST_D3DVT_VERTEX));
    EXPECT_EQ(g->arrays[0]->vertex_count, 6);
    // Two polygons of three corners give six indices, though both name vertices 0 to 2 now that no
    // group offset applies.
    EXPECT_EQ(g->arrays[0]->index_count, 6);
    host_d3d_vertex dv;
    memcpy(&dv, g->arrays[0]->vertices, sizeof dv);
    // A model without normals gets a fixed one along x.
    EXPECT_EQ(dv.nx, 1.0f); // no normals
    EXPECT_EQ(dv.ny, 0.0f);
    render_group_free(g);
}

TEST_F(Device, StateOnlyGroupsAndDepthlessBuilds) {
    // Without a model: one group, a one-entry array table and no array.
    render_state *s = render_state_create();
    s->value = bit(15);
    app->zbuffer_wanted = 0;
    render_group *g = gfx_create_render_group(nullptr, s, nullptr, nullptr, app);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->group_count, 1);
    ASSERT_NE(g->arrays, nullptr);
    EXPECT_EQ(g->arrays[0], nullptr);
    // The build clears id 15 in the caller's own state, taking the value from 0x8000 to 0.
    EXPECT_EQ(s->value, 0u); // no depth buffer: no z test
    render_group_free(g);
    render_state_free(s);

    // A polygon naming a vertex beyond its group makes the build fail cleanly.
    two_groups m;
    // Vertex 3 exists in the model, but the group has three vertices, so its valid indices are 0
    // to 2.
    m.polygons[1].vertex[2] = 3;
    EXPECT_EQ(gfx_create_render_group(nullptr, nullptr, &m.model, nullptr, app), nullptr);
    // A failed build does not undo its edits to the states: zbuffer_wanted is still 0, so the
    // depth bit set by the constructor is gone.
    EXPECT_EQ(m.states[0].value, 0u);
    // Puts the valid index back so that the next failure comes from the vertex count alone: 3 + 4
    // = 7 is more than the model's 6.
    m.polygons[1].vertex[2] = 2;
    m.groups[1].vertex_count = 4; // past the model's vertices
    EXPECT_EQ(gfx_create_render_group(nullptr, nullptr, &m.model, nullptr, app), nullptr);
    EXPECT_EQ(gfx_create_render_group(nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
}

} // namespace
