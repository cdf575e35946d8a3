// hmdata fx over a sample data set: the registry's modules listed one a line, and the
// fire's trace on the battle scene agreeing with its frames (each target struck at the
// spawner's first frame, three flames of 14 frames a target, the last gone after frame
// 17), the battle's own hit mark traced too, and a module that is not listed refused;
// pictures of the fire's frames showing its flames' colours, and the contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "support/hmdata_fixture.h"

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
        int flames = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                auto near_hue = [&](const uint8_t *c) {
                    const int h = pixel_hue(c);
                    // The palettes run from the module's hue up by at most 29 + 40 a row.
                    return h >= 0 && ((h - hue + 360) % 360) < 80;
                };
                if (near_hue(fire.at(x, y)) && !near_hue(plain.at(x, y))) flames++;
            }
        EXPECT_GT(flames, 10) << "frame " << frame;
    }
    EXPECT_NE(run("snapshot MAGIC/FIRE --frames 2 " + root + " 2>&1", &out), 0);
    EXPECT_NE(out.find("--out"), std::string::npos) << out;
}

// One row for the one built module: four quarter-size frames that are not blank (the
// battle's rows of each), and its
// folder written under them in the debug font's white.
TEST_F(HmdataFx, ContactSheetOfTheBuiltModules) {
    std::string out;
    ASSERT_EQ(run("sheet --out sheet.png --root '" + dir + "/sample'", &out), 0) << out;
    EXPECT_NE(out.find("sheet sheet.png modules 1\n"), std::string::npos) << out;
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
    EXPECT_GT(ink, 40) << "the caption MAGIC/FIRE";
}

} // namespace
