// The wave strip drawer: each layout's texture columns and rows.
#include <string>
#include <vector>

#include "effects/enemy/wave_strip.h"
#include "effects/limit/limit_fixture.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

namespace {

using namespace limit_test;

// Draws strips under a fixed view and checks the text the harness logs for them. SetUp makes the
// one-sprite texture and loads the transform, and draw() hands back just its own call's lines.
class WaveStrip : public limit_fixture {
  protected:
    prim_batch *texture = nullptr;
    void SetUp() override {
        limit_fixture::SetUp();
        object = set({table(1)});
        texture = render_object_get_batch(0, object);
        psx_matrix m{};
        psx_identity_matrix(&m);
        // No rotation, only a depth of 8000, so the view is the same for each layout.
        m.t[2] = 8000;
        psx_set_rot_matrix(&m);
        psx_set_trans_matrix(&m);
        psx_update_transform();
    }
    render_object *object = nullptr;
    std::vector<std::string> draw(const wave_strip_layout &layout, int32_t amplitude,
                                  int32_t phase) {
        // The pending log keeps earlier draws, so the second layout's lines start after the
        // first's eight.
        const size_t before = fx_harness::pending().size();
        EXPECT_EQ(draw_wave_strip(texture, layout, amplitude, phase, 0, 100), 8);
        const std::vector<std::string> all = fx_harness::pending();
        return {all.begin() + before, all.end()};
    }
};

TEST_F(WaveStrip, EachLayoutTakesItsColumnsAndRows) {
    // The eighth quad starts seven eighths down: 128 * 7 / 8 is 112, and 127 * 7 / 8 rounds down
    // to 111.
    const struct {
        wave_strip_layout layout;
        const char *first, *right, *last;
    } cases[] = {{{128, 64, 0, 128, false}, "uv 0,0)", "uv 128,0)", "uv 0,112)"},
                 {{127, 63, 128, 255, true}, "uv 128,0)", "uv 255,0)", "uv 128,111)"}};
    for (const auto &c : cases) {
        const std::vector<std::string> lines = draw(c.layout, 8, 0);
        // Stops here on a short log, before lines[7] is read.
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_NE(lines[0].find(c.first), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.right), std::string::npos) << lines[0];
        EXPECT_NE(lines[7].find(c.last), std::string::npos) << lines[7];
    }
    EXPECT_EQ(draw_wave_strip(nullptr, cases[0].layout, 8, 0, 0, 100), 0) << "no texture";
}

} // namespace
