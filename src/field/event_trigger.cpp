// The trigger-line opcodes.
#include "field/event.h"

void event_install_trigger_ops(event_handler *table) {}
