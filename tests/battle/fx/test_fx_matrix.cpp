// Effect matrices and vector sums against their integer results.
#include <gtest/gtest.h>

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"

namespace {

// Checks fixed-point matrix helpers, where 4096 stands for one and 4096 angle units make a full
// turn. The helpers reach the view through the fx_world.camera hook, which returns the address of
// g_camera, so a test changes the view by writing to g_camera in place. SetUp resets the hooks
// before installing its own, since a reset would put the default back.
psx_matrix g_camera;
const psx_matrix *camera(void) {
    return &g_camera;
}

class FxMatrix : public testing::Test {
  protected:
    void SetUp() override {
        fx_world_reset();
        psx_set_matrix_layout(1);
        psx_identity_matrix(&g_camera);
        fx_world.camera = camera;
    }
    void TearDown() override { fx_world_reset(); }
};

TEST_F(FxMatrix, BillboardAtViewDepthWithPush) {
    g_camera.t[2] = 1000;
    const psx_svector ahead{0, 0, 0, 0};
    psx_matrix *m = effect_matrix_at(&ahead, 4096, 0);
    EXPECT_EQ(int32_t(m->t[0]), 0);
    EXPECT_EQ(int32_t(m->t[1]), 0);
    EXPECT_EQ(int32_t(m->t[2]), 1000);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(m->m[i][j], i == j ? 4096 : 0);
    EXPECT_EQ(int32_t(psx_get_matrix()->t[2]), 1000); // made current
    // The third argument is a push along view depth: 1000 - 200 = 800.
    EXPECT_EQ(int32_t(effect_matrix_at(&ahead, 2048, -200)->t[2]), 800);
    // m came from the first call but shows the second call's scale, because both calls return the
    // same storage. Copy the matrix if it must outlive the next call.
    EXPECT_EQ(m->m[1][1], 2048);

    // The caller's matrix gets the position; the camera stays current.
    psx_matrix out{};
    // A marker value: it must survive, since only the position may be written here.
    out.m[0][1] = 77;
    effect_matrix_into(&ahead, 300, &out);
    EXPECT_EQ(int32_t(out.t[2]), 1300);
    EXPECT_EQ(out.m[0][1], 77);
    EXPECT_EQ(int32_t(psx_get_matrix()->t[2]), 1000);
}

TEST_F(FxMatrix, RelativeMatrixTakesTheCameraOut) {
    psx_rot_matrix_y(512, &g_camera);
    g_camera.t[0] = 5;
    g_camera.t[1] = 6;
    g_camera.t[2] = 700;
    // An object at world (10, -20, 30) seen through the camera.
    psx_matrix bone = g_camera;
    // The bone keeps the camera's rotation and its position is composed by hand, so removing the
    // camera must leave an identity rotation and the world point, give or take rounding.
    const psx_svector world{10, -20, 30, 0};
    psx_vector r;
    psx_apply_matrix(&g_camera, &world, &r);
    bone.t[0] = g_camera.t[0] + r.x;
    bone.t[1] = g_camera.t[1] + r.y;
    bone.t[2] = g_camera.t[2] + r.z;
    psx_matrix out;
    relative_matrix(&g_camera, &bone, &out);
    EXPECT_NEAR(out.t[0], 10, 1);
    EXPECT_NEAR(out.t[1], -20, 1);
    EXPECT_NEAR(out.t[2], 30, 1);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(out.m[i][j], i == j ? 4096 : 0, 2);
}

TEST_F(FxMatrix, LookAndOrthonormalize) {
    psx_matrix m{};
    m.t[0] = 9;
    const psx_svector ahead{0, 0, 4096, 0};
    look_matrix(&ahead, &m);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(m.m[i][j], i == j ? 4096 : 0);
    EXPECT_EQ(int32_t(m.t[0]), 9);

    // A drifted Y axis is rebuilt to unit length with the other two around it.
    psx_matrix d{};
    // Only the Y column's direction is kept. The Z column starts at zero, so its 4096 has to be
    // built from the other axes.
    d.m[1][1] = 4000;
    d.m[0][0] = 100;
    orthonormalize(&d);
    EXPECT_EQ(d.m[0][1], 0);
    EXPECT_EQ(d.m[1][1], 4096);
    EXPECT_EQ(d.m[0][0], 4096);
    EXPECT_EQ(d.m[1][0], 0);
    EXPECT_EQ(d.m[2][2], 4096);
}

TEST_F(FxMatrix, AngleAxisAndRodrigues) {
    const psx_vector x{4096, 0, 0}, y{0, 4096, 0}, z{0, 0, 4096};
    psx_vector axis;
    // A quarter turn is 1024, and the axis follows x cross y = +z.
    EXPECT_EQ(vector_angle(&x, &y, &axis), 1024);
    EXPECT_EQ(axis.x, 0);
    EXPECT_EQ(axis.y, 0);
    EXPECT_EQ(axis.z, 4096);

    psx_matrix m{};
    m.t[1] = 42;
    axis_angle_matrix(1024, &m, &z);
    EXPECT_EQ(m.m[0][0], 0);
    EXPECT_EQ(m.m[0][1], -4096);
    EXPECT_EQ(m.m[1][0], 4096);
    EXPECT_EQ(m.m[1][1], 0);
    EXPECT_EQ(m.m[2][2], 4096);
    EXPECT_EQ(m.m[0][2], 0);
    EXPECT_EQ(int32_t(m.t[1]), 42);
}

TEST_F(FxMatrix, PlanesMeasureStraightUp) {
    const psx_svector origin{0, 0, 0, 0}, above{0, -100, 0, 0};
    const psx_vector up{0, -4096, 0};
    EXPECT_EQ(plane_intersection(&origin, &above, &up), 100);
    // A vertical plane has no such distance.
    const psx_vector side{4096, 0, 0};
    EXPECT_EQ(plane_intersection(&origin, &above, &side), 0);

    // Y grows downward, so this point lies 50 below the plane. Projection changes y alone.
    psx_svector p{5, 50, 7, 0};
    project_to_plane(&p, &origin, &up);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 7);
}

} // namespace
