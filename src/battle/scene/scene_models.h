// What the scene takes of the battle's model files: shadow, mark, stage and actor models
// and the header block of a loaded actor model. A model that cannot be loaded is null;
// the scene then draws nothing for it and reads nothing from it.
#pragma once

#include <cstddef>
#include <cstdint>

struct battle_model;
struct rsd_resource;
struct stage_model;
struct stage_shape;

// The battle data folder (stage, model, shadow, mark and camera files).
const char *scene_battle_data_dir(void);

rsd_resource *scene_load_shadow(int32_t variant);
rsd_resource *scene_load_mark(void);
void scene_free_rsd(rsd_resource **model);

stage_model *scene_load_stage(int32_t stage_id);
void scene_free_stage(stage_model **stage);
// The stage's kind, part count and header byte; 0 without a stage.
int32_t scene_stage_shape(const stage_model *stage, stage_shape *out);
void scene_draw_stage_part(int32_t part, uint32_t colour, stage_model *stage);

// The weapon-model byte of a party slot's runtime record: its high four bits choose a
// model variant, its low four bits the weapon of the model's weapon table; 0 for an empty
// slot.
uint8_t party_weapon_byte(int32_t slot);

battle_model *scene_load_enemy_model(int32_t model_number);
// weapon_byte: the slot's weapon-model byte, -1 for none.
battle_model *scene_load_party_model(const char *file, int32_t weapon_byte, int32_t no_texture);
// A transformation form's model: a party model without a weapon, with the no_weapons
// load option for the forms that have none.
battle_model *scene_load_form_model(const char *file, int32_t no_weapons);
void scene_free_model(battle_model **model);
// The model's raw header block and its size; null without one.
const uint8_t *scene_model_header(const battle_model *model, size_t *size);
