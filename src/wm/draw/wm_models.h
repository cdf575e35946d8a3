// The world map's skeletal models: the model set of the current map state (up to 13,
// chosen by number), the player character's model, their animations and scales; and the
// two light records, one for the terrain and one for models.
#pragma once

#include <cstdint>

#include "polygon/anm_pose.h"

struct anim;
struct app_record;
struct light_record;
struct skeleton;

constexpr int32_t WM_MODEL_SET_SIZE = 13;
constexpr int32_t WM_MODEL_ANIMATIONS = 11;

struct wm_model {
    uint8_t animation_count;
    float current_frame;
    float scale;
    anim **animations; // animation_count entries; an entry that failed to load is null
    skeleton *skel;
    anm_transform pose;
    int32_t tint; // the tint its colours carry (WM_NO_TINT none)
};
// No tint: the colours as loaded. Tint 0 is a tint of its own.
constexpr int32_t WM_NO_TINT = -1;

// A row of the model tables: label, skeleton, animations and scale word.
struct wm_model_row {
    const char *label;
    const char *skeleton;
    int32_t animation_count;
    const char *animations[WM_MODEL_ANIMATIONS];
    int32_t scale_word;
};

extern wm_model wm_model_set[WM_MODEL_SET_SIZE];
extern wm_model wm_player_model;
// The number of the model set loaded, -1 none.
extern int32_t wm_model_set_number;

// The scale of a scale word: word / 512 above 512, else 1.0, times 15.2.
float wm_model_scale(int32_t scale_word);
// Row `position` of model set `number`; null past the set's rows.
const wm_model_row *wm_model_set_row(int32_t number, int32_t position);
int32_t wm_model_set_rows(int32_t number);
const wm_model_row *wm_player_model_row(int32_t number);

void wm_load_model_set(int32_t number, app_record *app);
void wm_free_model_set(void);
void wm_load_player_model(int32_t number, app_record *app);
void wm_free_player_model(void);
// Models of the set in use.
int32_t wm_model_count(void);

// Model slots: one byte per model id 0-42 naming the loaded model that shows it, or 255.
// Ids 0-2 are the party's models, shown by the player model (byte 0 while loaded); 3-31
// come from the file number's model table; 32-42 are extra models asked for by id.
constexpr int32_t WM_MODEL_IDS = 43;
constexpr int32_t WM_FIRST_EXTRA_MODEL = 32;
constexpr uint8_t WM_NO_MODEL = 255;
extern uint8_t wm_model_slots[WM_MODEL_IDS];
// The extra ids asked for (bit id - 32) and whether extra models are loaded.
extern uint32_t wm_extra_models_wanted;
extern int32_t wm_extra_models_loaded;
// The slots of a file number: all 255, then ids 3-31 from its model table.
void wm_model_slots_reset(int32_t file_number);
// The byte of id 3-31 in a file number's model table (1-13, or 255).
uint8_t wm_model_table_byte(int32_t file_number, int32_t id);
// The model that shows an id, or null; an id outside 0-42 counts as 0. The party's model
// is loaded on first use; an extra id is marked as wanted.
wm_model *wm_model_record(int32_t id);
// Once a frame: with extra models loaded and no actor of id 32 or more in the list, they
// are released and terrain streaming waits 3 frames.
void wm_model_slots_release_step(void);
// The app the models were loaded for.
app_record *wm_models_app(void);

// Lights. Terrain light modes: 0 light 1 along (1, 1, 1) in 0xFF6E6E6E; 1 the same along
// (0, 1, 0); 2 light 1 in the region colour; 3 light 1 in 0xFF6E6E6E.
extern light_record *wm_terrain_light;
extern light_record *wm_model_light;
void wm_create_lights(int32_t variant);
void wm_set_terrain_light_mode(int32_t mode);
// The region colour (three components 0-4095, divided by 16) for mode 2.
void wm_set_region_light_colour(int32_t red, int32_t green, int32_t blue);
void wm_free_lights(void);
// Light 1's colour and the ambient colour of the terrain light, as 0-255 components
// (red, green, blue), and its direction (unit length).
void wm_terrain_light_values(float colour[3], float ambient[3], float direction[3]);
