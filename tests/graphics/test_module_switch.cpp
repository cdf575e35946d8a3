// Module switching and the window procedure's handling of the record, without a loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/directx.h"
#include "host/host_window.h"

namespace {

// Drives module switching and the window procedure by direct calls on a record held in the
// fixture. app_switch_module only files a request in the record; app_module_tick later runs the
// old exit, installs the new callbacks and runs the new enter, and g_log keeps that order. The
// switching tests pass the record to each call, while WindowProc installs it with app_set because
// app_window_proc takes no record.
std::vector<std::string> g_log;

void a_enter(app_record *) {
    g_log.push_back("a.enter");
}
void a_exit(app_record *) {
    g_log.push_back("a.exit");
}
void b_enter(app_record *) {
    g_log.push_back("b.enter");
}
void b_exit(app_record *) {
    g_log.push_back("b.exit");
}
void b_frame(app_record *) {
    g_log.push_back("b.frame");
}

// The fields are positional: two words, then enter, exit and frame. The words 7 and 9 are non-zero
// so that a copied word can be told from an empty record.
module_record module_a() {
    return {7, 9, a_enter, a_exit, nullptr, nullptr, nullptr};
}
// Has a frame callback where module_a has none, so on_frame shows which of the two is installed.
module_record module_b() {
    return {0, 0, b_enter, b_exit, b_frame, nullptr, nullptr};
}

struct ModuleSwitch : ::testing::Test {
    app_record app{};
    void SetUp() override { g_log.clear(); }
};

TEST_F(ModuleSwitch, SecondRequestWhilePendingIsRefused) {
    module_record a = module_a(), b = module_b();
    EXPECT_EQ(app_switch_module(&a, &app), 1);
    // The first request wins: the second is turned down and the pending copy still holds
    // module_a's values.
    EXPECT_EQ(app_switch_module(&b, &app), 0);
    EXPECT_EQ(app.callbacks.pending_module.on_enter, a_enter);
    EXPECT_EQ(app.callbacks.pending_module.word0, 7u);
    EXPECT_EQ(app_switch_module(nullptr, &app), 0);
    EXPECT_EQ(app_switch_module(&a, nullptr), 0);
}

TEST_F(ModuleSwitch, TickRunsOldExitThenInstallsThenNewEnter) {
    module_record a = module_a(), b = module_b();
    app_switch_module(&a, &app);
    app_module_tick(&app);
    // The tick clears the pending flag; without that the request for b below would be refused.
    EXPECT_EQ(app.switch_pending, 0);
    app_switch_module(&b, &app);
    EXPECT_EQ(app.callbacks.on_enter, a_enter) << "nothing changes before the tick";
    app_module_tick(&app);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.enter", "a.exit", "b.enter"}));
    EXPECT_EQ(app.callbacks.on_frame, b_frame);
    EXPECT_EQ(app.callbacks.on_exit, b_exit);
    app_module_tick(&app);
    EXPECT_EQ(g_log.size(), 3u) << "no switch without a request";
}

TEST_F(ModuleSwitch, NullExitIsSkipped) {
    module_record b = module_b();
    app_switch_module(&b, &app);
    app_module_tick(&app);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b.enter"}));
}

// Logs the answer to a request made inside on_enter. It is refused, so a module that wants to move
// straight on must ask again after the tick.
void greedy_enter(app_record *app) {
    module_record b = module_b();
    g_log.push_back(app_switch_module(&b, app) ? "accepted" : "refused");
}

TEST_F(ModuleSwitch, RequestFromEnterIsRefused) {
    module_record greedy = {0, 0, greedy_enter, nullptr, nullptr, nullptr, nullptr};
    app_switch_module(&greedy, &app);
    app_module_tick(&app);
    EXPECT_EQ(g_log, (std::vector<std::string>{"refused"}));
}

TEST_F(ModuleSwitch, ReinstallingCurrentModuleRunsExitAndEnterOnce) {
    module_record a = module_a();
    app_switch_module(&a, &app);
    app_module_tick(&app);
    // Drops the "a.enter" of the first installation, leaving only what the reinstall logs.
    g_log.clear();
    module_record current = {1, 2, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Fills in the callbacks but leaves the caller's two words alone, so 1 and 2 survive. The exit
    // and enter logged below show that the callbacks were copied.
    app_get_module_callbacks(&current, &app);
    EXPECT_EQ(current.word0, 1u);
    EXPECT_EQ(current.word1, 2u);
    app_switch_module(&current, &app);
    app_module_tick(&app);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.exit", "a.enter"}));
}

TEST_F(ModuleSwitch, Accessors) {
    int state = 0;
    render_state *states[5];
    for (int i = 0; i < 5; ++i) {
        // These addresses point at no object and serve only as distinct values to compare, so the
        // accessors must not dereference them.
        states[i] = reinterpret_cast<render_state *>(0x1000 + i);
        app.blend_states[i] = states[i];
    }
    app_set_sw_state(&state, &app);
    EXPECT_EQ(app_get_sw_state(&app), &state);
    app_set_blend_override(3, &app);
    EXPECT_EQ(app.blend_override, 1);
    EXPECT_EQ(app.blend_override_state, states[3]);
    // Index 5 is one past the five states filled above. It is ignored and the choice made with
    // index 3 stays.
    app_set_blend_override(5, &app);
    EXPECT_EQ(app.blend_override_state, states[3]);
    app_clear_blend_override(&app);
    EXPECT_EQ(app.blend_override, 0);
    // A marker value: setting the rectangle writes its four numbers and must leave lead untouched.
    app.dirty_rects[1].lead = 77;
    app_set_dirty_rect(1, 1, 2, 3, 4, &app);
    EXPECT_EQ(app.dirty_rects[1].lead, 77);
    EXPECT_EQ(app.dirty_rects[1].height, 4);
    app_set_dirty_rect(2, 9, 9, 9, 9, &app);
    // One call turns on both the log flag and debug_output.
    app_set_debug_output(1, &app);
    EXPECT_EQ(app_get_log_flag(&app), 1);
    EXPECT_EQ(app.debug_output, 1);
    EXPECT_EQ(app_get_log_flag(nullptr), 0);
}

// The record is a member of the fixture, so TearDown must withdraw it before it is destroyed.
struct WindowProc : ::testing::Test {
    app_record app{};
    void SetUp() override { app_set(&app); }
    void TearDown() override { app_set(nullptr); }
};

TEST_F(WindowProc, MoveAndSizeUnpackTheirWords) {
    // The low word is x and the high word y, both read as signed 16-bit values: 0xFFFE gives -2
    // and 0xFFF6 gives -10.
    app_window_proc(nullptr, HOST_MSG_MOVE, 0, host_lparam((0xFFF6u << 16) | 0xFFFEu));
    EXPECT_EQ(app.window_x, -2);
    EXPECT_EQ(app.window_y, -10);
    app_window_proc(nullptr, HOST_MSG_SIZE, HOST_SIZE_MINIMIZED, host_lparam((480 << 16) | 640));
    EXPECT_EQ(app.client_width, 640);
    EXPECT_EQ(app.client_height, 480);
    EXPECT_EQ(app.minimised, 1);
    // Sizes are read unsigned, unlike positions: a high word of 0xFFFF is a height of 65535, not
    // -1.
    app_window_proc(nullptr, HOST_MSG_SIZE, HOST_SIZE_RESTORED, host_lparam((0xFFFFu << 16) | 1));
    EXPECT_EQ(app.minimised, 0);
    EXPECT_EQ(app.client_height, 65535);
}

TEST_F(WindowProc, QuitTakesExitCodeAndSystemKeysStayHere) {
    EXPECT_EQ(app_window_proc(nullptr, HOST_MSG_QUIT, 42, 0), 0);
    EXPECT_EQ(app.exit_code, 42);
    EXPECT_EQ(app_window_proc(nullptr, HOST_MSG_SYSKEYDOWN, 0, 0), 1);
    app_set(nullptr);
    EXPECT_EQ(app_window_proc(nullptr, HOST_MSG_SYSKEYDOWN, 0, 0), 0) << "no record: 0";
}

// Without Ctrl a released Q does nothing, and a pressed one never closes anything.
TEST_F(WindowProc, QAloneOrOnKeyDownDoesNotClose) {
    // Polls until the low bit clears, so an earlier press of Ctrl does not linger into the check
    // below, which needs the whole state to be 0.
    while (host_get_async_key_state(HOST_VK_CONTROL) & 1) {
    }
    ASSERT_EQ(host_get_async_key_state(HOST_VK_CONTROL), 0);
    for (uint32_t message : {uint32_t(HOST_MSG_KEYUP), uint32_t(HOST_MSG_KEYDOWN)})
        app_window_proc(nullptr, message, 'Q', 0);
    app_window_proc(nullptr, HOST_MSG_KEYUP, 'W', 0);
    EXPECT_EQ(app.quit, 0);
}

TEST_F(WindowProc, MessageBoxWithoutRecordReturnsTwo) {
    EXPECT_EQ(app_message_box(nullptr, "text", "caption", 0), 2);
    app.full_screen = 1;
    EXPECT_EQ(app_message_box(&app, "text", "caption", 0), 1);
}

} // namespace
