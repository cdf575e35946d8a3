// The background layer and palette opcodes.
#include "field/event.h"

void event_install_layer_ops(event_handler *table) {}
