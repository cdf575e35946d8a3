// The map information (section 7): gateways, trigger lines, doors and talking.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "graphics/psx.h"

// The map information's header word at offset 10 (the camera height); 0 without one.
int16_t map_info_camera_height(void);
void check_trigger_lines(int32_t actor);
void field_talk_check(void);
void clear_trigger_touchable(void);
void init_door_bits(void);


// Checks the player's step to new_point against the map's trigger lines, gateways and
// door triggers. track_trigger_lines returns 1 when a line of kind 1 is near.
int32_t track_trigger_lines(field_actor_state *actor, const psx_vector *new_point);
void check_gateways(field_actor_state *actor, const psx_vector *new_point);
void check_map_triggers(field_actor_state *actor, const psx_vector *new_point);
