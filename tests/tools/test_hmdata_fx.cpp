// hmdata fx over a sample data set: the registry's modules listed one a line, and the
// fire's trace on the battle scene agreeing with its frames (each target struck at the
// spawner's first frame, the last flames gone after frame 17), the battle's own hit mark
// traced too, and a module that is not listed refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "support/hmdata_fixture.h"

namespace {

class HmdataFx : public hmdata_fixture {
  protected:
    HmdataFx() : hmdata_fixture("fx ") {}
    void SetUp() override {
        hmdata_fixture::SetUp();
        if (IsSkipped()) return;
        const std::string mk = std::string(HM_BUILD_DIR) + "/tools/mksample";
        ASSERT_EQ(system(("'" + mk + "' '" + dir + "/sample' > /dev/null 2>&1").c_str()), 0);
    }
    // The trace's own lines (the run's output also carries the engine's debug lines).
    std::string trace(const std::string &args) {
        std::string out, kept;
        EXPECT_EQ(run("trace " + args + " --root '" + dir + "/sample'", &out), 0);
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("frame ", 0) == 0 || line.rfind("hits ", 0) == 0) kept += line + "\n";
        return kept;
    }
};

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

// The spells and item uses of the sample's battles, traced on the battle scene for one
// target and for three: their hits and sounds by frame, the frame they end, and drawing.
TEST_F(HmdataFx, TheSpellAndItemModulesStrikeAndEndOnTheirFrames) {
    struct {
        const char *spec;
        const char *one, *three; // the trace's event lines, its last line without the draws
    } cases[] = {
        {"start_fx_sparkle_item0", "0 sound 6|29 hit 4|37 end|1 1 37",
         "0 sound 6|29 hit 4|29 hit 5|29 hit 6|37 end|3 1 37"},
        {"start_fx_sparkle_item8", "0 sound 92|15 hit 4|23 end|1 1 23",
         "0 sound 92|15 hit 4|15 hit 5|15 hit 6|23 end|3 1 23"},
        {"start_fx_fall_item14", "0 sound 286|30 hit 4|49 end|1 1 49",
         "0 sound 286|30 hit 4|30 hit 5|30 hit 6|49 end|3 1 49"},
        {"MAGIC/THUNDER", "0 sound 11|0 hit 4|22 end|1 1 22",
         "0 sound 11|0 hit 4|2 sound 11|2 hit 5|4 sound 11|4 hit 6|26 end|3 3 26"},
        {"MAGIC/KESTRAVO", "0 sound 12|1 hit 4|27 end|1 1 27",
         "0 sound 12|1 hit 4|3 hit 5|5 hit 6|31 end|3 1 31"},
        {"MAGIC/THUNDER3", "0 sound 70|8 hit 4|40 end|1 1 40",
         "0 sound 70|8 hit 4|8 hit 5|8 hit 6|41 end|3 1 41"},
        {"MAGIC/THUNDER4", "0 sound 86|40 hit 4|71 end|1 1 71",
         "0 sound 86|40 hit 4|40 hit 5|40 hit 6|71 end|3 1 71"},
        {"magic/durma", "0 sound 142|29 hit 4|47 end|1 1 47",
         "0 sound 142|29 hit 4|29 hit 5|29 hit 6|47 end|3 1 47"},
        {"MAGIC/DURLA", "0 sound 10|0 hit 4|24 end|1 1 24",
         "0 sound 10|0 hit 4|0 hit 5|0 hit 6|24 end|3 1 24"},
        {"MAGIC/FULL", "0 sound 510|35 hit 4|80 end|1 1 80",
         "0 sound 510|35 hit 4|35 hit 5|35 hit 6|80 end|3 1 80"},
    };
    std::string list;
    ASSERT_EQ(run("list", &list), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spec);
        // Listed as built (a module without a folder by its entries).
        const bool folderless = c.spec[0] == 's';
        const size_t at = list.find(folderless ? "? entries " : std::string(c.spec) + " entries ");
        ASSERT_NE(at, std::string::npos);
        const std::string row = list.substr(at, list.find('\n', at) - at);
        EXPECT_NE(row.find(c.spec), std::string::npos);
        EXPECT_EQ(row.substr(row.size() - 6), " built");
        for (const char *mask : {"10", "70"}) {
            const std::string lines =
                trace(std::string(c.spec) + " --targets " + mask + " --actor 0 --frames 100");
            // "frame 0 sound 6\n...hits 1 sounds 1 end 37 draws 540\n" -> "0 sound 6|...|1 1 37"
            std::string got, drawn;
            std::istringstream in(lines);
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("hits ", 0) == 0) {
                    int h = 0, s = 0, e = 0, d = 0;
                    sscanf(line.c_str(), "hits %d sounds %d end %d draws %d", &h, &s, &e, &d);
                    got += std::to_string(h) + " " + std::to_string(s) + " " + std::to_string(e);
                    EXPECT_GT(d, 0) << "it draws on the sample";
                } else {
                    got += line.substr(6) + "|";
                }
            }
            EXPECT_EQ(got, std::string(mask) == "10" ? c.one : c.three);
        }
    }
}

} // namespace
