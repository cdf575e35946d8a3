// Field files made of any bytes: the container is checked and its event section taken as
// the map's scripts; a section that passes starts afresh (reset, start-up scripts) and
// runs a few frames, with the player's pad pressing everything now and then.
#include <cstddef>
#include <cstdint>

#include "field/event.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "menu/game_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int ready = (event_opcode_table_init(), 1);
    (void)ready;
    if (size > (1u << 20)) return 0;
    game_state_clear();
    field_request = {};
    event_vars.entered_by_module = 1;
    field_has_started = 0;
    if (field_file_adopt(data, uint32_t(size)) &&
        event_take_section(get_field_section(FIELD_SECTION_EVENT),
                           get_field_section_size(FIELD_SECTION_EVENT))) {
        event_init(field_actors);
        for (int frame = 0; frame < 12; frame++) {
            uint32_t buttons = frame % 3 == 1 ? 0xFFFFu : 0u;
            field_request.pad_field[PAD_HELD] = field_request.pad_window[PAD_HELD] = buttons;
            field_request.pad_field[PAD_PRESSED] = field_request.pad_window[PAD_PRESSED] = buttons;
            // A request an opcode made is served, as the module that does the work would.
            if (field_request.reason && frame % 4 == 3) field_request.status = REQUEST_DONE;
            event_frame();
        }
    }
    event_clear_section();
    free_field_file();
    return 0;
}
