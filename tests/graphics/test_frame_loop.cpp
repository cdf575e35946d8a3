// The frame loop run for real on the host window: message handling before frames,
// minimised windows, closing, and the order of the exit callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/directx.h"
#include "host/host_rand.h"
#include "host/host_time.h"
#include "host/host_window.h"

namespace {

// Runs app_win_main to its end for each scenario and judges it by the strings the callbacks leave
// in g_log. run() parks a configure function in g_configure because the entry it passes on takes
// no arguments; test_entry then builds the record, applies that function and installs the record.
// The callbacks cannot capture, so results come out through the globals. A scenario that reaches
// the loop has to post a close itself, or run() does not return.
std::vector<std::string> g_log;
int g_frames;
int g_rand_first;

void log_keys(uint32_t message, host_wparam wparam, host_lparam, app_record *) {
    if (message == HOST_MSG_KEYDOWN) g_log.push_back("key" + std::to_string(wparam));
}

// The close is only queued, so the calling callback finishes first and messages already in the
// queue keep their place ahead of it.
void close_now(app_record *app) {
    host_post_message(app->window, HOST_MSG_CLOSE, 0, 0);
}

// Each scenario builds its record in the game's entry, as the game does.
void (*g_configure)(app_record *app);
void test_entry(void) {
    app_record *app = app_create_default();
    ASSERT_NE(app, nullptr);
    app->full_screen = 0;
    app->debug_output = 0;
    app->log_output = 0;
    app->callbacks.on_shutdown = [](app_record *) { g_log.push_back("shutdown"); };
    // Applied after the defaults above, so a scenario can override them, and before app_set, so
    // the record is complete once installed.
    g_configure(app);
    app_set(app);
}

// Resets the log and the frame count, so one test can call it twice. g_rand_first is not reset; a
// caller must copy it before the next run.
int run(void (*configure)(app_record *)) {
    g_log.clear();
    g_frames = 0;
    g_configure = configure;
    return app_win_main(test_entry, nullptr);
}

TEST(FrameLoop, NoFrameWhileMessagesAreQueuedAndCloseEndsInOrder) {
    int result = run([](app_record *app) {
        app->callbacks.on_init = [](app_record *app) {
            // Posted during init, so three messages wait before the first frame is due. 'A' to 'C'
            // are logged as key65 to key67, and all of them must come before "frame".
            for (int key = 'A'; key <= 'C'; ++key)
                host_post_message(app->window, HOST_MSG_KEYDOWN, key, 0);
            return 1;
        };
        app->callbacks.on_enter = [](app_record *) { g_log.push_back("enter"); };
        app->callbacks.on_keys = log_keys;
        app->callbacks.on_frame = [](app_record *app) {
            g_log.push_back("frame");
            // The first frame posts nothing, so reaching the second shows that the loop carries on
            // with an empty queue.
            if (++g_frames == 2) {
                close_now(app);
                host_post_message(app->window, HOST_MSG_KEYDOWN, 'Z', 0);
            }
        };
        app->callbacks.on_exit = [](app_record *) { g_log.push_back("exit"); };
    });
    EXPECT_EQ(result, 0);
    // The close ends the loop after its own pass: the key queued behind it never runs.
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter", "key65", "key66", "key67", "frame", "frame",
                                               "exit", "shutdown"}));
    EXPECT_EQ(app_get(), nullptr);
}

// A minimised window still performs module switches but runs no frames; the loop waits
// for messages, which a timer thread supplies here.
void restore_later(uint32_t id, uintptr_t window) {
    // The size message packs the height in the high 16 bits and the width in the low ones: 480 and
    // 640 here.
    host_post_message(reinterpret_cast<host_window>(window), HOST_MSG_SIZE, HOST_SIZE_RESTORED,
                      (480 << 16) | 640);
    host_timer_kill(id);
}

void minimised_enter(app_record *app) {
    // Records the flag as it stands when enter runs, which proves the switch took place during the
    // minimised spell and not after the restore.
    g_log.push_back(app->minimised ? "b.enter(minimised)" : "b.enter");
}

void minimised_frame(app_record *app) {
    g_log.push_back("b.frame");
    close_now(app);
}

TEST(FrameLoop, MinimisedWindowSwitchesModulesButRunsNoFrame) {
    run([](app_record *app) {
        app->callbacks.on_init = [](app_record *) { return 1; };
        app->callbacks.on_frame = [](app_record *app) {
            g_log.push_back("a.frame");
            static const module_record b = {
                0, 0, minimised_enter, nullptr, minimised_frame, nullptr, nullptr};
            // The size message and the switch both wait until this frame returns. The timer must
            // be set here too: once minimised, no frame runs that could post the restore.
            host_post_message(app->window, HOST_MSG_SIZE, HOST_SIZE_MINIMIZED, 0);
            app_switch_module(&b, app);
            host_timer_set(100, restore_later, reinterpret_cast<uintptr_t>(app->window));
        };
    });
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"a.frame", "b.enter(minimised)", "b.frame", "shutdown"}));
}

TEST(FrameLoop, NullInitStillGetsWindowButNoEnter) {
    run([](app_record *app) {
        // on_init stays null in this scenario; on_enter is set only to show that it is not called.
        app->callbacks.on_enter = [](app_record *) { g_log.push_back("enter"); };
        app->callbacks.on_frame = [](app_record *app) {
            g_log.push_back(app->window ? "frame with window" : "frame without window");
            close_now(app);
        };
    });
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame with window", "shutdown"}));
}

TEST(FrameLoop, FailingInitOrBppMismatchNeverRunsTheLoop) {
    int result = run([](app_record *app) {
        app->callbacks.on_init = [](app_record *) { return 0; };
        app->callbacks.on_frame = [](app_record *) { g_log.push_back("frame"); };
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"shutdown"})) << "a failed init is cleaned up";

    run([](app_record *app) {
        // Unlike the failed init above, this failure comes before on_init and skips on_shutdown as
        // well, although test_entry installed one.
        app->bpp = 24;
        app->callbacks.on_init = [](app_record *) {
            g_log.push_back("init");
            return 1;
        };
    });
    EXPECT_TRUE(g_log.empty()) << "a windowed 24-bit request on a 16-bit desktop fails";
}

TEST(FrameLoop, FixedSeedRepeats) {
    auto seeded = [](app_record *app) {
        app->random_seed = 1234;
        app->callbacks.on_init = [](app_record *) {
            g_rand_first = host_rand();
            return 1;
        };
        app->callbacks.on_frame = close_now;
    };
    run(seeded);
    int first = g_rand_first;
    run(seeded);
    EXPECT_EQ(g_rand_first, first);
    // Seeding by hand gives the same first number, so the record's seed is used unchanged and is
    // in place before on_init draws.
    host_srand(1234);
    EXPECT_EQ(host_rand(), first);
}

} // namespace
