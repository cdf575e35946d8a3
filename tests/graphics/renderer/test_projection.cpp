// Projection, viewport and screen matrices, point projection and matrix sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/g_drv.h"

namespace {

// Checks the path from view space to pixels: a projection matrix times a viewport matrix, stored
// transposed in the application record, where the point projection calls read it. The fixture
// installs a 640 x 480 record before each test and detaches it afterwards, because calls without a
// record argument work on the installed one. Vectors are rows, so translations sit in row 3 and
// products apply from left to right. The matrix set tests cover ownership: the first matrix given
// for a slot is adopted and freed with the set, while later ones are copied into it.
class Projection : public ::testing::Test {
  protected:
    app_record app{};
    void SetUp() override {
        // Left, top, width and height, then the inclusive right and bottom: 0 + 640 - 1 = 639.
        app.viewport = {0, 0, 640, 480, 639, 479};
        app.width = 640;
        app.height = 480;
        app_set(&app);
    }
    // Runs even after a failed ASSERT, so the installed pointer does not outlive the fixture.
    void TearDown() override { app_set(nullptr); }
};

} // namespace

TEST_F(Projection, ViewportMatrixHalvesWithIntegerDivision) {
    float_matrix m;
    mat_viewport_matrix(&m, &app);
    EXPECT_EQ(m.m[0][0], 320.0f);
    EXPECT_EQ(m.m[1][1], -240.0f);
    EXPECT_EQ(m.m[3][0], 320.0f);
    EXPECT_EQ(m.m[3][1], 240.0f);
    EXPECT_EQ(m.m[2][2], 1.0f);

    // Odd sizes expose the integer halves: 641 / 2 = 320 and 201 / 2 = 100, which puts the centre
    // at 10 + 320 = 330 and 20 + 100 = 120.
    app.viewport = {10, 20, 641, 201, 650, 220};
    mat_viewport_matrix(&m, &app);
    EXPECT_EQ(m.m[0][0], 320.0f);
    EXPECT_EQ(m.m[1][1], -100.0f);
    EXPECT_EQ(m.m[3][0], 330.0f);
    EXPECT_EQ(m.m[3][1], 120.0f);

    // The projection-height override replaces the height of the y scale only.
    app.projection_height = 300;
    // The scale becomes 300 / 2 = 150, while the centre still comes from the viewport height of
    // 201.
    mat_viewport_matrix(&m, &app);
    EXPECT_EQ(m.m[1][1], -150.0f);
    EXPECT_EQ(m.m[3][1], 120.0f);
}

TEST_F(Projection, NearPlaneMapsToDepthZeroAndFarToOne) {
    float_matrix p;
    mat_projection(0.75f, 90.0f, 125.0f, 50000.0f, 0, 0, 640, 480, &p);
    // The exact comparison below needs the same precision steps: radians in float, tangent in
    // double, then a single rounding to float.
    double t = std::tan(double(deg_to_rad(90.0f)) / 2.0) * 125.0;
    EXPECT_EQ(p.m[2][3], float(t / 125.0));
    EXPECT_EQ(p.m[3][3], 0.0f);
    EXPECT_EQ(p.m[0][0], 0.75f);
    EXPECT_EQ(p.m[1][1], -1.0f);

    // Element [2][3] makes w = depth x t / near, about the depth itself at 90 degrees. Dividing by
    // w is what brings the near plane to 0 and the far plane to 1.
    for (auto [depth, expect] : {std::pair{125.0f, 0.0f}, std::pair{50000.0f, 1.0f}}) {
        float_vector3 v = {0, 0, depth};
        float_vector4 h, out;
        mat_transform4(&p, &v, &h);
        vec_project(&h, &out);
        EXPECT_NEAR(out.z, expect, 1e-6) << depth;
        EXPECT_NEAR(h.w, depth * t / 125.0, 1e-2);
    }
    // A point at x = depth lands at the edge, scaled by the aspect.
    float_vector3 edge = {1000, 1000, 1000};
    float_vector4 h, out;
    mat_transform4(&p, &edge, &h);
    vec_project(&h, &out);
    EXPECT_NEAR(out.x, 0.75f, 1e-5);
    EXPECT_NEAR(out.y, -1.0f, 1e-5);
}

TEST_F(Projection, OffsetsAndTheHeightOverride) {
    float_matrix p;
    mat_projection(0.75f, 90.0f, 10.0f, 100.0f, 32.0f, 48.0f, 640, 480, &p);
    // Row 3 of S: (offset_x * 2 / width, -(offset_y * 2) / height) times w (t / near = 1).
    EXPECT_NEAR(p.m[2][0], 0.1f * p.m[2][3], 1e-7);
    EXPECT_NEAR(p.m[2][1], -0.2f * p.m[2][3], 1e-7);

    app.projection_height = 240;
    mat_projection(0.5f, 90.0f, 10.0f, 100.0f, 0.0f, 48.0f, 640, 480, &p);
    // With the override set, the x scale is 0.75 although the aspect passed is 0.5. The aspect
    // goes into the y offset instead: 48 x 0.5 / 0.75 x 2 = 64, and -64 / 480 = -0.133.
    EXPECT_EQ(p.m[0][0], 0.75f);
    // k = aspect / 0.75 * 2
    EXPECT_NEAR(p.m[2][1], -(48.0 * (0.5 / 0.75 * 2.0)) / 480.0 * p.m[2][3], 1e-6);

    // No offsets without a size.
    app.projection_height = 0;
    // The x offset divides by the width, so a width of 0 must drop the offset.
    mat_projection(0.75f, 90.0f, 10.0f, 100.0f, 32.0f, 48.0f, 0, 480, &p);
    EXPECT_EQ(p.m[2][0], 0.0f);
}

TEST_F(Projection, BadPlanesWriteNothing) {
    float_matrix p, before;
    // Sevens make a stray write visible to the byte comparison. The rejected cases are a near
    // plane of 0, a negative one, one equal to the far plane and, for the simple form, one beyond
    // it.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            p.m[r][c] = 7.0f;
    before = p;
    mat_projection(0.75f, 90, 0.0f, 100.0f, 0, 0, 640, 480, &p);
    mat_projection(0.75f, 90, -1.0f, 100.0f, 0, 0, 640, 480, &p);
    mat_projection(0.75f, 90, 100.0f, 100.0f, 0, 0, 640, 480, &p);
    mat_projection_simple(90, 200.0f, 100.0f, &p);
    EXPECT_EQ(memcmp(&p, &before, sizeof(p)), 0);
    // The planes are valid but there is no output matrix; the call must return without writing.
    mat_projection(0.75f, 90, 1.0f, 100.0f, 0, 0, 640, 480, nullptr);
}

TEST_F(Projection, SimpleProjection) {
    float_matrix p;
    mat_projection_simple(90.0f, 1.0f, 11.0f, &p);
    // Here t is about 1. The depth terms are 1 / (1 - 11) = -0.1 and 11 / 10 = 1.1, so z = 1
    // projects to 1.0 / 1 = 1 and z = 11 to 0 / 11 = 0: depth runs opposite to mat_projection.
    double t = std::tan(double(deg_to_rad(90.0f)) / 2.0);
    EXPECT_NEAR(p.m[0][0], 1.0 / t * 11.0, 1e-5);
    EXPECT_NEAR(p.m[2][2], 1.0 / (1.0 - 11.0), 1e-6);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_NEAR(p.m[3][2], -11.0 / (1.0 - 11.0), 1e-5);
    EXPECT_EQ(p.m[3][3], 0.0f);
}

TEST_F(Projection, ProjectPointThroughTheStoredScreenMatrix) {
    float_matrix proj, port, screen, world;
    mat_projection(0.75f, 90.0f, 125.0f, 50000.0f, 0, 0, 640, 480, &proj);
    mat_viewport_matrix(&port, &app);
    // The projection must be the left factor, since points pass through it before the viewport.
    // The record holds the transpose, so storing the product itself would swap rows and columns
    // for mat_project_point.
    mat_mul(&proj, &port, &screen);
    mat_transpose(&screen, &app.screen_matrix_t);
    mat_identity(&world);

    float_vector3 centre = {0, 0, 1000};
    float_vector4 out4, out;
    ASSERT_EQ(mat_project_point(&world, &centre, &out4, &out), 1);
    EXPECT_NEAR(out.x, 320.0f, 1e-3);
    EXPECT_NEAR(out.y, 240.0f, 1e-3);
    EXPECT_EQ(out.w, 1.0f);

    // The two y flips cancel: view-space y grows down the screen, as x grows right.
    float_vector3 down = {100, 100, 1000};
    ASSERT_EQ(mat_project_point(&world, &down, &out4, &out), 1);
    // The point lies at 100 / 1000 = 0.1 of its depth, so y moves 0.1 x 240 = 24 and x moves 0.1 x
    // 0.75 x 320 = 24 pixels from the centre.
    EXPECT_NEAR(out.y, 240.0f + 24.0f, 1e-2);
    EXPECT_NEAR(out.x, 320.0f + 0.75f * 32.0f, 1e-2);

    // Behind the eye: 0 and out untouched.
    float_vector3 behind = {0, 0, -10};
    float_vector4 keep = {9, 9, 9, 9};
    EXPECT_EQ(mat_project_point(&world, &behind, &out4, &keep), 0);
    EXPECT_EQ(keep.x, 9.0f);
    // A depth of 0 makes w 0, which is refused like a negative w, before any division.
    float_vector3 at_eye = {5, 5, 0};
    EXPECT_EQ(mat_project_point(&world, &at_eye, &out4, &keep), 0);

    // The origin of a placed matrix projects as its translation does.
    float_vector3 pos = {50, -20, 800};
    float_matrix placed;
    mat_translation(&pos, &placed);
    float_vector4 o4, o, p4, p;
    ASSERT_EQ(mat_project_origin(&placed, &o4, &o), 1);
    ASSERT_EQ(mat_project_point(&world, &pos, &p4, &p), 1);
    EXPECT_NEAR(o.x, p.x, 1e-3);
    EXPECT_NEAR(o.y, p.y, 1e-3);

    // The world-point form uses the record's world matrix.
    mat_set_world(&placed, &app);
    float_vector3 zero = {0, 0, 0};
    ASSERT_EQ(mat_project_world_point(&zero, &p4, &p), 1);
    EXPECT_NEAR(o.x, p.x, 1e-3);
    float_vector3 step = {0, 0, 200};
    float_matrix t2;
    mat_translation(&step, &t2);
    // The product goes to the scratch matrix: the step of 200 plus the world's 800 gives 1000.
    mat_mul_world(&t2, &app);
    EXPECT_EQ(app.scratch_matrix.m[3][2], 1000.0f);
}

TEST_F(Projection, CameraOperationsNeedTheCamera) {
    float_matrix m, out;
    mat_identity(&m);
    float_vector3 p = {0, 0, 100};
    float_vector4 o4, o;
    // The zeroed record has no camera, so each of these calls reports 0.
    EXPECT_EQ(gfx_update_screen_matrix(&out), 0);
    EXPECT_EQ(mat_screen_matrix_cam(&m, &out), 0);
    EXPECT_EQ(mat_clip_matrix_cam(&m, &out), 0);
    EXPECT_EQ(mat_project_point_cam(&m, &p, &o4, &o), 0);
    EXPECT_EQ(mat_project_world_point_cam(&p, &o4, &o), 0);
    // Without a camera the projection parameters stay as they were.
    app.projection_params = {90.0f, 125.0f, 50000.0f, 0, 0};
    gfx_set_projection(60.0f, 1.0f, 10.0f, 0, 0, 640, 480, &app);
    EXPECT_EQ(app.projection_params.fov, 90.0f);
}

TEST(MatrixSet, CreateFreeAndStoredMatrices) {
    matrix_set *empty = matrix_set_create_empty();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->owns_arrays, 0);
    EXPECT_EQ(empty->world_handle, 0u);
    // With no arrays there is no slot to return, even for index 0.
    EXPECT_EQ(matrix_set_get(0, empty), nullptr);
    float_matrix m;
    mat_identity(&m);
    matrix_set_store(1, 0, &m, empty); // no arrays: nothing
    matrix_set_free(empty);

    matrix_set *set = matrix_set_create(3);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->owns_arrays, 1);
    EXPECT_EQ(set->count, 3);
    m.m[3][0] = 42.0f;
    matrix_set_store(5, 2, &m, set);
    EXPECT_EQ(set->flags[2], 5);
    EXPECT_EQ(set->stored[2].m[3][0], 42.0f);
    // Slot 1 has not been stored to; the 1 on its diagonal dates from creation.
    EXPECT_EQ(set->stored[1].m[1][1], 1.0f);
    matrix_set_set_flag(7, 1, set);
    EXPECT_EQ(set->flags[1], 7);
    // Valid slots are 0 to 2, so 3 and -1 must be ignored instead of writing outside the arrays.
    matrix_set_set_flag(7, 3, set);
    matrix_set_set_flag(7, -1, set);
    matrix_set_store(9, 3, &m, set);
    EXPECT_EQ(matrix_set_get(3, set), nullptr);
    EXPECT_EQ(matrix_set_get(0, nullptr), nullptr);
    matrix_set_free(set);
    matrix_set_free(nullptr);
}

TEST(MatrixSet, FirstMatrixIsAdoptedLaterOnesCopied) {
    matrix_set *set = matrix_set_create_empty();
    // This one must come from mat_create, because the set adopts it and frees it later. A stack
    // matrix given to an empty slot would end in freeing memory that was never allocated.
    float_matrix *first = mat_create();
    d3d_set_matrix(1, first, set, nullptr);
    EXPECT_EQ(set->view, first);
    float_matrix second;
    mat_rotation_z(45.0f, &second);
    // The slot is taken, so the contents are copied and the pointer kept; a stack matrix is fine
    // here.
    d3d_set_matrix(1, &second, set, nullptr);
    EXPECT_EQ(set->view, first);
    EXPECT_EQ(memcmp(first, &second, sizeof(second)), 0);
    // An unknown kind and a missing set are both ignored.
    d3d_set_matrix(3, &second, set, nullptr);
    d3d_set_matrix(0, &second, nullptr, nullptr);

    // World = world x m, in place.
    float_matrix *world = mat_create();
    d3d_set_matrix(0, world, set, nullptr);
    float_vector3 v = {1, 2, 3};
    float_matrix t;
    mat_translation(&v, &t);
    // Each call adds the translation's z of 3 to the world matrix, giving 3 + 3 = 6.
    matrix_set_multiply(0, &t, set, nullptr);
    matrix_set_multiply(0, &t, set, nullptr);
    EXPECT_EQ(set->world->m[3][2], 6.0f);
    matrix_set_free(set); // frees first and world
}

namespace {
// Outlives a single test run, so the test zeroes it before counting.
int g_set_matrix_calls;
// Forwards to d3d_set_matrix after counting, so the adopt or copy behaviour under test stays real.
void recording_set_matrix(int kind, float_matrix *m, matrix_set *set, app_record *app) {
    g_set_matrix_calls++;
    d3d_set_matrix(kind, m, set, app);
}
} // namespace

TEST(MatrixSet, ApplyStoredGoesThroughSlot18) {
    app_record app{};
    driver_table table{};
    table.set_matrix = recording_set_matrix;
    app.driver_table = &table;
    app_set(&app);
    g_set_matrix_calls = 0;

    matrix_set *set = matrix_set_create(2);
    float_matrix m;
    mat_identity(&m);
    m.m[3][1] = 5.0f;
    matrix_set_store(1, 1, &m, set);
    matrix_set_apply_stored(2, 1, set, &app);
    ASSERT_NE(set->projection, nullptr);
    // The stored array belongs to the set as a whole, so a pointer into it must not be adopted as
    // a matrix to free separately. The driver call gets its own copy.
    EXPECT_NE(set->projection, &set->stored[1]);
    EXPECT_EQ(set->projection->m[3][1], 5.0f);
    // A second apply copies into the adopted matrix.
    float_matrix *adopted = set->projection;
    m.m[3][1] = 6.0f;
    matrix_set_store(1, 0, &m, set);
    matrix_set_apply_stored(2, 0, set, &app);
    EXPECT_EQ(set->projection, adopted);
    EXPECT_EQ(adopted->m[3][1], 6.0f);
    EXPECT_EQ(g_set_matrix_calls, 2);
    // Slot 2 is past the count of 2 and kind 7 is unknown; both stop before the driver call, so
    // the counter stays at 2.
    matrix_set_apply_stored(2, 2, set, &app);
    matrix_set_apply_stored(7, 0, set, &app);
    EXPECT_EQ(g_set_matrix_calls, 2);

    // Without a driver table the copy is not kept (and not lost).
    app.driver_table = nullptr;
    matrix_set_apply_stored(0, 0, set, &app);
    EXPECT_EQ(set->world, nullptr);
    matrix_set_free(set);
    app_set(nullptr);
}
