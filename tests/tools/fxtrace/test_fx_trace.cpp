// The effect tracer over a module of the test's own: its entry runs on the battle scene
// as the game wires it, before frame 0's pools, and the trace names each sound, each hit
// by the frame of the pools' run that made it, and the frame after which no task is left.
#include <gtest/gtest.h>

#include <string>

#include "battle/fx/event_ring.h"
#include "effects/frame/fx_frame.h"
#include "fx_trace.h"
#include "sample.h"
#include "support/test_folder.h"

namespace {

constexpr int32_t TOY_SOUND = 7;

struct toy_data {
    uint16_t mask;
};

// Strikes every target at its run 2 and ends after run 4; a second, quiet hit for the
// lowest target at run 3.
void toy_task(int32_t) {
    task_slot &s = fx_running_slot();
    const toy_data &d = slot_data<toy_data>(s);
    if (s.word1 == 2) {
        for (int16_t i = 0; i < 10; i++)
            if (d.mask >> i & 1) queue_hit_event(i);
    }
    if (s.word1 == 3)
        push_effect_event(FX_EVENT_HIT_QUIET)->word[0] = int16_t(fx_first_target(d.mask));
    if (++s.word1 >= 5) fx_end(s);
}

int32_t start_toy(uint16_t targets, int32_t) {
    if (!fx_has_targets(targets)) return 0;
    fx_opening_sound(targets, TOY_SOUND);
    if (toy_data *d = fx_add<toy_data>(toy_task)) d->mask = targets;
    return 0;
}

std::string joined(const fx_trace_result &r) {
    std::string s;
    for (const std::string &line : r.lines)
        s += line + "\n";
    return s;
}

TEST(FxTrace, AToyModuleIsTracedFrameByFrame) {
    const std::string root = test_file("sample");
    std::string error;
    ASSERT_TRUE(sample_write_tree(root, &error)) << error;
    fx_trace_request request;
    request.root = root;
    request.frames = 8;
    const std::string quiet = " code " + std::to_string(int32_t(FX_EVENT_HIT_QUIET));
    for (auto [targets, want] :
         {std::pair<uint16_t, std::string>{0x10, "frame 0 sound 7\nframe 2 hit 4\nframe 3 hit 4" +
                                                     quiet +
                                                     "\nframe 4 end\nhits 2 sounds 1 end "
                                                     "4 draws 0\n"},
          {0x0C1, "frame 0 sound 7\nframe 2 hit 0\nframe 2 hit 6\nframe 2 hit 7\nframe 3 hit 0" +
                      quiet + "\nframe 4 end\nhits 4 sounds 1 end 4 draws 0\n"},
          // No target: the entry starts nothing, so the run ends at its first frame.
          {0, "frame 0 end\nhits 0 sounds 0 end 0 draws 0\n"}}) {
        SCOPED_TRACE(targets);
        request.targets = targets;
        fx_trace_result result;
        ASSERT_EQ(fx_trace_run(start_toy, request, &result, &error), 1) << error;
        EXPECT_EQ(joined(result), want);
    }
    // Asked to stop at the end, the run draws no frame past it: frame 6's picture is
    // not taken.
    request.targets = 0x10;
    request.pictures = {3, 6};
    request.until_end = true;
    fx_trace_result early;
    ASSERT_EQ(fx_trace_run(start_toy, request, &early, &error), 1) << error;
    EXPECT_EQ(early.end, 4);
    EXPECT_EQ(early.lines.back(), "hits 2 sounds 1 end 4 draws 0");
    ASSERT_EQ(early.pictures.size(), 1u);
    EXPECT_EQ(early.pictures[0].frame, 3);
    request.pictures = {};
    fx_trace_result none;
    EXPECT_EQ(fx_trace_run(nullptr, request, &none, &error), 0);
}

} // namespace
