#include "field/event.h"

void event_install_variable_ops(event_handler *table) {}
