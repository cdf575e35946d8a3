#include "field/event.h"

void event_install_sound_ops(event_handler *table) {}
