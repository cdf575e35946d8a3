// The camera scroll opcodes.
#include "field/event.h"

void event_install_scroll_ops(event_handler *table) {}
