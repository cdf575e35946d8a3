// The contact sheet judged a module at a time: one sheet run over the built modules of
// the spells, items and limit breaks, each of whose four frames must light pixels of the
// battle stage that the bare stage leaves as they are. A failure names the module and the
// frame that stays empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/hmdata_fx_fixture.h"

namespace {

// A module on the sheet (FOLDER[:ENTRY], or an entry's name for a module without a
// folder) and the sheet's frames (1-4) it is judged at: all four unless it draws nothing
// at the others on purpose. One row a module; a module that lands adds its row.
struct sheet_row {
    const char *module;
    const char *judged = "1234";
};

const sheet_row ROWS[] = {
    // The sparkles, thunders, bursts and columns.
    {"start_fx_sparkle_item0"},
    {"start_fx_fall_item14", "234"}, // its sparkles fade in from black over five frames
    {"MAGIC/FULL"},
    {"MAGIC/THUNDER"},
    {"MAGIC/KESTRAVO"},
    {"MAGIC/THUNDER3"},
    {"MAGIC/THUNDER4"},
    {"magic/durma"},
    {"MAGIC/DURLA"},
    // The all-target burst, missiles and beams.
    {"magic/durma3"},
    {"blue/vesto"},
    {"blue/reazer", "234"}, // the first beams leave at its main task's frame 1
    // The translucent-mesh spells, the comet, the streaks and the break.
    {"MAGIC/GRAV1"},
    {"MAGIC/GRAV2"},
    {"MAGIC/GRAV3_1"},
    {"MAGIC/GRAV5"},
    {"MAGIC/COMET"},
    {"MAGIC/REZIST"},
    {"MAGIC/MIRT"},
    {"BLUE/HOWIN"},
    {"MAGIC/BREAK", "234"}, // its wind lies flat on the ground at first
    // The limit breaks: most wind up (the member's own motion) before anything is drawn.
    {"LIMIT/QUELD", "4"},      // 30 frames of wind-up
    {"limit2/sulvinor", "34"}, // its sparkle at 31 lies behind the eye on this stage
    {"limit2/ostra_r"},
    {"LIMIT/KANDRE", "4"}, // the band at 10 and 19 follows a blade the stage does not swing
    {"LIMIT/SORVICK", "234"},
    {"LIMIT/VAUNT", "3"}, // so does its trail at 59
    {"limit2/dise", "234"},
    {"LIMIT/T_LANCE", "234"},
    {"LIMIT/TEMLOR", "234"},
    {"LIMIT/WOLP", "124"}, // between the volley and the finish
    {"LIMIT/NERVUS"},
    {"LIMIT/BOLTEM", "4"}, // the bolt comes down at frame 55
    {"LIMIT/S_GUARD"},
    {"LIMIT/PIRSK", "34"},
    // The later modules, judged at the frames they light on the sample's stage: at the others
    // they draw nothing yet, or their forms are still too small to see.
    {"MAGIC/FIRE"},
    {"MAGIC/KLOMED", "234"}, // its seed swells from nothing
    {"MAGIC/KLOMER2"},
    {"magic/klomet"},
    {"magic/wessoth", "234"},
    {"MAGIC/KROA", "234"},
    {"blue/morlask"},
    {"MAGIC/TAMBRIX"},
    {"magic/ormly", "34"},
    {"magic/deth"},
    {"blue/tolmirak"},
    {"blue/barno"},
    {"blue/hanmmer", "234"}, // the hammer swells from nothing
    {"blue/dragonn"},
    {"BLUE/PELKAS"},
    {"blue/kusai", "234"},
    {"blue/aqua"},
    {"blue/magikal"},
    {"blue/kaeru", "234"},
    {"blue/hatena", "234"},
    {"blue/harlumb"},
    {"blue/tavrel"},
    {"magic/quenlar"},
    {"MAGIC/STOP", "234"}, // the face swells from nothing
    {"magic/heist"},
    {"magic/mestrol", "234"}, // swells from nothing
    {"MAGIC/KARLU"},
    {"BLUE/KAENN"},
    {"MAGIC/FREEZE"},
    {"MAGIC/BIO"},
    {"MAGIC/BIO2"},
    {"MAGIC/BIO3"},
    {"MAGIC/BIO4"},
    {"MAGIC/GURNEL"},
    {"MAGIC/BARIA"},
    {"MAGIC/TOSKEL", "234"}, // the first shell swells from a fifteenth of its size
    {"MAGIC/RIFREK"},
    {"MAGIC/TORNADO"},
    {"MAGIC/FALIM", "234"},
    {"MAGIC/SLOU", "234"},
    {"MAGIC/HITMARK"},
    {"LIMIT/ORLEK"},
    {"LIMIT/BRANDUL"},
    {"LIMIT/EVA"},
    {"LIMIT/VELSHOT", "34"},
    {"LIMIT/TESKADE", "4"},
    {"LIMIT/ORSK", "34"},
    {"LIMIT/DURBLOW", "23"},
    {"LIMIT/R_VANT", "4"},
    {"SUMMON/GRELDON3", "234"}, // its first picture, the flash, comes at frame 5
};

// Fewer lit pixels than a small sprite covers is an empty frame.
constexpr int LEAST_LIT = 20;

class FxSheet : public hmdata_fx_fixture {};

// "module M frames 1,5,9,13 lit 103,238,372,405 draws 1,3,3,3": the four lit counts.
bool lit_of(const std::string &out, const std::string &module, std::vector<int> *lit,
            std::string *frames) {
    const std::string head = "module " + module + " frames ";
    const size_t at = out.find(head);
    if (at == std::string::npos) return false;
    std::istringstream line(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
    std::string word, counts;
    line >> *frames >> word >> counts;
    if (word != "lit") return false;
    lit->clear();
    std::istringstream in(counts);
    for (std::string n; std::getline(in, n, ',');)
        lit->push_back(std::stoi(n));
    return lit->size() == 4;
}

TEST_F(FxSheet, EveryModuleLightsTheStageAtItsFourFrames) {
    std::string names;
    for (const sheet_row &r : ROWS)
        names += (names.empty() ? "" : ",") + std::string(r.module);
    std::string out;
    ASSERT_EQ(
        run("sheet --folders " + names + " --out sheet.png --root '" + dir + "/sample'", &out), 0)
        << out;
    EXPECT_NE(out.find("sheet sheet.png modules " + std::to_string(std::size(ROWS)) + "\n"),
              std::string::npos)
        << out;
    for (const sheet_row &r : ROWS) {
        std::vector<int> lit;
        std::string frames;
        ASSERT_TRUE(lit_of(out, r.module, &lit, &frames)) << r.module << " has no line:\n" << out;
        for (const char *k = r.judged; *k; k++) {
            const int n = *k - '1';
            EXPECT_GE(lit[size_t(n)], LEAST_LIT) << r.module << ": sheet frame " << n + 1
                                                 << " (of frames " << frames << ") is empty";
        }
    }
}

// A module the registry lacks and an empty name are refused by name; the
// option is the sheet's alone.
TEST_F(FxSheet, NamedModulesMustBeBuilt) {
    const std::string root = " --out sheet.png --root '" + dir + "/sample' 2>&1";
    std::string out;
    EXPECT_NE(run("sheet --folders MAGIC/FIRE,MAGIC/NOSUCH" + root, &out), 0);
    EXPECT_NE(out.find("MAGIC/NOSUCH: no such module"), std::string::npos) << out;
    EXPECT_NE(run("sheet --folders MAGIC/FIRE,,MAGIC/FULL" + root, &out), 0);
    EXPECT_NE(out.find("--folders"), std::string::npos) << out;
    EXPECT_NE(run("trace MAGIC/FIRE --folders MAGIC/FIRE" + root, &out), 0);
    EXPECT_NE(out.find("the sheet's"), std::string::npos) << out;
    ASSERT_EQ(run("sheet --folders MAGIC/FIRE:1" + root, &out), 0) << out;
    EXPECT_NE(out.find("module MAGIC/FIRE:1 frames 1,5,9,13 lit "), std::string::npos) << out;
}

} // namespace
