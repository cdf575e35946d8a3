// Matrix handles, blend lookup and derived capability words on the started host device.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/display/display_fixture.h"
#include "graphics/driver.h"
#include "graphics/dx_caps.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"

using Device = display_test::display_fixture;

// Checks on a started device that matrices and blend modes reach it as expected. The first world
// matrix given to a set creates a handle and its pointer stays in the set; later ones change the
// contents behind that handle. start_ok() has to come first, since it provides the device and the
// capability words used here.
TEST_F(Device, FirstMatrixOfAKindCreatesItsDeviceHandle) {
    start_ok();
    ASSERT_NE(app->d3d_device, nullptr);
    matrix_set *set = matrix_set_create(0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->world_handle, 0u);

    int before = app->stats ? app->stats->matrix_sets : 0;
    float_matrix *world = mat_create();
    d3d_set_matrix(0, world, set, app);
    EXPECT_NE(set->world_handle, 0u);
    EXPECT_EQ(set->world, world);

    float_matrix turn, back;
    mat_rotation_y(30.0f, &turn);
    d3d_set_matrix(0, &turn, set, app);
    // The set still points at the first matrix although the device now holds the values of turn,
    // so set->world does not tell what was set last.
    EXPECT_EQ(set->world, world);
    d3d_matrix_get(&back, set->world_handle, app);
    EXPECT_EQ(memcmp(&back, &turn, sizeof(turn)), 0);
    // Statistics may be absent, so the count is checked only if they exist. Both calls count, the
    // creating one and the updating one.
    if (app->stats) {
        EXPECT_EQ(app->stats->matrix_sets, before + 2);
    }

    // A set with stored matrices gets its world handle at creation.
    matrix_set *stored = matrix_set_create(2);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored->world_handle, 0u);
    EXPECT_NE(stored->world_handle, set->world_handle);
    matrix_set_free(stored);
    matrix_set_free(set);
}

TEST_F(Device, BlendModesOfTheHostDevice) {
    start_ok();
    uint32_t *words = app->caps_summary[CAPS_HW_TRIANGLE];
    // Bit 10 says that some kind of alpha blending exists, and the flat bit in the second word is
    // the kind the blend lookup needs.
    EXPECT_NE(words[0] & (1u << 10), 0u);
    EXPECT_NE(words[1] & CAPS_BLEND_FLAT, 0u);
    for (int mode = 0; mode < 4; mode++) {
        blend_desc *d = gfx_get_blend_desc(mode, app);
        ASSERT_NE(d, nullptr) << mode;
        EXPECT_EQ(d->valid, 1);
    }
    EXPECT_EQ(gfx_get_blend_desc(4, app), nullptr);
}
