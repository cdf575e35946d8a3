// The demonstration's start state: the save slot that game start-up reads from the
// field archive before play begins.
#include "field/field.h"
#include "field/field_standin.h"

#include <cstring>

#include "bytes/bytes.h"
#include "file/lgp.h"
#include "main/hub.h"
#include "main/standin_trace.h"
#include "menu/game_state.h"
#include "wm/wm.h"

static const int FIELD_DATA_SLOT = 1;
static const int32_t SAVE_SLOT_SIZE = 4 + GAME_STATE_SIZE;

int load_demo_save(void) {
    standin_trace("load_demo_save");
    uint32_t offset = lgp_find("kv3demo.sav", FIELD_DATA_SLOT);
    if (!offset) return 0;
    uint32_t size = lgp_entry_size(offset, FIELD_DATA_SLOT);
    uint8_t slot[SAVE_SLOT_SIZE];
    uint32_t taken = size < uint32_t(SAVE_SLOT_SIZE) ? size : uint32_t(SAVE_SLOT_SIZE);
    if (taken == 0 || !lgp_read(offset, FIELD_DATA_SLOT, slot, taken)) return 0;
    // A short entry replaces only the bytes it has.
    byte_reader entry(slot, taken);
    if (taken >= 4) save_crc = entry.u32_at(0);
    if (taken > 4) memcpy(game_state, slot + 4, taken - 4);

    wm_entry_word = gs_get_u32(GS_LOC_MODULE_WORD);
    main_state = MAIN_STATE_FIELD;
    current_map_id = 458;
    field_request.prev_map = gs_get_u16(GS_LOC_MAP_ID);
    field_request.dest_x = 121;
    field_request.dest_y = -611;
    field_request.dest_triangle = 121;
    field_request.dest_direction = 128;
    field_random_index = gs_get_u8(GS_LOC_RANDOM_INDEX);
    field_random_offset = gs_get_u8(GS_LOC_RANDOM_OFFSET);
    return 1;
}
