// The menu module's debug overlay. Each row is a label and a signed decimal value, both
// converted to the font's code and drawn with the text routine, so that the negative
// states (a closed menu, a closing slide) read as they are.
#include "menu/menu_debug.h"

#include <cmath>
#include <cstdio>

#include "graphics/directx.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu_layer.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "menu/results.h"

namespace {

// The clock gains a second every 60 application frames, whatever the real frame rate.
constexpr double FRAMES_PER_SECOND = 60.0;
constexpr int32_t COLOUR = 7;
constexpr float DEPTH = 0.0f;
// Room for the longest label and for any 32-bit value in decimal, with the terminator.
constexpr int32_t TEXT_SIZE = 24;

struct layout {
    int32_t label_x, value_x, top, pitch;
    void (*text)(int32_t, int32_t, const uint8_t *, int32_t, float);
};
const layout HI = {16, 240, 16, 26, menu_draw_text};
const layout LO = {8, 120, 8, 13, menu_draw_text_lo};

void draw_row(const layout &l, int32_t row, const char *label, int32_t value) {
    const int32_t y = l.top + row * l.pitch;
    uint8_t codes[TEXT_SIZE];
    ascii_to_font_code(codes, label);
    l.text(l.label_x, y, codes, COLOUR, DEPTH);
    char digits[TEXT_SIZE];
    snprintf(digits, sizeof digits, "%d", int(value));
    ascii_to_font_code(codes, digits);
    l.text(l.value_x, y, codes, COLOUR, DEPTH);
}

} // namespace

// No frame path calls the overlay; it stays as the menu's debug view.
void menu_debug_overlay(void) {
    app_record *app = app_get();
    if (app && std::fmod(app->frame_count, FRAMES_PER_SECOND) == 0.0)
        gs_set_play_seconds(gs_play_seconds() + 1);
    const int32_t fps = app ? int32_t(std::lround(app->frames_per_second)) : 0;

    const layout &l = menu_low_res ? LO : HI;
    const struct {
        const char *label;
        int32_t value;
    } rows[] = {
        {"CURSOR", menu_command_nav.row},
        {"RESULTS FRAME", results_frame},
        {"MENU STATE", menu_state},
        {"SLIDE STEP", menu_slide_step},
        {"SLIDE", menu_slide},
        {"SWITCH SLIDE", menu_slide_counter},
        {"TRANSITION", menu_transition_state()},
        {"FPS", fps},
    };
    int32_t row = 0;
    for (const auto &r : rows)
        draw_row(l, row++, r.label, r.value);
}
