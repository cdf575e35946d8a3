// SUMMON/WARDENS, summon 15: the floor under the targets is grabbed and sinks into a pit
// under a pillar of light while the targets drop into it and hover; the stage goes dark
// and thirteen armoured wardens, each a posed battle model of its own, glow in one after
// the other among coloured tunnels, a backdrop picture, spheres and streaks, strike every
// target and vanish; the enclosing sphere shatters and the stage comes back.
//
// The module is split by what it draws: the frame, timeline and camera (wardens.cpp), the
// pit and the lifted targets (wardens_pit.cpp), what every warden shares (warden records,
// drawing, trails, the hit bundle; wardens_machinery.cpp), the thirteen attacks
// (wardens_thirteen.cpp) and the backgrounds with the closing shatter
// (wardens_backdrop.cpp). This header is what the five share.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct battle_model;
struct effect_model_draw;
struct effect_sprite_draw;
struct render_object;

void load_fx_wardens(void);
int32_t start_fx_wardens(uint16_t targets, int32_t actor);

constexpr int32_t WARDENS_MODELS = 13;

// One warden on screen: the timeline hands the two records out in turn.
struct warden_record {
    int16_t flags;        // bit 0: position in view coordinates, no warden frame
    psx_svector aim;      // mode 0 angles, mode 1 the point faced away from, mode 2 -direction
    psx_svector position; // in the warden frame (view space with flag bit 0)
    psx_svector placed;   // in the effect frame, written by the drawing; the camera follows it
    psx_svector extra;    // extra angles
    int16_t scale;        // 4096 = 1
    int16_t aim_mode;     // 0, 1, 2
    int16_t fade;         // 0 own colours, 4096 white
    int16_t weapon_bone;  // where trails and sparks start
    psx_matrix frame;     // the effect frame into the warden's own
    int32_t pose;         // animation frame
    int32_t model;        // 0-12
};

struct wardens_state {
    render_object *set;
    battle_model *models[WARDENS_MODELS];
    uint16_t mask, group_mask, partner_mask;
    uint8_t partner[10];    // a partner enemy's target
    uint8_t saved_draw[10]; // the enemies' draw bytes at begin
    psx_svector yaw;
    psx_matrix place;      // the placement
    psx_matrix view_place; // camera x placement, remade by the timeline every call
    warden_record records[2];
    int32_t toggle;
    int32_t hit_cursor;  // next entry of the damage list
    int32_t floor_layer; // the grabbed floor, -1 none
    int16_t lift[10];    // each actor's lift task slot, -1 none
};
extern wardens_state wardens;

// Rows of the file set.
enum : int32_t {
    WARDENS_ROW_BEAM = 0,
    WARDENS_ROW_CIRCLE = 1,
    WARDENS_ROW_CYLINDER = 2,
    WARDENS_ROW_EXPLOSION = 3,
    WARDENS_ROW_HIT1 = 4,
    WARDENS_ROW_HIT2 = 5,
    WARDENS_ROW_HIT3 = 6,
    WARDENS_ROW_ICE_A = 7,
    WARDENS_ROW_ICE_B = 8,
    WARDENS_ROW_METEOR = 9,
    WARDENS_ROW_RING = 10,
    WARDENS_ROW_HALO = 11,
    WARDENS_ROW_SPHERE_1 = 12,
    WARDENS_ROW_SPHERE_3 = 14,
    WARDENS_ROW_TUBE = 15,
    WARDENS_ROW_BOMB = 16,
    WARDENS_ROW_HIT_SPARK = 17,
    WARDENS_ROW_BACKDROP = 18,
};

// The ease of every part of the module (the camera player's curve).
int32_t fx_wardens_ease(int32_t t, int32_t k);
// Bone j of the extra-model actor in the effect frame.
psx_svector fx_wardens_bone_point(int32_t bone);
// A model row (or the record's model for row -1) drawn through the matrix.
void fx_wardens_draw(effect_model_draw &record, int32_t row, const psx_matrix &m);
// The point moved by the velocity, then each velocity term scaled by keep >> shift.
void fx_wardens_drift(psx_svector &point, int16_t *velocity, int32_t keep, int32_t shift);
// A float's bits, as the draw overrides take them.
uint32_t fx_wardens_bits(float f);

// The pit and the lifted targets (wardens_pit.cpp).
void fx_wardens_floor(int32_t slot);
void fx_wardens_debris_spawner(int32_t slot);
void fx_wardens_pillar(int32_t slot);
void fx_wardens_start_lift(int16_t actor, int16_t arg);
int32_t fx_wardens_floor_depth(int32_t radius);
void fx_wardens_reset_pit(void);

// What every warden shares (wardens_machinery.cpp).
void fx_wardens_start_warden(warden_record *record, void (*task)(int32_t), int32_t k);
void fx_wardens_draw_warden(warden_record *record);
void fx_wardens_start_trail(warden_record *record, int32_t life, int32_t blade);
void fx_wardens_hit_sparks(const warden_record *record);
void fx_wardens_hit_group(void);
psx_svector fx_wardens_joint_point(int32_t actor, int32_t joint);
// A sprite that flies from its point: the task words of the sparks.
struct wardens_mover {
    psx_svector position;
    int16_t velocity[3];
};
// The running spark task: the row's picture of its frame at its point, then (unpaused) the
// next picture, the point drifting with keep / 4096 of its speed kept; the task ends after
// the table's last picture, at once without a table.
void fx_wardens_spark(effect_sprite_draw &record, int32_t row, int32_t scale, int32_t keep);
// Screen-aligned matrix of diagonal s at the effect-frame point, pushed along the view
// ray; made current.
psx_matrix fx_wardens_point_matrix(const psx_svector &p, int32_t s, int32_t push);
void fx_wardens_flash(int32_t slot);
// The bursts of each warden's strike: hits callers of wardens 1, 2, 8, 11 and per-target
// callbacks of 4, 5, 6, 10, 12, 13.
void fx_wardens_strike_bursts(int32_t k);
// Blades by number (the trails' table).
enum : int32_t {
    WARDENS_BLADE_1,
    WARDENS_BLADE_2A,
    WARDENS_BLADE_2B,
    WARDENS_BLADE_3A,
    WARDENS_BLADE_3B,
    WARDENS_BLADE_4,
    WARDENS_BLADE_5,
    WARDENS_BLADE_6,
    WARDENS_BLADE_7A,
    WARDENS_BLADE_7B,
    WARDENS_BLADE_8A,
    WARDENS_BLADE_8B,
    WARDENS_BLADE_9A,
    WARDENS_BLADE_9B,
    WARDENS_BLADE_10A,
    WARDENS_BLADE_10B,
    WARDENS_BLADE_11,
    WARDENS_BLADE_12,
    WARDENS_BLADE_13,
    WARDENS_BLADES
};

// The thirteen attacks (wardens_thirteen.cpp): the task of warden k at index k - 1.
extern void (*const WARDENS_KNIGHTS[WARDENS_MODELS])(int32_t);

// The backgrounds and the shatter (wardens_backdrop.cpp).
void fx_wardens_tunnels_a(int32_t slot);
void fx_wardens_tunnels_b(int32_t slot);
void fx_wardens_tunnel_c(int32_t slot);
void fx_wardens_backdrop(int32_t slot);
void fx_wardens_spheres_a(int32_t slot);
void fx_wardens_spheres_b(int32_t slot);
void fx_wardens_streaks_out_start(int32_t slot);
void fx_wardens_shatter(int32_t slot);
// Tunnels, spheres and counters back to their start (they turn as they play).
void fx_wardens_reset_backdrop(void);
// Delay of a shard of centre height y.
int32_t fx_wardens_shard_delay(int32_t y);
