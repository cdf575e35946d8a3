// The field frame's last step: the open message windows drawn over the frame (even a
// hidden scene) at the message y offset of the field's display, the last window flushed,
// and the field viewport, the opaque pass and unfiltered textures set again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/field.h"
#include "field/field_draw.h"
#include "field/field_module.h"
#include "menu/msgdraw/msgdraw_fixture.h"

using namespace msgdraw_test;

namespace {

int record_begin(int, app_record *) {
    menu_test::driver_events().push_back("begin");
    return 1;
}
void record_end(app_record *) {
    menu_test::driver_events().push_back("end");
}
void record_viewport(int x, int y, int w, int h, app_record *) {
    menu_test::driver_events().push_back("viewport " + std::to_string(x) + " " + std::to_string(y) +
                                         " " + std::to_string(w) + " " + std::to_string(h));
}

template <class base> class field_step : public windows_on<base> {
  protected:
    void SetUp() override {
        windows_on<base>::SetUp();
        if (this->HasFatalFailure()) return;
        this->table->begin_scene = record_begin;
        this->table->end_scene = record_end;
        this->table->set_viewport = record_viewport;
        field_draw_hooks = {};
        field_request.scene_hidden = 1;
        for (message_window &w : message_windows)
            w = message_window{};
    }
    void TearDown() override {
        open_window_count = 0;
        for (message_window &w : message_windows)
            w = message_window{};
        field_request.scene_hidden = 0;
        windows_on<base>::TearDown();
    }

    // Draws one field frame with window 1 open; the driver's events from the first submit.
    std::vector<std::string> frame_with_window(void) {
        this->show({1});
        message_windows[1] = this->window;
        open_window_count = 1;
        this->next_frame();
        submissions().clear();
        menu_test::driver_events().clear();
        field_draw_frame(this->app);
        return menu_test::driver_events();
    }
};

class FieldStep : public field_step<menu_test::menu_fixture> {};

class FieldStepLo : public field_step<menu_test::menu_fixture> {
  protected:
    FieldStepLo() {
        resolution = 0;
        display_mode = 1;
    }
};

std::vector<std::string> tail(const std::vector<std::string> &events, size_t n) {
    return {events.end() - std::ptrdiff_t(std::min(n, events.size())), events.end()};
}

TEST_F(FieldStep, OpenWindowsAreDrawnLastAndTheFieldViewportComesBack) {
    set_field_display_mode(0, 2);
    const std::vector<std::string> events = frame_with_window();
    // The window at the 640x448 display's offset of 16, flushed under its own clip.
    bool text = false;
    for (const submission &s : submissions()) {
        EXPECT_EQ(s.clip, (viewport{16, 314, 608, 148}));
        text = text || s.batch == "font_page_a";
    }
    EXPECT_TRUE(text);
    EXPECT_EQ(tail(events, 4),
              (std::vector<std::string>{"viewport 0 16 640 448", "pass 0", "filter off", "end"}));
    EXPECT_EQ(message_windows[1].text_length, 1);
}

TEST_F(FieldStep, NoOpenWindowDrawsNothing) {
    set_field_display_mode(0, 2);
    show({1});
    message_windows[1] = window;
    open_window_count = 0;
    next_frame();
    submissions().clear();
    menu_test::driver_events().clear();
    field_draw_frame(app);
    EXPECT_TRUE(submissions().empty());
    EXPECT_EQ(menu_test::driver_events(), (std::vector<std::string>{"begin", "end"}));
}

TEST_F(FieldStepLo, CentredDisplayUsesItsOwnOffset) {
    // The field viewport at (160, 128) over a screen offset of (160, 120): offset 8.
    set_field_display_mode(0, 1);
    const std::vector<std::string> events = frame_with_window();
    ASSERT_FALSE(submissions().empty());
    for (const submission &s : submissions())
        EXPECT_EQ(s.clip, (viewport{168, 277, 304, 74}));
    EXPECT_EQ(tail(events, 4), (std::vector<std::string>{"viewport 160 128 320 224", "pass 0",
                                                         "filter off", "end"}));
}

} // namespace
