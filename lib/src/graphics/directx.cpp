// The application record, its window and window procedure, and the frame loop.
#include "graphics/directx.h"

#include <climits>
#include <cstdio>
#include <ctime>

#include "graphics/cycles.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_init.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "host/host_rand.h"
#include "host/host_window.h"
#include "mem/mem.h"

// Owns the application record from creation to release and runs the program around it.
// app_win_main calls the game's entry, takes the record installed through app_set or builds a
// default one, creates the window, runs messages and frames until quit is set, then tears down.
// The window procedure gets no record argument, so it finds the record through the global pointer
// and passes input to the callbacks stored there. A module switch is parked in the record and
// carried out by the frame loop between frames.
static const char SRC[] = "lib/src/graphics/directx";

static const uint32_t CLASS_STYLE_DEFAULT = 11;
static const uint32_t STYLE_FULL_SCREEN = 0x80000000u;
static const uint32_t STYLE_WINDOWED = 0x80CA0000u;
static const uint32_t STYLE_MENU_BIT = 1u << 19;
static const uint32_t EX_STYLE_APP_WINDOW = 0x40000u;

// The one current record. app_set is the only place that assigns it, which keeps the debug routing
// in step with it.
static app_record *g_app;
// Set when the game's init ran and failed, so that its shutdown can release what the
// init had made before the failure.
static int g_init_failed;

// Joins the two counter words into one unsigned value, so that intervals are plain subtractions:
// high 1 and low 2 give 4294967298.
static uint64_t cycles_now() {
    cycle_count count;
    cycle_count_read(&count);
    return (uint64_t(uint32_t(count.high)) << 32) | count.low;
}

// The record starts zeroed, so callbacks, pointers and options not set here are null or 0. The
// call blocks for more than a second, because the cycle rate is measured by spinning on the
// millisecond clock.
app_record *app_alloc(void) {
    auto *app = static_cast<app_record *>(mem_calloc(1, sizeof(app_record), SRC, __LINE__));
    if (!app) return nullptr;
    app->debug_output = 1;
    app->log_output = 1;
    cycle_count rate;
    app->cycles_per_second = cycle_count_per_second(&rate);
    // The same rate as cycles_per_second, kept as an integer.
    app->cycles_per_second_count = (uint64_t(uint32_t(rate.high)) << 32) | rate.low;
    app->projection_params.fov = 90.0f;
    app->projection_params.near_plane = 5.0f;
    app->projection_params.far_plane = 2000.0f;
    return app;
}

app_record *app_create_default(void) {
    app_record *app = app_alloc();
    if (!app) return nullptr;
    app->width = 640;
    app->height = 480;
    // The last two members are the inclusive right and bottom edges: 0 + 640 - 1 = 639 and 0 + 480
    // - 1 = 479.
    app->viewport = {0, 0, 640, 480, 639, 479};
    app->bpp = 16;
    app->full_screen = 1;
    app->primary_device = 1;
    app->system_memory = 0;
    app->buffers = 2;
    app->driver_kind = 0;
    app->use_d3d = 1;
    app->software_device = 1;
    app->zbuffer_wanted = 1;
    app->rgb_color_model = 1;
    app->matrix_stack_depth = 32;
    // The record keeps only the pointers to its title and class name, and app_destroy does not
    // free them; string literals satisfy that.
    app->window_title = "DEFAULT";
    app->class_name = "DEFAULT CLASS";
    // The default shutdown merely sets quit. A game with resources to release puts its own
    // function here.
    app->callbacks.on_shutdown = app_request_quit;
    return app;
}

void app_set(app_record *app) {
    g_app = app;
    // The debug output routes by the program's record: hand it where the options live.
    debug_routing routing = {};
    // The routing holds the addresses of fields inside the record, not their values, so later
    // changes to the flags or the log take effect without another app_set call. It also means the
    // record must not be freed while it is routed.
    if (app) routing = {&app->log_output, &app->debug_output, &app->log};
    debug_set_routing(app ? &routing : nullptr);
}

app_record *app_get(void) {
    return g_app;
}

host_window app_get_window(void) {
    return g_app ? g_app->window : nullptr;
}

// The order matters: the log is closed while the record still holds it, app_set(nullptr) then
// withdraws the global pointer and the routing into the record, and only then is the memory freed.
// A second call finds no record and does nothing.
void app_destroy(void) {
    if (!g_app) return;
    app_record *app = g_app;
    log_file_close(app->log);
    app->log = nullptr;
    app_set(nullptr);
    mem_free(app, SRC, __LINE__);
}

void app_request_quit(app_record *app) {
    if (app) app->quit = 1;
}

// Registration and unregistration both take the name from here, so they agree as long as the class
// fields do not change in between. An own class without a name falls back to the record's class
// name.
static const char *window_class_name(const app_record *app) {
    if (app->use_own_class && app->window_class.class_name) return app->window_class.class_name;
    return app->class_name;
}

// Registers the class, creates and shows the window, checks the colour depth, then runs the game's
// init and enter callbacks. On 0 the window may already exist and stays in the record for
// app_win_main to destroy.
int app_create_window(void *instance, app_record *app) {
    if (!app) return 0;
    const char *class_name = window_class_name(app);
    uint32_t class_style = app->use_own_class ? app->window_class.style : CLASS_STYLE_DEFAULT;
    if (!host_register_class(class_name, class_style, app_window_proc)) return 0;

    uint32_t style = app->full_screen ? STYLE_FULL_SCREEN : STYLE_WINDOWED;
    // An own style replaces either default, but full_screen still decides whether the size is
    // adjusted below.
    if (app->use_own_style) style = app->window_style;

    int width = app->width;
    int height = app->height;
    // In windowed mode width and height describe the client area, so the outer size is derived by
    // adding the frame, and the menu if the style has one.
    if (!app->full_screen) {
        host_rect rect = {0, 0, app->width, app->height};
        host_adjust_window_rect(&rect, style, (style & STYLE_MENU_BIT) != 0);
        width = rect.right - rect.left + 1;
        height = rect.bottom - rect.top + 1;
    }

    // Only the Direct3D back end draws with OpenGL; the software rasteriser's window takes
    // none, so that its GL library is never loaded. The choice is this window's alone:
    // the next window made takes OpenGL again.
    host_set_window_gl(app->driver_kind == 0);
    host_window window = host_create_window(EX_STYLE_APP_WINDOW, class_name, app->window_title,
                                            style, INT_MIN, INT_MIN, width, height);
    host_set_window_gl(1);
    if (!app->show_cursor) host_show_cursor(0);
    app->window = window;
    if (!window) return 0;

    host_show_window(window);
    host_update_window(window);
    host_desktop_info(&app->desktop_width, &app->desktop_height, &app->desktop_bpp);
    // Only a windowed program must match the desktop's depth. The check comes before on_init, so a
    // mismatch ends the start-up without a shutdown callback.
    if (!app->full_screen && app->bpp > 0 && app->bpp != app->desktop_bpp) {
        char text[128];
        snprintf(text, sizeof text,
                 "Requested bits per pixel (%d) doesn't match desktop bits per pixel (%d)",
                 app->bpp, app->desktop_bpp);
        app_message_box(app, text, "ERROR", 0);
        return 0;
    }
    // A depth of 0 means that the desktop's depth is taken over, so on_init sees the actual
    // figure.
    if (app->bpp == 0) app->bpp = app->desktop_bpp;

    if (app->callbacks.on_init) {
        if (!app->callbacks.on_init(app)) {
            // Tells app_win_main that init ran and failed, as opposed to a failure before init,
            // where there is nothing for on_shutdown to release.
            g_init_failed = 1;
            return 0;
        }
        if (app->callbacks.on_enter) app->callbacks.on_enter(app);
    }
    return 1;
}

host_lresult app_window_proc(host_window window, uint32_t message, host_wparam wparam,
                             host_lparam lparam) {
    app_record *app = g_app;
    if (!app) return 0;
    // Messages can arrive while the window is still being created, before app_create_window has
    // stored the handle, so each message stores it.
    app->window = window;
    app_callbacks &cb = app->callbacks;
    switch (message) {
    case HOST_MSG_DESTROY:
        return 0;
    case HOST_MSG_MOVE:
        // The coordinates are signed 16-bit halves, since a window can lie left of or above the
        // origin: 0xFFF8 becomes -8. The sizes below are unsigned.
        app->window_x = int16_t(lparam & 0xFFFF);
        app->window_y = int16_t((lparam >> 16) & 0xFFFF);
        return 0;
    case HOST_MSG_SIZE:
        app->client_width = uint16_t(lparam & 0xFFFF);
        app->client_height = uint16_t((lparam >> 16) & 0xFFFF);
        // The frame loop reads this flag to stop drawing and flipping until a later size message
        // clears it.
        app->minimised = wparam == HOST_SIZE_MINIMIZED ? 1 : 0;
        return 0;
    case HOST_MSG_ACTIVATE:
        host_debugger_output("WM_ACTIVATE \n");
        return 0;
    case HOST_MSG_PAINT:
        host_begin_paint(window);
        host_end_paint(window);
        return 0;
    case HOST_MSG_CLOSE:
        host_set_screensaver_running(0);
        debug_print("WM_CLOSE \n");
        // Closing only raises the flag; the window stays until the frame loop has ended and
        // app_win_main destroys it.
        app_request_quit(app);
        host_post_quit_message(0);
        return 0;
    case HOST_MSG_QUIT:
        debug_print("WM_QUIT \n");
        app->exit_code = int32_t(wparam);
        return 0;
    case HOST_MSG_ACTIVATEAPP:
        host_debugger_output("WM_ACTIVATEAPP \n");
        if (cb.on_activate) cb.on_activate(wparam, app);
        return 0;
    case HOST_MSG_KEYDOWN:
    case HOST_MSG_KEYUP:
    case HOST_MSG_CHAR:
        if (cb.on_keys) cb.on_keys(message, wparam, lparam, app);
        // Ctrl+Q ends play from every module, as Q comes up. Ctrl counts when it is down now
        // or was pressed since the last query, so that a second Ctrl+Q with Ctrl still held
        // works too.
        if (message == HOST_MSG_KEYUP && wparam == 'Q' &&
            (host_get_async_key_state(HOST_VK_CONTROL) & 0x8001))
            host_send_message(window, HOST_MSG_CLOSE, host_wparam(app->exit_code), 0);
        return 0;
    case HOST_MSG_SYSKEYDOWN:
        // System keys, such as Alt combinations, stop here and do not reach on_keys.
        return 1;
    case HOST_MSG_COMMAND:
        host_debugger_output("Command\n");
        return 0;
    case HOST_MSG_SYSCOMMAND:
        host_debugger_output("System Command\n");
        return 0;
    case HOST_MSG_TIMER:
        return 0;
    case HOST_MSG_DEVICECHANGE:
        if (cb.on_device_change) cb.on_device_change(wparam, lparam, app);
        return 0;
    default:
        // This range covers movement and the left, right and middle buttons. The wheel message
        // lies above it and goes to the default procedure.
        if (message >= HOST_MSG_MOUSEMOVE && message <= HOST_MSG_MBUTTONDBLCLK) {
            if (cb.on_mouse) cb.on_mouse(message, wparam, lparam, app);
            return 0;
        }
        return host_def_window_proc(window, message, wparam, lparam);
    }
}

// The text goes to the debug output in any case, but a box appears only in windowed mode with
// log_output set. Without a box the result is 1, and without a record it is 2.
int app_message_box(app_record *app, const char *text, const char *caption, uint32_t type) {
    if (!app) return 2;
    char line[1024];
    snprintf(line, sizeof line, "%s\n", caption ? caption : "");
    debug_print(line);
    snprintf(line, sizeof line, "  %s\n", text ? text : "");
    debug_print(line);
    if (!app->full_screen && app->log_output)
        return host_message_box(app->window, text, caption, type);
    return 1;
}

// Publishes the frames counted since the last stamp once at least one second of cycles has passed.
// The count is not divided by the elapsed time, so 60 frames give 60.0 even if slightly more than
// a second went by, and the function must be called often to be accurate.
void app_measure_frame_rate(app_record *app) {
    if (!app) return;
    uint64_t now = cycles_now();
    if (double(now - app->rate_stamp) >= app->cycles_per_second) {
        app->frames_per_second = app->frames_this_second;
        app->frames_this_second = 0.0;
        app->rate_stamp = now;
    }
}

static void run_frame_loop(app_record *app) {
    host_msg msg;
    while (!app->quit) {
        // Takes one message per pass and starts over, so a frame is drawn only when the queue is
        // empty and quit is checked after each message.
        if (host_peek_message(&msg, 1)) {
            host_translate_message(&msg);
            host_dispatch_message(&msg);
            continue;
        }
        uint64_t frame_start = cycles_now();
        app->frame_count += 1.0;
        // Switching here, before the frame callback, means a module is never replaced in the
        // middle of its own frame.
        app_module_tick(app);
        // The restore must succeed before on_frame may draw. When it fails the frame is skipped
        // and not counted, though the flip below is still attempted.
        if (!app->minimised && dx_restore_lost_surfaces(app) && app->callbacks.on_frame) {
            app->callbacks.on_frame(app);
            app->frames_this_second += 1.0;
        }
        if (!app->minimised) {
            uint64_t before = cycles_now();
            gfx_flip(app);
            uint64_t after = cycles_now();
            if (app->stats) app->stats->present_cycles = after - before;
        }
        // Sleeps until a message arrives, so that a minimised program does not spin. The sleep
        // falls inside the interval stored as frame_cycles.
        if (app->wait_messages || app->minimised) host_wait_message();
        uint64_t frame_end = cycles_now();
        if (app->stats) app->stats->frame_cycles = frame_end - frame_start;
    }
}

int app_win_main(void (*game_entry)(void), void *instance) {
    if (game_entry) game_entry();
    app_record *app = app_get();
    if (!app) app = app_create_default();
    // Needed for a default record, and harmless for one the game's entry has already installed.
    app_set(app);
    int result = 0;
    if (app) {
        // A nonzero seed makes the random sequence repeatable; 0 takes the current time.
        host_srand(app->random_seed ? app->random_seed : uint32_t(time(nullptr)));
        app->instance = instance;
        g_init_failed = 0;
        if (app_create_window(instance, app)) {
            host_set_screensaver_running(1);
            run_frame_loop(app);
            // The running module leaves first, while everything on_shutdown releases still exists.
            if (app->callbacks.on_exit) app->callbacks.on_exit(app);
            if (app->callbacks.on_shutdown) app->callbacks.on_shutdown(app);
            result = app->exit_code;
        } else if (g_init_failed && app->callbacks.on_shutdown) {
            // A failed init still gets its shutdown: display, sound, input and timers
            // that it had started are released.
            app->callbacks.on_shutdown(app);
        }
        if (app->window) host_destroy_window(app->window);
        // Cleared after the destroy call, because the window procedure stores the handle again
        // with each message it handles.
        app->window = nullptr;
        // The class goes with the window, so that a later run in this process can
        // register it again.
        host_unregister_class(window_class_name(app));
    }
    app_destroy();
    return result;
}

// Module switching.

int app_switch_module(const module_record *module, app_record *app) {
    // Only one request can wait. Until the switch is complete a further one is refused with 0,
    // including one made from the on_exit or on_enter that the switch itself runs.
    if (!module || !app || app->switch_pending) return 0;
    // The module is copied, so the caller's record need not outlive the call.
    app->callbacks.pending_module = *module;
    app->switch_pending = 1;
    return 1;
}

// Replaces just the five module callbacks. Init, shutdown, activation and device-change callbacks
// belong to the program and survive each switch.
void app_install_pending_module(app_record *app) {
    if (!app) return;
    const module_record &m = app->callbacks.pending_module;
    app->callbacks.on_enter = m.on_enter;
    app->callbacks.on_exit = m.on_exit;
    app->callbacks.on_frame = m.on_frame;
    app->callbacks.on_mouse = m.on_mouse;
    app->callbacks.on_keys = m.on_keys;
}

app_record *app_module_tick(app_record *app) {
    if (!app || !app->switch_pending) return app;
    // The old module's exit must run before the install overwrites its pointer; the enter call
    // after it already reaches the new module.
    if (app->callbacks.on_exit) app->callbacks.on_exit(app);
    app_install_pending_module(app);
    if (app->callbacks.on_enter) app->callbacks.on_enter(app);
    app->switch_pending = 0;
    return app;
}

// Fills the five callbacks and leaves the two leading words of the caller's record as they were.
void app_get_module_callbacks(module_record *module, app_record *app) {
    if (!module || !app) return;
    module->on_enter = app->callbacks.on_enter;
    module->on_exit = app->callbacks.on_exit;
    module->on_frame = app->callbacks.on_frame;
    module->on_mouse = app->callbacks.on_mouse;
    module->on_keys = app->callbacks.on_keys;
}

void app_set_sw_state(void *state, app_record *app) {
    if (app) app->sw_state = state;
}

void *app_get_sw_state(app_record *app) {
    return app ? app->sw_state : nullptr;
}

void app_set_driver_table(driver_table *table, app_record *app) {
    if (app) app->driver_table = table;
}

driver_table *app_get_driver_table(app_record *app) {
    return app ? app->driver_table : nullptr;
}

int app_get_log_flag(app_record *app) {
    return app ? app->log_output : 0;
}

// Sets both output flags at once, although app_get_log_flag reads back only log_output.
void app_set_debug_output(int flag, app_record *app) {
    if (!app) return;
    app->log_output = flag;
    app->debug_output = flag;
}

void app_set_blend_override(int index, app_record *app) {
    if (!app || index < 0 || index > 4) return;
    app->blend_override = 1;
    // The state pointer is taken now, so a later change to blend_states[index] does not alter an
    // override already set.
    app->blend_override_state = app->blend_states[index];
}

void app_clear_blend_override(app_record *app) {
    if (app) app->blend_override = 0;
}

// Stores the four values unchecked and leaves the lead member alone; an index other than 0 or 1 is
// ignored.
void app_set_dirty_rect(int index, int x, int y, int width, int height, app_record *app) {
    if (!app || index < 0 || index > 1) return;
    app_dirty_rect &r = app->dirty_rects[index];
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
}

// Works on the current global record rather than a passed one, and returns null before app_set has
// installed it.
void *app_dd_object(int index) {
    if (!g_app || index < 0 || index > 2) return nullptr;
    return g_app->surfaces[index];
}
