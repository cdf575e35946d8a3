// Recorded vertices, texture coordinates and colours of model, sprite and cell draws, the
// one-shot overrides, and the trails' segments and fading.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_trail.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "graphics/dx_rend.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "polygon/rsd.h"
#include "shp_writer.h"

namespace {

class FxDraw : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        psx_matrix m;
        psx_identity_matrix(&m);
        psx_set_rot_matrix(&m);
        psx_set_trans_matrix(&m);
        psx_set_far_color(0, 0, 0);
    }
    void TearDown() override { fx_harness::end(); }
};

TEST(FxColour, DoubledAndSaturated) {
    const std::pair<int, int> cases[] = {{0, 0}, {100, 200}, {127, 254}, {128, 255}, {255, 255}};
    for (auto [in, out] : cases)
        EXPECT_EQ(fx_double_color(uint8_t(in)), out) << in;
}

TEST_F(FxDraw, SpriteFrameDrawsEachCellAndTakesThePaletteFromTheRecord) {
    std::vector<shp_writer_frame> frames(6);
    frames[5].items = {{0, 0, 0, 0, 0, 0, 10, 10, 0x1C0},
                       {1, 2, 3, 16, 32, 0, 4, 6, 0x200},
                       {2, -1, -1, 0, 0, 0, 2, 2, 0x40}};
    spt_record *table = fx_harness::sprite_table(shp_table_bytes(frames));
    ASSERT_NE(table, nullptr);
    effect_sprite_draw d{};
    d.table = table;
    d.page_batch = fx_harness::batch(7, 256, 256, 200, 4);
    d.r = 100;
    d.g = 127;
    d.b = 128;
    d.frame = 5;
    draw_effect_sprite(&d, nullptr, 12, nullptr);
    std::vector<std::string> got = fx_harness::pending();
    ASSERT_EQ(got.size(), 3u);
    // A cell 10 wide samples 8 texels (u 1 to 9) stretched over 80 units; its palette word
    // 0x1C0 is row 7, page 3 after the texture's first row 4.
    EXPECT_EQ(got[0], "quad batch 7 xy (0,0,0) (0,80,0) (80,0,0) (80,80,0) uv256 (1,1) (1,9) (9,1) "
                      "(9,9) argb c8c8feff page 3 at (0,0,0) diag (1,1)");
    // Mirrored horizontally (bit 0) and vertically (bit 1).
    EXPECT_NE(got[1].find("xy (16,24,0) (16,72,0) (48,24,0) (48,72,0) uv256 (19,33) (19,37) "
                          "(17,33) (17,37)"),
              std::string::npos)
        << got[1];
    EXPECT_NE(got[2].find("uv256 (1,1) (1,1) (1,1) (1,1)"), std::string::npos) << got[2];
    EXPECT_NE(got[2].find("page 0"), std::string::npos); // row 1 is below the first row

    fx_harness::clear();
    d.frame = 0x8005;
    d.palette = 0x2C0;
    draw_effect_sprite(&d, nullptr, 12, nullptr);
    got = fx_harness::pending();
    ASSERT_EQ(got.size(), 3u);
    for (const std::string &l : got)
        EXPECT_NE(l.find("page 11"), std::string::npos) << l;

    // Past the last frame: the last frame; packet output off: nothing.
    fx_harness::clear();
    d.frame = 40;
    draw_effect_sprite(&d, nullptr, 12, nullptr);
    EXPECT_EQ(fx_harness::pending().size(), 3u);
    fx_harness::clear();
    psx_set_layers_enabled(0);
    draw_effect_sprite(&d, nullptr, 12, nullptr);
    psx_set_layers_enabled(1);
    EXPECT_TRUE(fx_harness::pending().empty());
}

TEST_F(FxDraw, CommonCellUnderTheCurrentMatrix) {
    psx_matrix m;
    psx_identity_matrix(&m);
    m.t[0] = 100;
    m.t[2] = 900;
    psx_set_trans_matrix(&m);
    effect_cell_draw c{};
    c.x = -4;
    c.y = -4;
    c.u = 64;
    c.v = 0;
    c.width = 8;
    c.height = 8;
    c.r = c.g = c.b = 64;
    c.palette = 0x80;
    c.batch = fx_harness::batch(1);
    draw_common_sprite(&c, nullptr, 12, nullptr);
    const std::vector<std::string> got = fx_harness::pending();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "quad batch 1 xy (-32,-32,0) (-32,32,0) (32,-32,0) (32,32,0) uv256 (65,1) "
                      "(65,7) (71,1) (71,7) argb ff808080 page 2 at (100,0,900) diag (1,1)");
}

TEST_F(FxDraw, ModelInstanceOpAndOneShotOverrides) {
    fx_harness::fake_model f(2);
    effect_model_draw d{};
    d.model = &f.model;
    d.mirror = 1;
    d.fade = 4096;
    d.uv_scroll = 0x4080;
    d.palette = 0x100;
    d.texture_variant = 0x21;
    uint32_t two;
    const float v = 2.0f;
    std::memcpy(&two, &v, 4);
    set_draw_override_a(two, 0, 0);
    set_draw_override_b(2, 0x3F7FBE77);
    draw_effect_model(&d, nullptr, 12, nullptr);
    d.mirror = 0;
    d.fade = 0;
    d.uv_scroll = 0;
    d.palette = 0;
    d.texture_variant = 0;
    draw_effect_model(&d, nullptr, 12, nullptr);
    const std::vector<std::string> got = fx_harness::pending();
    ASSERT_EQ(got.size(), 2u);
    // Opaque black far colour: op 10; fade 4096 gives intensity 0; mirrored in X.
    EXPECT_EQ(got[0], "model op 10 colour 000000 intensity 0 uv 2 (0.5,0.25) v 0 page 1/4 state 1 "
                      "offset 1 (2,0,0) depth 2 0.999 row0 (-1,-0,-0) at (0,0,0)");
    EXPECT_EQ(got[1], "model op 10 colour 000000 intensity 255 uv 1 (0,0) v 0 page 0/0 state 0 "
                      "offset 0 (0,0,0) depth 0 0 row0 (1,0,0) at (0,0,0)");

    // Another far colour blends toward it (op 9); packet output off clears armed overrides.
    fx_harness::clear();
    psx_set_far_color(10, 20, 30);
    set_draw_override_a(two, two, two);
    psx_set_layers_enabled(0);
    draw_effect_model(&d, nullptr, 12, nullptr);
    psx_set_layers_enabled(1);
    draw_effect_model(&d, nullptr, 12, nullptr);
    ASSERT_EQ(fx_harness::pending().size(), 1u);
    EXPECT_EQ(fx_harness::pending()[0].substr(0, 45),
              "model op 9 colour 0a141e intensity 255 uv 1 (");
    EXPECT_NE(fx_harness::pending()[0].find("offset 0 "), std::string::npos);
    psx_set_far_color(0, 0, 0);
}

TEST_F(FxDraw, DrawListTaskPublishesTheBufferAndEndsLast) {
    ASSERT_EQ(start_effect_draw_list(), 0);
    const int16_t other = add_effect_task([](int32_t slot) {
        if (++effect_tasks.slot[slot].word1 == 2) effect_tasks.slot[slot].word0 = -1;
    });
    ASSERT_EQ(other, 1);
    fx_harness::frame();
    uint8_t *first = effect_cursor_cell;
    fx_harness::frame();
    EXPECT_NE(effect_cursor_cell, first); // the buffer index toggles every frame
    EXPECT_EQ(effect_tasks.live, 1);
    fx_harness::frame(); // only itself left
    EXPECT_EQ(effect_tasks.live, 0);
}

int count_prefix(const std::vector<std::string> &lines, const char *prefix) {
    int n = 0;
    for (const std::string &l : lines)
        n += l.rfind(prefix, 0) == 0;
    return n;
}

TEST_F(FxDraw, TrailSegmentsAndFading) {
    EXPECT_EQ(divide_colour(0x804060, 8), 0x10080Cu);
    psx_matrix bone;
    psx_identity_matrix(&bone);
    bone.t[0] = 100;
    bone.t[1] = -50;
    bone.t[2] = 2000;
    fx_harness::place_bone(4, 2, bone);
    // A divisor that leaves no fade step keeps every segment: one a frame, one in between
    // from the third frame on, and the head ends on its tenth frame.
    start_trail_effect(4, 2, 200, 0x00806040, 255, 10);
    for (int i = 0; i < 10; i++) {
        fx_harness::frame();
        bone.t[0] += 40;
        fx_harness::place_bone(4, 2, bone);
    }
    EXPECT_EQ(sequence_tasks.live, 18);
    // Each segment with a newer one draws the quad between them, its own colour first.
    const std::vector<std::string> last = fx_harness::frame_lines(10);
    EXPECT_EQ(count_prefix(last, "packet 3a"), 17);
    EXPECT_NE(last[0].find(" 406080) "), std::string::npos) << last[0];
    fx_harness::frames(3);
    EXPECT_EQ(sequence_tasks.live, 18);

    // With divisor 8 the colour drops 0x08, 0x0C and 0x10 a frame (one 24-bit number),
    // reaches 0 after 8 updates and the segment ends on the ninth.
    fx_harness::end();
    fx_harness::begin();
    fx_harness::place_bone(4, 2, bone);
    start_trail_effect(4, 2, 200, 0x00806040, 8, 1);
    fx_harness::frames(8);
    EXPECT_EQ(sequence_tasks.live, 1);
    fx_harness::frame();
    EXPECT_EQ(sequence_tasks.live, 0);
    // Mode 1 adds no in-between segments.
    start_trail_effect(4, 2, 200, 0x01806040, 255, 5);
    fx_harness::frames(5);
    EXPECT_EQ(sequence_tasks.live, 5);
}

} // namespace
