// The results screen's 320x240 copy on a centred 320x240 viewport (origin 160, 120),
// inside the menu module (the module's number pitch): where both pages and the popups
// draw, and that the counting and the page changes run as at 640x480.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "main/orbs.h"
#include "results_fixture.h"

using namespace results_test;

namespace {

constexpr float VX = 160, VY = 120; // the viewport's origin
constexpr int32_t PITCH = 6;        // 320x240 digits while the menu module runs
constexpr float HAND_U = 224;       // texel x of the 320x240 hand cursor

int32_t texel(float uv) {
    return int32_t(std::lround(uv * 256.0f));
}

prim_batch *win_lo(void) {
    return menu_slot_batch(MENU_SLOT_WIN_LO);
}

// A number of `digits` positions drawn with the 320x240 digit cells from (x, y), read back
// from its quads: the value and palette, or value -1 when its last digit is not in the last
// position (the field does not start at x or has another width).
struct drawn_number {
    int64_t value;
    int32_t palette;
};
drawn_number number_at(float x, float y, int32_t digits) {
    std::vector<recorded_quad> cells;
    for (const recorded_quad &q : quads(win_lo())) {
        const int32_t u = texel(q.u0);
        if (q.y0 == y && q.y1 - q.y0 == 8 && texel(q.v0) == 0 && u >= 136 && u < 216 && q.x0 >= x &&
            q.x0 < x + float(digits * PITCH))
            cells.push_back(q);
    }
    std::sort(cells.begin(), cells.end(),
              [](const recorded_quad &a, const recorded_quad &b) { return a.x0 < b.x0; });
    if (cells.empty() || cells.back().x0 != x + float((digits - 1) * PITCH)) return {-1, -1};
    int64_t value = 0;
    for (const recorded_quad &q : cells)
        value = value * 10 + (texel(q.u0) - 136) / 8;
    return {value, cells.back().palette};
}

bool hand_at(float x, float y) {
    for (const recorded_quad &q : quads(win_lo()))
        if (q.x0 == x && q.y0 == y && texel(q.u0) == HAND_U) return true;
    return false;
}

class results_screen_lo : public results_screen {
  protected:
    results_screen_lo() {
        resolution = 0;
        display_mode = 1;
    }
    void SetUp() override {
        results_screen::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(menu_low_res, 1);
        menu_active = 1;
    }
};

TEST_F(results_screen_lo, ExperiencePageDrawsHalfTheLayoutFromTheViewport) {
    member(2, 1, 7, 0, 300, 910);
    won.orb_points_total = 35;
    begin();
    frames_until([] { return menu_slide == 20; });
    frame(); // drawn at s = 20: rows at 640x480 y 120, 240, 360
    // Faces at (35, rowY + 9) halved, for the used slots 0 and 2 only.
    EXPECT_TRUE(has_quad_at(menu_slot_batch(0), VX + 18, VY + 65));
    EXPECT_TRUE(quads(menu_slot_batch(1)).empty());
    EXPECT_TRUE(has_quad_at(menu_slot_batch(2), VX + 18, VY + 185));
    // The totals at (173, 86) and (x3 + 173, 86) halved, 9 digits.
    EXPECT_EQ(number_at(VX + 87, VY + 43, 9).value, 100);
    EXPECT_EQ(number_at(VX + 228, VY + 43, 9).value, 35);
    // Each row's level, 2 digits at (240, rowY + 77), in the member's colour: slot 2 is
    // out of HP (colour 2).
    EXPECT_EQ(number_at(VX + 120, VY + 99, 2).value, 20);
    EXPECT_EQ(number_at(VX + 120, VY + 219, 2).value, 7);
    EXPECT_EQ(number_at(VX + 120, VY + 219, 2).palette, 2);
    // Experience bars at (448, rowY + 53) halved, 6 high, 1 pixel per unit of the bar.
    std::vector<recorded_quad> bars = quads(menu_textures.gouraud_add);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[1].x0, VX + 224);
    EXPECT_EQ(bars[1].y0, VY + 87);
    EXPECT_EQ(bars[0].y1 - bars[1].y0, 6);
    EXPECT_EQ(battle_rewards.member[0].bar, 35);
    EXPECT_EQ(bars[1].x1 - bars[1].x0, 35);
    EXPECT_EQ(bars[3].y0, VY + 207);
    EXPECT_EQ(bars[3].x1, bars[3].x0);
    // The title window at the top and every row window at (0, rowY) halved, used or not.
    for (float y : {0.0f, 60.0f, 120.0f, 180.0f})
        EXPECT_TRUE(has_quad_at(win_lo(), VX, VY + y)) << y;
    // Nothing of the 640x480 pages.
    EXPECT_TRUE(quads(menu_textures.win_page_c).empty());
    EXPECT_TRUE(quads(menu_textures.win_page_b).empty());
}

TEST_F(results_screen_lo, MoneyPageDrawsHalfTheLayoutWithRows34Apart) {
    gs_set_money(1000);
    won.items[0] = {3, 2, 0};
    won.items[2] = {7, 12, 0};
    to_money_page();
    battle_rewards.items[2].taken = 1;
    frame();
    // The party's money at (235, 43), 10 digits; the money to add at (98, 43), 7 digits.
    EXPECT_EQ(number_at(VX + 235, VY + 43, 10).value, 1000);
    EXPECT_EQ(number_at(VX + 98, VY + 43, 7).value, 0);
    // Counts at (153, 89 + 34i), colour 0 when taken; a taken row again at (300, y) in 7.
    const drawn_number first = number_at(VX + 153, VY + 89, 2);
    EXPECT_EQ(first.value, 2);
    EXPECT_EQ(first.palette, 7);
    const drawn_number third = number_at(VX + 153, VY + 89 + 68, 2);
    EXPECT_EQ(third.value, 12);
    EXPECT_EQ(third.palette, 0);
    EXPECT_EQ(number_at(VX + 300, VY + 89 + 68, 2).value, 12);
    EXPECT_EQ(number_at(VX + 300, VY + 89, 2).value, -1);
    // The hand: row 0 at (0, 67), item rows at (17, 89 + 34(r - 1)), row 5 at (0, 217).
    EXPECT_TRUE(hand_at(VX, VY + 67));
    const struct {
        int32_t row;
        float x, y;
    } hands[] = {{1, 17, 89}, {3, 17, 157}, {5, 0, 217}};
    for (const auto &h : hands) {
        frame(DOWN);
        ASSERT_EQ(results_item_row, h.row);
        frame();
        EXPECT_TRUE(hand_at(VX + h.x, VY + h.y)) << "row " << h.row;
    }
    EXPECT_TRUE(quads(menu_textures.win_page_b).empty());
}

TEST_F(results_screen_lo, PopupWindowsHaveTheirLowResSizes) {
    const struct {
        const char *name;
        void (*draw)(void);
        float w, h;
    } popups[] = {
        {"level-up", [] { results_levelup_popup_lo(40, 50); }, 64, 22},
        {"orb level", [] { results_orb_popup_lo(40, 50, 0, 0); }, 104, 35},
        {"new orb", [] { results_new_orb_popup_lo(40, 50, 5); }, 109, 38},
        {"technique", [] { results_technique_popup_lo(40, 50, 0, 0); }, 109, 38},
    };
    for (const auto &p : popups) {
        SCOPED_TRACE(p.name);
        next_frame();
        p.draw();
        const std::vector<recorded_quad> q = quads(win_lo());
        ASSERT_FALSE(q.empty());
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const recorded_quad &d : q) {
            x0 = std::min(x0, d.x0);
            y0 = std::min(y0, d.y0);
            x1 = std::max(x1, d.x1);
            y1 = std::max(y1, d.y1);
        }
        EXPECT_EQ(x0, VX + 40);
        EXPECT_EQ(y0, VY + 50);
        EXPECT_EQ(x1 - x0, p.w);
        EXPECT_EQ(y1 - y0, p.h);
    }
    // The orb icon at (x + 13, y + 11) halved, its 16 x 16 texels drawn 1:1.
    next_frame();
    results_new_orb_popup_lo(40, 50, 5);
    const std::vector<recorded_quad> q = quads(win_lo());
    EXPECT_TRUE(std::any_of(q.begin(), q.end(), [](const recorded_quad &d) {
        return d.x0 == VX + 47 && d.y0 == VY + 56 && d.x1 - d.x0 == 16 && d.y1 - d.y0 == 16 &&
               d.palette == orb_kind_category(5);
    }));
}

TEST_F(results_screen_lo, CountsAndTurnsThePagesAsAt640) {
    gs_set_money(1000);
    won.money = 500;
    begin();
    frame(CONFIRM); // during the slide-in: no count yet
    EXPECT_EQ(results_counting, 0);
    EXPECT_EQ(frames_until([] { return menu_slide == 20; }), 26);
    frame(CONFIRM);
    EXPECT_EQ(results_counting, 1);
    frames_until([] { return battle_rewards.member[0].exp == 27100; });
    EXPECT_EQ(battle_rewards.member[0].exp, 27100u);
    EXPECT_EQ(battle_rewards.member[0].exp_needed, 1600u);
    EXPECT_EQ(results_state, 0);
    frame(CONFIRM);
    EXPECT_EQ(results_state, 1);
    // The money page fades in over the viewport, not over the 640x480 screen.
    frame();
    const std::vector<recorded_quad> fade = quads(menu_textures.menu_fade_batch);
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_EQ(fade[0].x0, VX);
    EXPECT_EQ(fade[0].y0, VY);
    EXPECT_EQ(fade[0].x1, VX + 320);
    EXPECT_EQ(fade[0].y1, VY + 240);
    EXPECT_EQ(frames_until([] { return results_state == 2; }), 42);
    const uint32_t before = battle_rewards.money;
    frame();
    frame();
    EXPECT_EQ(battle_rewards.money, before - 2);
    EXPECT_EQ(money_get() + battle_rewards.money, 1500u);
    leave();
    EXPECT_EQ(money_get(), 1500u);
    EXPECT_EQ(battle_outcome, 0);
    EXPECT_EQ(menu_results_done, 1);
}

} // namespace
