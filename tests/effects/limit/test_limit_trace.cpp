// The limit modules traced by hmdata on the sample's battle scene: listed as built, and
// their hits, sounds and end for one target and for all six enemies.
#include <gtest/gtest.h>

#include <string>

#include "support/hmdata_fx_fixture.h"

namespace {

class LimitTrace : public hmdata_fx_fixture {
  protected:
    // The trace without its count of draws (the sample's shapes set that).
    std::string events(const std::string &args) {
        // Actor 0 acts in every trace. The text is cut at the last " draws" and the newline lost
        // with the tail is put back, so a summary ends as in "end 37" and a newline. A trace
        // without that word comes back whole, and a mismatch then shows all of it.
        std::string t = trace(args + " --actor 0");
        const size_t draws = t.rfind(" draws");
        return draws == std::string::npos ? t : t.substr(0, draws) + "\n";
    }
};

TEST_F(LimitTrace, EachModuleIsBuiltAndTracesItsTimeline) {
    std::string list;
    // A failed listing stops the test here, since the searches below would only repeat the
    // failure.
    ASSERT_EQ(run("list", &list), 0);
    // The newline added to each entry pins the end of its line, so extra text after "built" fails
    // the match.
    for (const char *built :
         {"LIMIT/KANDRE entries start_fx_kandre rows LIMIT 0 preload 227 built",
          "LIMIT/SORVICK entries start_fx_sorvick rows LIMIT 1 preload 228 built",
          "LIMIT/VAUNT entries start_fx_vaunt rows LIMIT 3 preload 229 built",
          "LIMIT/QUELD entries start_fx_queld,start_fx_queld_2 rows LIMIT 2, "
          "LIMIT 79 preload 224 built"})
        EXPECT_NE(list.find(std::string(built) + "\n"), std::string::npos) << built;
    struct row {
        const char *args, *want;
    };
    // Targets are hexadecimal masks: 10 is actor 4, 70 is actors 4 to 6 and 3f0 is actors 4 to 9.
    // Each frame count runs past the expected end, so the end line is part of the trace. KANDRE
    // sounds once per target, VAUNT keeps its two sounds for six targets, and QUELD's first entry
    // strikes actor 4 alone under either mask.
    const row rows[] = {
        {"LIMIT/KANDRE --targets 10 --frames 45",
         "frame 26 sound 27\nframe 26 hit 4\nframe 37 end\nhits 1 sounds 1 end 37\n"},
        {"LIMIT/KANDRE --targets 3f0 --frames 45",
         "frame 26 sound 27\nframe 26 sound 27\nframe 26 sound 27\nframe 26 sound 27\n"
         "frame 26 sound 27\nframe 26 sound 27\nframe 26 hit 4\nframe 26 hit 5\nframe 26 hit 6\n"
         "frame 26 hit 7\nframe 26 hit 8\nframe 26 hit 9\nframe 37 end\nhits 6 sounds 6 end 37\n"},
        {"LIMIT/SORVICK --targets 10 --frames 50",
         "frame 9 sound 18\nframe 19 sound 18\nframe 30 sound 27\nframe 37 sound 33\n"
         "frame 37 hit 4\nframe 46 end\nhits 1 sounds 4 end 46\n"},
        {"LIMIT/VAUNT --targets 10 --frames 85",
         "frame 37 sound 18\nframe 59 sound 27\nframe 79 hit 4\nframe 79 end\n"
         "hits 1 sounds 2 end 79\n"},
        {"LIMIT/VAUNT --targets 3f0 --frames 85",
         "frame 37 sound 18\nframe 59 sound 27\nframe 79 hit 4\nframe 79 hit 5\nframe 79 hit 6\n"
         "frame 79 hit 7\nframe 79 hit 8\nframe 79 hit 9\nframe 79 end\nhits 6 sounds 2 end 79\n"},
        {"LIMIT/QUELD --targets 10 --frames 60",
         "frame 29 sound 371\nframe 37 sound 27\nframe 37 hit 4\nframe 51 end\n"
         "hits 1 sounds 2 end 51\n"},
        {"LIMIT/QUELD --targets 3f0 --frames 60",
         "frame 29 sound 371\nframe 37 sound 27\nframe 37 hit 4\nframe 51 end\n"
         "hits 1 sounds 2 end 51\n"},
        {"LIMIT/QUELD:2 --targets 70 --frames 30",
         "frame 0 sound 419\nframe 9 hit 4\nframe 9 hit 5\nframe 9 hit 6\nframe 21 end\n"
         "hits 3 sounds 1 end 21\n"},
    };
    // The whole text is compared, so the order of events within a frame counts too: sounds, then
    // hits by rising actor, then the end.
    for (const row &c : rows)
        EXPECT_EQ(events(c.args), c.want) << c.args;
}

} // namespace
