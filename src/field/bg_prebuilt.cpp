// Section 8 (the loose ".fda" in development): the built layers and pages stored whole.
#include "field/bg_build.h"

#include "field/field_file.h"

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

int load_prebuilt_background_from(const uint8_t *data, uint32_t size) {
    return 0;
}

int write_prebuilt_background_to(std::vector<uint8_t> *out) {
    return 0;
}

int write_prebuilt_background(void) {
    return 0;
}
