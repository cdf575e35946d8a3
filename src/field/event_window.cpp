#include "field/event.h"

void event_install_window_ops(event_handler *table) {}
