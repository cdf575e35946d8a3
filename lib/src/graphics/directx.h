// The application record, the window and its procedure, the frame loop and module
// switching.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"
#include "graphics/pixfmt.h"
#include "host/host_window.h"

// Declares the single record that the graphics code shares, along with the functions that create
// it, run its window and switch its modules. Options are filled in before app_win_main creates the
// window; window state, timing and display objects are filled in as the program runs. The record
// is passed to callbacks and driver functions as their context, while the global pointer serves
// callers that have no record at hand. Pointers to other graphics types are held by forward
// declaration, which keeps their headers out of this one.
struct app_record;
struct host_ddraw;
struct host_surface;
struct host_surface_desc;
struct host_clipper;
struct host_d3d;
struct host_d3d_device;
struct host_d3d_viewport;
struct host_d3d_material;
struct d3d_device_entry;
struct list_record;
struct stack_record;
struct object_registry;
struct log_file;
struct driver_table;
struct render_group;
struct render_state;
struct frame_stats;
struct instance_list;
struct prim_batch_pool;
struct sort_list;
struct draw_list;
struct state_groups;

using app_proc = void (*)(app_record *app);
using app_init_proc = int (*)(app_record *app);
using app_message_proc = void (*)(uint32_t message, host_wparam wparam, host_lparam lparam,
                                  app_record *app);
using app_activate_proc = void (*)(host_wparam active, app_record *app);
using app_device_change_proc = void (*)(host_wparam wparam, host_lparam lparam, app_record *app);

// A game module: two words the switch does not read, then five callbacks.
struct module_record {
    uintptr_t word0;
    uintptr_t word1;
    // These five are copied into the live callbacks when the switch happens, and a null one is
    // skipped when its turn comes.
    app_proc on_enter;
    app_proc on_exit;
    app_proc on_frame;
    app_message_proc on_mouse;
    app_message_proc on_keys;
};

// The live callbacks. on_init runs once after the window exists and stops the start-up by
// returning 0; on_enter follows it. At the end on_exit runs before on_shutdown.
struct app_callbacks {
    app_init_proc on_init;
    app_proc on_shutdown;
    app_proc on_enter;
    app_proc on_exit;
    app_proc on_frame;
    app_message_proc on_mouse;
    app_message_proc on_keys;
    // The requested module waits here, apart from the live callbacks, so that the old module keeps
    // running until the tick.
    module_record pending_module;
    app_activate_proc on_activate;
    app_device_change_proc on_device_change;
};

// The right and bottom edges are inclusive, so they equal x + width - 1 and y + height - 1.
struct app_viewport {
    int32_t x, y, width, height, right, bottom;
};

struct app_dirty_rect {
    int32_t lead, x, y, width, height;
};

struct app_projection_params {
    float fov;
    float near_plane;
    float far_plane;
    float projection_offset_x;
    float projection_offset_y;
};

// A window-class description supplied by a caller that wants its own class.
struct app_window_class {
    uint32_t style;
    host_wndproc proc;
    const char *class_name;
};

// Display objects are the display start-up's own records; the record keeps their
// addresses.
struct app_record {
    // Run state and window.
    int32_t quit;
    // Filled in once the window has been shown; the windowed depth check compares bpp with
    // desktop_bpp.
    int32_t desktop_width, desktop_height, desktop_bpp;
    int32_t window_x, window_y;
    int32_t client_width, client_height;
    // While this is set, the loop neither draws nor flips and waits for messages.
    int32_t minimised;
    double frame_count;
    double cycles_per_second;
    uint64_t cycles_per_second_count;
    // A running count, raised after each on_frame call and reset when app_measure_frame_rate
    // publishes it as frames_per_second.
    double frames_this_second;
    double frames_per_second;
    // Counter value at the last publication, in cycles and not milliseconds.
    uint64_t rate_stamp;
    void *instance;
    host_window window;
    // The result of app_win_main when the window was created successfully; otherwise that result
    // is 0.
    int32_t exit_code;
    int32_t dx_ready;

    // DirectDraw and Direct3D objects.
    list_record *dd_devices;
    int32_t modes_enumerated, modes_matched;
    host_ddraw *ddraw, *ddraw2;
    // Reached from outside by index 0 to 2 through app_dd_object.
    host_surface *surfaces[3];
    host_surface_desc *surface_descs[3];
    host_surface *zbuffer;
    host_clipper *clipper;
    int32_t display_mode_known;
    host_surface_desc *display_mode;
    host_ddraw *primary_ddraw;
    int32_t primary_mode_known;
    host_surface_desc *primary_mode;
    list_record *d3d_devices;
    host_d3d *d3d;
    host_d3d_device *d3d_device;
    list_record *tex_formats;
    d3d_device_entry *d3d_device_record;
    host_d3d_viewport *d3d_viewport;
    host_d3d_material *background;
    host_d3d *direct3d2;
    host_d3d_device *d3d_device2;
    host_d3d_viewport *d3d_viewport2;

    // Renderer data.
    list_record *group_list;
    render_group *render_camera[2];
    stack_record *matrix_stacks[2];
    // Right-hand factor for deferred instances in matrix mode 2, so it must be current when an
    // instance is deferred, not when the list is drawn.
    float_matrix scratch_matrix;
    instance_list *instances;
    // The blend lookup reads column 1 of the CAPS_HW_TRIANGLE row to see whether flat and stippled
    // blending are available.
    uint32_t caps_summary[4][2];
    // Untyped here; the blend lookup casts the hardware one to host_d3d_device_desc and finds no
    // blend mode while it is null.
    void *hw_device_desc, *emu_device_desc;
    void *hw_dd_caps, *emu_dd_caps;
    // May be null, in which case the frame loop skips its timings.
    frame_stats *stats;
    frame_stats *stats_second;
    pixel_format display_format;

    // Drawing state.
    render_state *blend_states[5];
    // The debug routing holds the addresses of this flag, the next one and the log, so the record
    // must stay in place while it is current.
    int32_t debug_output;
    int32_t log_output;
    log_file *log;
    int32_t mouse_x, mouse_y;
    app_viewport viewport;
    int32_t projection_height;
    app_dirty_rect dirty_rects[2];
    float_matrix screen_matrix;
    float_matrix screen_matrix_t;
    struct prim_batch_pool *prim_batch_pool;
    object_registry *tex_registry;
    stack_record *psx_matrix_stack;
    int32_t sort_enabled;
    struct sort_list *sort_list;
    // Stays set until the new module's on_enter has returned, which blocks nested requests.
    int32_t switch_pending;
    int32_t render_pass;
    int32_t flat_shading_override;
    void *sw_state;
    struct driver_table *driver_table;
    struct draw_list *draw_list;
    // Clearing the override resets only this flag, so the state pointer beside it is meaningful
    // only while the flag is set.
    int32_t blend_override;
    render_state *blend_override_state;
    struct state_groups *state_groups;

    // Display and renderer options.
    int32_t caps;
    int32_t alpha;
    int32_t wait_messages;
    // In windowed mode width and height are the client area; in full-screen mode they are passed
    // on as the window's size. A bpp of 0 takes the desktop's depth.
    int32_t width, height, bpp;
    int32_t buffers;
    int32_t full_screen;
    int32_t primary_device;
    int32_t system_memory;
    int32_t windowed_back_in_system_memory;
    // Zero hides the cursor when the window is created, and zero is also what a fresh record
    // holds.
    int32_t show_cursor;
    int32_t color_key;
    int32_t use_d3d;
    // Zero asks for a window with OpenGL; other values create it without.
    int32_t driver_kind;
    // Selects vertex arrays instead of execute buffers. It is read when the Direct3D driver table
    // is built, so changing it later leaves the table as it was.
    int32_t d3d2;
    int32_t software_device;
    int32_t zbuffer_wanted;
    int32_t zbuffer_depth;
    int32_t rgb_color_model;
    int32_t matrix_stack_depth;
    app_projection_params projection_params;
    // Zero means the generator is seeded from the current time.
    uint32_t random_seed;
    const char *window_title;
    const char *class_name;
    int32_t use_own_class;
    app_window_class window_class;
    // When set, window_style replaces the default style for windowed and full-screen mode alike.
    int32_t use_own_style;
    uint32_t window_style;

    app_callbacks callbacks;

    int32_t sw_lock;
    int32_t *red_table_zero, *green_table_zero, *blue_table_zero;
    int32_t red_table[260], green_table[260], blue_table[260];
};

// Record, global pointer and window.
app_record *app_alloc(void);
app_record *app_create_default(void);
void app_set(app_record *app);
app_record *app_get(void);
host_window app_get_window(void);
// Frees the current record, so pointers to it, including those from app_get, are invalid
// afterwards.
void app_destroy(void);
void app_request_quit(app_record *app);
int app_create_window(void *instance, app_record *app);
host_lresult app_window_proc(host_window window, uint32_t message, host_wparam wparam,
                             host_lparam lparam);
int app_message_box(app_record *app, const char *text, const char *caption, uint32_t type);
void app_measure_frame_rate(app_record *app);
// The program entry: runs the game's entry, then the window and the frame loop.
int app_win_main(void (*game_entry)(void), void *instance);

// Module switching and record accessors.
int app_switch_module(const module_record *module, app_record *app);
// Returns the record it was given, whether or not a switch was waiting.
app_record *app_module_tick(app_record *app);
void app_install_pending_module(app_record *app);
void app_get_module_callbacks(module_record *module, app_record *app);
void app_set_sw_state(void *state, app_record *app);
void *app_get_sw_state(app_record *app);
// Stores the pointer without freeing a table that was there before.
void app_set_driver_table(driver_table *table, app_record *app);
driver_table *app_get_driver_table(app_record *app);
int app_get_log_flag(app_record *app);
void app_set_debug_output(int flag, app_record *app);
void app_set_blend_override(int index, app_record *app);
void app_clear_blend_override(app_record *app);
void app_set_dirty_rect(int index, int x, int y, int width, int height, app_record *app);
// Null for an index outside 0 to 2 or when no record is current.
void *app_dd_object(int index);
