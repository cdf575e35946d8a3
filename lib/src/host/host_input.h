// Host input devices: a direct-input-style system keyboard and mouse (immediate
// states, bounded event buffers, acquisition that the window's focus takes away) and a
// multimedia-style joystick (capabilities, positions 0-65535), fed from SDL2. The
// feed functions turn a key, mouse or focus change into the SDL event the window pump
// would deliver, so that tests and tools can drive the devices without hardware.
#pragma once

#include <cstdint>

#include "host/host_window.h"

using host_di = struct host_di_rec *;
using host_di_device = struct host_di_device_rec *;

// Results, numbered as the engine tests them.
enum : uint32_t {
    HOST_DI_OK = 0,
    HOST_DI_BUFFEROVERFLOW = 1, // success, but events were lost since the last read
    HOST_DIERR_NOTBUFFERED = 0x80040207,
    HOST_DIERR_OTHERAPPHASPRIO = 0x80070005, // a foreground device without the focus
    HOST_DIERR_NOTACQUIRED = 0x8007000C,
    HOST_DIERR_INPUTLOST = 0x8007001E, // acquisition lost; acquire again
    HOST_DIERR_INVALIDPARAM = 0x80070057,
    HOST_DIERR_ACQUIRED = 0x800700AA, // the setting cannot change while acquired
};

// Device kinds, data formats, cooperative levels, properties, read flags.
enum : uint32_t { HOST_DI_SYSTEM_KEYBOARD = 1, HOST_DI_SYSTEM_MOUSE = 2 };
enum : uint32_t { HOST_DI_FORMAT_KEYBOARD = 1, HOST_DI_FORMAT_MOUSE = 2 };
enum : uint32_t {
    HOST_DISCL_EXCLUSIVE = 1,
    HOST_DISCL_NONEXCLUSIVE = 2,
    HOST_DISCL_FOREGROUND = 4,
    HOST_DISCL_BACKGROUND = 8,
};
enum : uint32_t { HOST_DIPROP_BUFFERSIZE = 1, HOST_DIPH_DEVICE = 0 };
enum : uint32_t { HOST_DIGDD_PEEK = 1, HOST_DI_INFINITE = 0xFFFFFFFFu };
// Mouse event offsets: x, y and wheel motion, then buttons 0-3 (left, right, middle, X1).
enum : uint32_t {
    HOST_DIMOFS_X = 0,
    HOST_DIMOFS_Y = 4,
    HOST_DIMOFS_Z = 8,
    HOST_DIMOFS_BUTTON0 = 12
};

// A 32-bit property: header (size 20, header size 16, object, how), then the value.
struct host_di_prop_dword {
    uint32_t size;
    uint32_t header_size;
    uint32_t object;
    uint32_t how;
    uint32_t data;
};

// Device capabilities; `size` is set by the caller (24 or 44).
struct host_di_caps {
    uint32_t size;
    uint32_t flags;
    uint32_t device_type;
    uint32_t axes;
    uint32_t buttons;
    uint32_t povs;
    uint32_t ff_sample_period;
    uint32_t ff_min_time_resolution;
    uint32_t firmware_revision;
    uint32_t hardware_revision;
    uint32_t ff_driver_version;
};
static_assert(sizeof(host_di_caps) == 44);

// One buffered event: the key's scan code or the mouse offset, the value (0x80 for a
// key or button down; the motion for an axis), the millisecond time and a sequence
// number shared by all devices.
struct host_di_event {
    uint32_t offset;
    uint32_t data;
    uint32_t time_stamp;
    uint32_t sequence;
};
static_assert(sizeof(host_di_event) == 16);

// The mouse's immediate state: motion since the last read, then four button bytes.
struct host_di_mouse_state {
    int32_t x, y, z;
    uint8_t buttons[4];
};
static_assert(sizeof(host_di_mouse_state) == 16);

uint32_t host_di_create(void *instance, uint32_t version, host_di *out);
uint32_t host_di_release(host_di di);
uint32_t host_di_create_device(host_di di, uint32_t kind, host_di_device *out);
uint32_t host_di_device_release(host_di_device device);
uint32_t host_di_set_data_format(host_di_device device, uint32_t format);
// The window may be null (no window: the mouse is then never put in relative mode).
uint32_t host_di_set_cooperative_level(host_di_device device, host_window window, uint32_t flags);
uint32_t host_di_set_property(host_di_device device, uint32_t property,
                              const host_di_prop_dword *value);
uint32_t host_di_get_capabilities(host_di_device device, host_di_caps *caps);
uint32_t host_di_acquire(host_di_device device);
uint32_t host_di_unacquire(host_di_device device);
// The immediate state: 256 bytes by scan code (0x80 down) or a host_di_mouse_state.
uint32_t host_di_get_state(host_di_device device, uint32_t size, void *data);
// Takes up to *count events (null `events`: none are copied); *count becomes the number
// taken. HOST_DIGDD_PEEK leaves them buffered. A call without PEEK clears the overflow.
uint32_t host_di_get_data(host_di_device device, uint32_t record_size, host_di_event *events,
                          uint32_t *count, uint32_t flags);

// The joystick. Ids count from 0 (joystick 1); only the first is served.
enum : uint32_t { HOST_JOY_OK = 0, HOST_JOYERR_PARMS = 165, HOST_JOYERR_UNPLUGGED = 167 };
enum : uint32_t { HOST_JOYSTICK_ID1 = 0 };
enum : uint32_t {
    HOST_JOY_RETURNX = 1,
    HOST_JOY_RETURNY = 2,
    HOST_JOY_RETURNZ = 4,
    HOST_JOY_RETURNR = 8,
    HOST_JOY_RETURNU = 16,
    HOST_JOY_RETURNV = 32,
    HOST_JOY_RETURNPOV = 64,
    HOST_JOY_RETURNBUTTONS = 128,
};

struct host_joy_caps {
    uint16_t manufacturer_id;
    uint16_t product_id;
    char name[32];
    uint32_t x_min, x_max;
    uint32_t y_min, y_max;
    uint32_t z_min, z_max;
    uint32_t num_buttons;
    uint32_t period_min, period_max;
    uint32_t r_min, r_max;
    uint32_t u_min, u_max;
    uint32_t v_min, v_max;
    uint32_t caps;
    uint32_t max_axes;
    uint32_t num_axes;
    uint32_t max_buttons;
    char reg_key[32];
    char oem_driver[260];
};
static_assert(sizeof(host_joy_caps) == 404);

// Extended position; `size` (52) and `flags` are set by the caller.
struct host_joy_info {
    uint32_t size;
    uint32_t flags;
    uint32_t x, y, z, r, u, v;
    uint32_t buttons; // bit n: button n + 1 down
    uint32_t button_number;
    uint32_t pov;
    uint32_t reserved1, reserved2;
};
static_assert(sizeof(host_joy_info) == 52);

// A game controller reads as buttons 1 left face, 2 bottom face, 3 right face, 4 top
// face, 5/6 shoulders, 7/8 triggers, 9 back, 10 start, 11/12 stick clicks, 13 guide;
// its left stick and d-pad give x and y. Other joysticks read axes 0 and 1, the first
// hat and their buttons in order.
uint32_t host_joy_get_caps(uint32_t id, host_joy_caps *caps, uint32_t size);
uint32_t host_joy_get_pos_ex(uint32_t id, host_joy_info *info);

// Feeding input as SDL events. Keys are SDL scancodes (the USB usage numbers), mouse
// buttons SDL's (1 left, 2 middle, 3 right, 4 X1).
void host_input_feed_key(int scancode, int down);
void host_input_feed_mouse_motion(int dx, int dy);
void host_input_feed_mouse_wheel(int notches);
void host_input_feed_mouse_button(int button, int down);
void host_input_feed_focus(int focused);
// A virtual SDL joystick (as a game controller or a plain joystick with 6 axes and 16
// buttons) that stands in for a real one; axes take SDL's -32768..32767.
int host_input_attach_virtual_joystick(int as_controller);
void host_input_set_virtual_axis(int axis, int value);
void host_input_set_virtual_button(int button, int down);
void host_input_detach_virtual_joystick(void);
