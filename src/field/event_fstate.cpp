#include "field/event.h"

void event_install_fstate_ops(event_handler *table) {}
