// The field's fades: one state machine in the field request, stepped once a frame. The
// level-driven fade in and out, the two leave fades (a map jump's and the menu's), the
// colour transitions and the idle step are run here; the screen quads and the fades of
// kinds 5-10 come with the frame drawing.
#include "field/field_parts.h"

#include "battle/battle.h"
#include "field/field_module.h"
#include "main/fmovie.h"

uint8_t fade_screen_colour[3];
int32_t fade_tint_mode_a, fade_tint_mode_b;

namespace {

// Frames of the two leave fades: the map jump's darkens over 34, the menu's over 18.
constexpr int16_t MAP_JUMP_FADE_FRAMES = 34;
constexpr int16_t MENU_FADE_FRAMES = 18;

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

// The colour a level-driven fade takes the screen to; the quad itself is drawn with the
// frame.
void fade_towards(int32_t r, int32_t g, int32_t b) {
    if (r == 256 && g == 256 && b == 256) fade_tint_mode_a = 0;
    if (fade_tint_mode_a) {
        r = 256 - r;
        g = 256 - g;
        b = 256 - b;
    }
    fade_screen_colour[0] = uint8_t(r);
    fade_screen_colour[1] = uint8_t(g);
    fade_screen_colour[2] = uint8_t(b);
}

void fade_to_black(void) {
    fade_screen_colour[0] = fade_screen_colour[1] = fade_screen_colour[2] = 0;
}

// A colour transition's step; no steps at all finishes it at once.
int16_t fade_lerp(int16_t from, int16_t to, int16_t step, int16_t steps) {
    if (steps == 0) return to;
    return int16_t(from + (to - from) * step / steps);
}

// Kinds 11 and 12: one step from the start colour towards the target, which is then held.
void fade_transition(bool tint) {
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
    uint8_t red = uint8_t(r.fade_colour[0]), green = uint8_t(r.fade_colour[1]),
            blue = uint8_t(r.fade_colour[2]);
    if (tint) {
        bg_tint = 0xFF000000u | uint32_t(255 - red) << 16 | uint32_t(255 - green) << 8 |
                  uint32_t(255 - blue);
        return;
    }
    fade_screen_colour[0] = red;
    fade_screen_colour[1] = green;
    fade_screen_colour[2] = blue;
}

// A leave fade: one frame darker, and at its last frame the fade (and the outcome word
// that marked it) ends.
void leave_fade_step(int16_t frames) {
    field_request_record &r = field_request;
    r.fade_level = int16_t(r.fade_level + 1);
    if (r.fade_level == frames) {
        r.fade_kind = 0;
        battle_outcome = 0;
        return;
    }
    fade_to_black();
}

void fade_idle(void) {
    field_request_record &r = field_request;
    // A map jump while the background is fully darkened leaves without a fade of its own.
    if (r.reason == REASON_MAP_JUMP && bg_tint == 0xFF000000u) {
        field_leave_fade = 3;
        return;
    }
    fade_tint_mode_a = fade_tint_mode_b = 0;
    bg_tint = 0x80FFFFFFu;
    r.scene_hidden = 0;
    for (int16_t &c : r.fade_from_colour)
        c = 0;
}

} // namespace

void fade_create(app_record *app) {
    fade_tint_mode_a = fade_tint_mode_b = 0;
}

void fade_destroy(void) {}

void fade_reset(void) {
    fade_tint_mode_a = 0;
    field_request.fade_kind = 1;
    field_request.fade_level = 256;
    field_request.fade_speed = 16;
    for (int16_t &c : field_request.fade_colour)
        c = 0;
}

void fade_step(void) {
    field_request_record &r = field_request;
    const int16_t *c = r.fade_colour;
    switch (r.fade_kind) {
    case 0:
        fade_idle();
        break;
    case 1:
        fade_level_down();
        fade_towards(256 - c[0], 256 - c[1], 256 - c[2]);
        break;
    case 2:
        fade_level_up();
        fade_towards(256 - c[0], 256 - c[1], 256 - c[2]);
        break;
    case 3:
        leave_fade_step(MAP_JUMP_FADE_FRAMES);
        break;
    case 4:
        r.scene_hidden = 1;
        break;
    case 11:
        fade_transition(false);
        break;
    case 12:
        fade_transition(true);
        break;
    case 13:
        leave_fade_step(MENU_FADE_FRAMES);
        break;
    default:
        break;
    }
}
