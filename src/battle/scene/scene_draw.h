// A battle frame's 3-D scene: the stage, the actors' draw-entry passes and their first
// draw pass; and the module's draw passes after the logic with the view set up for them.
#pragma once

#include <cstdint>

struct app_record;

// The battle frame's scene: the stage and, by scene state, the actors posed and drawn.
void draw_battle_scene(void);
// Before the logic step: the console-style layer on (off for the skipped step of a
// catch-up frame), the camera-space view and the battle's projection distance.
void begin_battle_scene_frame(int32_t drawing_on, app_record *app);
// After the logic step: the semi-transparent actors and the extra model.
void draw_battle_passes(app_record *app);
