// The interpreter's state records and the opcode table. Every slot starts as the stop
// handler; each opcode group installs its own handlers over it.
#include "field/event.h"

// Holds the records the opcode handlers share and reads the loaded script section through
// bounds-checked accessors, where a missing section or an offset past the end yields 0.
// event_opcode_table_init has to run before anything dispatches through the table.
event_section event_file;
event_entity event_entities;
event_actor_tables event_actors;
event_globals event_vars;
event_handler event_opcode_table[256];

uint8_t event_section_byte(uint32_t offset) {
    if (!event_file.data || offset >= event_file.size) return 0;
    return event_file.data[offset];
}

uint16_t event_section_u16(uint32_t offset) {
    // Low byte first: bytes 34 12 give 0x1234. On the section's last byte the high half reads as
    // 0.
    return uint16_t(event_section_byte(offset) | event_section_byte(offset + 1) << 8);
}

int event_op_stop(void) {
    // Returns 1 without advancing, so the entity stays on this opcode.
    return 1;
}

void event_opcode_table_init(void) {
    // The fill has to come first; run later, it would wipe out the installed handlers.
    for (event_handler &slot : event_opcode_table)
        slot = event_op_stop;
    event_install_flow_ops(event_opcode_table);
    event_install_variable_ops(event_opcode_table);
    event_install_request_ops(event_opcode_table);
    event_install_sound_ops(event_opcode_table);
    event_install_actor_ops(event_opcode_table);
    event_install_motion_ops(event_opcode_table);
    event_install_party_ops(event_opcode_table);
    event_install_trigger_ops(event_opcode_table);
    event_install_scroll_ops(event_opcode_table);
    event_install_layer_ops(event_opcode_table);
    event_install_window_ops(event_opcode_table);
    event_install_fstate_ops(event_opcode_table);
    event_install_items_ops(event_opcode_table);
}
