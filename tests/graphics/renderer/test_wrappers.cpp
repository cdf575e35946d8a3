// The graphics wrappers against a recording driver table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/g_drv.h"

namespace {

// Runs the graphics wrappers against a driver table filled with recording functions and checks
// which table entry was reached, with what arguments and with what result. An f_ function appends
// a call holding its slot number and up to four arguments to g_calls. The Wrappers fixture
// installs these functions in a table, ties the table to an app record and makes that record the
// global one. A test then calls wrappers and compares the log by position through expect_call. The
// log and g_table are file-wide, so SetUp has to reset them before a test body runs.
struct call {
    int slot;
    intptr_t a, b, c, d;
};
std::vector<call> g_calls;
// Gives f_clear_color a way to the table, which is not among its arguments; SetUp points it at the
// fixture's own table.
driver_table *g_table;
// Copy of the table's clear_color taken during the call, so a test can tell a colour stored before
// the call from one stored after it.
float g_color_seen_in_table[4];
blend_desc g_desc = {1, 0, 255, 2, 2, 2, 2, 0, 0};
// An arbitrary address that is only returned and compared, never dereferenced.
host_surface_desc *const FAKE_DESC = reinterpret_cast<host_surface_desc *>(0x1000);

// Arguments a caller leaves out are logged as 0, which matches the defaults of expect_call, so a
// stray extra argument shows up as a mismatch.
void rec(int slot, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0, intptr_t d = 0) {
    g_calls.push_back({slot, a, b, c, d});
}

intptr_t p(const void *ptr) {
    return reinterpret_cast<intptr_t>(ptr);
}

host_surface_desc *f_lock(int s) {
    rec(2, s);
    return FAKE_DESC;
}
int f_unlock(int s) {
    rec(3, s);
    return 1;
}
void f_flip(app_record *app) {
    rec(4, p(app));
}
void f_clear(int c, int d, int v, app_record *app) {
    rec(5, c, d, v, p(app));
}
void f_clear_all(app_record *app) {
    rec(6, p(app));
}
// The rectangle fills all four fields of the log entry, so the app pointer is not recorded here.
void f_viewport(int x, int y, int w, int h, app_record *app) {
    rec(7, x, y, w, h);
}
void f_clear_color(const float *color, app_record *app) {
    for (int i = 0; i < 4; i++)
        g_color_seen_in_table[i] = g_table->clear_color[i];
    // Scaled by 100 to survive the cast to an integer: 0.25 becomes 25 and 0.75 becomes 75. Green
    // has no room in the entry and is checked through the table instead.
    rec(8, intptr_t(color[0] * 100), intptr_t(color[2] * 100), intptr_t(color[3] * 100), p(app));
}
void f_set_matrix(int kind, float_matrix *m, matrix_set *set, app_record *app) {
    rec(18, kind, p(m), p(set), p(app));
}
int f_palette_write(int first, int count, const uint32_t *colors, int dest_first,
                    tex_palette *palette) {
    rec(21, first, count, p(colors), dest_first);
    // A result other than 0 or 1, so the test can see that the wrapper hands it back unchanged.
    return 7;
}
blend_desc *f_blend(int mode, app_record *app) {
    rec(22, mode, p(app));
    return &g_desc;
}
void f_light(render_group *g, light_record *l) {
    rec(23, p(g), p(l));
}
void f_set_state(int id, int value, app_record *app) {
    rec(24, id, value, p(app));
}
void f_apply_masked(render_state *s, app_record *app) {
    rec(25, p(s), p(app));
}
void f_apply(render_state *s, app_record *app) {
    rec(26, p(s), p(app));
}
void f_apply_restore(render_state *s, app_record *app) {
    rec(27, p(s), p(app));
}
void f_blend_state(int i, app_record *app) {
    rec(28, i, p(app));
}
void f_draw_group(render_group *g, app_record *app) {
    rec(29, p(g), p(app));
}
void f_draw_object(void *o, app_record *app) {
    rec(31, p(o), p(app));
}
void f_render_mode(int m, app_record *app) {
    rec(32, m, p(app));
}
int f_begin(int m, app_record *app) {
    rec(33, m, p(app));
    return 5;
}
void f_end(app_record *app) {
    rec(34, p(app));
}
void f_end_frame(app_record *app) {
    rec(53, p(app));
}

class Wrappers : public ::testing::Test {
  protected:
    app_record app{};
    // Value-initialised, so an entry that SetUp does not assign stays null.
    driver_table table{};
    void SetUp() override {
        table.lock_surface = f_lock;
        table.unlock_surface = f_unlock;
        table.flip = f_flip;
        table.clear = f_clear;
        table.clear_all = f_clear_all;
        table.set_viewport = f_viewport;
        table.set_clear_color = f_clear_color;
        table.set_matrix = f_set_matrix;
        table.palette_write = f_palette_write;
        table.get_blend_desc = f_blend;
        table.light_group = f_light;
        table.set_render_state = f_set_state;
        table.apply_render_state = f_apply_masked;
        table.apply_state = f_apply;
        table.apply_state_restore = f_apply_restore;
        table.apply_blend_state = f_blend_state;
        table.draw_group = f_draw_group;
        table.draw_object = f_draw_object;
        table.set_render_mode = f_render_mode;
        table.begin_scene = f_begin;
        table.end_scene = f_end;
        table.end_frame = f_end_frame;
        app.driver_table = &table;
        g_table = &table;
        // The log outlives a single test; without this the positions and counts would include
        // earlier calls.
        g_calls.clear();
        app_set(&app);
    }
    // The global pointer is dropped here because app is a member and dies with the fixture.
    void TearDown() override { app_set(nullptr); }
};

void expect_call(size_t i, int slot, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0,
                 intptr_t d = 0) {
    // Guards the indexing below. A failure returns from this helper only, and the calling test
    // goes on.
    ASSERT_LT(i, g_calls.size());
    EXPECT_EQ(g_calls[i].slot, slot);
    EXPECT_EQ(g_calls[i].a, a) << "slot " << slot;
    EXPECT_EQ(g_calls[i].b, b) << "slot " << slot;
    EXPECT_EQ(g_calls[i].c, c) << "slot " << slot;
    EXPECT_EQ(g_calls[i].d, d) << "slot " << slot;
}

} // namespace

TEST_F(Wrappers, EachWrapperCallsItsSlot) {
    // Distinct arbitrary addresses, so swapped arguments would show; the f_ functions record them
    // without reading through them.
    auto *rs = reinterpret_cast<render_state *>(0x10);
    auto *group = reinterpret_cast<render_group *>(0x20);
    auto *set = reinterpret_cast<matrix_set *>(0x30);
    auto *m = reinterpret_cast<float_matrix *>(0x40);
    auto *light = reinterpret_cast<light_record *>(0x50);
    auto *palette = reinterpret_cast<tex_palette *>(0x60);
    uint32_t colors[2] = {};
    int object = 0;
    intptr_t a = p(&app);

    EXPECT_EQ(gfx_lock_surface(4), FAKE_DESC);
    EXPECT_EQ(gfx_unlock_surface(1), 1);
    // f_flip returns nothing, so this 1 comes from the wrapper itself.
    EXPECT_EQ(gfx_flip(&app), 1);
    gfx_clear_viewport(1, 0, 1, &app);
    gfx_clear_viewport_all(&app);
    gfx_set_matrix(2, m, set, &app);
    gfx_set_render_state(15, 1, &app);
    gfx_apply_render_state_masked(rs, &app);
    gfx_apply_render_state(rs, &app);
    gfx_apply_render_state_restored(rs, &app);
    gfx_apply_blend_state(3, &app);
    gfx_draw_group(group, &app);
    gfx_draw_object(&object, &app);
    gfx_set_render_mode(1, &app);
    EXPECT_EQ(gfx_begin_scene(0, &app), 5);
    gfx_end_scene(&app);
    gfx_end_of_frame(&app);
    EXPECT_EQ(gfx_palette_write(3, 4, colors, 5, palette), 7);
    gfx_light_group(group, light);
    EXPECT_EQ(gfx_get_blend_desc(2, &app), &g_desc);

    size_t i = 0;
    expect_call(i++, 2, 4);
    expect_call(i++, 3, 1);
    expect_call(i++, 4, a);
    expect_call(i++, 5, 1, 0, 1, a);
    expect_call(i++, 6, a);
    expect_call(i++, 18, 2, p(m), p(set), a);
    expect_call(i++, 24, 15, 1, a);
    expect_call(i++, 25, p(rs), a);
    expect_call(i++, 26, p(rs), a);
    expect_call(i++, 27, p(rs), a);
    expect_call(i++, 28, 3, a);
    expect_call(i++, 29, p(group), a);
    expect_call(i++, 31, p(&object), a);
    expect_call(i++, 32, 1, a);
    expect_call(i++, 33, 0, a);
    expect_call(i++, 34, a);
    expect_call(i++, 53, a);
    expect_call(i++, 21, 3, 4, p(colors), 5);
    expect_call(i++, 23, p(group), p(light));
    expect_call(i++, 22, 2, a);
    // Together with the running index this pins the order and rules out extra calls.
    EXPECT_EQ(g_calls.size(), i);
}

TEST_F(Wrappers, GlobalWrappersUseTheGlobalRecord) {
    app_record other{};
    driver_table empty{};
    // A table is present but its entries are null, which is a different case from having no table
    // at all.
    other.driver_table = &empty;
    app_set(&other);
    EXPECT_EQ(gfx_lock_surface(1), nullptr);
    EXPECT_EQ(gfx_unlock_surface(1), 0);
    EXPECT_EQ(gfx_palette_write(0, 1, nullptr, 0, nullptr), 0);
    gfx_light_group(nullptr, nullptr);
    // The record passed in decides for the others.
    EXPECT_EQ(gfx_flip(&app), 1);
    // Only the flip was logged, so the four calls above did not reach the fixture's table.
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(Wrappers, NoTableMeansNoCall) {
    app.driver_table = nullptr;
    EXPECT_EQ(gfx_flip(&app), 0);
    EXPECT_EQ(gfx_flip(nullptr), 0);
    EXPECT_EQ(gfx_begin_scene(0, &app), 0);
    // Takes no record, but app is also the global one, so it meets the same null table.
    EXPECT_EQ(gfx_lock_surface(0), nullptr);
    EXPECT_EQ(gfx_get_blend_desc(0, &app), nullptr);
    gfx_clear_viewport_all(&app);
    gfx_set_clear_color(1, 1, 1, 1, &app);
    gfx_end_scene(nullptr);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(Wrappers, SetViewportStoresEdgesAndCallsSlot7) {
    gfx_set_viewport(0, 0, 640, 480, &app);
    EXPECT_EQ(app.viewport.x, 0);
    EXPECT_EQ(app.viewport.width, 640);
    EXPECT_EQ(app.viewport.right, 639);
    EXPECT_EQ(app.viewport.bottom, 479);
    // A non-zero origin is needed to tell x + width - 1 from width - 1: 10 + 100 - 1 = 109 and 20
    // + 50 - 1 = 69.
    gfx_set_viewport(10, 20, 100, 50, &app);
    EXPECT_EQ(app.viewport.right, 109);
    EXPECT_EQ(app.viewport.bottom, 69);
    ASSERT_EQ(g_calls.size(), 2u);
    expect_call(1, 7, 10, 20, 100, 50);
}

TEST_F(Wrappers, ClearColourReachesTheTableBeforeSlot8) {
    gfx_set_clear_color(0.25f, 0.5f, 0.75f, 1.0f, &app);
    EXPECT_EQ(table.clear_color[0], 0.25f);
    EXPECT_EQ(table.clear_color[1], 0.5f);
    EXPECT_EQ(table.clear_color[2], 0.75f);
    EXPECT_EQ(table.clear_color[3], 1.0f);
    // Read from the copy made inside f_clear_color, so it fails if the wrapper calls first and
    // stores afterwards.
    EXPECT_EQ(g_color_seen_in_table[0], 0.25f);
    EXPECT_EQ(g_color_seen_in_table[3], 1.0f);
    expect_call(0, 8, 25, 75, 100, p(&app));
}

TEST(ViewportAspect, FromViewportDisplayOrDefault) {
    app_record app{};
    app.viewport = {0, 0, 640, 400, 639, 399};
    // The aspect is height over width, here 0.625.
    EXPECT_EQ(gfx_viewport_aspect(&app), 400.0f / 640.0f);
    // With an empty viewport the display size decides: 480 / 640 = 0.75.
    app.viewport = {};
    app.width = 640;
    app.height = 480;
    EXPECT_EQ(gfx_viewport_aspect(&app), 0.75f);
    // A display width of 0 cannot be divided by, so the result is expected to be 1, as it is for a
    // null record.
    app.width = 0;
    EXPECT_EQ(gfx_viewport_aspect(&app), 1.0f);
    EXPECT_EQ(gfx_viewport_aspect(nullptr), 1.0f);
}
