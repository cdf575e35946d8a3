// Drawing the field frame: the scene between begin-scene and end-scene, then the flip;
// the player marker and the debug overlay. So far the frame is the cleared viewport.
#include "field/field_parts.h"

#include "graphics/directx.h"
#include "graphics/g_drv.h"

void init_player_marker(render_setup *setup, app_record *app) {}

void free_player_marker(void) {}

void field_draw_frame(app_record *app) {
    if (!app) return;
    gfx_begin_scene(0, app);
    gfx_clear_viewport_all(app);
    gfx_end_scene(app);
    gfx_flip(app);
}

void field_present_now(app_record *app) {
    if (!app) return;
    gfx_begin_scene(0, app);
    gfx_end_scene(app);
    gfx_flip(app);
}

void field_debug_overlay(app_record *app) {}

void reset_field_batches(void) {}
