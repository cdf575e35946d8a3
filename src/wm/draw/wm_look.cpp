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

void wm_look_frame(void) {
    const int32_t yaw = wm_camera.smoothed_yaw;
    wm_update_horizon(yaw);
    if (const wm_actor *p = wm_player_actor()) wm_apply_regions(p->x, p->y, p->z);
    // The band shows while the sky is on; the gradient is the frame's last step.
    if (wm_sky_batch && wm_view_follow.sky_on) wm_draw_sky_band(yaw);
    wm_fades_frame();
    if (wm_phase < 9 && wm_variant != 3) wm_draw_overlay(yaw);
    // The actors' models wait for the steps after loading; the sprites, the roamer and
    // the release of extra models go on in every phase.
    if (wm_phase >= 0) {
        wm_actors_update_models(wm_models_app());
        for (int32_t i = 0; i < wm_actor_count; i++) {
            const wm_actor *a = &wm_actors[wm_actor_list[i]];
            const wm_actor_look *l = wm_look_of(a);
            if (l && l->shadow) wm_draw_shadow(a, l->draw_height, wm_view_follow.roll);
        }
    }
    wm_sprites_frame();
    wm_draw_roamer();
    wm_model_slots_release_step();
}

void wm_flush_look(app_record *app) {
    wm_special_batches &s = wm_specials;
    // The 2-D batches draw in order without a depth test: the models stand on the ground,
    // the roamer's plates and the shadows, under the sprites and the overlay.
    for (prim_batch *b : {s.sky_band, s.meteor, s.city_plate, s.shadow})
        if (b) prim_batch_flush(b, app);
    wm_draw_actor_models(app);
    for (prim_batch *b : {s.overlay_shading, s.map, s.overlay, s.effects[0], s.effects[1],
                          s.effects[2], s.effects[3], s.radar, s.fade, s.snow[0], s.snow[1]})
        if (b) prim_batch_flush(b, app);
}
