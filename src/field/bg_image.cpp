// Section 3: the palette block and up to two image blocks in the console's video-memory
// layout, and the palette block written as its own file.
#include "field/bg_build.h"

#include "field/bg_colour.h"
#include "field/field_file.h"

bg_image_state bg_image;

int parse_bg_image_from(const uint8_t *section, uint32_t size) {
    return parse_bg_palette_from(section, size);
}

int parse_bg_image(void) {
    return get_field_section(FIELD_SECTION_IMAGE) != nullptr;
}

int parse_bg_image_tim(const uint8_t *buffer, uint32_t size) {
    return 0;
}

int write_fpl_to(std::vector<uint8_t> *out) {
    return 0;
}

int write_fpl(void) {
    return 0;
}

std::string bg_map_file_path(const char *extension) {
    return {};
}
