// Host windowing: one SDL2 window behind a Windows-numbered message queue, the
// debugger output sink, message boxes and the asynchronous key state.
#pragma once

#include <cstddef>
#include <cstdint>

using host_window = struct host_window_rec *;
using host_wparam = uintptr_t;
using host_lparam = intptr_t;
using host_lresult = intptr_t;
using host_wndproc = host_lresult (*)(host_window window, uint32_t message, host_wparam wparam,
                                      host_lparam lparam);

// Message numbers as the window procedure tests them.
enum : uint32_t {
    HOST_MSG_DESTROY = 2,
    HOST_MSG_MOVE = 3,
    HOST_MSG_SIZE = 5,
    HOST_MSG_ACTIVATE = 6,
    HOST_MSG_PAINT = 15,
    HOST_MSG_CLOSE = 16,
    HOST_MSG_QUIT = 18,
    HOST_MSG_ACTIVATEAPP = 28,
    HOST_MSG_KEYDOWN = 256,
    HOST_MSG_KEYUP = 257,
    HOST_MSG_CHAR = 258,
    HOST_MSG_SYSKEYDOWN = 260,
    HOST_MSG_SYSKEYUP = 261,
    HOST_MSG_COMMAND = 273,
    HOST_MSG_SYSCOMMAND = 274,
    HOST_MSG_TIMER = 275,
    HOST_MSG_MOUSEMOVE = 512,
    HOST_MSG_LBUTTONDOWN = 513,
    HOST_MSG_LBUTTONUP = 514,
    HOST_MSG_LBUTTONDBLCLK = 515,
    HOST_MSG_RBUTTONDOWN = 516,
    HOST_MSG_RBUTTONUP = 517,
    HOST_MSG_RBUTTONDBLCLK = 518,
    HOST_MSG_MBUTTONDOWN = 519,
    HOST_MSG_MBUTTONUP = 520,
    HOST_MSG_MBUTTONDBLCLK = 521,
    HOST_MSG_DEVICECHANGE = 537,
};

// Size message wparam values.
enum : uint32_t { HOST_SIZE_RESTORED = 0, HOST_SIZE_MINIMIZED = 1, HOST_SIZE_MAXIMIZED = 2 };

// Virtual-key codes delivered with key messages (letters and digits are their ASCII
// upper-case codes).
enum : uint32_t {
    HOST_VK_BACK = 0x08,
    HOST_VK_TAB = 0x09,
    HOST_VK_RETURN = 0x0D,
    HOST_VK_SHIFT = 0x10,
    HOST_VK_CONTROL = 0x11,
    HOST_VK_MENU = 0x12,
    HOST_VK_PAUSE = 0x13,
    HOST_VK_ESCAPE = 0x1B,
    HOST_VK_SPACE = 0x20,
    HOST_VK_PRIOR = 0x21,
    HOST_VK_NEXT = 0x22,
    HOST_VK_END = 0x23,
    HOST_VK_HOME = 0x24,
    HOST_VK_LEFT = 0x25,
    HOST_VK_UP = 0x26,
    HOST_VK_RIGHT = 0x27,
    HOST_VK_DOWN = 0x28,
    HOST_VK_INSERT = 0x2D,
    HOST_VK_DELETE = 0x2E,
    HOST_VK_NUMPAD0 = 0x60,
    HOST_VK_F1 = 0x70,
    HOST_VK_F12 = 0x7B,
};

struct host_msg {
    host_window window;
    uint32_t message;
    host_wparam wparam;
    host_lparam lparam;
};

struct host_rect {
    int32_t left, top, right, bottom;
};

// Window classes and windows. A class binds a name to a window procedure.
int host_register_class(const char *class_name, uint32_t class_style, host_wndproc proc);
int host_unregister_class(const char *class_name);
host_window host_create_window(uint32_t ex_style, const char *class_name, const char *title,
                               uint32_t style, int x, int y, int width, int height);
void host_show_window(host_window window);
void host_update_window(host_window window);
int host_destroy_window(host_window window);
// Grows a client rectangle to the outer rectangle of a window of this style.
void host_adjust_window_rect(host_rect *rect, uint32_t style, int has_menu);
// Desktop resolution and colour depth, as a device context reports them.
void host_desktop_info(int *width, int *height, int *bpp);
void host_show_cursor(int show);

// The message queue. SDL events are turned into messages when the queue is pumped.
int host_peek_message(host_msg *out, int remove);
void host_wait_message(void);
int host_translate_message(const host_msg *msg);
host_lresult host_dispatch_message(const host_msg *msg);
host_lresult host_send_message(host_window window, uint32_t message, host_wparam wparam,
                               host_lparam lparam);
int host_post_message(host_window window, uint32_t message, host_wparam wparam, host_lparam lparam);
void host_post_quit_message(int exit_code);
host_lresult host_def_window_proc(host_window window, uint32_t message, host_wparam wparam,
                                  host_lparam lparam);
void host_begin_paint(host_window window);
void host_end_paint(host_window window);

// Message box: returns the button pressed (1 = OK). Headless, it prints and returns 1.
int host_message_box(host_window window, const char *text, const char *caption, uint32_t type);
// The debugger's output: standard error while a debugger is taken to be attached
// (HARROWMERE_DEBUG=1), else nowhere, as with no debugger.
void host_debugger_output(const char *text);
// Overrides HARROWMERE_DEBUG for whether a debugger is attached; -1 goes back to it.
void host_set_debugger_attached(int attached);
int host_debugger_attached(void);
// A line for the person running the program (a missing settings file, no sound): always
// on standard error, whatever the debug setting.
void host_notice(const char *text);
// The screen-saver-running system parameter.
void host_set_screensaver_running(int running);
int host_get_screensaver_running(void);

// Asynchronous key state by virtual key: bit 15 while down, bit 0 when pressed since
// the last query.
int16_t host_get_async_key_state(int vk);

// The SDL window behind a host window, for the display stand-ins (opaque here).
void *host_window_sdl(host_window window);
// Whether windows made from now on can take an OpenGL context (1, the default): only the
// 3-D device's back end needs one, and without it the GL library is never loaded.
void host_set_window_gl(int on);

// Bounded run: HARROWMERE_FRAMES=N posts the close message to the window once the
// queue has been found empty N times (each empty peek starts a frame). 0 = unbounded.
void host_set_frame_limit(long frames);
long host_frame_limit(void);
long host_frames_started(void);

// Ending by signal: after this, SIGTERM or SIGINT queues the close message for the first
// window (the one made next, before there is one), so that the program ends as a close
// ends it. A later signal ends it at once when the state is written; before that it
// gives the orderly end a few seconds, then writes the state itself and ends. SIGXFSZ is
// ignored: a write past a file-size limit fails as on a full disk.
void host_close_on_signals(void);
int host_close_signalled(void);
// The state a signal's end writes (`bytes` stays valid for the run), and the orderly
// end's writing of it: begin returns 1 when it may write (a handler that is writing it
// ends the program instead), done once it is written.
void host_signal_state(const void *bytes, size_t size, const char *path);
int host_signal_state_begin(void);
void host_signal_state_done(void);

// HARROWMERE_DEBUG=1: the engine's debug lines are wanted on the debugger's output.
int host_debug_requested(void);

// A failure that ends play. The first text given is kept for the program's exit, which
// reports it on standard error (unless `shown` says it is there already) and ends with
// a failure status. Null while there is none.
void host_set_exit_failure(const char *text, int shown);
const char *host_exit_failure(int *shown);
