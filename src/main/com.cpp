// COM start and stop: nothing to start on this host, only the balance to keep.
#include "main/com.h"

static int32_t g_com_starts;

uint32_t com_initialize(void) {
    g_com_starts++;
    return 0;
}

void com_uninitialize(void) {
    g_com_starts--;
}

// The start balance; the host has nothing to start, so only the start-up and shutdown
// checks look at it.
int32_t com_initialized(void) {
    return g_com_starts;
}
