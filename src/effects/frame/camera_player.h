// The camera-script player of the larger effect modules: a task that reads a script of
// 16-bit words, moves two channels (the eye and the focus) frame by frame in the frame of
// an effect matrix or fastened to an actor's joint, and writes both into the live battle
// camera. One engine serves every module; a module keeps its own player record (channels,
// script variables) and names the form its scripts are written for.
//
// A script word: opcode = word & 0xFF3F (bit 6 picks the eye, else the focus; bit 7 is not
// read); an opcode above the form's last ends the script (so does any word with a high
// byte). Count operands of 0 or more stand as they are; -k reads script variable k.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

// What an opcode does; each form numbers them its own way.
enum camera_op : uint8_t {
    CAM_WAIT,       // n
    CAM_SET,        // x y z
    CAM_LINEAR,     // n x y z
    CAM_ARC,        // n x y z: a sweep around the other channel
    CAM_ACCEL,      // n x y z
    CAM_EASE,       // n [e] x y z
    CAM_ATTACH,     // actor joint
    CAM_DETACH,     //
    CAM_PROJECTION, // h
    CAM_RELEASE,    // n: the channel leaves its half of the camera alone
    CAM_BEND,       // n e b x y z: an eased move bent sideways
    CAM_BEND_LATE,  // n e b x y z: the same, the bend eased the other way
};

enum camera_ease_form : uint8_t {
    // High byte of the magnitude = quarter-sine passes (a negative word eases in), blended
    // with the straight line by (low byte + 1) / 256.
    CAMERA_EASE_BLEND,
    // High byte taken with its sign, weight = the low byte as stored.
    CAMERA_EASE_BLEND_AS_STORED,
    // The word is the number of passes, no blend.
    CAMERA_EASE_PASSES,
    // No ease word in the script: two passes.
    CAMERA_EASE_FIXED,
};

enum camera_pause_form : uint8_t {
    CAMERA_PAUSED_WRITES,  // the camera is written from the still channels
    CAMERA_PAUSED_SILENT,  // nothing is read, moved or written
    CAMERA_PAUSED_NOTHING, // the run returns before anything, the finish test included
};

enum camera_arc_form : uint8_t {
    CAMERA_ARC_OTHER_COUNT, // the other channel's end point by its own count
    CAMERA_ARC_OWN_COUNT,   // by the sweeping channel's count
};

enum camera_attach_form : uint8_t {
    // The point is an offset turned by the matrix's rotation and added to the joint's
    // battle position.
    CAMERA_ATTACH_OFFSET,
    // Attach and detach convert the point to and from an offset from the joint in the
    // effect frame, so the camera does not jump; output = matrix x (joint + point).
    CAMERA_ATTACH_JOINT_RELATIVE,
    // As joint-relative, but detach leaves the point as the offset it is.
    CAMERA_ATTACH_CONVERT_ON_ATTACH,
};

enum camera_pool : uint8_t { CAMERA_IN_EFFECT_POOL, CAMERA_IN_SEQUENCE_POOL };

// The common opcode numbering (ten opcodes); the forms of eight and nine number them the
// same up to CAM_DETACH and release with opcode 8.
extern const camera_op CAMERA_OPS_TEN[10];
extern const camera_op CAMERA_OPS_NINE[9];

// Where a form differs; the defaults are the common summon form.
struct camera_script_form {
    const camera_op *ops = CAMERA_OPS_TEN; // meaning of opcodes 0 .. op_count - 1
    int16_t op_count = 10;
    camera_ease_form ease = CAMERA_EASE_BLEND;
    camera_pause_form paused = CAMERA_PAUSED_WRITES;
    camera_arc_form arc = CAMERA_ARC_OTHER_COUNT;
    camera_attach_form attach = CAMERA_ATTACH_OFFSET;
    uint8_t zero_is_default = 1; // attach actor word 0 = the task's default actor
    camera_pool pool = CAMERA_IN_EFFECT_POOL;
    // The attach point in the effect frame of a converting form; null: the joint's (or
    // the actor's) battle position taken into the effect frame (joint_in_effect_frame).
    // Only a module's own form sets it.
    void (*attach_point)(int16_t actor, int16_t joint, const psx_matrix *matrix,
                         psx_svector *out) = nullptr;
};

// The forms of the modules.
extern const camera_script_form CAMERA_FORM_LIMIT;        // BRANDUL
extern const camera_script_form CAMERA_FORM_LIMIT_EVA;    // EVA
extern const camera_script_form CAMERA_FORM_LIMIT_GORATH; // gorath
// OXU, GRELDON, GRELDON2, VORNE, SOLKA, GORVEN, selm
extern const camera_script_form CAMERA_FORM_SUMMON;
extern const camera_script_form CAMERA_FORM_SUMMON_HARDEATH;
extern const camera_script_form CAMERA_FORM_SUMMON_PELO;
extern const camera_script_form CAMERA_FORM_SUMMON_MORV1;
extern const camera_script_form CAMERA_FORM_SUMMON_FIXED8;  // VELUN2, BRISTAM
extern const camera_script_form CAMERA_FORM_SUMMON_PASSES8; // morv2, wirbo
extern const camera_script_form CAMERA_FORM_SUMMON_FIXED7;  // VELUN
extern const camera_script_form CAMERA_FORM_SUMMON_KESP;
extern const camera_script_form CAMERA_FORM_SUMMON_GRELDON3;
// WARDENS' numbering; its module's form adds its own attach point.
extern const camera_op CAMERA_OPS_WARDENS[12];
// The enemy attacks' joint-relative and offset forms.
extern const camera_script_form CAMERA_FORM_ENEMY_JOINT;
extern const camera_script_form CAMERA_FORM_ENEMY_OFFSET;

struct camera_channel {
    int16_t op;    // the last opcode read; selects the motion and the release test
    int16_t count; // frames left before the channel's next word
    int32_t t;     // eased move: 0-4096; arc: the distance to the other channel
    int32_t rate;  // its step per frame
    int16_t actor; // -1 free
    int16_t joint; // -1 the actor's base position
    psx_svector position;
    psx_svector start;    // eased: start point; arc: guide point; accelerated: acceleration
    psx_svector velocity; // linear, arc: step; accelerated: velocity; eased: whole offset
    int16_t ease;
    int16_t bend;
};

// One module's player: its channels and script variables (numbered from 1) outlive the
// task; a new run resets only the counts and the attachments.
struct camera_script_player {
    const camera_script_form *form;
    camera_channel eye, focus;
    int16_t *variables;
    int32_t variable_count;
    // Asked before anything else on every run: 1 ends the task without a write.
    int32_t (*finished)(void);
};

// The live battle camera as the players write it: the eye and focus points (each with its
// pad word) and the battle's projection distance. The battle scene points these at its own
// camera at start-up; a write before that is refused with a debug line.
struct camera_script_camera {
    psx_svector *eye;
    psx_svector *focus;
    int16_t *projection_distance;
};
extern camera_script_camera camera_script_out;

// Adds the player task to the form's pool and gives it the script (words of it; a script
// that runs out without an end word ends there), the effect matrix (null: positions go to
// the camera untransformed; it must outlive the task) and the default actor. The slot, or
// -1 when the pool is full (nothing is written).
int16_t start_camera_script(camera_script_player *player, const int16_t *script, size_t words,
                            const psx_matrix *matrix, int16_t default_actor);
// The task routines of the two pools.
void play_camera_script(int32_t slot);
void play_camera_script_in_sequence(int32_t slot);

// The next word as a count (a negative word names a variable); the cursor moves on.
int16_t read_script_word(const int16_t **cursor, const camera_script_player *player);
// The eased parameter of t (0-4096) for ease word w in the given form.
int32_t ease_curve(int32_t t, int32_t w, camera_ease_form form);
// The joint's battle position (the actor's for joint -1) in the matrix's frame.
psx_svector *joint_in_effect_frame(int16_t actor, int16_t joint, const psx_matrix *matrix,
                                   psx_svector *out);
