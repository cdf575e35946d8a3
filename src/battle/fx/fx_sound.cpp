#include "battle/fx/fx_sound.h"

#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "sound/sound.h"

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

int32_t pan_of_screen_x(int32_t x) {
    if (x < 0) x = 0;
    if (x > 319) x = 319;
    return x * 128 / 320;
}

int32_t pan_of_point(const psx_svector *point) {
    const psx_matrix *camera = fx_camera();
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    int16_t screen[2] = {0, 0};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers(point, screen, &p, &flag);
    return pan_of_screen_x(screen[0]);
}

int32_t pan_of_targets(uint16_t mask) {
    psx_svector centre;
    return pan_of_point(targets_centre(mask, &centre));
}
