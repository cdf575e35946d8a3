// The scene's models from the battle's model files: the shadow and mark models, the
// stage of the scene and the actors' models, each through its loader's preset.
#include "battle/scene/scene_models.h"

#include <cstdio>

#include "battle/init/battle_records.h"
#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle/models/stage_model.h"
#include "battle/scene/stage_draw.h"
#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "main/initpath.h"
#include "menu/party.h"
#include "polygon/rsd.h"

const char *scene_battle_data_dir(void) {
    // An unset or empty data folder falls back to the battle path, then to "", so callers never
    // get null.
    if (battle_data_dir() && *battle_data_dir()) return battle_data_dir();
    const char *battle = get_battle_path();
    return battle ? battle : "";
}

namespace {

constexpr size_t WEAPON_MODEL_BYTE = 1041;
// Stops the build if the record shrinks so far that the raw byte read below would leave it.
static_assert(WEAPON_MODEL_BYTE < sizeof(party_runtime_record));

} // namespace

uint8_t party_weapon_byte(int32_t slot) {
    // Slots outside 0-2 and slots whose character id is 0xFF give 0, which callers cannot tell
    // from a stored 0.
    if (slot < 0 || slot >= 3 || combatant_views[slot].character_id == 0xFF) return 0;
    return reinterpret_cast<const uint8_t *>(&party_runtime[slot])[WEAPON_MODEL_BYTE];
}

rsd_resource *scene_load_shadow(int32_t variant) {
    return load_shadow_model(variant);
}

rsd_resource *scene_load_mark(void) {
    return load_battle_data_model(0, 6, "MARK.DAT", nullptr);
}

void scene_free_rsd(rsd_resource **model) {
    // Takes the pointer's address, so unlike the stage and model versions nothing is cleared here.
    if (model && *model) rsd_release(model, app_get());
}

stage_model *scene_load_stage(int32_t stage_id) {
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    setup.flags |= 0x2000000u;
    apply_model_preset(0, MODEL_PRESET_STAGE, &opts, &setup);
    char name[16];
    // Stage 7 gives STAGE07.DAT and stage 123 gives STAGE123.DAT; the buffer holds up to six
    // digits and snprintf cuts anything longer.
    snprintf(name, sizeof name, "STAGE%02d.DAT", int(stage_id));
    return build_stage_model(stage_id, &opts, &setup, name);
}

void scene_free_stage(stage_model **stage) {
    // Clearing the caller's pointer below makes a second call do nothing.
    if (!stage || !*stage) return;
    stage_free(*stage);
    *stage = nullptr;
}

int32_t scene_stage_shape(const stage_model *stage, stage_shape *out) {
    // On 0 the output is left unwritten, so callers must test the result before reading the shape.
    if (!stage) return 0;
    out->kind = stage_kind(stage);
    out->header_b = stage_header_byte(1, stage);
    out->part_count = stage_part_count(stage);
    return 1;
}

void scene_draw_stage_part(int32_t part, uint32_t colour, stage_model *stage) {
    // The loader side takes colour before part, the reverse of this function; both are integers,
    // so a swap would still compile.
    if (stage) draw_stage_part(colour, part, stage);
}

battle_model *scene_load_enemy_model(int32_t model_number) {
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    return load_enemy_battle_model(0, model_number, &opts, &setup);
}

namespace {

battle_model *load_party(const char *file, int32_t weapon_byte, int32_t no_texture,
                         int32_t no_weapons) {
    if (!file) return nullptr;
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    // Set after the init call so that its defaults cannot overwrite them.
    opts.no_texture = no_texture;
    opts.no_weapons = no_weapons;
    return load_player_battle_model(0, weapon_byte, &opts, &setup, file);
}

} // namespace

battle_model *scene_load_party_model(const char *file, int32_t weapon_byte, int32_t no_texture) {
    return load_party(file, weapon_byte, no_texture, 0);
}

battle_model *scene_load_form_model(const char *file, int32_t no_weapons) {
    // Passes -1 as the weapon byte, a value party_weapon_byte cannot return, and always keeps
    // textures on.
    return load_party(file, -1, 0, no_weapons);
}

void scene_free_model(battle_model **model) {
    if (!model || !*model) return;
    battle_model_free(*model);
    *model = nullptr;
}

const uint8_t *scene_model_header(const battle_model *model, size_t *size) {
    if (size) *size = 0;
    // The size is tested while still signed, since -1 cast to size_t would become huge. Every
    // failure gives null with size 0; otherwise the pointer is the model's own header, not a copy.
    if (!model || !model->header || model->header_size <= 0) return nullptr;
    if (size) *size = size_t(model->header_size);
    return model->header;
}
