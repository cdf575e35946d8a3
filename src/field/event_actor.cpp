// The actor opcodes: binding entities to actors and their models, visibility, animations
// and radii.
#include "field/event.h"

void event_install_actor_ops(event_handler *table) {}
