// The background layers: read prebuilt from section 8 or built from the image and the
// tile map.
#include "field/field_parts.h"

#include "field/field_file.h"

void bg_free_layers(void) {}

int parse_bg_image(void) {
    return get_field_section(FIELD_SECTION_IMAGE) != nullptr;
}

// Section 8 holds the layers ready-made. An empty one cannot be read, and then the
// layers must be built.
int load_prebuilt_background(void) {
    if (!get_field_section(FIELD_SECTION_PREBUILT)) return 0;
    if (get_field_section_size(FIELD_SECTION_PREBUILT) == 0) {
        bg_prebuilt = 0;
        return 0;
    }
    bg_prebuilt = 1;
    return 1;
}

// Prebuilt layers are ready. Building them from the tile map comes with the builder;
// until then no back or cover tiles exist, which is a failed build.
int build_background(void) {
    return bg_prebuilt ? 1 : 0;
}
