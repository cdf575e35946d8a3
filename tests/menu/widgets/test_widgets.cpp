// Numbers, gauges, rectangles, scroll bars, gradient bars, fade boxes, window-sheet
// sprites and the clip routines, on recorded quads, rectangles and driver events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_fixture.h"

using namespace menu_test;

namespace {

// Multiplying by 256, a power of two, loses no precision, so whole texels can be compared exactly.
float texel(float uv) {
    return uv * 256.0f;
}

// The digit each quad shows, from its cell's texel x.
std::vector<int32_t> digits_of(const std::vector<recorded_quad> &q, int32_t u0, int32_t step) {
    // Inverts the cell lookup, where a digit's cell starts at u0 + digit * step: with 16 and 16,
    // texel 160 gives 9. Adding 0.5 rounds to the nearest texel, since the cast alone would cut
    // 159.99 to 159. A position that shows a whole quotient gives a number above 9.
    std::vector<int32_t> out;
    for (const recorded_quad &d : q)
        out.push_back((int32_t(texel(d.u0) + 0.5f) - u0) / step);
    return out;
}

std::vector<float> xs_of(const std::vector<recorded_quad> &q) {
    std::vector<float> out;
    for (const recorded_quad &d : q)
        out.push_back(d.x0);
    return out;
}

class widgets : public menu_fixture {};

class widgets_lo : public menu_fixture {
  protected:
    widgets_lo() {
        resolution = 0;
        display_mode = 1; // 320x240 centred: viewport at 160, 120
    }
};

// Position i is at 100 + 14 * i. The plain form drops leading zeros and so starts further right:
// 507 in five positions begins at 100 + 2 * 14 = 128, and 0 still shows one digit. Three positions
// cap the value at 999, while two put the whole remaining quotient first, so 1234 shows 123 and 4.
// The padded form fills its leading positions with zeros.
TEST_F(widgets, NumbersAlignRightAndCapOnlyThreeDigitFields) {
    struct row {
        uint32_t value;
        int32_t n;
        bool padded;
        std::vector<int32_t> digits;
        std::vector<float> x; // from x 100, pitch 14
    } rows[] = {
        {0, 3, false, {0}, {128}},
        {1234, 3, false, {9, 9, 9}, {100, 114, 128}},
        {1234, 4, false, {1, 2, 3, 4}, {100, 114, 128, 142}},
        {1234, 2, false, {123, 4}, {100, 114}}, // the first position shows the whole quotient
        {507, 5, false, {5, 0, 7}, {128, 142, 156}},
        {7, 3, true, {0, 0, 7}, {100, 114, 128}},
        {1234, 3, true, {12, 3, 4}, {100, 114, 128}}, // no cap on the padded form
        {4000000000u,
         12,
         false,
         {4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {128, 142, 156, 170, 184, 198, 212, 226, 240, 254}},
        {5, 12, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, {}},
        {42, 1, false, {42}, {100}},
    };
    for (const row &r : rows) {
        next_frame();
        if (r.padded)
            menu_draw_number_padded(100, 40, r.value, uint8_t(r.n), 3, 0.5f);
        else
            menu_draw_number(100, 40, r.value, int8_t(r.n), 3, 0.5f);
        const auto q = quads(menu_textures.win_page_b);
        EXPECT_EQ(digits_of(q, 16, 16), r.digits) << r.value << " in " << r.n;
        // An empty x list means the positions are not compared, as for the twelve padded digits.
        if (!r.x.empty()) {
            EXPECT_EQ(xs_of(q), r.x) << r.value << " in " << r.n;
        }
        for (const recorded_quad &d : q) {
            EXPECT_TRUE(d.in_order);
            EXPECT_EQ(d.x1 - d.x0, 14.0f);
            EXPECT_EQ(d.y0, 40.0f);
            EXPECT_EQ(d.y1, 56.0f);
            EXPECT_FLOAT_EQ(texel(d.u1 - d.u0), 14.0f);
            EXPECT_FLOAT_EQ(texel(d.v1), 16.0f);
            EXPECT_EQ(d.palette, 3);
            EXPECT_EQ(d.z, 0.5f);
        }
    }
}

TEST_F(widgets, NumbersTakeTheMenuPitch) {
    menu_active = 1;
    menu_draw_number(100, 0, 345, 3, 0, 0);
    EXPECT_EQ(xs_of(quads(menu_textures.win_page_b)), (std::vector<float>{100, 112, 124}));
}

// Both calls fill one batch, so the digits follow in call order: 1234 capped to 999 at a pitch of
// 7 while inactive, then 07 at a pitch of 6 while active.
TEST_F(widgets_lo, LowResNumbersUseTheSmallDigits) {
    menu_active = 0;
    menu_draw_number_lo(10, 20, 1234, 3, 1, 0);
    menu_active = 1;
    menu_draw_number_padded_lo(10, 30, 7, 2, 1, 0);
    const auto q = quads(menu_slot_batch(MENU_SLOT_WIN_LO));
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(digits_of(q, 136, 8), (std::vector<int32_t>{9, 9, 9, 0, 7}));
    EXPECT_EQ(xs_of(q), (std::vector<float>{170, 177, 184, 170, 176}));
    EXPECT_EQ(q[0].y0, 140.0f);
    EXPECT_EQ(q[0].x1 - q[0].x0, 7.0f);
    EXPECT_EQ(q[0].y1 - q[0].y0, 8.0f);
    EXPECT_FLOAT_EQ(texel(q[0].u1 - q[0].u0), 7.0f);
}

// The braces fill gauge_bar by position: x, y, width, height, value, max, mode, second value and
// main colour. They must follow the struct's field order.
gauge_bar gauge(int16_t value, int16_t max, int16_t mode, int16_t second) {
    return {10, 20, 100, 6, value, max, mode, second, 0x800000FFu};
}

// A bar's length is value * width / max: 50 of 200 over 100 pixels gives 25, so it ends at 35. A
// max of 0 draws nothing, not even the background. The length is not clamped: 300 of 200 ends at
// 160, past the background's 110, and -50 ends at -15, left of the start.
TEST_F(widgets, GaugesDrawBackgroundSecondAndMainBars) {
    const gauge_bar none = gauge(10, 0, 1, 5);
    menu_draw_gauge(&none, 0);
    EXPECT_TRUE(quads(menu_textures.gouraud_opaque).empty());

    // Mode 0 leaves out the second bar, 1 gives it one colour, and 2 and -1 share another. Its
    // length follows the same rule as the main bar's, so 100 of 200 ends at 60.
    struct row {
        gauge_bar bar;
        float main_right;
        float second_right; // 0: no second bar
        uint32_t second_colour;
    } rows[] = {
        {gauge(50, 200, 0, 0), 35, 0, 0},
        {gauge(0, 200, 1, 100), 10, 60, 0x8000C850u},
        {gauge(300, 200, 2, 20), 160, 20, 0x80C80000u}, // longer than the background
        {gauge(-50, 200, -1, 200), -15, 110, 0x80C80000u},
    };
    for (const row &r : rows) {
        next_frame();
        menu_draw_gauge(&r.bar, 0.4f);
        const auto q = quads(menu_textures.gouraud_opaque);
        // The order is background, second bar, main bar, so the last quad is the main bar whether
        // there are two or three. A value of 0 still records a main quad, with no width.
        ASSERT_EQ(q.size(), r.second_right ? 3u : 2u);
        EXPECT_EQ(q[0].x0, 10.0f);
        EXPECT_EQ(q[0].y0, 20.0f);
        EXPECT_EQ(q[0].x1, 110.0f);
        EXPECT_EQ(q[0].y1, 28.0f);
        EXPECT_EQ(q[0].colour[0], 0x80500000u);
        EXPECT_EQ(q[0].colour[1], 0x80000000u);
        EXPECT_EQ(q[0].colour[2], 0x80500000u);
        EXPECT_EQ(q[0].colour[3], 0x80000000u);
        if (r.second_right) {
            EXPECT_EQ(q[1].x1, r.second_right);
            EXPECT_EQ(q[1].y1, 26.0f);
            for (uint32_t c : q[1].colour)
                EXPECT_EQ(c, r.second_colour);
        }
        const recorded_quad &m = q.back();
        EXPECT_EQ(m.x0, 10.0f);
        EXPECT_EQ(m.x1, r.main_right);
        EXPECT_EQ(m.y1, 26.0f);
        EXPECT_EQ(m.colour[0], 0x800000FFu);
        EXPECT_EQ(m.colour[1], 0x800000FFu);
        EXPECT_EQ(m.colour[2], 0x80C8C8C8u);
        EXPECT_EQ(m.colour[3], 0x80C8C8C8u);
        for (const recorded_quad &e : q)
            EXPECT_EQ(e.z, 0.4f);
    }
}

// The height of 6 gives a background from 140 to 147, one extra pixel where the large form has
// two. A full bar ends at 160 + 10 + 100 = 270.
TEST_F(widgets_lo, LowResGaugeBackgroundIsOnePixelTaller) {
    const gauge_bar bar = gauge(100, 100, 0, 0);
    menu_draw_gauge_lo(&bar, 0);
    const auto q = quads(menu_textures.gouraud_opaque);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].x0, 170.0f);
    EXPECT_EQ(q[0].y0, 140.0f);
    EXPECT_EQ(q[0].y1, 147.0f);
    EXPECT_EQ(q[1].x1, 270.0f);
}

struct rect_row {
    float x0, y0, x1, y1;
    uint32_t colour;
};

// The size check comes first because the loop indexes got by want's length. A failed ASSERT leaves
// this helper alone; the calling test goes on.
void expect_rects(const std::vector<recorded_quad> &got, const std::vector<rect_row> &want,
                  float z) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(got[i].x0, want[i].x0) << i;
        EXPECT_EQ(got[i].y0, want[i].y0) << i;
        EXPECT_EQ(got[i].x1, want[i].x1) << i;
        EXPECT_EQ(got[i].y1, want[i].y1) << i;
        for (uint32_t c : got[i].colour)
            EXPECT_EQ(c, want[i].colour) << i;
        EXPECT_FLOAT_EQ(got[i].z, z) << i;
    }
}

// The grey value fills all three colour channels under an alpha of 0xA0, and the rectangle grows
// by one pixel on each side. A bevel is five rectangles: top, bottom, left and right edges one
// pixel thick, then the face over the full area. The scroll bar tests rely on the face being at
// index 4.
TEST_F(widgets, GreyRectanglesAndBevels) {
    menu_fill_grey_rect(10, 20, 30, 40, 0x30);
    expect_rects(rects(menu_textures.flat_add), {{9, 19, 41, 61, 0xA0303030u}}, 0.2f);
    next_frame();
    const menu_rect r = {10, 20, 30, 40};
    menu_draw_bevel(&r, 0.6f);
    expect_rects(rects(menu_textures.flat_add),
                 {{10, 20, 39, 21, 0xA0F0F0F0u},
                  {10, 59, 39, 60, 0xA0404040u},
                  {10, 20, 11, 59, 0xA0C8C8C8u},
                  {39, 20, 40, 60, 0xA0707070u},
                  {10, 20, 40, 60, 0xA0A0A0A0u}},
                 0.6f);
}

// The fill starts one pixel above and left of 170, 140 and ends at 170 + 30 and 140 + 40, so it is
// 31 by 41 pixels where the large form is 32 by 42. The bevel's five rectangles follow, its face
// last.
TEST_F(widgets_lo, LowResGreyRectangleGrowsRightAndDown) {
    menu_fill_grey_rect_lo(10, 20, 30, 40, 0x10);
    const menu_rect r = {0, 0, 4, 4};
    menu_draw_bevel_lo(&r, 0);
    const auto got = rects(menu_textures.flat_add);
    ASSERT_EQ(got.size(), 6u);
    expect_rects({got[0]}, {{169, 139, 200, 180, 0xA0101010u}}, 0.2f);
    EXPECT_EQ(got[5].x0, 160.0f);
    EXPECT_EQ(got[5].y1, 124.0f);
}

// The track has the bevel's layout with the shading turned round: dark at the top and left,
// lighter at the bottom and right.
const std::vector<rect_row> track_of(float x, float y, float w, float h) {
    return {{x, y, x + w - 1, y + 1, 0x10101010u},
            {x, y + h - 1, x + w - 1, y + h, 0x70707070u},
            {x, y, x + 1, y + h - 1, 0x20202020u},
            {x + w - 1, y, x + w, y + h, 0x70707070u},
            {x, y, x + w, y + h, 0x50505050u}};
}

// The first three fields are the rows shown, the total and the first row. For 5, 20, 10 on a track
// of 100, the thumb starts at 50 + 10 * 100 / 20 = 100 and is 5 * 100 / 20 + 1 = 26 high. The
// extra pixel takes a full list's thumb to 151, one past the track.
TEST_F(widgets, ScrollBarsSizeTheirThumbByTheRowsShown) {
    struct row {
        scrollbar_info info;
        std::vector<rect_row> thumb_body; // empty: no thumb
    } rows[] = {
        {{5, 20, 10, 300, 50, 12, 100}, {{300, 100, 311, 126, 0xA0A0A0A0u}}},
        {{8, 8, 0, 300, 50, 12, 100}, {{300, 50, 311, 151, 0xA0A0A0A0u}}},
        {{8, 0, 0, 300, 50, 12, 100}, {}}, // an empty list: the track alone
    };
    for (const row &r : rows) {
        next_frame();
        menu_draw_scrollbar(&r.info, 0.5f);
        expect_rects(quads(menu_textures.flat_half), track_of(300, 50, 12, 100), 0.501f);
        const auto thumb = rects(menu_textures.flat_add);
        if (r.thumb_body.empty()) {
            EXPECT_TRUE(thumb.empty());
        } else {
            ASSERT_EQ(thumb.size(), 5u);
            expect_rects({thumb[4]}, r.thumb_body, 0.5f);
        }
    }
}

// Adding the viewport both in the scroll bar and in its thumb would put the thumb at x 320. Its
// top is 120 + 4 * 40 / 8 = 140 and its height 4 * 40 / 8 + 1 = 21.
TEST_F(widgets_lo, LowResScrollBarOffsetsOnce) {
    const scrollbar_info info = {4, 8, 4, 0, 0, 6, 40};
    menu_draw_scrollbar_lo(&info, 0);
    expect_rects(quads(menu_textures.flat_half), track_of(160, 120, 6, 40), 0.001f);
    const auto thumb = rects(menu_textures.flat_add);
    ASSERT_EQ(thumb.size(), 5u);
    expect_rects({thumb[4]}, {{160, 140, 165, 161, 0xA0A0A0A0u}}, 0);
}

// The lower half is recorded first. A height of 9 splits into 9 / 2 = 4 pixels above and the
// remaining 5 below, so the halves meet at 24.
TEST_F(widgets, GradientBarsShadeEachHalf) {
    menu_draw_gradient_bar(10, 20, 50, 9, 0x80123456u, 0.3f);
    const auto q = quads(menu_textures.gouraud_add);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].y0, 24.0f);
    EXPECT_EQ(q[0].y1, 29.0f);
    EXPECT_EQ(q[1].y0, 20.0f);
    EXPECT_EQ(q[1].y1, 24.0f);
    const uint32_t lower[4] = {0x90808080u, 0x80123456u, 0x90808080u, 0x80123456u};
    const uint32_t upper[4] = {0x90000000u, 0x80123456u, 0x90000000u, 0x80123456u};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(q[0].colour[i], lower[i]);
        EXPECT_EQ(q[1].colour[i], upper[i]);
    }
    EXPECT_EQ(q[0].x1, 60.0f);
    EXPECT_EQ(q[0].z, 0.3f);
}

// With the flag set, two gradient quads replace the strips, so flat_half stays empty. The 18
// pixels from 116 to 134 are left uncovered.
TEST_F(widgets, FadeBoxGradientForm) {
    gradient_alpha_flag() = 1;
    menu_draw_fade_box(0, 100, 200, 50);
    const auto q = quads(menu_textures.gouraud_half);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_TRUE(quads(menu_textures.flat_half).empty());
    EXPECT_EQ(q[0].y0, 100.0f);
    EXPECT_EQ(q[0].y1, 116.0f);
    EXPECT_EQ(q[1].y0, 134.0f);
    EXPECT_EQ(q[1].y1, 150.0f);
    const uint32_t top[4] = {0xFF000000u, 0, 0xFF000000u, 0};
    const uint32_t bottom[4] = {0, 0xFF000000u, 0, 0xFF000000u};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(q[0].colour[i], top[i]);
        EXPECT_EQ(q[1].colour[i], bottom[i]);
    }
    EXPECT_FLOAT_EQ(q[0].z, 0.3f);
}

// Strips come in pairs, top then bottom, so index 2 * i is a top strip. Sixteen steps of 2 pixels
// reach 32 pixels in from either edge and are not cut to the box: the last top strip ends at 132,
// below the box's end at 120. Alpha falls by 14 a step, from 224 to 14.
TEST_F(widgets, FadeBoxSteppedStripsMeetInASmallBox) {
    gradient_alpha_flag() = 0;
    menu_draw_fade_box(0, 100, 200, 20);
    const auto q = quads(menu_textures.flat_half);
    ASSERT_EQ(q.size(), 32u);
    for (int i = 0; i < 16; i++) {
        const uint32_t c = uint32_t(224 - 14 * i) << 24;
        EXPECT_EQ(q[2 * i].y0, 100.0f + 2 * i);
        EXPECT_EQ(q[2 * i].y1, 102.0f + 2 * i);
        EXPECT_EQ(q[2 * i + 1].y0, 118.0f - 2 * i);
        EXPECT_EQ(q[2 * i + 1].y1, 120.0f - 2 * i);
        EXPECT_EQ(q[2 * i].colour[0], c);
        EXPECT_EQ(q[2 * i + 1].colour[3], c);
        EXPECT_FLOAT_EQ(q[2 * i].z, 0.3f);
    }
    // The top strips run past the middle of the 20-pixel box into the bottom ones.
    EXPECT_GT(q[30].y1, q[31].y0);
}

// Eight steps of 28 take the alpha from 224 down to 28. In the gradient form the top quad is a
// third of the box: 64 / 3 truncates to 21, so it ends at 120 + 21 = 141.
TEST_F(widgets_lo, LowResFadeBoxHasEightSteps) {
    gradient_alpha_flag() = 0;
    menu_draw_fade_box_lo(0, 0, 100, 64);
    const auto q = quads(menu_textures.flat_half);
    ASSERT_EQ(q.size(), 16u);
    EXPECT_EQ(q[0].x0, 160.0f);
    EXPECT_EQ(q[0].y0, 120.0f);
    EXPECT_EQ(q[1].y1, 184.0f);
    EXPECT_EQ(q[14].colour[0], uint32_t(224 - 28 * 7) << 24);
    next_frame();
    gradient_alpha_flag() = 1;
    menu_draw_fade_box_lo(0, 0, 100, 64);
    const auto g = quads(menu_textures.gouraud_half);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].y1, 141.0f);
}

struct piece {
    const char *page;
    float x0, y0, x1, y1, u0, v0, u1, v1;
};

// Collects the pieces page by page from a to d, whatever order they were drawn in, so expected
// lists must follow that order. The checks inside are EXPECT because ASSERT does not compile in a
// function that returns a value.
std::vector<piece> sprite_pieces(bool additive) {
    const menu_texture_table &t = menu_textures;
    const std::pair<prim_batch *, const char *> pages[] = {
        {additive ? t.win_page_a_add : t.win_page_a, "a"},
        {additive ? t.win_page_b_add : t.win_page_b, "b"},
        {additive ? t.win_page_c_add : t.win_page_c, "c"},
        {additive ? t.win_page_d_add : t.win_page_d, "d"}};
    std::vector<piece> out;
    for (const auto &p : pages)
        for (const recorded_quad &q : quads(p.first)) {
            out.push_back({p.second, q.x0, q.y0, q.x1, q.y1, texel(q.u0), texel(q.v0), texel(q.u1),
                           texel(q.v1)});
            EXPECT_EQ(q.palette, 4);
            EXPECT_TRUE(q.in_order);
        }
    return out;
}

// The page is compared as text, since == on two char pointers would compare addresses. Comparing
// vectors of pieces finds this operator through piece's namespace.
bool operator==(const piece &a, const piece &b) {
    return std::string(a.page) == b.page && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 &&
           a.y1 == b.y1 && a.u0 == b.u0 && a.v0 == b.v0 && a.u1 == b.u1 && a.v1 == b.v1;
}

// GoogleTest prints a failing piece through this operator; without it the message would show raw
// bytes.
std::ostream &operator<<(std::ostream &os, const piece &p) {
    return os << p.page << " (" << p.x0 << "," << p.y0 << ")-(" << p.x1 << "," << p.y1 << ") ["
              << p.u0 << "," << p.v0 << "]-[" << p.u1 << "," << p.v1 << "]";
}

// Coordinates and sizes double on the way to texels and pixels, so a page spans 128 sprite units.
// At u 124 with width 8, four units remain before the seam: page a gives 8 pixels from texel 248
// and page b gives 8 from texel 0. A sprite over both seams becomes four pieces.
TEST_F(widgets, SpritesAreCutAtThePageSeams) {
    struct row {
        int32_t u, v, w, h, additive;
        std::vector<piece> want; // from screen (100, 50)
    } rows[] = {
        {10, 20, 16, 8, 0, {{"a", 100, 50, 132, 66, 20, 40, 52, 56}}},
        {140, 5, 8, 4, 0, {{"b", 100, 50, 116, 58, 24, 10, 40, 18}}},
        {140, 200, 8, 4, 1, {{"d", 100, 50, 116, 58, 24, 144, 40, 152}}},
        {124,
         5,
         8,
         4,
         0,
         {{"a", 100, 50, 108, 58, 248, 10, 256, 18}, {"b", 108, 50, 116, 58, 0, 10, 8, 18}}},
        {124,
         130,
         8,
         4,
         1,
         {{"c", 100, 50, 108, 58, 248, 4, 256, 12}, {"d", 108, 50, 116, 58, 0, 4, 8, 12}}},
        {10,
         124,
         8,
         8,
         0,
         {{"a", 100, 50, 116, 58, 20, 248, 36, 256}, {"c", 100, 58, 116, 66, 20, 0, 36, 8}}},
        {130,
         126,
         4,
         6,
         0,
         {{"b", 100, 50, 108, 54, 4, 252, 12, 256}, {"d", 100, 54, 108, 62, 4, 0, 12, 8}}},
        {120,
         120,
         16,
         16,
         1,
         {{"a", 100, 50, 116, 66, 240, 240, 256, 256},
          {"b", 116, 50, 132, 66, 0, 240, 16, 256},
          {"c", 100, 66, 116, 82, 240, 0, 256, 16},
          {"d", 116, 66, 132, 82, 0, 0, 16, 16}}},
    };
    for (const row &r : rows) {
        next_frame();
        menu_draw_sprite(100, 50, r.u, r.v, r.w, r.h, 4, r.additive, 0, 0.5f);
        EXPECT_EQ(sprite_pieces(r.additive != 0), r.want) << r.u << "," << r.v;
        EXPECT_TRUE(sprite_pieces(r.additive == 0).empty());
    }
}

// Sizes are not doubled here, and the texture coordinates may run past the page: 250 + 12 = 262 in
// one quad. The additive sprite goes to a batch of its own, which leaves one quad in the plain
// one.
TEST_F(widgets_lo, LowResSpritesAreNeverCut) {
    menu_draw_sprite_lo(0, 0, 250, 250, 12, 12, 2, 0, 0, 0);
    menu_draw_sprite_lo(0, 0, 8, 8, 4, 4, 2, 1, 0, 0);
    const auto q = quads(menu_slot_batch(MENU_SLOT_WIN_LO));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].x0, 160.0f);
    EXPECT_EQ(q[0].x1, 172.0f);
    EXPECT_FLOAT_EQ(texel(q[0].u0), 250.0f);
    EXPECT_FLOAT_EQ(texel(q[0].u1), 262.0f);
    EXPECT_EQ(quads(menu_slot_batch(MENU_SLOT_WIN_LO_ADD)).size(), 1u);
}

// The gauge needs a max other than 0, or it would draw nothing even with the layer on. Both fade
// box batches are checked because the flag that picks between them is not set here.
TEST_F(widgets, DisabledLayerDrawsNoWidgets) {
    menu_set_draw_enabled(0);
    const gauge_bar bar = gauge(1, 2, 1, 1);
    menu_draw_gauge(&bar, 0);
    menu_draw_number(0, 0, 12, 2, 0, 0);
    menu_fill_grey_rect(0, 0, 4, 4, 1);
    const scrollbar_info info = {1, 2, 0, 0, 0, 4, 4};
    menu_draw_scrollbar(&info, 0);
    menu_draw_gradient_bar(0, 0, 4, 4, 0, 0);
    menu_draw_fade_box(0, 0, 4, 4);
    menu_draw_sprite(0, 0, 0, 0, 4, 4, 0, 0, 0, 0);
    for (prim_batch *b :
         {menu_textures.gouraud_opaque, menu_textures.win_page_b, menu_textures.flat_half,
          menu_textures.gouraud_add, menu_textures.gouraud_half, menu_textures.win_page_a}) {
        EXPECT_TRUE(quads(b).empty()) << batch_name(b);
    }
    EXPECT_TRUE(rects(menu_textures.flat_add).empty());
}

// Something in every batch the clip routines submit, and in two they leave alone.
void queue_everything(void) {
    const gauge_bar bar = gauge(1, 2, 0, 0);
    menu_draw_gauge(&bar, 0);                             // gouraud_opaque
    // 120 + 16 crosses the seam at 128 in both directions, so one call fills four pages.
    menu_draw_sprite(0, 0, 120, 120, 16, 16, 0, 0, 0, 0); // pages a-d
    menu_draw_sprite(0, 0, 120, 120, 16, 16, 0, 1, 0, 0); // additive a-d
    menu_draw_glyph(0, 0, 0, 0, 0);                       // font_page_a
    menu_draw_glyph(0, 0, 0, 11, 0);                      // font_page_b
    // Has to be set before the fade box is drawn, or its quads would go to flat_half, which is not
    // in CLIP_EVENTS.
    gradient_alpha_flag() = 1;
    menu_draw_fade_box(0, 0, 4, 9);           // gouraud_half
    menu_draw_gradient_bar(0, 0, 4, 4, 0, 0); // gouraud_add: kept
    menu_fill_grey_rect(0, 0, 4, 4, 1);       // flat_add: kept
}

// The list is compared whole, so the order counts, and clipping and unclipping must both produce
// it. The plain pages go out in pass 0, the additive ones and gouraud_half in pass 1.
const std::vector<std::string> CLIP_EVENTS = {
    "pass 0",
    "filter off",
    "submit gouraud_opaque",
    "submit win_page_a",
    "submit win_page_b",
    "submit win_page_c",
    "submit win_page_d",
    "submit font_page_a",
    "submit font_page_b",
    "pass 1",
    "filter off",
    "submit win_page_a_add",
    "submit win_page_b_add",
    "submit win_page_c_add",
    "submit win_page_d_add",
    "submit gouraud_half",
};

TEST_F(widgets, ClipSubmitsEmptiesAndNarrowsTheViewport) {
    queue_everything();
    driver_events().clear();
    menu_flush_clip(40, 60, 200, 100);
    EXPECT_EQ(driver_events(), CLIP_EVENTS);
    EXPECT_EQ(app->viewport.x, 40);
    EXPECT_EQ(app->viewport.y, 60);
    EXPECT_EQ(app->viewport.width, 200);
    EXPECT_EQ(app->viewport.height, 100);
    for (prim_batch *b :
         {menu_textures.gouraud_opaque, menu_textures.win_page_a, menu_textures.win_page_d_add,
          menu_textures.font_page_b, menu_textures.gouraud_half})
        EXPECT_TRUE(quads(b).empty()) << batch_name(b);
    EXPECT_EQ(quads(menu_textures.gouraud_add).size(), 2u);
    EXPECT_EQ(rects(menu_textures.flat_add).size(), 1u);

    // The first flush emptied the submitted batches, so they are filled again before unclipping.
    queue_everything();
    driver_events().clear();
    menu_flush_unclip();
    EXPECT_EQ(driver_events(), CLIP_EVENTS);
    EXPECT_EQ(app->viewport.x, 0);
    EXPECT_EQ(app->viewport.y, 0);
    EXPECT_EQ(app->viewport.width, 640);
    EXPECT_EQ(app->viewport.height, 480);
}

// No pass or filter event is expected here, unlike in the clip routines, and the window page keeps
// its sprite for a later submit.
TEST_F(widgets, FlushTextSubmitsOnlyTheFontPages) {
    menu_draw_glyph(0, 0, 0, 0, 0);
    menu_draw_glyph(0, 0, 0, 11, 0);
    menu_draw_sprite(0, 0, 0, 0, 4, 4, 0, 0, 0, 0);
    driver_events().clear();
    menu_flush_text(app);
    EXPECT_EQ(driver_events(),
              (std::vector<std::string>{"submit font_page_a", "submit font_page_b"}));
    EXPECT_TRUE(quads(menu_textures.font_page_a).empty());
    EXPECT_EQ(quads(menu_textures.win_page_a).size(), 1u);
}

// The rectangle moves by the viewport's origin, to 10 + 160 and 20 + 120, and keeps its size.
// Unclipping returns to the 320x240 layer, not to the whole 640x480 screen. Window sheet and font
// are single pages here, so there are fewer submits than in CLIP_EVENTS.
TEST_F(widgets_lo, LowResClipOffsetsTheRectangleAndRestoresTheLayerViewport) {
    const gauge_bar bar = gauge(1, 2, 0, 0);
    menu_draw_gauge_lo(&bar, 0);
    menu_draw_sprite_lo(0, 0, 0, 0, 4, 4, 0, 0, 0, 0);
    menu_draw_sprite_lo(0, 0, 0, 0, 4, 4, 0, 1, 0, 0);
    menu_draw_glyph_lo(0, 0, 0, 0, 0);
    gradient_alpha_flag() = 1;
    menu_draw_fade_box_lo(0, 0, 4, 9);
    menu_draw_cursor_lo(0, 0, 0); // its shadow page is not the clip's to submit
    driver_events().clear();
    menu_flush_clip_lo(10, 20, 100, 50);
    EXPECT_EQ(driver_events(), (std::vector<std::string>{
                                   "pass 0", "filter off", "submit gouraud_opaque",
                                   "submit win_page_lo", "submit font_page_lo", "pass 1",
                                   "filter off", "submit win_page_lo_add", "submit gouraud_half"}));
    EXPECT_EQ(app->viewport.x, 170);
    EXPECT_EQ(app->viewport.y, 140);
    EXPECT_EQ(app->viewport.width, 100);
    EXPECT_EQ(app->viewport.height, 50);
    EXPECT_TRUE(quads(menu_slot_batch(MENU_SLOT_WIN_LO)).empty());
    EXPECT_EQ(quads(menu_slot_batch(MENU_SLOT_WIN_LO_HALF)).size(), 1u);
    menu_flush_unclip_lo();
    EXPECT_EQ(app->viewport.x, 160);
    EXPECT_EQ(app->viewport.y, 120);
    EXPECT_EQ(app->viewport.width, 320);
    EXPECT_EQ(app->viewport.height, 240);
}

} // namespace
