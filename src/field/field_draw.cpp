// Drawing the field frame: the opaque background pages, the posed models, the marker,
// then the semi-transparent pass with the models' deferred parts, the blended pages,
// rain and the fade quad, and last the message windows, all inside one device scene (the
// shell presents it after the module's frame).
#include "field/field_parts.h"

#include <algorithm>

#include "field/bg_surface.h"
#include "field/event.h"
#include "field/field_models.h"
#include "field/field_module.h"
#include "field/msgwin.h"
#include "field/fade.h"
#include "field/rain.h"
#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/draw_list.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "graphics/psx.h"
#include "main/fmovie.h"
#include "menu/menu_layer.h"
#include "movie/movie.h"

// Draws one field frame and keeps the background layers' tile storage. field_draw_frame sets the
// pass order and reaches the models, marker, rain and fade through field_draw_hooks, so a null
// entry drops only its own step. The camera's offsets get in by two routes:
// field_take_camera_scroll fills bg_scroll for the tiles, and field_apply_scroll_centre moves the
// projection centre for the 3-D drawing. The bg_ functions below reset, depth-sort and release the
// layers that the page passes draw from.
field_draw_parts field_draw_hooks;
int32_t field_skip_draw;
int32_t field_movie_over_background;

namespace {

constexpr int RENDER_STATE_FILTER = 2;

void filter(int on, app_record *app) {
    gfx_set_render_state(RENDER_STATE_FILTER, on, app);
}

// Guards marker_batch_flush, which passes the batch pointer on without a check of its own;
// field_draw_frame flushes only after this returns non-zero.
int marker_batch_holds_quads(void) {
    return field_marker_used && field_marker_batch;
}

void marker_batch_flush(app_record *app) {
    prim_batch_flush(field_marker_batch, app);
}

} // namespace

field_draw_parts field_draw_default_parts(void) {
    // Value-initialised, so an entry not filled in below stays null and the frame skips it.
    field_draw_parts p{};
    p.models_exist = field_model_array_exists;
    p.draw_models = field_draw_models;
    p.marker_toggle = toggle_player_marker;
    p.marker_step = player_marker_step;
    p.marker_batch_used = marker_batch_holds_quads;
    p.marker_flush = marker_batch_flush;
    p.rain_draw = rain_draw;
    p.fade_draw = fade_draw;
    return p;
}

void field_draw_release(void) {
    // With models_exist null, field_draw_frame no longer stops early for want of models; it only
    // leaves out the hooked steps.
    field_draw_hooks = {};
}

int field_background_drawn(void) {
    return movie_is_stopped() || event_vars.movie_skip || field_movie_over_background;
}

void field_apply_scroll_centre(void) {
    const int32_t x = field_camera.screen_offset_x, y = field_camera.screen_offset_y;
    // bg_scroll_words holds the unscaled offsets last applied, so an unchanged scroll costs no
    // projection update. The scale is applied only on the way out: offset (160, 120) at scale 2 is
    // passed as (320, 240).
    if (x == bg_scroll_words[0] && y == bg_scroll_words[1]) return;
    bg_scroll_words[0] = x;
    bg_scroll_words[1] = y;
    const int32_t s = field_display.coordinate_scale;
    psx_set_proj_center_update(x * s, y * s);
}

// The background and its two plains are drawn where this frame's camera put them.
void field_take_camera_scroll(void) {
    const field_camera_state &c = field_camera;
    // The order is background, lower plain, upper plain, as x, y pairs.
    bg_scroll = {c.bg_offset_x,     c.bg_offset_y,     c.layer_draw_x[0],
                 c.layer_draw_y[0], c.layer_draw_x[1], c.layer_draw_y[1]};
}

int field_draw_frame(app_record *app) {
    const field_draw_parts &h = field_draw_hooks;
    if (!app || (h.models_exist && !h.models_exist())) return 1;
    cycle_count start{}, end{}, elapsed{};
    cycle_count_read(&start);
    field_apply_scroll_centre();
    if (field_skip_draw) {
        // marker_step, which handles the toggle in a drawn frame, is not reached here, so the
        // button is served separately. No scene has been opened yet, so returning needs no
        // gfx_end_scene.
        if (h.marker_toggle) h.marker_toggle();
        return 1;
    }
    gfx_begin_scene(0, app);
    if (!movie_is_stopped()) movie_update(static_cast<host_surface *>(app_dd_object(1)));
    if (!field_request.scene_hidden) {
        // Read once, so the opaque pages, the marker and the blended pages agree for the whole
        // frame.
        const int background = field_background_drawn();
        if (background) {
            filter(0, app);
            // One collection serves both page passes. The ranges meet end to end: the opaque draws
            // stop where each depth's blended pages begin, and the later pass takes up from there
            // to BG_PAGE_COUNT.
            bg_collect_tiles(bg_scroll.x, bg_scroll.y);
            bg_draw_pages(app, BG_PAGE_8_FIRST, BG_PAGE_8_ADD_FIRST);
            bg_draw_pages(app, BG_PAGE_16_FIRST, BG_PAGE_16_ADD_FIRST);
        }
        filter(1, app);
        if (h.draw_models) h.draw_models(app);
        if (background) {
            if (h.marker_step) h.marker_step();
            if (h.marker_batch_used && h.marker_batch_used()) {
                filter(0, app);
                if (h.marker_flush) h.marker_flush(app);
            }
        }
        gfx_set_render_mode(1, app);
        filter(0, app);
        // Flushed after the opaque pages and the models, so that the deferred parts blend over
        // what is already there.
        draw_list_flush(app);
        if (background) {
            bg_draw_pages(app, BG_PAGE_8_ADD_FIRST, BG_PAGE_16_FIRST);
            bg_draw_pages(app, BG_PAGE_16_ADD_FIRST, BG_PAGE_COUNT);
        }
        if (h.rain_draw) h.rain_draw(app);
        if (h.fade_draw) h.fade_draw(app);
    }
    // The message windows over everything, even a hidden scene, each in its own clip; the
    // layer keeps the last window's quads until it is flushed here.
    if (open_window_count != 0) {
        const field_display_values &d = field_display;
        menu_set_message_y_offset(d.viewport_y - d.origin_y);
        menu_draw_field_windows(message_windows, MESSAGE_WINDOWS);
        menu_draw_layer();
        // The windows leave their own clip behind, so the field's viewport, render mode and filter
        // are put back.
        gfx_set_viewport(d.viewport_x, d.viewport_y, d.viewport_width, d.viewport_height, app);
        gfx_set_render_mode(0, app);
        filter(0, app);
    }
    gfx_end_scene(app);
    cycle_count_read(&end);
    if (app->stats) {
        cycle_count_sub(&end, &start, &elapsed);
        // Joins the two halves into one 64-bit count: high 1 and low 5 add 4294967301.
        app->stats->pose_cycles += int64_t(uint64_t(elapsed.low) | uint64_t(elapsed.high) << 32);
    }
    return 1;
}

void field_present_now(app_record *app) {
    if (!app) return;
    gfx_begin_scene(0, app);
    gfx_end_scene(app);
    gfx_flip(app);
}

// --- the cover's depth order and the layers' release ---------------------------------------

void bg_sort_cover(void) {
    bg_layer &cover = bg_layers[BG_LAYER_COVER];
    // bg_free_cover empties the tiles but leaves tile_count, so the smaller of the two bounds the
    // loop; a freed cover yields an empty order.
    const size_t n = std::min(size_t(cover.tile_count), cover.tiles.size());
    cover.depth_order.resize(n);
    for (size_t i = 0; i < n; i++)
        cover.depth_order[i] = {uint16_t(i), cover.tiles[i].depth_word};
    // Largest depth first: depth words 10, 40, 25 give tile order 1, 2, 0. Tiles of equal depth
    // come in no fixed order.
    std::sort(cover.depth_order.begin(), cover.depth_order.end(),
              [](const bg_depth_pair &a, const bg_depth_pair &b) { return a.depth > b.depth; });
}

void bg_free_cover(void) {
    bg_layer &cover = bg_layers[BG_LAYER_COVER];
    if (!cover.present) return;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<bg_tile>().swap(cover.tiles);
    std::vector<bg_depth_pair>().swap(cover.depth_order);
    cover.width = cover.height = 0;
    cover.present = 0;
}

void bg_reset_layers(void) {
    for (int32_t i = 0; i < BG_LAYER_COUNT; i++) {
        bg_layer &l = bg_layers[i];
        std::vector<bg_tile>().swap(l.tiles);
        l.width = l.height = 0;
        l.tile_count = 0;
        l.present = 0;
    }
    bg_plain_drawn[0] = bg_plain_drawn[1] = 0;
    bg_layers[BG_LAYER_BACK].palette_kind = 4;
    bg_layers[BG_LAYER_BACK].current_palette = 0;
    bg_layers[BG_LAYER_LOWER].mode_word = 1;
    bg_layers[BG_LAYER_UPPER].mode_word = 0;
}

namespace {

void free_layer_tiles(void) {
    bg_layer &back = bg_layers[BG_LAYER_BACK];
    std::vector<bg_tile>().swap(back.tiles);
    // Only the pointer is dropped here; the surface itself is not released.
    back.surface = nullptr;
    back.present = 0;
    bg_free_cover();
    for (int32_t k : {BG_LAYER_UPPER, BG_LAYER_LOWER}) {
        bg_layer &plain = bg_layers[k];
        if (!plain.present) continue;
        plain.present = 0;
        std::vector<bg_tile>().swap(plain.tiles);
    }
}

} // namespace

void bg_release_layers(void) {
    free_layer_tiles();
    bg_pages_free();
    bg_orders_free();
}

void bg_free_layers_pixels(void) {
    free_layer_tiles();
    bg_pages_free_pixels();
    bg_orders_free();
}

void field_draw_hook(void) {}
