// The field's model list. Only the source is taken so far: the section, or the loose
// file's bytes, kept until the list is freed.
#include "field/model_list.h"

#include "field/field_file.h"
#include "file/file.h"
#include "mem/mem.h"

static const char SRC[] = "src/field/model_list";

namespace {

const uint8_t *g_section;
uint32_t g_section_size;
uint8_t *g_loose; // owned: the loose file's bytes
int32_t g_loose_size;

} // namespace

int load_model_list(const char *path) {
    if (!path) return 0;
    free_model_list();
    g_section = get_field_section(FIELD_SECTION_MODELS);
    g_section_size = get_field_section_size(FIELD_SECTION_MODELS);
    return g_section != nullptr;
}

int load_model_list_file(const char *path) {
    if (!path) return 0;
    free_model_list();
    int32_t size = 0;
    g_loose = static_cast<uint8_t *>(file_load(&size, path));
    g_loose_size = g_loose ? size : 0;
    return g_loose != nullptr;
}

void free_model_list(void) {
    if (g_loose) mem_free(g_loose, SRC, __LINE__);
    g_loose = nullptr;
    g_loose_size = 0;
    g_section = nullptr;
    g_section_size = 0;
}
