// Per-map settings that no map file carries: the near plane, model height adjusts, the
// models not drawn on a map, and a few map-specific words, one record per map id,
// filled once at game start from the built-in exceptions.
#pragma once

#include <cstdint>

struct app_record;

constexpr int32_t MAP_SETTINGS_COUNT = 1200;
constexpr int32_t MAP_SETTINGS_ACTORS = 18;

struct map_settings {
    int32_t model_flag; // clears a light flag of the models (create_field_models)
    float near_plane;   // of the field's projection and the background build
    int32_t height_adjust_a[MAP_SETTINGS_ACTORS]; // added to a placed model's y
    int32_t height_adjust_b[MAP_SETTINGS_ACTORS]; // added to a placed model's z
    int32_t camera_y_offset; // background y offset while a script drives the camera
    int32_t sync_actor;      // its animation does not advance on a late frame; -1 none
    int32_t lighting_flag;
    int32_t bg_offset_y;                      // vertical offset of the background layers
    uint8_t model_shown[MAP_SETTINGS_ACTORS]; // 0: the actor's model is not drawn
};

extern map_settings map_settings_table[MAP_SETTINGS_COUNT];
// The settings of the map just loaded, as the field's parts read them.
extern map_settings field_map_settings;

void init_map_settings(void);
// Copies the loaded map's entry into the app record (near plane), the background and the
// field's working words, and clears the screen colour of the last fade.
void apply_map_settings(app_record *app);
