// Stands in for the battle menu until it is built: no windows and no commands of the
// player, but the entry points that the battle module calls, the pause and the time
// gauges' tick in every update step, and the menu layer's drawing.
#include "menu/btlmenu/btlmenu.h"

#include "battle/battle.h"
#include "battle/rules/gauges.h"
#include "graphics/directx.h"
#include "graphics/dx_caps.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "menu/menu_layer.h"

// Keeps the menu's mode and pause state, ticks the battle gauges while there is no pause, and
// sends the menu's collected primitives to the renderer. btlmenu_begin clears the pause before
// battle frames run, and each btlmenu_frame then copies the flag into pause_byte.
uint8_t btlmenu_mode;

void btlmenu_load_textures(void) {
    const app_record *app = app_get();
    const bool d3d = app && app->driver_kind == 0;
    // Set only when driver kind 0 reports Gouraud alpha blending for triangles; without an app
    // record it is 0.
    gradient_alpha_flag() =
        d3d && (app->caps_summary[CAPS_HW_TRIANGLE][1] & CAPS_BLEND_GOURAUD) ? 1 : 0;
}

void btlmenu_draw_layer(void) {
    app_record *app = app_get();
    menu_texture_table &t = menu_textures;
    prim_batch *opaque[] = {t.gouraud_opaque,
                            t.font_page_a,
                            t.font_page_b,
                            t.win_page_a,
                            t.win_page_b,
                            t.win_page_c,
                            t.win_page_d,
                            menu_slot_batch(MENU_SLOT_FONT_LO),
                            menu_slot_batch(MENU_SLOT_WIN_LO)};
    prim_batch *blended[] = {t.gouraud_half,
                             t.gouraud_add,
                             t.flat_add,
                             t.flat_half,
                             t.flat_add_spare,
                             t.win_page_a_half,
                             t.win_page_a_add,
                             t.win_page_b_add,
                             t.win_page_c_add,
                             t.win_page_d_add,
                             menu_slot_batch(MENU_SLOT_WIN_LO_HALF),
                             menu_slot_batch(MENU_SLOT_WIN_LO_ADD)};
    // Opaque batches and faces go first in mode 0, then the blended ones in mode 1, since blending
    // needs the picture beneath it. Each batch is emptied once submitted, so that nothing is drawn
    // twice.
    gfx_set_render_mode(0, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    for (prim_batch *b : opaque) {
        menu_batch_submit(b, app);
        menu_batch_empty(b);
    }
    for (int32_t slot = 0; slot < MENU_FACE_SLOTS; slot++) {
        menu_batch_submit(menu_slot_batch(slot), app);
        menu_batch_empty(menu_slot_batch(slot));
    }
    gfx_set_render_mode(1, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    for (prim_batch *b : blended) {
        menu_batch_submit(b, app);
        menu_batch_empty(b);
    }
}

void btlmenu_free_textures(void) {}

void btlmenu_set_mode(uint8_t mode) {
    btlmenu_mode = mode;
}

void btlmenu_begin(void) {
    pause_byte = 0;
    battle_pause_flag = 0;
}

void btlmenu_frame(void) {
    // Copied on every step, so pause_byte follows the flag even while the gauges stand still.
    pause_byte = battle_pause_flag;
    if (!battle_pause_flag) tick_battle_gauges();
}

void btlmenu_pause_off(void) {
    // Clears the flag alone; pause_byte follows at the next btlmenu_frame.
    battle_pause_flag = 0;
}
