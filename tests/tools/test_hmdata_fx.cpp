// hmdata fx over a sample data set: the registry's modules listed one a line, and the
// fire's trace on the battle scene agreeing with its frames (each target struck at the
// spawner's first frame, three flames of 14 frames a target, the last gone after frame
// 17), the battle's own hit mark traced too, and a module that is not listed refused;
// pictures of the fire's frames showing its flames' colours, and the contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "support/hmdata_fx_fixture.h"

namespace {

// A PNG as the tools write it (8-bit RGB, rows unfiltered); width 0 when it is not one.
struct picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t *at(int x, int y) const {
        return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    }
};

picture read_png(const std::string &bytes) {
    picture p;
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
    };
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return p;
    std::string packed;
    int width = 0, height = 0;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const size_t n = be32(at);
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IHDR") {
            width = int(be32(at + 8));
            height = int(be32(at + 12));
            if (bytes[at + 16] != 8 || bytes[at + 17] != 2) return p;
        }
        if (type == "IDAT") packed += bytes.substr(at + 8, n);
        at += 12 + n;
    }
    std::vector<uint8_t> raw((size_t(width) * 3 + 1) * size_t(height));
    uLongf size = uLongf(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef *>(packed.data()),
                   uLong(packed.size())) != Z_OK ||
        size != raw.size())
        return p;
    for (int y = 0; y < height; y++) {
        const uint8_t *row = &raw[size_t(y) * (size_t(width) * 3 + 1)];
        if (row[0] != 0) return p;
        p.rgb.insert(p.rgb.end(), row + 1, row + 1 + size_t(width) * 3);
    }
    p.width = width;
    p.height = height;
    return p;
}

// The hue the sample builder gives a module's folder (its textures' palettes run from
// it), and a pixel's own hue, 0-359; -1 for a pixel too grey to have one.
int folder_hue(const std::string &folder) {
    uint32_t h = 2166136261u;
    for (char c : folder)
        h = (h ^ uint8_t(std::tolower(static_cast<unsigned char>(c)))) * 16777619u;
    return int(h % 360);
}

int pixel_hue(const uint8_t *c) {
    const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
    if (hi - lo < 64) return -1;
    const double d = hi - lo;
    double h = hi == c[0]   ? (c[1] - c[2]) / d
               : hi == c[1] ? 2 + (c[2] - c[0]) / d
                            : 4 + (c[0] - c[1]) / d;
    return (int(h * 60) + 360) % 360;
}

// The pixels of a 640 x 480 picture near a module's hue (its palettes run from the hue up by
// at most 29 + 40 a row) where the picture without the module shows none.
int pixels_taking_hue(const picture &shown, const picture &plain, int hue) {
    auto near_hue = [&](const uint8_t *c) {
        const int h = pixel_hue(c);
        return h >= 0 && ((h - hue + 360) % 360) < 80;
    };
    int n = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            n += near_hue(shown.at(x, y)) && !near_hue(plain.at(x, y));
    return n;
}

class HmdataFx : public hmdata_fx_fixture {};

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

// The flames over the struck enemy in the fire's frames, in the colours of the fire's
// palettes, at pixels where the same frames without a target (the entry returns at
// once) show none.
TEST_F(HmdataFx, SnapshotsShowTheFlamesInTheFiresColours) {
    const std::string root = " --root '" + dir + "/sample'";
    std::string out;
    ASSERT_EQ(
        run("snapshot MAGIC/FIRE --targets 10 --actor 0 --frames 2,6 --out fire" + root, &out), 0)
        << out;
    EXPECT_NE(out.find("picture 6 fire/MAGIC-FIRE-1-f6.png\n"), std::string::npos) << out;
    ASSERT_EQ(
        run("snapshot MAGIC/FIRE --targets 0 --actor 0 --frames 2,6 --out plain" + root, &out), 0)
        << out;
    const int hue = folder_hue("MAGIC/FIRE");
    for (int frame : {2, 6}) {
        const std::string name = "/MAGIC-FIRE-1-f" + std::to_string(frame) + ".png";
        const picture fire = read_png(get("fire" + name)), plain = read_png(get("plain" + name));
        ASSERT_EQ(fire.width, 640) << frame;
        ASSERT_EQ(plain.width, 640) << frame;
        EXPECT_GT(pixels_taking_hue(fire, plain, hue), 10) << "frame " << frame;
    }
    EXPECT_NE(run("snapshot MAGIC/FIRE --frames 2 " + root + " 2>&1", &out), 0);
    EXPECT_NE(out.find("--out"), std::string::npos) << out;
}

// The limit breaks that only their preload rows reach, drawn on the sample's stage: the
// whirlwind's funnel and puffs and the block's smoke trails in their folders' colours at
// pixels that the same frames without a target leave without them.
TEST_F(HmdataFx, SnapshotsShowTheWhirlwindAndTheFlyersInTheirColours) {
    const std::string root = " --root '" + dir + "/sample'";
    struct {
        const char *folder, *file;
        std::vector<int> frames;
    } cases[] = {
        {"limit2/night", "limit2-night", {30, 55}},
        {"limit2/gorath", "limit2-gorath", {100, 120}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        std::string frames, out;
        for (int f : c.frames)
            frames += (frames.empty() ? "" : ",") + std::to_string(f);
        for (const char *mask : {"10", "0"})
            ASSERT_EQ(run(std::string("snapshot ") + c.folder + " --targets " + mask +
                              " --actor 0 --frames " + frames + " --out m" + mask + root,
                          &out),
                      0)
                << out;
        const int hue = folder_hue(c.folder);
        for (int f : c.frames) {
            const std::string name =
                std::string("/") + c.file + "-1-f" + std::to_string(f) + ".png";
            const picture shown = read_png(get("m10" + name)), plain = read_png(get("m0" + name));
            ASSERT_EQ(shown.width, 640) << f;
            ASSERT_EQ(plain.width, 640) << f;
            EXPECT_GT(pixels_taking_hue(shown, plain, hue), 100) << "frame " << f;
        }
    }
}

// The aura's rings are drawn behind what stands in front of them, as the game's depth
// buffer has it: at frame 4 they light the floor around the members, while the stage's
// wall beyond the floor and the members' bodies keep their frame-0 pixels (the first ring
// has no width yet at frame 0).
TEST_F(HmdataFx, TheAurasRingsAreHiddenBehindTheWallAndTheMembers) {
    std::string out;
    ASSERT_EQ(
        run("snapshot MAGIC/LIMIT --actor 0 --frames 0,4 --out aura --root '" + dir + "/sample'",
            &out),
        0)
        << out;
    const picture before = read_png(get("aura/MAGIC-LIMIT-1-f0.png"));
    const picture ring = read_png(get("aura/MAGIC-LIMIT-1-f4.png"));
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(ring.width, 640);
    auto changed = [&](int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
                if (!std::equal(before.at(x, y), before.at(x, y) + 3, ring.at(x, y))) n++;
        return n;
    };
    EXPECT_GT(changed(0, 120, 640, 200), 640 * 200 / 2) << "the rings light the floor";
    EXPECT_EQ(changed(0, 0, 640, 100), 0) << "the wall stands before the rings";
    // The blue-clad members' bodies, which stand inside the rings.
    int bodies = 0, hidden = 0;
    for (int y = 120; y < 332; y++)
        for (int x = 0; x < 640; x++) {
            const uint8_t *c = before.at(x, y);
            if (c[2] > 120 && c[2] > c[0] + 60) {
                bodies++;
                if (std::equal(c, c + 3, ring.at(x, y))) hidden++;
            }
        }
    EXPECT_GT(bodies, 300);
    EXPECT_GT(hidden, bodies * 9 / 10);
}

// The stage as the effects find it in battle: the members' weapons posed (the balls that
// grow at the acting member's weapon light pixels from the start), a screen the render
// layers grab (the mound of the captured floor rises green before the back wall), and the
// menu archive open (no battle window or font texture fails to load).
TEST_F(HmdataFx, TheStagePosesTheWeaponsAndGrabsItsScreen) {
    const std::string root = " --root '" + dir + "/sample'";
    std::string out;
    ASSERT_EQ(run("sheet --folders LIMIT/VELSHOT,LIMIT/ORSK --out balls.png" + root, &out), 0)
        << out;
    for (const std::string module : {"LIMIT/VELSHOT", "LIMIT/ORSK"}) {
        const size_t at = out.find("module " + module + " frames ");
        ASSERT_NE(at, std::string::npos) << out;
        std::istringstream words(out.substr(at, out.find('\n', at) - at));
        std::string word, frames, lit;
        words >> word >> word >> word >> frames >> word >> lit;
        EXPECT_GT(std::atoi(lit.c_str()), 500) << module << " before its blast, frames " << frames;
    }
    ASSERT_EQ(run("snapshot LIMIT2/BROLEK --frames 80 --out mound" + root + " 2>&1", &out), 0)
        << out;
    EXPECT_EQ(out.find("OFFSET ERROR"), std::string::npos) << out;
    const picture mound = read_png(get("mound/LIMIT2-BROLEK-1-f80.png"));
    ASSERT_EQ(mound.width, 640);
    int green = 0;
    for (int y = 20; y < 110; y++)
        for (int x = 160; x < 480; x++) {
            const uint8_t *c = mound.at(x, y);
            if (c[1] > c[0] + 8 && c[1] > c[2] + 8) green++;
        }
    EXPECT_GT(green, 3000) << "the captured floor over the back wall";
}

// A row a built module: the first row's four quarter-size frames are not blank (the
// battle's rows of each), and its name is written under them in the debug font's white.
// Every built module shows at least one frame that the bare stage does not: one that draws
// nothing on the stage (no weapon frame to start from, no screen to grab) fails.
TEST_F(HmdataFx, ContactSheetOfTheBuiltModules) {
    std::string list, out;
    ASSERT_EQ(run("list", &list), 0);
    int built = 0;
    std::istringstream listed(list);
    for (std::string line; std::getline(listed, line);)
        if (line.size() > 10 && line.compare(line.size() - 6, 6, " built") == 0 &&
            line.compare(line.size() - 10, 10, " not built") != 0)
            built++;
    ASSERT_EQ(run("sheet --out sheet.png --root '" + dir + "/sample'", &out), 0) << out;
    int modules = 0;
    const size_t at = out.find("sheet sheet.png modules ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(sscanf(out.c_str() + at, "sheet sheet.png modules %d", &modules), 1);
    EXPECT_EQ(modules, built) << out;
    // "module M frames 1,5,9,13 lit 103,238,372,405 draws 1,3,3,3"
    std::istringstream lines(out);
    int judged = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("module ", 0) != 0) continue;
        std::istringstream words(line);
        std::string word, name, frames, lit;
        words >> word >> name >> word >> frames >> word >> lit;
        int most = 0;
        std::istringstream counts(lit);
        for (std::string n; std::getline(counts, n, ',');)
            most = std::max(most, std::atoi(n.c_str()));
        // Fewer lit pixels than a small sprite covers is an empty frame.
        EXPECT_GE(most, 20) << name << ": none of frames " << frames << " shows the module";
        judged++;
    }
    EXPECT_EQ(judged, built);
    const picture sheet = read_png(get("sheet.png"));
    ASSERT_GT(sheet.width, 4 * 160);
    ASSERT_GE(sheet.height, 83 + 16);
    for (int k = 0; k < 4; k++) {
        int lit = 0;
        for (int y = 4; y < 87; y++)
            for (int x = 4 + k * 164; x < 164 + k * 164; x++)
                if (sheet.at(x, y)[0] | sheet.at(x, y)[1] | sheet.at(x, y)[2]) lit++;
        EXPECT_GT(lit, 160 * 70) << "frame " << k;
    }
    int ink = 0;
    for (int y = 87; y < sheet.height; y++)
        for (int x = 0; x < 10 * 8 + 4; x++)
            if (sheet.at(x, y)[0] > 200 && sheet.at(x, y)[1] > 200 && sheet.at(x, y)[2] > 200)
                ink++;
    EXPECT_GT(ink, 40) << "the first caption";
}

// The sweeping gun fire: the wall sound each frame up to the first crossing, then its own.
constexpr const char *HITMARK_SWEEP =
    "0 sound 487|1 sound 487|2 sound 487|3 sound 487|4 sound 487|5 sound 487|6 sound 487|"
    "7 sound 487|8 sound 487|9 sound 487|10 sound 487|11 sound 487|12 sound 487|13 sound 487|"
    "14 sound 487|15 sound 487|16 sound 551|68 end|0 17 68";

// The space summon: five three-sound chords, then the strike; its camera's script outlasts
// the strike by 19 frames.
constexpr const char *GRELDON3_ONE =
    "5 sound 674|5 sound 675|5 sound 676|240 sound 677|240 sound 678|240 sound 679|440 sound "
    "680|440 sound 681|440 sound 682|595 sound 683|595 sound 684|595 sound 685|665 sound 686|"
    "665 sound 687|665 sound 688|"
    "755 hit 4|774 end|1 15 774";
constexpr const char *GRELDON3_THREE =
    "5 sound 674|5 sound 675|5 sound 676|240 sound 677|240 sound 678|240 sound 679|440 sound "
    "680|440 sound 681|440 sound 682|595 sound 683|595 sound 684|595 sound 685|665 sound 686|"
    "665 sound 687|665 sound 688|"
    "755 hit 4|755 hit 5|755 hit 6|774 end|3 15 774";

// The spells, item uses and limit breaks of the sample's battles, traced on the battle
// scene for one target and for three: their hits and sounds by frame, the frame they end, and
// drawing.
// The table is long: its rows are traced in four shares, each a test of its own, so that
// they run side by side.
constexpr int TRACE_SHARES = 4;
class HmdataFxTraces : public HmdataFx, public testing::WithParamInterface<int> {};

TEST_P(HmdataFxTraces, TheSpellAndItemModulesStrikeAndEndOnTheirFrames) {
    struct {
        const char *spec;
        const char *one, *three; // the trace's event lines, its last line without the draws
        int frames = 160;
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
        {"MAGIC/KLOMED", "0 sound 24|0 hit 4|14 end|1 1 14",
         "0 sound 24|0 hit 4|4 hit 5|8 hit 6|22 end|3 1 22"},
        {"MAGIC/KLOMER2", "0 sound 29|25 hit 4|34 end|1 1 34",
         "0 sound 29|25 hit 4|25 hit 5|25 hit 6|34 end|3 1 34"},
        {"magic/klomet", "0 sound 121|41 hit 4|60 end|1 1 60",
         "0 sound 163|20 sound 121|54 hit 4|54 hit 5|54 hit 6|80 end|3 2 80"},
        {"magic/wessoth", "0 sound 308|28 sound 177|28 hit 4|36 end|1 2 36",
         "0 sound 308|28 sound 177|28 hit 4|29 sound 177|29 hit 5|30 sound 177|30 hit 6|38 "
         "end|3 4 38"},
        {"MAGIC/KROA", "0 sound 308|12 hit 4|41 end|1 1 41",
         "0 sound 308|12 hit 4|13 hit 5|14 hit 6|43 end|3 1 43"},
        {"blue/morlask", "0 sound 170|35 hit 4|54 end|1 1 54",
         "0 sound 170|2 sound 170|4 sound 170|35 hit 4|37 hit 5|39 hit 6|54 end|3 3 54"},
        {"MAGIC/TAMBRIX", "0 sound 148|0 sound 412|28 hit 4 code 10|106 end|1 2 106",
         "0 sound 148|0 sound 412|28 hit 4 code 10|36 hit 5 code 10|44 hit 6 code 10|106 end|3 2 "
         "106"},
        {"magic/ormly", "0 sound 382|40 hit 4|46 end|1 1 46",
         "0 sound 382|40 hit 4|40 hit 5|40 hit 6|46 end|3 1 46"},
        {"magic/deth", "0 sound 421|31 sound 420|54 sound 419|70 hit 4|107 end|1 3 107",
         "0 sound 421|31 sound 420|54 sound 419|70 sound 424|70 hit 4|70 hit 5|70 hit 6|107 "
         "end|3 4 107"},
        {"MAGIC/FULL", "0 sound 510|35 hit 4|80 end|1 1 80",
         "0 sound 510|35 hit 4|35 hit 5|35 hit 6|80 end|3 1 80"},
        {"SUMMON/VELUN",
         "5 sound 589|5 sound 590|5 sound 591|65 sound 592|65 sound 593|65 sound 594|135 hit "
         "4|150 end|1 6 150",
         "5 sound 589|5 sound 590|5 sound 591|65 sound 592|65 sound 593|65 sound 594|135 hit "
         "4|135 hit 5|135 hit 6|150 end|3 6 150",
         200},
        {"SUMMON/GRELDON2",
         "5 sound 648|5 sound 649|5 sound 650|170 sound 651|170 sound 652|170 sound 653|388 "
         "sound 654|388 sound 655|388 sound 656|520 sound 657|520 sound 658|520 sound 659|561 "
         "hit 4|579 end|1 12 579",
         "5 sound 648|5 sound 649|5 sound 650|170 sound 651|170 sound 652|170 sound 653|388 "
         "sound 654|388 sound 655|388 sound 656|520 sound 657|520 sound 658|520 sound 659|561 "
         "hit 4|561 hit 5|561 hit 6|579 end|3 12 579",
         600},
        {"SUMMON/VELUN2", "1 sound 507|1 sound 508|1 sound 509|91 hit 4|105 end|1 3 105",
         "1 sound 507|1 sound 508|1 sound 509|91 hit 4|91 hit 5|91 hit 6|105 end|3 3 105", 120},
        {"SUMMON/GRELDON",
         "10 sound 636|10 sound 637|10 sound 638|145 sound 639|145 sound 640|145 sound 641|255 "
         "sound 642|255 sound 643|255 sound 644|315 sound 645|315 sound 646|315 sound 647|330 hit "
         "4|364 end|1 12 364",
         "10 sound 636|10 sound 637|10 sound 638|145 sound 639|145 sound 640|145 sound 641|255 "
         "sound 642|255 sound 643|255 sound 644|315 sound 645|315 sound 646|315 sound 647|330 hit "
         "4|330 hit 5|330 hit 6|364 end|3 12 364",
         400},
        // One target only, the lowest, whatever the mask.
        {"SUMMON/morv1",
         "5 sound 595|5 sound 596|5 sound 597|130 sound 598|130 sound 599|190 sound 600|190 sound "
         "601|190 sound 602|300 sound 603|300 sound 604|300 sound 605|365 sound 606|365 sound "
         "607|365 sound 608|365 hit 4|396 end|1 14 396",
         "5 sound 595|5 sound 596|5 sound 597|130 sound 598|130 sound 599|190 sound 600|190 sound "
         "601|190 sound 602|300 sound 603|300 sound 604|300 sound 605|365 sound 606|365 sound "
         "607|365 sound 608|365 hit 4|396 end|1 14 396",
         420},
        // Fifteen frames a target: a hit at each visit, the end 15 frames later for each.
        {"SUMMON/morv2",
         "10 sound 569|10 sound 570|10 sound 571|145 sound 572|145 sound 573|145 sound 574|215 "
         "sound 583|215 sound 584|215 sound 585|230 sound 583|230 sound 584|230 sound 585|245 "
         "sound 583|245 sound 584|245 sound 585|259 hit 4|275 sound 586|275 sound 587|275 sound "
         "588|290 end|1 18 290",
         "10 sound 569|10 sound 570|10 sound 571|145 sound 572|145 sound 573|145 sound 574|215 "
         "sound 583|215 sound 584|215 sound 585|230 sound 583|230 sound 584|230 sound 585|245 "
         "sound 583|245 sound 584|245 sound 585|259 hit 4|274 hit 5|289 hit 6|305 sound 586|305 "
         "sound 587|305 sound 588|320 end|3 18 320",
         340},
        {"SUMMON/GRELDON3", GRELDON3_ONE, GRELDON3_THREE, 800},
        {"MAGIC/GRAV1", "0 sound 80|7 sound 30|7 hit 4|42 end|1 2 42",
         "0 sound 80|7 sound 30|7 hit 4|8 sound 80|15 sound 30|15 hit 5|16 sound 80|23 sound "
         "30|23 hit 6|58 end|3 6 58"},
        {"MAGIC/GRAV2", "0 sound 80|8 sound 75|8 hit 4|52 end|1 2 52",
         "0 sound 80|8 sound 75|8 sound 80|8 hit 4|16 sound 80|16 sound 75|16 hit 5|24 sound "
         "75|24 hit 6|68 end|3 6 68"},
        {"MAGIC/GRAV3_1", "4 sound 80|12 sound 74|19 hit 4|65 end|1 2 65",
         "4 sound 80|12 sound 74|12 sound 80|19 hit 4|20 sound 80|20 sound 74|27 hit 5|28 sound "
         "74|35 hit 6|81 end|3 6 81"},
        {"MAGIC/GRAV5", "0 sound 147|69 hit 4|85 end|1 1 85",
         "0 sound 147|69 hit 4|69 hit 5|69 hit 6|85 end|3 1 85"},
        {"MAGIC/COMET", "4 sound 76|4 sound 77|19 hit 4|60 end|1 2 60",
         "4 sound 76|4 sound 77|4 sound 76|4 sound 77|4 sound 76|4 sound 77|19 hit 4|19 hit 5|19 "
         "hit 6|60 end|3 6 60"},
        {"MAGIC/GURNEL", "0 sound 66|0 hit 4|21 end|1 1 21",
         "0 sound 66|0 sound 66|0 sound 66|0 hit 4|0 hit 5|0 hit 6|21 end|3 3 21"},
        {"MAGIC/BARIA", "0 sound 94|17 hit 4|25 end|1 1 25",
         "0 sound 94|17 hit 4|21 hit 5|25 hit 6|33 end|3 1 33"},
        {"MAGIC/TOSKEL", "0 sound 67|16 hit 4|23 end|1 1 23",
         "0 sound 67|16 hit 4|16 hit 5|16 hit 6|23 end|3 1 23"},
        {"MAGIC/RIFREK", "0 sound 72|24 hit 4|31 end|1 1 31",
         "0 sound 72|24 hit 4|24 hit 5|24 hit 6|31 end|3 1 31"},
        {"MAGIC/TORNADO", "0 sound 78|34 hit 4|49 end|1 1 49",
         "0 sound 78|34 hit 4|90 sound 78|124 hit 5|180 sound 78|214 hit 6|229 end|3 3 229", 240},
        // The vortex strikes nobody; the pull waits on the action's results.
        {"MAGIC/FALIM", "0 sound 79|70 end|0 1 70", "0 sound 79|70 end|0 1 70"},
        // Laid out in fixed places: the targets change nothing.
        {"MAGIC/HITMARK", HITMARK_SWEEP, HITMARK_SWEEP},
        {"MAGIC/BREAK", "0 sound 85|20 hit 4|45 end|1 1 45",
         "0 sound 85|20 hit 4|20 hit 5|20 hit 6|45 end|3 1 45"},
        {"MAGIC/BIO", "0 sound 63|15 hit 4|32 end|1 1 32",
         "0 sound 63|15 hit 4|15 hit 5|15 hit 6|32 end|3 1 32"},
        {"MAGIC/BIO2", "0 sound 90|20 hit 4|36 end|1 1 36",
         "0 sound 90|4 sound 90|8 sound 90|20 hit 4|24 hit 5|28 hit 6|44 end|3 3 44"},
        {"MAGIC/BIO3", "0 sound 90|30 hit 4|49 end|1 1 49",
         "0 sound 90|30 hit 4|30 hit 5|30 hit 6|49 end|3 1 49"},
        {"MAGIC/BIO4", "5 sound 82|25 hit 4|44 end|1 1 44",
         "5 sound 82|25 hit 4|25 hit 5|25 hit 6|44 end|3 1 44"},
        {"MAGIC/SLOU", "0 sound 65|45 hit 4|60 end|1 1 60",
         "0 sound 65|45 hit 4|45 hit 5|45 hit 6|60 end|3 1 60"},
        {"MAGIC/REZIST", "0 sound 128|10 hit 4|26 end|1 1 26",
         "0 sound 128|10 hit 4|10 hit 5|10 hit 6|26 end|3 1 26"},
        {"MAGIC/MIRT", "0 sound 139|10 hit 4|26 end|1 1 26",
         "0 sound 139|10 hit 4|10 hit 5|10 hit 6|26 end|3 1 26"},
        {"BLUE/HOWIN", "0 sound 129|10 hit 4|26 end|1 1 26",
         "0 sound 129|10 hit 4|10 hit 5|10 hit 6|26 end|3 1 26"},
        {"MAGIC/STOP", "0 sound 87|25 hit 4|36 end|1 1 36",
         "0 sound 87|25 hit 4|26 hit 5|27 hit 6|38 end|3 1 38"},
        {"magic/heist", "0 sound 83|20 hit 4|42 end|1 1 42",
         "0 sound 83|20 hit 4|20 hit 5|20 hit 6|42 end|3 1 42"},
        {"magic/mestrol", "0 sound 84|20 hit 4|29 end|1 1 29",
         "0 sound 84|20 hit 4|21 hit 5|22 hit 6|31 end|3 1 31"},
        {"MAGIC/KARLU", "0 sound 73|38 hit 4|56 end|1 1 56",
         "0 sound 73|38 hit 4|39 hit 5|40 hit 6|58 end|3 1 58"},
        {"BLUE/KAENN", "0 sound 478|30 hit 4|40 end|1 1 40",
         "0 sound 478|30 hit 4|30 hit 5|30 hit 6|41 end|3 1 41"},
        {"MAGIC/FREEZE", "4 sound 452|4 sound 453|79 hit 4|98 end|1 2 98",
         "4 sound 452|4 sound 453|4 sound 452|4 sound 453|4 sound 452|4 sound 453|79 hit 4|79 "
         "hit 5|79 hit 6|98 end|3 6 98"},
        {"LIMIT/TEMLOR", "0 sound 34|81 hit 4|106 end|1 1 106",
         "0 sound 34|81 hit 4|81 hit 5|81 hit 6|106 end|3 1 106"},
        {"LIMIT/WOLP", "0 sound 577|15 hit 4|25 sound 393|30 sound 393|42 end|1 3 42",
         "0 sound 577|15 hit 4|15 hit 5|15 hit 6|25 sound 393|30 sound 393|42 end|3 3 42"},
        {"LIMIT/NERVUS", "0 sound 475|15 hit 4|47 end|1 1 47",
         "0 sound 475|15 hit 4|15 hit 5|15 hit 6|47 end|3 1 47"},
        {"LIMIT/BOLTEM", "55 sound 314|75 sound 372|85 hit 4|96 end|1 2 96",
         "55 sound 314|75 sound 372|85 hit 4|85 hit 5|85 hit 6|96 end|3 2 96"},
        {"LIMIT/S_GUARD", "32 sound 125|70 hit 4|84 end|1 1 84",
         "32 sound 125|70 hit 4|70 hit 5|70 hit 6|85 end|3 1 85"},
        {"limit2/dise", "9 sound 21|18 sound 550|22 sound 550|22 sound 550|55 hit 4|61 end|1 4 61",
         "9 sound 21|18 sound 550|22 sound 550|22 sound 550|55 hit 4|61 end|1 4 61"},
        {"LIMIT/PIRSK", "5 sound 21|56 sound 286|97 hit 4|111 end|1 2 111",
         "5 sound 21|56 sound 286|97 hit 4|97 hit 5|97 hit 6|111 end|3 2 111"},
        {"limit2/ostra_r",
         "1 sound 539|25 sound 48|28 sound 392|51 hit 4 code 10|52 sound 250|76 end|1 4 76",
         "1 sound 539|25 sound 48|28 sound 392|49 sound 250|51 hit 4 code 10|52 sound 250|"
         "53 sound 250|54 hit 5 code 10|57 hit 6 code 10|76 end|3 6 76"},
        // The first half holds after its hits until a second half comes: no end.
        {"limit2/sulvinor", "25 sound 304|54 sound 386|96 hit 4|1 2 -1",
         "25 sound 304|54 sound 386|96 hit 4|96 hit 5|96 hit 6|3 2 -1"},
        {"LIMIT/T_LANCE", "18 sound 582|91 hit 4|136 end|1 1 136",
         "18 sound 582|91 hit 4|96 hit 5|101 hit 6|136 end|3 1 136"},
        // One strike a damage entry: the trace's list holds one entry a target.
        {"LIMIT/ORLEK",
         "0 sound 654|20 sound 392|69 sound 26|75 sound 316|75 sound 27|75 hit 4 code 10|"
         "171 sound 48|185 sound 577|219 sound 393|279 end|1 8 279",
         "0 sound 654|20 sound 392|69 sound 26|75 sound 316|75 sound 27|75 hit 4 code 10|"
         "80 sound 316|80 sound 27|80 hit 5 code 10|86 sound 316|86 sound 27|86 hit 6 code 10|"
         "171 sound 48|185 sound 577|219 sound 393|279 end|3 12 279",
         300},
        {"LIMIT/EVA", "0 sound 578|149 hit 4|166 end|1 1 166",
         "0 sound 578|149 hit 4|149 hit 5|149 hit 6|166 end|3 1 166", 200},
        // The ribbons strike nobody.
        {"limit3/mrk_toln", "12 sound 390|27 sound 419|41 end|0 2 41",
         "12 sound 390|27 sound 419|41 end|0 2 41"},
        {"LIMIT3/C_M",
         "0 sound 296|0 sound 426|140 sound 386|170 sound 525|170 sound 602|230 hit 4|260 end|1 5 "
         "260",
         "0 sound 296|0 sound 426|140 sound 386|170 sound 525|170 sound 602|230 hit 4|230 hit 5|"
         "230 hit 6|260 end|3 5 260",
         300},
        // One strike a damage entry: the trace's list holds one entry a target.
        {"limit3/s_d", "0 sound 296|31 sound 613|40 hit 4 code 10|86 end|1 2 86",
         "0 sound 296|31 sound 613|40 hit 4 code 10|44 hit 5 code 10|48 hit 6 code 10|86 end|3 2 "
         "86"},
        // Five strikes down the damage list: it holds one entry a target, so the rest are left
        // out at its end mark.
        {"limit3/e_r",
         "31 sound 344|36 sound 109|36 hit 4 code 10|50 sound 109|66 sound 141|80 sound 399|"
         "89 sound 152|105 sound 399|109 sound 152|136 end|1 8 136",
         "31 sound 344|36 sound 109|36 hit 4 code 10|50 sound 109|50 hit 5 code 10|66 sound 141|"
         "66 hit 6 code 10|80 sound 399|89 sound 152|105 sound 399|109 sound 152|136 end|3 8 136"},
        {"limit3/w_lune", "0 sound 296|0 sound 426|65 hit 4|76 end|1 2 76",
         "0 sound 296|0 sound 426|65 hit 4|65 hit 5|65 hit 6|76 end|3 2 76"},
        {"limit2/solvane", "0 sound 386|35 hit 4|41 end|1 1 41",
         "0 sound 386|35 hit 4|35 hit 5|35 hit 6|41 end|3 1 41"},
        // Reached only by their preload rows; traced all the same.
        {"limit2/gorath",
         "16 sound 332|36 sound 393|42 hit 4|64 sound 331|79 sound 421|98 hit 4|150 sound 338|"
         "194 end|2 5 194",
         "16 sound 332|36 sound 393|42 hit 4|42 hit 5|42 hit 6|64 sound 331|79 sound 421|"
         "98 hit 4|98 hit 5|98 hit 6|150 sound 338|194 end|6 5 194",
         220},
        {"limit2/night", "21 sound 539|50 sound 362|60 sound 379|65 hit 4|98 end|1 3 98",
         "21 sound 539|50 sound 362|60 sound 379|65 hit 4|98 end|1 3 98"},
        {"LIMIT2/SPARK", "6 sound 387|38 sound 374|75 hit 4|83 end|1 2 83",
         "6 sound 387|38 sound 374|75 hit 4|75 hit 5|75 hit 6|83 end|3 2 83"},
        {"limit2/fendra", "25 sound 333|47 sound 373|62 hit 4|76 end|1 2 76",
         "25 sound 333|47 sound 373|62 hit 4|62 hit 5|62 hit 6|76 end|3 2 76"},
        {"limit/fortn", "14 sound 269|30 sound 284|55 hit 4|61 end|1 2 61",
         "14 sound 269|30 sound 284|55 hit 4|55 hit 5|55 hit 6|61 end|3 2 61"},
        // The hammer, then the three drops.
        {"LIMIT2/CURIOBOX", "0 sound 164|16 hit 4|27 end|1 1 27",
         "0 sound 164|16 hit 4|16 hit 5|16 hit 6|27 end|3 1 27"},
        {"LIMIT2/CURIOBOX:2", "0 sound 133|6 sound 166|16 hit 4|27 end|1 2 27",
         "0 sound 133|6 sound 166|16 hit 4|16 hit 5|16 hit 6|27 end|3 2 27"},
        {"LIMIT2/CURIOBOX:3", "0 sound 133|6 sound 166|16 hit 4|27 end|1 2 27",
         "0 sound 133|6 sound 166|16 hit 4|16 hit 5|16 hit 6|27 end|3 2 27"},
        {"LIMIT2/CURIOBOX:4", "0 sound 133|6 sound 166|16 hit 4|27 end|1 2 27",
         "0 sound 133|6 sound 166|16 hit 4|16 hit 5|16 hit 6|27 end|3 2 27"},
        {"blue/tolmirak", "0 sound 278|24 sound 250|34 hit 4|42 end|1 2 42",
         "0 sound 278|23 sound 250|24 sound 250|33 sound 250|33 hit 5|34 hit 4|"
         "43 hit 6|51 end|3 4 51"},
        {"blue/barno", "0 sound 368|48 hit 4|56 end|1 1 56",
         "0 sound 368|48 hit 4|51 hit 5|54 hit 6|62 end|3 1 62"},
        {"blue/hanmmer", "0 sound 164|16 hit 4|27 end|1 1 27",
         "0 sound 164|5 sound 164|10 sound 164|16 hit 4|21 hit 5|26 hit 6|37 end|3 3 37"},
        {"blue/dragonn", "0 sound 304|55 hit 4|61 end|1 1 61",
         "0 sound 304|55 hit 4|61 end|1 1 61"},
        {"BLUE/PELKAS", "0 sound 160|49 hit 4|61 end|1 1 61",
         "0 sound 160|49 hit 4|49 hit 5|49 hit 6|61 end|3 1 61"},
        {"blue/kusai", "0 sound 162|40 hit 4|49 end|1 1 49",
         "0 sound 162|40 hit 4|40 hit 5|40 hit 6|49 end|3 1 49"},
        {"blue/aqua", "0 sound 157|40 hit 4|48 end|1 1 48",
         "0 sound 157|40 hit 4|40 hit 5|40 hit 6|48 end|3 1 48"},
        {"blue/magikal", "0 sound 156|45 hit 4|56 end|1 1 56",
         "0 sound 156|45 hit 4|45 hit 5|45 hit 6|56 end|3 1 56"},
        {"blue/kaeru", "0 sound 155|17 sound 308|30 hit 4|65 end|1 2 65",
         "0 sound 155|17 sound 308|30 hit 4|65 end|1 2 65"},
        {"blue/hatena", "0 sound 133|6 sound 166|18 hit 4|25 end|1 2 25",
         "0 sound 133|6 sound 166|18 hit 4|25 end|1 2 25"},
        {"blue/harlumb", "0 sound 158|9 hit 4|25 end|1 1 25", "0 sound 158|9 hit 4|25 end|1 1 25"},
        {"blue/tavrel", "0 sound 361|55 hit 4|71 end|1 1 71", "0 sound 361|55 hit 4|71 end|1 1 71"},
        {"magic/quenlar", "0 sound 134|44 hit 4|54 end|1 1 54",
         "0 sound 134|6 sound 134|12 sound 134|44 hit 4|50 hit 5|56 hit 6|66 end|3 3 66"},
        {"LIMIT/BRANDUL",
         "30 sound 396|83 sound 386|102 hit 4 code 10|208 sound 56|219 end|1 3 219",
         "30 sound 396|83 sound 386|102 hit 4 code 10|111 hit 5 code 10|120 hit 6 code 10|"
         "208 sound 56|219 end|3 3 219",
         230},
        {"LIMIT/VELSHOT", "0 sound 40|22 hit 4|44 end|1 1 44",
         "0 sound 40|0 sound 40|0 sound 40|22 hit 4|22 hit 5|22 hit 6|44 end|3 3 44"},
        {"LIMIT/TESKADE", "40 sound 250|65 hit 4|65 end|1 1 65",
         "40 sound 250|65 hit 4|65 hit 5|65 hit 6|65 end|3 1 65"},
        {"LIMIT/ORSK", "0 sound 40|22 hit 4|44 end|1 1 44",
         "0 sound 40|0 sound 40|0 sound 40|22 hit 4|22 hit 5|22 hit 6|44 end|3 3 44"},
        {"LIMIT/DURBLOW", "15 sound 355|15 hit 4|60 end|1 1 60",
         "15 sound 355|15 sound 355|15 sound 355|15 hit 4|15 hit 5|15 hit 6|60 end|3 3 60"},
        {"LIMIT/R_VANT", "8 sound 273|8 sound 15|8 hit 4 code 10|12 end|1 2 12",
         "8 sound 273|8 sound 15|8 hit 4 code 10|10 sound 15|10 hit 5 code 10|12 sound 15|"
         "12 hit 6 code 10|16 end|3 4 16"},
        {"magic/pavro", "0 sound 88|32 hit 4|52 end|1 1 52",
         "0 sound 88|0 sound 89|38 hit 4|38 hit 5|38 hit 6|58 end|3 2 58"},
        {"magic/pavri", "0 sound 64|36 hit 4|43 end|1 1 43",
         "0 sound 212|63 hit 4|63 hit 5|63 hit 6|106 end|3 1 106"},
        {"magic/pavra", "0 sound 71|14 hit 4|23 end|1 1 23",
         "0 sound 71|14 hit 4|15 hit 5|16 hit 6|25 end|3 1 25"},
        {"magic/zint", "0 sound 372|24 sound 373|45 sound 374|58 hit 4|71 end|1 3 71",
         "0 sound 372|24 sound 373|45 sound 374|58 hit 4|71 end|1 3 71"},
        {"blue/drosk", "8 sound 372|32 sound 373|53 sound 374|73 hit 4 code 9|94 end|1 3 94",
         "8 sound 372|32 sound 373|53 sound 374|73 hit 4 code 9|94 end|1 3 94"},
        {"magic/nolvert", "0 sound 127|22 hit 4|31 end|1 1 31",
         "0 sound 127|3 sound 127|6 sound 127|22 hit 4|25 hit 5|28 hit 6|37 end|3 3 37"},
        {"magic/ostrel", "0 sound 310|0 sound 311|80 hit 4|87 end|1 2 87",
         "0 sound 310|0 sound 311|80 hit 4|80 hit 5|80 hit 6|87 end|3 2 87"},
        {"blue/ruvik", "0 sound 140|60 hit 4|73 end|1 1 73",
         "0 sound 140|60 hit 4|60 hit 5|60 hit 6|73 end|3 1 73"},
        // The results-driven limits show one result a target (the trace lists one each).
        {"LIMIT3/FEVOSKA", "31 sound 346|31 hit 4 code 10|79 end|1 1 79",
         "31 sound 346|31 hit 4 code 10|35 sound 346|35 hit 5 code 10|41 sound 346|41 hit 6 code "
         "10|79 end|3 3 79"},
        {"LIMIT3/W_TARN", "54 sound 48|80 sound 346|80 hit 4 code 10|85 sound 250|239 end|1 3 239",
         "54 sound 48|80 sound 346|80 hit 4 code 10|85 sound 250|108 sound 346|108 hit 5 code "
         "10|113 sound 250|136 sound 346|136 hit 6 code 10|141 sound 250|239 end|3 7 239",
         250},
        {"LIMIT3/G_RASK", "32 sound 48|58 sound 346|68 sound 321|68 hit 4|99 end|1 3 99",
         "32 sound 48|36 sound 48|40 sound 48|58 sound 346|62 sound 346|66 sound 346|68 sound "
         "321|68 hit 4|72 sound 321|72 hit 5|76 sound 321|76 hit 6|107 end|3 9 107"},
        {"LIMIT3/V_KORN",
         "28 sound 48|54 sound 212|60 sound 152|79 sound 152|80 sound 250|80 hit 4|99 end|1 5 99",
         "28 sound 48|54 sound 212|60 sound 152|79 sound 152|80 sound 250|80 hit 4|80 hit 5|80 "
         "hit 6|99 end|3 5 99"},
        {"LIMIT3/D_M", "34 sound 105|49 sound 577|69 hit 4|89 sound 31|109 sound 8|147 end|1 4 147",
         "34 sound 105|38 sound 105|42 sound 105|49 sound 577|55 sound 577|64 sound 577|69 hit "
         "4|75 hit 5|84 hit 6|89 sound 31|95 sound 31|104 sound 31|109 sound 8|115 sound 8|124 "
         "sound 8|162 end|3 12 162",
         200},
        {"LIMIT3/SOLBRECK", "42 sound 278|90 sound 250|110 hit 4|119 end|1 2 119",
         "42 sound 278|90 sound 250|110 hit 4|110 hit 5|110 hit 6|119 end|3 2 119"},
        {"LIMIT3/TREVAL",
         "53 sound 539|69 sound 547|69 hit 4 code 10|111 sound 547|140 sound 124|140 hit 4|169 "
         "end|2 4 169",
         "53 sound 539|69 sound 547|69 hit 4 code 10|72 hit 5 code 10|75 hit 6 code 10|111 sound "
         "547|140 sound 124|140 hit 4|140 hit 5|140 hit 6|169 end|6 4 169",
         200},
        {"magic/klomet2", "0 sound 163|18 sound 479|62 hit 4|71 end|1 2 71",
         "0 sound 163|18 sound 479|62 hit 4|62 hit 5|62 hit 6|71 end|3 2 71"},
        {"blue/nanntoka", "0 sound 295|0 sound 296|250 hit 4|256 end|1 2 256",
         "0 sound 295|0 sound 296|250 hit 4|250 hit 5|250 hit 6|256 end|3 2 256", 300},
        {"MAGIC/WALL", "0 sound 68|16 hit 4|31 end|1 1 31",
         "0 sound 68|16 hit 4|16 hit 5|16 hit 6|31 end|3 1 31"},
        // Only the first target is sealed.
        {"magic/seald", "0 sound 365|32 hit 4|45 end|1 1 45", "0 sound 365|32 hit 4|45 end|1 1 45"},
        // The smoke strikes nobody.
        {"ITEM/KEMURI", "0 sound 609|32 end|0 1 32", "0 sound 609|32 end|0 1 32"},
        {"ITEM/REVERBIA", "0 sound 308|15 hit 4|17 end|1 1 17",
         "0 sound 308|0 sound 308|0 sound 308|15 hit 4|15 hit 5|15 hit 6|17 end|3 3 17"},
        {"ITEM/VEGET", "15 sound 204|39 hit 4|39 end|1 1 39",
         "15 sound 204|15 sound 204|15 sound 204|39 hit 4|39 hit 5|39 hit 6|39 end|3 3 39"},
        // A throw strikes only its first target; the rods' style is drawn at each throw.
        {"item/wp_ko", "4 sound 18|4 hit 4|31 end|1 1 31", "4 sound 18|4 hit 4|31 end|1 1 31"},
        {"item/wp_da", "13 sound 484|13 hit 4|31 end|1 1 31",
         "13 sound 484|13 hit 4|31 end|1 1 31"},
        {"item/wp_il", "5 sound 50|5 hit 4|31 end|1 1 31", "5 sound 50|5 hit 4|31 end|1 1 31"},
        {"item/wp_ze", "11 sound 342|11 hit 4|31 end|1 1 31",
         "11 sound 342|11 hit 4|31 end|1 1 31"},
        {"item/wp_ur", "7 sound 345|7 hit 4|31 end|1 1 31", "7 sound 345|7 hit 4|31 end|1 1 31"},
        {"item/wp_ga", "21 sound 225|21 hit 4|31 end|1 1 31",
         "21 sound 225|21 hit 4|31 end|1 1 31"},
        {"item/wp_ha", "17 sound 274|17 hit 4|31 end|1 1 31",
         "17 sound 274|17 hit 4|31 end|1 1 31"},
        {"blue/vellor", "1 sound 415|17 sound 414|54 hit 4|61 end|1 2 61",
         "1 sound 415|17 sound 414|54 hit 4|54 hit 5|54 hit 6|61 end|3 2 61"},
        // The longest of the actor script's blows; each strikes the first target alone.
        {"limit2/rova1:8", "12 sound 577|89 sound 374|114 hit 4|125 end|1 2 125",
         "12 sound 577|89 sound 374|114 hit 4|125 end|1 2 125"},
        // Each target struck as it lands from the mound, the lowest first.
        {"LIMIT2/BROLEK",
         "32 sound 373|42 sound 250|57 sound 428|87 sound 338|103 sound 329|103 hit 4|111 end|1 5 "
         "111",
         "32 sound 373|42 sound 250|57 sound 428|87 sound 338|99 sound 329|99 hit 6|103 sound 329|"
         "103 hit 4|107 sound 329|107 hit 5|111 end|3 7 111"},
        // One strike a damage entry (one entry a target); the stage comes back after the end.
        {"LIMIT2/PELOVAN", "21 sound 345|21 sound 322|21 hit 4 code 10|138 end|1 2 138",
         "21 sound 345|21 sound 322|21 hit 4 code 10|26 sound 345|26 sound 322|26 hit 5 code 10|"
         "35 sound 345|35 sound 322|35 hit 6 code 10|138 end|3 6 138"},
        {"LIMIT2/KORVASSE", "21 sound 341|21 sound 322|21 hit 4 code 10|178 end|1 2 178",
         "21 sound 341|21 sound 322|21 hit 4 code 10|26 sound 341|26 sound 322|26 hit 5 code 10|"
         "35 sound 341|35 sound 322|35 hit 6 code 10|178 end|3 6 178",
         200},
        {"LIMIT2/VOSKEL", "22 sound 341|30 sound 48|55 sound 341|55 hit 4|78 end|1 3 78",
         "22 sound 341|26 sound 341|30 sound 48|30 sound 341|34 sound 48|38 sound 48|55 sound 341|"
         "55 hit 4|59 sound 341|59 hit 5|63 sound 341|63 hit 6|86 end|3 9 86"},
        {"LIMIT2/DRAVUNE", "20 sound 304|20 sound 325|80 hit 4|108 end|1 2 108",
         "20 sound 304|20 sound 325|80 hit 4|80 hit 5|80 hit 6|108 end|3 2 108"},
        {"LIMIT2/TARNIV", "60 sound 304|100 sound 108|100 hit 4|109 end|1 2 109",
         "60 sound 304|100 sound 108|100 hit 4|100 hit 5|100 hit 6|109 end|3 2 109"},
        {"LIMIT3/DUVEN", "40 sound 310|85 sound 374|155 hit 4|193 end|1 2 193",
         "40 sound 310|85 sound 374|155 hit 4|155 hit 5|155 hit 6|193 end|3 2 193", 220},
        // The enemy attacks' smoke, sprays, bursts and throws (KEMU1, DOKUFUKI, HAKAI,
        // renbaku, HARI, TANE, MIZU): each target struck from its own timeline.
        {"SPECIAL/KEMU1", "0 sound 49|15 hit 4|21 end|1 1 21",
         "0 sound 49|15 hit 4|19 hit 5|23 hit 6|29 end|3 1 29"},
        {"SPECIAL/DOKUFUKI:2", "0 sound 107|0 sound 178|50 sound 149|50 hit 4|59 end|1 3 59",
         "0 sound 107|0 sound 178|50 sound 149|50 hit 4|54 sound 149|54 hit 5|58 sound 149|58 hit "
         "6|67 end|3 5 67"},
        {"SPECIAL/HAKAI", "0 sound 390|29 hit 4|29 end|1 1 29",
         "0 sound 390|29 hit 4|33 hit 5|37 hit 6|37 end|3 1 37"},
        // Every target at once, whatever their number.
        {"special/renbaku",
         "4 sound 124|8 sound 124|12 sound 124|16 sound 124|20 sound 124|24 sound 124|28 sound "
         "124|32 sound 124|37 hit 4|44 end|1 8 44",
         "4 sound 124|8 sound 124|12 sound 124|16 sound 124|20 sound 124|24 sound 124|28 sound "
         "124|32 sound 124|37 hit 4|37 hit 5|37 hit 6|44 end|3 8 44"},
        {"SPECIAL/HARI", "0 sound 99|8 hit 4|39 end|1 1 39",
         "0 sound 99|8 hit 4|12 hit 5|16 hit 6|47 end|3 1 47"},
        {"SPECIAL/TANE", "0 sound 100|15 hit 4|43 end|1 1 43",
         "0 sound 100|15 hit 4|19 hit 5|23 hit 6|51 end|3 1 51"},
        {"SPECIAL/MIZU", "0 sound 235|10 hit 4|14 end|1 1 14",
         "0 sound 235|10 hit 4|14 hit 5|18 hit 6|22 end|3 1 22"},
        // The blast, bolt, beam, fireball, icicle and rock attacks: each target struck by its
        // own timeline; the dimmed stages come back before the end.
        {"SPECIAL/JIBAKU2", "0 sound 318|15 sound 152|40 hit 4|58 end|1 2 58",
         "0 sound 318|15 sound 152|19 sound 152|23 sound 152|40 hit 4|44 hit 5|48 hit 6|61 end|3 "
         "4 61"},
        {"special/sander",
         "0 sound 281|11 sound 124|12 sound 124|13 sound 124|30 hit 4|69 end|1 4 69",
         "0 sound 281|11 sound 124|12 sound 124|13 sound 124|15 sound 124|16 sound 124|17 sound "
         "124|19 sound 124|20 sound 124|21 sound 124|30 hit 4|34 hit 5|38 hit 6|77 end|3 10 77"},
        {"SPECIAL/BAKYU", "0 sound 97|20 hit 4|50 end|1 1 50",
         "0 sound 97|20 hit 4|24 hit 5|28 hit 6|52 end|3 1 52"},
        {"SPECIAL/REZA2", "0 sound 108|10 hit 4|29 end|1 1 29",
         "0 sound 108|10 hit 4|14 hit 5|18 hit 6|37 end|3 1 37"},
        {"SPECIAL/KAEN", "0 sound 355|8 sound 250|15 hit 4|29 end|1 2 29",
         "0 sound 355|8 sound 250|12 sound 250|15 hit 4|16 sound 250|19 hit 5|23 hit 6|37 end|3 "
         "4 37"},
        {"special/turara", "0 sound 366|30 hit 4|54 end|1 1 54",
         "0 sound 366|30 hit 4|34 hit 5|38 hit 6|62 end|3 1 62"},
        {"SPECIAL/RAKU", "0 sound 214|5 hit 4|49 end|1 1 49",
         "0 sound 214|5 hit 4|9 hit 5|13 hit 6|57 end|3 1 57"},
        // Enemy attacks: the last boss's death, on actor 4 whatever the mask; its white-out
        // stays in the sequence pool, so the trace never sees both pools empty.
        {"SUMMON/LASTBOSS", "0 sound 730|0 sound 731|0 2 -1", "0 sound 730|0 sound 731|0 2 -1",
         760},
        // The enemy attacks that only their preload rows reach (kel_u, beam1, weapon4,
        // weapon3): every target hit on its frame, the end after the last piece.
        {"weapon/kel_u", "0 sound 680|30 sound 302|70 sound 374|80 hit 4|99 end|1 3 99",
         "0 sound 680|30 sound 302|70 sound 374|80 hit 4|80 hit 5|80 hit 6|99 end|3 3 99"},
        // Only the first target is shown and hit.
        {"weapon/beam1", "7 sound 577|16 sound 466|16 sound 466|26 hit 4|41 end|1 3 41",
         "7 sound 577|16 sound 466|16 sound 466|26 hit 4|41 end|1 3 41"},
        {"weapon/beam1:2", "7 sound 577|16 sound 466|16 sound 466|26 hit 4|41 end|1 3 41",
         "7 sound 577|16 sound 466|16 sound 466|26 hit 4|41 end|1 3 41"},
        // Each target hit as it lands from its throw.
        {"weapon/weapon4", "1 sound 396|92 sound 304|126 sound 374|154 hit 4|161 end|1 3 161",
         "1 sound 396|92 sound 304|126 sound 374|152 hit 5|153 hit 6|154 hit 4|161 end|3 3 161",
         200},
        {"weapon/weapon3", "6 sound 463|20 sound 535|44 sound 120|120 hit 4|131 end|1 3 131",
         "6 sound 463|20 sound 535|44 sound 120|120 hit 4|120 hit 5|120 hit 6|131 end|3 3 131"},
        // The card-suit attacks: the card trick's four sounds, then the suit's; all but the
        // second heart strike the first target alone.
        {"SPECIAL/SPADE1",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 227|91 hit 4|97 end|1 5 97",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 227|91 hit 4|97 end|1 5 97",
         200},
        {"special/heart1",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 6|119 hit 4|128 end|1 5 128",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 6|119 hit 4|128 end|1 5 128",
         200},
        {"SPECIAL/club1",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 71|104 hit 4|113 end|1 5 113",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 71|104 hit 4|113 end|1 5 113",
         200},
        {"SPECIAL/DIA1",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 475|125 hit 4|131 end|1 5 131",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 475|125 hit 4|131 end|1 5 131",
         200},
        {"special/joker1",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "107 sound 420|126 hit 4|141 end|1 5 141",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "107 sound 420|126 hit 4|141 end|1 5 141",
         200},
        {"SPECIAL/SPADE2",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 8|119 hit 4|128 end|1 5 128",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 8|119 hit 4|128 end|1 5 128",
         200},
        {"SPECIAL/CLUB2",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 473|145 hit 4|152 end|1 5 152",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 473|145 hit 4|152 end|1 5 152",
         200},
        {"SPECIAL/DIA2",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 84|110 hit 4|119 end|1 5 119",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 84|110 hit 4|119 end|1 5 119",
         200},
        {"special/joker2",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 87|115 hit 4|126 end|1 5 126",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 87|115 hit 4|126 end|1 5 126",
         200},
        {"special/heart2",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 79|110 hit 4|161 end|1 5 161",
         "2 sound 469|24 sound 470|72 sound 471|82 sound 472|"
         "90 sound 79|110 hit 4|110 hit 5|110 hit 6|161 end|3 5 161",
         200},
        // SUMMON/OXU: every target struck at 197, the stage ramp back ending at 215.
        {"SUMMON/OXU",
         "4 sound 428|4 sound 429|4 sound 430|44 sound 431|44 sound 432|44 sound 433|94 sound "
         "434|94 sound 435|94 sound 436|162 sound 437|162 sound 438|162 sound 439|197 hit 4|215 "
         "end|1 12 215",
         "4 sound 428|4 sound 429|4 sound 430|44 sound 431|44 sound 432|44 sound 433|94 sound "
         "434|94 sound 435|94 sound 436|162 sound 437|162 sound 438|162 sound 439|197 hit 4|197 "
         "hit 5|197 hit 6|215 end|3 12 215",
         240},
        // SUMMON/WARDENS, reached only by its preload row: the sample's damage list holds one
        // run, which the first warden's strike reports; the sequence's closing task ends 15
        // frames after the timeline.
        {"SUMMON/WARDENS",
         "15 sound 689|15 sound 690|15 sound 691|105 sound 692|105 sound 693|105 sound 722|"
         "165 hit 4 code 10|189 sound 694|189 sound 695|233 sound 696|233 sound 697|233 sound 723|"
         "307 sound 698|307 sound 699|336 sound 700|336 sound 701|387 sound 702|387 sound 703|"
         "429 sound 704|429 sound 705|429 sound 724|503 sound 706|503 sound 707|536 sound 708|"
         "536 sound 709|667 sound 710|667 sound 711|738 sound 712|738 sound 713|809 sound 714|"
         "809 sound 715|850 sound 716|850 sound 717|850 sound 718|900 sound 719|900 sound 720|"
         "900 sound 721|1080 sound 728|1145 end|1 37 1145",
         "15 sound 689|15 sound 690|15 sound 691|105 sound 692|105 sound 693|105 sound 722|"
         "165 hit 4 code 10|165 hit 5 code 10|165 hit 6 code 10|189 sound 694|189 sound 695|"
         "233 sound 696|233 sound 697|233 sound 723|307 sound 698|307 sound 699|336 sound 700|"
         "336 sound 701|387 sound 702|387 sound 703|429 sound 704|429 sound 705|429 sound 724|"
         "503 sound 706|503 sound 707|536 sound 708|536 sound 709|667 sound 710|667 sound 711|"
         "738 sound 712|738 sound 713|809 sound 714|809 sound 715|850 sound 716|850 sound 717|"
         "850 sound 718|900 sound 719|900 sound 720|900 sound 721|1080 sound 728|1145 end|"
         "3 37 1145",
         1160},
        // The sample's stage layers cannot be read: the solar system starts once its wait
        // has lasted 90 frames, and hits on its frame 1677.
        {"weapon/s_nova",
         "91 sound 41|110 sound 503|110 sound 676|200 sound 724|250 sound 680|"
         "325 sound 306|415 sound 652|430 sound 306|530 sound 304|570 sound 117|"
         "600 sound 437|620 sound 657|655 sound 111|745 sound 437|775 sound 250|"
         "780 sound 250|785 sound 250|800 sound 279|800 sound 115|870 sound 163|"
         "900 sound 130|960 sound 572|1050 sound 393|1080 sound 383|1110 sound 386|"
         "1737 sound 686|1737 sound 688|1767 hit 4|1835 end|1 27 1835",
         "91 sound 41|110 sound 503|110 sound 676|200 sound 724|250 sound 680|"
         "325 sound 306|415 sound 652|430 sound 306|530 sound 304|570 sound 117|"
         "600 sound 437|620 sound 657|655 sound 111|745 sound 437|775 sound 250|"
         "780 sound 250|785 sound 250|800 sound 279|800 sound 115|870 sound 163|"
         "900 sound 130|960 sound 572|1050 sound 393|1080 sound 383|1110 sound 386|"
         "1737 sound 686|1737 sound 688|1767 hit 4|1767 hit 5|1767 hit 6|1835 end|"
         "3 27 1835",
         1900},
        // Enemy attacks: the last boss's death, on actor 4 whatever the mask; its white-out
        // stays in the sequence pool, so the trace never sees both pools empty.
        {"SUMMON/LASTBOSS", "0 sound 730|0 sound 731|0 2 -1", "0 sound 730|0 sound 731|0 2 -1",
         760},
        // The ground spikes and the limbs rising; the limbs sinking. Nobody is hit.
        {"weapon/weapon1", "1 sound 332|39 sound 338|84 end|0 2 84",
         "1 sound 332|39 sound 338|84 end|0 2 84"},
        {"weapon/weapon1:2", "0 sound 632|46 end|0 1 46", "0 sound 632|46 end|0 1 46"},
        // Stone, spatter and punch, each target 4 frames after the one before.
        {"SPECIAL/TOSEKI", "0 sound 355|20 sound 20|20 hit 4|29 end|1 2 29",
         "0 sound 355|20 sound 20|20 hit 4|24 sound 20|24 hit 5|28 sound 20|28 hit 6|37 end|3 4 "
         "37"},
        {"SPECIAL/MAGEND", "55 hit 4|55 end|1 0 55", "55 hit 4|59 hit 5|63 hit 6|63 end|3 0 63"},
        {"SPECIAL/PUNCH", "0 sound 355|6 sound 20|6 hit 4|29 end|1 2 29",
         "0 sound 355|6 sound 20|6 hit 4|10 sound 20|10 hit 5|14 sound 20|14 hit 6|37 end|3 4 37"},
        {"SPECIAL/PUNCH:2", "0 sound 355|6 sound 20|6 hit 4|29 end|1 2 29",
         "0 sound 355|6 sound 20|6 hit 4|10 sound 20|10 hit 5|14 sound 20|14 hit 6|37 end|3 4 37"},
        // The laser: every target at 180; the camera script ends it at 209.
        {"SPECIAL/LASBOSS1",
         "0 sound 317|70 sound 386|70 sound 577|130 sound 318|180 hit 4|209 end|1 4 209",
         "0 sound 317|70 sound 386|70 sound 577|130 sound 318|180 hit 4|180 hit 5|180 hit 6|"
         "209 end|3 4 209",
         240},
        // The funnel: the enemies are not seized, so nobody is hit; the camera ends it.
        {"WEAPON/WEAPON2", "5 sound 261|5 sound 383|5 sound 638|139 end|0 3 139",
         "5 sound 261|5 sound 383|5 sound 638|139 end|0 3 139"},
        // summon/hardeath: every target struck at 417, the camera's script ending last.
        {"summon/hardeath",
         "5 sound 660|5 sound 661|5 sound 662|178 sound 663|178 sound 664|178 sound 665|276 sound "
         "666|276 sound 667|276 sound 668|348 sound 669|348 sound 670|348 sound 671|417 hit 4|453 "
         "end|1 12 453",
         "5 sound 660|5 sound 661|5 sound 662|178 sound 663|178 sound 664|178 sound 665|276 sound "
         "666|276 sound 667|276 sound 668|348 sound 669|348 sound 670|348 sound 671|417 hit 4|417 "
         "hit 5|417 hit 6|453 end|3 12 453",
         470},
        // SUMMON/wirbo, reached only by its preload row: the targets struck at 405, the last
        // torn stones' puffs ending at 420.
        {"SUMMON/wirbo",
         "5 sound 538|5 sound 539|5 sound 540|120 sound 541|120 sound 542|120 sound 543|"
         "280 sound 544|280 sound 545|280 sound 546|310 sound 547|310 sound 548|310 sound 549|"
         "405 hit 4|420 end|1 12 420",
         "5 sound 538|5 sound 539|5 sound 540|120 sound 541|120 sound 542|120 sound 543|"
         "280 sound 544|280 sound 545|280 sound 546|310 sound 547|310 sound 548|310 sound 549|"
         "405 hit 4|405 hit 5|405 hit 6|420 end|3 12 420",
         440},
        // SUMMON/BRISTAM, reached only by its preload row: every target struck at 291, the
        // last dust of the pool ending at 316.
        {"SUMMON/BRISTAM",
         "5 sound 525|5 sound 526|5 sound 527|85 sound 528|85 sound 529|85 sound 530|"
         "155 sound 531|155 sound 532|155 sound 533|215 sound 534|215 sound 535|215 sound 536|"
         "291 hit 4|316 end|1 12 316",
         "5 sound 525|5 sound 526|5 sound 527|85 sound 528|85 sound 529|85 sound 530|"
         "155 sound 531|155 sound 532|155 sound 533|215 sound 534|215 sound 535|215 sound 536|"
         "291 hit 4|291 hit 5|291 hit 6|316 end|3 12 316",
         340},
        // SPECIAL/SEKIKA: each target stoned and struck on its timeline's frame 85; the
        // stage's return, started by the first timeline's end, finishes last.
        {"SPECIAL/SEKIKA",
         "0 sound 98|0 sound 98|45 sound 392|55 sound 316|85 sound 393|85 hit 4|108 end|1 5 108",
         "0 sound 98|0 sound 98|4 sound 98|8 sound 98|45 sound 392|49 sound 392|53 sound "
         "392|55 sound 316|59 sound 316|63 sound 316|85 sound 393|85 hit 4|89 sound 393|89 hit "
         "5|93 sound 393|93 hit 6|108 end|3 13 108"},
        // SPECIAL/NADARE: every target struck together on frame 90. SPECIAL/REITO: each on
        // its timeline's frame 65; the last crystal ends last.
        {"SPECIAL/NADARE", "0 sound 395|40 sound 393|70 sound 394|90 hit 4|99 end|1 3 99",
         "0 sound 395|40 sound 393|70 sound 394|90 hit 4|90 hit 5|90 hit 6|99 end|3 3 99"},
        {"SPECIAL/REITO", "0 sound 101|13 sound 391|65 hit 4|78 end|1 2 78",
         "0 sound 101|13 sound 391|17 sound 391|21 sound 391|65 hit 4|69 hit 5|73 hit 6|80 "
         "end|3 4 80"},
        // SUMMON/GORVEN, reached only by its preload row: every target struck at 184, the
        // timeline ending at 204 after the layers and the sounds are given back.
        {"SUMMON/GORVEN",
         "4 sound 329|4 sound 330|4 sound 331|19 sound 332|19 sound 333|19 sound 334|134 sound "
         "335|134 sound 336|134 sound 337|164 sound 338|164 sound 339|164 sound 340|184 hit 4|204 "
         "end|1 12 204",
         "4 sound 329|4 sound 330|4 sound 331|19 sound 332|19 sound 333|19 sound 334|134 sound "
         "335|134 sound 336|134 sound 337|164 sound 338|164 sound 339|164 sound 340|184 hit 4|184 "
         "hit 5|184 hit 6|204 end|3 12 204",
         240},
        // The charged blasts (SPECIAL/TYOKYU, SYAKU, RE_DO, HADOHO): every target at 40.
        {"SPECIAL/TYOKYU", "0 sound 395|20 sound 374|40 sound 250|40 hit 4|69 end|1 3 69",
         "0 sound 395|20 sound 374|40 sound 250|40 hit 4|40 hit 5|40 hit 6|69 end|3 3 69"},
        {"SPECIAL/SYAKU", "0 sound 372|20 sound 374|40 sound 250|40 hit 4|69 end|1 3 69",
         "0 sound 372|20 sound 374|40 sound 250|40 hit 4|40 hit 5|40 hit 6|69 end|3 3 69"},
        {"SPECIAL/RE_DO", "4 sound 372|20 sound 356|40 sound 250|40 hit 4|69 end|1 3 69",
         "4 sound 372|20 sound 356|40 sound 250|40 hit 4|40 hit 5|40 hit 6|69 end|3 3 69"},
        {"SPECIAL/HADOHO", "0 sound 372|20 sound 374|40 sound 250|40 hit 4|74 end|1 3 74",
         "0 sound 372|20 sound 374|40 sound 250|40 hit 4|40 hit 5|40 hit 6|74 end|3 3 74"},
        // The per-target shots (SPECIAL/HADO, ENERGY, HO_DEN, RENMISA), 4 frames apart; the
        // stage's return from the first shot's frame 44 ends them (RENMISA does not dim).
        {"SPECIAL/HADO", "0 sound 250|10 sound 374|35 hit 4|53 end|1 2 53",
         "0 sound 250|4 sound 250|8 sound 250|10 sound 374|14 sound 374|18 sound 374|35 hit 4|"
         "39 hit 5|43 hit 6|53 end|3 6 53"},
        {"SPECIAL/ENERGY", "0 sound 250|10 sound 356|35 hit 4|53 end|1 2 53",
         "0 sound 250|4 sound 250|8 sound 250|10 sound 356|14 sound 356|18 sound 356|35 hit 4|"
         "39 hit 5|43 hit 6|53 end|3 6 53"},
        {"SPECIAL/HO_DEN", "0 sound 456|35 sound 250|35 hit 4|53 end|1 2 53",
         "0 sound 456|4 sound 456|8 sound 456|35 sound 250|35 hit 4|39 sound 250|39 hit 5|"
         "43 sound 250|43 hit 6|53 end|3 6 53"},
        {"SPECIAL/RENMISA", "0 sound 130|5 sound 130|20 sound 374|50 hit 4|59 end|1 3 59",
         "0 sound 130|4 sound 130|5 sound 130|8 sound 130|9 sound 130|13 sound 130|20 sound 374|"
         "24 sound 374|28 sound 374|50 hit 4|54 hit 5|58 hit 6|67 end|3 9 67"},
        // The arena shockwaves: every target at once, wherever it stands.
        {"SPECIAL/SAIKYO", "0 sound 356|40 hit 4|49 end|1 1 49",
         "0 sound 356|40 hit 4|40 hit 5|40 hit 6|49 end|3 1 49"},
        {"special/s_bless", "0 sound 371|20 sound 356|60 hit 4|69 end|1 2 69",
         "0 sound 371|20 sound 356|60 hit 4|60 hit 5|60 hit 6|69 end|3 2 69"},
        // The water attacks: the flood's splashes, then every target at 40; the jet, 4 frames
        // a target, ended by the first shot's stage return.
        {"SPECIAL/GESUI1", "0 sound 306|40 hit 4|59 end|1 1 59",
         "0 sound 306|40 hit 4|40 hit 5|40 hit 6|59 end|3 1 59"},
        {"SPECIAL/GESUI1:2", "0 sound 306|40 hit 4|59 end|1 1 59",
         "0 sound 306|40 hit 4|40 hit 5|40 hit 6|59 end|3 1 59"},
        {"SPECIAL/MIZUFUKI", "0 sound 235|15 sound 446|55 hit 4|78 end|1 2 78",
         "0 sound 235|4 sound 235|8 sound 235|15 sound 446|19 sound 446|23 sound 446|55 hit 4|"
         "59 hit 5|63 hit 6|78 end|3 6 78"},
        // The jet, breath and ink attacks (OIL, COLD1, SUMI), reached only by their preload rows:
        // each target struck from its own timeline.
        {"SPECIAL/OIL", "0 sound 213|15 sound 10|40 hit 4|49 end|1 2 49",
         "0 sound 213|15 sound 10|19 sound 10|23 sound 10|40 hit 4|44 hit 5|48 hit 6|57 end|3 4 "
         "57",
         80},
        {"SPECIAL/COLD1", "0 sound 176|40 sound 149|40 hit 4|49 end|1 2 49",
         "0 sound 176|40 sound 149|40 hit 4|44 sound 149|44 hit 5|48 sound 149|48 hit 6|57 end|3 "
         "4 57",
         80},
        // SUMI's splash and its droplets outlive the timelines.
        {"SPECIAL/SUMI", "0 sound 138|12 hit 4|44 end|1 1 44",
         "0 sound 138|12 hit 4|16 hit 5|20 hit 6|52 end|3 1 52", 80},
        {"SPECIAL/SUMI:2", "0 sound 138|10 hit 4|40 end|1 1 40",
         "0 sound 138|10 hit 4|14 hit 5|18 hit 6|48 end|3 1 48", 80},
        // The particle swarms (zenbaku, ayasii, UTAGOE, heatbu, daisenp), reached only by
        // their preload rows: every target struck at one frame from the spawner.
        {"special/zenbaku",
         "2 sound 124|4 sound 124|6 sound 124|8 sound 124|10 sound 124|12 sound 124|14 sound "
         "124|16 sound 124|18 sound 124|20 sound 124|22 sound 124|24 sound 124|26 sound 124|28 "
         "sound 124|30 sound 124|32 sound 124|34 sound 124|36 sound 124|44 hit 4|53 end|1 18 53",
         "2 sound 124|4 sound 124|6 sound 124|8 sound 124|10 sound 124|12 sound 124|14 sound "
         "124|16 sound 124|18 sound 124|20 sound 124|22 sound 124|24 sound 124|26 sound 124|28 "
         "sound 124|30 sound 124|32 sound 124|34 sound 124|36 sound 124|44 hit 4|44 hit 5|44 hit "
         "6|53 end|3 18 53"},
        {"special/ayasii", "0 sound 162|40 hit 4|48 end|1 1 48",
         "0 sound 162|40 hit 4|40 hit 5|40 hit 6|48 end|3 1 48"},
        {"SPECIAL/UTAGOE", "0 sound 367|53 hit 4|62 end|1 1 62",
         "0 sound 367|53 hit 4|53 hit 5|53 hit 6|62 end|3 1 62"},
        {"special/heatbu", "0 sound 357|45 hit 4|56 end|1 1 56",
         "0 sound 357|45 hit 4|45 hit 5|45 hit 6|56 end|3 1 56"},
        {"special/daisenp", "0 sound 362|55 hit 4|61 end|1 1 61",
         "0 sound 362|55 hit 4|55 hit 5|55 hit 6|61 end|3 1 61"},
        {"special/daisenp:2", "0 sound 362|55 hit 4|61 end|1 1 61",
         "0 sound 362|55 hit 4|55 hit 5|55 hit 6|61 end|3 1 61"},
        // The light-burst twins (HIKARI3, HIKARI2): each target struck at its frame 30, 4
        // frames apart; the flashes stepping one shared level all end.
        {"SPECIAL/HIKARI3", "0 sound 107|30 sound 149|30 hit 4|39 end|1 2 39",
         "0 sound 107|30 sound 149|30 hit 4|34 sound 149|34 hit 5|38 sound 149|38 hit 6|47 end|"
         "3 4 47"},
        {"SPECIAL/HIKARI2", "0 sound 107|30 sound 149|30 hit 4|39 end|1 2 39",
         "0 sound 107|30 sound 149|30 hit 4|34 sound 149|34 hit 5|38 sound 149|38 hit 6|47 end|"
         "3 4 47"},
        // special/toboe2: the rings, then the flash and sparks; each target struck at its
        // frame 39 through the hit queue.
        {"special/toboe2", "0 sound 96|39 hit 4|39 end|1 1 39",
         "0 sound 96|39 hit 4|43 hit 5|47 hit 6|47 end|3 1 47"},
        // SPECIAL/WLASER: the two beams, then the glows and bursts; each target struck at its
        // frame 10.
        {"SPECIAL/WLASER", "0 sound 58|10 sound 250|10 hit 4|34 end|1 2 34",
         "0 sound 58|10 sound 250|10 hit 4|14 sound 250|14 hit 5|18 sound 250|18 hit 6|42 end|"
         "3 4 42"},
        // SUMMON/selm, reached only by its preload row: every target struck at 222, the
        // timeline last at 257.
        {"SUMMON/selm", "0 sound 19|105 sound 14|105 sound 17|222 hit 4|257 end|1 3 257",
         "0 sound 19|105 sound 14|105 sound 17|222 hit 4|222 hit 5|222 hit 6|257 end|3 3 257", 300},
        // The ground impacts (HAKUGEK2, HAKUGEK1), reached only by their preload rows: each
        // target's ground erupts at its frame 20 and it is struck at 35, 4 frames apart.
        {"SPECIAL/HAKUGEK2", "0 sound 20|20 sound 250|35 hit 4|44 end|1 2 44",
         "0 sound 20|4 sound 20|8 sound 20|20 sound 250|24 sound 250|28 sound 250|35 hit 4|"
         "39 hit 5|43 hit 6|52 end|3 6 52"},
        {"SPECIAL/HAKUGEK1", "0 sound 20|20 sound 250|35 hit 4|44 end|1 2 44",
         "0 sound 20|4 sound 20|8 sound 20|20 sound 250|24 sound 250|28 sound 250|35 hit 4|"
         "39 hit 5|43 hit 6|52 end|3 6 52"},
        // The gas shell (GAS): each target's shell bursts at its frame 8, struck at 15.
        {"SPECIAL/GAS", "0 sound 355|8 sound 250|15 hit 4|44 end|1 2 44",
         "0 sound 355|4 sound 355|8 sound 355|8 sound 250|12 sound 250|15 hit 4|16 sound 250|"
         "19 hit 5|23 hit 6|52 end|3 6 52"},
        // The ground crack (JIBASIRI): each target's blast at its frame 10, struck at 12.
        {"SPECIAL/JIBASIRI", "0 sound 371|10 sound 250|12 hit 4|39 end|1 2 39",
         "0 sound 371|4 sound 371|8 sound 371|10 sound 250|12 hit 4|14 sound 250|16 hit 5|"
         "18 sound 250|20 hit 6|47 end|3 6 47"},
        // The sweeping beam (TELE): each target struck 20 frames after the sweep reaches
        // it; the stage brought back after the timeline's 45 frames.
        {"SPECIAL/TELE", "0 sound 371|6 sound 374|26 hit 4|53 end|1 2 53",
         "0 sound 371|3 sound 374|6 sound 374|9 sound 374|23 hit 6|26 hit 5|29 hit 4|53 end|"
         "3 4 53"},
        // The bolts (DENGEKI): every bolt leaves at 15, every target struck at 23; the
        // last flicker ends at 68.
        {"SPECIAL/DENGEKI", "0 sound 319|15 sound 80|23 sound 75|23 hit 4|68 end|1 3 68",
         "0 sound 319|15 sound 80|15 sound 80|15 sound 80|23 sound 75|23 sound 75|23 sound 75|"
         "23 hit 4|23 hit 5|23 hit 6|68 end|3 7 68"},
        // The bullets (KOUDAN2, KOUDAN1): each target struck at its frame 20, KOUDAN2's
        // flash at 25, KOUDAN1's with the hit.
        {"SPECIAL/KOUDAN2", "0 sound 392|20 hit 4|25 sound 393|49 end|1 2 49",
         "0 sound 392|20 hit 4|24 hit 5|25 sound 393|28 hit 6|29 sound 393|33 sound 393|57 end|"
         "3 4 57"},
        {"SPECIAL/KOUDAN1", "0 sound 392|20 sound 393|20 hit 4|39 end|1 2 39",
         "0 sound 392|20 sound 393|20 hit 4|24 sound 393|24 hit 5|28 sound 393|28 hit 6|"
         "47 end|3 4 47"},
        // The dark missile (yami): each target's burst and strike at its frame 35.
        {"special/yami", "0 sound 130|35 sound 250|35 hit 4|44 end|1 2 44",
         "0 sound 130|35 sound 250|35 hit 4|39 sound 250|39 hit 5|43 sound 250|43 hit 6|"
         "52 end|3 4 52"},
        // The beam, wave, breath, shield, slash and tidal attacks, reached only by their
        // preload rows. SPECIAL/KAKUSAN: the fan of beams at the targets' average hit point,
        // every target struck at 40; the stage comes back by 68.
        {"SPECIAL/KAKUSAN", "0 sound 305|40 sound 149|40 hit 4|68 end|1 2 68",
         "0 sound 305|40 sound 149|40 hit 4|40 hit 5|40 hit 6|68 end|3 2 68"},
        // SPECIAL/FROG: a shot a target 4 frames apart, each struck at its frame 50; the
        // stage comes back from the first shot's frame 79.
        {"SPECIAL/FROG", "0 sound 98|45 sound 308|50 hit 4|88 end|1 2 88",
         "0 sound 98|4 sound 98|8 sound 98|45 sound 308|49 sound 308|50 hit 4|53 sound 308|54 "
         "hit 5|58 hit 6|88 end|3 6 88"},
        // SPECIAL/DAIONPA: the notes, the rainbow at 30, the flashes at 54, every target
        // struck at 60; the stage comes back by 78.
        {"SPECIAL/DAIONPA", "0 sound 280|30 sound 246|54 sound 393|60 hit 4|78 end|1 3 78",
         "0 sound 280|30 sound 246|54 sound 393|60 hit 4|60 hit 5|60 hit 6|78 end|3 3 78"},
        // BLUE/KAENN's second module over the folder (the magic family's comes first): the
        // breath from the attacker's bone, every target struck at 50, the last flames out by
        // 81.
        {"BLUE/KAENN:8", "0 sound 136|50 hit 4|81 end|1 1 81",
         "0 sound 136|50 hit 4|50 hit 5|50 hit 6|81 end|3 1 81"},
        // SPECIAL/SHIELD, both entries: a shot a target 4 frames apart, each struck when its
        // shields arrive at its frame 6.
        {"SPECIAL/SHIELD", "0 sound 322|6 sound 20|6 hit 4|29 end|1 2 29",
         "0 sound 322|6 sound 20|6 hit 4|10 sound 20|10 hit 5|14 sound 20|14 hit 6|37 end|3 4 37"},
        {"SPECIAL/SHIELD:2", "0 sound 322|6 sound 20|6 hit 4|29 end|1 2 29",
         "0 sound 322|6 sound 20|6 hit 4|10 sound 20|10 hit 5|14 sound 20|14 hit 6|37 end|3 4 37"},
        // special/korosi: the first target alone, cut from 2 and struck at 35.
        {"special/korosi", "2 sound 421|12 sound 420|35 sound 424|35 hit 4|41 end|1 3 41",
         "2 sound 421|12 sound 420|35 sound 424|35 hit 4|41 end|1 3 41"},
        // SPECIAL/TUNAMI: the flood across the arena, every target struck at 40.
        {"SPECIAL/TUNAMI", "0 sound 306|40 hit 4|59 end|1 1 59",
         "0 sound 306|40 hit 4|40 hit 5|40 hit 6|59 end|3 1 59"},
        // The napalm shell and rocket (NAPARM, ROKET): each target struck from its own
        // timeline; ROKET's stage ramp back is its last task.
        {"SPECIAL/NAPARM", "0 sound 130|20 sound 374|40 hit 4|54 end|1 2 54",
         "0 sound 130|4 sound 130|8 sound 130|20 sound 374|24 sound 374|28 sound 374|40 hit 4|44 "
         "hit 5|48 hit 6|62 end|3 6 62",
         100},
        {"SPECIAL/ROKET", "0 sound 130|30 sound 374|50 hit 4|68 end|1 2 68",
         "0 sound 130|30 sound 374|34 sound 374|38 sound 374|50 hit 4|54 hit 5|58 hit 6|68 end|3 4 "
         "68",
         100},
        // The powder, spray and pink breath (KONA, SHOWER): each target struck from its own
        // timeline; KONA's pool runner ends the frame after the tint.
        {"SPECIAL/KONA", "0 sound 286|48 sound 411|70 hit 4|100 end|1 2 100",
         "0 sound 286|48 sound 411|52 sound 411|56 sound 411|70 hit 4|74 hit 5|78 hit 6|100 end|3 "
         "4 100",
         120},
        {"SPECIAL/SHOWER", "0 sound 287|32 sound 267|90 hit 4|111 end|1 2 111",
         "0 sound 287|4 sound 287|8 sound 287|32 sound 267|36 sound 267|40 sound 267|90 hit 4|94 "
         "hit 5|98 hit 6|119 end|3 6 119",
         140},
        // PINK: one timeline, every target struck at frame 80.
        {"SPECIAL/PINK", "0 sound 287|48 sound 411|80 hit 4|109 end|1 2 109",
         "0 sound 287|48 sound 411|80 hit 4|80 hit 5|80 hit 6|109 end|3 2 109", 140},
        // The musical notes: JAMMER2 strikes every target at 60, its stage ramp back the last
        // task; JAMMER strikes each target at its own frame 30.
        {"SPECIAL/JAMMER2", "0 sound 286|54 sound 393|60 hit 4|78 end|1 2 78",
         "0 sound 286|54 sound 393|60 hit 4|60 hit 5|60 hit 6|78 end|3 2 78", 100},
        {"SPECIAL/JAMMER", "0 sound 286|24 sound 393|30 hit 4|49 end|1 2 49",
         "0 sound 286|4 sound 286|8 sound 286|24 sound 393|28 sound 393|30 hit 4|32 sound 393|34 "
         "hit 5|38 hit 6|57 end|3 6 57",
         100},
        // The projectile strikes, reached by their preload rows only: each target struck at
        // its own frame (KAEN2 15, DOKUEKI 50, SMOG 25, GEKI1 12), 4 frames apart.
        {"SPECIAL/KAEN2", "0 sound 355|4 sound 355|8 sound 355|14 sound 124|15 hit 4|39 end|1 4 39",
         "0 sound 355|4 sound 355|4 sound 355|8 sound 355|8 sound 355|8 sound 355|12 sound 355|"
         "12 sound 355|14 sound 124|15 hit 4|16 sound 355|18 sound 124|19 hit 5|22 sound 124|"
         "23 hit 6|47 end|3 12 47"},
        {"SPECIAL/DOKUEKI", "0 sound 178|50 sound 149|50 hit 4|59 end|1 2 59",
         "0 sound 178|50 sound 149|50 hit 4|54 sound 149|54 hit 5|58 sound 149|58 hit 6|67 end|"
         "3 4 67"},
        {"SPECIAL/SMOG", "0 sound 138|25 hit 4|30 end|1 1 30",
         "0 sound 138|25 hit 4|29 hit 5|33 hit 6|38 end|3 1 38"},
        {"SPECIAL/GEKI1", "0 sound 371|10 sound 20|12 hit 4|34 end|1 2 34",
         "0 sound 371|10 sound 20|12 hit 4|14 sound 20|16 hit 5|18 sound 20|20 hit 6|42 end|3 4 "
         "42"},
        // The arena blasts, reached by their preload rows only: every target struck at 35.
        {"SPECIAL/NETU", "35 hit 4|49 end|1 0 49", "35 hit 4|35 hit 5|35 hit 6|49 end|3 0 49"},
        {"SPECIAL/REIKI", "0 sound 356|35 hit 4|49 end|1 1 49",
         "0 sound 356|35 hit 4|35 hit 5|35 hit 6|49 end|3 1 49"},
        {"SPECIAL/GEKI2", "0 sound 371|0 sound 124|25 sound 250|35 hit 4|54 end|1 3 54",
         "0 sound 371|0 sound 124|25 sound 250|25 sound 250|25 sound 250|35 hit 4|35 hit 5|"
         "35 hit 6|54 end|3 5 54"},
        // The fountains, reached by their preload rows only: each target struck at its frame
        // 60, 4 frames apart (MAGMA2 every target at once); the sprays end once their last
        // particles have faded.
        {"SPECIAL/MAGMA", "0 sound 357|60 hit 4|87 end|1 1 87",
         "0 sound 357|60 hit 4|64 hit 5|68 hit 6|95 end|3 1 95"},
        {"SPECIAL/MAGMA2", "0 sound 357|60 hit 4|87 end|1 1 87",
         "0 sound 357|60 hit 4|60 hit 5|60 hit 6|87 end|3 1 87"},
        {"SPECIAL/ONSEN", "0 sound 267|60 hit 4|87 end|1 1 87",
         "0 sound 267|60 hit 4|64 hit 5|68 hit 6|95 end|3 1 95"},
        {"SPECIAL/CHIKASUI", "0 sound 267|60 hit 4|87 end|1 1 87",
         "0 sound 267|60 hit 4|64 hit 5|68 hit 6|95 end|3 1 95"},
        {"SPECIAL/KINZAN", "0 sound 286|60 hit 4|69 end|1 1 69",
         "0 sound 286|60 hit 4|64 hit 5|68 hit 6|77 end|3 1 77"},
        // The stream and storm attacks (AWA2, KAHUN, HUBUKI), reached only by their preload
        // rows: each target struck from its own timeline, 4 frames apart; AWA2's dim back
        // ends at 78, HUBUKI's 9 frames after its last timeline.
        {"SPECIAL/AWA2", "0 sound 287|60 hit 4|78 end|1 1 78",
         "0 sound 287|60 hit 4|64 hit 5|68 hit 6|78 end|3 1 78", 100},
        {"SPECIAL/KAHUN", "0 sound 105|40 hit 4|49 end|1 1 49",
         "0 sound 105|40 hit 4|44 hit 5|48 hit 6|57 end|3 1 57", 80},
        {"SPECIAL/KAHUN:2", "0 sound 105|40 hit 4|49 end|1 1 49",
         "0 sound 105|40 hit 4|44 hit 5|48 hit 6|57 end|3 1 57", 80},
        {"SPECIAL/HUBUKI", "8 sound 176|45 sound 149|45 hit 4|73 end|1 2 73",
         "8 sound 176|12 sound 176|16 sound 176|45 sound 149|45 hit 4|49 sound 149|49 hit 5|53 "
         "sound 149|53 hit 6|81 end|3 6 81",
         100},
        // The starfall twins and the tail (NOZAN, SAZAN, SCORP), reached only by their
        // preload rows: every target struck at one frame, the stage back from the last.
        {"SPECIAL/NOZAN", "0 sound 291|70 sound 250|70 hit 4|98 end|1 2 98",
         "0 sound 291|70 sound 250|70 hit 4|70 hit 5|70 hit 6|98 end|3 2 98", 120},
        {"SPECIAL/SAZAN", "0 sound 291|70 sound 250|70 hit 4|98 end|1 2 98",
         "0 sound 291|70 sound 250|70 hit 4|70 hit 5|70 hit 6|98 end|3 2 98", 120},
        {"SPECIAL/SCORP", "0 sound 98|32 hit 4|48 end|1 1 48",
         "0 sound 98|32 hit 4|32 hit 5|32 hit 6|48 end|3 1 48", 80},
        // The quasar burst (KUEISA), reached only by its preload row: every target struck at
        // 70, the stage back over 20 frames from 79.
        {"SPECIAL/KUEISA", "0 sound 305|70 hit 4|98 end|1 1 98",
         "0 sound 305|70 hit 4|70 hit 5|70 hit 6|98 end|3 1 98", 120},
        // The letter, atom, light triangle and missile attacks (NONOSI), reached only by their
        // preload rows: each target struck from its own timeline.
        {"SPECIAL/NONOSI", "0 sound 289|50 hit 4|79 end|1 1 79",
         "0 sound 289|50 hit 4|54 hit 5|58 hit 6|87 end|3 1 87", 120},
        // ATMIC and TRIANGLE end with the stage's undimming.
        {"SPECIAL/ATMIC", "0 sound 207|90 sound 250|90 hit 4|109 end|1 2 109",
         "0 sound 207|90 sound 250|90 hit 4|94 sound 250|94 hit 5|98 sound 250|98 hit 6|109 "
         "end|3 4 109",
         140},
        {"SPECIAL/TRIANGLE", "0 sound 255|63 sound 149|63 hit 4|88 end|1 2 88",
         "0 sound 255|63 sound 149|63 hit 4|67 sound 149|67 hit 5|71 sound 149|71 hit 6|88 "
         "end|3 4 88",
         120},
        {"SPECIAL/MISAIRU", "0 sound 130|20 hit 4|39 end|1 1 39",
         "0 sound 130|20 hit 4|24 hit 5|28 hit 6|47 end|3 1 47", 80},
        {"SPECIAL/HARRIER", "0 sound 101|15 hit 4|39 end|1 1 39",
         "0 sound 101|15 hit 4|19 hit 5|23 hit 6|47 end|3 1 47", 80},
        // The sickle and self-destruct attacks (KAMA2, KAMA, JIBAKU1), reached only by their
        // preload rows: the sickles strike each target at its frame 17, the small blast at once.
        {"SPECIAL/KAMA2", "0 sound 131|17 hit 4|39 end|1 1 39",
         "0 sound 131|17 hit 4|21 hit 5|25 hit 6|47 end|3 1 47", 80},
        {"SPECIAL/KAMA", "0 sound 131|17 hit 4|39 end|1 1 39",
         "0 sound 131|17 hit 4|21 hit 5|25 hit 6|47 end|3 1 47", 80},
        {"SPECIAL/JIBAKU1", "0 sound 124|0 hit 4|19 end|1 1 19",
         "0 sound 124|0 hit 4|4 hit 5|8 hit 6|27 end|3 1 27", 80},
        // SPECIAL/B_2: each target struck at its frame 72; the stage's return ends it.
        {"SPECIAL/B_2", "0 sound 120|72 sound 250|72 hit 4|88 end|1 2 88",
         "0 sound 120|72 sound 250|72 hit 4|76 sound 250|76 hit 5|80 sound 250|80 hit 6|88 end|"
         "3 4 88",
         100},
        // The draining orb twins (KYUU2, KYUU): each target struck at its frame 90 with the
        // attacker's sound; the last drips fall to the frame after the last timeline.
        {"SPECIAL/KYUU2", "0 sound 126|90 sound 31|90 hit 4|110 end|1 2 110",
         "0 sound 126|90 sound 31|90 hit 4|94 sound 31|94 hit 5|98 sound 31|98 hit 6|118 end|"
         "3 4 118",
         140},
        {"SPECIAL/KYUU", "0 sound 126|90 sound 7|90 hit 4|110 end|1 2 110",
         "0 sound 126|90 sound 7|90 hit 4|94 sound 7|94 hit 5|98 sound 7|98 hit 6|118 end|"
         "3 4 118",
         140},
        // SPECIAL/TIMEDMG: only the first target warped and struck, at 39; the stage back
        // once only the tracking is left.
        {"SPECIAL/TIMEDMG", "4 sound 385|39 hit 4|53 end|1 1 53",
         "4 sound 385|39 hit 4|53 end|1 1 53", 80},
        // The whirlwind and the laser (UZUMAKI, REZA1): whirls 90 frames apart, each struck at
        // its frame 34; beams a frame apart, each struck at its frame 7.
        {"SPECIAL/UZUMAKI", "0 sound 78|34 hit 4|49 end|1 1 49",
         "0 sound 78|34 hit 4|90 sound 78|124 hit 5|180 sound 78|214 hit 6|229 end|3 3 229", 260},
        {"SPECIAL/REZA1", "3 sound 58|7 hit 4|14 end|1 1 14",
         "3 sound 58|4 sound 58|5 sound 58|7 hit 4|8 hit 5|9 hit 6|16 end|3 3 16", 40},
        // SUMMON/PELO, reached only by its preload row: every target struck at 235; the
        // snow's last flakes end it after the timeline's 255.
        {"SUMMON/PELO",
         "5 sound 612|5 sound 613|5 sound 614|85 sound 615|85 sound 616|170 sound 617|170 sound "
         "618|170 sound 619|200 sound 620|200 sound 621|200 sound 622|235 hit 4|259 end|1 11 259",
         "5 sound 612|5 sound 613|5 sound 614|85 sound 615|85 sound 616|170 sound 617|170 sound "
         "618|170 sound 619|200 sound 620|200 sound 621|200 sound 622|235 hit 4|235 hit 5|235 hit "
         "6|259 end|3 11 259",
         300},
        // SUMMON/KESP, reached only by its preload row: every target struck at 239; the
        // stage's return after the timeline's 259 ends it.
        {"SUMMON/KESP",
         "4 sound 314|4 sound 315|4 sound 316|24 sound 317|24 sound 318|24 sound 319|104 sound "
         "320|104 sound 321|104 sound 322|114 sound 323|114 sound 324|114 sound 325|184 sound "
         "326|184 sound 327|184 sound 328|239 hit 4|262 end|1 15 262",
         "4 sound 314|4 sound 315|4 sound 316|24 sound 317|24 sound 318|24 sound 319|104 sound "
         "320|104 sound 321|104 sound 322|114 sound 323|114 sound 324|114 sound 325|184 sound "
         "326|184 sound 327|184 sound 328|239 hit 4|239 hit 5|239 hit 6|262 end|3 15 262",
         300},
        // SUMMON/SOLKA, reached only by its preload row: every target struck at 215; the
        // camera player ends it at 229.
        {"SUMMON/SOLKA",
         "10 sound 497|10 sound 498|10 sound 499|55 sound 500|55 sound 501|55 sound 502|150 sound "
         "503|150 sound 504|150 sound 505|215 hit 4|229 end|1 9 229",
         "10 sound 497|10 sound 498|10 sound 499|55 sound 500|55 sound 501|55 sound 502|150 sound "
         "503|150 sound 504|150 sound 505|215 hit 4|215 hit 5|215 hit 6|229 end|3 9 229",
         300},
        // SUMMON/VORNE, reached only by its preload row: every target struck at 305; the
        // timeline, the scorch and the ground wave end together at 335.
        {"SUMMON/VORNE",
         "10 sound 623|10 sound 624|10 sound 625|90 sound 626|90 sound 627|90 sound 628|180 sound "
         "629|180 sound 630|180 sound 631|268 sound 632|268 sound 633|268 sound 634|305 hit 4|335 "
         "end|1 12 335",
         "10 sound 623|10 sound 624|10 sound 625|90 sound 626|90 sound 627|90 sound 628|180 sound "
         "629|180 sound 630|180 sound 631|268 sound 632|268 sound 633|268 sound 634|305 hit 4|305 "
         "hit 5|305 hit 6|335 end|3 12 335",
         400},
        // The smog, sand and leaf attacks (OSEN, SUNA, KONOHA): one timeline for all the
        // targets, every target struck in one frame (80, 35, 40); SUNA's last grains end it.
        {"SPECIAL/OSEN", "0 sound 186|80 hit 4|99 end|1 1 99",
         "0 sound 186|80 hit 4|80 hit 5|80 hit 6|99 end|3 1 99", 120},
        {"SPECIAL/SUNA", "0 sound 105|35 hit 4|64 end|1 1 64",
         "0 sound 105|35 hit 4|35 hit 5|35 hit 6|64 end|3 1 64", 80},
        {"SPECIAL/KONOHA", "0 sound 104|40 hit 4|50 end|1 1 50",
         "0 sound 104|40 hit 4|40 hit 5|40 hit 6|50 end|3 1 50", 70},
        // The thread, flash and charm attacks (ITO, HIKARI, yuwaku): each target struck at
        // its frame 36, at 30 with its sound, or at 40; the charm's stage back after every
        // other task.
        {"SPECIAL/ITO", "0 sound 106|36 hit 4|49 end|1 1 49",
         "0 sound 106|36 hit 4|40 hit 5|44 hit 6|57 end|3 1 57", 70},
        {"SPECIAL/HIKARI", "0 sound 107|30 sound 149|30 hit 4|39 end|1 2 39",
         "0 sound 107|30 sound 149|30 hit 4|34 sound 149|34 hit 5|38 sound 149|38 hit 6|47 end|"
         "3 4 47",
         70},
        {"special/yuwaku", "0 sound 125|40 hit 4|69 end|1 1 69",
         "0 sound 125|40 hit 4|44 hit 5|48 hit 6|77 end|3 1 77", 100},
        // The bullet, searchlight, wave, disc and spit attacks (MGBEAM, SARCHI, ONPA,
        // KIENGIRI, tan): each target struck at its frame 15, 16, 23, 16 or 12; SARCHI's
        // stage back after its first timeline ends it.
        {"SPECIAL/MGBEAM", "0 sound 101|15 hit 4|39 end|1 1 39",
         "0 sound 101|15 hit 4|19 hit 5|23 hit 6|47 end|3 1 47", 70},
        {"SPECIAL/SARCHI", "0 sound 98|16 hit 4|48 end|1 1 48",
         "0 sound 98|16 hit 4|20 hit 5|24 hit 6|48 end|3 1 48", 70},
        {"SPECIAL/ONPA", "0 sound 280|23 hit 4|28 end|1 1 28",
         "0 sound 280|23 hit 4|27 hit 5|31 hit 6|36 end|3 1 36", 70},
        {"SPECIAL/KIENGIRI", "0 sound 103|16 hit 4|39 end|1 1 39",
         "0 sound 103|16 hit 4|20 hit 5|24 hit 6|47 end|3 1 47", 70},
        {"special/tan", "0 sound 102|12 hit 4|39 end|1 1 39",
         "0 sound 102|12 hit 4|16 hit 5|20 hit 6|47 end|3 1 47", 70},
    };
    std::string list;
    ASSERT_EQ(run("list", &list), 0);
    int index = 0;
    for (const auto &c : cases) {
        if (index++ % TRACE_SHARES != GetParam()) continue;
        SCOPED_TRACE(c.spec);
        // Listed as built (a module without a folder by its entries).
        const bool folderless = std::string(c.spec).rfind("start_", 0) == 0;
        const std::string folder = std::string(c.spec).substr(0, std::string(c.spec).find(':'));
        const size_t at = list.find(folderless ? "? entries " : folder + " entries ");
        ASSERT_NE(at, std::string::npos);
        const std::string row = list.substr(at, list.find('\n', at) - at);
        EXPECT_NE(row.find(folder), std::string::npos);
        EXPECT_EQ(row.substr(row.size() - 6), " built");
        for (const char *mask : {"10", "70"}) {
            const std::string lines = trace(std::string(c.spec) + " --targets " + mask +
                                            " --actor 0 --frames " + std::to_string(c.frames));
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
INSTANTIATE_TEST_SUITE_P(Shares, HmdataFxTraces, testing::Range(0, TRACE_SHARES));

// Limit modules that only their preload rows reach, drawn on the sample's battle stage:
// at each frame given, pixels in the colours of the module's textures where the same
// frame without a target (the entry returns at once) shows none.
TEST_F(HmdataFx, SnapshotsShowThePreloadedLimitsForms) {
    struct {
        const char *folder;
        std::vector<int> frames;
    } cases[] = {
        {"limit3/mrk_toln", {30}},   // the sparks of the burst
        {"LIMIT3/C_M", {140, 180}},  // the core and wave; the blast column
        {"limit3/s_d", {45}},        // the falling stars and rings
        {"limit3/e_r", {40}},        // the first strike's splash
        {"limit3/w_lune", {30}},     // the moon
        {"limit2/solvane", {10}},    // the columns and smoke
        {"LIMIT2/SPARK", {45}},      // the crackles, power and spark models
        {"limit2/fendra", {40, 60}}, // the flares hovering; swelling
        {"limit/fortn", {20, 33}},   // the sign and floating heart; the targets' hearts
        {"LIMIT2/CURIOBOX", {14}},   // the hammer coming down, the dust
        // The icicle and rock attacks.
        {"special/turara", {12}}, // the frost ring, puffs and shards
        {"SPECIAL/RAKU", {20}},   // the quarters bouncing with their shadows
        // Enemy attacks. SUMMON/LASTBOSS plays whatever the mask, so a run without a target
        // is no bare stage to compare with: its trace and sheet rows stand for it.
        // The enemy attacks that only their preload rows reach (weapon/kel_u, weapon4 and
        // weapon3 play all the same without a target, so the contact sheet judges them
        // instead).
        {"weapon/beam1", {20}}, // the bursts and bubbles on the target
        // The card-suit attacks: the cards, then each suit's own effect.
        {"SPECIAL/SPADE1", {60}},      // the big card turned over
        {"special/heart1", {60}},      // the big card (the sparkles are the battle's own)
        {"SPECIAL/club1", {100}},      // the swelling quake model
        {"SPECIAL/DIA1", {100}},       // the coins, sparkles and glows
        {"special/joker1", {60}},      // the big card (the extra model is the scene's)
        {"SPECIAL/SPADE2", {60}},      // the big card
        {"special/heart2", {115}},     // the circle, disc and motes
        {"SPECIAL/CLUB2", {110, 125}}, // the orb and bolts; the rocks and sparks
        {"SPECIAL/DIA2", {100}},       // the blade
        {"special/joker2", {105}},     // the clock
        // SUMMON/WARDENS: the first warden's sparks flying to the target, still over the floor
        // (by 167 they lie over the pink backdrop, in the module's own hues).
        {"SUMMON/WARDENS", {160}},
        // Enemy attacks. SUMMON/LASTBOSS, weapon/weapon1, SPECIAL/LASBOSS1 and WEAPON/WEAPON2
        // play whatever the mask, so a run without a target is no bare stage to compare
        // with, and MAGEND's drops (an eighth of a cell) light too few pixels to count:
        // their trace and sheet rows stand for them. TOSEKI at the stone's faces and the
        // dust at the target, PUNCH at the fists' after-images.
        {"SPECIAL/TOSEKI", {22}},
        {"SPECIAL/PUNCH", {3}},
        // SUMMON/wirbo: the funnel standing over the targets, smoke and rocks rising.
        {"SUMMON/wirbo", {200}},
        // SUMMON/BRISTAM: the circling dust and the dust falling by the risen creature.
        {"SUMMON/BRISTAM", {110}},
        // SPECIAL/SEKIKA: the beams reaching the target; the crust bursting.
        {"SPECIAL/SEKIKA", {20, 90}},
        // SPECIAL/NADARE: the mounds crumbling; SPECIAL/REITO: the crystal falling apart.
        {"SPECIAL/NADARE", {80}},
        {"SPECIAL/REITO", {50}},
        // SUMMON/GORVEN: the smoke where the slab lands.
        {"SUMMON/GORVEN", {170}},
        // The charged blasts: the light gathering at the caster, before the flash.
        {"SPECIAL/TYOKYU", {10}},
        {"SPECIAL/SYAKU", {10}},
        {"SPECIAL/RE_DO", {10}},
        {"SPECIAL/HADOHO", {10}},
        // The per-target shots: the impact at the target; HO_DEN's bolt.
        {"SPECIAL/HADO", {12}},
        {"SPECIAL/ENERGY", {12}},
        {"SPECIAL/HO_DEN", {26}},
        {"SPECIAL/RENMISA", {24}},
        // SPECIAL/SAIKYO, special/s_bless and SPECIAL/GESUI1's flood play whatever the mask:
        // their trace and sheet rows stand for them. MIZUFUKI at the geyser.
        {"SPECIAL/MIZUFUKI", {25}},
        // The jet, breath and ink attacks: OIL's jet and sprays on the target, COLD1's dots
        // and ice block.
        {"SPECIAL/OIL", {7}},
        {"SPECIAL/COLD1", {25}},
        {"SPECIAL/SUMI", {14}}, // the blobs arriving and the splash
        // The particle swarms: the blasts and smoke, the mist, the notes, the heat, the dust.
        {"special/zenbaku", {20}},
        {"special/ayasii", {20}},
        {"SPECIAL/UTAGOE", {30}},
        {"special/heatbu", {25}},
        {"special/daisenp", {30}},
        // SUMMON/selm: the burst's drops flying out from the sphere.
        {"SUMMON/selm", {62}},
        // The ground impacts: the debris, rings and blast erupting under the target.
        {"SPECIAL/HAKUGEK2", {25}},
        {"SPECIAL/HAKUGEK1", {25}},
        // The gas shell: the fragments and billowing smoke at the target.
        {"SPECIAL/GAS", {14}},
        // The ground crack: the crack, fragments and dust reaching the target.
        {"SPECIAL/JIBASIRI", {12}},
        // The sweeping beam: the sparks, smoke and rings at the struck target.
        {"SPECIAL/TELE", {24}},
        // The bolts: the glow and the rings of sparks wrapping the target.
        {"SPECIAL/DENGEKI", {30}},
        // The bullets: the sparks and rings bursting from the target; KOUDAN1's string.
        {"SPECIAL/KOUDAN2", {26}},
        {"SPECIAL/KOUDAN1", {10}},
        // The dark missile: its smoke streak; the bursts at the target.
        {"special/yami", {26, 37}},
        // The beam, wave, breath, shield, slash and tidal attacks. KAKUSAN: the core, the
        // beams and the sparks on the target.
        {"SPECIAL/KAKUSAN", {10}},
        {"SPECIAL/FROG", {20}},    // the beams sweeping at the target, the tips
        {"SPECIAL/DAIONPA", {58}}, // the flash and the light particles on the target
        {"SPECIAL/SHIELD", {4}},   // the shields' trails on their way
        {"special/korosi", {8}},   // the slashes across the target
        // SPECIAL/TUNAMI's flood rolls whatever the mask: its trace and sheet rows stand for
        // it.
        // BLUE/KAENN's flames do not depend on the targets: its trace and sheet rows stand
        // for it.
        // The napalm shell's dome, ring and fragments; the rocket in flight.
        {"SPECIAL/NAPARM", {25}},
        {"SPECIAL/ROKET", {15}},
        // KONA's light and pink puffs on the target (its stream is drawn on the battle's
        // common texture).
        {"SPECIAL/KONA", {60}},
        {"SPECIAL/SHOWER", {60}},  // the stream arriving, the flash and its drops
        {"SPECIAL/PINK", {20}},    // the cone and the swarm of stars
        {"SPECIAL/JAMMER2", {12}}, // the notes on their way to the targets' centre
        {"SPECIAL/JAMMER", {28}},  // the flash and sparks on the target
        // The projectile strikes: KAEN2's fireballs and flames, DOKUEKI's drops, SMOG's
        // sheets and sparks, GEKI1's crack and bursts.
        {"SPECIAL/KAEN2", {6, 15}},
        {"SPECIAL/DOKUEKI", {20, 44}},
        {"SPECIAL/SMOG", {12}},
        {"SPECIAL/GEKI1", {8}},
        // The arena blasts (NETU, REIKI, GEKI2) play at the arena's middle whatever the mask:
        // their trace and sheet rows stand for them.
        // The fountains in full spray (MAGMA2, one for all targets, plays whatever the
        // mask); KINZAN's coins.
        {"SPECIAL/MAGMA", {30}},
        {"SPECIAL/ONSEN", {30}},
        {"SPECIAL/CHIKASUI", {30}},
        {"SPECIAL/KINZAN", {20}},
        // The stream and storm attacks: AWA2's bubbles and water sheet, KAHUN's ray and
        // haze, HUBUKI's gust and ice.
        {"SPECIAL/AWA2", {40}},
        {"SPECIAL/KAHUN", {20}},
        {"SPECIAL/HUBUKI", {20}},
        // NOZAN, SAZAN and KUEISA play over the origin without a target: their trace and
        // sheet rows stand for them. SCORP's tail and tips.
        {"SPECIAL/SCORP", {12}},
        // The letter, atom, light triangle and missile attacks: NONOSI's launch flash,
        // ATMIC's domes and sparks round the atom, TRIANGLE's light over the target,
        // MISAIRU's smoke line, HARRIER's volley.
        {"SPECIAL/NONOSI", {8}},
        {"SPECIAL/ATMIC", {35}},
        {"SPECIAL/TRIANGLE", {45}},
        {"SPECIAL/MISAIRU", {10}},
        {"SPECIAL/HARRIER", {6}},
        // The sickle and self-destruct attacks: the sickles at the target with the cuts; the
        // blasts around the attacker.
        {"SPECIAL/KAMA2", {16}},
        {"SPECIAL/KAMA", {16}},
        {"SPECIAL/JIBAKU1", {5}},
        // SPECIAL/B_2: the debris thrown up around the target.
        {"SPECIAL/B_2", {56}},
        // The draining orbs: the orb over the target, the sparkles spiralling onto it.
        {"SPECIAL/KYUU2", {25}},
        {"SPECIAL/KYUU", {25}},
        // SPECIAL/TIMEDMG: the dials tumbling around the target and the hands over it.
        {"SPECIAL/TIMEDMG", {25}},
        // The whirlwind's tornado, sparks and streamers; the laser's beam and glow.
        {"SPECIAL/UZUMAKI", {20}},
        {"SPECIAL/REZA1", {6}},
        // SUMMON/PELO: the ice blocks breaking into their triangles.
        {"SUMMON/PELO", {228}},
        // SUMMON/KESP: the bolts spinning out from the creature.
        {"SUMMON/KESP", {200}},
        // SUMMON/SOLKA: the flame stream, the streaks and the flying balls.
        {"SUMMON/SOLKA", {180}},
        // SUMMON/VORNE: the bolts falling, the dome flying in and bursting, the flames.
        {"SUMMON/VORNE", {30, 55, 115, 150}},
        // The smog, sand and leaf attacks: the bursts and sparks on the target; the sand
        // hits on it; the whirlwind of leaves over it.
        {"SPECIAL/OSEN", {36}},
        {"SPECIAL/SUNA", {36}},
        {"SPECIAL/KONOHA", {30}},
        // The threads circling the target; the flare and sparks on it; the heart gliding
        // with its sparkles.
        {"SPECIAL/ITO", {20}},
        {"SPECIAL/HIKARI", {32}},
        {"special/yuwaku", {15}},
        // The bullets' hits on the target; the sparks where the beams reach it; the cuts on
        // it; the blobs reaching it with the hits. ONPA's rings show their backs to a view
        // behind the attacker and its sparks are the battle's own texture: the contact
        // sheet judges it instead.
        {"SPECIAL/MGBEAM", {12}},
        {"SPECIAL/SARCHI", {12}},
        {"SPECIAL/KIENGIRI", {13}},
        {"special/tan", {12}},
    };
    const std::string root = " --root '" + dir + "/sample'";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        std::string frames, out;
        for (int f : c.frames)
            frames += (frames.empty() ? "" : ",") + std::to_string(f);
        for (const char *mask : {"10", "0"})
            ASSERT_EQ(run(std::string("snapshot ") + c.folder + " --targets " + mask +
                              " --actor 0 --frames " + frames + " --out " +
                              (mask[0] == '0' ? "plain" : "limit") + root,
                          &out),
                      0)
                << out;
        std::string file = c.folder;
        std::replace(file.begin(), file.end(), '/', '-');
        const int hue = folder_hue(c.folder);
        for (int f : c.frames) {
            const std::string name = "/" + file + "-1-f" + std::to_string(f) + ".png";
            const picture shown = read_png(get("limit" + name)),
                          plain = read_png(get("plain" + name));
            ASSERT_EQ(shown.width, 640) << f;
            ASSERT_EQ(plain.width, 640) << f;
            auto near_hue = [&](const uint8_t *px) {
                const int h = pixel_hue(px);
                return h >= 0 && ((h - hue + 360) % 360) < 80;
            };
            int formed = 0;
            for (int y = 0; y < 480; y++)
                for (int x = 0; x < 640; x++)
                    formed += near_hue(shown.at(x, y)) && !near_hue(plain.at(x, y));
            EXPECT_GT(formed, 100) << "frame " << f;
        }
    }
}

} // namespace
