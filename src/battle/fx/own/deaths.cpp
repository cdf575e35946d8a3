/*
 * Plays an actor's exit by changing its colour, pulse, scale, fade or position a little on each
 * run of a task. start_death_animation checks the request, prepares the actor and fills a
 * death_data record in one of two pools. Both task routines hand that record to run and differ
 * only in how they end their slot. run calls start on the first pass, step on that and the later
 * passes, and finish once step returns 1. Kinds 17 and 18 also add a separate task that shakes the
 * actor.
 */
#include "battle/fx/own/deaths.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "sound/sound.h"

namespace {

struct death_data {
    int32_t state;
    int32_t frames;
    int32_t sound;
    int32_t actor;
    int32_t red; // the start red of kinds 1 and 10
    int32_t kind;
};

struct shake_data {
    int32_t frames;
    int32_t actor;
    int32_t saved_z;
};

// Added to the Y translation offset of kinds 1 and 10, by the frames left (14 to 1).
constexpr int32_t RISING[15] = {0,    -160, -160, -160, -150, -150, -150, -140,
                                -140, -140, -130, -130, -120, -110, -100};

// The counts fit the fading in step: kinds 7 and 8 take 8 from a colour of 128 in each of 16 steps
// and so end at 0.
int32_t frames_of(int32_t kind) {
    switch (kind) {
    case 7:
    case 8:
        return 16;
    case 17:
    case 18:
        return 64;
    default:
        return 14;
    }
}

void shake_task(int32_t slot) {
    shake_data &d = sequence_slot<shake_data>(slot);
    fx_actor *a = fx_actor_of(d.actor);
    if (d.frames == 0 || !a) {
        end_sequence_task(slot);
        return;
    }
    if (d.frames == 58 || d.frames == 64) fill_screen_colour(250, 250, 250);
    // Worked out from the saved z, so the shake does not drift: 64 above it on odd counts, 64
    // below on even ones.
    a->z = int16_t(d.saved_z + (d.frames & 1) * 128 - 64);
    d.frames--;
}

void start(death_data &d, fx_actor &a) {
    d.state = 1;
    d.frames = frames_of(d.kind);
    // The sound value only decides whether the command is sent; the kind picks 448 or 22 for it.
    if (d.sound)
        death_sound_command(sound_channel_code(SOUND_PLAY_CH, DEATH_SOUND_CHANNEL),
                            death_sound_pan(a.screen_x), d.kind >= 17 ? 448 : 22, 0, 0, 0);
    if (d.kind == 7 || d.kind == 8) {
        a.colour[0] = a.colour[1] = a.colour[2] = 128;
        a.pulse = 0;
    } else {
        a.colour[0] = uint8_t(d.kind == 1 || d.kind == 10 ? d.red : d.kind >= 17 ? 255 : 248);
        a.colour[1] = a.colour[2] = 0;
        a.pulse = 2048;
    }
    if (d.kind == 3) a.anim_speed = 3;
    if (d.kind >= 17) {
        const int16_t s = add_sequence_task(shake_task);
        // The z is saved before the first shake moves it. With no free slot the death plays on
        // without the shake.
        if (s >= 0) sequence_slot<shake_data>(s) = {64, d.actor, a.z};
    }
    fx_world.mark_fading(d.actor);
}

// One step; 1 when the animation is over.
int32_t step(death_data &d, fx_actor &a) {
    // Kinds 17 and 18 stop one frame early: 63 steps take red from 255 to 3, and a 64th would wrap
    // the byte back to 255.
    if (d.frames == 0 || (d.kind >= 17 && d.frames == 1)) return 1;
    uint8_t &red = a.colour[0];
    switch (d.kind) {
    case 0:
        a.pulse += 128;
        red = uint8_t(red - 16);
        break;
    case 1:
    case 10:
        a.pulse += 128;
        if (red != 0) red = uint8_t(red - 16);
        a.fade.active = 1;
        // Read before the decrement below, so the index runs from 14 to 1; the offsets add up to
        // -1940.
        a.fade.translation[1] += float(RISING[d.frames]);
        for (float &r : a.fade.rotation)
            r += 22.5f;
        break;
    case 2:
        a.pulse += 128;
        red = uint8_t(red - 16);
        // Over 14 steps axes 0 and 2 grow from 4096 to 7680 while axis 1 shrinks to 512.
        a.draw_scale[0] += 256;
        a.draw_scale[1] -= 256;
        a.draw_scale[2] += 256;
        break;
    case 3:
        a.pulse += 128;
        red = uint8_t(red - 16);
        a.fade.active = 1;
        a.fade.rotation[1] += 22.5f;
        break;
    case 7:
    case 8:
        a.pulse += 128;
        for (uint8_t &c : a.colour)
            c = uint8_t(c - 8);
        if (d.kind == 7) {
            a.draw_scale[0] = 0, a.draw_scale[1] = 4096, a.draw_scale[2] = 4096;
            a.facing = int16_t(a.facing + 256);
        } else {
            a.draw_scale[0] = 4096, a.draw_scale[1] = 4096, a.draw_scale[2] = 0;
            a.y = int16_t(a.y - 128);
        }
        break;
    default: // 17, 18
        a.pulse += 32;
        red = uint8_t(red - 4);
        break;
    }
    d.frames--;
    return 0;
}

void finish(const death_data &d, fx_actor &a) {
    a.state_flags &= ~ACTOR_PRESENT;
    a.draw_flags &= ~ACTOR_DRAW_AXIS_SCALE;
    a.action_done = 1;
    if (d.kind == 3) a.anim_speed = 0;
    if (d.kind >= 17) {
        a.colour[0] = 0;
        a.pulse = 4096;
    }
    if (d.kind != 7 && d.kind != 8) fx_world.reset_actor(d.actor);
}

template <class Slot> void run(death_data &d, Slot end) {
    fx_actor *a = fx_actor_of(d.actor);
    if (!a) {
        end();
        return;
    }
    if (d.state == 0) start(d, *a);
    if (step(d, *a)) {
        end();
        finish(d, *a);
    }
}

void effect_death_task(int32_t slot) {
    run(effect_slot<death_data>(slot), [slot] { end_effect_task(slot); });
}

void actor_death_task(int32_t slot) {
    run(actor_slot<death_data>(slot), [slot] { actor_tasks.slot[slot].word0 = -1; });
}

} // namespace

// The real entry by default; the tests listen in.
int (*death_sound_command)(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d,
                           int32_t e) = SoundAccessSection;

int32_t death_sound_pan(int32_t screen_x) {
    return pan_of_view_x(screen_x);
}

int16_t start_death_animation(int32_t actor, int32_t kind, int32_t sound) {
    fx_actor *a = fx_actor_of(actor);
    const bool in_actor_pool = kind == 1 || kind == 10;
    const bool known = in_actor_pool || kind == 0 || kind == 2 || kind == 3 || kind == 7 ||
                       kind == 8 || kind == 17 || kind == 18;
    // Checked before the first write, so a refused actor or kind changes nothing.
    if (!a || !known) return -1;
    a->draw_scale[0] = a->draw_scale[1] = a->draw_scale[2] = 4096;
    a->draw_flags |= ACTOR_DRAW_AXIS_SCALE;
    const int16_t slot =
        in_actor_pool ? add_actor_task(actor_death_task) : add_effect_task(effect_death_task);
    if (slot < 0) return -1;
    death_data &d = in_actor_pool ? actor_slot<death_data>(slot) : effect_slot<death_data>(slot);
    // State 0 makes the first run call start, which fills in the frame count.
    d = {0, 0, sound & 0xFF, actor, 248, kind};
    return slot;
}
