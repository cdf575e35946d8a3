// The actor motion opcodes: walking, jumping, ladders, facing, offsets and positions.
#include "field/event.h"

void event_install_motion_ops(event_handler *table) {}
