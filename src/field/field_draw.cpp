// Drawing the field frame: the scene between begin-scene and end-scene (the shell
// presents it after the module's frame). Until
// the background and the field's models are drawn, the scene is the engine's sample one:
// an animated model and a panel.
#include "field/field_parts.h"

#include "graphics/directx.h"
#include "graphics/g_drv.h"
#include "main/showcase.h"

void field_draw_release(void) {
    showcase_close(app_get());
}

void field_draw_frame(app_record *app) {
    if (!app) return;
    showcase_frame(app);
}

void field_present_now(app_record *app) {
    if (!app) return;
    gfx_begin_scene(0, app);
    gfx_end_scene(app);
    gfx_flip(app);
}
