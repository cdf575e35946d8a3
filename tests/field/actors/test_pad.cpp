// The field's pad word: held buttons latch while held, the marker toggle and the two
// lowest bits only on the frame they are pressed, bits the field does not read never.
#include <gtest/gtest.h>

#include "field/field.h"
#include "field/field_pad.h"
#include "graphics/directx.h"
#include "host/host_input.h"
#include "input/pad.h"

namespace {

class FieldPad : public testing::Test {
  protected:
    void SetUp() override {
        host_input_feed_focus(0);
        host_input_feed_focus(1);
        app.width = 640;
        app.height = 480;
        pad_init(&app);
        app_set(&app);
        // Keys 1-5 (host scan codes 30-34) in a table of their own for the bits under test.
        for (auto [mask, key] : BINDINGS)
            pad_bind(2, mask, key - 28); // the keys 1-5 in the binding tables' codes
        field_request = {};
        field_latched_buttons = 0;
    }
    void TearDown() override {
        for (auto [mask, key] : BINDINGS)
            host_input_feed_key(int(key), 0);
        pad_shutdown();
        app_set(nullptr);
    }
    uint16_t frame() {
        uint16_t word = decode_field_pad();
        field_end_frame_reset();
        return word;
    }
    static constexpr std::pair<uint32_t, uint32_t> BINDINGS[] = {
        {0x0100, 30}, {0x0200, 31}, {0x0020, 32}, {0x0001, 33}, {0x10000, 34}};
    app_record app{};
};

TEST_F(FieldPad, PressedOnlyBitsLatchOnceAndUnreadBitsNever) {
    for (auto [mask, key] : BINDINGS)
        host_input_feed_key(int(key), 1);
    // Held: the action bit; newly pressed: the marker toggle and bit 0; bits 9 and 16 are
    // not the field's.
    EXPECT_EQ(frame(), 0x0121);
    EXPECT_EQ(field_request.pad_window[PAD_PRESSED], 0x0121u);
    EXPECT_EQ(frame(), 0x0020);
    for (const uint32_t *masks : {field_request.pad_field, field_request.pad_window}) {
        EXPECT_EQ(masks[PAD_HELD], 0x0020u);
        EXPECT_EQ(masks[PAD_PREVIOUS], 0x0121u);
        EXPECT_EQ(masks[PAD_PRESSED], 0u);
        EXPECT_EQ(masks[PAD_RELEASED], 0x0101u);
    }
    host_input_feed_key(30, 0);
    frame();
    host_input_feed_key(30, 1);
    EXPECT_EQ(frame(), 0x0120);
}

} // namespace
