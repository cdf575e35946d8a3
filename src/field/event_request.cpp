#include "field/event.h"

void event_install_request_ops(event_handler *table) {}
