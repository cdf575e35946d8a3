// Actor movement on the walkmesh, the player's walk by the pad and the encounter roll.
// Nothing moves yet: the actors stay where the scripts put them.
#include "field/field_parts.h"

int32_t field_slide_flag;

void move_entities(uint16_t pad_word) {}

void place_player_on_walkmesh(void) {}

void point_walkmesh_tables(void) {}

int32_t walk_toward_target(field_actor_state *actor, int32_t stop_distance) {
    return 0;
}
