#include "field/event.h"

void event_install_flow_ops(event_handler *table) {}
