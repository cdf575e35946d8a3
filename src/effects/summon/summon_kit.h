// What the summon modules share beyond the effect frame: the creature's events, the
// strike of every target, their sound banks, and the creature's bones taken safely.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct effect_event;
struct effect_sprite_draw;
struct render_object;

// The extra-model slot the summoned creature plays in.
constexpr int32_t SUMMON_CREATURE = 3;

// The event's record with every word cleared (a ring record is reused).
effect_event *summon_event(uint32_t code);
// The creature shown at the point with the facing.
void summon_creature_enters(int16_t x, int16_t y, int16_t z, int16_t facing);
void summon_creature_leaves(void);
// A hit for every actor 0-9 of the mask, lowest first.
void summon_strike(uint16_t mask);
// Loads or frees the effect sounds first to last.
void summon_load_sounds(int32_t first, int32_t last);
void summon_free_sounds(int32_t first, int32_t last);
// The bone's matrix (camera included) of the actor; a bone the actor's model does not
// have gives its first bone, null when it has none at all.
const psx_matrix *summon_bone_matrix(int32_t actor, int32_t bone);
// The effect matrix through the camera: view x effect.
void summon_view_matrix(const psx_matrix *effect, psx_matrix *out);
// Makes m the current rotation and translation.
void summon_load_matrix(const psx_matrix *m);
// The point through the current matrix, low 16 bits a term.
psx_svector summon_transform(const psx_svector &point);
// A sprite's matrix at the point of the effect's frame (through view x effect), turned to
// the screen and scaled; made current.
void summon_point_matrix(const psx_matrix *view_effect, const int16_t *point, int16_t scale,
                         psx_matrix *out);
// The record drawn with the sprite table and texture of the set's row.
void summon_draw_sprite(effect_sprite_draw *record, int32_t row, render_object *set);
// A shake: a task that writes the level of its envelope (amplitude, rising over ramp_in
// frames, held, falling over ramp_out) into the word, negated on even frames, and 0 at its
// end; paused, it holds. The slot, or -1 when the pool is full.
int16_t summon_start_shake(int16_t *word, int16_t amplitude, int16_t ramp_in, int16_t hold,
                           int16_t ramp_out);
// A gouraud line (2 corners), triangle (3) or quad (4) of the packet code from the corners
// projected last into the vertex slots, colours 0x00BBGGRR; drawn at once from the packet
// work buffer, which becomes the effects' packet cursor.
void summon_draw_gouraud(uint8_t code, const uint32_t *colours, int32_t corners);
