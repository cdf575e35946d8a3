// The map information (section 7), gateways, trigger lines, doors and talking.
#include "field/field_parts.h"

#include "bytes/bytes.h"
#include "field/field_file.h"

int16_t map_info_camera_height(void) {
    byte_reader info(get_field_section(FIELD_SECTION_INFO),
                     get_field_section_size(FIELD_SECTION_INFO));
    return info.i16_at(10);
}

void check_trigger_lines(int32_t actor) {}

void field_talk_check(void) {}

void clear_trigger_touchable(void) {}

void init_door_bits(void) {}

int32_t track_trigger_lines(field_actor_state *actor, const psx_vector *new_point) {
    return 0;
}

void check_gateways(field_actor_state *actor, const psx_vector *new_point) {}

void check_map_triggers(field_actor_state *actor, const psx_vector *new_point) {}
