// The field's parts that the module's set-up, frame and release call: camera, actor
// movement, triggers and talk, rain and arrows, fades, frame drawing, background,
// models and the pad. Each file does the least that keeps the frame in order; the
// parts grow in their own files.
#pragma once

#include <cstdint>

#include "field/field.h"

struct app_record;
struct render_setup;
struct prim_batch;

// --- camera (camera.cpp) -------------------------------------------------------------------

struct field_camera_state {
    int32_t screen_offset_x, screen_offset_y;
    int32_t scripted; // a script drives the camera
    int32_t scripted_x, scripted_y;
    int32_t centre_x, centre_y;
    int32_t movie_state[2]; // the movie camera feed's two state words
};
extern field_camera_state field_camera;

void build_camera_matrices(void);
// A fresh map start: no scripted camera, centre (160, 120).
void field_camera_fresh_start(void);
void start_scroll_request(void);
void run_scroll(void);
void update_shake(field_shake_axis *axis);
void update_camera(void);
// While a field movie plays, its camera drives the field camera.
void field_feed_movie_camera(void);

// --- movement and encounters (movement.cpp) ------------------------------------------------

// Set while the player slides along a trigger line.
extern int32_t field_slide_flag;
// The encounter-battle flag, step byte and accumulator are field_encounter_counters[0-2].
enum : int32_t { ENCOUNTER_BATTLE_FLAG = 0, ENCOUNTER_STEP = 1, ENCOUNTER_ACCUMULATOR = 2 };

void move_entities(uint16_t pad_word);
void place_player_on_walkmesh(void);
// Points the walkmesh tables at the loaded map's section 4.
void point_walkmesh_tables(void);

// --- map information, triggers and talk (triggers.cpp) ------------------------------------

// The map information's header word at offset 10 (the camera height); 0 without one.
int16_t map_info_camera_height(void);
void check_trigger_lines(int32_t actor);
void field_talk_check(void);
void clear_trigger_touchable(void);
void init_door_bits(void);

// --- rain, arrows and the field sound hooks (rain.cpp) ------------------------------------

extern int32_t field_rain_intensity;

void field_shared_record_setup(void);
void field_sound_record_setup(void);
void rain_init(void);
void rain_free(void);
void rain_step(void);
void rain_lines(void);
void gateway_arrows(void);

// --- fades (fade.cpp) -------------------------------------------------------------------------

// The colour the fade is taking the screen to (red, green, blue); the module clears the
// screen with it when it switches a map in place.
extern uint8_t fade_screen_colour[3];
extern int32_t fade_tint_mode_a, fade_tint_mode_b;

void fade_create(app_record *app);
void fade_destroy(void);
// The fade a map entry starts with: a fade-in from black.
void fade_reset(void);
void fade_step(void);

// --- frame drawing and the player marker (field_draw.cpp) ---------------------------------

void init_player_marker(render_setup *setup, app_record *app);
void free_player_marker(void);
void field_draw_frame(app_record *app);
// Releases what the frame drawing loaded (at the field's global teardown).
void field_draw_release(void);
// Presents what is drawn now (the cleared screen of an in-place map switch).
void field_present_now(app_record *app);
void field_debug_overlay(app_record *app);
void reset_field_batches(void);

// --- background (background.cpp) ---------------------------------------------------------

// The vertex colour of every background tile; 0x80FFFFFF untinted.
extern uint32_t bg_tint;
extern float bg_near_plane;
extern int32_t bg_scroll_words[2];
extern int32_t bg_palette_latched;

void field_record_dd_objects(app_record *app);
void field_capture_pixel_format(app_record *app);
void bg_tile_lists_alloc(void);
void bg_tile_lists_free(void);
void bg_tile_lists_reset(void);
void free_bg_palettes(void);
void palette_remap_free(void);
void bg_free_layers(void);
int parse_bg_palette(void);
int parse_bg_image(void);
void bg_pages_alloc(void);
int load_prebuilt_background(void);
int build_background(void);
void bg_pages_create_textures(app_record *app, render_setup *setup);
void bg_palette_latch(void);

// --- field models and their placement (field_models.cpp) ----------------------------------

void set_model_base_path(const char *folder);
const char *model_base_path(void);
int create_field_models(render_setup *setup, app_record *app);
void free_field_models(void);
void place_field_models(app_record *app);

// --- the pad (field_pad.cpp) ---------------------------------------------------------------

// This frame's buttons in the pad_bits layout.
extern uint16_t field_pad_word;
// Buttons latched for one frame (cleared at the end of every frame and at a fresh start).
extern uint16_t field_latched_buttons;

void decode_field_pad(void);
void field_end_frame_reset(void);
