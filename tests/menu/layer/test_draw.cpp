// The drawing layer on recorded vertices: window boxes and their thresholds in both
// layouts, rectangles and rules, faces, the cursor and its shadow, the layer's
// submission, the display modes and the small helpers; the battle menu's gradient flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle.h"
#include "menu/btlmenu/btlmenu.h"
#include "graphics/dx_caps.h"
#include "menu/menu_fixture.h"

using namespace menu_test;

namespace {

// Screen rectangle, texel rectangle, palette, depth.
struct piece {
    // Corners in screen pixels, not a position and size; a box at x 100 with width 200 has x1 =
    // 300.
    float x0, y0, x1, y1;
    // Texels on a 256-texel page; expect_piece divides them by 256 before comparing, because the
    // recorded quads hold normalised coordinates.
    float u0, v0, u1, v1;
};

// Compares one recorded quad with its expected piece. A negative palette leaves the palette
// unchecked. All corners must carry 0x80FFFFFF, so a piece tinted by accident fails here too.
void expect_piece(const recorded_quad &q, const piece &p, int palette, float z,
                  const std::string &what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(q.in_order);
    EXPECT_FLOAT_EQ(q.x0, p.x0);
    EXPECT_FLOAT_EQ(q.y0, p.y0);
    EXPECT_FLOAT_EQ(q.x1, p.x1);
    EXPECT_FLOAT_EQ(q.y1, p.y1);
    EXPECT_FLOAT_EQ(q.u0, p.u0 / 256);
    EXPECT_FLOAT_EQ(q.v0, p.v0 / 256);
    EXPECT_FLOAT_EQ(q.u1, p.u1 / 256);
    EXPECT_FLOAT_EQ(q.v1, p.v1 / 256);
    EXPECT_FLOAT_EQ(q.z, z);
    if (palette >= 0) EXPECT_EQ(q.palette, palette);
    for (uint32_t c : q.colour)
        EXPECT_EQ(c, 0x80FFFFFFu);
}

// Expects the batch to hold exactly one quad, so a fill left from an earlier draw fails the check.
// The corner colours are compared with window_colours as it is now, so a test must not change the
// colours between drawing and calling this.
void expect_fill(prim_batch *batch, float x0, float y0, float x1, float y1, float z) {
    auto fill = quads(batch);
    // The assertion returns from this helper only; the calling test goes on, but the missing quad
    // is not indexed.
    ASSERT_EQ(fill.size(), 1u) << batch_name(batch);
    EXPECT_TRUE(fill[0].in_order);
    EXPECT_FLOAT_EQ(fill[0].x0, x0);
    EXPECT_FLOAT_EQ(fill[0].y0, y0);
    EXPECT_FLOAT_EQ(fill[0].x1, x1);
    EXPECT_FLOAT_EQ(fill[0].y1, y1);
    EXPECT_FLOAT_EQ(fill[0].z, z);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(fill[0].colour[i], window_colours[i]) << i;
}

class Draw : public menu_fixture {};
class DrawLo : public menu_fixture_lo {};
// The 320x240 layout centred on the screen.
class DrawCentred : public menu_fixture {
  protected:
    // GoogleTest constructs the fixture before it calls SetUp, so both values are in place when
    // the set-up runs. The viewport then starts at (640 - 320) / 2 = 160 and (480 - 240) / 2 =
    // 120, which is the offset added to the expected positions in the DrawCentred tests.
    DrawCentred() {
        resolution = 0;
        display_mode = 1;
    }
};

TEST_F(Draw, WindowBoxCutsItsFrameFromPageCAndFillsBehindIt) {
    // Four different colours, so a fill that mixes up its corners cannot pass.
    menu_window_colours_set(0x80010203u, 0x80040506u, 0x80070809u, 0x800A0B0Cu);
    menu_rect r{100, 50, 200, 80};
    menu_draw_window(&r, 0.25f);
    auto frame = quads(menu_textures.win_page_c);
    ASSERT_EQ(frame.size(), 8u);
    // The box spans 100..300 by 50..130 and its frame is 8 pixels thick, so the edges run between
    // the corners, 108..292 across and 58..122 down. Pieces are matched by index: the drawing
    // order, edges first and corners after, is part of what is checked. Edges stretch a short
    // strip of texels; the top one spreads 16 texels over 184 pixels.
    const piece pieces[8] = {
        {108, 50, 292, 58, 0, 192, 16, 200},    // top
        {108, 122, 292, 130, 32, 216, 48, 224}, // bottom
        {292, 58, 300, 122, 56, 224, 64, 240},  // right
        {100, 58, 108, 122, 0, 224, 8, 240},    // left
        {100, 50, 108, 58, 0, 208, 8, 216},     // top-left
        {292, 50, 300, 58, 24, 208, 32, 216},   // top-right
        {100, 122, 108, 130, 32, 200, 40, 208}, // bottom-left
        {292, 122, 300, 130, 56, 200, 64, 208}, // bottom-right
    };
    for (int i = 0; i < 8; i++)
        expect_piece(frame[size_t(i)], pieces[i], 0, 0.25f, "piece " + std::to_string(i));
    // The fill is inset by 6 pixels, 2 less than the frame's thickness, so it reaches under the
    // frame and leaves no gap. Its depth is the box's plus 0.01, which puts it behind the frame.
    expect_fill(menu_textures.gouraud_opaque, 106, 56, 294, 124, 0.26f);
    EXPECT_TRUE(quads(menu_textures.gouraud_half).empty());

    // Half-transparent fills go to their own batch.
    window_fill_half = 1;
    menu_draw_window(&r, 0.5f);
    expect_fill(menu_textures.gouraud_half, 106, 56, 294, 124, 0.51f);
    // There was no new frame between the two boxes, so this one quad is the first box's fill; the
    // second added nothing to the opaque batch.
    EXPECT_EQ(quads(menu_textures.gouraud_opaque).size(), 1u);
    // The box itself sets none of the message-window flags.
    EXPECT_EQ(layer_fill_drawn + layer_frame_drawn + layer_half_drawn, 0);
}

// Each part appears only when there is room for it. Two 8-pixel corners leave nothing for a top or
// bottom edge until the width passes 16, and the same holds for the side edges and the height. The
// fill, inset by 6 on each side, needs more than 12 both ways. So 16x40 has four corners, two side
// edges and a fill, while 12x40 keeps the six frame pieces but loses the fill.
TEST_F(Draw, WindowBoxPiecesAppearByItsSize) {
    const struct {
        int16_t w, h;
        size_t frame; // quads
        bool fill;
    } cases[] = {
        {17, 17, 8, true},  {16, 40, 6, true}, {40, 16, 6, true},
        {12, 40, 6, false}, {13, 13, 4, true}, {8, 8, 4, false},
    };
    for (const auto &c : cases) {
        // The counts below are per box, so each case has to start from empty batches.
        next_frame();
        menu_rect r{0, 0, c.w, c.h};
        menu_draw_window(&r, 0.0f);
        EXPECT_EQ(quads(menu_textures.win_page_c).size(), c.frame) << c.w << "x" << c.h;
        EXPECT_EQ(quads(menu_textures.gouraud_opaque).size(), c.fill ? 1u : 0u)
            << c.w << "x" << c.h;
    }
    // A box of 8x8 or less: four corners over each other, all at the box's origin side.
    next_frame();
    menu_rect tiny{10, 10, 6, 6};
    menu_draw_window(&tiny, 0.0f);
    // With no edges drawn the corners start at index 0, so index 1 is the top-right one. Here it
    // starts at 10 + 6 - 8 = 8, left of the box's own x of 10.
    auto corners = quads(menu_textures.win_page_c);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_FLOAT_EQ(corners[1].x0, 8.0f); // top-right starts at x + w - 8
    EXPECT_FLOAT_EQ(corners[1].x1, 16.0f);
}

TEST_F(DrawCentred, LowWindowBoxIsHalfSizeFromTheOnePageAtTheViewport) {
    menu_rect r{10, 20, 60, 30};
    menu_draw_window_lo(&r, 0.5f);
    auto frame = quads(menu_slot_batch(MENU_SLOT_WIN_LO));
    ASSERT_EQ(frame.size(), 8u);
    // The box's 10, 20 plus the viewport's corner. The frame is 4 pixels thick here.
    const float x = 170, y = 140; // the viewport is at 160, 120
    // Same drawing order as the large box. The texels are those of page C halved, with 128 added
    // down the page: the top edge's row 192 becomes 224. The left edge is the exception, at 236
    // and not 240, so this table cannot be worked out wholly from the other one.
    const piece pieces[8] = {
        {x + 4, y, x + 56, y + 4, 0, 224, 8, 228},
        {x + 4, y + 26, x + 56, y + 30, 16, 236, 24, 240},
        {x + 56, y + 4, x + 60, y + 26, 28, 240, 32, 248},
        {x, y + 4, x + 4, y + 26, 0, 236, 4, 244},
        {x, y, x + 4, y + 4, 0, 232, 4, 236},
        {x + 56, y, x + 60, y + 4, 12, 232, 16, 236},
        {x, y + 26, x + 4, y + 30, 16, 228, 20, 232},
        {x + 56, y + 26, x + 60, y + 30, 28, 228, 32, 232},
    };
    for (int i = 0; i < 8; i++)
        expect_piece(frame[size_t(i)], pieces[i], 0, 0.5f, "piece " + std::to_string(i));
    // Inset by 3 pixels, again less than the frame's thickness, and again 0.01 behind it.
    expect_fill(menu_textures.gouraud_opaque, x + 3, y + 3, x + 57, y + 27, 0.51f);

    // The thresholds halve with the layout: edges need more than 8 pixels along their length, the
    // fill more than 6 both ways. At 8x20 the top and bottom edges go; at 6x20 the fill goes as
    // well.
    const struct {
        int16_t w, h;
        size_t frame;
        bool fill;
    } cases[] = {{9, 9, 8, true}, {8, 20, 6, true}, {6, 20, 6, false}, {7, 7, 4, true}};
    for (const auto &c : cases) {
        next_frame();
        menu_rect b{0, 0, c.w, c.h};
        menu_draw_window_lo(&b, 0.0f);
        EXPECT_EQ(quads(menu_slot_batch(MENU_SLOT_WIN_LO)).size(), c.frame) << c.w << "x" << c.h;
        EXPECT_EQ(quads(menu_textures.gouraud_opaque).size(), c.fill ? 1u : 0u)
            << c.w << "x" << c.h;
    }
}

// All four calls queue into one batch, so the results are read back in call order. The rule
// functions take the left x, the right x and then y. A rule is 2 pixels thick in the large layout
// and 1 in the small one, at depth 0; only the small-layout calls add the viewport's corner, as in
// 160 + 5 = 165.
TEST_F(DrawCentred, RectanglesAndRulesGoToTheAdditiveFlatBatch) {
    menu_rect r{5, 6, 30, 40};
    menu_fill_rect(&r, 0x80112233u, 0.3f);
    menu_fill_rect_lo(&r, 0x80445566u, 0.4f);
    menu_draw_hrule(10, 50, 70, 0x80778899u);
    menu_draw_hrule_lo(10, 50, 70, 0x80AABBCCu);
    auto got = rects(menu_textures.flat_add);
    ASSERT_EQ(got.size(), 4u);
    const struct {
        float x0, y0, x1, y1, z;
        uint32_t colour;
    } want[] = {{5, 6, 35, 46, 0.3f, 0x80112233u},
                {165, 126, 195, 166, 0.4f, 0x80445566u},
                {10, 70, 50, 72, 0.0f, 0x80778899u},
                {170, 190, 210, 191, 0.0f, 0x80AABBCCu}};
    for (size_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(got[i].in_order);
        EXPECT_FLOAT_EQ(got[i].x0, want[i].x0);
        EXPECT_FLOAT_EQ(got[i].y0, want[i].y0);
        EXPECT_FLOAT_EQ(got[i].x1, want[i].x1);
        EXPECT_FLOAT_EQ(got[i].y1, want[i].y1);
        EXPECT_FLOAT_EQ(got[i].z, want[i].z);
        // Checking the first and last corner is enough to show that the one colour was passed
        // through.
        EXPECT_EQ(got[i].colour[0], want[i].colour);
        EXPECT_EQ(got[i].colour[3], want[i].colour);
    }
}

// A face is 84 by 96 pixels by default, and its texture coordinates end at 84/128 = 0.65625 and
// 96/128 = 0.75.
TEST_F(Draw, FacesDrawTheirCornerOfTheTextureAndSlotNineShowsSlotEight) {
    menu_draw_face(20, 30, 2, 0.5f);
    auto q = quads(menu_slot_batch(2));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0].in_order);
    EXPECT_FLOAT_EQ(q[0].x0, 20);
    EXPECT_FLOAT_EQ(q[0].y0, 30);
    EXPECT_FLOAT_EQ(q[0].x1, 104);
    EXPECT_FLOAT_EQ(q[0].y1, 126);
    EXPECT_FLOAT_EQ(q[0].u0, 0);
    EXPECT_FLOAT_EQ(q[0].v0, 0);
    EXPECT_FLOAT_EQ(q[0].u1, 0.65625f);
    EXPECT_FLOAT_EQ(q[0].v1, 0.75f);
    EXPECT_EQ(q[0].colour[0], 0x80FFFFFFu);

    menu_draw_face(0, 0, 9, 0.5f);
    menu_draw_face_sized(1, 2, 42, 48, 8, 0.5f);
    auto eight = quads(menu_slot_batch(8));
    // Both the draw for slot 9 and the sized draw for slot 8 land in this batch, in that order.
    // The sized one covers 1..43 by 2..50 but samples the same part of the texture, so its size
    // scales the picture and does not crop it.
    ASSERT_EQ(eight.size(), 2u);
    EXPECT_FLOAT_EQ(eight[0].x1, 84);
    EXPECT_FLOAT_EQ(eight[1].x0, 1);
    EXPECT_FLOAT_EQ(eight[1].x1, 43);
    EXPECT_FLOAT_EQ(eight[1].y1, 50);
    EXPECT_FLOAT_EQ(eight[1].u1, 0.65625f);

    // An empty slot, and slots that are not faces, draw nothing.
    prim_batch_release(&menu_slot_batch(5));
    // Drawing has to cope with a slot whose batch has been released, and with indices on either
    // side of the face slots.
    menu_draw_face(0, 0, 5, 0.5f);
    menu_draw_face(0, 0, 10, 0.5f);
    menu_draw_face(0, 0, -1, 0.5f);
    EXPECT_TRUE(quads(menu_slot_batch(MENU_SLOT_FONT_LO)).empty());
}

// Slot 9 maps to slot 8 in this layout too. The sampled width ends at 80/128 = 0.625, slightly
// less than the large layout's 84/128, and the sized version keeps it.
TEST_F(DrawCentred, LowFacesAreFortyByFortyEightAtTheViewport) {
    menu_draw_face_lo(4, 6, 9, 0.5f);
    menu_draw_face_sized_lo(4, 6, 20, 24, 1, 0.5f);
    auto q = quads(menu_slot_batch(8));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].x0, 164);
    EXPECT_FLOAT_EQ(q[0].y0, 126);
    EXPECT_FLOAT_EQ(q[0].x1, 204);
    EXPECT_FLOAT_EQ(q[0].y1, 174);
    EXPECT_FLOAT_EQ(q[0].u1, 0.625f);
    EXPECT_FLOAT_EQ(q[0].v1, 0.75f);
    auto sized = quads(menu_slot_batch(1));
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_FLOAT_EQ(sized[0].x1, 184);
    EXPECT_FLOAT_EQ(sized[0].y1, 150);
    EXPECT_FLOAT_EQ(sized[0].u1, 0.625f);
}

TEST_F(Draw, CursorHandAndShadowWithTheFlag) {
    menu_draw_cursor(40, 60, 0.125f);
    auto hand = quads(menu_textures.win_page_b);
    auto shadow = quads(menu_textures.win_page_a_half);
    ASSERT_EQ(hand.size(), 1u);
    ASSERT_EQ(shadow.size(), 1u);
    // The hand is drawn one texel to a pixel, 48 by 26. The shadow starts 24 pixels below the
    // hand's top, so the hand's last 2 rows overlap it.
    expect_piece(hand[0], {40, 60, 88, 86, 192, 16, 240, 42}, 1, 0.125f, "hand");
    expect_piece(shadow[0], {40, 84, 88, 92, 48, 152, 96, 160}, 1, 0.125f, "shadow");
    EXPECT_EQ(menu_textures.win_page_b->single_page, 1);
    // The shadow goes into a half-transparent batch, and menu_draw_layer submits that pass only
    // when this flag is set. The cursor therefore has to raise it itself.
    EXPECT_EQ(layer_half_drawn, 1);

    // Without the hand's page the shadow is still queued; without the shadow's page the
    // flag stays clear.
    next_frame();
    // Cleared by hand so that a 1 below can only come from this draw. The flag follows the
    // shadow's page and not the hand's.
    layer_half_drawn = 0;
    prim_batch_release(&menu_textures.win_page_b);
    menu_draw_cursor(0, 0, 0.0f);
    EXPECT_EQ(quads(menu_textures.win_page_a_half).size(), 1u);
    EXPECT_EQ(layer_half_drawn, 1);
    layer_half_drawn = 0;
    prim_batch_release(&menu_textures.win_page_a_half);
    menu_draw_cursor(0, 0, 0.0f);
    EXPECT_EQ(layer_half_drawn, 0);
}

TEST_F(DrawCentred, LowCursorFromTheOnePage) {
    menu_draw_cursor_lo(10, 20, 0.5f);
    auto hand = quads(menu_slot_batch(MENU_SLOT_WIN_LO));
    auto shadow = quads(menu_slot_batch(MENU_SLOT_WIN_LO_HALF));
    ASSERT_EQ(hand.size(), 1u);
    ASSERT_EQ(shadow.size(), 1u);
    // Half the large cursor, 24 by 13 at 160 + 10 and 120 + 20, with the shadow 12 pixels down.
    // Both come from the small layout's own window pages.
    expect_piece(hand[0], {170, 140, 194, 153, 224, 8, 248, 21}, 1, 0.5f, "hand");
    expect_piece(shadow[0], {170, 152, 194, 156, 26, 76, 50, 80}, 1, 0.5f, "shadow");
    EXPECT_EQ(layer_half_drawn, 1);
}

TEST_F(Draw, DisabledLayerDrawsNothingAndSetsNoFlag) {
    // The switch is tested inside the drawing calls, so nothing is even queued; it does not merely
    // hold back the submission.
    menu_set_draw_enabled(0);
    EXPECT_EQ(menu_draw_enabled(), 0);
    menu_rect r{0, 0, 100, 100};
    menu_draw_window(&r, 0.0f);
    menu_fill_rect(&r, 0x80FFFFFFu, 0.0f);
    menu_draw_hrule(0, 10, 0, 0x80FFFFFFu);
    menu_draw_face(0, 0, 0, 0.0f);
    menu_draw_cursor(0, 0, 0.0f);
    EXPECT_TRUE(quads(menu_textures.win_page_c).empty());
    EXPECT_TRUE(quads(menu_textures.gouraud_opaque).empty());
    EXPECT_TRUE(rects(menu_textures.flat_add).empty());
    EXPECT_TRUE(quads(menu_slot_batch(0)).empty());
    EXPECT_TRUE(quads(menu_textures.win_page_a_half).empty());
    EXPECT_EQ(layer_half_drawn, 0);
    // Setting a display mode enables the layer again.
    menu_set_display_mode(2);
    EXPECT_EQ(menu_draw_enabled(), 1);
}

TEST_F(Draw, LayerSubmitsWhatTheFlagsSayInPassOrderAndEmptiesIt) {
    menu_rect r{0, 0, 100, 100};
    menu_draw_window(&r, 0.5f);
    // Sends the second box's fill to the half-transparent batch, so both fill passes have
    // something to submit.
    window_fill_half = 1;
    menu_draw_window(&r, 0.5f);
    window_fill_half = 0;
    menu_draw_cursor(0, 0, 0.1f);
    // Queued directly, since nothing else in this test puts a quad on these two pages.
    menu_tex_quad(menu_textures.font_page_b, 0, 0, 8, 8, 0, 0, 8, 8, 0, 0.1f);
    menu_tex_quad(menu_textures.win_page_d, 0, 0, 8, 8, 0, 0, 8, 8, 0, 0.1f);
    // Boxes and raw quads raise no flags; of the calls above only the cursor does, for the half
    // pass. The other parts of the layer have to be announced by hand.
    layer_fill_drawn = layer_text_drawn = layer_frame_drawn = 1;
    menu_draw_layer();
    // Opaque fills go first, then the half-transparent fills and shadow, then the font and window
    // pages on top. The pass is selected again after each change. Both boxes' frames share
    // win_page_c, so it is submitted once.
    const std::vector<std::string> want = {
        "pass 0",           "filter off",          "submit gouraud_opaque",  "pass 1",
        "filter off",       "submit gouraud_half", "submit win_page_a_half", "pass 0",
        "filter off",       "submit font_page_b",  "submit win_page_b",      "submit win_page_c",
        "submit win_page_d"};
    EXPECT_EQ(driver_events(), want);
    // Flags left set would make the next frame's layer submit parts that nobody asked for.
    EXPECT_EQ(layer_fill_drawn + layer_half_drawn + layer_text_drawn + layer_frame_drawn +
                  layer_pages_drawn,
              0);
    for (prim_batch *b :
         {menu_textures.gouraud_opaque, menu_textures.gouraud_half, menu_textures.win_page_a_half,
          menu_textures.font_page_b, menu_textures.win_page_b, menu_textures.win_page_c})
        EXPECT_TRUE(quads(b).empty()) << batch_name(b);

    // With no flag only the opaque pass is selected; queued quads stay for their owner.
    driver_events().clear();
    // This box's quads are deliberately left queued: they are still there in the steps below,
    // which is why win_page_c turns up when the pages flag is set.
    menu_draw_window(&r, 0.5f);
    menu_draw_layer();
    EXPECT_EQ(driver_events(), (std::vector<std::string>{"pass 0", "filter off"}));
    EXPECT_EQ(quads(menu_textures.win_page_c).size(), 8u);
    EXPECT_EQ(quads(menu_textures.gouraud_opaque).size(), 1u);

    // The cursor alone still brings in the half-transparent pass.
    driver_events().clear();
    menu_draw_cursor(0, 0, 0.1f);
    menu_draw_layer();
    // The hand was queued too, but its page waits for another flag. Pass 0 is selected again even
    // though nothing is submitted in it.
    EXPECT_EQ(driver_events(),
              (std::vector<std::string>{"pass 1", "filter off", "submit win_page_a_half", "pass 0",
                                        "filter off"}));
    // The pages flag alone submits the pages, the hand among them.
    driver_events().clear();
    menu_draw_cursor(0, 0, 0.1f);
    // The cursor has just raised this flag; with it cleared, the shadow stays queued and only the
    // pages go out.
    layer_half_drawn = 0;
    layer_pages_drawn = 1;
    menu_draw_layer();
    EXPECT_EQ(driver_events(),
              (std::vector<std::string>{"pass 0", "filter off", "submit win_page_b",
                                        "submit win_page_c"}));
}

// The order is the same as in the large layout, but the opaque fills are submitted without
// selecting pass 0 first. One font page and one window page stand in for the large layout's
// several.
TEST_F(DrawLo, LowLayerUsesTheOnePagesAndSkipsTheFirstPassSelection) {
    menu_rect r{0, 0, 50, 50};
    menu_draw_window_lo(&r, 0.5f);
    menu_draw_cursor_lo(0, 0, 0.1f);
    menu_tex_quad(menu_slot_batch(MENU_SLOT_FONT_LO), 0, 0, 8, 8, 0, 0, 8, 8, 0, 0.1f);
    layer_fill_drawn = layer_text_drawn = layer_frame_drawn = 1;
    menu_draw_layer();
    const std::vector<std::string> want = {"submit gouraud_opaque",
                                           "pass 1",
                                           "filter off",
                                           "submit win_page_lo_half",
                                           "pass 0",
                                           "filter off",
                                           "submit font_page_lo",
                                           "submit win_page_lo"};
    EXPECT_EQ(driver_events(), want);
    EXPECT_TRUE(quads(menu_slot_batch(MENU_SLOT_WIN_LO)).empty());
}

TEST(Layer, DisplayModesSetViewportAndLayout) {
    // Only modes 0 and 1 select the small layout. Other values, out-of-range ones such as 5 and -1
    // included, give the full 640x480 view.
    const struct {
        int32_t mode;
        int32_t view[4];
        int32_t low_res;
    } cases[] = {{0, {0, 0, 320, 240}, 1},
                 {1, {160, 120, 320, 240}, 1},
                 {2, {0, 0, 640, 480}, 0},
                 {5, {0, 0, 640, 480}, 0},
                 {-1, {0, 0, 640, 480}, 0}};
    for (const auto &c : cases) {
        // Switched off first, so the enabled state checked below can only come from setting the
        // mode.
        menu_set_draw_enabled(0);
        menu_set_display_mode(c.mode);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(menu_viewport(i), c.view[i]) << c.mode << " " << i;
        EXPECT_EQ(menu_low_res, c.low_res) << c.mode;
        EXPECT_EQ(menu_draw_enabled(), 1);
    }
}

TEST(Layer, ColoursAndRectangles) {
    uint32_t word = 0;
    // The packer returns its target, which lets a call stand inside an expression. It takes red,
    // green and blue, and the top byte is always 0x80.
    EXPECT_EQ(menu_pack_colour(&word, 255, 0, 0), &word);
    EXPECT_EQ(word, 0x80FF0000u);
    menu_pack_colour(&word, 0x12, 0x34, 0x56);
    EXPECT_EQ(word, 0x80123456u);
    // Out-of-range channels keep to their own byte.
    menu_pack_colour(&word, 0x1FF, -1, 0x100);
    // Each channel is cut to its low 8 bits: 0x1FF gives FF, -1 gives FF and 0x100 gives 00.
    // Without the cut, the extra bits would spill into the neighbouring channel or the top byte.
    EXPECT_EQ(word, 0x80FFFF00u);

    menu_window_colours_set(1, 2, 3, 4);
    menu_window_colours_save();
    // Overwrites the set that was just saved, so the restore has something to undo.
    menu_window_colours_set(5, 6, 7, 8);
    EXPECT_EQ(window_colours[3], 8u);
    menu_window_colours_restore();
    EXPECT_EQ(window_colours[0], 1u);
    EXPECT_EQ(window_colours[3], 4u);
    // The colours are global and this test has no fixture to reset them, so its small marker
    // values are replaced before it ends.
    menu_window_colours_set(0x800058B0u, 0x80000080u, 0x80000050u, 0x80000020u);

    menu_rect a{}, b{};
    EXPECT_EQ(menu_rect_set(&a, 1, -2, 30, 40), &a);
    menu_rect_offset(&a, 10, 5);
    menu_rect_copy(&b, &a);
    // Offsetting moves the corner only: 1 + 10 = 11 and -2 + 5 = 3, with the size unchanged.
    EXPECT_EQ(b.x, 11);
    EXPECT_EQ(b.y, 3);
    EXPECT_EQ(b.w, 30);
    EXPECT_EQ(b.h, 40);
    menu_set_message_y_offset(-12);
    EXPECT_EQ(menu_message_y_offset, -12);
    menu_set_message_y_offset(0);
}

// The flag is set only when both conditions hold: driver_kind is 0 and the device's blend kinds
// include the Gouraud bit. The third row drops the bit, the fourth changes the driver kind, and
// either is enough to clear the flag.
TEST_F(Draw, BattleStartSetsTheGradientFlagFromBackEndAndDevice) {
    const struct {
        int32_t driver_kind;
        uint32_t kinds;
        int32_t flag;
    } cases[] = {{0, CAPS_BLEND_GOURAUD, 1},
                 {0, CAPS_BLEND_FLAT | CAPS_BLEND_GOURAUD | CAPS_BLEND_STIPPLED, 1},
                 {0, CAPS_BLEND_FLAT | CAPS_BLEND_STIPPLED, 0},
                 {1, CAPS_BLEND_GOURAUD, 0}};
    for (const auto &c : cases) {
        // 7 is neither outcome, so the check also proves that loading writes the 0 and does not
        // just leave the flag alone.
        gradient_alpha_flag() = 7;
        app->driver_kind = c.driver_kind;
        app->caps_summary[CAPS_HW_TRIANGLE][1] = c.kinds;
        btlmenu_load_textures();
        EXPECT_EQ(gradient_alpha_flag(), c.flag) << c.driver_kind << " " << c.kinds;
    }
    // Leaves the driver kind at 1 whatever the last row of the table was.
    app->driver_kind = 1;
}

// Unlike menu_draw_layer, this one needs no flags for the fills and pages: the test sets none by
// hand, and the box's fill and frame still go out.
TEST_F(Draw, BattleLayerSubmitsAndEmptiesEveryQueuedBatch) {
    menu_rect r{0, 0, 100, 100};
    menu_draw_window(&r, 0.5f);
    menu_draw_cursor(0, 0, 0.1f);
    menu_draw_face(0, 0, 3, 0.1f);
    btlmenu_draw_layer();
    // The order differs from the menu's layer as well. Fill, window pages and faces all go in the
    // opaque pass, and the half-transparent pass comes last, so the cursor's shadow is submitted
    // after everything else.
    const std::vector<std::string> want = {"pass 0",
                                           "filter off",
                                           "submit gouraud_opaque",
                                           "submit win_page_b",
                                           "submit win_page_c",
                                           "submit face 3",
                                           "pass 1",
                                           "filter off",
                                           "submit win_page_a_half"};
    EXPECT_EQ(driver_events(), want);
    EXPECT_TRUE(quads(menu_textures.win_page_c).empty());
    EXPECT_TRUE(quads(menu_slot_batch(3)).empty());
}

} // namespace
