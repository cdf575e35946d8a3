// The field's message windows, as far as the interpreter needs them so far: the text
// part of the map's event section and the closing of every window.
#include "field/event.h"

namespace {

const uint8_t *g_text_part;
int32_t g_close_count;

} // namespace

void msgwin_reset(const uint8_t *text_part) {
    g_text_part = text_part;
}

void msgwin_close_all(void) {
    g_close_count++;
}

const uint8_t *msgwin_text_part(void) {
    return g_text_part;
}

int32_t msgwin_close_count(void) {
    return g_close_count;
}
