// The field models built from the map's model list (section 2), and their placement on
// their actors every frame. Models are not built yet; the list's count is checked.
#include "field/field_parts.h"

#include <cstdio>

#include "bytes/bytes.h"
#include "field/field_file.h"
#include "graphics/dx_dbg.h"

namespace {

char g_model_base_path[FIELD_DATA_PATH_SIZE];

} // namespace

void set_model_base_path(const char *folder) {
    snprintf(g_model_base_path, sizeof g_model_base_path, "%s", folder ? folder : "");
}

const char *model_base_path(void) {
    return g_model_base_path;
}

// Actor k draws model k, so a list of more models than actors cannot be built.
int create_field_models(render_setup *setup, app_record *app) {
    const uint8_t *list = get_field_section(FIELD_SECTION_MODELS);
    if (!list) return 0;
    byte_reader reader(list, get_field_section_size(FIELD_SECTION_MODELS));
    reader.skip(2);
    uint16_t count = reader.u16();
    if (!reader.ok()) {
        debug_printf("Model list refused: no header\n");
        return 0;
    }
    if (count > FIELD_ACTOR_COUNT) {
        debug_printf("Model list refused: %u models\n", unsigned(count));
        return 0;
    }
    return 1;
}

void free_field_models(void) {}

void place_field_models(app_record *app) {}

int32_t field_model_anim_count(int32_t model_number) {
    return 0;
}
