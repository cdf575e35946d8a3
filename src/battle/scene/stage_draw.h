// The battle view and the stage: the scene's ten fixed frames (the world frame, a second
// fixed frame and the stage's moving segments), the frames' composition, the stage drawn
// by its kind with its moving parts, the view built from the live camera, and the hit
// joints' screen positions.
#pragma once

#include <cstdint>

#include "battle/fx/fx_world.h" // stage_fade_level, stage_colour, stage_hide_flags
#include "battle/scene/actor.h"
#include "graphics/matrix.h"

constexpr int32_t SCENE_FRAMES = 10;

extern actor_coord scene_frames[SCENE_FRAMES];
extern actor_coord battle_view_frame;
extern psx_matrix battle_camera_matrix;

extern int16_t stage_bob[2];
// Each actor's place on the screen, where the battle menu aims and the sounds pan from.
extern int16_t actor_screen_pos[12][2];
// The stage-drawing switch: 1 draws the stage parts (the battle's debug key "b" toggles it);
// the frames move either way.
extern uint32_t stage_draw_switch;

// What the drawing needs of the stage: its kind (first byte of its header record), its
// part count and the header's second byte.
struct stage_shape {
    int32_t kind;
    int32_t part_count;
    int32_t header_b;
};
// Draws one stage part (1 up to the part count) with the colour word; the scene hands it
// the stage model's part drawing.
using stage_part_routine = void (*)(int32_t part, uint32_t colour);
void set_stage_part_routine(stage_part_routine routine);

// The view set-up of a first battle for a stage of `kind`.
void set_up_battle_view_frames(int32_t kind);
// A frame's matrix from its parent's and its own angles (Y, X, Z) and translation; it
// becomes the current console-style transform.
void compose_frame(actor_coord *frame);
// One frame of the stage; paused: the frames keep their places but are drawn.
void draw_stage(const stage_shape *stage, int32_t paused);
// The camera matrix from the live eye and focus, and the view frame over it.
void build_battle_view(void);

// The screen point of p through a screen matrix (world to pixels with w): (-1, -1) when
// the point lies behind the eye. 1 when in front.
int32_t screen_point_of(const float_matrix *screen, const float_vector3 *p, int16_t out[2]);
