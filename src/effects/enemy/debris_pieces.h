// What the projectile strikes, the fountains and the arena blasts throw about: bouncing
// debris (a camera-facing sprite turning in the screen plane, falling and bouncing off
// the floor), sprites that play their row's table once at a point, and the camera's
// shake that gives the focus back. The code is one; each module keeps its own kit (its
// set, cursor and draw record) and its looks, which every piece finds in the pointer
// cells of its slot.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psx.h"

struct render_object;

struct piece_kit {
    render_object **set;
    void **cursor; // the module's draw cursor (sequence-pool pieces use the battle's)
    effect_sprite_draw record{};
};
// The kit's draw record at its start: grey 128, frame 0.
void piece_kit_reset(piece_kit *kit);

// A sprite of the set's row under the current matrix; a row without an image of its own
// (common >= 0) takes the battle's common effect texture of that type. The table (null:
// none).
spt_record *piece_sprite(piece_kit &kit, int32_t row, int32_t frame, fx_pool pool,
                         int32_t common = -1);

// Debris: a spin and a sprite frame fixed at its start; the level holds at 8 until its
// last 8 frames, then fades, the colour 16 times the level.
struct debris_look {
    int16_t row;
    int16_t settled_row; // drawn while the level holds (-1: the row throughout)
    int16_t life;
    int32_t small, large; // the scale below sprite frame 4, from 4 on
    fx_pool pool;
};
// Words 2-5 position, 6-9 velocity, 10 spin, 11 sprite frame.
struct debris_piece {
    psx_svector position;
    psx_svector velocity;
    int16_t spin;
    int16_t frame;
};
// A new piece with a spin of rand % 4096; null when the pool is full.
debris_piece *debris_add(piece_kit *kit, const debris_look *look, const psx_svector &at,
                         const psx_svector &velocity, int16_t frame);

// A sprite that plays its row's table once at a point, at a scale and grey; one that
// moves keeps all but 1/drag of its velocity each frame (drag 0: it keeps it all). Its
// frame word is its counter, or the frame it was given when `fixed` is set. One whose
// table is missing ends at once.
struct once_look {
    int16_t row;
    int16_t common; // common texture type, -1 the row's own
    int32_t scale;
    uint8_t grey;
    int8_t drag;
    int8_t fixed;
    fx_pool pool;
};
// Words 2-5 position, 6-9 velocity, 10 fixed frame.
struct once_piece {
    psx_svector position;
    psx_svector velocity;
    int16_t frame;
};
once_piece *once_add(piece_kit *kit, const once_look *look, const psx_svector &at,
                     const psx_svector &velocity = {0, 0, 0, 0}, int16_t frame = 0);

// The camera's tremble of one frame: the focus up by amount on even frames, down on odd
// ones, the sum kept in moved; settle gives the sum back (an odd count of frames would
// leave the view off where it stood).
void shake_step(int16_t &moved, int32_t frame, int16_t amount);
void shake_settle(int16_t &moved);

// A target's timeline (blast_timeline: words 2-4 the attacker's joint of the joint slot,
// 6-8 the target's hit joint, 14 the target, 15 the actor); null, the target struck at
// once, when the pool is full.
struct blast_timeline;
blast_timeline *piece_timeline(task_routine main, int16_t target, int16_t actor, int32_t slot);

// The point moved by the velocity.
void piece_move(psx_svector &position, const psx_svector &velocity);
// (r cos a / 4096, 0, r sin a / 4096) about the point, a = rand % 4096 drawn first.
psx_svector piece_on_circle(const psx_svector &centre, int32_t r);
