// The party and character opcodes.
#include "field/event.h"

void event_install_party_ops(event_handler *table) {}
