// Keyboard, mouse and joystick devices. A device taken away by another program is
// acquired again at its next read; a failed read is null, which the pad layer takes as
// nothing down.
#include "input/input.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/dx_dbg.h"

namespace {

const char SRC[] = "lib/src/input/input";

const uint32_t DIRECT_INPUT_VERSION = 0x300;
const uint32_t KEYBOARD_COOPERATIVE = HOST_DISCL_NONEXCLUSIVE | HOST_DISCL_FOREGROUND; // 6
const uint32_t MOUSE_COOPERATIVE = HOST_DISCL_EXCLUSIVE | HOST_DISCL_FOREGROUND;       // 5
// How many events each device may queue between reads. create_device hands the figure over as the
// buffer-size property, and the event functions below depend on that queue, while the state reads
// don't.
const uint32_t KEYBOARD_BUFFER_SIZE = 32;
const uint32_t MOUSE_BUFFER_SIZE = 64;
const uint32_t JOYSTICK_FLAGS = HOST_JOY_RETURNX | HOST_JOY_RETURNY | HOST_JOY_RETURNBUTTONS;

// `acquired` mirrors the outcome of the last acquire and must be cleared whenever the device is
// lost or given up. `event` is a single slot, so the pointer read_event returns holds only until
// the next event read from that device.
struct input_device {
    host_di_device device;
    int32_t acquired;
    int32_t overflowed;
    input_event event;
    host_di_caps caps;
};

// Static storage starts this zeroed, and a null handle means that the device was not made. The
// read functions return pointers into this record, so callers own nothing and the next read
// overwrites what they hold.
struct input_state {
    host_di direct_input;
    input_device keyboard;
    uint8_t keyboard_state[256];
    input_device mouse;
    input_mouse_state mouse_state;
    int32_t joystick_present;
    host_joy_caps joystick_caps;
    int32_t x_low, x_high, y_low, y_high;
    input_joystick joystick;
    // Buttons 11-16, outside the record.
    int32_t joystick_extra_buttons[6];
};

input_state g_input;

// Runs the setup steps in order and stops with 0 at the first that fails. Format and buffer size
// have to be set before the device is acquired, which is why acquiring is left to a separate call.
// A handle already stored when a later step fails stays in `dev` until input_shutdown releases it.
int create_device(app_record *app, uint32_t kind, uint32_t format, uint32_t cooperative,
                  uint32_t buffer_size, input_device *dev) {
    if (!dx_check(host_di_create_device(g_input.direct_input, kind, &dev->device), SRC, __LINE__))
        return 0;
    if (!dx_check(host_di_set_data_format(dev->device, format), SRC, __LINE__)) return 0;
    if (!dx_check(host_di_set_cooperative_level(dev->device, app->window, cooperative), SRC,
                  __LINE__))
        return 0;
    // Object 0 with HOST_DIPH_DEVICE applies the buffer size to the device as a whole.
    host_di_prop_dword property = {sizeof(host_di_prop_dword), 16, 0, HOST_DIPH_DEVICE,
                                   buffer_size};
    if (!dx_check(host_di_set_property(dev->device, HOST_DIPROP_BUFFERSIZE, &property), SRC,
                  __LINE__))
        return 0;
    memset(&dev->caps, 0, sizeof dev->caps);
    // DirectInput expects the structure's size filled in before the call.
    dev->caps.size = sizeof(host_di_caps);
    if (!dx_check(host_di_get_capabilities(dev->device, &dev->caps), SRC, __LINE__)) return 0;
    return 1;
}

// Does nothing to a device already marked acquired, so repeated calls are cheap. With no device it
// returns the flag unchanged.
int acquire(input_device *dev) {
    if (dev->device && !dev->acquired)
        dev->acquired = dx_check(host_di_acquire(dev->device), SRC, __LINE__);
    return dev->acquired;
}

void unacquire(input_device *dev) {
    if (dev->device) host_di_unacquire(dev->device);
    dev->acquired = 0;
}

// Fills the caller's buffer and returns it, or null on failure. Only a lost device gets a second
// attempt, and just one; any other error returns null at once.
void *read_state(input_device *dev, uint32_t size, void *state) {
    if (!dev->device) return nullptr;
    uint32_t result = host_di_get_state(dev->device, size, state);
    if (result == HOST_DI_OK) return state;
    if (result == HOST_DIERR_INPUTLOST) {
        // Without this, acquire would take the device as still held and skip the host call.
        dev->acquired = 0;
        if (acquire(dev) && dx_check(host_di_get_state(dev->device, size, state), SRC, __LINE__))
            return state;
    }
    return nullptr;
}

// Takes the oldest event out of the queue. Null means either an empty queue or a failure. After a
// loss the device is acquired again but not read, so events come from the next call on.
input_event *read_event(input_device *dev) {
    if (!dev->device) return nullptr;
    // In: room for one event. Out: how many were delivered, 0 when the queue is empty.
    uint32_t count = 1;
    uint32_t result = host_di_get_data(dev->device, sizeof(input_event), &dev->event, &count, 0);
    if (result == HOST_DI_OK || result == HOST_DI_BUFFEROVERFLOW) {
        dev->overflowed = 0;
        return count ? &dev->event : nullptr;
    }
    if (result == HOST_DIERR_INPUTLOST) {
        dev->acquired = 0;
        acquire(dev);
    }
    return nullptr;
}

// A null destination with an unlimited count and no peek flag discards all queued events. Returns
// how many were dropped, or 0 on failure; the overflow mark is cleared either way.
int flush(input_device *dev) {
    if (!dev->device) return 0;
    uint32_t count = HOST_DI_INFINITE;
    uint32_t result = host_di_get_data(dev->device, sizeof(input_event), nullptr, &count, 0);
    dev->overflowed = 0;
    if (result == HOST_DI_OK || result == HOST_DI_BUFFEROVERFLOW) return static_cast<int>(count);
    if (result == HOST_DIERR_INPUTLOST) {
        dev->acquired = 0;
        acquire(dev);
    }
    return 0;
}

// Once seen, an overflow is remembered and answered without asking the host, until a successful
// read_event, a flush or a shutdown clears it.
int overflowed(input_device *dev) {
    if (dev->overflowed) return 1;
    if (!dev->device) return 0;
    // Asking for zero events gets the queue's status and removes nothing.
    uint32_t count = 0;
    uint32_t result = host_di_get_data(dev->device, sizeof(input_event), nullptr, &count, 0);
    dev->overflowed = result == HOST_DI_BUFFEROVERFLOW;
    if (result == HOST_DIERR_INPUTLOST) {
        dev->acquired = 0;
        acquire(dev);
    }
    return dev->overflowed;
}

// Peeking leaves the events in place for read_event. An overflow noticed here is recorded, so that
// a later overflowed call reports it.
int event_count(input_device *dev) {
    if (!dev->device) return 0;
    uint32_t count = HOST_DI_INFINITE;
    uint32_t result =
        host_di_get_data(dev->device, sizeof(input_event), nullptr, &count, HOST_DIGDD_PEEK);
    if (result == HOST_DI_OK) return static_cast<int>(count);
    if (result == HOST_DI_BUFFEROVERFLOW) {
        dev->overflowed = 1;
        return static_cast<int>(count);
    }
    if (result == HOST_DIERR_INPUTLOST) {
        dev->acquired = 0;
        acquire(dev);
    }
    return 0;
}

} // namespace

// Fails only without an application record or when DirectInput can't be created. A missing
// keyboard, mouse or joystick still gives 1, and reads of that device then return null.
int input_init(app_record *app) {
    if (!app) {
        debug_print("input_init: no application record\n");
        return 0;
    }
    // A second start would lose the devices of the first.
    if (g_input.direct_input || g_input.keyboard.device || g_input.mouse.device) input_shutdown();
    if (!dx_check(host_di_create(app->instance, DIRECT_INPUT_VERSION, &g_input.direct_input), SRC,
                  __LINE__))
        return 0;
    if (input_create_keyboard(app)) input_acquire_keyboard();
    if (input_create_mouse(app)) input_acquire_mouse();
    // Joystick presence is stored only here; input_read_joystick relies on it.
    g_input.joystick_present = input_init_joystick();
    return 1;
}

// Devices are unacquired before their handles are released. Handles are nulled as they go, so a
// repeated call finds nothing to release.
void input_shutdown(void) {
    input_unacquire_keyboard();
    input_unacquire_mouse();
    if (g_input.direct_input) host_di_release(g_input.direct_input);
    g_input.direct_input = nullptr;
    if (g_input.mouse.device) host_di_device_release(g_input.mouse.device);
    g_input.mouse.device = nullptr;
    if (g_input.keyboard.device) host_di_device_release(g_input.keyboard.device);
    g_input.keyboard.device = nullptr;
    g_input.keyboard.overflowed = 0;
    g_input.mouse.overflowed = 0;
}

int input_create_keyboard(app_record *app) {
    return create_device(app, HOST_DI_SYSTEM_KEYBOARD, HOST_DI_FORMAT_KEYBOARD,
                         KEYBOARD_COOPERATIVE, KEYBOARD_BUFFER_SIZE, &g_input.keyboard);
}

int input_create_mouse(app_record *app) {
    return create_device(app, HOST_DI_SYSTEM_MOUSE, HOST_DI_FORMAT_MOUSE, MOUSE_COOPERATIVE,
                         MOUSE_BUFFER_SIZE, &g_input.mouse);
}

int input_acquire_keyboard(void) {
    return acquire(&g_input.keyboard);
}
int input_acquire_mouse(void) {
    return acquire(&g_input.mouse);
}
void input_unacquire_keyboard(void) {
    unacquire(&g_input.keyboard);
}
void input_unacquire_mouse(void) {
    unacquire(&g_input.mouse);
}

uint8_t *input_read_keyboard(void) {
    return static_cast<uint8_t *>(
        read_state(&g_input.keyboard, sizeof g_input.keyboard_state, g_input.keyboard_state));
}

input_mouse_state *input_read_mouse(void) {
    return static_cast<input_mouse_state *>(
        read_state(&g_input.mouse, sizeof g_input.mouse_state, &g_input.mouse_state));
}

input_event *input_read_key_event(void) {
    return read_event(&g_input.keyboard);
}
input_event *input_read_mouse_event(void) {
    return read_event(&g_input.mouse);
}
int input_flush_keyboard(void) {
    return flush(&g_input.keyboard);
}
int input_flush_mouse(void) {
    return flush(&g_input.mouse);
}
int input_keyboard_overflowed(void) {
    return overflowed(&g_input.keyboard);
}
int input_mouse_overflowed(void) {
    return overflowed(&g_input.mouse);
}
int input_key_event_count(void) {
    return event_count(&g_input.keyboard);
}
int input_mouse_event_count(void) {
    return event_count(&g_input.mouse);
}

// Sets the thresholds that turn stick positions into directions, at 35% and 65% of each axis
// maximum, truncated. With x_max 65535, x_low is 22937 and x_high 42597.
int input_init_joystick(void) {
    memset(&g_input.joystick_caps, 0, sizeof g_input.joystick_caps);
    if (host_joy_get_caps(HOST_JOYSTICK_ID1, &g_input.joystick_caps,
                          sizeof g_input.joystick_caps) != HOST_JOY_OK) {
        // Keeps input_joystick_buttons at 0 after a failed query.
        memset(&g_input.joystick_caps, 0, sizeof g_input.joystick_caps);
        return 0;
    }
    g_input.x_low = static_cast<int32_t>(0.35 * g_input.joystick_caps.x_max);
    g_input.x_high = static_cast<int32_t>(0.65 * g_input.joystick_caps.x_max);
    g_input.y_low = static_cast<int32_t>(0.35 * g_input.joystick_caps.y_max);
    g_input.y_high = static_cast<int32_t>(0.65 * g_input.joystick_caps.y_max);
    return 1;
}

input_joystick *input_read_joystick(void) {
    if (!g_input.joystick_present) return nullptr;
    host_joy_info info = {};
    info.size = sizeof info;
    info.flags = JOYSTICK_FLAGS;
    if (host_joy_get_pos_ex(HOST_JOYSTICK_ID1, &info) != HOST_JOY_OK) return nullptr;
    input_joystick &rec = g_input.joystick;
    rec.x = static_cast<int32_t>(info.x);
    rec.y = static_cast<int32_t>(info.y);
    // The comparisons are strict, so a position exactly on a threshold counts as centred: with
    // y_low 22937, 22936 is up and 22937 is not.
    rec.up = rec.y < g_input.y_low;
    rec.down = rec.y > g_input.y_high;
    rec.left = rec.x < g_input.x_low;
    rec.right = rec.x > g_input.x_high;
    for (int i = 0; i < 16; i++) {
        // Keeps the masked bit, not 0 or 1: the fifth button (i = 4) reads 16 when down. Test for
        // nonzero.
        int32_t bit = static_cast<int32_t>(info.buttons & (1u << i));
        // The record holds ten buttons; i = 10 to 15 go to extra slots 0 to 5.
        if (i < 10)
            rec.buttons[i] = bit;
        else
            g_input.joystick_extra_buttons[i - 10] = bit;
    }
    return &rec;
}

int input_joystick_buttons(void) {
    return static_cast<int>(g_input.joystick_caps.num_buttons);
}
