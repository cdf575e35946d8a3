// The per-update order of what is drawn over the terrain.
#include <initializer_list>

#include "graphics/dx_spr.h"
#include "wm/draw/wm_actor_draw.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_models.h"
#include "wm/draw/wm_pose.h"
#include "wm/draw/wm_sprites.h"
#include "wm/draw/wm_overlay.h"
#include "wm/draw/wm_regions.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_movers.h"
#include "wm/module/wm_world.h"

void wm_look_reset(void) {
    wm_sky_reset();
    wm_sky_default_colours();
    wm_overlay_reset();
    wm_clear_flash();
    wm_sprites_reset();
    if (wm_variant == 2) wm_build_depth_ramp();
}

// The horizon line, then the band over it while the sky is on.
void wm_look_sky(void) {
    const int32_t yaw = wm_camera.smoothed_yaw;
    wm_update_horizon(yaw);
    if (wm_sky_batch && wm_view_follow.sky_on) wm_draw_sky_band(yaw);
}

void wm_look_fades_overlay(void) {
    wm_fades_frame();
    if (wm_phase < 9 && wm_variant != 3) wm_draw_overlay(wm_camera.smoothed_yaw);
}

// The actors' models wait for the steps after loading; the sprites go on in every phase.
void wm_look_models(void) {
    if (wm_phase >= 0) {
        wm_actors_update_models(wm_models_app());
        for (int32_t i = 0; i < wm_actor_count; i++) {
            const wm_actor *a = &wm_actors[wm_actor_list[i]];
            const wm_actor_look *l = wm_look_of(a);
            if (l && l->shadow) wm_draw_shadow(a, l->draw_height, wm_view_follow.roll);
        }
    }
    wm_sprites_frame();
}
