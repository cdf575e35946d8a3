// Pad bits from scripted host input: bindings, held and pressed bits, key repeat, the
// mouse position and the mouse flags.
#include <gtest/gtest.h>

#include <string>

#include "input/input.h"
#include "input/pad.h"
#include "input_support.h"

using namespace input_test;

namespace {

// Drives the pad layer with host key, mouse and joystick events and checks the bits, repeat
// pulses, mouse position and mouse flags it derives. In the fixture tests, events are fed first,
// pad_update then turns them into one frame of held and pressed bits, and the queries read that
// frame. Mouse flags come from a separate call, pad_read_mouse_events. Bindings, repeat times and
// the clock are shared state, so the fixture sets the pad up afresh for each test, while the clock
// only moves forward.
uint32_t bit(int n) {
    return 1u << n;
}
// Bits 0 to 24, the full range a binding can use: (1 << 25) - 1 = 0x1FFFFFF.
const uint32_t ALL = (1u << 25) - 1;

// The screen size is set before pad_init and bounds the mouse position. The repeat times are 200
// ms to the first repeat and 50 ms between later ones. The closing update gives every test an
// empty previous frame, so the first key fed counts as newly pressed.
struct Pad : ::testing::Test {
    app_record app{};
    void SetUp() override {
        reset_host_input();
        app.width = 640;
        app.height = 480;
        pad_init(&app);
        pad_set_repeat(200, 50);
        pad_update(&app);
    }
    void TearDown() override {
        host_input_detach_virtual_joystick();
        pad_shutdown();
    }
};

// One key may drive two bits, as Return does with 5 and 21. Checking against ALL also proves that
// no other bit is set. Held and pressed agree here because the frame before was empty.
TEST_F(Pad, DefaultKeyBindings) {
    static const struct {
        int key;
        uint32_t bits;
    } CASES[] = {
        {KEY_HOME, bit(0)},
        {KEY_END, bit(1)},
        {KEY_PAGEUP, bit(2)},
        {KEY_PAGEDOWN, bit(3)},
        {KEY_LSHIFT, bit(4)},
        {KEY_RETURN, bit(5) | bit(21)},
        {KEY_LCTRL, bit(6)},
        {KEY_SPACE, bit(7)},
        {KEY_DELETE, bit(8)},
        {KEY_INSERT, bit(11)},
        {KEY_UP, bit(12) | bit(17)},
        {KEY_RIGHT, bit(13) | bit(20)},
        {KEY_DOWN, bit(14) | bit(18)},
        {KEY_LEFT, bit(15) | bit(19)},
        {KEY_ESCAPE, bit(16)},
        {KEY_A, 0},
    };
    for (const auto &c : CASES) {
        host_input_feed_key(c.key, 1);
        pad_update(&app);
        EXPECT_EQ(pad_held(ALL), c.bits) << "key " << c.key;
        EXPECT_EQ(pad_pressed(ALL), c.bits) << "key " << c.key;
        host_input_feed_key(c.key, 0);
        pad_update(nullptr);
        EXPECT_EQ(pad_held(ALL), 0u) << "released with the remembered app";
    }
}

// Mouse buttons take codes from 223 in the order left, right, middle. Left and right both lead to
// bit 22, while middle has no binding but can still be queried by its code.
TEST_F(Pad, MouseButtonsSetBit22) {
    host_input_feed_mouse_button(MOUSE_LEFT, 1);
    pad_update(&app);
    EXPECT_EQ(pad_held(ALL), bit(22));
    EXPECT_EQ(pad_mouse_button(223), 0x80);
    EXPECT_EQ(pad_mouse_button(224), 0);
    host_input_feed_mouse_button(MOUSE_LEFT, 0);
    host_input_feed_mouse_button(MOUSE_RIGHT, 1);
    pad_update(&app);
    EXPECT_EQ(pad_held(ALL), bit(22)) << "table 1 binds button 1";
    EXPECT_EQ(pad_mouse_button(224), 0x80);
    host_input_feed_mouse_button(MOUSE_RIGHT, 0);
    host_input_feed_mouse_button(MOUSE_MIDDLE, 1);
    pad_update(&app);
    EXPECT_EQ(pad_held(ALL), 0u);
    EXPECT_EQ(pad_mouse_button(225), 0x80);
    EXPECT_EQ(pad_mouse_button(226), 0);
}

TEST_F(Pad, DefaultJoystickBindings) {
    ASSERT_EQ(host_input_attach_virtual_joystick(0), 1);
    // The fixture's pad_init ran before the joystick was attached, so it is repeated here.
    pad_init(&app);
    static const struct {
        int button; // plain joystick: button n + 1
        uint32_t bits;
    } CASES[] = {
        {0, bit(7) | bit(23)},
        {1, bit(6) | bit(16)},
        {2, bit(5) | bit(24)},
        {3, bit(4)},
        {4, bit(2)},
        {5, bit(3)},
        {6, bit(0)},
        {7, bit(1)},
        {8, bit(8)},
        {9, bit(11)},
        {10, 0},
    };
    for (const auto &c : CASES) {
        host_input_set_virtual_button(c.button, 1);
        pad_update(&app);
        EXPECT_EQ(pad_held(ALL), c.bits) << "button " << c.button + 1;
        // No update follows the release: the next round's update sees this button up and the next
        // one down.
        host_input_set_virtual_button(c.button, 0);
    }
    static const struct {
        int axis, value;
        uint32_t bits;
    } DIRECTIONS[] = {
        {1, -32768, bit(12) | bit(17)},
        {1, 32767, bit(14) | bit(18)},
        {0, -32768, bit(15) | bit(19)},
        {0, 32767, bit(13) | bit(20)},
    };
    // Axis 0 is x and axis 1 is y, with 0 as the centre. A direction sets the same pair of bits as
    // its arrow key: full up gives bits 12 and 17.
    for (const auto &d : DIRECTIONS) {
        host_input_set_virtual_axis(d.axis, d.value);
        pad_update(&app);
        EXPECT_EQ(pad_held(ALL), d.bits) << "axis " << d.axis << " at " << d.value;
        host_input_set_virtual_axis(d.axis, 0);
    }
    pad_update(&app);
    EXPECT_EQ(pad_held(ALL), 0u);
}

// Pressed means held now but not in the frame before. Space, added while Return is still down, is
// therefore the only pressed bit although three bits are held.
TEST_F(Pad, PressedOnlyInTheFirstFrame) {
    host_input_feed_key(KEY_RETURN, 1);
    pad_update(&app);
    EXPECT_EQ(pad_pressed(bit(5)), bit(5));
    pad_update(&app);
    EXPECT_EQ(pad_held(bit(5) | bit(21)), bit(5) | bit(21));
    EXPECT_EQ(pad_pressed(ALL), 0u);
    host_input_feed_key(KEY_SPACE, 1);
    pad_update(&app);
    EXPECT_EQ(pad_pressed(ALL), bit(7));
    EXPECT_EQ(pad_held(ALL), bit(5) | bit(7) | bit(21));
}

// Enter tapped between two frames is one press in the frame that follows, and released
// in the next.
TEST_F(Pad, ATapBetweenTwoFramesIsOnePress) {
    press(KEY_RETURN);
    pad_update(&app);
    EXPECT_EQ(pad_pressed(bit(5)), bit(5));
    EXPECT_EQ(pad_held(bit(5)), bit(5));
    pad_update(&app);
    EXPECT_EQ(pad_held(ALL), 0u);
    EXPECT_EQ(pad_pressed(ALL), 0u);
}

// pad_bind returns the bit number plus one, which leaves 0 free to mean refusal: bit 9 gives 10, a
// zero mask gives 1 and bit 24 gives 25. Lower bits of the mask are ignored.
TEST_F(Pad, BindUsesTheHighestBitOfTheMask) {
    EXPECT_EQ(pad_bind(0, bit(4) | bit(9), 0x10), 10); // Q
    host_input_feed_key(KEY_Q, 1);
    pad_update(&app);
    EXPECT_EQ(pad_held(ALL), bit(9));
    host_input_feed_key(KEY_LSHIFT, 1);
    pad_update(&app);
    EXPECT_EQ(pad_held(ALL), bit(4) | bit(9)) << "bit 4 keeps its key";

    EXPECT_EQ(pad_bind(2, 0, 0x1E), 1) << "a zero mask binds bit 0";
    host_input_feed_key(KEY_A, 1);
    pad_update(&app);
    EXPECT_EQ(pad_held(bit(0)), bit(0));

    // Q now drives bit 24 through table 1 as well. It has been held all along, so a new binding
    // takes effect at the next update without a new key press.
    EXPECT_EQ(pad_bind(1, bit(24), 0x10), 25);
    pad_update(&app);
    EXPECT_EQ(pad_held(bit(24)), bit(24));

    // Q, A and Left Shift are all still down, but only Left Shift has a default binding.
    pad_default_bindings();
    pad_update(&app);
    EXPECT_EQ(pad_held(ALL), bit(4));
}

// Tables run from 0 to 2 and bits from 0 to 24. A mask with bits 31 and 3 is refused outright,
// because the highest bit decides and there is no fallback to bit 3.
TEST_F(Pad, BindRefusesWhatLiesOutsideTheTables) {
    app.debug_output = 1;
    app_set(&app);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pad_bind(0, bit(25), 0x10), 0);
    EXPECT_EQ(pad_bind(0, 0x80000000u | bit(3), 0x10), 0);
    EXPECT_EQ(pad_bind(3, bit(0), 0x10), 0);
    EXPECT_EQ(pad_bind(-1, bit(0), 0x10), 0);
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("pad_bind"), std::string::npos) << text;
    app_set(nullptr);
    host_input_feed_key(KEY_Q, 1);
    pad_update(&app);
    EXPECT_EQ(pad_held(ALL), 0u) << "nothing was bound";
}

// These setters take a bit number, not a mask as pad_bind does, and ignore numbers outside the
// table.
TEST_F(Pad, EntrySettersAndUnboundCodes) {
    pad_set_entry_0(9, 0x1E);
    pad_set_entry_1(10, 0x10);
    pad_set_entry_0(25, 0x39); // ignored
    pad_set_entry_1(-1, 0x39); // ignored
    host_input_feed_key(KEY_A, 1);
    host_input_feed_key(KEY_Q, 1);
    pad_update(&app);
    EXPECT_EQ(pad_held(ALL), bit(9) | bit(10));
    // Codes that are never down, even with every key and button held.
    for (uint32_t code : {0u, 222u, 226u, 231u, 234u, 245u, 0xFFFFFFFFu}) {
        // Restoring the defaults drops the entries set earlier, so the code under test is what
        // decides bit 9. Codes 222 and 226 lie just outside the mouse buttons at 223 to 225.
        pad_default_bindings();
        pad_set_entry_0(9, code);
        pad_update(&app);
        EXPECT_EQ(pad_held(bit(9)), 0u) << code;
    }
}

// pad_repeat returns 1 in a frame where a held bit pulses. With the clock counted from the press,
// the pulses fall at 0, 200, 250, 300 and 350 ms.
TEST_F(Pad, RepeatPulsesAtOnceAfter200ThenEvery50) {
    host_input_feed_key(KEY_DOWN, 1);
    pad_update(&app);
    EXPECT_EQ(pad_repeat(bit(14)), 1u) << "at the press";
    EXPECT_EQ(pad_repeat(bit(5)), 0u) << "not for a bit that is not held";
    // An update with no time passed ends the pulse, so it lasts one frame.
    pad_update(&app);
    EXPECT_EQ(pad_repeat(bit(14)), 0u);
    advance_clock(150);
    pad_update(&app);
    EXPECT_EQ(pad_repeat(bit(14)), 0u);
    advance_clock(50);
    pad_update(&app);
    EXPECT_EQ(pad_repeat(bit(14)), 1u) << "after 200 ms";
    for (int i = 0; i < 3; i++) {
        advance_clock(25);
        pad_update(&app);
        EXPECT_EQ(pad_repeat(bit(14)), 0u);
        advance_clock(25);
        pad_update(&app);
        EXPECT_EQ(pad_repeat(bit(14)), 1u) << "every 50 ms";
    }
    // A further press restarts the first delay.
    advance_clock(25);
    host_input_feed_key(KEY_SPACE, 1);
    pad_update(&app);
    // Down pulses only 25 ms after its last pulse because one timer serves all bits and any new
    // press restarts it. The 150 ms that follow stay silent, although the 50 ms interval alone
    // would have brought a pulse.
    EXPECT_EQ(pad_repeat(bit(14)), 1u);
    advance_clock(150);
    pad_update(&app);
    EXPECT_EQ(pad_repeat(bit(14) | bit(7)), 0u);
    advance_clock(50);
    pad_update(&app);
    EXPECT_EQ(pad_repeat(bit(7)), 1u);
    host_input_feed_key(KEY_DOWN, 0);
    host_input_feed_key(KEY_SPACE, 0);
    advance_clock(50);
    pad_update(&app);
    // The interval has passed, but with nothing held there is nothing to pulse.
    EXPECT_EQ(pad_repeat(ALL), 0u);
}

TEST_F(Pad, AWrittenPressPulsesAsAKeyWould) {
    // A script writes one frame's button, then none: one pulse, as from a tap.
    pad_update(&app);
    // The arguments are the held bits, then the pressed bits. The pulse follows at once, with no
    // pad_update in between.
    pad_set_held_pressed(bit(12), bit(12));
    EXPECT_EQ(pad_repeat(bit(12)), 1u);
    EXPECT_EQ(pad_repeat(bit(14)), 0u);
    pad_set_held_pressed(0, 0);
    EXPECT_EQ(pad_repeat(ALL), 0u);
    // Taking the press away leaves a held key's pulse alone.
    host_input_feed_key(KEY_DOWN, 1);
    pad_update(&app);
    // Down keeps its held bit and loses only its pressed bit. Its pulse stays, so a pulse is not
    // simply read off the pressed bits.
    pad_set_held_pressed(pad_held(ALL), 0);
    EXPECT_EQ(pad_repeat(bit(14)), 1u);
    host_input_feed_key(KEY_DOWN, 0);
}

TEST_F(Pad, RepeatAcrossTheClockWrap) {
    // Places the press 100 ms before the largest clock value, at 0xFFFFFF9B. Adding 150 wraps the
    // clock to 49, yet the time since the press must still come out as 150, as unsigned
    // subtraction gives.
    uint32_t to_wrap = 0xFFFFFFFFu - host_time_ms();
    advance_clock(to_wrap - 100);
    pad_update(&app);
    host_input_feed_key(KEY_UP, 1);
    pad_update(&app);
    EXPECT_EQ(pad_repeat(bit(12)), 1u);
    advance_clock(150);
    pad_update(&app);
    EXPECT_EQ(pad_repeat(bit(12)), 0u) << "150 ms, across the wrap";
    advance_clock(50);
    pad_update(&app);
    EXPECT_EQ(pad_repeat(bit(12)), 1u);
}

TEST_F(Pad, RepeatSettings) {
    uint32_t first = 0, interval = 0;
    pad_get_repeat(&first, &interval);
    EXPECT_EQ(first, 200u);
    EXPECT_EQ(interval, 50u);
    pad_clear_repeat();
    pad_get_repeat(&first, &interval);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(interval, 0u);
    // Off: the plain held test, every frame.
    host_input_feed_key(KEY_RETURN, 1);
    for (int i = 0; i < 3; i++) {
        pad_update(&app);
        // With repeat off the result is the held part of the mask, here bit 5, and not the 1 that
        // a pulse returns.
        EXPECT_EQ(pad_repeat(bit(5) | bit(0)), bit(5));
    }
    // A zero interval is enough to switch repeat off, even with a first delay of 300.
    pad_set_repeat(300, 0);
    pad_update(&app);
    EXPECT_EQ(pad_repeat(ALL), bit(5) | bit(21));
}

// Rows build on one another. After the jump to 639, 479 a step of -1 gives 638, 478 at once, so
// the overshoot is not remembered. The largest position is one less than the screen size.
TEST_F(Pad, MousePositionStaysInsideTheScreen) {
    static const struct {
        int dx, dy;
        int32_t x, y;
    } CASES[] = {
        {-50, -50, 0, 0},   {100, 30, 100, 30}, {10000, 10000, 639, 479},
        {-1, -1, 638, 478}, {2, 2, 639, 479},   {-100000, 5, 0, 479},
    };
    for (const auto &c : CASES) {
        host_input_feed_mouse_motion(c.dx, c.dy);
        pad_update(&app);
        EXPECT_EQ(app.mouse_x, c.x);
        EXPECT_EQ(app.mouse_y, c.y);
        EXPECT_EQ(pad_mouse_position()[0], c.x);
        EXPECT_EQ(pad_mouse_position()[1], c.y);
    }
}

TEST_F(Pad, SetMousePosition) {
    pad_set_mouse_position(640, 480);
    EXPECT_EQ(app.mouse_x, 640) << "the width itself is accepted";
    EXPECT_EQ(app.mouse_y, 480);
    // An x above the width is skipped on its own and y is still set to 10. A negative x, as in the
    // next call, leaves y unchanged too.
    pad_set_mouse_position(641, 10);
    EXPECT_EQ(app.mouse_x, 640);
    EXPECT_EQ(app.mouse_y, 10);
    EXPECT_EQ(pad_mouse_position()[1], 10);
    pad_set_mouse_position(-1, 20);
    EXPECT_EQ(app.mouse_y, 10);
    host_input_feed_mouse_motion(0, 0);
    pad_update(&app);
    EXPECT_EQ(app.mouse_x, 639) << "the next update clamps it";
}

// Takes the scan code directly, whether bound or not. Codes from 256 up are outside the key state
// and give 0.
TEST_F(Pad, KeyDown) {
    host_input_feed_key(KEY_F1, 1);
    pad_update(&app);
    EXPECT_EQ(pad_key_down(0x3B), 0x80);
    EXPECT_EQ(pad_key_down(0x3C), 0);
    EXPECT_EQ(pad_key_down(256), 0);
    EXPECT_EQ(pad_key_down(0xFFFFFFFFu), 0);
}

// Follows the order in which sources are searched: buffered key presses come first, then mouse
// buttons, then newly pressed directions, and 0 means nothing was found.
TEST_F(Pad, FirstInputCode) {
    input_flush_mouse();
    pad_read_mouse_events();
    EXPECT_EQ(pad_first_input_code(), 0u);
    host_input_feed_key(KEY_A, 1);
    host_input_feed_key(KEY_A, 0);
    host_input_feed_key(KEY_UP, 1);
    pad_update(&app);
    // Empties the buffer so that the press of A cannot be the answer. Up stays newly pressed
    // because no further pad_update runs in this test.
    input_flush_keyboard();
    host_input_feed_key(KEY_F12, 0);
    host_input_feed_key(KEY_F12, 1);
    EXPECT_EQ(pad_first_input_code(), 0x58u) << "a key press from the buffer";
    EXPECT_EQ(pad_first_input_code(), 227u) << "then the newly pressed up";

    host_input_feed_mouse_button(MOUSE_RIGHT, 1);
    pad_read_mouse_events();
    // The mouse button wins although Up, code 227, still counts as newly pressed.
    EXPECT_EQ(pad_first_input_code(), 224u);
}

// Codes for joystick buttons are 234 plus the button number: button 6 gives 240 and button 2 gives
// 236. A held button still counts after its first frame, and the lowest number wins.
TEST_F(Pad, FirstInputCodeFromJoystickButtons) {
    ASSERT_EQ(host_input_attach_virtual_joystick(0), 1);
    pad_init(&app);
    pad_update(&app);
    host_input_set_virtual_button(5, 1); // button 6
    pad_update(&app);
    pad_update(&app); // no longer newly pressed
    input_flush_mouse();
    pad_read_mouse_events();
    EXPECT_EQ(pad_first_input_code(), 240u);
    host_input_set_virtual_button(1, 1); // button 2 comes first
    pad_update(&app);
    pad_update(&app);
    EXPECT_EQ(pad_first_input_code(), 236u);
}

// Motion sets 1 for up, 2 for down, 4 for right and 8 for left; the left button adds 0x10 and the
// middle one 0x40. Letting the left button go within the same batch does not take its flag away.
TEST_F(Pad, MouseEventFlags) {
    input_flush_mouse();
    host_input_feed_mouse_motion(-20, 0);
    host_input_feed_mouse_motion(0, 300);
    host_input_feed_mouse_button(MOUSE_LEFT, 1);
    host_input_feed_mouse_button(MOUSE_MIDDLE, 1);
    host_input_feed_mouse_button(MOUSE_LEFT, 0);
    // elapsed is 0: only the full-speed axis passes its motion wait.
    EXPECT_EQ(pad_read_mouse_events(), 8u | 2u | 0x10u | 0x40u);
    EXPECT_EQ(pad_mouse_flags(), 8u | 2u | 0x10u | 0x40u);
    EXPECT_EQ(pad_mouse_motion_flags(), 2u);

    // Small motions carry over while repeat is on.
    host_input_feed_mouse_motion(10, 0);
    EXPECT_EQ(pad_read_mouse_events(), 0u);
    // x reaches 10 + 10 = 20 over two reads and sets the right flag, while y at -10 is still too
    // small.
    host_input_feed_mouse_motion(10, -10);
    EXPECT_EQ(pad_read_mouse_events(), 4u);

    // With repeat off they do not.
    pad_set_repeat(0, 0);
    host_input_feed_mouse_motion(0, -10);
    // The result is not checked, since the -10 from the read before may still count here. The next
    // read is the real test: two motions of -10 must not add up to -20.
    pad_read_mouse_events();
    host_input_feed_mouse_motion(0, -10);
    EXPECT_EQ(pad_read_mouse_events(), 0u);
    host_input_feed_mouse_motion(0, -16);
    EXPECT_EQ(pad_read_mouse_events(), 1u);
    EXPECT_EQ(pad_mouse_motion_flags(), 0u) << "no motion flags without repeat";
}

// A motion of 100 sets a motion flag only once the 50 ms interval has passed, whereas the 300 in
// the test above needed no wait.
TEST_F(Pad, MouseMotionFlagWaitsForTheInterval) {
    host_input_feed_key(KEY_RETURN, 1);
    pad_update(&app); // elapsed starts again at the press
    input_flush_mouse();
    host_input_feed_mouse_motion(-100, 0);
    pad_read_mouse_events();
    EXPECT_EQ(pad_mouse_motion_flags(), 0u);
    advance_clock(50);
    // The elapsed time is brought up to date by pad_update, so it has to run between moving the
    // clock and reading the mouse events.
    pad_update(&app);
    host_input_feed_mouse_motion(0, -100);
    pad_read_mouse_events();
    EXPECT_EQ(pad_mouse_motion_flags(), 1u) << "the whole interval has passed";
}

// Runs without the fixture. After pad_shutdown a null update has no remembered app to use, and
// every query must then answer 0.
TEST(PadWithout, NoAppAndNoDevices) {
    pad_shutdown();
    pad_update(nullptr);
    EXPECT_EQ(pad_key_down(0x1C), 0);
    EXPECT_EQ(pad_mouse_button(223), 0);
    EXPECT_EQ(pad_read_mouse_events(), 0u);
    EXPECT_EQ(pad_first_input_code(), 0u);
}

} // namespace
