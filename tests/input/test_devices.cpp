// The keyboard, mouse and joystick devices, driven by host input events.
#include <gtest/gtest.h>

#include <vector>

#include "input/input.h"
#include "input_support.h"

using namespace input_test;

namespace {

// Feeds host input events and checks what the input layer hands back: state snapshots, buffered
// key and mouse events, overflow flags, recovery after a focus loss, and joystick records.
// Snapshots and event buffers are filled from the same events but read separately, so several
// tests check that using one leaves the other intact. The keyboard and mouse fixture clears held
// keys before input_init and shuts the devices down afterwards, because the input state is shared
// by the whole process. The DevicesWithout tests handle set-up themselves. Joystick tests attach
// their virtual device before input_init.
struct Devices : ::testing::Test {
    app_record app{};
    void SetUp() override {
        reset_host_input();
        ASSERT_EQ(input_init(&app), 1);
    }
    void TearDown() override { input_shutdown(); }
};

// Gathers the index of each non-zero byte, so comparing the result with a one-element vector also
// proves that no other key is down. It reads 256 bytes without a null check, so the read it is
// given must have succeeded.
std::vector<int> keys_down(const uint8_t *state) {
    std::vector<int> down;
    for (int i = 0; i < 256; i++)
        if (state[i]) down.push_back(i);
    return down;
}

// Each key is pressed alone and released before the next one, otherwise it would still show up in
// the next key's list.
TEST_F(Devices, KeysReadByScanCode) {
    static const struct {
        int key;
        int scan_code;
    } CASES[] = {
        {KEY_ESCAPE, 0x01}, {KEY_1, 0x02},        {KEY_0, 0x0B},        {KEY_Q, 0x10},
        {KEY_A, 0x1E},      {KEY_RETURN, 0x1C},   {KEY_LCTRL, 0x1D},    {KEY_LSHIFT, 0x2A},
        {KEY_SPACE, 0x39},  {KEY_F1, 0x3B},       {KEY_F10, 0x44},      {KEY_F11, 0x57},
        {KEY_F12, 0x58},    {KEY_UP, 0xC8},       {KEY_DOWN, 0xD0},     {KEY_LEFT, 0xCB},
        {KEY_RIGHT, 0xCD},  {KEY_KP_ENTER, 0x9C}, {KEY_RALT, 0xB8},     {KEY_HOME, 0xC7},
        {KEY_END, 0xCF},    {KEY_PAGEUP, 0xC9},   {KEY_PAGEDOWN, 0xD1}, {KEY_INSERT, 0xD2},
        {KEY_DELETE, 0xD3},
    };
    for (const auto &c : CASES) {
        host_input_feed_key(c.key, 1);
        uint8_t *state = input_read_keyboard();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(keys_down(state), std::vector<int>{c.scan_code}) << "key " << c.key;
        EXPECT_EQ(state[c.scan_code], 0x80);
        host_input_feed_key(c.key, 0);
        EXPECT_TRUE(keys_down(input_read_keyboard()).empty());
    }
    // The 25 cases above each left a down and an up event, 50 in all for a buffer of 32. Without
    // this flush the final count of 0 would say nothing about the unmapped keys.
    input_flush_keyboard();
    host_input_feed_key(KEY_UNMAPPED, 1);
    // A negative key must be dropped like an unmapped one, not used as an index.
    host_input_feed_key(-5, 1);
    EXPECT_TRUE(keys_down(input_read_keyboard()).empty());
    EXPECT_EQ(input_key_event_count(), 0);
}

// A key or mouse button that goes down and up between two reads reads as down once, so
// that a quick tap is never lost to the frame rate; its events are buffered as ever.
TEST_F(Devices, ATapBetweenTwoReadsReadsAsDownOnce) {
    // Opens the interval: the tap has to fall between this read and the next.
    ASSERT_NE(input_read_keyboard(), nullptr);
    press(KEY_RETURN);
    EXPECT_EQ(keys_down(input_read_keyboard()), std::vector<int>{0x1C});
    EXPECT_TRUE(keys_down(input_read_keyboard()).empty());
    // Reading the state twice has not consumed the buffer: the down and the up are both still
    // there.
    EXPECT_EQ(input_key_event_count(), 2);

    ASSERT_NE(input_read_mouse(), nullptr);
    host_input_feed_mouse_button(MOUSE_RIGHT, 1);
    host_input_feed_mouse_button(MOUSE_RIGHT, 0);
    input_mouse_state *mouse = input_read_mouse();
    ASSERT_NE(mouse, nullptr);
    // The host numbers the right button 3, but it lands at index 1 of the state.
    EXPECT_EQ(mouse->buttons[1], 0x80);
    EXPECT_EQ(input_read_mouse()->buttons[1], 0);

    // A tap taken away with the focus is gone with it.
    press(KEY_SPACE);
    // The tap has not been read yet when the focus goes, so this shows that pending taps are
    // dropped as well as held keys. The read below must also re-acquire the keyboard, or keys_down
    // would be given null.
    host_input_feed_focus(0);
    host_input_feed_focus(1);
    EXPECT_TRUE(keys_down(input_read_keyboard()).empty());
}

// Four feeds give three events, since a repeated down for a held key is not a change. Events come
// out oldest first, with data 0x80 for down and 0 for up.
TEST_F(Devices, KeyEventsAreBufferedInOrder) {
    host_input_feed_key(KEY_RETURN, 1);
    host_input_feed_key(KEY_RETURN, 1); // held: no second event
    host_input_feed_key(KEY_SPACE, 1);
    host_input_feed_key(KEY_RETURN, 0);
    EXPECT_EQ(input_key_event_count(), 3);
    EXPECT_EQ(input_key_event_count(), 3) << "counting leaves them";
    const uint32_t expected[3][2] = {{0x1C, 0x80}, {0x39, 0x80}, {0x1C, 0}};
    uint32_t sequence = 0;
    for (const auto &e : expected) {
        input_event *event = input_read_key_event();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->offset, e[0]);
        EXPECT_EQ(event->data, e[1]);
        // Sequence numbers must rise strictly, and the first must be above 0 because the
        // comparison starts there.
        EXPECT_GT(event->sequence, sequence);
        sequence = event->sequence;
    }
    // An emptied buffer gives null, and this alone does not count as an overflow.
    EXPECT_EQ(input_read_key_event(), nullptr);
    EXPECT_EQ(input_keyboard_overflowed(), 0);
}

// Sixteen taps make 16 x 2 = 32 events, which fit exactly. The press of Q is the 33rd: it is
// dropped, and the older events stay.
TEST_F(Devices, KeyboardBufferHolds32AndReportsOverflow) {
    for (int i = 0; i < 16; i++) {
        host_input_feed_key(KEY_A, 1);
        host_input_feed_key(KEY_A, 0);
    }
    EXPECT_EQ(input_keyboard_overflowed(), 0) << "exactly full";
    host_input_feed_key(KEY_Q, 1);
    EXPECT_EQ(input_key_event_count(), 32);
    EXPECT_EQ(input_keyboard_overflowed(), 1);
    EXPECT_EQ(input_keyboard_overflowed(), 1) << "until the next read";
    // Taking one event clears the overflow flag, which asking for the flag or the count does not.
    // That leaves 32 - 1 = 31 events for the flush to report.
    input_event *event = input_read_key_event();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->offset, 0x1Eu) << "the earliest events are kept";
    EXPECT_EQ(input_keyboard_overflowed(), 0);
    EXPECT_EQ(input_flush_keyboard(), 31);
    EXPECT_EQ(input_key_event_count(), 0);
    // 0x10 is Q, whose event was dropped. The snapshot does not depend on room in the buffer.
    EXPECT_NE(input_read_keyboard()[0x10], 0) << "the state still has the lost key";
}

// Motion adds up between reads: x is 5 + 7 = 12 and y is -3 + 10 = 7. One wheel step counts 120,
// so -1 becomes -120. A read resets the motion but not the buttons.
TEST_F(Devices, MouseReportsMotionSinceTheLastRead) {
    host_input_feed_mouse_motion(5, -3);
    host_input_feed_mouse_motion(7, 10);
    host_input_feed_mouse_wheel(-1);
    host_input_feed_mouse_button(MOUSE_RIGHT, 1);
    input_mouse_state *mouse = input_read_mouse();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->x, 12);
    EXPECT_EQ(mouse->y, 7);
    EXPECT_EQ(mouse->z, -120);
    EXPECT_EQ(mouse->buttons[0], 0);
    EXPECT_EQ(mouse->buttons[1], 0x80);
    mouse = input_read_mouse();
    EXPECT_EQ(mouse->x, 0);
    EXPECT_EQ(mouse->y, 0);
    EXPECT_EQ(mouse->buttons[1], 0x80) << "buttons stay down";

    // Events: x 5, y -3, x 7, y 10, z, button 1 down.
    const uint32_t expected[][2] = {{0, 5},  {4, static_cast<uint32_t>(-3)},   {0, 7},
                                    {4, 10}, {8, static_cast<uint32_t>(-120)}, {13, 0x80}};
    // Reading the state twice left the buffer alone. Each axis of a motion is an event of its own,
    // so two motions, one wheel step and one button make 2 x 2 + 1 + 1 = 6. Negative amounts
    // travel as unsigned two's complement.
    EXPECT_EQ(input_mouse_event_count(), 6);
    for (const auto &e : expected) {
        input_event *event = input_read_mouse_event();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->offset, e[0]);
        EXPECT_EQ(event->data, e[1]);
    }
    EXPECT_EQ(input_read_mouse_event(), nullptr);
}

// An axis that did not move makes no event, so 64 motions of (1, 0) fill the buffer exactly and
// the next motion is the one lost.
TEST_F(Devices, MouseBufferHolds64) {
    for (int i = 0; i < 64; i++)
        host_input_feed_mouse_motion(1, 0);
    EXPECT_EQ(input_mouse_overflowed(), 0);
    host_input_feed_mouse_motion(0, 1);
    EXPECT_EQ(input_mouse_event_count(), 64);
    EXPECT_EQ(input_mouse_overflowed(), 1);
    // The flush returns how many events it discarded and clears the overflow flag too.
    EXPECT_EQ(input_flush_mouse(), 64);
    EXPECT_EQ(input_mouse_overflowed(), 0);
    EXPECT_EQ(input_read_mouse()->x, 64) << "the state is not bounded by the buffer";
}

// Space and the motion come before the loss and must not survive it. Return goes down after the
// focus is back but before any read has re-acquired the keyboard.
TEST_F(Devices, FocusLossIsRecoveredAtTheNextReadOnceTheFocusIsBack) {
    host_input_feed_key(KEY_SPACE, 1);
    host_input_feed_mouse_motion(30, 0);
    host_input_feed_focus(0);

    // While the focus is away every read fails, and keeps trying.
    for (int i = 0; i < 2; i++) {
        // Runs twice so that one failed attempt cannot leave the device in a state where the next
        // read behaves differently.
        EXPECT_EQ(input_read_keyboard(), nullptr);
        EXPECT_EQ(input_read_mouse(), nullptr);
        EXPECT_EQ(input_read_key_event(), nullptr);
        EXPECT_EQ(input_key_event_count(), 0);
    }

    host_input_feed_focus(1);
    host_input_feed_key(KEY_RETURN, 1);
    uint8_t *state = input_read_keyboard();
    ASSERT_NE(state, nullptr) << "re-acquired";
    EXPECT_EQ(keys_down(state), std::vector<int>{0x1C}) << "a fresh state";
    input_mouse_state *mouse = input_read_mouse();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->x, 0) << "motion from before the loss is gone";
    // Return shows in the snapshot because it is held, but it went down before the keyboard was
    // re-acquired, so no event was buffered for it. The press of A that follows is buffered.
    EXPECT_EQ(input_key_event_count(), 0);
    host_input_feed_key(KEY_A, 1);
    EXPECT_EQ(input_key_event_count(), 1);
}

TEST_F(Devices, BufferedReadsAlsoRecoverFromFocusLoss) {
    host_input_feed_focus(0);
    host_input_feed_focus(1);
    // The call that meets the loss returns null even though the focus is back. It does re-acquire
    // the keyboard, which is why the next press is buffered.
    EXPECT_EQ(input_read_key_event(), nullptr) << "lost: re-acquired, nothing read";
    host_input_feed_key(KEY_A, 1);
    input_event *event = input_read_key_event();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->offset, 0x1Eu);
    host_input_feed_focus(0);
    host_input_feed_focus(1);
    // The same holds for the mouse through a flush: it returns 0 and re-acquires, so the motion
    // after it is counted.
    EXPECT_EQ(input_flush_mouse(), 0);
    host_input_feed_mouse_motion(1, 0);
    EXPECT_EQ(input_mouse_event_count(), 1);
}

// Unlike a focus loss, an explicit unacquire is not undone by a read: the keyboard stays silent
// until input_acquire_keyboard. Acquiring twice still returns 1.
TEST_F(Devices, UnacquiredDevicesReadNothingUntilAcquired) {
    input_unacquire_keyboard();
    EXPECT_EQ(input_read_keyboard(), nullptr);
    host_input_feed_key(KEY_A, 1);
    EXPECT_EQ(input_read_key_event(), nullptr);
    EXPECT_EQ(input_acquire_keyboard(), 1);
    EXPECT_EQ(input_acquire_keyboard(), 1);
    ASSERT_NE(input_read_keyboard(), nullptr);
    // A went down while the keyboard was unacquired. It has no event, but the snapshot taken after
    // acquiring shows it as held.
    EXPECT_EQ(input_read_keyboard()[0x1E], 0x80);
}

// Runs without the fixture. The opening shutdown sets a known state whatever ran before, after
// which pointer reads give null and counts and flags give 0.
TEST(DevicesWithout, NothingBeforeInitOrAfterShutdown) {
    input_shutdown();
    EXPECT_EQ(input_read_keyboard(), nullptr);
    EXPECT_EQ(input_read_mouse(), nullptr);
    EXPECT_EQ(input_read_key_event(), nullptr);
    EXPECT_EQ(input_flush_keyboard(), 0);
    EXPECT_EQ(input_mouse_overflowed(), 0);
    EXPECT_EQ(input_acquire_mouse(), 0);
    EXPECT_EQ(input_init(nullptr), 0);
}

TEST(DevicesWithout, FailuresAreReportedInTheEngineForm) {
    app_record app{};
    app.debug_output = 1;
    // The error text needs both debug_output and a registered application record.
    app_set(&app);
    reset_host_input();
    ASSERT_EQ(input_init(&app), 1);
    host_input_feed_focus(0);
    // Capture begins after input_init, so only the failing read can supply the text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_read_keyboard(), nullptr);
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("ERROR: 80070005 "), std::string::npos) << text;
    EXPECT_NE(text.find(" in FILE lib/src/input/input LINE "), std::string::npos) << text;
    // Focus and the registered record are global: the focus is given back for later tests, and the
    // record is unset because app is a local.
    host_input_feed_focus(1);
    input_shutdown();
    app_set(nullptr);
}

// Joystick.

struct Joystick : ::testing::Test {
    // Runs even when an ASSERT ends a test early, so no virtual joystick is left attached for the
    // next test.
    void TearDown() override {
        host_input_detach_virtual_joystick();
        input_shutdown();
    }
    // Turns a position from 0 to 65535 into the signed value the host axis takes: 0 gives -32768,
    // 32768 gives 0 and 65535 gives 32767.
    static int position_axis(int position) { return position - 32768; }
};

// Having no joystick is not an error for input_init: it still returns 1, and only the joystick
// calls come back empty.
TEST_F(Joystick, NoneMeansNoRecord) {
    host_joy_caps caps;
    if (host_joy_get_caps(HOST_JOYSTICK_ID1, &caps, sizeof caps) == HOST_JOY_OK)
        GTEST_SKIP() << "a real joystick is attached";
    EXPECT_EQ(input_init_joystick(), 0);
    app_record app{};
    ASSERT_EQ(input_init(&app), 1);
    EXPECT_EQ(input_read_joystick(), nullptr);
    EXPECT_EQ(input_joystick_buttons(), 0);
}

TEST_F(Joystick, DirectionsAtThirtyFiveAndSixtyFivePercent) {
    ASSERT_EQ(host_input_attach_virtual_joystick(0), 1);
    app_record app{};
    ASSERT_EQ(input_init(&app), 1);
    EXPECT_EQ(input_joystick_buttons(), 16);
    // Limits 0.35 x 65535 = 22937.25 and 0.65 x 65535 = 42597.75, truncated.
    static const struct {
        int position;
        int low, high;
    } CASES[] = {
        {0, 1, 0},     {22936, 1, 0}, {22937, 0, 0}, {32768, 0, 0},
        {42597, 0, 0}, {42598, 0, 1}, {65535, 0, 1},
    };
    // The same rows serve both axes, with low meaning left or up. Both limits are exclusive: 22936
    // is left but 22937 is not, and 42598 is right but 42597 is not. The other axis stays centred
    // to show that the two do not affect each other.
    for (const auto &c : CASES) {
        host_input_set_virtual_axis(0, position_axis(c.position));
        host_input_set_virtual_axis(1, position_axis(32768));
        input_joystick *joy = input_read_joystick();
        ASSERT_NE(joy, nullptr);
        EXPECT_EQ(joy->x, c.position);
        EXPECT_EQ(joy->left, c.low) << c.position;
        EXPECT_EQ(joy->right, c.high) << c.position;
        EXPECT_EQ(joy->up, 0);
        EXPECT_EQ(joy->down, 0);

        host_input_set_virtual_axis(0, position_axis(32768));
        host_input_set_virtual_axis(1, position_axis(c.position));
        joy = input_read_joystick();
        EXPECT_EQ(joy->y, c.position);
        EXPECT_EQ(joy->up, c.low) << c.position;
        EXPECT_EQ(joy->down, c.high) << c.position;
        EXPECT_EQ(joy->left, 0);
    }
}

TEST_F(Joystick, ButtonsOfAPlainJoystickInOrder) {
    ASSERT_EQ(host_input_attach_virtual_joystick(0), 1);
    app_record app{};
    ASSERT_EQ(input_init(&app), 1);
    host_input_set_virtual_button(0, 1);
    host_input_set_virtual_button(9, 1);
    host_input_set_virtual_button(12, 1);
    input_joystick *joy = input_read_joystick();
    ASSERT_NE(joy, nullptr);
    EXPECT_EQ(joy->buttons[0], 0x1);
    // An entry that is down holds its own bit rather than 1: entry 0 gives 1 << 0 = 0x1 and entry
    // 9 gives 1 << 9 = 0x200.
    EXPECT_EQ(joy->buttons[9], 0x200);
    for (int i = 1; i < 9; i++)
        EXPECT_EQ(joy->buttons[i], 0) << i;
}

// Numbers in the comments below count from 1, so button 1 is buttons[0] and button 10 is
// buttons[9]. The d-pad acts as the stick: left drives x to 0 and sets the left flag.
TEST_F(Joystick, GameControllerFaceButtonsAndDpad) {
    ASSERT_EQ(host_input_attach_virtual_joystick(1), 1);
    app_record app{};
    ASSERT_EQ(input_init(&app), 1);
    EXPECT_EQ(input_joystick_buttons(), 13);
    // The virtual controller's own layout: a b0, b b1, x b2, y b3, start b6, d-pad b11-b14.
    host_input_set_virtual_button(2, 1);  // x: button 1
    host_input_set_virtual_button(6, 1);  // start: button 10
    host_input_set_virtual_button(13, 1); // d-pad left
    input_joystick *joy = input_read_joystick();
    ASSERT_NE(joy, nullptr);
    EXPECT_NE(joy->buttons[0], 0);
    EXPECT_NE(joy->buttons[9], 0);
    EXPECT_EQ(joy->buttons[1], 0);
    EXPECT_EQ(joy->x, 0);
    EXPECT_EQ(joy->left, 1);
}

// A button or d-pad direction tapped between two reads reads as down once, on the
// virtual controller (whose buttons SDL samples only at its update) as on a real one.
TEST_F(Joystick, ATapBetweenTwoReadsReadsAsDownOnce) {
    ASSERT_EQ(host_input_attach_virtual_joystick(1), 1);
    app_record app{};
    ASSERT_EQ(input_init(&app), 1);
    // This read comes first so that both taps fall between two reads.
    ASSERT_NE(input_read_joystick(), nullptr);
    host_input_set_virtual_button(0, 1); // a: button 2
    host_input_set_virtual_button(0, 0);
    host_input_set_virtual_button(11, 1); // d-pad up
    host_input_set_virtual_button(11, 0);
    input_joystick *joy = input_read_joystick();
    ASSERT_NE(joy, nullptr);
    EXPECT_NE(joy->buttons[1], 0);
    EXPECT_EQ(joy->up, 1);
    joy = input_read_joystick();
    EXPECT_EQ(joy->buttons[1], 0);
    EXPECT_EQ(joy->up, 0);
}

// The device vanishes after a good read, with no new input_init: the next read has to notice by
// itself.
TEST_F(Joystick, UnpluggedJoystickReadsNull) {
    ASSERT_EQ(host_input_attach_virtual_joystick(0), 1);
    app_record app{};
    ASSERT_EQ(input_init(&app), 1);
    ASSERT_NE(input_read_joystick(), nullptr);
    host_input_detach_virtual_joystick();
    EXPECT_EQ(input_read_joystick(), nullptr);
}

} // namespace
