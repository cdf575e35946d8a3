// The scene's model adapter. The battle's model files are not read yet: every load gives
// null, so the scene runs with empty model slots and draws only what needs no model.
#include "battle/scene/scene_models.h"

#include <cstdio>

#include "main/initpath.h"

const char *scene_battle_data_dir(void) {
    static char folder[256];
    const char *data = get_data_path();
    snprintf(folder, sizeof folder, "%sBATTLE", data ? data : "");
    return folder;
}

rsd_resource *scene_load_shadow(int32_t) {
    return nullptr;
}

rsd_resource *scene_load_mark(void) {
    return nullptr;
}

void scene_free_rsd(rsd_resource **model) {
    if (model) *model = nullptr;
}

stage_model *scene_load_stage(int32_t) {
    return nullptr;
}

void scene_free_stage(stage_model **stage) {
    if (stage) *stage = nullptr;
}

int32_t scene_stage_shape(const stage_model *, stage_shape *) {
    return 0;
}

battle_model *scene_load_enemy_model(int32_t) {
    return nullptr;
}

battle_model *scene_load_party_model(const char *, int32_t) {
    return nullptr;
}

void scene_free_model(battle_model **model) {
    if (model) *model = nullptr;
}

const uint8_t *scene_model_header(const battle_model *, size_t *size) {
    if (size) *size = 0;
    return nullptr;
}
