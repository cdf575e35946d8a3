// hmdata fx over a sample data set: the registry's modules listed one a line, and the
// fire's trace on the battle scene agreeing with its frames (each target struck at the
// spawner's first frame, the last flames gone after frame 17), the battle's own hit mark
// traced too, and a module that is not listed refused.
#include <gtest/gtest.h>

#include <string>

#include "support/hmdata_fx_fixture.h"

namespace {

using HmdataFx = hmdata_fx_fixture;

TEST_F(HmdataFx, ListsTheModulesAndTracesThemOnTheBattleScene) {
    std::string out;
    ASSERT_EQ(run("list", &out), 0);
    EXPECT_NE(out.find("MAGIC/FIRE entries start_fx_fire rows ITEM 53, MAGIC 27 preload 1 built\n"),
              std::string::npos)
        << out;
    // Three flames a target, each drawn 14 frames.
    EXPECT_EQ(trace("MAGIC/FIRE --targets 70 --actor 0 --frames 20"),
              "frame 0 sound 9\nframe 0 hit 4\nframe 0 hit 5\nframe 0 hit 6\nframe 17 end\n"
              "hits 3 sounds 1 end 17 draws 126\n");
    EXPECT_EQ(trace("MAGIC/FIRE:1 --targets 10 --actor 0 --frames 20 --seed 7"),
              "frame 0 sound 9\nframe 0 hit 4\nframe 17 end\nhits 1 sounds 1 end 17 draws 42\n");
    const std::string mark = trace("EFFECT/HITMARK --targets 10 --actor 0 --frames 12");
    EXPECT_NE(mark.find(" end "), std::string::npos);
    EXPECT_EQ(mark.find("draws 0\n"), std::string::npos) << "the hit mark draws: " << mark;
    EXPECT_NE(run("trace MAGIC/NOSUCH --root '" + dir + "/sample' 2>&1", &out), 0);
    EXPECT_NE(out.find("no such module"), std::string::npos);
}

} // namespace
