// The host window and its message queue: posting and peeking, dispatch and send, SDL
// events turned into messages, key translation, the asynchronous key state, the frame
// limit and the window rectangle arithmetic.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "host/host_window.h"

namespace {

// The 0x00C00000 bits in this style are what make host_adjust_window_rect add a caption and
// borders. STYLE_FULL_SCREEN has neither bit, so there the client area is the whole window.
constexpr uint32_t STYLE_WINDOWED = 0x80CA0000u;
constexpr uint32_t STYLE_FULL_SCREEN = 0x80000000u;
// 11 is 8 + 2 + 1, and the 8 is what asks for double clicks. The double-click test registers the
// same class with 3, without that bit, and gets plain button messages.
constexpr uint32_t CLASS_STYLE = 11; // redraws and double clicks
const char CLASS_NAME[] = "HOSTWIN TEST CLASS";

// Calls that reached record_proc, in order. It is a global because a window procedure is a plain
// function with no pointer to the fixture. Messages that were only queued never show up here; they
// must be dispatched or sent first.
std::vector<host_msg> g_seen;

// Logs the call and returns a number tied to the message, so a test can tell that the procedure's
// own result came back. With 1000 added, the result cannot be mistaken for the 0 that dispatch and
// send return when no procedure ran.
host_lresult record_proc(host_window window, uint32_t message, host_wparam wparam,
                         host_lparam lparam) {
    g_seen.push_back({window, message, wparam, lparam});
    return host_lresult(1000 + message);
}

// Gives each test one live full-screen window with an empty queue, no frame limit and an empty
// g_seen. Tests push SDL events or post messages, then peek them back. A peek also pumps waiting
// SDL events into messages, so a pushed event needs no separate step. A test that replaces the
// window must store the new handle in the member, because TearDown and the push helpers use it.
class HostWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the first window is made, because SDL reads it when video starts. The last
        // argument 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_EQ(host_register_class(CLASS_NAME, CLASS_STYLE, record_proc), 1);
        window = host_create_window(0x40000, CLASS_NAME, "test", STYLE_FULL_SCREEN, 0, 0, 640, 480);
        ASSERT_NE(window, nullptr) << "the offscreen video driver made no window";
        // Clears whatever creation left behind, so that a test's first take sees its own message.
        // The peek that ends the loop finds nothing and so counts as a started frame, which is why
        // the frame limit is set after it.
        drain();
        host_set_frame_limit(0);
        g_seen.clear();
    }
    // The window goes first: a class cannot be unregistered while a window uses it, and a class
    // left behind would make the registration in the next SetUp fail.
    void TearDown() override {
        if (window) host_destroy_window(window);
        host_unregister_class(CLASS_NAME);
        host_set_frame_limit(0);
    }

    // Removes messages until a peek finds none. Pushed SDL events are turned into messages on the
    // way, so this also brings the asynchronous key state up to date.
    void drain() {
        host_msg msg;
        while (host_peek_message(&msg, 1)) {
        }
    }
    // SDL events name their window by this number, not by pointer, so the synthetic events need it
    // to reach the right window.
    uint32_t sdl_id() {
        return SDL_GetWindowID(static_cast<SDL_Window *>(host_window_sdl(window)));
    }

    // Queues a key event as SDL would deliver it. Only the scan code, modifiers and repeat flag
    // are filled in and the key symbol stays 0, so translation has to work from the scan code. The
    // modifiers are passed by hand because SDL_PushEvent does not change SDL's own keyboard state.
    void push_key(uint32_t type, SDL_Scancode scancode, uint16_t mod, int repeat = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = sdl_id();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = uint8_t(repeat);
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // The meaning of data1 and data2 depends on the event: width and height for the size events, x
    // and y for a move.
    void push_window_event(uint8_t what, int data1 = 0, int data2 = 0) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = sdl_id();
        event.window.event = what;
        event.window.data1 = data1;
        event.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // Removes the next message and expects there to be one. It uses EXPECT because ASSERT cannot
    // be used in a function that returns a value; on an empty queue the test goes on with a zeroed
    // message.
    host_msg take() {
        host_msg msg{};
        EXPECT_EQ(host_peek_message(&msg, 1), 1);
        return msg;
    }

    host_window window = nullptr;
};

TEST_F(HostWindow, PostedMessagesComeOutInOrderWithAndWithoutRemoval) {
    for (host_wparam i = 1; i <= 3; i++)
        ASSERT_EQ(host_post_message(window, HOST_MSG_COMMAND, i, host_lparam(i * 10)), 1);
    // A null window is accepted and makes a message that belongs to no window. It keeps its place
    // in the same queue, behind the three posted before it.
    ASSERT_EQ(host_post_message(nullptr, HOST_MSG_TIMER, 9, 0), 1);

    host_msg msg{};
    // Peeking with 0 leaves the message in place, so both passes must see the first one.
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(host_peek_message(&msg, 0), 1);
        EXPECT_EQ(msg.wparam, 1u);
    }
    for (host_wparam i = 1; i <= 3; i++) {
        msg = take();
        EXPECT_EQ(msg.window, window);
        EXPECT_EQ(msg.message, HOST_MSG_COMMAND);
        EXPECT_EQ(msg.wparam, i);
        EXPECT_EQ(msg.lparam, host_lparam(i * 10));
    }
    msg = take();
    EXPECT_EQ(msg.window, nullptr);
    EXPECT_EQ(msg.message, HOST_MSG_TIMER);
    EXPECT_EQ(host_peek_message(&msg, 1), 0);

    // A handle that is no live window is refused.
    int not_a_window = 0;
    // The address is valid memory but was never returned by host_create_window, so the handle has
    // to be checked against the live windows.
    EXPECT_EQ(host_post_message(reinterpret_cast<host_window>(&not_a_window), 5, 0, 0), 0);
}

TEST_F(HostWindow, MessagesFromOtherThreadsAllArriveInTheirOrder) {
    // Nothing is read until the threads are joined, so the queue has to hold all 4 * 2000 = 8000
    // messages at once.
    constexpr int THREADS = 4, EACH = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++)
        threads.emplace_back([this, t] {
            for (int i = 0; i < EACH; i++)
                host_post_message(window, HOST_MSG_TIMER, host_wparam(t), i);
        });
    for (std::thread &t : threads)
        t.join();
    // The next sequence number expected from each thread. wparam carries the thread's index and
    // lparam its counter, so threads may interleave freely, but thread 2's messages must still
    // come out as 0, 1, 2 and so on.
    std::vector<host_lparam> next(THREADS, 0);
    host_msg msg;
    int count = 0;
    while (host_peek_message(&msg, 1)) {
        // An ASSERT, since wparam indexes the vector on the next line.
        ASSERT_LT(msg.wparam, host_wparam(THREADS));
        EXPECT_EQ(msg.lparam, next[msg.wparam]++);
        count++;
    }
    EXPECT_EQ(count, THREADS * EACH);
}

TEST_F(HostWindow, DispatchAndSendReachTheProcedure) {
    // Dispatch works on a message that was never queued; it takes the window and values from the
    // structure alone.
    host_msg msg = {window, HOST_MSG_KEYDOWN, 0x41, 0x1E0001};
    EXPECT_EQ(host_dispatch_message(&msg), 1000 + HOST_MSG_KEYDOWN);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].window, window);
    EXPECT_EQ(g_seen[0].message, HOST_MSG_KEYDOWN);
    EXPECT_EQ(g_seen[0].wparam, 0x41u);
    EXPECT_EQ(g_seen[0].lparam, 0x1E0001);

    // Thread messages are not dispatched.
    host_msg thread_msg = {nullptr, HOST_MSG_TIMER, 0, 0};
    // With no window there is no procedure to call, so the result is 0 and g_seen does not grow.
    EXPECT_EQ(host_dispatch_message(&thread_msg), 0);
    EXPECT_EQ(g_seen.size(), 1u);

    // Send runs the procedure before it returns and passes its result back.
    EXPECT_EQ(host_send_message(window, HOST_MSG_CLOSE, 7, 8), 1000 + HOST_MSG_CLOSE);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].message, HOST_MSG_CLOSE);
    EXPECT_EQ(g_seen[1].wparam, 7u);
    // The sent message went straight to the procedure and left nothing in the queue.
    EXPECT_EQ(host_peek_message(&msg, 1), 0);
}

TEST_F(HostWindow, QuitMessageCarriesTheExitCodeToTheWindow) {
    // The quit message is addressed to the window, not to the thread. Dispatch skips messages with
    // a null window, so this is what lets the procedure see the exit code.
    host_post_quit_message(7);
    host_msg msg = take();
    EXPECT_EQ(msg.window, window);
    EXPECT_EQ(msg.message, HOST_MSG_QUIT);
    EXPECT_EQ(msg.wparam, 7u);
    host_dispatch_message(&msg);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, HOST_MSG_QUIT);
    EXPECT_EQ(g_seen[0].wparam, 7u);
}

TEST_F(HostWindow, ShowUpdateAndDestroy) {
    host_show_window(window);
    // Show and update call the procedure directly, so g_seen fills without a peek or dispatch.
    // Showing sends size and move, the first update sends paint, and the second sends nothing
    // because no paint is due: three calls in total.
    host_update_window(window);
    host_update_window(window); // painted already
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].message, HOST_MSG_SIZE);
    EXPECT_EQ(g_seen[0].wparam, HOST_SIZE_RESTORED);
    // Height in the high 16 bits and width in the low 16: 480 and 640 give 0x01E00280.
    EXPECT_EQ(g_seen[0].lparam, (480 << 16) | 640);
    EXPECT_EQ(g_seen[1].message, HOST_MSG_MOVE);
    EXPECT_EQ(g_seen[2].message, HOST_MSG_PAINT);

    // Destroy tells the procedure, drops the window's queued messages and the handle.
    host_post_message(window, HOST_MSG_TIMER, 0, 0);
    g_seen.clear();
    EXPECT_EQ(host_destroy_window(window), 1);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, HOST_MSG_DESTROY);
    host_msg msg;
    EXPECT_EQ(host_peek_message(&msg, 1), 0);
    // The old handle is now refused by each of these calls with 0 or null.
    EXPECT_EQ(host_destroy_window(window), 0);
    EXPECT_EQ(host_window_sdl(window), nullptr);
    EXPECT_EQ(host_send_message(window, HOST_MSG_CLOSE, 0, 0), 0);
    // Tells TearDown that there is no window left to destroy.
    window = nullptr;
}

TEST_F(HostWindow, WindowedStyleGetsTheClientAreaInsideItsFrame) {
    // The fixture's window has to go before its handle is overwritten. Otherwise nothing could
    // destroy it, and it would keep the class in use.
    host_destroy_window(window);
    host_rect rect = {0, 0, 640, 480};
    // The rectangle grows to {-3, -23, 643, 483}, so the window is asked for at 646 by 506.
    // Creation must take the same frame off again, leaving an SDL window of 640 by 480.
    host_adjust_window_rect(&rect, STYLE_WINDOWED, 0);
    window = host_create_window(0x40000, CLASS_NAME, "windowed", STYLE_WINDOWED, 0, 0,
                                rect.right - rect.left, rect.bottom - rect.top);
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window *>(host_window_sdl(window)), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST_F(HostWindow, ClassesAreRegisteredOnceAndKeptWhileInUse) {
    // A second registration under the same name returns 0 even with a different style; the first
    // one stays in force.
    EXPECT_EQ(host_register_class(CLASS_NAME, 0, record_proc), 0);
    EXPECT_EQ(host_unregister_class(CLASS_NAME), 0); // the window still uses it
    EXPECT_EQ(host_create_window(0, "NO SUCH CLASS", "x", STYLE_FULL_SCREEN, 0, 0, 64, 64),
              nullptr);
    EXPECT_EQ(host_unregister_class("NO SUCH CLASS"), 0);
}

TEST_F(HostWindow, CtrlQBecomesKeyDownQAndCharacterQ) {
    // The three events are pumped together by the first take, so Q is already up when the key
    // state is read further down.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_LCTRL);
    push_key(SDL_KEYUP, SDL_SCANCODE_Q, KMOD_LCTRL);

    host_msg msg = take();
    EXPECT_EQ(msg.message, HOST_MSG_KEYDOWN);
    EXPECT_EQ(msg.wparam, HOST_VK_CONTROL);
    // Repeat count 1 in the low word and scan code 0x1D in bits 16 to 23.
    EXPECT_EQ(msg.lparam, 0x1D0001);
    // Ctrl has no character, so translation returns 0 and adds nothing to the queue.
    EXPECT_EQ(host_translate_message(&msg), 0);

    msg = take();
    EXPECT_EQ(msg.window, window);
    EXPECT_EQ(msg.message, HOST_MSG_KEYDOWN);
    EXPECT_EQ(msg.wparam, host_wparam('Q'));
    EXPECT_EQ(msg.lparam, 0x100001); // repeat 1, scan code 0x10, no previous state
    EXPECT_EQ(host_translate_message(&msg), 1);

    // The character comes before the key-up that was pumped with the key-down.
    msg = take();
    EXPECT_EQ(msg.message, HOST_MSG_CHAR);
    // Ctrl does not turn the letter into the control code 17; the character stays a plain lower
    // case q.
    EXPECT_EQ(msg.wparam, host_wparam('q'));
    msg = take();
    EXPECT_EQ(msg.message, HOST_MSG_KEYUP);
    EXPECT_EQ(msg.wparam, host_wparam('Q'));
    // The key-down value 0x00100001 with bits 30 and 31 added: the key was down before, and is now
    // being released.
    EXPECT_EQ(msg.lparam, host_lparam(0xC0100001u));

    // The Ctrl key is down and was pressed; the low bit clears with the query.
    EXPECT_EQ(uint16_t(host_get_async_key_state(HOST_VK_CONTROL)), 0x8001);
    EXPECT_EQ(uint16_t(host_get_async_key_state(HOST_VK_CONTROL)), 0x8000);
    // Q was pressed and released since the last query, so only the low bit is set, and the query
    // clears it.
    EXPECT_EQ(uint16_t(host_get_async_key_state('Q')), 0x0001);
    EXPECT_EQ(uint16_t(host_get_async_key_state('Q')), 0x0000);

    push_key(SDL_KEYUP, SDL_SCANCODE_LCTRL, 0);
    msg = take();
    EXPECT_EQ(msg.message, HOST_MSG_KEYUP);
    // A release sets no low bit, and the earlier queries cleared the one from the press, so
    // nothing remains.
    EXPECT_EQ(uint16_t(host_get_async_key_state(HOST_VK_CONTROL)), 0);
    // Key codes run from 0 to 255. The values just outside are answered with 0.
    EXPECT_EQ(host_get_async_key_state(-1), 0);
    EXPECT_EQ(host_get_async_key_state(256), 0);
}

TEST_F(HostWindow, EitherShiftKeyHoldsShift) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, KMOD_LSHIFT | KMOD_RSHIFT);
    // Both keys report the one virtual key HOST_VK_SHIFT. Letting go of the left one must not
    // clear it while the right one is held, so each side has to be tracked on its own.
    push_key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, KMOD_RSHIFT);
    drain();
    EXPECT_EQ(uint16_t(host_get_async_key_state(HOST_VK_SHIFT)), 0x8001);
    push_key(SDL_KEYUP, SDL_SCANCODE_RSHIFT, 0);
    drain();
    // The low bit is gone too, because the query above cleared it and no press came after.
    EXPECT_EQ(uint16_t(host_get_async_key_state(HOST_VK_SHIFT)), 0);
}

TEST_F(HostWindow, KeysMapToVirtualKeysAndCharacters) {
    struct key_case {
        SDL_Scancode scancode;
        uint16_t mod;
        host_wparam vk;
        int ch; // -1: no character
    };
    // The character depends on the modifiers in the event, as no Shift or Ctrl key is pressed for
    // these rows. Caps lock and Shift cancel each other for letters, Ctrl leaves the letter as it
    // is, and the virtual key is the same whatever the modifiers.
    const key_case cases[] = {
        {SDL_SCANCODE_A, 0, 'A', 'a'},
        {SDL_SCANCODE_A, KMOD_LSHIFT, 'A', 'A'},
        {SDL_SCANCODE_A, KMOD_CAPS, 'A', 'A'},
        {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 'A', 'a'},
        {SDL_SCANCODE_A, KMOD_RCTRL, 'A', 'a'},
        {SDL_SCANCODE_Z, KMOD_LCTRL, 'Z', 'z'},
        {SDL_SCANCODE_1, 0, '1', '1'},
        {SDL_SCANCODE_1, KMOD_LSHIFT, '1', '!'},
        {SDL_SCANCODE_0, 0, '0', '0'},
        {SDL_SCANCODE_SPACE, 0, HOST_VK_SPACE, ' '},
        {SDL_SCANCODE_RETURN, 0, HOST_VK_RETURN, 13},
        {SDL_SCANCODE_ESCAPE, 0, HOST_VK_ESCAPE, 27},
        {SDL_SCANCODE_BACKSPACE, 0, HOST_VK_BACK, 8},
        {SDL_SCANCODE_TAB, 0, HOST_VK_TAB, 9},
        {SDL_SCANCODE_KP_5, 0, HOST_VK_NUMPAD0 + 5, '5'},
        {SDL_SCANCODE_F1, 0, HOST_VK_F1, -1},
        {SDL_SCANCODE_F12, 0, HOST_VK_F12, -1},
        {SDL_SCANCODE_LEFT, 0, HOST_VK_LEFT, -1},
        {SDL_SCANCODE_DOWN, 0, HOST_VK_DOWN, -1},
        {SDL_SCANCODE_PAGEUP, 0, HOST_VK_PRIOR, -1},
        {SDL_SCANCODE_DELETE, 0, HOST_VK_DELETE, -1},
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, HOST_VK_SHIFT, -1},
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        // Down and up are both queued before the first take, so each row also checks that the
        // character is slipped in ahead of the waiting key-up.
        push_key(SDL_KEYDOWN, c.scancode, c.mod);
        push_key(SDL_KEYUP, c.scancode, c.mod);
        host_msg msg = take();
        EXPECT_EQ(msg.message, HOST_MSG_KEYDOWN);
        EXPECT_EQ(msg.wparam, c.vk);
        // The return value says whether a character message was added, which decides whether one
        // more take is due before the key-up.
        EXPECT_EQ(host_translate_message(&msg), c.ch >= 0 ? 1 : 0);
        if (c.ch >= 0) {
            msg = take();
            EXPECT_EQ(msg.message, HOST_MSG_CHAR);
            EXPECT_EQ(msg.wparam, host_wparam(c.ch));
        }
        msg = take();
        EXPECT_EQ(msg.message, HOST_MSG_KEYUP);
        EXPECT_EQ(msg.wparam, c.vk);
    }
}

TEST_F(HostWindow, RepeatsAndAltCombinations) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_W, 0);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_W, 0, 1);
    host_msg msg = take();
    // Bit 30 is the previous key state: clear for the first press, set for the repeat that
    // follows.
    EXPECT_EQ(msg.lparam & (1 << 30), 0);
    msg = take();
    EXPECT_EQ(msg.message, HOST_MSG_KEYDOWN);
    EXPECT_NE(msg.lparam & (1 << 30), 0); // previous state: down
    push_key(SDL_KEYUP, SDL_SCANCODE_W, 0);

    push_key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_F4, KMOD_LALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_LALT, 0);
    // The release of W, pushed before Alt went down, is still an ordinary key-up.
    EXPECT_EQ(take().message, HOST_MSG_KEYUP);
    // Keys pressed or released under Alt use the system variants, and so does Alt itself. Its
    // release must as well, although the event's modifiers no longer include Alt. HOST_VK_F1 + 3
    // is F4. No close message turns up among them.
    const uint32_t expected[][2] = {{HOST_MSG_SYSKEYDOWN, HOST_VK_MENU},
                                    {HOST_MSG_SYSKEYDOWN, HOST_VK_F1 + 3},
                                    {HOST_MSG_SYSKEYUP, HOST_VK_F1 + 3},
                                    {HOST_MSG_SYSKEYUP, HOST_VK_MENU}};
    for (const auto &e : expected) {
        msg = take();
        EXPECT_EQ(msg.message, e[0]);
        EXPECT_EQ(msg.wparam, e[1]);
        // System keys produce no characters, so nothing is slipped in between the four expected
        // messages.
        EXPECT_EQ(host_translate_message(&msg), 0);
    }
}

TEST_F(HostWindow, QuitAndCloseBecomeOneCloseMessage) {
    SDL_Event quit{};
    // A quit event names no window, yet the close message is addressed to the live one.
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    host_msg msg = take();
    EXPECT_EQ(msg.window, window);
    EXPECT_EQ(msg.message, HOST_MSG_CLOSE);
    EXPECT_EQ(host_peek_message(&msg, 1), 0);

    // Closing the last window makes SDL add a quit event of its own.
    push_window_event(SDL_WINDOWEVENT_CLOSE);
    // The extra quit is pushed by hand because SDL_PushEvent only queues the close event and does
    // not run SDL's own closing logic. The two adjacent events must give a single close message.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_EQ(take().message, HOST_MSG_CLOSE);
    EXPECT_EQ(host_peek_message(&msg, 1), 0);

    // A quit that does not follow the close at once is a request of its own.
    push_window_event(SDL_WINDOWEVENT_CLOSE);
    // Any other event between the two breaks the pairing, so both the close and the quit are
    // reported, with the paint in between.
    push_window_event(SDL_WINDOWEVENT_EXPOSED);
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_EQ(take().message, HOST_MSG_CLOSE);
    EXPECT_EQ(take().message, HOST_MSG_PAINT);
    EXPECT_EQ(take().message, HOST_MSG_CLOSE);
}

TEST_F(HostWindow, WindowEventsBecomeSizeMoveActivateAndPaint) {
    // Seven events give eight messages: the repeated size is dropped, while gaining and losing
    // focus give two each, ACTIVATEAPP before ACTIVATE.
    push_window_event(SDL_WINDOWEVENT_MINIMIZED);
    push_window_event(SDL_WINDOWEVENT_RESIZED, 800, 600);
    push_window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600); // same size: no second
    push_window_event(SDL_WINDOWEVENT_MOVED, -5, 10);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    push_window_event(SDL_WINDOWEVENT_EXPOSED);

    struct expect {
        uint32_t message;
        host_wparam wparam;
        host_lparam lparam;
    };
    // Positions are packed as two 16-bit halves. The move to -5, 10 has 0xFFFB in the low half,
    // and the negative x must not spill into the y above it.
    const expect expected[] = {
        {HOST_MSG_SIZE, HOST_SIZE_MINIMIZED, 0},
        {HOST_MSG_SIZE, HOST_SIZE_RESTORED, (600 << 16) | 800},
        {HOST_MSG_MOVE, 0, (10 << 16) | 0xFFFB},
        {HOST_MSG_ACTIVATEAPP, 1, 0},
        {HOST_MSG_ACTIVATE, 1, 0},
        {HOST_MSG_ACTIVATEAPP, 0, 0},
        {HOST_MSG_ACTIVATE, 0, 0},
        {HOST_MSG_PAINT, 0, 0},
    };
    for (const expect &e : expected) {
        host_msg msg = take();
        EXPECT_EQ(msg.window, window);
        EXPECT_EQ(msg.message, e.message);
        EXPECT_EQ(msg.wparam, e.wparam);
        EXPECT_EQ(msg.lparam, e.lparam);
    }
    host_msg msg;
    EXPECT_EQ(host_peek_message(&msg, 1), 0);
}

TEST_F(HostWindow, MouseEventsCarryPositionAndButtons) {
    // Fills in just the button that changed. The full set of held buttons that wparam reports is
    // therefore built up from the earlier events.
    auto push_button = [this](uint32_t type, uint8_t button, uint8_t clicks, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = sdl_id();
        event.button.button = button;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = sdl_id();
    motion.motion.x = 10;
    motion.motion.y = 20;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 2);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1, 2);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 1, 2);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 3, 4);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 3, 4);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 1, 2);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 2, 5, 6);
    // The middle button is still held from the push above, so the motion event says the same.
    motion.motion.state = SDL_BUTTON_MMASK;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);

    // wparam holds the buttons down after the event: left 1, right 2, middle 16. Pressing right
    // while left is held gives 3, and releasing it gives 1. These differ from SDL's own mask,
    // where right is 4 and middle is 2, so the bits must be converted. A release is a plain
    // button-up even after a double click.
    const host_msg expected[] = {
        {window, HOST_MSG_MOUSEMOVE, 0, (20 << 16) | 10},
        {window, HOST_MSG_LBUTTONDOWN, 1, (2 << 16) | 1},
        {window, HOST_MSG_LBUTTONUP, 0, (2 << 16) | 1},
        {window, HOST_MSG_LBUTTONDBLCLK, 1, (2 << 16) | 1},
        {window, HOST_MSG_RBUTTONDOWN, 3, (4 << 16) | 3},
        {window, HOST_MSG_RBUTTONUP, 1, (4 << 16) | 3},
        {window, HOST_MSG_LBUTTONUP, 0, (2 << 16) | 1},
        {window, HOST_MSG_MBUTTONDBLCLK, 16, (6 << 16) | 5},
        {window, HOST_MSG_MOUSEMOVE, 16, (20 << 16) | 10},
    };
    for (const host_msg &e : expected) {
        host_msg msg = take();
        EXPECT_EQ(msg.message, e.message);
        EXPECT_EQ(msg.wparam, e.wparam);
        EXPECT_EQ(msg.lparam, e.lparam);
    }
}

TEST_F(HostWindow, DoubleClicksOnlyForClassesThatAskForThem) {
    // The class can be registered again with another style only after its window is destroyed and
    // the old registration removed.
    host_destroy_window(window);
    host_unregister_class(CLASS_NAME);
    ASSERT_EQ(host_register_class(CLASS_NAME, 3, record_proc), 1);
    window = host_create_window(0, CLASS_NAME, "t", STYLE_FULL_SCREEN, 0, 0, 64, 64);
    ASSERT_NE(window, nullptr);
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = sdl_id();
    event.button.button = SDL_BUTTON_LEFT;
    // SDL still reports a second click, but without the class's double-click bit it has to arrive
    // as an ordinary button-down.
    event.button.clicks = 2;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(take().message, HOST_MSG_LBUTTONDOWN);
}

TEST_F(HostWindow, DeviceArrivalIsADeviceChange) {
    SDL_Event event{};
    // Device events carry no window id, so the message goes to the fixture's window.
    event.type = SDL_JOYDEVICEADDED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    host_msg msg = take();
    EXPECT_EQ(msg.window, window);
    EXPECT_EQ(msg.message, HOST_MSG_DEVICECHANGE);
}

TEST_F(HostWindow, WaitReturnsForQueuedMessagesAndEvents) {
    host_post_message(window, HOST_MSG_TIMER, 0, 0);
    // Returns at once because a message is already waiting. Waiting does not remove it, so the
    // drain does.
    host_wait_message();
    drain();
    // The delay gives the main thread time to be blocked in the wait first, so this covers waking
    // up for an SDL event from another thread. If the wait missed it, the test would hang here.
    std::thread pusher([] {
        SDL_Delay(20);
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    });
    host_wait_message();
    pusher.join();
    host_msg msg = take();
    EXPECT_EQ(msg.message, HOST_MSG_CLOSE);
}

TEST_F(HostWindow, FrameLimitPostsOneCloseAfterThatManyEmptyPeeks) {
    // Setting the limit also restarts the count of frames; the peek that ended the drain in SetUp
    // is not included.
    host_set_frame_limit(3);
    EXPECT_EQ(host_frame_limit(), 3);
    host_msg msg;
    EXPECT_EQ(host_peek_message(&msg, 1), 0);
    // Busy passes (a message was there) start no frame.
    host_post_message(window, HOST_MSG_TIMER, 0, 0);
    EXPECT_EQ(host_peek_message(&msg, 1), 1);
    EXPECT_EQ(host_peek_message(&msg, 1), 0);
    EXPECT_EQ(host_frames_started(), 2);
    // The close is posted by this peek but not returned by it, so it comes out with the next one.
    EXPECT_EQ(host_peek_message(&msg, 1), 0); // third frame starts and closes
    EXPECT_EQ(host_frames_started(), 3);
    msg = take();
    EXPECT_EQ(msg.window, window);
    EXPECT_EQ(msg.message, HOST_MSG_CLOSE);
    // The count goes on past the limit, 3 + 10 = 13, and no second close is posted.
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(host_peek_message(&msg, 1), 0);
    EXPECT_EQ(host_frames_started(), 13);

    // A negative limit is stored as 0, which means no limit.
    host_set_frame_limit(-4);
    EXPECT_EQ(host_frame_limit(), 0);
}

// The environment is read at first use, so each case runs in a fresh process.
TEST(HostWindowEnv, FrameLimitComesFromTheEnvironment) {
    // This style starts the test program again for the child instead of just forking, so a limit
    // already read by an earlier test is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("HARROWMERE_FRAMES", "2", 1);
    // The child's result travels in its exit code. Two empty peeks start frames 1 and 2, the
    // second posts the close, and the third peek returns it.
    EXPECT_EXIT(
        {
            host_register_class(CLASS_NAME, CLASS_STYLE, record_proc);
            host_window w =
                host_create_window(0, CLASS_NAME, "env", STYLE_FULL_SCREEN, 0, 0, 64, 64);
            host_msg msg{};
            int ok = w && host_frame_limit() == 2 && !host_peek_message(&msg, 1) &&
                     !host_peek_message(&msg, 1) && host_peek_message(&msg, 1) &&
                     msg.message == HOST_MSG_CLOSE;
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    setenv("HARROWMERE_FRAMES", "12x", 1);
    // The value must be a number to its end: "12x" is not read as 12 but gives no limit and a
    // message on standard error. The expected text is a regular expression, hence the escaped
    // brackets.
    EXPECT_EXIT(exit(host_frame_limit() == 0 ? 0 : 1), ::testing::ExitedWithCode(0),
                "HARROWMERE_FRAMES is not a frame count \\(0 or more\\): \"12x\"");
    // Keeps the setting from reaching tests that run later in this process.
    unsetenv("HARROWMERE_FRAMES");
}

TEST(HostWindowRect, AdjustAddsCaptionBordersAndMenu) {
    struct rect_case {
        uint32_t style;
        int menu;
        host_rect want;
    };
    // A caption style adds 3 on each side and 20 more on top, so top is -(3 + 20) = -23. A menu
    // adds another 20 on top, with or without a caption: -43 and -20.
    const rect_case cases[] = {
        {STYLE_WINDOWED, 0, {-3, -23, 643, 483}}, {STYLE_WINDOWED, 1, {-3, -43, 643, 483}},
        {STYLE_FULL_SCREEN, 0, {0, 0, 640, 480}}, {STYLE_FULL_SCREEN, 1, {0, -20, 640, 480}},
        {0x80800000u, 0, {0, 0, 640, 480}}, // a border alone is no caption
    };
    for (const rect_case &c : cases) {
        host_rect r = {0, 0, 640, 480};
        host_adjust_window_rect(&r, c.style, c.menu);
        EXPECT_EQ(r.left, c.want.left) << std::hex << c.style;
        EXPECT_EQ(r.top, c.want.top) << std::hex << c.style;
        EXPECT_EQ(r.right, c.want.right) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.want.bottom) << std::hex << c.style;
    }
    // A null rectangle is ignored; getting past this call is the check.
    host_adjust_window_rect(nullptr, STYLE_WINDOWED, 1);
}

TEST(HostWindowSystem, DesktopMessageBoxDebuggerAndScreenSaver) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    int w = 0, h = 0, bpp = 0;
    host_desktop_info(&w, &h, &bpp);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(bpp, 16);

    ::testing::internal::CaptureStderr();
    // The message box does not wait for anyone: it writes the caption and text as one line to
    // standard error and returns 1.
    EXPECT_EQ(host_message_box(nullptr, "text", "CAPTION", 0), 1);
    // This half needs the debugger to count as attached when the test starts. The text is passed
    // through unchanged, so the line break is the caller's, and null writes nothing.
    host_debugger_output("WM_ACTIVATE \n");
    host_debugger_output(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CAPTION: text\nWM_ACTIVATE \n");

    // With no debugger attached (no HARROWMERE_DEBUG) the debugger's lines go nowhere,
    // while a notice for the player always reaches standard error.
    ::testing::internal::CaptureStderr();
    host_set_debugger_attached(0);
    host_debugger_output("WM_ACTIVATEAPP \n");
    host_notice("no audio device: sound is off\n");
    // Attached again so that the detached state does not carry over into later tests.
    host_set_debugger_attached(1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no audio device: sound is off\n");

    host_set_screensaver_running(1);
    EXPECT_EQ(host_get_screensaver_running(), 1);
    host_set_screensaver_running(0);
    EXPECT_EQ(host_get_screensaver_running(), 0);
}

} // namespace
