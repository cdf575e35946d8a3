// The field's fades: one state machine in the field request, stepped once a frame. Each
// step adds one full-screen quad to the alpha-blended or the additive batch, tints the
// background, or hides the scene; the frame draws the quad near the end of its
// semi-transparent pass.
#include "field/fade.h"

#include <cstring>

#include "battle/battle.h"
#include "field/background.h"
#include "field/field_module.h"
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "main/fmovie.h"
#include "polygon/rsd.h"

fade_record field_fade;
uint8_t fade_screen_colour[3];

namespace {

// Frames of the two leave fades: the map jump's darkens over 34, the menu's over 18.
constexpr int16_t MAP_JUMP_FADE_FRAMES = 34;
constexpr int16_t MENU_FADE_FRAMES = 18;
constexpr uint32_t BG_TINT_NONE = 0x80FFFFFFu;
constexpr uint32_t BG_TINT_DARK = 0xFF000000u;

uint32_t float_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

uint32_t argb(int32_t a, int32_t r, int32_t g, int32_t b) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(r)) << 16 | uint32_t(uint8_t(g)) << 8 |
           uint32_t(uint8_t(b));
}

void set_screen_colour(int32_t r, int32_t g, int32_t b) {
    fade_screen_colour[0] = uint8_t(r);
    fade_screen_colour[1] = uint8_t(g);
    fade_screen_colour[2] = uint8_t(b);
}

// One full-screen quad through the selected batch. The colour is kept for the frame
// even without a batch (no renderer), so the fade runs the same either way.
void add_quad(uint32_t colour) {
    fade_record &f = field_fade;
    const int32_t b = f.selector;
    if (f.batches[b])
        prim_batch_add_rect(f.rect_x, f.rect_y, f.rect_width, f.rect_height, colour, 0,
                            float_bits(0.000001f), f.batches[b]);
    f.quad_colours[b] = colour;
    f.quad_flags[b] = 1;
}

// Kinds 3 and 13: one frame darker; at the last frame the fade, and the outcome word
// that marked it, end without a quad.
void leave_fade_step(int16_t frames) {
    field_request_record &r = field_request;
    r.fade_level = int16_t(r.fade_level + 1);
    if (r.fade_level == frames) {
        r.fade_kind = 0;
        battle_outcome = 0;
        return;
    }
    fade_black_quad(r.fade_level * 255 / frames);
}

void fade_idle(void) {
    field_request_record &r = field_request;
    // A map jump waiting on a background that kind 12 fully darkened: the fade is done,
    // and the tint stays dark until the new map starts.
    if (r.reason == REASON_MAP_JUMP && bg_tint == BG_TINT_DARK) {
        field_leave_fade = 3;
        return;
    }
    field_fade.tint_mode_a = field_fade.tint_mode_b = 0;
    bg_tint = BG_TINT_NONE;
    r.scene_hidden = 0;
    for (int16_t &c : r.fade_from_colour)
        c = 0;
}

// The shared first half of kinds 11 and 12: one step towards the target, which is then
// held. No steps at all reach the target at once.
void transition_advance(void) {
    field_request_record &r = field_request;
    r.scene_hidden = 0;
    r.fade_level = int16_t(r.fade_level + 1);
    if (r.fade_level >= r.fade_speed) {
        for (int i = 0; i < 3; i++)
            r.fade_from_colour[i] = r.fade_to_colour[i];
        r.fade_level = r.fade_speed;
    }
    for (int i = 0; i < 3; i++)
        r.fade_colour[i] =
            fade_lerp(r.fade_from_colour[i], r.fade_to_colour[i], r.fade_level, r.fade_speed);
}

} // namespace

void fade_create(app_record *app) {
    fade_record &f = field_fade;
    prim_batch_pool *pool = app ? app->prim_batch_pool : nullptr;
    for (int32_t i = 0; i < FADE_BATCHES; i++) {
        render_setup setup;
        render_setup_init_mode(i, &setup);
        // The quad covers the whole field area: the device need not clip it.
        f.batches[i] = prim_batch_create(0, PRIM_SF2D, &setup, nullptr, pool);
        f.quad_flags[i] = 0;
        f.quad_colours[i] = 0;
    }
    f.selector = FADE_BATCH_ALPHA;
    f.tint_mode_a = f.tint_mode_b = 0;
    fade_set_rect(field_display.viewport_x, field_display.viewport_y, field_display.viewport_width,
                  field_display.viewport_height);
}

void fade_destroy(void) {
    for (prim_batch *&batch : field_fade.batches) {
        if (batch) prim_batch_destroy(batch);
        batch = nullptr;
    }
}

void fade_set_rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    field_fade.rect_x = x;
    field_fade.rect_y = y;
    field_fade.rect_width = width;
    field_fade.rect_height = height;
}

void fade_select(int32_t mode) {
    field_fade.selector = mode == 1 ? FADE_BATCH_ADD : FADE_BATCH_ALPHA;
}

void fade_draw(app_record *app) {
    fade_record &f = field_fade;
    const int32_t b = f.selector;
    if (!f.quad_flags[b]) return;
    f.quad_flags[b] = 0;
    // The quad sits in the batch's render group.
    if (f.batches[b] && f.batches[b]->group) gfx_draw_group(f.batches[b]->group, app);
}

void fade_reset(void) {
    field_fade.tint_mode_a = 0;
    field_request.fade_kind = 1;
    field_request.fade_level = 256;
    field_request.fade_speed = 16;
    for (int16_t &c : field_request.fade_colour)
        c = 0;
}

void fade_level_down(void) {
    field_request_record &r = field_request;
    r.scene_hidden = 0;
    r.fade_level = int16_t(r.fade_level - r.fade_speed);
    if (r.fade_level <= 0 || field_movie_playing()) {
        r.fade_kind = 0;
        r.fade_level = 0;
    }
}

void fade_level_up(void) {
    field_request_record &r = field_request;
    r.scene_hidden = 0;
    r.fade_level = int16_t(r.fade_level + r.fade_speed);
    if (r.fade_level >= 256) r.fade_level = 255;
}

int16_t fade_lerp(int16_t from, int16_t to, int16_t step, int16_t steps) {
    if (steps == 0) return to;
    return int16_t(from + (int32_t(to) - from) * step / steps);
}

void fade_black_quad(int32_t alpha) {
    set_screen_colour(0, 0, 0);
    add_quad(argb(alpha, 0, 0, 0));
}

void fade_quad_scaled(int32_t r, int32_t g, int32_t b) {
    fade_record &f = field_fade;
    const int32_t level = field_request.fade_level;
    if (r == 256 && g == 256 && b == 256) f.tint_mode_a = 0;
    if (!f.tint_mode_a) {
        set_screen_colour(r, g, b);
        if (f.selector == FADE_BATCH_ADD)
            add_quad(argb(0x80, level * r / 256, level * g / 256, level * b / 256));
        else
            add_quad(argb(level > 255 ? 255 : level, r, g, b));
        return;
    }
    if (f.selector == FADE_BATCH_ADD) {
        set_screen_colour(r, g, b);
        add_quad(argb(0x80, level * r / 256, level * g / 256, level * b / 256));
        return;
    }
    // The background takes the tint; red falls at half the rate of green and blue.
    const int32_t rr = 256 - r, gg = 256 - g, bb = 256 - b;
    set_screen_colour(rr, gg, bb);
    const uint32_t red = uint8_t((256 - level / 2) * rr / 256);
    const uint32_t green = uint8_t((256 - level + 16) * gg / 256);
    const uint32_t blue = uint8_t((256 - level + 16) * bb / 256);
    bg_tint = 0x80000000u | red << 16 | green << 8 | blue;
}

void fade_quad_flat(int32_t r, int32_t g, int32_t b) {
    fade_record &f = field_fade;
    const int32_t level = field_request.fade_level;
    if (!f.tint_mode_b) {
        set_screen_colour(r, g, b);
        add_quad(argb(f.selector == FADE_BATCH_ADD ? 0x80 : level, r, g, b));
        return;
    }
    if (f.selector == FADE_BATCH_ADD) {
        set_screen_colour(r, g, b);
        add_quad(argb(0x80, r, g, b));
        return;
    }
    set_screen_colour(256 - r, 256 - g, 256 - b);
    const int32_t red = uint8_t(r), green = uint8_t(g), blue = uint8_t(b);
    // The terms are or-ed whole: a channel of 0 gives 256, which reaches the next byte.
    bg_tint =
        0x80000000u | uint32_t(256 - red) << 16 | uint32_t(256 - green) << 8 | uint32_t(256 - blue);
}

void fade_transition_add(void) {
    transition_advance();
    const int16_t *c = field_request.fade_colour;
    set_screen_colour(c[0], c[1], c[2]);
    add_quad(argb(0xFF, c[0], c[1], c[2]));
}

void fade_transition_tint(void) {
    transition_advance();
    const int16_t *c = field_request.fade_colour;
    const uint32_t red = uint8_t(c[0]), green = uint8_t(c[1]), blue = uint8_t(c[2]);
    bg_tint = BG_TINT_DARK | (255 - red) << 16 | (255 - green) << 8 | (255 - blue);
    add_quad(argb(c[0], 0, 0, 0));
}

void fade_step(void) {
    field_request_record &r = field_request;
    const int16_t *c = r.fade_colour;
    switch (r.fade_kind) {
    case 0:
        fade_idle();
        break;
    case 1:
        fade_select(0);
        fade_level_down();
        fade_quad_scaled(256 - c[0], 256 - c[1], 256 - c[2]);
        break;
    case 2:
        fade_select(0);
        fade_level_up();
        fade_quad_scaled(256 - c[0], 256 - c[1], 256 - c[2]);
        break;
    case 3:
        fade_select(0);
        leave_fade_step(MAP_JUMP_FADE_FRAMES);
        break;
    case 4:
        r.scene_hidden = 1;
        break;
    case 5:
        fade_select(1);
        fade_level_down();
        fade_quad_scaled(c[0], c[1], c[2]);
        break;
    case 6:
        fade_select(1);
        r.scene_hidden = 0;
        fade_level_up();
        fade_quad_scaled(c[0], c[1], c[2]);
        break;
    case 7:
        fade_select(0);
        fade_level_down();
        fade_quad_flat(256 - c[0], 256 - c[1], 256 - c[2]);
        break;
    case 8:
        fade_select(0);
        fade_level_up();
        fade_quad_flat(256 - c[0], 256 - c[1], 256 - c[2]);
        break;
    case 9:
        fade_select(1);
        fade_level_down();
        fade_quad_flat(c[0], c[1], c[2]);
        break;
    case 10:
        fade_select(1);
        r.scene_hidden = 0;
        fade_level_up();
        fade_quad_flat(c[0], c[1], c[2]);
        break;
    case 11:
        fade_select(1);
        fade_transition_add();
        break;
    case 12:
        fade_select(0);
        fade_transition_tint();
        break;
    case 13:
        fade_select(0);
        leave_fade_step(MENU_FADE_FRAMES);
        break;
    default:
        break;
    }
}
