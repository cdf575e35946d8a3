// The battle menu's entry points: its textures and layout, the start-of-battle reset, the
// update step the battle module runs four times per displayed frame, the pause and the
// layer's drawing.
#include "battle/battle.h"
#include "battle/fx/fx_world.h"
#include "battle/rules/arena.h"
#include "battle/rules/gauges.h"
#include "file/file.h"
#include "graphics/directx.h"
#include "graphics/dx_caps.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "input/pad.h"
#include "main/main.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/btlmenu/btlmenu_reels.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "polygon/rsd.h"
#include "sound/sound.h"

// The mode word the battle sets when it opens the menu (4); no reader names it.
uint8_t btlmenu_mode;
// Flips between 0 and 1 in btlmenu_swap_draw_buffers. btlmenu_frame compares it with the value it
// last saw to notice a new battle frame.
int32_t battle_buffer_index;
// A seen_buffer_index of -1 matches neither buffer, so the first step counts as a new battle
// frame. Both window fields start at -1, no window.
btlmenu_state_record btlmenu_state = {0, 0, 0, 640, 480, 0, 0, -1, 0, 0, 0, 0, -1, -1, 0};

namespace {

constexpr int32_t MENU_ARCHIVE_SLOT = 4;
constexpr int32_t BLEND_OPAQUE = 4;
constexpr uint32_t PAGE_SETUP_FLAG = 0x10;
constexpr uint32_t PAD_PAUSE = 0x800;
constexpr int32_t SCENE_PLAYING = 4;
constexpr int32_t GASKU_CHARACTER_KIND = 6;

// The menu's own batches: 0-5 the 640x480 set, 6-8 the 320x240 set.
enum { TEX_GASKU_A, TEX_GASKU_B, TEX_ZENI, TEX_COLO_A, TEX_COLO_B, TEX_COLO_C, TEX_COUNT_HI };
// The small layout's numbers continue after the large set, so one array holds both; TEX_COUNT is
// 9.
enum { TEX_GASKU_LO = 6, TEX_ZENI_LO, TEX_COLO_LO, TEX_COUNT };
prim_batch *textures[TEX_COUNT];

// Creates a batch for a texture from the menu archive, or returns null when there is no app record
// or batch pool yet. The caller's flags are added to those set by render_setup_init_mode, so that
// call has to come first.
prim_batch *load_texture(const char *name, uint32_t flags) {
    app_record *app = app_get();
    if (!app || !app->prim_batch_pool) return nullptr;
    rsd_set_convert_mode(0);
    render_setup setup;
    render_setup_init_mode(BLEND_OPAQUE, &setup);
    setup.convert_mode = 0;
    setup.flags |= flags;
    file_mode_init(FILE_MODE_READ, &setup.mode);
    setup.mode.in_archive = 1;
    setup.mode.slot = MENU_ARCHIVE_SLOT;
    setup.mode.map_name = nullptr;
    setup.folder = "";
    return prim_batch_create(1, PRIM_S2D, &setup, name, app->prim_batch_pool);
}

// Emptying right after submitting keeps this frame's primitives from being drawn again with the
// next.
void submit(prim_batch *b, app_record *app) {
    menu_batch_submit(b, app);
    menu_batch_empty(b);
}

} // namespace

// Null is also the answer for a valid index whose texture was not loaded, such as one belonging to
// the other layout.
prim_batch *btlmenu_texture(int32_t index) {
    return index >= 0 && index < TEX_COUNT ? textures[index] : nullptr;
}

void btlmenu_ui_sound(int32_t id) {
    menu_play_sound(id);
}

void btlmenu_sound_command(int32_t code) {
    SoundAccessSection(code, code, code, 0, 0, 0);
}

// Mode 2 is the 640x480 layout. Mode 1 centres a 320x240 area in 640x480, hence the origin (160,
// 120), since (640 - 320) / 2 = 160. Other modes use 320x240 at the origin. The same rectangle
// goes to menu_viewport, so the layer and the menu agree.
int32_t btlmenu_set_layout(void) {
    const int32_t mode = menu_resolution_mode();
    btlmenu_state_record &s = btlmenu_state;
    s.low_res = mode == 2 ? 0 : 1;
    s.origin_x = mode == 1 ? 160 : 0;
    s.origin_y = mode == 1 ? 120 : 0;
    s.width = mode == 2 ? 640 : 320;
    s.height = mode == 2 ? 480 : 240;
    menu_viewport(0) = s.origin_x;
    menu_viewport(1) = s.origin_y;
    menu_viewport(2) = s.width;
    menu_viewport(3) = s.height;
    return mode;
}

void btlmenu_load_textures(void) {
    btlmenu_state_record &s = btlmenu_state;
    // Set again from the present party on each load, because it decides below whether the gasku
    // textures are needed.
    s.gasku_present = 0;
    for (int32_t slot = 0; slot < 3; slot++) {
        const int32_t id = party_slot_character(slot);
        // An empty slot has no character id to look a record up with.
        if (id == 0xFF) continue;
        const uint8_t *rec = character_record(character_record_index(id));
        if (rec && rec[0] == GASKU_CHARACTER_KIND) s.gasku_present = 1;
    }
    if (menu_resolution_mode() == 2) {
        if (s.gasku_present) {
            textures[TEX_GASKU_A] = load_texture("gasku2a.tim", 0);
            textures[TEX_GASKU_B] = load_texture("gasku2b.tim", 0);
        }
        textures[TEX_ZENI] = load_texture("zeni_h.tim", 0);
        textures[TEX_COLO_A] = load_texture("coloa.tim", PAGE_SETUP_FLAG);
        textures[TEX_COLO_B] = load_texture("colob.tim", PAGE_SETUP_FLAG);
        textures[TEX_COLO_C] = load_texture("coloc.tim", PAGE_SETUP_FLAG);
    } else {
        if (s.gasku_present) textures[TEX_GASKU_LO] = load_texture("gasku2.tim", 0);
        textures[TEX_ZENI_LO] = load_texture("zeni.tim", 0);
        textures[TEX_COLO_LO] = load_texture("colo.tim", PAGE_SETUP_FLAG);
    }
    btlmenu_select_layout_tables();
    btlmenu_set_layout();
    menu_set_draw_enabled(1);
    btlmenu_reset_windows();
    const app_record *app = app_get();
    const bool d3d = app && app->driver_kind == 0;
    // Set to 1 only when driver_kind is 0 and the hardware triangle caps report Gouraud alpha
    // blending; otherwise 0.
    gradient_alpha_flag() =
        d3d && (app->caps_summary[CAPS_HW_TRIANGLE][1] & CAPS_BLEND_GOURAUD) ? 1 : 0;
}

void btlmenu_free_textures(void) {
    // Iterates by reference so that prim_batch_release receives the address of the table's own
    // pointer, not of a copy.
    for (prim_batch *&b : textures)
        if (b) prim_batch_release(&b);
    btlmenu_state.gasku_present = 0;
    release_arena_data();
}

void btlmenu_set_mode(uint8_t mode) {
    btlmenu_mode = mode;
}

// Resets the menu's state for a new battle. Both pause flags are cleared together because
// btlmenu_frame copies one into the other only at a new battle frame.
void btlmenu_begin(void) {
    arena_spin_count = 0;
    // The mask keeps the seed between 0 and 127.
    btlmenu_state.seed_byte = uint8_t(gs_play_seconds() & 0x7F);
    btlmenu_default_anchors();
    status_rows_step();
    btlmenu_choice.prev_limit_mask = uint8_t(limit_ready_mask);
    btlmenu_state.active_window = -1;
    gauge_active_window = -1;
    btlmenu_reset_windows();
    pause_byte = 0;
    battle_pause_flag = 0;
    btlmenu_state.limit_mask_copy = limit_ready_mask;
    // Takes bits 4 and 5 of the option word as a number from 0 to 3: 0x20 gives 2.
    btlmenu_choice.cursor_memory = (gs_get_u16(GS_OPTION_WORD) >> 4) & 3;
}

void btlmenu_install_fx_hooks(void) {
    fx_world.set_help_text = [](int32_t text_id) { btlmenu_set_help_text(text_id); };
    // Hands over the address, so the effects see each later buffer swap without another call.
    fx_world.draw_buffer_index = &battle_buffer_index;
}

int32_t btlmenu_swap_draw_buffers(void) {
    battle_buffer_index ^= 1;
    return battle_buffer_index;
}

// One update step: draw, read the pad, run the windows, handle pause, then tick the gauges.
// Drawing comes before input, so a key press shows its effect in the next step at the earliest.
void btlmenu_frame(void) {
    btlmenu_state_record &s = btlmenu_state;
    s.new_battle_frame = 0;
    // Several steps can run between buffer swaps; only the first after a swap sees the index
    // changed. The result is kept because the seen index is updated further down.
    const bool new_frame = battle_buffer_index != s.seen_buffer_index;
    if (new_frame) {
        s.new_battle_frame = 1;
        s.limit_mask_copy = limit_ready_mask;
        btlmenu_reset_pointer_trail();
    }
    s.trail_select ^= 1;
    btlmenu_draw_pointer();
    btlmenu_draw_windows();
    pad_update(app_get());
    if (new_frame) {
        s.seen_buffer_index = battle_buffer_index;
        // The pause flag is passed on only here, before the pause key is handled, so a pause made
        // in this step reaches pause_byte at the next new battle frame.
        pause_byte = battle_pause_flag;
    }
    // The windows stand still during a pause, but the pad is still read above; otherwise the key
    // that ends the pause would go unnoticed.
    if (!battle_pause_flag) btlmenu_windows_frame();
    if (pad_pressed(PAD_PAUSE) && scene_state == SCENE_PLAYING) {
        battle_pause_flag ^= 1;
        btlmenu_sound_command(battle_pause_flag ? SOUND_PAUSE_ALL : SOUND_RESUME_ALL);
    }
    // Tested again after the toggle, so a pause made in this step already stops the gauges.
    if (!battle_pause_flag) tick_battle_gauges();
    gauge_active_window = s.active_window;
    // Counts steps, paused ones included, so the colour effects timed by it keep moving during a
    // pause.
    s.frame_counter++;
}

// The resume command is sent only if a pause was on, so the flag must be tested before it is
// cleared.
void btlmenu_pause_off(void) {
    if (battle_pause_flag) btlmenu_sound_command(SOUND_RESUME_ALL);
    battle_pause_flag = 0;
}

// Submits the batches the drawing routines filled, emptying each one. Opaque batches go first,
// then the half and additive ones, which blend with what is already on screen. The layout decides
// which font and window pages are sent.
void btlmenu_draw_layer(void) {
    app_record *app = app_get();
    menu_texture_table &t = menu_textures;
    const bool lo = btlmenu_state.low_res != 0;
    btlmenu_draw_text_windows(app);
    gfx_set_render_mode(0, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    submit(t.gouraud_opaque, app);
    if (lo) {
        submit(menu_slot_batch(MENU_SLOT_FONT_LO), app);
        submit(menu_slot_batch(MENU_SLOT_WIN_LO), app);
    } else {
        for (prim_batch *b :
             {t.win_page_a, t.win_page_b, t.win_page_c, t.win_page_d, t.font_page_a, t.font_page_b})
            submit(b, app);
    }
    for (int32_t slot = 0; slot < MENU_FACE_SLOTS; slot++)
        submit(menu_slot_batch(slot), app);
    // From here on the blended batches follow; they need the other render mode and must come after
    // the opaque pages they blend over.
    gfx_set_render_mode(1, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    for (prim_batch *b : {t.flat_half, t.flat_add, t.flat_add_spare, t.gouraud_half, t.gouraud_add})
        submit(b, app);
    if (lo) {
        submit(menu_slot_batch(MENU_SLOT_WIN_LO_HALF), app);
        submit(menu_slot_batch(MENU_SLOT_WIN_LO_ADD), app);
    } else {
        for (prim_batch *b : {t.win_page_a_half, t.win_page_a_add, t.win_page_b_add,
                              t.win_page_c_add, t.win_page_d_add})
            submit(b, app);
    }
    // Submitted last, after the blended pages, so the fade is applied on top of the rest of the
    // menu.
    submit(t.menu_fade_batch, app);
}
