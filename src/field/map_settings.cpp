// The built-in per-map settings table.
#include "field/map_settings.h"

#include "field/field_file.h"
#include "field/field_parts.h"
#include "graphics/directx.h"

// Builds one settings record per map id and hands the current map's record to the rest of the
// field. init_map_settings has to run before apply_map_settings, which picks the record by
// field_loading_map_id and spreads it over the app's projection, the background's near plane and
// field_map_settings. Until the table is filled its records are all zero, with a near plane of 0
// and every model hidden.
map_settings map_settings_table[MAP_SETTINGS_COUNT];
map_settings field_map_settings;

namespace {

constexpr float DEFAULT_NEAR_PLANE = 50.0f;

void fill(int32_t (&values)[MAP_SETTINGS_ACTORS], int32_t value) {
    for (int32_t &v : values)
        v = value;
}

struct map_value {
    int32_t map;
    int32_t value;
};

constexpr int32_t MODEL_FLAG_MAPS[] = {547, 526, 411, 773, 420, 174, 185, 697, 699, 590, 520};
constexpr map_value CAMERA_Y_OFFSETS[] = {{225, 7}, {470, 10}, {463, 8}, {607, 8}};
constexpr map_value BG_OFFSETS_Y[] = {{694, 6}, {695, 6}};
constexpr map_value SYNC_ACTORS[] = {{127, 5}, {160, 5}, {267, 11}, {442, 2}, {510, 9}, {517, 5}};

} // namespace

void init_map_settings(void) {
    for (map_settings &s : map_settings_table) {
        // Zero is a real value for two fields, so they get other defaults: sync_actor 0 would name
        // an actor, and model_shown 0 would hide the model.
        s = {};
        s.near_plane = DEFAULT_NEAR_PLANE;
        s.sync_actor = -1;
        for (uint8_t &shown : s.model_shown)
            shown = 1;
    }
    map_settings *t = map_settings_table;
    t[466].near_plane = 1.0f;
    fill(t[466].height_adjust_a, 31);
    fill(t[466].height_adjust_b, -16);
    t[204].height_adjust_a[6] = t[204].height_adjust_a[7] = 11;
    fill(t[294].height_adjust_b, 7);
    t[322].height_adjust_b[4] = t[322].height_adjust_b[5] = 25;
    fill(t[141].height_adjust_a, 0);
    fill(t[141].height_adjust_b, 0);
    t[141].height_adjust_a[1] = 22;
    fill(t[202].height_adjust_b, 11);
    t[704].model_shown[1] = t[704].model_shown[2] = 0;
    fill(t[444].height_adjust_b, 10);
    fill(t[258].height_adjust_b, 28);
    t[138].near_plane = 16.0f;
    t[139].near_plane = 30.0f;
    t[253].lighting_flag = 1;
    t[253].near_plane = 56.0f;
    t[697].lighting_flag = 1;
    t[414].lighting_flag = 1;
    for (int32_t map : MODEL_FLAG_MAPS)
        t[map].model_flag = 1;
    for (const map_value &m : CAMERA_Y_OFFSETS)
        t[m.map].camera_y_offset = m.value;
    for (const map_value &m : BG_OFFSETS_Y)
        t[m.map].bg_offset_y = m.value;
    for (const map_value &m : SYNC_ACTORS)
        t[m.map].sync_actor = m.value;
}

void apply_map_settings(app_record *app) {
    // The map list holds at most as many maps as the table.
    uint16_t id = field_loading_map_id;
    // An id past the table, such as 1200, falls back to record 0, which no exception above
    // changes, so it gives the plain defaults.
    const map_settings &s = map_settings_table[id < MAP_SETTINGS_COUNT ? id : 0];
    if (app) app->projection_params.near_plane = s.near_plane;
    // The same value goes to the background even when app is null.
    bg_near_plane = s.near_plane;
    field_map_settings = s;
    fade_screen_colour[0] = fade_screen_colour[1] = fade_screen_colour[2] = 0;
}
