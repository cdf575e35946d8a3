// The field party kept in the saved game state (script bank 2 bytes 9-11) beside the
// menu's party slots.
#include "field/field_module.h"

#include <cstring>

#include "menu/game_state.h"

void merge_party_into_field_party(void) {
    uint8_t *field_party = game_state + GS_FIELD_PARTY;
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        uint8_t id = party_slot_id(slot);
        if (id == 255 || memchr(field_party, id, 3)) continue;
        uint8_t *free_slot = static_cast<uint8_t *>(memchr(field_party, 255, 3));
        if (free_slot) *free_slot = id;
    }
}
