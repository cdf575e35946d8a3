// The fountain attacks (SPECIAL/MAGMA, MAGMA2, ONSEN, CHIKASUI; enemy attacks 83, 118, 82
// and 81, reached by their preload rows only): small sprites leap out of one of the
// attacker's joints, fall back under a constant pull and fade once past the top of their
// arc, while the screen takes a tint (MAGMA red with the camera trembling, ONSEN white,
// CHIKASUI none). MAGMA2 plays once for all targets, the others once per target. The code
// is one; each module keeps its own kit with its pool of 300 particles.
#pragma once

#include <cstdint>

#include "battle/fx/targeting.h"
#include "effects/enemy/debris_pieces.h"
#include "graphics/psx.h"

struct render_object;

struct fountain_particle {
    int16_t in_use; // the spray that owns it (its target + 1; MAGMA2's 11), 0 free
    int16_t age;    // 0 rising; from the top of its arc 1, 2, ..., freed at 16
    int16_t size;
    psx_svector position;
    psx_svector velocity; // negative y upward
};
constexpr int32_t FOUNTAIN_PARTICLES = 300;
constexpr int16_t FOUNTAIN_ALL = 11; // the owner of the one spray for every target

struct fountain_look {
    const char *folder;
    uint8_t red, green, blue; // the channels the tint fills
    int16_t tint_step;
    int16_t fall_from, life; // the tint falls from fall_from to the last frame
    int16_t shake;
    int16_t speed;             // the particles' sideways speed: rand % speed
    int16_t size_base, shrink; // size 512 x (rand % 4) + base - shrink x f
    int16_t sound;
    int16_t joint_slot;
};

struct fountain_kit {
    const fountain_look *look;
    render_object **set;
    void *cursor = nullptr;
    piece_kit pieces;
    psx_svector source{};
    int16_t tint = 0;
    uint16_t mask = 0;
    fountain_particle particles[FOUNTAIN_PARTICLES]{};
};

// The first free particle, taken for the owner (age 0); null when all are in use.
fountain_particle *fountain_take_particle(fountain_kit *k, int16_t owner);
// The screen's tint of the level, clamped to 0-255 (several timelines add to one level).
void fountain_fill(const fountain_look &look, int32_t level);
// The tint level of the timeline's frame n after its step: up in frames 0-15, down from
// fall_from to the last frame.
int16_t fountain_tint_step(const fountain_look &look, int16_t tint, int32_t n);
// The per-target modules' begin: the set loaded, the tint back to 0, the kit reset, the
// pool freed, the module's per-target function serving each target 4 frames apart, the
// sound.
void fountain_begin(fountain_kit *k, target_callback serve, uint16_t mask, int32_t actor);
// The per-target function's work: the target's timeline (the target struck at once when
// it cannot be added); the fountain's source, shared by every target, at the attacker's
// joint.
void fountain_serve(fountain_kit *k, int16_t target, int16_t actor);
// MAGMA2's: one timeline and one spray for every target of the mask.
void fountain_begin_all(fountain_kit *k, uint16_t mask, int32_t actor);

extern render_object *magma_set;
extern fountain_kit magma_kit;
void load_fx_magma(void);
int32_t start_fx_magma(uint16_t targets, int32_t actor);
