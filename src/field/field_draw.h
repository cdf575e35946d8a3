// Drawing the field frame: the background's two passes around the posed models, the
// marker, the draw list, rain, the fade quad; the projection centre that follows the
// screen scroll; the cover's depth order; the release of the background layers.
#pragma once

#include <cstdint>

#include "field/field.h"

struct app_record;
struct render_setup;

// The frame's steps that other parts of the field own; the field's global set-up puts
// its own parts in (tests may put others). A null entry is skipped.
struct field_draw_parts {
    // 0 when no map's models are loaded: nothing is drawn.
    int (*models_exist)(void);
    void (*draw_models)(app_record *app);
    // The marker button flips the marker mode.
    void (*marker_toggle)(void);
    // The toggle and, when the marker mode asks for it, the marker's quad.
    void (*marker_step)(void);
    // 1 when the marker batch holds quads this frame (marker or gateway arrows).
    int (*marker_batch_used)(void);
    void (*marker_flush)(app_record *app);
    void (*rain_draw)(app_record *app);
    void (*fade_draw)(app_record *app);
};
extern field_draw_parts field_draw_hooks;
// The field's own parts: its models, the player marker and its batch, rain and the fade.
field_draw_parts field_draw_default_parts(void);

// Set while a map is switched in place: the frame draws nothing.
extern int32_t field_skip_draw;
// Set when the open field movie plays over the live background.
extern int32_t field_movie_over_background;

// Always 1.
int field_draw_frame(app_record *app);
// Releases what the frame drawing loaded (at the field's global teardown).
void field_draw_release(void);
// Presents what is drawn now (the cleared screen of an in-place map switch).
void field_present_now(app_record *app);
// The screen scroll moved: the projection centre follows it.
void field_apply_scroll_centre(void);
// Copies the camera's background and plain offsets into the scroll the layers are
// collected at.
void field_take_camera_scroll(void);
// 1 when this frame draws the background (no movie, movies off, or one over it).
int field_background_drawn(void);

void bg_sort_cover(void);
void bg_free_cover(void);
void bg_reset_layers(void);
// The map's background released: layer tiles, page textures and batches, draw orders.
void bg_release_layers(void);
// The same release that keeps textures and batches alone.
void bg_free_layers_pixels(void);
// Called when a map starts and when the module is left; nothing to do.
void field_draw_hook(void);
