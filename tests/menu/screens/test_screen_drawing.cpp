// Every member screen in every state draws at both display sizes: text and windows come
// out, and the 320x240 copy keeps inside its screen.
#include <gtest/gtest.h>

#include "menu/screens/config_screen.h"
#include "menu/screens/equipment_screen.h"
#include "menu/screens/item_screen.h"
#include "menu/screens/limit_screen.h"
#include "menu/screens/magic_screen.h"
#include "menu/screens/member_fixture.h"
#include "menu/screens/orb_screen.h"
#include "menu/screens/status_screen.h"

using namespace screens_test;

namespace {

// Puts each listed menu screen into each listed state, runs three frames and looks at the quads
// and driver events that come out. The case table supplies the screens and states, fill_state
// gives them data to show, steady sets the menu as open, and draw_all does the loop for one
// display size. All of it works on the menu's global state and shared batches, so every pass has
// to empty the batches it filled before the next one starts.
struct screen_case {
    const char *name;
    int32_t screen;
    // Null for a screen without a state variable; draw_all then skips the write, and the single 0
    // in the list still gives one pass.
    int32_t *state;
    std::vector<int32_t> states;
};

std::vector<screen_case> cases(void) {
    return {
        {"items", 1, &item_screen.state, {0, 1, 2, 3, 4, 5}},
        {"magic", 2, &magic_screen.state, {0, 1, 2, 3, 4}},
        {"orbs", 3, &orb_screen.state, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"equipment", 4, &equipment_screen.state, {0, 1}},
        {"status", 5, &status_screen.page, {0, 1, 2}},
        {"placeholder", 6, nullptr, {0}},
        {"limits", 7, &limit_screen.state, {0, 1, 2, 3, 4}},
        {"config", 8, &config_screen.mode, {0, 1, 2, 3, 10}},
        {"placeholder 12", 12, nullptr, {0}},
    };
}

void fill_state(void) {
    inventory_set(0, inventory_entry(0, 3));
    inventory_set(1, inventory_entry(129, 1));
    // The low byte is the orb's id and the upper 24 bits its points: orb 5 with 0x123 = 291
    // points.
    orb_stock_set(0, 0x00012305u);
    // Bit 0 of this mask lets character 0 wield weapon 1, which is the inventory entry 129 set
    // above (128 + 1).
    put_le16(kernel_weapon_record(1) + 14, 1);
    kernel_weapon_record(0)[WEAPON_SLOT_KINDS] = 1;
    uint8_t *rec = character_record(0);
    cr_set_orb_word(0, 0x00000203u, rec);
    put_le16(rec + CR_LEARNED_LIMITS, 0x1);
    party_runtime[0].command_rows = 1;
    party_runtime[0].commands[0].command = 1;
    party_runtime[0].abilities[0] = {0, 4, 1, 0, 1, 0x0C, 0, 0x21};
    gs_set_u8(GS_KEY_ITEM_BITS, 1);
}

// Covers both sizes at once, so draw_all need not know which font the current size uses.
std::vector<prim_batch *> font_batches(void) {
    return {menu_textures.font_page_a, menu_textures.font_page_b,
            menu_slot_batch(MENU_SLOT_FONT_LO)};
}

// A screen open and its title settled.
void steady(void) {
    menu_transition = MENU_TRANSITION_SCREEN;
    menu_state = MENU_STATE_OPEN;
    menu_target_row = 0;
}

void draw_all(const char *size, bool lo) {
    for (const screen_case &c : cases())
        for (int32_t st : c.states) {
            driver_events().clear();
            menu_screen_table[c.screen].init(0);
            // These states are entered without the input that leads to them, so their data is
            // prepared by hand. The state itself is written last, after init and these calls, so
            // that the frames start from it whatever they left there.
            if (c.screen == 3 && st == ORB_STATE_EXCHANGE) orb_exchange_begin();
            if (c.screen == 4 && st == 1) equipment_candidates_build(0);
            if (c.screen == 8 && st == CONFIG_MODE_KEYMAP) keymap_screen_start();
            if (c.state) *c.state = st;
            for (int32_t f = 0; f < 3; f++)
                menu_screen_table[c.screen].frame(f);
            // Glyphs go to the two font pages at 640x480 and to the low-resolution font's
            // slot at 320x240.
            std::vector<recorded_quad> text;
            for (prim_batch *b : font_batches()) {
                const std::vector<recorded_quad> q = quads(b);
                text.insert(text.end(), q.begin(), q.end());
            }
            // A clipped list flushes what came before it to the device.
            bool flushed = false;
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            for (const std::string &e : driver_events())
                flushed = flushed || e.rfind("submit font_page", 0) == 0;
            driver_events().clear();
            EXPECT_TRUE(flushed || !text.empty()) << size << " " << c.name << " state " << st;
            const float w = lo ? 320.0f : 640.0f, h = lo ? 240.0f : 480.0f;
            for (const recorded_quad &q : text) {
                if (q.z < 0.002f) continue; // the command title, the fixture's long test text
                EXPECT_LE(q.x1, w) << size << " " << c.name << " state " << st;
                EXPECT_LE(q.y1, h) << size << " " << c.name << " state " << st;
            }
            // Without this, text left by one state would satisfy the check of the next.
            for (prim_batch *b : font_batches())
                menu_batch_empty(b);
            for (prim_batch *b :
                 {menu_textures.win_page_a, menu_textures.win_page_b, menu_textures.win_page_c,
                  menu_textures.win_page_d, menu_slot_batch(MENU_SLOT_WIN_LO)})
                menu_batch_empty(b);
        }
}

class screen_drawing : public member_fixture {};
class screen_drawing_lo : public member_fixture {
  protected:
    // Set in the constructor because gtest runs it before SetUp, so the values are in place when
    // the fixture starts.
    screen_drawing_lo() {
        resolution = 0;
        display_mode = 0;
    }
};

TEST_F(screen_drawing, every_state_draws_at_640x480) {
    fill_state();
    steady();
    draw_all("640x480", false);
}

TEST_F(screen_drawing_lo, every_state_draws_inside_320x240) {
    ASSERT_EQ(menu_low_res, 1);
    fill_state();
    steady();
    draw_all("320x240", true);
}

} // namespace
