// The timeline of the second form's summon, the creature's descent and breath, the view's
// shake and the enemies' toss into the sky and back.
#include "effects/summon/greldon2.h"

#include <initializer_list>
#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"

// No layer is held before the first play.
greldon2_state greldon2 = [] {
    // Every other member starts at zero. Zero would pass for a held layer in the sign tests made
    // by finish and by the ground's drawing, so both numbers need -1.
    greldon2_state s{};
    s.layers[0] = s.layers[1] = -1;
    return s;
}();
const int32_t GRELDON2_ROCK_ROWS[3] = {5, 7, 9};
const int32_t GRELDON2_ROCK_FADING_ROWS[3] = {6, 8, 10};

namespace {

// Frame 0 loads the whole range and finish frees it. The four cues of the timeline play it in
// threes, so a sound added to a cue must lie inside it.
constexpr int32_t FIRST_SOUND = 648, LAST_SOUND = 659;
constexpr int16_t HIT_FRAME = 561;
// Separate bits: frame 559 clears the three of STAGE_HIDDEN and shows the stage again, while
// STAGE_NO_RAIN holds until finish clears them all.
constexpr uint8_t STAGE_NO_RAIN = 0x08, STAGE_HIDDEN = 0x07;
// The scene draws no shadow under an actor with this draw bit.
constexpr uint32_t NO_SHADOW = 0x10;
// Bits 4 to 9, six actor slots. The toss is started over this mask and not over the play's own
// targets.
constexpr uint16_t ENEMY_SLOTS = 0x3f0;
constexpr int16_t ENTER_FRAME = 207, BACK_OFF_FRAME = 429, LEAVE_FRAME = 518;

camera_script_player camera = {&CAMERA_FORM_SUMMON, {}, {}, nullptr, 0, nullptr};

// Left alone for four frames, the field from the side, up with the ground through a narrow
// lens, past the creature's descent, on the breath point, back along the beam, and from
// afar and from below at the shattering.
const int16_t SCRIPT[] = {
    9,      4,     0x49,   4,      1,     0,      1000,   0,      0x41, -10000, -5000,  -10000,
    0,      20,    0x40,   20,     2,     25,     0,      -2000,  0,    0x40,   25,     1,
    0,      0,     0,      0x41,   -8000, -30000, -10000, 0,      20,   0x40,   20,     8,
    96,     1,     0,      -10000, 0,     0x41,   0,      0,      5000, 2,      100,    0,
    -15000, 0,     0x40,   100,    8,     256,    1,      5000,   8000, 0,      2,      55,
    1000,   -1000, -2000,  0x41,   -3000, -3000,  3000,   0x42,   55,   -5000,  -10000, -6000,
    8,      512,   1,      0,      2000,  -30000, 2,      93,     0,    0,      -5000,  0x41,
    5000,   -1000, 0,      0x42,   93,    -15000, -8000,  25000,  1,    0,      -1500,  -7500,
    0x41,   15000, 3500,   7500,   0,     70,     0x42,   70,     2000, -1500,  -6000,  1,
    0,      -1500, -7500,  0x41,   2000,  -1500,  -6000,  0,      42,   0x42,   42,     -3000,
    -500,   -4500, 2,      50,     0,     -500,   2500,   0x42,   50,   -4500,  200,    12500,
    1,      0,     1000,   0,      0x41,  -30000, -2000,  10000,  0,    40,     0x40,   40,
    1,      0,     -20000, -3000,  0x41,  0,      0,      0,      0,    40,     0x40,   40,
    1,      0,     -1000,  0,      0x41,  -13000, -8000,  -15000, 0,    20,     0x40,   20,
    -1};
static_assert(std::size(SCRIPT) == 169);
// Two stored copies of the same words.
const int16_t *const SCRIPT_A = SCRIPT;
// Whichever pointer the begin picks, the camera path is the same.
const int16_t *const SCRIPT_B = SCRIPT;

// The last three are lengths in frames; a length of 0 leaves its part out.
struct shake_data {
    int16_t amplitude, ramp_in, hold, ramp_out;
};

// kept is the place the actor had at the toss's first frame, given back at its last; speed is the
// fall per frame.
struct toss_data {
    int16_t kept[3];
    int16_t actor;
    int16_t pad;
    int16_t speed;
};

// The effect frame's point in battle space, each term cut to 16 bits.
psx_svector placed(const psx_svector &p) {
    const psx_matrix &m = greldon2.effect;
    psx_svector out;
    // Fills x, y and z by index, which needs the three to lie side by side in psx_svector.
    int16_t *o = &out.x;
    for (int32_t r = 0; r < 3; r++)
        o[r] = int16_t(((m.m[r][0] * p.x + m.m[r][1] * p.y + m.m[r][2] * p.z) >> 12) + m.t[r]);
    out.pad = 0;
    return out;
}

// Counts its own frames: waits until 207, comes down until 316, stands, backs off from 429 to 443,
// leaves at 518 and ends one frame later. A pause stops the count and the movement together.
void fx_greldon2_creature(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= LEAVE_FRAME + 1) {
        fx_end(s);
        return;
    }
    if (f < ENTER_FRAME) {
        s.word1++;
        return;
    }
    psx_svector &p = greldon2.creature;
    if (f < 317) {
        const int32_t r = f - ENTER_FRAME;
        if (r == 0) {
            const psx_svector at = placed(p);
            // Enters at the place reset gave it, before the first step down, and turned half a
            // turn from the effect's own heading.
            summon_creature_enters(at.x, at.y, at.z, int16_t(greldon2.angles.y + 2048));
        }
        // A curve value of 4096 would give y 1200. The last input is 109 * 4096 / 110 = 4058, so
        // the curve is not run to its end.
        p.y = int16_t((ease_curve(r * 4096 / 110, 992, CAMERA_EASE_BLEND) * 11200 >> 12) - 10000);
    } else if (f >= BACK_OFF_FRAME && f < 444) {
        const int32_t e = ease_curve((f - BACK_OFF_FRAME) * 4096 / 15, 448, CAMERA_EASE_BLEND);
        p = {0, 1200, int16_t((e * -8000 >> 12) - 10000), 0};
        // The breath point hangs 2700 above the creature and 2500 before it. From the start place,
        // y 1200 and z -10000, that is -1500 and -7500, the point set by reset, so nothing jumps
        // when the backing off begins.
        greldon2.breath = {0, int16_t(p.y - 2700), int16_t(p.z + 2500), 0};
    } else if (f == LEAVE_FRAME) {
        summon_creature_leaves();
    }
    const psx_svector at = placed(p);
    fx_actor &c = fx_actors[SUMMON_CREATURE];
    c.x = at.x, c.y = at.y, c.z = at.z;
    s.word1++;
}

// Works out a size v from the ramp in, the hold or the ramp out, then flips its sign every frame.
// With (100, 0, 45, 0) the view gets -100, 100, -100 and so on for 45 frames. A ramp of length 0
// never reaches its division, since its branch cannot be taken.
void fx_greldon2_shake(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const shake_data &d = slot_data<shake_data>(s);
    const int32_t f = s.word1, a = d.amplitude;
    const int32_t after = f - d.ramp_in - d.hold;
    int32_t v;
    if (f < d.ramp_in) {
        v = (f * 4096 / d.ramp_in) * a >> 12;
    } else if (f - d.ramp_in < d.hold) {
        v = a;
    } else if (after < d.ramp_out) {
        v = a * (4096 - after * 4096 / d.ramp_out) >> 12;
    } else {
        // Without this the view would keep the last offset after the task has gone.
        camera_shake = 0;
        fx_end(s);
        return;
    }
    camera_shake = int16_t(f & 1 ? v : -v);
    s.word1++;
}

void start_shake(int16_t amplitude, int16_t ramp_in, int16_t hold, int16_t ramp_out) {
    if (shake_data *d = fx_add<shake_data>(fx_greldon2_shake))
        *d = {amplitude, ramp_in, hold, ramp_out};
}

// Saves the targets' draw bytes and hides their shadows, or gives the bytes back.
void toggle_target_flags(void) {
    for (int32_t i = 0; i < FX_ACTORS; i++) {
        if (!(greldon2.targets >> i & 1)) continue;
        fx_actor &a = fx_actors[i];
        // The first call, at frame 24, saves the whole value and the second, at 559, writes it
        // back, so an actor that already had the bit keeps it. The calls must stay in pairs with
        // the same targets between them.
        if (greldon2.flags_toggle == 0) {
            greldon2.saved_flags[i] = a.state_flags;
            a.state_flags |= NO_SHADOW;
        } else {
            a.state_flags = greldon2.saved_flags[i];
        }
    }
    greldon2.flags_toggle ^= 1;
}

// An enemy slot rises with the ground in two steps, waits in the sky and falls back from
// high above, sliding sideways along the effect's x axis by a quarter of its height.
void fx_greldon2_toss(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    toss_data &d = slot_data<toss_data>(s);
    fx_actor *a = fx_actor_of(d.actor);
    const int32_t f = s.word1;
    if (!a) {
        fx_end(s);
        return;
    }
    // The fall may step past the floor and leave x and z a little off, so the exact place is given
    // back here.
    if (f >= 535) {
        a->x = d.kept[0], a->y = d.kept[1], a->z = d.kept[2];
        fx_end(s);
        return;
    }
    if (f == 0) d.kept[0] = a->x, d.kept[1] = a->y, d.kept[2] = a->z;
    if (f <= 44) {
        // Rises nearly in step with the ground: frame 44 gives -4888, where the ground climbs 111
        // a frame. Negative y is up.
        a->y = int16_t((f * 4096 / 45) * -5000 >> 12);
    } else if (f <= 144) {
        // The second step starts again from 0 and reaches -19800 at frame 144, beside the ground's
        // 200 a frame. From 145 the actor rests at 0 until the fall.
        a->y = int16_t(((f - 45) * 4096 / 100) * -20000 >> 12);
    } else if (f == 145) {
        a->y = 0;
    } else if (f >= 495) {
        if (f == 495) {
            d.speed = 0;
            a->y = int16_t(a->y - 20000);
        }
        if (a->y < 0) {
            a->y = int16_t(a->y + d.speed);
            // Each frame keeps 63/64 of the speed and adds 60: 0, 60, 119 and so on, so the fall
            // gathers pace toward a limit.
            d.speed = int16_t((d.speed * 4032 >> 12) + 60);
            const int32_t slide = fx_greldon2_slant(a->y);
            // At y -20000 the slide is -5000 and it shrinks to nothing at the floor, so the actor
            // comes in on a slant and lands at its own x and z.
            a->x = int16_t(d.kept[0] + (greldon2.effect.m[0][0] * slide >> 12));
            a->z = int16_t(d.kept[2] + (greldon2.effect.m[2][0] * slide >> 12));
        }
        if (a->y >= 0) a->y = 0;
    }
    s.word1++;
}

void toss_enemy(int16_t actor, int16_t) {
    if (toss_data *d = fx_add<toss_data>(fx_greldon2_toss)) d->actor = actor;
}

void poll_thread(int16_t number) {
    summon_event(FX_EVENT_POLL_THREAD)->word[0] = number;
}

void add_tasks(std::initializer_list<task_routine> routines) {
    for (task_routine r : routines)
        fx_add_task(r);
}

// Clears the layer numbers as it frees them, so a layer is not given back twice and the next play
// starts with none.
void finish(task_slot &s) {
    summon_strike(greldon2.targets);
    stage_hide_flags = 0;
    fx_end(s);
    for (int32_t &layer : greldon2.layers) {
        if (layer < 0) continue;
        fx_world.free_layer(layer);
        layer = -1;
    }
    summon_free_sounds(FIRST_SOUND, LAST_SOUND);
}

void fx_greldon2_main(int32_t) {
    // Made before the hold test, so tasks that go on drawing while the timeline stands still
    // follow the present camera.
    summon_view_matrix(&greldon2.effect, &greldon2.view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    if (f >= HIT_FRAME) {
        finish(s);
        return;
    }
    switch (f) {
    case 0:
        stage_fade_level = 0;
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    // Has to come before the dimming of frame 10, or the picture would be taken dark, and before
    // frame 25, when the ground model begins to use it.
    case 4:
        fx_greldon2_grab_ground();
        break;
    case 5:
        fx_add_task(fx_greldon2_spark_spawner);
        poll_thread(5);
        start_shake(50, 0, 20, 0);
        play_effect_sound(0x22, 64, 648, 649, 650);
        break;
    case 10:
        // The ground model also fades toward this colour, so it darkens the same way as the stage.
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(2048, 25);
        break;
    case 24:
        for_each_target_timed(ENEMY_SLOTS, 0, 0, toss_enemy);
        toggle_target_flags();
        break;
    case 25:
        add_tasks({fx_greldon2_ground, fx_greldon2_smoke_spawner, fx_greldon2_rock_spawner});
        start_shake(100, 0, 45, 0);
        break;
    case 68:
        stage_hide_flags |= STAGE_HIDDEN;
        break;
    case 70:
        add_tasks({fx_greldon2_high_sky, fx_greldon2_mask});
        poll_thread(6);
        break;
    case 85:
        if (greldon2_sheets_data *d = fx_add<greldon2_sheets_data>(fx_greldon2_sky_sheets)) {
            d->position[0] = 9600, d->position[1] = -20000;
            d->scale = 7936;
        }
        break;
    case 100:
        fx_add_task(fx_greldon2_line_spawner);
        break;
    // The flash covers the change of scene: the stage state is set at 160, and the ground and
    // enemies drop from the end of their climb back to 0 at about 170, when the flash begins to
    // clear.
    case 150:
        screen_flash_in(10);
        break;
    case 160:
        stage_hide_flags |= STAGE_HIDDEN;
        stage_fade_level = 0;
        break;
    case 170:
        screen_flash_out(15);
        add_tasks({fx_greldon2_low_sky, fx_greldon2_horizon});
        play_effect_sound(0x22, 64, 651, 652, 653);
        break;
    case 388:
        add_tasks({fx_greldon2_orb_spawner, fx_greldon2_flash, fx_greldon2_ray_spawner});
        play_effect_sound(0x22, 64, 654, 655, 656);
        break;
    case 430:
        fx_add_task(fx_greldon2_beam);
        break;
    case 445:
        fx_add_task(fx_greldon2_burst_spawner);
        break;
    case 520:
        add_tasks({fx_greldon2_high_flash, fx_greldon2_fall_spawner, fx_greldon2_high_ray_spawner});
        play_effect_sound(0x22, 64, 657, 658, 659);
        break;
    case 540:
        screen_flash_in(10);
        break;
    // The stage comes back and the shadows return between the flash in of 540 and the flash out of
    // 560.
    case 559:
        stage_hide_flags &= uint8_t(~STAGE_HIDDEN);
        toggle_target_flags();
        break;
    case 560:
        screen_flash_out(10);
        break;
    default:
        break;
    }
    // Not reached while held, so no case runs twice.
    s.word1++;
}

void begin_fx_greldon2(uint16_t targets, int32_t actor) {
    greldon2.targets = targets;
    psx_svector centre;
    targets_centre(targets, &centre);
    greldon2.angles.y = fx_facing_y(&centre, actor);
    psx_rot_matrix_yxz(&greldon2.angles, &greldon2.effect);
    // Only the centre's depth is used; the placement's x and y stay 0.
    greldon2.effect.t[2] = centre.z;
    // About 1.8 degrees, at 4096 to the turn. The matrix keeps the breath point as it is now and
    // does not follow it later.
    const psx_svector tilt = {-21, 0, 0, 0};
    psx_rot_matrix_yxz(&tilt, &greldon2.tilt);
    greldon2.tilt.t[0] = greldon2.breath.x;
    greldon2.tilt.t[1] = greldon2.breath.y;
    greldon2.tilt.t[2] = greldon2.breath.z;
    fx_add_task(fx_greldon2_creature);
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(SCRIPT_A, SCRIPT_B));
    start_camera_script(&camera, script, std::size(SCRIPT), &greldon2.effect, int16_t(actor));
    fx_add_task(fx_greldon2_main);
    stage_hide_flags |= STAGE_NO_RAIN;
}

// Everything a play changes, back to its start; the layers are given back by the play
// that took them.
void reset(void) {
    greldon2.angles = {};
    greldon2.effect = {};
    greldon2.creature = {0, -10000, -10000, 0};
    greldon2.breath = {0, -1500, -7500, 0};
    greldon2.ray_angle = 0;
    greldon2.flags_toggle = 0;
    greldon2.ground = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    greldon2.beam = {{{-1280, 0, 0}, {0, 1280, 0}, {0, 0, 0}}, {0, 0, 0}};
    greldon2.low_sky = {};
    fx_greldon2_reset_packets();
}

} // namespace

int32_t fx_greldon2_slant(int32_t y) {
    // The two signs cancel: -8000 gives -2000.
    return y * -5000 / -20000;
}

void load_fx_greldon2(void) {
    fx_load_module(&greldon2.set, "SUMMON/GRELDON2");
}

int32_t start_fx_greldon2(uint16_t targets, int32_t actor) {
    // Must come first: the begin sets only the angle's y and builds tilt from the breath point
    // restored here.
    reset();
    load_fx_greldon2();
    begin_fx_greldon2(targets, actor);
    return 0;
}
