// Blend-mode candidate choice over synthetic device capabilities.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/blend.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_caps.h"
#include "host/host_display.h"

namespace {

// Asks for the blend description of a mode while the device's capability masks are narrowed step
// by step, which shows the order in which candidates are tried. The app points at the fixture's
// own device description, so a mask changed between two calls counts for the next lookup. Two
// things decide the result: the flat-blend bit in the hardware triangle summary, and the source
// and destination blend masks of the triangle capabilities. This mask has its low 13 bits set, so
// no blend factor is missing until a test clears one.
const uint32_t ALL_BLEND_CAPS = 0x1FFF;

class BlendDesc : public ::testing::Test {
  protected:
    app_record app{};
    host_d3d_device_desc hw{};
    void SetUp() override {
        hw.tri_caps.src_blend_caps = ALL_BLEND_CAPS;
        hw.tri_caps.dest_blend_caps = ALL_BLEND_CAPS;
        app.hw_device_desc = &hw;
        app.caps_summary[CAPS_HW_TRIANGLE][1] = CAPS_BLEND_FLAT | CAPS_BLEND_GOURAUD;
    }
};

} // namespace

// With nothing missing, the first candidate of each list wins. The half blend of mode 0 is the one
// marked for sorting; the other three have sort 0.
TEST_F(BlendDesc, FullDeviceTakesEachModesFirstCandidate) {
    struct {
        int mode;
        int sort, alpha;
        uint32_t src, dest;
    } expect[] = {
        {0, 1, 128, HOST_D3DBLEND_SRCALPHA, HOST_D3DBLEND_INVSRCALPHA},
        {1, 0, 255, HOST_D3DBLEND_ONE, HOST_D3DBLEND_ONE},
        {2, 0, 255, HOST_D3DBLEND_INVSRCCOLOR, HOST_D3DBLEND_ONE},
        {3, 0, 64, HOST_D3DBLEND_SRCALPHA, HOST_D3DBLEND_ONE},
    };
    for (auto e : expect) {
        blend_desc *d = d3d_get_blend_desc(e.mode, &app);
        ASSERT_NE(d, nullptr) << e.mode;
        EXPECT_EQ(d->valid, 1);
        EXPECT_EQ(d->sort, e.sort);
        EXPECT_EQ(d->alpha, e.alpha);
        EXPECT_EQ(d->src_blend, e.src);
        EXPECT_EQ(d->dest_blend, e.dest);
        EXPECT_EQ(d->stipple, 0);
        EXPECT_EQ(d->last, 0u);
    }
}

TEST_F(BlendDesc, MissingCapabilitiesFallThroughTheList) {
    // No destination INVSRCALPHA: the half mode takes SRCALPHA / SRCALPHA.
    hw.tri_caps.dest_blend_caps = ALL_BLEND_CAPS & ~HOST_D3DPBLENDCAPS_INVSRCALPHA;
    blend_desc *d = d3d_get_blend_desc(0, &app);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dest_blend, uint32_t(HOST_D3DBLEND_SRCALPHA));

    // No source ONE: additive takes SRCALPHA / ONE at alpha 128.
    hw.tri_caps.dest_blend_caps = ALL_BLEND_CAPS;
    // The destination mask was restored just before, so source ONE is the single capability
    // missing here. ONE / ONE fails and the next additive candidate is taken.
    hw.tri_caps.src_blend_caps = ALL_BLEND_CAPS & ~HOST_D3DPBLENDCAPS_ONE;
    d = d3d_get_blend_desc(1, &app);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->src_blend, uint32_t(HOST_D3DBLEND_SRCALPHA));
    EXPECT_EQ(d->alpha, 128);
    EXPECT_EQ(d->sort, 0);

    // No destination ONE: additive ends on the sorted half blend; modes 2 and 3 fail.
    hw.tri_caps.src_blend_caps = ALL_BLEND_CAPS;
    hw.tri_caps.dest_blend_caps = ALL_BLEND_CAPS & ~HOST_D3DPBLENDCAPS_ONE;
    // Both ONE / ONE and SRCALPHA / ONE need destination ONE, so the additive list runs down to
    // SRCALPHA / INVSRCALPHA, which has to be sorted.
    d = d3d_get_blend_desc(1, &app);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dest_blend, uint32_t(HOST_D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(d->sort, 1);
    EXPECT_EQ(d3d_get_blend_desc(2, &app), nullptr);
    EXPECT_EQ(d3d_get_blend_desc(3, &app), nullptr);

    // Source INVSRCCOLOR missing fails the subtractive mode only.
    hw.tri_caps.dest_blend_caps = ALL_BLEND_CAPS;
    // Mode 3 blends with source SRCALPHA, so it still finds its candidate.
    hw.tri_caps.src_blend_caps = ALL_BLEND_CAPS & ~HOST_D3DPBLENDCAPS_INVSRCCOLOR;
    EXPECT_EQ(d3d_get_blend_desc(2, &app), nullptr);
    EXPECT_NE(d3d_get_blend_desc(3, &app), nullptr);
}

TEST_F(BlendDesc, NeedsFlatAlphaBlending) {
    // Gouraud and stippled blending do not stand in for flat blending: without the flat bit every
    // mode from 0 to 3 fails, although the blend masks are full.
    app.caps_summary[CAPS_HW_TRIANGLE][1] = CAPS_BLEND_GOURAUD | CAPS_BLEND_STIPPLED;
    for (int mode = 0; mode < 4; mode++)
        EXPECT_EQ(d3d_get_blend_desc(mode, &app), nullptr) << mode;
    // The emulation device's words and the line words are not consulted.
    app.caps_summary[CAPS_EMU_TRIANGLE][1] = CAPS_BLEND_FLAT;
    app.caps_summary[CAPS_HW_LINE][1] = CAPS_BLEND_FLAT;
    EXPECT_EQ(d3d_get_blend_desc(0, &app), nullptr);
}

// Mode numbers outside 0 to 3 give null, and so do a missing hardware description and a null app.
TEST_F(BlendDesc, ModesWithoutListsAndMissingDevice) {
    for (int mode : {4, 5, 6, -1})
        EXPECT_EQ(d3d_get_blend_desc(mode, &app), nullptr) << mode;
    app.hw_device_desc = nullptr;
    EXPECT_EQ(d3d_get_blend_desc(0, &app), nullptr);
    EXPECT_EQ(d3d_get_blend_desc(0, nullptr), nullptr);
}
