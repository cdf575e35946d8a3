// The demonstration's start state: the save slot that game start-up reads from the
// field archive before play begins.
#include "field/field_module.h"

#include <cstring>

#include "bytes/bytes.h"
#include "file/lgp.h"
#include "graphics/dx_dbg.h"
#include "main/hub.h"
#include "menu/game_state.h"
#include "wm/wm.h"

namespace {

constexpr int FIELD_DATA_SLOT = 1;
constexpr uint32_t SAVE_SLOT_SIZE = 4 + GAME_STATE_SIZE;
constexpr uint16_t DEMO_MAP = 458;

} // namespace

int load_demo_save(void) {
    uint32_t offset = lgp_find("kv3demo.sav", FIELD_DATA_SLOT);
    if (!offset) return 0;
    // A slot of another size is not one of ours: taking part of it would leave the game
    // state half overwritten.
    uint32_t size = lgp_entry_size(offset, FIELD_DATA_SLOT);
    if (size != SAVE_SLOT_SIZE) {
        debug_printf("kv3demo.sav refused: %u bytes, not %u\n", size, SAVE_SLOT_SIZE);
        return 0;
    }
    static uint8_t slot[SAVE_SLOT_SIZE];
    if (!lgp_read(offset, FIELD_DATA_SLOT, slot, SAVE_SLOT_SIZE)) {
        debug_printf("kv3demo.sav could not be read\n");
        return 0;
    }
    byte_reader entry(slot, SAVE_SLOT_SIZE);
    save_crc = entry.u32();
    memcpy(game_state, slot + 4, GAME_STATE_SIZE);

    wm_entry_word = gs_get_u32(GS_LOC_MODULE_WORD);
    main_state = MAIN_STATE_FIELD;
    current_map_id = DEMO_MAP;
    field_request.prev_map = gs_get_u16(GS_LOC_MAP_ID);
    field_request.dest_x = 121;
    field_request.dest_y = -611;
    field_request.dest_triangle = 121;
    field_request.dest_direction = 128;
    field_random_index = gs_get_u8(GS_LOC_RANDOM_INDEX);
    field_random_offset = gs_get_u8(GS_LOC_RANDOM_OFFSET);
    return 1;
}
