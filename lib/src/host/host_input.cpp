// Input devices fed by the window pump. One true keyboard and mouse state is kept from
// SDL events; each device object adds its acquisition, its bounded event buffer and
// (for the mouse) the motion gathered since its last read. Losing the focus takes every
// foreground device away; its reads then say input lost until it is acquired again.
// The joystick is read by polling SDL's first game controller or joystick.
// A key, mouse button or joystick button that goes down and up again between two reads
// still reads as down once: each read reports what went down since the last one.
#include "host/host_input.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "host/host_internal.h"
#include "host/host_time.h"

struct host_di_rec {
    uint32_t version;
};

// Needs a format and cooperative flags before host_di_acquire accepts it. Events, motion and
// latched presses are gathered only while acquired, and every way into or out of acquisition
// clears them.
struct host_di_device_rec {
    uint32_t kind = 0;
    uint32_t format = 0;
    uint32_t cooperative = 0;
    host_window window = nullptr;
    int acquired = 0;
    // Acquisition was taken away (focus loss, or refused for want of the focus).
    int lost = 0;
    // Whether this device switched SDL's relative mouse mode on. The mode itself is global to SDL.
    int relative_mode = 0;
    // The most events the queue may hold; 0 means unbuffered, and host_di_get_data then refuses to
    // read.
    uint32_t capacity = 0;
    std::deque<host_di_event> events;
    // Set when an event was dropped because the queue was full; stays set until a read without the
    // peek flag or a clear.
    int overflow = 0;
    // Motion summed since the last host_di_get_state. Buffered reads leave it alone.
    int32_t dx = 0, dy = 0, dz = 0;
    // Went down since the last immediate-state read (0x80), by scan code or button.
    uint8_t went_down[256] = {};
};

namespace {

const int32_t WHEEL_DELTA = 120;
const uint32_t JOY_RANGE_MAX = 65535;

struct input_host {
    std::vector<host_di_device_rec *> devices;
    // Indexed by direct-input scan code, not SDL scancode. Each entry is 0 or 0x80, the value the
    // readers hand out.
    uint8_t keys[256] = {};
    uint8_t buttons[4] = {};
    // Starts at 1, so a foreground device can be acquired before the first focus event arrives.
    int focused = 1;
    // One counter for keyboard and mouse together, so events taken from different devices can be
    // put in order. A change seen by several devices carries the same number in each.
    uint32_t sequence = 0;
    // Indexed by SDL scancode, filled by the first scan_code_of call; 0 means the key has no code.
    uint8_t scan_codes[SDL_NUM_SCANCODES] = {};
    int scan_codes_ready = 0;
    int joystick_ready = 0;
    // When this is set, joystick is the handle that belongs to it and must not be closed
    // separately. When it is null, joystick was opened on its own.
    SDL_GameController *controller = nullptr;
    SDL_Joystick *joystick = nullptr;
    // A handle held from attach to detach, apart from the one open_joystick takes. Both may point
    // to the same SDL joystick.
    SDL_Joystick *virtual_joystick = nullptr;
    int virtual_controller = 0;
    // Joystick buttons (the read's bits) and d-pad directions (hat bits) that went down
    // since the last position read.
    uint32_t joy_went_down = 0;
    uint8_t hat_went_down = 0;
};

// Made on first use and not deleted, so the state still exists while static objects are destroyed
// at exit.
input_host &host() {
    static input_host *state = new input_host;
    return *state;
}

// SDL scancode -> direct-input scan code (the PC set-1 code, 0x80 added for extended keys).
const uint16_t SCAN_CODE_PAIRS[][2] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90},
    {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0},
    {SDL_SCANCODE_CALCULATOR, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2},
    {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9},
    {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB},
    {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

// Turns an SDL scancode into a direct-input code, with 0 for one that is out of range or not in
// the table. Keys listed with the same code, such as backslash and the non-US hash (both 0x2B),
// share one state entry.
uint8_t scan_code_of(int scancode) {
    input_host &h = host();
    if (!h.scan_codes_ready) {
        for (const auto &pair : SCAN_CODE_PAIRS)
            h.scan_codes[pair[0]] = static_cast<uint8_t>(pair[1]);
        h.scan_codes_ready = 1;
    }
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return h.scan_codes[scancode];
}

// Looks the pointer up in the device list without reading through it, so null and an already
// released handle are both refused before a field is touched.
bool is_live(host_di_device device) {
    const std::vector<host_di_device_rec *> &all = host().devices;
    return device && std::find(all.begin(), all.end(), device) != all.end();
}

// The early return matters: release, unacquire and focus loss call this with 0 for every kind of
// device, and one that never turned the mode on must not turn it off for another.
void set_relative_mode(host_di_device device, int on) {
    if (device->relative_mode == on) return;
    device->relative_mode = on;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

// Drops what the device gathered but keeps its format, flags and capacity. The shared key and
// button state is untouched, so a key already held at acquisition still reads as down, without an
// event for it.
void clear_gathered(host_di_device device) {
    memset(device->went_down, 0, sizeof device->went_down);
    device->events.clear();
    device->overflow = 0;
    device->dx = device->dy = device->dz = 0;
}

void push_event(host_di_device device, uint32_t offset, uint32_t data, uint32_t sequence) {
    if (device->capacity == 0) return;
    // A full queue keeps its oldest events and drops the new one. With capacity 2, the third event
    // before a read is lost and only sets the overflow mark.
    if (device->events.size() >= device->capacity) {
        device->overflow = 1;
        return;
    }
    device->events.push_back({offset, data, host_time_ms(), sequence});
}

// Records the true state even when no device is acquired, then passes the change to each acquired
// keyboard. Both the immediate and the buffered reads depend on this one path.
void key_changed(int scancode, int down) {
    input_host &h = host();
    uint8_t code = scan_code_of(scancode);
    if (code == 0) return;
    uint8_t value = down ? 0x80 : 0;
    // Only real changes go on: a second down without an up between them makes no event and uses no
    // sequence number.
    if (h.keys[code] == value) return;
    h.keys[code] = value;
    uint32_t sequence = ++h.sequence;
    for (host_di_device device : h.devices)
        if (device->kind == HOST_DI_SYSTEM_KEYBOARD && device->acquired) {
            push_event(device, code, value, sequence);
            // A release ORs in 0, so an earlier press stays latched. If Escape goes down and up
            // between two reads, keys[1] is 0 but went_down[1] is 0x80: the next read says down,
            // the one after says up.
            device->went_down[code] |= value;
        }
}

// Adds the motion to every acquired mouse, then queues one event for each axis that moved. A move
// of (5, -3, 0) makes an x event and a y event with consecutive sequence numbers, and none for z.
void mouse_moved(int32_t dx, int32_t dy, int32_t dz) {
    input_host &h = host();
    for (host_di_device device : h.devices) {
        if (device->kind != HOST_DI_SYSTEM_MOUSE || device->acquired == 0) continue;
        device->dx += dx;
        device->dy += dy;
        device->dz += dz;
    }
    // Event data is unsigned, so negative motion is stored in two's complement: -3 becomes
    // 0xFFFFFFFD and the reader has to cast it back to signed.
    const int32_t motion[3] = {dx, dy, dz};
    const uint32_t offsets[3] = {HOST_DIMOFS_X, HOST_DIMOFS_Y, HOST_DIMOFS_Z};
    for (int axis = 0; axis < 3; axis++) {
        if (motion[axis] == 0) continue;
        uint32_t sequence = ++h.sequence;
        for (host_di_device device : h.devices)
            if (device->kind == HOST_DI_SYSTEM_MOUSE && device->acquired)
                push_event(device, offsets[axis], static_cast<uint32_t>(motion[axis]), sequence);
    }
}

void mouse_button_changed(int sdl_button, int down) {
    input_host &h = host();
    int index;
    // SDL numbers the buttons left 1, middle 2, right 3, while the read order is left, right,
    // middle, so the index cannot be computed from the number. Other buttons are ignored.
    switch (sdl_button) {
    case SDL_BUTTON_LEFT:
        index = 0;
        break;
    case SDL_BUTTON_RIGHT:
        index = 1;
        break;
    case SDL_BUTTON_MIDDLE:
        index = 2;
        break;
    case SDL_BUTTON_X1:
        index = 3;
        break;
    default:
        return;
    }
    uint8_t value = down ? 0x80 : 0;
    if (h.buttons[index] == value) return;
    h.buttons[index] = value;
    uint32_t sequence = ++h.sequence;
    for (host_di_device device : h.devices)
        if (device->kind == HOST_DI_SYSTEM_MOUSE && device->acquired) {
            push_event(device, HOST_DIMOFS_BUTTON0 + index, value, sequence);
            // For a mouse only the first four entries are used, one per button index; the latch
            // works as it does for keys.
            device->went_down[index] |= value;
        }
}

// Gaining the focus only sets the flag: a device that was lost stays so until host_di_acquire is
// called. Losing it also resets the shared state and takes the foreground devices away.
void focus_changed(int focused) {
    input_host &h = host();
    h.focused = focused;
    if (focused) return;
    // Nothing reports the release of what was held while the focus is away.
    memset(h.keys, 0, sizeof h.keys);
    // Without this a button held at focus loss would still count as down later, and its next press
    // would be dropped as no change.
    memset(h.buttons, 0, sizeof h.buttons);
    for (host_di_device device : h.devices) {
        // Background devices stay acquired and keep what they have gathered.
        if (!device->acquired || !(device->cooperative & HOST_DISCL_FOREGROUND)) continue;
        device->acquired = 0;
        device->lost = 1;
        clear_gathered(device);
        // Gives the pointer back to the desktop if this device had captured it; does nothing for
        // the others.
        set_relative_mode(device, 0);
    }
}

// Tells a device that was taken away from one that was never acquired or was given up by its
// owner. Only a successful acquire or an unacquire clears the lost mark.
uint32_t not_acquired_result(host_di_device device) {
    return device->lost ? HOST_DIERR_INPUTLOST : HOST_DIERR_NOTACQUIRED;
}

// Defined further down with the rest of the joystick code, but needed here because
// host_input_event calls into it.
void controller_button_went_down(int button);
void joystick_event(const SDL_Event &event);

} // namespace

int host_input_scan_code_of(int scancode) {
    return scan_code_of(scancode);
}

// The first key of the table with that code: the one a US keyboard has.
int host_input_sdl_scancode_of(int scan_code) {
    // Code 0 stands for "no key" in this table, so it has no scancode to return.
    if (scan_code <= 0) return 0;
    // Where two keys share a code the earlier entry wins: 0x2B gives SDL_SCANCODE_BACKSLASH, not
    // SDL_SCANCODE_NONUSHASH.
    for (const auto &pair : SCAN_CODE_PAIRS)
        if (pair[1] == scan_code) return pair[0];
    return 0;
}

// The single way in for events, whether they come from the window pump or from the host_input_feed
// functions. Event types not listed are ignored.
void host_input_event(const SDL_Event *event) {
    if (!event) return;
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Held keys repeat in SDL; the devices report changes only.
        if (event->key.repeat) return;
        // Uses the physical key position, not the layout-dependent key symbol, because
        // direct-input codes name positions too.
        key_changed(event->key.keysym.scancode, event->type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        mouse_moved(event->motion.xrel, event->motion.yrel, 0);
        break;
    case SDL_MOUSEWHEEL: {
        int32_t notches = event->wheel.y;
        // SDL marks the wheel as flipped when the system reverses scrolling; negating restores the
        // usual sign.
        if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // Bounds the product below to 120000 either way. Unbounded, 20000000 notches times 120
        // would overflow a 32-bit integer.
        if (notches > 1000) notches = 1000;
        if (notches < -1000) notches = -1000;
        // One notch counts as 120 on the z axis, so two notches backwards arrive as -240.
        mouse_moved(0, 0, notches * WHEEL_DELTA);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mouse_button_changed(event->button.button, event->type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_WINDOWEVENT:
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus_changed(0);
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus_changed(1);
        break;
    // Only presses and hat moves matter here, to latch what a poll could miss. Releases need no
    // handling because the current state is polled at each read.
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYHATMOTION:
        joystick_event(*event);
        break;
    default:
        break;
    }
}

// The caller owns the record and gives it back through host_di_release.
uint32_t host_di_create(void *instance, uint32_t version, host_di *out) {
    (void)instance;
    if (!out) return HOST_DIERR_INVALIDPARAM;
    *out = new host_di_rec{version};
    return HOST_DI_OK;
}

// Devices keep no link to this record, so those created through it stay alive and registered until
// each is released itself. Null is accepted.
uint32_t host_di_release(host_di di) {
    delete di;
    return 0;
}

uint32_t host_di_create_device(host_di di, uint32_t kind, host_di_device *out) {
    if (!out) return HOST_DIERR_INVALIDPARAM;
    *out = nullptr;
    // The output was set to null just before, so a refused call leaves no stale handle with the
    // caller.
    if (!di || (kind != HOST_DI_SYSTEM_KEYBOARD && kind != HOST_DI_SYSTEM_MOUSE))
        return HOST_DIERR_INVALIDPARAM;
    host_di_device device = new host_di_device_rec;
    device->kind = kind;
    // From here on the device is live and events can find it, but it gathers nothing until format
    // and cooperative level are set and it is acquired.
    host().devices.push_back(device);
    *out = device;
    return HOST_DI_OK;
}

// An unknown or already released handle is ignored, so releasing twice does not delete twice.
uint32_t host_di_device_release(host_di_device device) {
    if (!is_live(device)) return 0;
    // Must come before the delete: once the record is gone, nothing remembers that this device had
    // the pointer captured.
    set_relative_mode(device, 0);
    std::vector<host_di_device_rec *> &all = host().devices;
    all.erase(std::find(all.begin(), all.end(), device));
    delete device;
    return 0;
}

// Ties the format to the kind of device. host_di_get_state relies on it, choosing its layout and
// the required size from the format alone.
uint32_t host_di_set_data_format(host_di_device device, uint32_t format) {
    if (!is_live(device)) return HOST_DIERR_INVALIDPARAM;
    if (device->acquired) return HOST_DIERR_ACQUIRED;
    bool fits = (device->kind == HOST_DI_SYSTEM_KEYBOARD && format == HOST_DI_FORMAT_KEYBOARD) ||
                (device->kind == HOST_DI_SYSTEM_MOUSE && format == HOST_DI_FORMAT_MOUSE);
    if (!fits) return HOST_DIERR_INVALIDPARAM;
    device->format = format;
    return HOST_DI_OK;
}

uint32_t host_di_set_cooperative_level(host_di_device device, host_window window, uint32_t flags) {
    if (!is_live(device)) return HOST_DIERR_INVALIDPARAM;
    // The flags form two pairs, and exactly one of each must be given: exclusive or non-exclusive,
    // foreground or background. Neither or both of a pair is refused.
    uint32_t share = flags & (HOST_DISCL_EXCLUSIVE | HOST_DISCL_NONEXCLUSIVE);
    uint32_t when = flags & (HOST_DISCL_FOREGROUND | HOST_DISCL_BACKGROUND);
    if (share == 0 || share == (HOST_DISCL_EXCLUSIVE | HOST_DISCL_NONEXCLUSIVE) || when == 0 ||
        when == (HOST_DISCL_FOREGROUND | HOST_DISCL_BACKGROUND))
        return HOST_DIERR_INVALIDPARAM;
    if (device->acquired) return HOST_DIERR_ACQUIRED;
    device->cooperative = flags;
    // Kept only to be tested in host_di_acquire: an exclusive mouse without a window does not
    // capture the pointer.
    device->window = window;
    return HOST_DI_OK;
}

uint32_t host_di_set_property(host_di_device device, uint32_t property,
                              const host_di_prop_dword *value) {
    // The buffer size is the one property supported.
    if (!is_live(device) || !value || property != HOST_DIPROP_BUFFERSIZE)
        return HOST_DIERR_INVALIDPARAM;
    // The header must describe itself exactly: the full structure size, a 16-byte header, and the
    // device as a whole with object 0.
    if (value->size != sizeof(host_di_prop_dword) || value->header_size != 16 ||
        value->how != HOST_DIPH_DEVICE || value->object != 0)
        return HOST_DIERR_INVALIDPARAM;
    if (device->acquired) return HOST_DIERR_ACQUIRED;
    device->capacity = value->data;
    // Keeps the queue within its capacity by removing the newest events, as push_event does when
    // it refuses new ones.
    while (device->events.size() > device->capacity)
        device->events.pop_back();
    return HOST_DI_OK;
}

uint32_t host_di_get_capabilities(host_di_device device, host_di_caps *caps) {
    if (!is_live(device) || !caps) return HOST_DIERR_INVALIDPARAM;
    uint32_t size = caps->size;
    // Two structure sizes are accepted, a 24-byte one and the full one. The answer is built in
    // full and cut to the caller's size, so nothing is written past a shorter structure.
    if (size != 24 && size != sizeof(host_di_caps)) return HOST_DIERR_INVALIDPARAM;
    host_di_caps full = {};
    full.size = size;
    full.flags = 1; // attached
    if (device->kind == HOST_DI_SYSTEM_KEYBOARD) {
        full.device_type = 0x403; // keyboard, enhanced layout
        full.buttons = 128;
    } else {
        full.device_type = 0x202; // mouse, traditional
        full.axes = 3;
        full.buttons = 4;
    }
    memcpy(caps, &full, size);
    return HOST_DI_OK;
}

uint32_t host_di_acquire(host_di_device device) {
    if (!is_live(device) || device->format == 0 || device->cooperative == 0)
        return HOST_DIERR_INVALIDPARAM;
    // Acquiring again changes nothing and, unlike a first acquire, keeps the gathered events and
    // motion.
    if (device->acquired) return HOST_DI_OK;
    if ((device->cooperative & HOST_DISCL_FOREGROUND) && !host().focused) {
        // Marks the device as lost even though it was not held, so reads keep saying input lost
        // and a caller that reacquires on that answer goes on trying.
        device->lost = 1;
        return HOST_DIERR_OTHERAPPHASPRIO;
    }
    device->acquired = 1;
    device->lost = 0;
    // Makes the first read start from nothing: no motion, presses or events from before the
    // acquisition.
    clear_gathered(device);
    // In relative mode SDL hides the cursor and keeps reporting motion at the window's edge. Only
    // an exclusive mouse with a window gets it.
    if (device->kind == HOST_DI_SYSTEM_MOUSE && (device->cooperative & HOST_DISCL_EXCLUSIVE) &&
        device->window)
        set_relative_mode(device, 1);
    return HOST_DI_OK;
}

uint32_t host_di_unacquire(host_di_device device) {
    if (!is_live(device)) return HOST_DIERR_INVALIDPARAM;
    device->acquired = 0;
    // Giving the device up is deliberate, so later reads answer not acquired rather than input
    // lost.
    device->lost = 0;
    clear_gathered(device);
    set_relative_mode(device, 0);
    return HOST_DI_OK;
}

// Returns the present state merged with the presses latched since the last call, then clears the
// latches. It takes nothing from the event queue, so immediate and buffered reads do not disturb
// each other.
uint32_t host_di_get_state(host_di_device device, uint32_t size, void *data) {
    if (!is_live(device) || !data || device->format == 0) return HOST_DIERR_INVALIDPARAM;
    uint32_t wanted =
        device->format == HOST_DI_FORMAT_KEYBOARD ? 256u : sizeof(host_di_mouse_state);
    // The size must match exactly: 256 bytes for a keyboard, one host_di_mouse_state for a mouse.
    if (size != wanted) return HOST_DIERR_INVALIDPARAM;
    if (!device->acquired) return not_acquired_result(device);
    input_host &h = host();
    if (device->format == HOST_DI_FORMAT_KEYBOARD) {
        auto *keys = static_cast<uint8_t *>(data);
        for (int i = 0; i < 256; i++)
            keys[i] = uint8_t(h.keys[i] | device->went_down[i]);
        memset(device->went_down, 0, sizeof device->went_down);
        return HOST_DI_OK;
    }
    // The axes are motion since the last read, not a position. Moves of 5 and then -2 read as 3,
    // and an immediate second read gives 0.
    host_di_mouse_state state = {device->dx, device->dy, device->dz, {}};
    for (int i = 0; i < 4; i++)
        state.buttons[i] = uint8_t(h.buttons[i] | device->went_down[i]);
    memset(device->went_down, 0, sizeof device->went_down);
    device->dx = device->dy = device->dz = 0;
    memcpy(data, &state, sizeof state);
    return HOST_DI_OK;
}

// On entry count is the number of records wanted, on return the number taken. With 3 events queued
// and a count of 10 it becomes 3; events come out oldest first.
uint32_t host_di_get_data(host_di_device device, uint32_t record_size, host_di_event *events,
                          uint32_t *count, uint32_t flags) {
    if (!is_live(device) || !count || record_size != sizeof(host_di_event))
        return HOST_DIERR_INVALIDPARAM;
    if (device->capacity == 0) return HOST_DIERR_NOTBUFFERED;
    if (!device->acquired) return not_acquired_result(device);
    size_t taken = std::min<size_t>(*count, device->events.size());
    // A null array skips the copy but not the removal below, so it discards events; together with
    // the peek flag it only counts them.
    if (events)
        for (size_t i = 0; i < taken; i++)
            events[i] = device->events[i];
    // Taken before the mark is cleared below. The events returned are still valid; the result only
    // says that later ones were dropped.
    uint32_t result = device->overflow ? HOST_DI_BUFFEROVERFLOW : HOST_DI_OK;
    if (!(flags & HOST_DIGDD_PEEK)) {
        device->events.erase(device->events.begin(),
                             device->events.begin() + static_cast<std::ptrdiff_t>(taken));
        device->overflow = 0;
    }
    *count = static_cast<uint32_t>(taken);
    return result;
}

// The joystick.

namespace {

// The controller's buttons by the read's button bits (1 << index).
const SDL_GameControllerButton CONTROLLER_BUTTONS[13] = {
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
};

// The d-pad reads as the hat's directions.
const std::pair<SDL_GameControllerButton, uint8_t> DPAD_HATS[4] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_HAT_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_HAT_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_HAT_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_HAT_RIGHT},
};

// Starts SDL's controller support on first need. A failure leaves the flag at 0, so the next call
// tries again.
int joystick_subsystem(void) {
    input_host &h = host();
    if (h.joystick_ready) return 1;
    // The multimedia joystick reads the device whether or not the window has the focus;
    // SDL would drop presses while no window has it (always, headless).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The hint above has to be set before this call. The game controller subsystem brings the
    // joystick one with it.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return 0;
    h.joystick_ready = 1;
    return 1;
}

void close_joystick(void) {
    input_host &h = host();
    // Latched presses belong to the joystick being closed and must not show up as presses of the
    // next one.
    h.joy_went_down = 0;
    h.hat_went_down = 0;
    // Closing a controller also closes its joystick, so only one of the two calls may be made.
    if (h.controller)
        SDL_GameControllerClose(h.controller);
    else if (h.joystick)
        SDL_JoystickClose(h.joystick);
    h.controller = nullptr;
    h.joystick = nullptr;
}

// The device index of the virtual joystick, -1 without one.
int virtual_index(void) {
    input_host &h = host();
    if (!h.virtual_joystick) return -1;
    // Compares instance ids because a device index can shift when joysticks come or go, while the
    // id stays the same.
    SDL_JoystickID id = SDL_JoystickInstanceID(h.virtual_joystick);
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
}

// Opens the first joystick when none is open; 0 when there is none. An attached virtual
// joystick comes before every real one: what drives it (a test, a replay) is meant to
// be read.
int open_joystick(void) {
    input_host &h = host();
    if (!joystick_subsystem()) return 0;
    // Refreshes SDL's state, both for the attached test below and for the axes and buttons the
    // caller polls next.
    SDL_JoystickUpdate();
    int index = virtual_index();
    // Without a virtual joystick any open one will do. With one attached, only it will: a real pad
    // that is open is then closed and the virtual one opened in its place.
    bool wanted = index < 0 || h.joystick == h.virtual_joystick;
    if (h.joystick && wanted && SDL_JoystickGetAttached(h.joystick)) return 1;
    close_joystick();
    if (SDL_NumJoysticks() < 1) return 0;
    if (index < 0) index = 0;
    if (SDL_IsGameController(index)) {
        h.controller = SDL_GameControllerOpen(index);
        // The joystick is set for controllers too, so the rest of the code tests joystick for
        // "something is open" and controller for how to read it.
        if (h.controller) h.joystick = SDL_GameControllerGetJoystick(h.controller);
    } else {
        h.joystick = SDL_JoystickOpen(index);
    }
    return h.joystick != nullptr;
}

// Latches a press in the same bits read_controller uses: button A is index 1 and sets bit value 2.
// D-pad buttons are not in that table and go to the hat directions instead.
void controller_button_went_down(int button) {
    input_host &h = host();
    for (const auto &[pad_button, hat] : DPAD_HATS)
        if (pad_button == button) h.hat_went_down |= hat;
    for (int i = 0; i < 13; i++)
        if (CONTROLLER_BUTTONS[i] == button) h.joy_went_down |= 1u << i;
}

// Presses of the joystick being read, as its events report them: the controller's
// buttons by their names, a plain joystick's by number and its first hat.
void joystick_event(const SDL_Event &event) {
    input_host &h = host();
    if (!h.joystick) return;
    // Events carry instance ids; those of joysticks other than the one being read are skipped.
    SDL_JoystickID id = SDL_JoystickInstanceID(h.joystick);
    if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        if (h.controller && event.cbutton.which == id)
            controller_button_went_down(event.cbutton.button);
    } else if (event.type == SDL_JOYBUTTONDOWN) {
        // SDL also sends plain joystick events for an open controller. They are ignored then,
        // because their raw numbers do not follow the controller's button order. The limit of 32
        // keeps the shift within the mask.
        if (!h.controller && event.jbutton.which == id && event.jbutton.button < 32)
            h.joy_went_down |= 1u << event.jbutton.button;
    } else if (event.type == SDL_JOYHATMOTION) {
        // Directions add up until the next read; a return to the centre has value 0 and removes
        // nothing.
        if (!h.controller && event.jhat.which == id && event.jhat.hat == 0)
            h.hat_went_down |= event.jhat.value;
    }
}

// Moves SDL's signed axis range to an unsigned one: -32768 becomes 0, the centre 0 becomes 32768,
// and 32767 becomes 65535.
uint32_t scaled(int16_t value) {
    return static_cast<uint32_t>(static_cast<int32_t>(value) + 32768);
}

// Hat or d-pad directions override the stick; the view direction is in 1/100 degrees.
void apply_hat(uint8_t hat, host_joy_info *info) {
    // Opposite directions can both be set, since latched presses are merged with the current ones.
    // The later test wins: left and right together give the right end.
    if (hat & SDL_HAT_LEFT) info->x = 0;
    if (hat & SDL_HAT_RIGHT) info->x = JOY_RANGE_MAX;
    if (hat & SDL_HAT_UP) info->y = 0;
    if (hat & SDL_HAT_DOWN) info->y = JOY_RANGE_MAX;
    // Indexed by SDL's hat bits, up 1, right 2, down 4, left 8. Up and right make 3, giving 4500,
    // or 45 degrees; left and up make 9, giving 31500. The centre and opposed directions give
    // 65535, meaning no direction.
    static const uint32_t DIRECTIONS[16] = {65535, 0,     9000,  4500,  18000, 65535, 13500, 65535,
                                            27000, 31500, 65535, 65535, 22500, 65535, 65535, 65535};
    info->pov = DIRECTIONS[hat & 15];
}

// Fills the position from a controller's named axes and buttons. SDL triggers run from 0 to 32767,
// so u and v rest at 32768 and not at 0.
void read_controller(SDL_GameController *pad, host_joy_info *info) {
    info->x = scaled(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    info->y = scaled(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    info->z = scaled(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
    info->r = scaled(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    info->u = scaled(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    info->v = scaled(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    uint32_t buttons = 0;
    // The two invalid slots, 6 and 7, are skipped here because the triggers supply those bits
    // below.
    for (int i = 0; i < 13; i++)
        if (CONTROLLER_BUTTONS[i] != SDL_CONTROLLER_BUTTON_INVALID &&
            SDL_GameControllerGetButton(pad, CONTROLLER_BUTTONS[i]))
            buttons |= 1u << i;
    // Triggers count as buttons 7 and 8 once past half their travel.
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384) buttons |= 1u << 6;
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384)
        buttons |= 1u << 7;
    info->buttons = buttons;
    uint8_t hat = 0;
    for (const auto &[pad_button, bit] : DPAD_HATS)
        if (SDL_GameControllerGetButton(pad, pad_button)) hat |= bit;
    // Directions tapped since the last read are merged in, so they move x, y and the view
    // direction even if already released.
    apply_hat(uint8_t(hat | host().hat_went_down), info);
}

void read_plain_joystick(SDL_Joystick *joystick, host_joy_info *info) {
    int axes = SDL_JoystickNumAxes(joystick);
    // Axes are taken by number in this order. One the joystick lacks reads 32768, the centre,
    // rather than 0, which would mean fully to one side.
    uint32_t *fields[6] = {&info->x, &info->y, &info->z, &info->r, &info->u, &info->v};
    for (int i = 0; i < 6; i++)
        *fields[i] = scaled(i < axes ? SDL_JoystickGetAxis(joystick, i) : 0);
    // The button mask has 32 bits, so buttons beyond that are left out.
    int count = std::min(SDL_JoystickNumButtons(joystick), 32);
    uint32_t buttons = 0;
    for (int i = 0; i < count; i++)
        if (SDL_JoystickGetButton(joystick, i)) buttons |= 1u << i;
    info->buttons = buttons;
    uint8_t hat = SDL_JoystickNumHats(joystick) > 0 ? SDL_JoystickGetHat(joystick, 0) : 0;
    apply_hat(uint8_t(hat | host().hat_went_down), info);
}

} // namespace

// Describes the joystick that position reads will use, opening it first if needed. Every axis
// spans 0 to 65535, matching scaled().
uint32_t host_joy_get_caps(uint32_t id, host_joy_caps *caps, uint32_t size) {
    if (!caps || size != sizeof(host_joy_caps) || id != HOST_JOYSTICK_ID1) return HOST_JOYERR_PARMS;
    if (!open_joystick()) return HOST_JOYERR_UNPLUGGED;
    input_host &h = host();
    memset(caps, 0, sizeof *caps);
    caps->manufacturer_id = SDL_JoystickGetVendor(h.joystick);
    caps->product_id = SDL_JoystickGetProduct(h.joystick);
    const char *name = SDL_JoystickName(h.joystick);
    if (name) {
        // A longer name is cut to fit. strncpy adds no terminator when it fills the space, so the
        // last byte is set by hand; without a name the field stays empty.
        strncpy(caps->name, name, sizeof caps->name - 1);
        caps->name[sizeof caps->name - 1] = 0;
    }
    caps->x_max = caps->y_max = caps->z_max = JOY_RANGE_MAX;
    caps->r_max = caps->u_max = caps->v_max = JOY_RANGE_MAX;
    caps->period_min = 10;
    caps->period_max = 1000;
    caps->max_axes = 6;
    caps->max_buttons = 32;
    int axes;
    int hats;
    if (h.controller) {
        // A controller is described by the fixed layout of read_controller, not by its raw counts:
        // six axes, the d-pad as one hat, and 13 buttons.
        axes = 6;
        hats = 1;
        caps->num_buttons = 13;
    } else {
        axes = std::min(SDL_JoystickNumAxes(h.joystick), 6);
        hats = SDL_JoystickNumHats(h.joystick);
        caps->num_buttons = static_cast<uint32_t>(std::min(SDL_JoystickNumButtons(h.joystick), 32));
    }
    // SDL reports errors as negative counts. Raising them to 0, with the cap of 6 above, keeps the
    // table index below in range.
    caps->num_axes = static_cast<uint32_t>(std::max(axes, 0));
    // Has z, r, u, v by axis count; a point-of-view hat with continuous directions.
    static const uint32_t AXIS_CAPS[7] = {0, 0, 0, 1, 3, 7, 15};
    // Four axes give 3 (z and r present); with a hat 80 is added, making 83.
    caps->caps = AXIS_CAPS[caps->num_axes] | (hats > 0 ? 16u | 64u : 0u);
    return HOST_JOY_OK;
}

// Polls the joystick, adds the presses latched since the last call and copies out the fields asked
// for. Fields whose flag is not set keep the caller's values.
uint32_t host_joy_get_pos_ex(uint32_t id, host_joy_info *info) {
    if (!info || info->size != sizeof(host_joy_info) || id != HOST_JOYSTICK_ID1)
        return HOST_JOYERR_PARMS;
    if (!open_joystick()) return HOST_JOYERR_UNPLUGGED;
    input_host &h = host();
    host_joy_info read = {};
    if (h.controller)
        read_controller(h.controller, &read);
    else
        read_plain_joystick(h.joystick, &read);
    read.buttons |= h.joy_went_down;
    // The latches are used up by every successful read, even one whose flags ask for neither
    // buttons nor view direction. The hat is cleared only here because the read functions above
    // have already merged it.
    h.joy_went_down = 0;
    h.hat_went_down = 0;
    uint32_t flags = info->flags;
    if (flags & HOST_JOY_RETURNX) info->x = read.x;
    if (flags & HOST_JOY_RETURNY) info->y = read.y;
    if (flags & HOST_JOY_RETURNZ) info->z = read.z;
    if (flags & HOST_JOY_RETURNR) info->r = read.r;
    if (flags & HOST_JOY_RETURNU) info->u = read.u;
    if (flags & HOST_JOY_RETURNV) info->v = read.v;
    if (flags & HOST_JOY_RETURNPOV) info->pov = read.pov;
    if (flags & HOST_JOY_RETURNBUTTONS) {
        info->buttons = read.buttons;
        // The number of buttons down, not the index of one: with bits 0 and 2 set it is 2.
        info->button_number = static_cast<uint32_t>(__builtin_popcount(read.buttons));
    }
    return HOST_JOY_OK;
}

// Feeding input.

void host_input_feed_key(int scancode, int down) {
    // The fed event goes straight to host_input_event, not through SDL's queue, so its effect is
    // complete on return. The zeroed repeat field lets it pass the repeat check.
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // An unknown scancode has no entry in the table, so such a key is dropped further on instead
    // of indexing out of range.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) scancode = SDL_SCANCODE_UNKNOWN;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    host_input_event(&event);
}

// Takes relative motion, not a position; several calls before a read add up.
void host_input_feed_mouse_motion(int dx, int dy) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    host_input_event(&event);
}

void host_input_feed_mouse_wheel(int notches) {
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    host_input_event(&event);
}

// The button is SDL's number, so 2 is the middle button and 3 the right one.
void host_input_feed_mouse_button(int button, int down) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = static_cast<uint8_t>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    host_input_event(&event);
}

// Has the full effect of a real focus change: feeding 0 takes the foreground devices away, and
// feeding 1 does not bring them back.
void host_input_feed_focus(int focused) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    host_input_event(&event);
}

int host_input_attach_virtual_joystick(int as_controller) {
    input_host &h = host();
    // A second attach succeeds but keeps the first joystick and its type, whatever is asked for
    // now.
    if (h.virtual_joystick) return 1;
    if (!joystick_subsystem()) return 0;
    SDL_JoystickType type =
        as_controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    // Six axes, 16 buttons and one hat.
    int index = SDL_JoystickAttachVirtual(type, 6, 16, 1);
    if (index < 0) return 0;
    h.virtual_joystick = SDL_JoystickOpen(index);
    if (!h.virtual_joystick) {
        // Without a handle the device could not be driven or found again by its id, so it is
        // removed at once.
        SDL_JoystickDetachVirtual(index);
        return 0;
    }
    h.virtual_controller = as_controller ? 1 : 0;
    return 1;
}

void host_input_set_virtual_axis(int axis, int value) {
    SDL_Joystick *joystick = host().virtual_joystick;
    if (!joystick) return;
    // Keeps the value within 16 bits; a plain cast would turn 40000 into a negative position.
    value = std::clamp(value, -32768, 32767);
    SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
}

// SDL samples a virtual joystick's buttons only at its next update, so a press released
// before then would never be seen: the press is kept here at once.
void host_input_set_virtual_button(int button, int down) {
    input_host &h = host();
    SDL_Joystick *joystick = h.virtual_joystick;
    if (!joystick) return;
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    if (!down) return;
    // The button number is read as joystick_event would read it: a controller button for a virtual
    // controller, otherwise a plain bit number that must be below 32.
    if (h.virtual_controller)
        controller_button_went_down(button);
    else if (button >= 0 && button < 32)
        h.joy_went_down |= 1u << button;
}

void host_input_detach_virtual_joystick(void) {
    input_host &h = host();
    if (!h.virtual_joystick) return;
    // Read before the handle is closed, since it is needed afterwards to find the device.
    SDL_JoystickID id = SDL_JoystickInstanceID(h.virtual_joystick);
    // The reading side may hold the same joystick. It is closed first so that no pointer to a
    // detached device remains there.
    if (h.joystick == h.virtual_joystick) close_joystick();
    SDL_JoystickClose(h.virtual_joystick);
    h.virtual_joystick = nullptr;
    // The device index may have moved since it was attached; find it by its id.
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id && SDL_JoystickIsVirtual(i)) {
            SDL_JoystickDetachVirtual(i);
            // Detaching shifts the device indices, so the loop must not go on.
            break;
        }
    }
}
