// The contents of two small windows: the coin window (the amount to throw, what would
// remain, the money held, over a moving coin pattern) and the arena's two-choice question.
#include "graphics/dx_graph.h"
#include "graphics/dx_spr.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"

// Draws the contents of the coin window and the arena question from the shared menu state,
// changing none of it. Text goes through helpers taking 640x480 positions, while the coin pattern
// is a raw quad that has to pick its own coordinates and texture for each layout.
prim_batch *btlmenu_texture(int32_t index);

namespace {

constexpr int32_t TEX_ZENI = 2, TEX_ZENI_LO = 7;
constexpr float TEXT_DEPTH = 0.401f;
constexpr float PATTERN_DEPTH = 0.402f;

constexpr font_text COIN_TITLE("Coins to throw");
constexpr font_text COIN_AMOUNT("Throw");
constexpr font_text COIN_REMAIN("Left");
constexpr font_text COIN_HELD("Held");
constexpr font_text QUESTION("Take the handicap and fight on?");
constexpr font_text ANSWER_YES("Fight");
constexpr font_text ANSWER_NO("Give up");

} // namespace

int32_t first_answer_width(void) {
    return bm_lo() ? menu_text_width_lo(ANSWER_YES.codes) : menu_text_width(ANSWER_YES.codes);
}

void draw_coin_window(void) {
    bm_text(120, 360, COIN_TITLE.codes, 7, TEXT_DEPTH);
    bm_text(144, 386, COIN_AMOUNT.codes, 5, TEXT_DEPTH);
    bm_text(144, 404, COIN_REMAIN.codes, 5, TEXT_DEPTH);
    bm_text(144, 434, COIN_HELD.codes, 5, TEXT_DEPTH);
    const uint32_t amount = btlmenu_choice.coin_amount, money = gs_money();
    bm_number(264, 390, amount, 10, 7, TEXT_DEPTH);
    // This unsigned difference relies on the amount never exceeding the money held, which
    // btlmenu_open_coin and btlmenu_coin_frame ensure by capping it.
    bm_number(264, 414, money - amount, 10, 7, TEXT_DEPTH);
    bm_number(264, 438, money, 10, 7, TEXT_DEPTH);

    const int32_t lo = bm_lo();
    prim_batch *coins = btlmenu_texture(lo ? TEX_ZENI_LO : TEX_ZENI);
    if (!menu_draw_enabled() || !prim_batch_begin(1, coins) || !coins->vertex_cursor) return;
    const uint32_t f = btlmenu_state.frame_counter;
    // The pattern slides by 2/64 in u and 1/32 in v per count and repeats every 32 counts: count 0
    // gives 3/64 and 3/32, count 1 gives 5/64 and 2/32.
    const float u = float((2 * f) % 64 + 3) / 64.0f;
    const float v = float(3 - int32_t(f % 32)) / 32.0f;
    float x0 = 106, y0 = 354, x1 = 422, y1 = 458;
    if (lo) {
        const float ox = float(btlmenu_state.origin_x), oy = float(btlmenu_state.origin_y);
        x0 = 53 + ox, y0 = 177 + oy, x1 = 211 + ox, y1 = 229 + oy;
    }
    menu_put_uv_quad(coins, x0, y0, x1, y1, u, v, u + 2.46875f, v + 1.625f, -1, PATTERN_DEPTH);
}

void draw_arena_question(void) {
    bm_text(32, 364, QUESTION.codes, 7, TEXT_DEPTH);
    bm_text(88, 404, ANSWER_YES.codes, 7, TEXT_DEPTH);
    // The text routines take 640x480 positions: the 320x240 width counts twice.
    const int32_t w = first_answer_width();
    // 152 is the first answer's start, 88, plus a gap of 64. A low-layout width of 30 puts the
    // second answer at 212, as a width of 60 does otherwise.
    bm_text(152 + (bm_lo() ? 2 * w : w), 404, ANSWER_NO.codes, 7, TEXT_DEPTH);
}
