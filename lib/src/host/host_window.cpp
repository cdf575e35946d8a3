// Host windowing on SDL2: window classes and windows, the message queue fed from SDL
// events, key-to-character translation, the asynchronous key state, message boxes, the
// debugger output, the screen-saver flag, the bounded-run frame limit, ending by signal
// and the failure that the program's exit reports.
#include "host/host_window.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <signal.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "host/host_file.h"
#include "host/host_internal.h"
#include "host/host_run.h"
#include "host/host_time.h"

namespace {

// Style bits the window layer reads.
constexpr uint32_t STYLE_POPUP = 0x80000000u;
constexpr uint32_t STYLE_CAPTION = 0x00C00000u;
constexpr uint32_t STYLE_THICKFRAME = 0x00040000u;
// Class style: the window gets double-click messages.
constexpr uint32_t CLASS_DBLCLKS = 0x0008u;
// Position argument meaning "let the system place it".
constexpr int POS_DEFAULT = INT_MIN;

constexpr int CAPTION_HEIGHT = 20;
constexpr int BORDER_WIDTH = 3;
constexpr int MENU_HEIGHT = 20;

// Mouse button bits in mouse-message wparams.
constexpr host_wparam MOUSE_LEFT = 1;
constexpr host_wparam MOUSE_RIGHT = 2;
constexpr host_wparam MOUSE_MIDDLE = 16;

// Device-change wparams: arrival and removal of a device.
constexpr host_wparam DEVICE_ARRIVAL = 0x8000;
constexpr host_wparam DEVICE_REMOVED = 0x8004;

// Side-specific modifier keys, kept for the asynchronous key state.
constexpr int VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3,
              VK_LMENU = 0xA4, VK_RMENU = 0xA5;

// Modifier state that travels with each queued message.
constexpr uint8_t MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4, MOD_CAPS = 8;

constexpr int PUMP_MAX = 1024;

struct window_class {
    std::string name;
    uint32_t style;
    host_wndproc proc;
};

struct queued_msg {
    host_msg msg;
    uint8_t mods;
};

} // namespace

struct host_window_rec {
    SDL_Window *sdl;
    uint32_t sdl_id;
    std::string class_name;
    uint32_t class_style;
    host_wndproc proc;
    uint32_t style;
    int shown;
    int paint_pending;
    host_wparam last_size_wparam;
    host_lparam last_size_lparam;
};

namespace {

// Guards the queue, the class table and the window list: messages may be posted from
// any thread. Window procedures are always called with it released.
std::mutex g_lock;
std::deque<queued_msg> g_queue;
std::vector<window_class> g_classes;
std::vector<host_window> g_windows;

// Modifiers of the last message taken off the queue: translation reads these, so that
// a character follows the modifier state of its own key, not the state after a burst.
uint8_t g_msg_mods;

std::atomic<uint8_t> g_key_down[256];
std::atomic<uint8_t> g_key_pressed[256];
host_wparam g_mouse_buttons;
// A window close from SDL is followed by SDL's own quit event; one close is enough.
int g_close_seen;

std::mutex g_output_lock;
std::atomic<int> g_screensaver_running;

std::once_flag g_limit_once;
long g_frame_limit;
long g_frames_started;
int g_limit_posted;

std::mutex g_video_lock;
int g_video_up;
char g_gl_failure[256];

window_class *find_class(const char *name) {
    for (window_class &c : g_classes)
        if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    return nullptr;
}

bool is_live(host_window window) {
    if (!window) return false;
    for (host_window w : g_windows)
        if (w == window) return true;
    return false;
}

host_wndproc live_proc(host_window window) {
    std::lock_guard<std::mutex> lock(g_lock);
    return is_live(window) ? window->proc : nullptr;
}

uint8_t async_mods(void) {
    uint8_t mods = 0;
    if (g_key_down[HOST_VK_SHIFT]) mods |= MOD_SHIFT;
    if (g_key_down[HOST_VK_CONTROL]) mods |= MOD_CTRL;
    if (g_key_down[HOST_VK_MENU]) mods |= MOD_ALT;
    return mods;
}

uint8_t sdl_mods(uint16_t mod) {
    uint8_t mods = 0;
    if (mod & KMOD_SHIFT) mods |= MOD_SHIFT;
    if (mod & KMOD_CTRL) mods |= MOD_CTRL;
    if (mod & KMOD_ALT) mods |= MOD_ALT;
    if (mod & KMOD_CAPS) mods |= MOD_CAPS;
    return mods;
}

void queue_locked(host_window window, uint32_t message, host_wparam wparam, host_lparam lparam,
                  uint8_t mods) {
    g_queue.push_back({{window, message, wparam, lparam}, mods});
}

void queue(host_window window, uint32_t message, host_wparam wparam, host_lparam lparam,
           uint8_t mods) {
    std::lock_guard<std::mutex> lock(g_lock);
    queue_locked(window, message, wparam, lparam, mods);
}

host_lparam pack_xy(int x, int y) {
    return host_lparam((uint32_t(y) << 16) | (uint32_t(x) & 0xFFFFu));
}

// The window an SDL event belongs to; id 0 (events pushed without one) means the
// first live window.
host_window window_for_id(uint32_t id) {
    std::lock_guard<std::mutex> lock(g_lock);
    for (host_window w : g_windows)
        if (id == 0 || w->sdl_id == id) return w;
    return nullptr;
}

host_window first_window(void) {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_windows.empty() ? nullptr : g_windows.front();
}

// --- keys --------------------------------------------------------------------------

struct key_code {
    uint8_t vk;
    uint8_t scan;     // keyboard scan code (set 1)
    uint8_t extended; // the scan code has the extended prefix
    uint8_t side_vk;  // left/right modifier, 0 for other keys
};

constexpr uint8_t LETTER_SCAN[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

struct scancode_entry {
    SDL_Scancode sdl;
    key_code code;
};

const scancode_entry KEY_TABLE[] = {
    {SDL_SCANCODE_RETURN, {0x0D, 0x1C, 0, 0}},
    {SDL_SCANCODE_ESCAPE, {0x1B, 0x01, 0, 0}},
    {SDL_SCANCODE_BACKSPACE, {0x08, 0x0E, 0, 0}},
    {SDL_SCANCODE_TAB, {0x09, 0x0F, 0, 0}},
    {SDL_SCANCODE_SPACE, {0x20, 0x39, 0, 0}},
    {SDL_SCANCODE_MINUS, {0xBD, 0x0C, 0, 0}},
    {SDL_SCANCODE_EQUALS, {0xBB, 0x0D, 0, 0}},
    {SDL_SCANCODE_LEFTBRACKET, {0xDB, 0x1A, 0, 0}},
    {SDL_SCANCODE_RIGHTBRACKET, {0xDD, 0x1B, 0, 0}},
    {SDL_SCANCODE_BACKSLASH, {0xDC, 0x2B, 0, 0}},
    {SDL_SCANCODE_SEMICOLON, {0xBA, 0x27, 0, 0}},
    {SDL_SCANCODE_APOSTROPHE, {0xDE, 0x28, 0, 0}},
    {SDL_SCANCODE_GRAVE, {0xC0, 0x29, 0, 0}},
    {SDL_SCANCODE_COMMA, {0xBC, 0x33, 0, 0}},
    {SDL_SCANCODE_PERIOD, {0xBE, 0x34, 0, 0}},
    {SDL_SCANCODE_SLASH, {0xBF, 0x35, 0, 0}},
    {SDL_SCANCODE_CAPSLOCK, {0x14, 0x3A, 0, 0}},
    {SDL_SCANCODE_F11, {0x7A, 0x57, 0, 0}},
    {SDL_SCANCODE_F12, {0x7B, 0x58, 0, 0}},
    {SDL_SCANCODE_SCROLLLOCK, {0x91, 0x46, 0, 0}},
    {SDL_SCANCODE_PAUSE, {0x13, 0x45, 0, 0}},
    {SDL_SCANCODE_INSERT, {0x2D, 0x52, 1, 0}},
    {SDL_SCANCODE_HOME, {0x24, 0x47, 1, 0}},
    {SDL_SCANCODE_PAGEUP, {0x21, 0x49, 1, 0}},
    {SDL_SCANCODE_DELETE, {0x2E, 0x53, 1, 0}},
    {SDL_SCANCODE_END, {0x23, 0x4F, 1, 0}},
    {SDL_SCANCODE_PAGEDOWN, {0x22, 0x51, 1, 0}},
    {SDL_SCANCODE_RIGHT, {0x27, 0x4D, 1, 0}},
    {SDL_SCANCODE_LEFT, {0x25, 0x4B, 1, 0}},
    {SDL_SCANCODE_DOWN, {0x28, 0x50, 1, 0}},
    {SDL_SCANCODE_UP, {0x26, 0x48, 1, 0}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {0x90, 0x45, 1, 0}},
    {SDL_SCANCODE_KP_DIVIDE, {0x6F, 0x35, 1, 0}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x6A, 0x37, 0, 0}},
    {SDL_SCANCODE_KP_MINUS, {0x6D, 0x4A, 0, 0}},
    {SDL_SCANCODE_KP_PLUS, {0x6B, 0x4E, 0, 0}},
    {SDL_SCANCODE_KP_ENTER, {0x0D, 0x1C, 1, 0}},
    {SDL_SCANCODE_KP_1, {0x61, 0x4F, 0, 0}},
    {SDL_SCANCODE_KP_2, {0x62, 0x50, 0, 0}},
    {SDL_SCANCODE_KP_3, {0x63, 0x51, 0, 0}},
    {SDL_SCANCODE_KP_4, {0x64, 0x4B, 0, 0}},
    {SDL_SCANCODE_KP_5, {0x65, 0x4C, 0, 0}},
    {SDL_SCANCODE_KP_6, {0x66, 0x4D, 0, 0}},
    {SDL_SCANCODE_KP_7, {0x67, 0x47, 0, 0}},
    {SDL_SCANCODE_KP_8, {0x68, 0x48, 0, 0}},
    {SDL_SCANCODE_KP_9, {0x69, 0x49, 0, 0}},
    {SDL_SCANCODE_KP_0, {0x60, 0x52, 0, 0}},
    {SDL_SCANCODE_KP_PERIOD, {0x6E, 0x53, 0, 0}},
    {SDL_SCANCODE_LCTRL, {0x11, 0x1D, 0, VK_LCONTROL}},
    {SDL_SCANCODE_LSHIFT, {0x10, 0x2A, 0, VK_LSHIFT}},
    {SDL_SCANCODE_LALT, {0x12, 0x38, 0, VK_LMENU}},
    {SDL_SCANCODE_LGUI, {0x5B, 0x5B, 1, 0}},
    {SDL_SCANCODE_RCTRL, {0x11, 0x1D, 1, VK_RCONTROL}},
    {SDL_SCANCODE_RSHIFT, {0x10, 0x36, 0, VK_RSHIFT}},
    {SDL_SCANCODE_RALT, {0x12, 0x38, 1, VK_RMENU}},
    {SDL_SCANCODE_RGUI, {0x5C, 0x5C, 1, 0}},
    {SDL_SCANCODE_APPLICATION, {0x5D, 0x5D, 1, 0}},
};

// Virtual key and scan code of an SDL key; vk 0 for keys without one. Letters follow
// the keyboard layout (the key's symbol), everything else the key's position.
key_code key_lookup(const SDL_Keysym &keysym) {
    SDL_Scancode sc = keysym.scancode;
    key_code code = {0, 0, 0, 0};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        code.vk = uint8_t('A' + (sc - SDL_SCANCODE_A));
        code.scan = LETTER_SCAN[sc - SDL_SCANCODE_A];
    } else if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
        int index = sc - SDL_SCANCODE_1; // 1..9 then 0
        code.vk = uint8_t(index == 9 ? '0' : '1' + index);
        code.scan = uint8_t(0x02 + index);
    } else if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        code.vk = uint8_t(HOST_VK_F1 + (sc - SDL_SCANCODE_F1));
        code.scan = uint8_t(0x3B + (sc - SDL_SCANCODE_F1));
    } else {
        for (const scancode_entry &e : KEY_TABLE)
            if (e.sdl == sc) {
                code = e.code;
                break;
            }
    }
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        code.vk = uint8_t('A' + (keysym.sym - SDLK_a));
    return code;
}

void key_state_update(const key_code &code, int down) {
    if (code.side_vk) {
        g_key_down[code.side_vk] = uint8_t(down);
        if (down) g_key_pressed[code.side_vk] = 1;
        int other = code.side_vk ^ 1; // the modifier on the other side
        g_key_down[code.vk] = uint8_t(down || g_key_down[other]);
    } else {
        g_key_down[code.vk] = uint8_t(down);
    }
    if (down) g_key_pressed[code.vk] = 1;
}

void pump_key(const SDL_KeyboardEvent &key) {
    key_code code = key_lookup(key.keysym);
    if (!code.vk) return;
    int down = key.type == SDL_KEYDOWN;
    int was_down = g_key_down[code.side_vk ? code.side_vk : code.vk] != 0;
    key_state_update(code, down);

    host_window window = window_for_id(key.windowID);
    if (!window) return;
    int alt = (key.keysym.mod & KMOD_ALT) != 0;
    int system = alt || code.vk == HOST_VK_MENU;
    uint32_t message = down ? (system ? HOST_MSG_SYSKEYDOWN : HOST_MSG_KEYDOWN)
                            : (system ? HOST_MSG_SYSKEYUP : HOST_MSG_KEYUP);
    uint32_t bits = 1u | (uint32_t(code.scan) << 16) | (uint32_t(code.extended) << 24);
    if (alt) bits |= 1u << 29;
    if (!down || key.repeat || was_down) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    queue(window, message, code.vk, host_lparam(bits), sdl_mods(key.keysym.mod));
}

// Character of a key-down under the given modifiers (a US keyboard), -1 for none.
int key_char(host_wparam vk, uint8_t mods) {
    int shift = (mods & MOD_SHIFT) != 0;
    int ctrl = (mods & MOD_CTRL) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl+letter delivers the letter itself, not a control code: the game tests
        // for the letter while it holds Ctrl.
        int upper = shift != ((mods & MOD_CAPS) != 0);
        return upper ? int(vk) : int(vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') {
        if (ctrl) return -1;
        return shift ? ")!@#$%^&*("[vk - '0'] : int(vk);
    }
    if (vk >= HOST_VK_NUMPAD0 && vk <= HOST_VK_NUMPAD0 + 9)
        return ctrl ? -1 : int('0' + (vk - HOST_VK_NUMPAD0));
    struct char_key {
        uint8_t vk;
        char plain, shifted, control; // control 0: no character with Ctrl
    };
    static const char_key KEYS[] = {
        {0x20, ' ', ' ', ' '},  {0x0D, 0x0D, 0x0D, 0x0A}, {0x08, 0x08, 0x08, 0x7F},
        {0x09, 0x09, 0x09, 0},  {0x1B, 0x1B, 0x1B, 0x1B}, {0xBA, ';', ':', 0},
        {0xBB, '=', '+', 0},    {0xBC, ',', '<', 0},      {0xBD, '-', '_', 0},
        {0xBE, '.', '>', 0},    {0xBF, '/', '?', 0},      {0xC0, '`', '~', 0},
        {0xDB, '[', '{', 0x1B}, {0xDC, '\\', '|', 0x1C},  {0xDD, ']', '}', 0x1D},
        {0xDE, '\'', '"', 0},   {0x6A, '*', '*', 0},      {0x6B, '+', '+', 0},
        {0x6D, '-', '-', 0},    {0x6E, '.', '.', 0},      {0x6F, '/', '/', 0},
    };
    for (const char_key &k : KEYS)
        if (k.vk == vk) {
            if (ctrl) return k.control ? k.control : -1;
            return shift ? k.shifted : k.plain;
        }
    return -1;
}

// --- mouse and window events -------------------------------------------------------

host_wparam mouse_bit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MOUSE_LEFT;
    case SDL_BUTTON_RIGHT:
        return MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE:
        return MOUSE_MIDDLE;
    default:
        return 0;
    }
}

void pump_mouse_motion(const SDL_MouseMotionEvent &motion) {
    host_wparam buttons = 0;
    if (motion.state & SDL_BUTTON_LMASK) buttons |= MOUSE_LEFT;
    if (motion.state & SDL_BUTTON_RMASK) buttons |= MOUSE_RIGHT;
    if (motion.state & SDL_BUTTON_MMASK) buttons |= MOUSE_MIDDLE;
    g_mouse_buttons = buttons;
    host_window window = window_for_id(motion.windowID);
    if (window)
        queue(window, HOST_MSG_MOUSEMOVE, buttons, pack_xy(motion.x, motion.y), async_mods());
}

void pump_mouse_button(const SDL_MouseButtonEvent &button) {
    host_wparam bit = mouse_bit(button.button);
    if (!bit) return;
    int down = button.type == SDL_MOUSEBUTTONDOWN;
    if (down)
        g_mouse_buttons |= bit;
    else
        g_mouse_buttons &= ~bit;
    host_window window = window_for_id(button.windowID);
    if (!window) return;
    uint32_t base = bit == MOUSE_LEFT    ? HOST_MSG_LBUTTONDOWN
                    : bit == MOUSE_RIGHT ? HOST_MSG_RBUTTONDOWN
                                         : HOST_MSG_MBUTTONDOWN;
    uint32_t message = base + 1; // button up
    if (down) {
        int dbl =
            (window->class_style & CLASS_DBLCLKS) && button.clicks >= 2 && button.clicks % 2 == 0;
        message = dbl ? base + 2 : base;
    }
    queue(window, message, g_mouse_buttons, pack_xy(button.x, button.y), async_mods());
}

void queue_size(host_window window, host_wparam kind, host_lparam size) {
    // SDL reports a size change both as resized and as size changed.
    if (kind == window->last_size_wparam && size == window->last_size_lparam) return;
    window->last_size_wparam = kind;
    window->last_size_lparam = size;
    queue(window, HOST_MSG_SIZE, kind, size, async_mods());
}

host_lparam client_size(host_window window) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    return pack_xy(w, h);
}

void pump_window_event(const SDL_WindowEvent &event) {
    host_window window = window_for_id(event.windowID);
    if (!window) return;
    uint8_t mods = async_mods();
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        g_close_seen = 1;
        queue(window, HOST_MSG_CLOSE, 0, 0, mods);
        break;
    case SDL_WINDOWEVENT_MOVED:
        queue(window, HOST_MSG_MOVE, 0, pack_xy(event.data1, event.data2), mods);
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        queue_size(window, HOST_SIZE_RESTORED, pack_xy(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        queue_size(window, HOST_SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        queue_size(window, HOST_SIZE_MAXIMIZED, client_size(window));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        queue_size(window, HOST_SIZE_RESTORED, client_size(window));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        host_wparam active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        queue(window, HOST_MSG_ACTIVATEAPP, active, 0, mods);
        queue(window, HOST_MSG_ACTIVATE, active, 0, mods);
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        queue(window, HOST_MSG_PAINT, 0, 0, mods);
        break;
    default:
        break;
    }
}

// Turns one SDL event into messages (after the input devices have seen it).
void intake_event(const SDL_Event &event) {
    host_input_event(&event);
    if (event.type != SDL_QUIT)
        g_close_seen = 0; // SDL's quit follows its window close at once, or not at all
    switch (event.type) {
    case SDL_QUIT: {
        if (g_close_seen) {
            g_close_seen = 0;
            break;
        }
        host_window window = first_window();
        if (window) queue(window, HOST_MSG_CLOSE, 0, 0, async_mods());
        break;
    }
    case SDL_WINDOWEVENT:
        pump_window_event(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        pump_key(event.key);
        break;
    case SDL_MOUSEMOTION:
        pump_mouse_motion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        pump_mouse_button(event.button);
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED: {
        host_window window = first_window();
        host_wparam kind = event.type == SDL_JOYDEVICEADDED ? DEVICE_ARRIVAL : DEVICE_REMOVED;
        if (window) queue(window, HOST_MSG_DEVICECHANGE, kind, 0, async_mods());
        break;
    }
    default:
        break;
    }
}

// A live event from SDL: the replay may drop it or record it.
void pump_event(const SDL_Event &event) {
    if (host_replay_take_live(&event)) intake_event(event);
}

bool events_up(void) {
    return SDL_WasInit(SDL_INIT_EVENTS) != 0;
}

void pump_events(void) {
    if (!events_up()) return;
    SDL_Event event;
    for (int i = 0; i < PUMP_MAX && SDL_PollEvent(&event); i++)
        pump_event(event);
}

// --- ending by signal --------------------------------------------------------------

// 1 when SIGTERM or SIGINT came, 2 once the close message for it is queued.
std::atomic<int> g_close_signal;
static_assert(std::atomic<int>::is_always_lock_free);

// The state a later signal writes before it ends the program, and how far the writing
// of it has come: the orderly end and a handler must not both write it.
enum : int { STATE_PENDING, STATE_ENDING, STATE_WRITTEN, STATE_BY_HANDLER };
std::atomic<int> g_state_stage;
std::atomic<int> g_last_signal;
const void *g_state_bytes;
size_t g_state_size;
char g_state_path[PATH_MAX];
char g_state_temp[PATH_MAX + 8];

// Grace a later signal gives the orderly end before it writes the state itself: a second
// signal while the first is handled (GNU timeout signals the program, then its group)
// must not cut short an end that is on its way, but a stuck program must still end.
constexpr unsigned STUCK_SECONDS = 3;

// Async-signal-safe: the replace's steps into buffers made beforehand, then _exit.
[[noreturn]] void end_from_handler(void) {
    int expected = STATE_PENDING;
    if (g_state_stage.compare_exchange_strong(expected, STATE_BY_HANDLER) && g_state_path[0])
        host_replace_file_steps(g_state_path, g_state_temp, g_state_bytes, g_state_size);
    _exit(128 + g_last_signal.load());
}

void on_close_signal(int signo) {
    g_last_signal.store(signo);
    if (g_close_signal.load() == 0) {
        g_close_signal.store(1);
        return;
    }
    // A later signal: at once once the state is safe, else after the grace.
    if (g_state_stage.load() == STATE_WRITTEN) _exit(128 + signo);
    alarm(STUCK_SECONDS);
}

void on_stuck_alarm(int) {
    if (g_state_stage.load() == STATE_ENDING) return; // the orderly end is writing it
    end_from_handler();
}

// The close goes to the first window; before there is one it waits for it.
void close_if_signalled(void) {
    if (g_close_signal.load() != 1) return;
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_windows.empty()) return;
    queue_locked(g_windows.front(), HOST_MSG_CLOSE, 0, 0, async_mods());
    g_close_signal.store(2);
}

// What comes before every pass at the queue: the signal's close, the replay's events.
void before_pass(void) {
    close_if_signalled();
    host_replay_frame_due();
}

// --- bounded run -------------------------------------------------------------------

void frame_limit_read_env(void) {
    const char *text = getenv("HARROWMERE_FRAMES");
    if (!text || !*text) return;
    long frames = 0;
    if (!host_run_parse_frames(text, &frames)) {
        char line[160];
        snprintf(line, sizeof line,
                 "HARROWMERE_FRAMES is not a frame count (0 or more): \"%.64s\"\n", text);
        host_notice(line);
        return;
    }
    g_frame_limit = frames;
}

void frame_limit_init(void) {
    std::call_once(g_limit_once, frame_limit_read_env);
}

void frame_started(void) {
    frame_limit_init();
    g_frames_started++;
    host_time_frame();
    if (g_frame_limit <= 0 || g_limit_posted || g_frames_started < g_frame_limit) return;
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_windows.empty()) return;
    queue_locked(g_windows.front(), HOST_MSG_CLOSE, 0, 0, async_mods());
    g_limit_posted = 1;
}

} // namespace

// --- video start-up ----------------------------------------------------------------

namespace {

int no_display_server(void) {
    const char *x = getenv("DISPLAY"), *wayland = getenv("WAYLAND_DISPLAY");
    return !(x && x[0]) && !(wayland && wayland[0]);
}

int no_display(void) {
    char line[256];
    snprintf(line, sizeof line,
             "No display found (%s): start the game in a desktop session, or set "
             "SDL_VIDEODRIVER=offscreen to run it headless\n",
             no_display_server() ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                                 : "the display server did not answer");
    host_notice(line);
    host_set_exit_failure(line, 1);
    return 0;
}

} // namespace

int host_sdl_video_init(void) {
    std::lock_guard<std::mutex> lock(g_video_lock);
    if (g_video_up) return 1;
    const char *asked = getenv("SDL_VIDEODRIVER");
    const bool driver_asked = asked && asked[0];
    // The memory present fills the window surface itself; SDL would otherwise back it with
    // a texture of an OpenGL renderer of its own, a context current on the thread. SDL
    // settles that once for every window, at the first window surface anyone asks for.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (!driver_asked && no_display_server()) return no_display();
        char line[256];
        snprintf(line, sizeof line, "SDL video start-up failed: %s\n", SDL_GetError());
        host_notice(line);
        host_set_exit_failure(line, 1);
        return 0;
    }
    // With no display server SDL falls back to a driver that shows nothing, and play would
    // run unseen until killed: only a driver asked for by name may be one of those.
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver_asked && driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return no_display();
    }
    g_video_up = 1;
    return 1;
}

static int g_window_gl = 1;

void host_set_window_gl(int on) {
    std::lock_guard<std::mutex> lock(g_video_lock);
    g_window_gl = on ? 1 : 0;
}

// The GL library is loaded with the first window that wants OpenGL and stays loaded for
// the whole run: loading and unloading it with each window leaks inside the GL driver.
// Without it the windows are made without OpenGL, which only the 3-D device needs; why
// it failed is kept for the display to report when it asks for a context. Mesa reads its
// thread count when the library starts its display, so that is chosen first.
static int gl_library_loaded(int width, int height) {
    static int loaded = -1;
    std::lock_guard<std::mutex> lock(g_video_lock);
    if (!g_window_gl) return 0;
    if (loaded < 0) {
        hgl_choose_raster_threads(width, height);
        loaded = SDL_GL_LoadLibrary(nullptr) == 0;
        if (!loaded) snprintf(g_gl_failure, sizeof g_gl_failure, "%s", SDL_GetError());
    }
    return loaded;
}

const char *host_gl_unavailable(void) {
    std::lock_guard<std::mutex> lock(g_video_lock);
    return g_gl_failure[0] ? g_gl_failure : nullptr;
}

// --- classes and windows -----------------------------------------------------------

int host_register_class(const char *class_name, uint32_t class_style, host_wndproc proc) {
    if (!class_name || !proc) return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    if (find_class(class_name)) return 0;
    g_classes.push_back({class_name, class_style, proc});
    return 1;
}

int host_unregister_class(const char *class_name) {
    if (!class_name) return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    for (host_window w : g_windows)
        if (strcasecmp(w->class_name.c_str(), class_name) == 0) return 0; // still in use
    for (size_t i = 0; i < g_classes.size(); i++)
        if (strcasecmp(g_classes[i].name.c_str(), class_name) == 0) {
            g_classes.erase(g_classes.begin() + long(i));
            return 1;
        }
    return 0;
}

host_window host_create_window(uint32_t ex_style, const char *class_name, const char *title,
                               uint32_t style, int x, int y, int width, int height) {
    (void)ex_style;
    if (!class_name) return nullptr;
    window_class cls;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        window_class *found = find_class(class_name);
        if (!found) return nullptr;
        cls = *found;
    }
    if (!host_sdl_video_init()) return nullptr;

    // The size given is the outer size; SDL takes the client size. Full screen is never
    // switched on: a full-screen request gets a borderless window of its size.
    host_rect frame = {0, 0, 0, 0};
    host_adjust_window_rect(&frame, style, 0);
    int client_w = width - (frame.right - frame.left);
    int client_h = height - (frame.bottom - frame.top);
    if (width <= 0 || height <= 0) {
        client_w = 640;
        client_h = 480;
    }
    if (client_w < 1) client_w = 1;
    if (client_h < 1) client_h = 1;
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if ((style & STYLE_POPUP) && (style & STYLE_CAPTION) != STYLE_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    if (style & STYLE_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    int pos_x = x == POS_DEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : x;
    int pos_y = y == POS_DEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : y;
    SDL_Window *sdl = nullptr;
    if (gl_library_loaded(client_w, client_h)) {
        sdl = SDL_CreateWindow(title ? title : "", pos_x, pos_y, client_w, client_h,
                               flags | SDL_WINDOW_OPENGL);
        if (!sdl) {
            std::lock_guard<std::mutex> lock(g_video_lock);
            snprintf(g_gl_failure, sizeof g_gl_failure, "%s", SDL_GetError());
        }
    }
    if (!sdl) sdl = SDL_CreateWindow(title ? title : "", pos_x, pos_y, client_w, client_h, flags);
    if (!sdl) {
        char line[256];
        snprintf(line, sizeof line, "Could not create the window: %s\n", SDL_GetError());
        host_notice(line);
        host_set_exit_failure(line, 1);
        return nullptr;
    }
    auto *window = new host_window_rec{};
    window->sdl = sdl;
    window->sdl_id = SDL_GetWindowID(sdl);
    window->class_name = cls.name;
    window->class_style = cls.style;
    window->proc = cls.proc;
    window->style = style;
    window->last_size_wparam = ~host_wparam(0);
    std::lock_guard<std::mutex> lock(g_lock);
    g_windows.push_back(window);
    return window;
}

// The first show tells the procedure the client area's size and position, as the
// system does, so that a window learns them before any SDL event arrives.
void host_show_window(host_window window) {
    if (!live_proc(window)) return;
    SDL_ShowWindow(window->sdl);
    if (window->shown) return;
    window->shown = 1;
    window->paint_pending = 1;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    host_lparam size = client_size(window);
    window->last_size_wparam = HOST_SIZE_RESTORED;
    window->last_size_lparam = size;
    host_send_message(window, HOST_MSG_SIZE, HOST_SIZE_RESTORED, size);
    host_send_message(window, HOST_MSG_MOVE, 0, pack_xy(x, y));
}

// Paints at once when the window has not been painted since it was shown.
void host_update_window(host_window window) {
    if (!live_proc(window) || !window->paint_pending) return;
    window->paint_pending = 0;
    host_send_message(window, HOST_MSG_PAINT, 0, 0);
}

int host_destroy_window(host_window window) {
    if (!live_proc(window)) return 0;
    host_send_message(window, HOST_MSG_DESTROY, 0, 0);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        for (size_t i = 0; i < g_windows.size(); i++)
            if (g_windows[i] == window) {
                g_windows.erase(g_windows.begin() + long(i));
                break;
            }
        // Messages still queued for it would reach a dead window.
        for (auto it = g_queue.begin(); it != g_queue.end();)
            it = it->msg.window == window ? g_queue.erase(it) : it + 1;
    }
    SDL_DestroyWindow(window->sdl);
    delete window;
    return 1;
}

void host_adjust_window_rect(host_rect *rect, uint32_t style, int has_menu) {
    if (!rect) return;
    if ((style & STYLE_CAPTION) == STYLE_CAPTION) {
        rect->left -= BORDER_WIDTH;
        rect->right += BORDER_WIDTH;
        rect->top -= BORDER_WIDTH + CAPTION_HEIGHT;
        rect->bottom += BORDER_WIDTH;
    }
    if (has_menu) rect->top -= MENU_HEIGHT;
}

// The colour depth is always reported as 16 bits: the desktop is treated as a 16-bit
// one, so that a windowed run asking for 16 bits passes the depth check whatever the
// real display uses (the window's pixels are converted when presented).
void host_desktop_info(int *width, int *height, int *bpp) {
    int w = 640, h = 480;
    SDL_DisplayMode mode;
    if (host_sdl_video_init() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 &&
        mode.h > 0) {
        w = mode.w;
        h = mode.h;
    }
    if (width) *width = w;
    if (height) *height = h;
    if (bpp) *bpp = 16;
}

void host_show_cursor(int show) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void *host_window_sdl(host_window window) {
    std::lock_guard<std::mutex> lock(g_lock);
    return is_live(window) ? window->sdl : nullptr;
}

// --- the message queue -------------------------------------------------------------

int host_peek_message(host_msg *out, int remove) {
    before_pass();
    pump_events();
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_queue.empty()) {
            queued_msg head = g_queue.front();
            if (remove) {
                g_queue.pop_front();
                g_msg_mods = head.mods;
            }
            if (out) *out = head.msg;
            return 1;
        }
    }
    frame_started();
    return 0;
}

void host_wait_message(void) {
    for (;;) {
        before_pass();
        {
            std::lock_guard<std::mutex> lock(g_lock);
            if (!g_queue.empty()) return;
        }
        if (!events_up()) {
            SDL_Delay(10);
            continue;
        }
        // A short timeout, so that messages posted by other threads are seen too.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 10)) {
            pump_event(event);
            return;
        }
    }
}

// The character goes to the front of the queue: it is the next message taken, before
// any key-up that was pumped with its key-down.
int host_translate_message(const host_msg *msg) {
    if (!msg || msg->message != HOST_MSG_KEYDOWN || !msg->window) return 0;
    int ch = key_char(msg->wparam, g_msg_mods);
    if (ch < 0) return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    g_queue.push_front({{msg->window, HOST_MSG_CHAR, host_wparam(ch), msg->lparam}, g_msg_mods});
    return 1;
}

// Messages without a window (thread messages) are not dispatched.
host_lresult host_dispatch_message(const host_msg *msg) {
    if (!msg || !msg->window) return 0;
    host_wndproc proc = live_proc(msg->window);
    return proc ? proc(msg->window, msg->message, msg->wparam, msg->lparam) : 0;
}

host_lresult host_send_message(host_window window, uint32_t message, host_wparam wparam,
                               host_lparam lparam) {
    host_wndproc proc = live_proc(window);
    return proc ? proc(window, message, wparam, lparam) : 0;
}

int host_post_message(host_window window, uint32_t message, host_wparam wparam,
                      host_lparam lparam) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (window && !is_live(window)) return 0;
    queue_locked(window, message, wparam, lparam, async_mods());
    return 1;
}

// The quit message goes to the live window, so that its procedure sees the exit code.
void host_post_quit_message(int exit_code) {
    std::lock_guard<std::mutex> lock(g_lock);
    host_window window = g_windows.empty() ? nullptr : g_windows.front();
    queue_locked(window, HOST_MSG_QUIT, host_wparam(exit_code), 0, async_mods());
}

host_lresult host_def_window_proc(host_window window, uint32_t message, host_wparam wparam,
                                  host_lparam lparam) {
    (void)window;
    (void)message;
    (void)wparam;
    (void)lparam;
    return 0;
}

void host_begin_paint(host_window window) {
    if (live_proc(window)) window->paint_pending = 0;
}

void host_end_paint(host_window window) {
    (void)window;
}

// --- message boxes, debugger output, system parameters -----------------------------

int host_message_box(host_window window, const char *text, const char *caption, uint32_t type) {
    (void)window;
    (void)type;
    std::lock_guard<std::mutex> lock(g_output_lock);
    fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    fflush(stderr);
    return 1;
}

void host_debugger_output(const char *text) {
    if (!text || !host_debugger_attached()) return;
    std::lock_guard<std::mutex> lock(g_output_lock);
    fputs(text, stderr);
    fflush(stderr);
}

namespace {
std::atomic<int> g_debugger_attached{-1};
} // namespace

void host_set_debugger_attached(int attached) {
    g_debugger_attached = attached < 0 ? -1 : attached ? 1 : 0;
}

int host_debugger_attached(void) {
    int attached = g_debugger_attached.load();
    return attached < 0 ? host_debug_requested() : attached;
}

void host_notice(const char *text) {
    if (!text) return;
    std::lock_guard<std::mutex> lock(g_output_lock);
    fputs(text, stderr);
    fflush(stderr);
}

void host_set_screensaver_running(int running) {
    g_screensaver_running = running ? 1 : 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (running)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
}

int host_get_screensaver_running(void) {
    return g_screensaver_running;
}

int16_t host_get_async_key_state(int vk) {
    if (vk < 0 || vk > 255) return 0;
    uint16_t state = g_key_down[vk] ? 0x8000 : 0;
    if (g_key_pressed[vk].exchange(0)) state |= 1;
    return int16_t(state);
}

// --- bounded run -------------------------------------------------------------------

// Setting a limit starts counting afresh, so the close comes that many frames later.
void host_set_frame_limit(long frames) {
    frame_limit_init();
    g_frame_limit = frames > 0 ? frames : 0;
    g_frames_started = 0;
    g_limit_posted = 0;
}

long host_frame_limit(void) {
    frame_limit_init();
    return g_frame_limit;
}

long host_frames_started(void) {
    return g_frames_started;
}

// --- the window's intake, ending by signal, the debug setting, exit failures -------

void host_window_intake(const SDL_Event *event) {
    if (event) intake_event(*event);
}

// The first signal asks for the close; a later one ends the program once the state is
// written (see on_close_signal). No handler resets itself, so that two signals close to
// each other end play as one does. A file-size limit is an error of the write that meets
// it (a save then fails as on a full disk), not a kill.
void host_close_on_signals(void) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = on_close_signal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGALRM);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = on_stuck_alarm;
    sigaction(SIGALRM, &action, nullptr);
    signal(SIGXFSZ, SIG_IGN);
}

void host_signal_state(const void *bytes, size_t size, const char *path) {
    g_state_bytes = bytes;
    g_state_size = size;
    g_state_path[0] = g_state_temp[0] = 0;
    if (!path || strlen(path) >= sizeof g_state_path) return;
    snprintf(g_state_path, sizeof g_state_path, "%s", path);
    snprintf(g_state_temp, sizeof g_state_temp, "%s.new", path);
}

int host_signal_state_begin(void) {
    int expected = STATE_PENDING;
    if (g_state_stage.compare_exchange_strong(expected, STATE_ENDING)) return 1;
    // A handler is writing it and ends the program when done.
    for (;;)
        pause();
}

void host_signal_state_done(void) {
    g_state_stage.store(STATE_WRITTEN);
}

int host_close_signalled(void) {
    return g_close_signal.load() != 0;
}

int host_debug_requested(void) {
    static const int requested = [] {
        const char *text = getenv("HARROWMERE_DEBUG");
        if (!text || !*text || strcmp(text, "0") == 0) return 0;
        if (strcmp(text, "1") == 0) return 1;
        char line[160];
        snprintf(line, sizeof line, "HARROWMERE_DEBUG is not 0 or 1: \"%.64s\"\n", text);
        host_notice(line);
        return 0;
    }();
    return requested;
}

namespace {
std::mutex g_failure_lock;
std::string g_failure;
int g_failure_set;
int g_failure_shown;
} // namespace

void host_set_exit_failure(const char *text, int shown) {
    std::lock_guard<std::mutex> lock(g_failure_lock);
    if (g_failure_set) return;
    g_failure_set = 1;
    g_failure = text ? text : "";
    g_failure_shown = shown;
}

const char *host_exit_failure(int *shown) {
    std::lock_guard<std::mutex> lock(g_failure_lock);
    if (shown) *shown = g_failure_shown;
    return g_failure_set ? g_failure.c_str() : nullptr;
}
