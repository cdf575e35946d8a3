// Pad bits from the keyboard, mouse and joystick through three binding tables; the
// repeat clock runs on the millisecond clock and pulses at the first press, after the
// first delay and then once every interval.
#include "input/pad.h"

#include <cstring>

#include "dbg/dbg.h"
#include "graphics/directx.h"
#include "host/host_time.h"
#include "input/input.h"

namespace {

// Turns raw device state into one word of 25 pad bits. pad_update reads the three devices, tests
// each table entry with input_is_down, and compares the new word with the last one to find fresh
// presses before it steps the repeat clock. The held, pressed and repeat queries then answer from
// g_pad alone. Buffered events take a separate path: pad_read_mouse_events drains the mouse queue
// into flags, and pad_first_input_code combines those flags with the key queue to report one
// input. pad_init has to come first, because it sets up the input layer and fills the tables.
const int32_t MOUSE_DEAD_ZONE = 15;
const int32_t MOUSE_MOTION_FULL = 200;

struct pad_state {
    uint32_t held;
    uint32_t pressed;
    uint32_t previous;
    app_record *app;
    // The device pointers are replaced on every update and are null when a read gave no state, so
    // each use tests them first.
    uint8_t *keyboard;
    input_mouse_state *mouse;
    input_joystick *joystick;
    int32_t mouse_position[2];
    uint32_t first_delay;
    uint32_t interval;
    uint32_t now;
    uint32_t last;
    uint32_t elapsed;
    // The time elapsed has to reach before the next pulse: the first delay after a press, the
    // interval after a pulse.
    uint32_t wait;
    int32_t pulse;
    int32_t repeating;
    uint32_t mouse_flags;
    uint32_t mouse_motion_flags;
    // Motion not yet large enough to raise a flag. It carries over between reads while repeat is
    // on.
    int32_t mouse_motion_x;
    int32_t mouse_motion_y;
};

pad_state g_pad;
uint32_t g_bindings[PAD_TABLE_COUNT][PAD_BIT_COUNT];

const uint32_t DEFAULT_KEYS[PAD_BIT_COUNT] = {
    199, 207, 201, 209, 42,  28,  29,  57,  211, 0,   0,   210, 200,
    205, 208, 203, 1,   200, 208, 203, 205, 28,  223, 235, 237,
};
const uint32_t DEFAULT_JOYSTICK[PAD_BIT_COUNT] = {
    241, 242, 239, 240, 238, 237, 236, 235, 243, 0,   0, 244, 227,
    230, 228, 229, 236, 227, 228, 229, 230, 0,   224, 0, 0,
};

// The code's range picks the device: below 222 a scan code, 223-225 a mouse button, 227-230 a
// joystick direction, 235-244 a joystick button. Codes in the gaps read as up. Code 0, which fills
// the unused table entries, is looked up like any other scan code.
int input_is_down(uint32_t code) {
    if (code < 222) return g_pad.keyboard && (g_pad.keyboard[code] & 0x80);
    if (code >= PAD_CODE_MOUSE_BUTTON_0 && code <= 225)
        return g_pad.mouse && (g_pad.mouse->buttons[code - PAD_CODE_MOUSE_BUTTON_0] & 0x80);
    if (!g_pad.joystick) return 0;
    switch (code) {
    case 227:
        return g_pad.joystick->up != 0;
    case 228:
        return g_pad.joystick->down != 0;
    case 229:
        return g_pad.joystick->left != 0;
    case 230:
        return g_pad.joystick->right != 0;
    default:
        break;
    }
    if (code >= PAD_CODE_JOY_BUTTON_1 && code <= 244)
        return g_pad.joystick->buttons[code - PAD_CODE_JOY_BUTTON_1] != 0;
    return 0;
}

// The sum is taken in 64 bits so that large motion cannot overflow. The upper limit is applied
// first, so a size of 0 gives -1 and then ends at 0. With size 640, position 635 and motion 10
// give 639.
int32_t clamp_position(int32_t position, int32_t motion, int32_t size) {
    int64_t value = static_cast<int64_t>(position) + motion;
    if (value > size - 1) value = size - 1;
    if (value < 0) value = 0;
    return static_cast<int32_t>(value);
}

// A new press fires the pulse at once and waits the first delay before repeating.
void start_repeat(void) {
    g_pad.repeating = 0;
    g_pad.wait = g_pad.first_delay;
    g_pad.pulse = 1;
    g_pad.elapsed = 0;
}

// Runs once per update while an interval is set. Clearing the pulse first makes it last for a
// single update.
void repeat_step(void) {
    g_pad.pulse = 0;
    if (g_pad.pressed) {
        start_repeat();
        return;
    }
    if (!g_pad.held) return;
    // With a first delay of 500, an interval of 100 and an update every 40 ms, the second pulse
    // comes at 520 and the next one 120 ms later. Elapsed restarts from 0, so the overshoot is
    // dropped.
    if (g_pad.elapsed >= g_pad.wait) {
        g_pad.wait = g_pad.interval;
        g_pad.repeating = 1;
        g_pad.pulse = 1;
        g_pad.elapsed = 0;
    }
}

// The event value is a signed motion held in an unsigned word: 0xFFFFFFFB adds -5. The total
// saturates at the int32_t limits instead of wrapping.
int32_t add_motion(int32_t total, uint32_t value) {
    int64_t sum = static_cast<int64_t>(total) + static_cast<int32_t>(value);
    if (sum > INT32_MAX) sum = INT32_MAX;
    if (sum < INT32_MIN) sum = INT32_MIN;
    return static_cast<int32_t>(sum);
}

// One axis of the mouse flags: `low` below the dead zone, `high` above it; with repeat
// on, the motion flag waits less of the interval the faster the motion.
void mouse_axis_flags(int32_t *motion, uint32_t low, uint32_t high) {
    int32_t value = *motion;
    uint32_t flag;
    if (value < -MOUSE_DEAD_ZONE) {
        flag = low;
        if (value < -MOUSE_MOTION_FULL) value = -MOUSE_MOTION_FULL;
        value = -value;
    } else if (value > MOUSE_DEAD_ZONE) {
        flag = high;
        if (value > MOUSE_MOTION_FULL) value = MOUSE_MOTION_FULL;
    } else {
        // Motion from -15 to 15 stays in the total, so slow movement can add up over several reads
        // and still raise a flag.
        return;
    }
    g_pad.mouse_flags |= flag;
    if (g_pad.interval != 0) {
        int64_t interval = g_pad.interval;
        int64_t wait = interval - (value / MOUSE_MOTION_FULL) * interval;
        if (static_cast<int64_t>(g_pad.elapsed) >= wait) g_pad.mouse_motion_flags |= flag;
    }
    *motion = 0;
}

} // namespace

// The bindings and the clock are set up whatever input_init returns; the caller gets that result
// unchanged.
int pad_init(app_record *app) {
    g_pad.held = 0;
    g_pad.pressed = 0;
    // No pointer motion read yet: none is left from before the start.
    g_pad.mouse_flags = g_pad.mouse_motion_flags = 0;
    g_pad.mouse_motion_x = g_pad.mouse_motion_y = 0;
    g_pad.app = app;
    int result = input_init(app);
    pad_default_bindings();
    g_pad.now = host_time_ms();
    g_pad.last = g_pad.now;
    g_pad.elapsed = 0;
    return result;
}

void pad_shutdown(void) {
    input_shutdown();
}

// Needs one call per frame, since each call turns the current held bits into the previous ones. A
// null app falls back to the last one given; with none at all the devices are read but the bits
// stay as they were.
void pad_update(app_record *app) {
    g_pad.mouse = input_read_mouse();
    g_pad.keyboard = input_read_keyboard();
    g_pad.joystick = input_read_joystick();
    if (app) g_pad.app = app;
    app = g_pad.app;
    if (!app) return;
    if (g_pad.mouse) {
        app->mouse_x = clamp_position(app->mouse_x, g_pad.mouse->x, app->width);
        app->mouse_y = clamp_position(app->mouse_y, g_pad.mouse->y, app->height);
        g_pad.mouse_position[0] = app->mouse_x;
        g_pad.mouse_position[1] = app->mouse_y;
    }
    // Saved before the rebuild, so that pressed holds just the bits that went from up to down.
    // Bits written by pad_set_held_pressed count as previous here too.
    g_pad.previous = g_pad.held;
    uint32_t held = 0;
    for (int table = 0; table < PAD_TABLE_COUNT; table++)
        for (int bit = 0; bit < PAD_BIT_COUNT; bit++)
            if (input_is_down(g_bindings[table][bit])) held |= 1u << bit;
    g_pad.held = held;
    g_pad.pressed = held & ~g_pad.previous;
    if (g_pad.interval != 0) {
        g_pad.now = host_time_ms();
        // The unsigned difference stays right when the millisecond clock wraps past zero.
        g_pad.elapsed += g_pad.now - g_pad.last;
        g_pad.last = g_pad.now;
        repeat_step();
    }
}

// Binds one bit even if the mask has several: the highest wins, so mask 0x6 binds bit 2 and
// returns 3. A mask of 0 uses bit 0. The result is the bit number plus one, which leaves 0 free to
// mean a rejected call.
int pad_bind(int table, uint32_t mask, uint32_t code) {
    // Bits above the last pad bit, or a table outside the three, would land past the
    // tables.
    if (table < 0 || table >= PAD_TABLE_COUNT || (mask >> PAD_BIT_COUNT) != 0) {
        debug_printf("pad_bind: table %d or mask %X out of range\n", table, mask);
        return 0;
    }
    int bit = 0;
    for (int i = PAD_BIT_COUNT - 1; i >= 0; i--) {
        if (mask & (1u << i)) {
            bit = i;
            break;
        }
    }
    g_bindings[table][bit] = code;
    return bit + 1;
}

void pad_default_bindings(void) {
    // The third table has no defaults, so this clear is what empties it.
    memset(g_bindings, 0, sizeof g_bindings);
    for (int bit = 0; bit < PAD_BIT_COUNT; bit++) {
        g_bindings[0][bit] = DEFAULT_KEYS[bit];
        g_bindings[1][bit] = DEFAULT_JOYSTICK[bit];
    }
}

void pad_bindings_get(uint32_t out[PAD_TABLE_COUNT][PAD_BIT_COUNT]) {
    memcpy(out, g_bindings, sizeof g_bindings);
}

void pad_bindings_set(const uint32_t in[PAD_TABLE_COUNT][PAD_BIT_COUNT]) {
    memcpy(g_bindings, in, sizeof g_bindings);
}

void pad_set_entry_0(int bit, uint32_t code) {
    if (bit >= 0 && bit < PAD_BIT_COUNT) g_bindings[0][bit] = code;
}

void pad_set_entry_1(int bit, uint32_t code) {
    if (bit >= 0 && bit < PAD_BIT_COUNT) g_bindings[1][bit] = code;
}

uint32_t pad_held(uint32_t mask) {
    return g_pad.held & mask;
}
uint32_t pad_pressed(uint32_t mask) {
    return g_pad.pressed & mask;
}

void pad_set_held_pressed(uint32_t held, uint32_t pressed) {
    g_pad.held = held;
    g_pad.pressed = pressed;
    // A written press repeats as a real one does: the cursor lists move on the pulse.
    if (g_pad.interval != 0 && pressed) start_repeat();
}

// With repeat off this returns the held bits under the mask; with repeat on it returns 1 or 0. One
// pulse serves all bits, so a new press also pulses for a bit that was already held.
uint32_t pad_repeat(uint32_t mask) {
    if (g_pad.interval == 0) return g_pad.held & mask;
    return (g_pad.held & mask) ? static_cast<uint32_t>(g_pad.pulse) : 0;
}

// An interval of 0 turns repeat off. A wait already running keeps its length until the next press
// or pulse.
void pad_set_repeat(uint32_t first_delay, uint32_t interval) {
    g_pad.first_delay = first_delay;
    g_pad.interval = interval;
}

void pad_get_repeat(uint32_t *first_delay, uint32_t *interval) {
    if (first_delay) *first_delay = g_pad.first_delay;
    if (interval) *interval = g_pad.interval;
}

void pad_clear_repeat(void) {
    g_pad.elapsed = 0;
    g_pad.first_delay = 0;
    g_pad.interval = 0;
    g_pad.repeating = 0;
}

// Restarts the count towards the next pulse but keeps both delays, unlike pad_clear_repeat, which
// turns repeat off.
void pad_reset_repeat(void) {
    g_pad.elapsed = 0;
    g_pad.repeating = 0;
}

// Reads the state of the last update and accepts all 256 scan codes, while bindings stop at 221.
// Down is 0x80, not 1.
int pad_key_down(uint32_t scan_code) {
    if (scan_code > 255 || !g_pad.keyboard) return 0;
    return g_pad.keyboard[scan_code] & 0x80;
}

int pad_mouse_button(uint32_t code) {
    if (code < PAD_CODE_MOUSE_BUTTON_0 || code > 225 || !g_pad.mouse) return 0;
    return g_pad.mouse->buttons[code - PAD_CODE_MOUSE_BUTTON_0] & 0x80;
}

int32_t *pad_mouse_position(void) {
    return g_pad.mouse_position;
}

// A negative coordinate rejects the whole call, but a value that is too large drops only its own
// axis: in a 640 by 480 area, (700, 100) changes just y.
void pad_set_mouse_position(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || !g_pad.app) return;
    if (x <= g_pad.app->width) {
        g_pad.mouse_position[0] = x;
        g_pad.app->mouse_x = x;
    }
    if (y <= g_pad.app->height) {
        g_pad.mouse_position[1] = y;
        g_pad.app->mouse_y = y;
    }
}

// Key releases are discarded on the way to the first press, and events after that press stay
// queued. Mouse buttons come from the last pad_read_mouse_events call, so that has to run
// beforehand.
uint32_t pad_first_input_code(void) {
    while (input_event *event = input_read_key_event())
        if (event->data & 0x80) return event->offset;
    static const uint32_t MOUSE_FLAGS[3] = {0x10, 0x20, 0x40};
    for (uint32_t i = 0; i < 3; i++)
        if (g_pad.mouse_flags & MOUSE_FLAGS[i]) return PAD_CODE_MOUSE_BUTTON_0 + i;
    // These bits report a fixed code, whichever bound input raised them.
    static const struct {
        int bit;
        uint32_t code;
    } PRESSED_CODES[] = {{17, 227}, {18, 228}, {19, 229}, {20, 230}, {23, 235}, {24, 237}};
    for (const auto &entry : PRESSED_CODES)
        if (g_pad.pressed & (1u << entry.bit)) return entry.code;
    if (g_pad.joystick) {
        if (g_pad.joystick->buttons[1]) return 236;
        // Button 4 gives 235 + 3 = 238. Buttons 1 and 3 are absent here because their codes, 235
        // and 237, come from the pressed bits above.
        for (int button = 4; button <= 10; button++)
            if (g_pad.joystick->buttons[button - 1]) return PAD_CODE_JOY_BUTTON_1 + button - 1;
    }
    return 0;
}

uint32_t pad_read_mouse_events(void) {
    g_pad.mouse_flags = 0;
    g_pad.mouse_motion_flags = 0;
    // Without repeat each call judges only its own motion.
    if (g_pad.interval == 0) {
        g_pad.mouse_motion_x = 0;
        g_pad.mouse_motion_y = 0;
    }
    while (input_event *event = input_read_mouse_event()) {
        switch (event->offset) {
        case HOST_DIMOFS_X:
            g_pad.mouse_motion_x = add_motion(g_pad.mouse_motion_x, event->data);
            break;
        case HOST_DIMOFS_Y:
            g_pad.mouse_motion_y = add_motion(g_pad.mouse_motion_y, event->data);
            break;
        case HOST_DIMOFS_BUTTON0:
        case HOST_DIMOFS_BUTTON0 + 1:
        case HOST_DIMOFS_BUTTON0 + 2:
            if (event->data & 0x80)
                g_pad.mouse_flags |= 0x10u << (event->offset - HOST_DIMOFS_BUTTON0);
            break;
        default:
            break;
        }
    }
    mouse_axis_flags(&g_pad.mouse_motion_x, 8, 4);
    mouse_axis_flags(&g_pad.mouse_motion_y, 1, 2);
    return g_pad.mouse_flags;
}

uint32_t pad_mouse_flags(void) {
    return g_pad.mouse_flags;
}
uint32_t pad_mouse_motion_flags(void) {
    return g_pad.mouse_motion_flags;
}
