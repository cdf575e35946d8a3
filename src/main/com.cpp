// COM start and stop: nothing to start on this host.
#include "main/com.h"

#include "main/standin_trace.h"

uint32_t com_initialize(void) {
    standin_trace("com_initialize");
    return 0;
}

void com_uninitialize(void) {
    standin_trace("com_uninitialize");
}
