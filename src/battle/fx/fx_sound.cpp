#include "battle/fx/fx_sound.h"

#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "sound/sound.h"

namespace {
// The width of the screen the effects project onto, in projection units.
constexpr int32_t CONSOLE_WIDTH = 320;
} // namespace

// The sound module's own player; only tests put a recorder in its place.
void (*effect_sound_out)(int32_t pan, int32_t id1, int32_t id2, int32_t id3,
                         int32_t id4) = sound_play_multi;

void play_effect_sound(int32_t code, int32_t pan, int32_t id1, int32_t id2, int32_t id3,
                       int32_t id4) {
    pan &= 0xFF;
    switch (code) {
    case 33:
        effect_sound_out(pan, id1, id2, 0, 0);
        break;
    case 34:
        effect_sound_out(pan, id1, id2, id3, 0);
        break;
    case 35:
        effect_sound_out(pan, id1, id2, id3, id4);
        break;
    default:
        effect_sound_out(pan, id1, 0, 0, 0);
        break;
    }
}

int32_t pan_of_width(int32_t x, int32_t width) {
    if (width <= 0) return 64;
    if (x < 0) x = 0;
    if (x >= width) x = width - 1;
    return x * 128 / width;
}

int32_t pan_of_screen_x(int32_t x) {
    return pan_of_width(x, CONSOLE_WIDTH);
}

int32_t pan_of_view_x(int32_t x) {
    return pan_of_width(x, fx_view.width > 0 ? fx_view.width : CONSOLE_WIDTH);
}

int32_t pan_of_point(const psx_svector *point) {
    const psx_matrix *camera = fx_camera();
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    int16_t screen[2] = {0, 0};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers(point, screen, &p, &flag);
    // The projection is centred on the geometry offset, which the battle leaves at 0:
    // measured from it, the screen's left edge lies half its width to the left.
    int32_t ox = 0, oy = 0;
    psx_get_geom_offset(&ox, &oy);
    return pan_of_screen_x(screen[0] - ox + CONSOLE_WIDTH / 2);
}

int32_t pan_of_targets(uint16_t mask) {
    psx_svector centre;
    return pan_of_point(targets_centre(mask, &centre));
}
