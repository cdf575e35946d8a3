// Whole presented frames of the sample on the Direct3D back end, headless on Mesa's
// software OpenGL, held to the checksums they had when they were first taken: a field
// frame, the main menu over the field and the villager's message window. Any change to
// how the OpenGL device samples, blends or presents shows here as a changed checksum.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

// FNV-1a over the frame's RGB bytes.
uint64_t checksum(const snapshot &s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : s.rgb) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

class FrameChecksums : public SampleRun {
  protected:
    void SetUp() override {
        SampleRun::SetUp();
        use_direct3d();
    }
};

TEST_F(FrameChecksums, FieldMenuAndMessageWindowFramesHoldTheirChecksums) {
    struct frame_case {
        const char *name;
        std::string input;
        int frame;
        uint64_t expected;
    };
    const int menu_open = 10;
    recorded_input talk;
    talk.hold(KEY_RIGHT, 5, 30).press(KEY_CONFIRM, 40);
    const frame_case cases[] = {
        {"field", recorded_input().hold(KEY_RIGHT, 5, 30).lines(), 36, 0xa973ea77fca2f29bull},
        {"menu", recorded_input().press(KEY_MENU, menu_open).lines(), menu_open + MENU_OPEN_FRAMES,
         0xfbd021697d1d4b58ull},
        // The first page typed and waiting for confirm.
        {"message window", talk.finish(200), 105, 0x8abff8b91c2ed0b3ull},
    };
    for (const frame_case &c : cases) {
        snapshot s = frame_of(c.input, c.frame);
        ASSERT_FALSE(s.rgb.empty()) << c.name;
        EXPECT_EQ(checksum(s), c.expected) << c.name << " 0x" << std::hex << checksum(s);
    }
}

} // namespace
