// SPECIAL/KOUDAN2 (enemy attack 57; by its preload only): the stage darkens and three
// glowing bullets, each a string of eleven sprites, fly at each target; light, rings and
// sparks burst from it and it is struck at its frame 20. Targets 4 frames apart. Its twin
// SPECIAL/KOUDAN1 fires one bullet with the same pieces.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

extern render_object *koudan2_set;
void load_fx_koudan2(void);
int32_t start_fx_koudan2(uint16_t targets, int32_t actor);

// What the twins share: each keeps its own kit; every piece's task finds its kit in the
// first pointer cell of its slot.
struct koudan_kit {
    render_object **set;
    void **cursor;
    int16_t spark_row;   // the first of the three spark rows
    int16_t bullet_life; // frames from the attacker to the target point
    effect_sprite_draw bullet, ring, spark;
    effect_model_draw flash;
};
void koudan_kit_reset(koudan_kit *kit);
// A bullet from the start point at (target - start) / its life per frame.
void koudan_bullet(koudan_kit *kit, const psx_svector &start, const psx_svector &target);
// A spark of kind 0-2 at the point with its velocity, playing its row once.
void koudan_spark(koudan_kit *kit, const psx_svector &at, const psx_svector &velocity,
                  int16_t kind);
void koudan_flash(koudan_kit *kit, const psx_svector &at);
// The point of a bullet's string: its place scaled toward the battle's origin by
// (6 - i) / 6 (truncating), so that point 0 is the bullet, point 6 the origin and points
// 7-10 beyond it.
psx_svector koudan_string_point(const psx_svector &at, int32_t i);
// Adds the target's timeline with the attacker's joint and the target's hit joint; a
// timeline the pool has no room for strikes its target at once.
void koudan_launch(task_routine main, int16_t target, int16_t actor);
// The twins' begin: the module's loader, its kit's records reset, its launch for each
// target 4 frames apart and the opening sound.
void koudan_begin(koudan_kit *kit, void (*loader)(void), target_callback launch, uint16_t targets,
                  int32_t actor);
// The twins' sounds: the opening at the attacker, the flash at the target, panned 64.
constexpr int32_t KOUDAN_OPENING_SOUND = 392, KOUDAN_FLASH_SOUND = 393, KOUDAN_PAN = 64;
