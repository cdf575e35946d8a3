// The world map's effect sprites: dust, splashes, wakes, exhaust, bubbles, footprints and
// bursts, as short-lived quads of the effect texture from a fixed pool of 32, filled by
// the movement emitter, the script presets and two repeating emitter timers.
#pragma once

#include <cstdint>

struct wm_actor;
struct prim_batch;

constexpr int32_t WM_SPRITES = 32;
constexpr int32_t WM_SPRITE_KINDS = 60;
constexpr int32_t WM_SPRITE_FRAMES = 145;

struct wm_sprite {
    int32_t next; // index in its list, -1 the end
    int32_t x, y, z, w;
    int16_t vx, vy, vz;
    int16_t angle;
    uint8_t frame;
    uint8_t frames_left;
    uint8_t oriented;
    uint8_t fall;
    int16_t intensity;
    uint32_t colour;
    prim_batch *batch;
    uint8_t faded_in; // the fade-in behaviour reached full intensity
};

// A frame: duration (bit 7 starts a sequence), mode (blend in bits 0-1, behaviour in
// 2-4), half-width and half-height in eighths, texture rectangle, palette.
struct wm_sprite_frame {
    uint8_t duration, mode, half_width, half_height;
    uint8_t left, top, right, bottom;
    uint8_t palette;
    uint8_t pad[3];
};
static_assert(sizeof(wm_sprite_frame) == 12);
extern wm_sprite_frame wm_sprite_frames[WM_SPRITE_FRAMES];
extern const uint8_t WM_SPRITE_KIND_FIRST[WM_SPRITE_KINDS];
extern wm_sprite wm_sprites[WM_SPRITES];

// The emitters' shared inputs.
struct wm_emitter_input {
    int32_t x, y, z, w;
    int32_t vx, vy, vz;
    int32_t ox, oy, oz;
    int32_t angle;
};
extern wm_emitter_input wm_emitter;

void wm_sprites_reset(void);
// One sprite of the kind from the emitter's inputs; nothing when the pool is empty.
void wm_emit_sprite(int32_t offset_angle, int32_t velocity_angle, int32_t kind, int32_t fall);
void wm_emit_movement_effects(const wm_actor *actor, int moving);
void wm_emit_preset(const wm_actor *actor, int32_t type);
void wm_emit_puff(const wm_actor *actor);
// Per update: draw, move and animate, retire the ended ones, run the emitter timers.
void wm_sprites_frame(void);
// Sprites in the active list, and the update counter.
int32_t wm_sprites_active(void);
uint32_t wm_sprite_updates(void);
// The active sprite drawn last update (-1 none), for the tests: how many were drawn.
int32_t wm_sprites_drawn(void);
