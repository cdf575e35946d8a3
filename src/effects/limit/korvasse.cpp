/*
 * Draws the hits of a limit effect whose timeline is run by the shared blink code. That code is
 * given korvasse_hit, which strikes the target and spawns short tasks: a blood sprite, thirty
 * flying drops and a burst that starts a flare on the floor. Each task copies the hit point into
 * its own slot and so needs nothing more from the strike. Drawing goes through one shared cursor.
 */
#include "effects/limit/korvasse.h"

#include <initializer_list>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *korvasse_handle;
blink_state korvasse_state;

namespace {

constexpr int32_t ROW_HIT = 0, ROW_FLARE = 1, ROW_DROP = 3;
constexpr int32_t BLOOD_ROWS[3] = {2, 4, 5};
constexpr int32_t DROPS = 30, HIT_MARK = 35, HIT_MARK_SCALE = 3072;
constexpr int32_t STRIKE_SOUND = 341, SLASH_SOUND = 322;

void *korvasse_cursor;
effect_sprite_draw korvasse_blood_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw korvasse_drop_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw korvasse_flare_draw = {nullptr, 0, 0, 0, 0, 0};

struct blood_data {
    psx_svector point;
    int16_t kind;
};
// velocity is in units a run; frame is picked once and kept for the drop's whole life.
struct drop_data {
    psx_svector point;
    int16_t velocity[3];
    int16_t frame;
};
struct burst_data {
    psx_svector point;
};

void fx_korvasse_blood(int32_t) {
    task_slot &s = fx_running_slot();
    const blood_data &d = slot_data<blood_data>(s);
    effect_matrix_at(&d.point, 12288, 0);
    fx_sprite_advance(s, limit_draw_sprite(&korvasse_blood_sprite, korvasse_handle,
                                           BLOOD_ROWS[d.kind % 3], s.word1, &korvasse_cursor));
}

void fx_korvasse_drop(int32_t) {
    task_slot &s = fx_running_slot();
    drop_data &d = slot_data<drop_data>(s);
    // Falls from 128 to 16 over runs 0 to 7. The task ends at 8, before the value would reach
    // zero.
    const uint8_t c = uint8_t(128 - 16 * s.word1);
    korvasse_drop_sprite.r = korvasse_drop_sprite.g = korvasse_drop_sprite.b = c;
    effect_matrix_at(&d.point, 8192, 0);
    limit_draw_sprite(&korvasse_drop_sprite, korvasse_handle, ROW_DROP, d.frame, &korvasse_cursor);
    if (fx_paused()) return;
    d.point = {int16_t(d.point.x + d.velocity[0]), int16_t(d.point.y + d.velocity[1]),
               int16_t(d.point.z + d.velocity[2]), 0};
    if (++s.word1 >= 8) fx_end(s);
}

// Widens and flattens as it turns, fading out over its ten frames.
void fx_korvasse_flare(int32_t) {
    task_slot &s = fx_running_slot();
    const burst_data &d = slot_data<burst_data>(s);
    const int32_t f = s.word1;
    psx_matrix m{};
    // 512 is an eighth of the 4096 units in a full turn, so the flare turns 45 degrees a frame.
    const psx_svector turn = {0, int16_t(512 * f), 0, 0};
    psx_rot_matrix(&turn, &m);
    // Frame 0 has width 0 and height 6144. By frame 9 the sine is about 4042, which gives a width
    // near 32000 and a height near 2100.
    const int32_t wide = psx_rsin(102 * f) * 32512 >> 12;
    const psx_vector scale = {wide, 6144 - psx_rsin(102 * f), wide};
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.point.x, m.t[1] = d.point.y, m.t[2] = d.point.z;
    // Both models share the matrix and the fade, which reaches 9 x 409 = 3681 on the last frame.
    for (int32_t row : {ROW_FLARE, ROW_HIT})
        limit_draw_model(&korvasse_flare_draw, korvasse_handle, row, m, int16_t(409 * f),
                         &korvasse_cursor);
    fx_draw_advance(s, 10);
}

void fx_korvasse_burst(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const burst_data &d = slot_data<burst_data>(s);
    // The flare starts on the first run that the timeline is not held. After that the task only
    // counts to 12 and ends.
    if (s.word1 == 0)
        if (burst_data *f = fx_add<burst_data>(fx_korvasse_flare)) *f = d;
    if (++s.word1 >= 12) fx_end(s);
}

// The hit's sounds take the pan of the target struck.
void korvasse_hit(int32_t target, int32_t k) {
    limit_strike_entry(target, k);
    show_hit_mark_at_actor(target, HIT_MARK, HIT_MARK_SCALE);
    psx_svector joint;
    limit_hit_point(target, &joint);
    const int16_t kind = int16_t(host_rand() % 3);
    if (blood_data *b = fx_add<blood_data>(fx_korvasse_blood)) *b = {joint, kind};
    // Each drop starts with a speed of 200 to 399 along z, turned by two random angles, so the
    // drops scatter in all directions from the joint.
    for (int32_t i = 0; i < DROPS; i++) {
        const psx_svector speed = {0, 0, int16_t(200 + host_rand() % 200), 0};
        const int16_t ax = int16_t(host_rand() % 4096), ay = int16_t(host_rand() % 4096);
        const psx_svector angles = {ax, ay, 0, 0};
        psx_matrix m{};
        psx_rot_matrix_zyx(&angles, &m);
        psx_svector v;
        psx_apply_matrix_sv(&m, &speed, &v);
        const int16_t frame = int16_t(host_rand() % 3);
        // The random numbers are drawn before a slot is asked for, so a lost drop does not change
        // how many are used.
        if (drop_data *p = fx_add<drop_data>(fx_korvasse_drop))
            *p = {joint, {v.x, v.y, v.z}, frame};
    }
    // The joint's height is replaced by 0, which puts the flare on the floor below the hit.
    if (burst_data *b = fx_add<burst_data>(fx_korvasse_burst)) *b = {{joint.x, 0, joint.z, 0}};
    play_effect_sound(33, pan_of_point(&joint), STRIKE_SOUND, SLASH_SOUND);
    fill_screen_colour(128, 128, 128);
}

const blink_design KORVASSE = {&korvasse_state, 15, 170, korvasse_hit};

void fx_korvasse_main(int32_t) {
    blink_main(KORVASSE);
}

} // namespace

void load_fx_korvasse(void) {
    fx_load_module(&korvasse_handle, "LIMIT2/KORVASSE");
}

// The target mask is not used here; only the actor is passed on to the blink code.
void begin_fx_korvasse(uint16_t, int32_t actor) {
    load_fx_korvasse();
    blink_begin(fx_korvasse_main, actor);
    stage_colour[0] = 0, stage_colour[1] = 0, stage_colour[2] = 64;
    start_stage_dim(4096, 10);
}

int32_t start_fx_korvasse(uint16_t targets, int32_t actor) {
    begin_fx_korvasse(targets, actor);
    // Set after begin_fx_korvasse, so these zeros replace whatever the begin step left in the two
    // fields.
    korvasse_state.countdown = 0;
    korvasse_state.strike = 0;
    return 0;
}
