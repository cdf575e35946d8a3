// Stand-ins for the interpreter's own routines, used only while the program links
// without them; the interpreter's definitions replace them.
#include "field/event.h"

__attribute__((weak)) uint32_t get_event_block_offset(int32_t block) {
    if (block < 0 || block >= event_file.block_count) return 0;
    return event_section_u16(event_file.block_table + 4 * uint32_t(block)) |
           uint32_t(event_section_u16(event_file.block_table + 4 * uint32_t(block) + 2)) << 16;
}

__attribute__((weak)) void msgwin_close_all(void) {}
