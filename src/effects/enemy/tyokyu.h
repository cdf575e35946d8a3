// The charged blasts (SPECIAL/TYOKYU, SPECIAL/SYAKU, SPECIAL/RE_DO, SPECIAL/HADOHO; enemy
// attacks 141, 109, 110 and 69, reached by their preload rows only): light gathers at a
// joint of the caster, then a glowing ball with a cone of light behind it flies 12,000
// units along the aim, raking the ground with debris, rocks and rings; the screen flashes
// in the module's colour, the camera shakes and the stage darkens, and every target bursts
// and is hit at frame 40. The code is one; each module keeps its own kit (its set, rows,
// constants, state and draw records), and every task finds its kit in the first pointer
// cell of its slot.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psx.h"

struct render_object;
struct spt_record;

enum charged_flash : uint8_t {
    CHARGED_BLUE,   // (0, 0, level)
    CHARGED_RED,    // (level, 0, 0)
    CHARGED_ORANGE, // (level, level / 2, 0)
};

// What one module is: its rows and constants.
struct charged_look {
    const char *folder;
    int16_t joint_slot; // the caster's joint_slots entry
    int16_t has_flare;  // TYOKYU's flare, sparks, glow models and hit-mark ring
    int16_t aim_late;   // RE_DO aims (and starts its burst and glow) at frame 4
    int16_t glow_row, debris_row, blast_row, rock_row;
    int16_t cone_rows[2];
    int32_t rock_scale, blast_scale;
    int16_t blast_speed;
    int16_t glow_push;     // toward the camera when negative
    int16_t glow_plays;    // the glow ends with its sprite table rather than at 40
    int16_t opening_sound; // 0 none
    int16_t launch_sound;
    charged_flash flash;
    int16_t life; // frames of the timeline
};

// A module's kit: its look, its set and its state (set to the starting values by each
// start).
struct charged_kit {
    const charged_look *look;
    render_object **set;
    void *cursor = nullptr;
    uint16_t mask = 0;
    int16_t actor = 0;
    psx_svector aim_point{};
    psx_matrix aim{};
    int16_t flash_level = 0;
    int16_t cone_count = 8, ball_count = 8;
    int16_t rand_angle = 0;
    psx_svector spin{}; // the glow models' turn (z only)
    psx_vector spin_scale{};
    effect_model_draw model{};
    effect_sprite_draw sprite{};
};

// The counters back to their starting values: flash 0, cone and ball 8.
void charged_reset(charged_kit *kit);
// The begin: the timeline at the caster's joint, the aim (unless the look aims late) and
// the stage darkening over 16 frames. An empty mask starts nothing (the aim would have no
// targets to average).
void charged_begin(charged_kit *kit, uint16_t mask, int32_t actor);

// The debris's bounce off the ground: moved by its velocity, back up at the ground with
// its speed reversed, falling 20 faster each frame and turning 512.
void fx_bounce_step(psx_svector &position, psx_svector &velocity, int16_t &angle);

// A sprite of the set's row drawn in the record's colour: with the module's cursor in the
// effect pool, with the battle's in the sequence pool. The table (null: none).
spt_record *fx_pool_sprite(effect_sprite_draw *record, render_object *set, int32_t row,
                           int32_t frame, void **cursor, fx_pool pool);

extern render_object *tyokyu_set;
extern charged_kit tyokyu_kit;
void load_fx_tyokyu(void);
int32_t start_fx_tyokyu(uint16_t targets, int32_t actor);
