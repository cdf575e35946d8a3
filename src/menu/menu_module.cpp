// The menu module: enter and exit, the paced frame, the sub-mode dispatch, the leave
// and the module's own pass over the 2-D batches.
#include "menu/menu_module.h"

#include "battle/battle.h"
#include "field/field.h"
#include "graphics/draw_list.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/sort_list.h"
#include "host/host_time.h"
#include "input/pad.h"
#include "main/hub.h"
#include "main/main.h"
#include "main/timer.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "menu/menu_script.h"
#include "menu/menu_switch.h"
#include "menu/results.h"
#include "wm/wm.h"

// Runs the menu as an application module: entering loads fonts, party faces and the layout, and
// each frame is paced, runs the screen that main_state and field_request select, then draws the
// queued batches. Screens only queue quads; menu_present_layers submits them in a fixed order
// inside the same scene. A screen ends by setting menu_leave_request, which is read after the
// scene has closed. The leave then picks the next main_state and switches the application to the
// world map's callbacks or the hub's.
double menu_frame_period;
cycle_count menu_frame_start;
// Zero until the first frame after entry, so that frame is not paced against a start time left
// from an earlier visit.
int32_t menu_started;
int32_t menu_clear_flag;
int32_t menu_leave_request;
// Takes precedence over main_state when the module leaves.
int32_t menu_results_done;
int32_t menu_load_result;
int32_t menu_all_faces_flag;
module_record menu_module_record;

namespace {

const menu_clock HOST_CLOCK = {host_cycle_counter, host_wait_cycles_until};
const menu_clock *g_clock = &HOST_CLOCK;

uint64_t counter_value(const cycle_count &count) {
    // Joins the halves that menu_module_main splits: high 1 and low 5 give 4294967301.
    return uint64_t(uint32_t(count.high)) << 32 | count.low;
}

// Writes the same words as menu_set_display_mode but leaves the draw flag alone; menu_module_main
// sets that each frame.
void set_viewport(int32_t x, int32_t y, int32_t w, int32_t h, int32_t low_res) {
    menu_viewport(0) = x;
    menu_viewport(1) = y;
    menu_viewport(2) = w;
    menu_viewport(3) = h;
    menu_low_res = low_res;
}

void submit(prim_batch *batch, app_record *app) {
    menu_batch_submit(batch, app);
    menu_batch_empty(batch);
}

void submit_faces(int32_t count, app_record *app) {
    for (int32_t slot = 0; slot < count; slot++)
        submit(menu_slot_batch(slot), app);
}

} // namespace

// Play keeps the host's clock; a clock of one's own only steps the module's checks.
void menu_set_clock(const menu_clock *clock) {
    // Only the pointer is kept, so the clock passed in must outlive its use; null brings the
    // host's clock back.
    g_clock = clock ? clock : &HOST_CLOCK;
}

// --- enter and exit ---------------------------------------------------------------------

void menu_load_party_faces(void) {
    for (int32_t slot = 0; slot < 3; slot++) {
        uint8_t id = party_slot_id(slot);
        // 0xFF marks an empty party slot, for which no face is loaded.
        if (id != 0xFF) menu_load_face(id, slot);
    }
}

void menu_free_party_faces(void) {
    for (int32_t slot = 0; slot < 3; slot++) {
        prim_batch *&batch = menu_slot_batch(slot);
        if (batch) prim_batch_release(&batch);
        // The reference reaches into the table, so this clears the slot itself: later submissions
        // skip it and a second call has nothing to release.
        batch = nullptr;
    }
}

void menu_module_init(app_record *app) {
    menu_active = 1;
    menu_load_font_pages(1);
    menu_load_party_faces();
    // A count of 6,100,000 cycles per second gives a period of 100,000. Without an application the
    // period is 0 and pacing never waits.
    menu_frame_period = (app ? app->cycles_per_second : 0.0) / 61.0;
    switch (get_resolution_mode()) {
    case 0:
        set_viewport(0, 0, 320, 240, 1);
        break;
    case 1:
        set_viewport(160, 120, 320, 240, 1);
        break;
    default:
        set_viewport(0, 0, 640, 480, 0);
        break;
    }
    // Reasons not listed here, the main menu among them, keep the flag's earlier value.
    if (main_state == MAIN_STATE_MENU) {
        uint8_t reason = field_request.reason;
        if (reason == REASON_NAME_ENTRY || reason == REASON_MENU_NONE) menu_clear_flag = 0;
        if (reason == REASON_SHOP || reason == REASON_SAVE_SCREEN) menu_clear_flag = 1;
    } else if (main_state == MAIN_STATE_LOAD_SCREEN) {
        menu_clear_flag = 1;
    }
    menu_started = 0;
}

void menu_module_exit(app_record *app) {
    prim_batch *&picture = menu_slot_batch(MENU_SLOT_PICTURE);
    // While the world map is active the picture stays loaded in its slot.
    if (!world_map_active && picture) {
        prim_batch_release(&picture);
        picture = nullptr;
    }
    menu_free_party_faces();
    menu_load_font_pages(0);
    menu_active = 0;
}

void menu_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

void menu_module_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

// --- the frame ----------------------------------------------------------------------------

void menu_frame_pacing(app_record *app) {
    const uint64_t start = counter_value(menu_frame_start);
    // The difference is taken in integers before the conversion, so a large counter value costs no
    // precision.
    const double elapsed = double(g_clock->read() - start);
    // A late frame is not made up: the next one gets its whole period.
    if (elapsed > menu_frame_period) return;
    // Adding 0.999999 before truncation rounds a fractional period up: 1000.25 waits 1001 cycles,
    // while 1000.0 stays 1000.
    if (elapsed < menu_frame_period)
        g_clock->wait_until(start + uint64_t(menu_frame_period + 0.999999));
}

static void leave(app_record *app) {
    // Finished results come first and bypass the cases below, so field_request is not marked done
    // on that path.
    if (menu_results_done) {
        main_state = int16_t(results_return_state);
        menu_results_done = 0;
    } else if (main_state == MAIN_STATE_MENU) {
        if (field_module.merge_party_into_field_party) field_module.merge_party_into_field_party();
        field_request.status = REQUEST_DONE;
        prev_module = MAIN_STATE_MENU;
        main_state = MAIN_STATE_FIELD;
    } else if (main_state == MAIN_STATE_LOAD_SCREEN) {
        prev_module = MAIN_STATE_LOAD_SCREEN;
        main_state = menu_load_result ? MAIN_STATE_NEW_GAME : MAIN_STATE_RESUME;
        // At start-up a successful load overrides both values just set: the game goes straight to
        // the field with no previous module, and the timer starts here.
        if (menu_load_result && load_screen_at_startup) {
            // The start state read at start-up is still the live one.
            prev_module = MAIN_STATE_NONE;
            main_state = MAIN_STATE_FIELD;
            start_game_timer();
        }
        // Cleared whether or not a game was loaded, so the start-up case applies to one leave
        // only.
        load_screen_at_startup = 0;
        menu_load_result = 0;
    }
    // Left set, this would end the module's next visit after one frame.
    menu_leave_request = 0;
    // The record is fetched first and then five callbacks are replaced, so whatever else it holds
    // goes into the switch as fetched.
    if (app) app_get_module_callbacks(&menu_module_record, app);
    if (world_map_active) {
        menu_module_record.on_enter = wm_module.enter;
        menu_module_record.on_exit = wm_module.exit;
        menu_module_record.on_frame = wm_module.frame;
        menu_module_record.on_mouse = wm_module.mouse;
        menu_module_record.on_keys = wm_module.keys;
    } else {
        menu_module_record.on_enter = hub_enter;
        menu_module_record.on_exit = hub_exit;
        menu_module_record.on_frame = hub_main;
        menu_module_record.on_mouse = hub_mouse;
        menu_module_record.on_keys = hub_keys;
    }
    // A refused switch (another one pending) is not retried.
    if (app) app_switch_module(&menu_module_record, app);
}

void menu_module_main(app_record *app) {
    // Waits out the rest of the previous frame, so it must come before the new start time is
    // stored.
    if (menu_started) menu_frame_pacing(app);
    const uint64_t now = g_clock->read();
    menu_frame_start.low = uint32_t(now);
    menu_frame_start.high = int32_t(uint32_t(now >> 32));
    menu_started = 1;
    if (!menu_script_active) pad_update(app);
    if (app) {
        // The pools and lists are emptied before any screen runs, since the screens fill them
        // again for this frame.
        instance_pool_reset(app);
        app_prim_batch_pool_reset(app);
        draw_list_clear(app);
        sort_list_clear(app);
        gfx_set_clear_color(0.0f, 0.0f, 0.0f, 1.0f, app);
        gfx_clear_viewport(menu_clear_flag ? 1 : 0, 1, 1, app);
        // If the scene cannot begin, the screen's logic is skipped along with its drawing; a leave
        // already requested is still handled below.
        if (gfx_begin_scene(0, app)) {
            // Set each frame, so a screen that disables drawing does so for the current frame at
            // most.
            menu_draw_enable_flag = 1;
            menu_dispatch_submode();
            menu_present_layers();
            gfx_end_scene(app);
        }
        if (app->stats) stats_reset(app->stats);
    }
    // Kept after the end of the scene so that modules are never switched in the middle of one.
    if (menu_leave_request) leave(app);
}

void menu_dispatch_submode(void) {
    // Runs in addition to the screen chosen below, not in place of it.
    if (battle_outcome == 4) battle_results_frame();
    // Its meaning depends on the reason: a shop, a character, the name entry's argument, or 1 to
    // run the main menu from the script stream.
    const uint16_t argument = field_request.parameter;
    switch (main_state) {
    case MAIN_STATE_WORLD_MAP:
        menu_frame(nullptr, nullptr);
        break;
    case MAIN_STATE_MENU:
        switch (field_request.reason) {
        case REASON_NAME_ENTRY:
            menu_run_name_entry(argument);
            break;
        case REASON_MENU_NONE:
            menu_leave_request = 1;
            break;
        case REASON_SHOP:
            menu_run_shop(argument);
            break;
        case REASON_MAIN_MENU:
            if (argument == 1)
                menu_frame(menu_script_stream, menu_script_stream_end);
            else
                menu_frame(nullptr, nullptr);
            break;
        case REASON_SAVE_SCREEN:
            menu_run_save_screen();
            break;
        case REASON_STASH_CHARACTER:
            // Stashing and unstashing have no screen: they do their work once and leave in the
            // same frame.
            menu_stash_character(argument);
            menu_leave_request = 1;
            break;
        case REASON_UNSTASH_CHARACTER:
            menu_unstash_character(argument);
            menu_leave_request = 1;
            break;
        default:
            break;
        }
        break;
    case MAIN_STATE_LOAD_SCREEN:
        menu_load_result = 0;
        // The result of the latest call is what counts; leave reads it at the end of this same
        // frame.
        menu_load_result = menu_run_load_screen();
        break;
    default:
        break;
    }
}

// --- drawing ------------------------------------------------------------------------------

void menu_present_layers(void) {
    app_record *app = app_get();
    menu_texture_table &t = menu_textures;
    const bool lo = menu_low_res != 0;
    // Opaque groups go first, then the blended ones over them, and the fade last so that it covers
    // everything.
    menu_select_pass(0, app);
    // Its rectangles are instances of its render group, which only the object slot draws;
    // the group leaves its additive state behind, so the pass is selected again after it.
    if (t.flat_add) {
        gfx_draw_object(t.flat_add, app);
        menu_select_pass(0, app);
    }
    submit(t.gouraud_opaque, app);
    if (lo) {
        submit(menu_slot_batch(MENU_SLOT_WIN_LO), app);
        submit(menu_slot_batch(MENU_SLOT_FONT_LO), app);
    } else {
        submit(t.win_page_a, app);
        submit(t.win_page_c, app);
        submit(t.win_page_b, app);
        submit(t.win_page_d, app);
        submit(t.font_page_a, app);
        submit(t.font_page_b, app);
    }
    // Slots 3 to 8 are submitted only for a party screen that has finished its setup or when the
    // flag asks for them; otherwise just the three party faces go out.
    const bool all_faces =
        (menu_current_screen == MENU_SCREEN_PARTY && menu_setup_done) || menu_all_faces_flag;
    submit_faces(all_faces ? MENU_FACE_SLOTS : 3, app);
    menu_select_pass(1, app);
    submit(t.flat_half, app);
    submit(t.gouraud_half, app);
    submit(t.gouraud_add, app);
    if (lo) {
        submit(menu_slot_batch(MENU_SLOT_WIN_LO_HALF), app);
        submit(menu_slot_batch(MENU_SLOT_WIN_LO_ADD), app);
    } else {
        submit(t.win_page_a_half, app);
        submit(t.win_page_a_add, app);
        submit(t.win_page_c_add, app);
        submit(t.win_page_b_add, app);
        submit(t.win_page_d_add, app);
    }
    // A back end that defers or depth-sorts blended groups (the rectangles) draws them here,
    // under the fade.
    draw_list_flush(app);
    sort_list_draw(app);
    gfx_set_render_state(RS_DITHER, 1, app);
    submit(t.menu_fade_batch, app);
    // Sets the viewport to the layout's own rectangle once all groups are drawn.
    gfx_set_viewport(menu_viewport(0), menu_viewport(1), menu_viewport(2), menu_viewport(3), app);
}

// For a screen that draws outside the module's own pass; every screen of this game draws
// inside it, so nothing calls this.
void menu_draw_faces(void) {
    app_record *app = app_get();
    menu_select_pass(0, app);
    submit_faces(MENU_FACE_SLOTS, app);
}

void menu_draw_fade(uint8_t alpha, float z) {
    const float x = float(menu_viewport(0)), y = float(menu_viewport(1));
    const float w = float(menu_viewport(2)), h = float(menu_viewport(3));
    // Black with the alpha in the top byte: 128 gives 0x80000000. All four corners share it, so
    // the fade is even across the viewport.
    const uint32_t colour = uint32_t(alpha) << 24;
    const uint32_t colours[4] = {colour, colour, colour, colour};
    menu_colour_quad(menu_textures.menu_fade_batch, x, y, x + w, y + h, colours, z);
}

void menu_set_clear_flag(int32_t flag) {
    menu_clear_flag = flag;
}

// --- text ---------------------------------------------------------------------------------

// The font's order: space and the printable ASCII range from 0x20 on map to codes 0-94.
void ascii_to_font_code(uint8_t *destination, const char *text) {
    // The destination needs one byte more than the text has characters, for the closing 0xFF. "A!"
    // becomes 0x21, 0x01, 0xFF; a null text writes the terminator alone.
    if (!destination) return;
    uint8_t *out = destination;
    for (const char *p = text; p && *p; p++) {
        // Made unsigned so that bytes from 0x80 up compare as large values; like control
        // characters, they turn into code 0, the space.
        const uint8_t c = uint8_t(*p);
        *out++ = (c >= 0x20 && c < 0x7F) ? uint8_t(c - 0x20) : 0;
    }
    *out = 0xFF;
}
