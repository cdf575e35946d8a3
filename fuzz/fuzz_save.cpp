// Save files of any bytes: the reader refuses what is not a save file, and the load
// screen's slot checks, slot loads and preview boxes take every slot of what it accepts;
// the dump tool agrees with the reader on what a save file is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "menu/game_state.h"
#include "menu/save_file.h"
#include "menu/screens/save_slots.h"
#include "save_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > size_t(SAVE_FILE_SIZE) + 16) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    std::string text, error;
    const int dumped = save_file_dump(bytes, &text, &error);

    save_buffer_free();
    if (save_buffer_alloc() != 0) return 0;
    uint8_t position = 0;
    uint16_t mask = 0;
    const int read = save_file_parse(bytes.data(), int32_t(size), &position, &mask, slot_buffer) !=
                     SAVE_PARSE_REFUSED;
    if (read != dumped) abort();
    if (read) {
        used_slot_mask = mask;
        int32_t top = 0, row = 0;
        save_position_rows(position, &top, &row);
        if (top + row >= SAVE_SLOT_COUNT) abort();
        for (int32_t slot = 0; slot < SAVE_SLOT_COUNT; slot++) {
            save_slot_preview_copy(slot);
            save_draw_slot_preview(slot, 51);
            if ((mask >> slot & 1) && save_slot_check(slot)) save_slot_to_state(slot);
        }
    }
    save_buffer_free();
    return 0;
}
