// Loading a map's event section from its field file. Kept apart from the interpreter so
// that code using the interpreter alone links without the field file's loader.
#include "field/event.h"

#include <cstring>

#include "dbg/dbg.h"
#include "field/field_file.h"

namespace {

// The loaded event file's path without its extension.
char g_event_name[256];

} // namespace

int load_event_file(const char *path) {
    data_file_reading reading(path);
    if (!path) return 0;
    if (!load_field_file(path)) return 0;
    if (!event_take_section(get_field_section(FIELD_SECTION_EVENT),
                            get_field_section_size(FIELD_SECTION_EVENT)))
        return 0;
    size_t length = strlen(path);
    length = length > 4 ? length - 4 : 0;
    if (length >= sizeof g_event_name) length = sizeof g_event_name - 1;
    memcpy(g_event_name, path, length);
    g_event_name[length] = 0;
    return 1;
}

const char *event_file_name(void) {
    return g_event_name;
}
