// The common hit marks: short sprite bursts where a blow lands (72 kinds described by
// frame scripts), and dust puffs at a point or under an actor's glint joints. The set is
// loaded once per battle and stays; every task lives in the sequence pool.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t HIT_MARK_KINDS = 72;
constexpr uint16_t HIT_MARK_MIRRORED = 0x0100;

extern render_object *hitmark_set;

void load_fx_hitmark(void);
// kind: the mark (low byte, 0-71) and its flags (high byte). The mark's slot, or -1.
int16_t show_hit_mark(int32_t actor, uint16_t kind);
int16_t show_hit_mark_at_actor(int32_t actor, uint16_t kind, int32_t scale);
int16_t show_hit_mark_at_point(const psx_svector *point, uint16_t kind, int32_t push);
int16_t start_hit_mark(const psx_svector *point, uint16_t kind, int32_t scale, int32_t push);
void actor_glint(int32_t actor);
void sparkle_at_point(const psx_svector *point, int32_t width, int32_t height);
// A puff at the actor's position plus the offset turned as the actor, after delay frames.
void actor_puff(int32_t actor, const psx_svector *offset, int32_t delay, int32_t width,
                int32_t height);

// The kind's frame script (ends with 0xFF); null past the last kind.
const uint8_t *hit_mark_script(int32_t kind);
