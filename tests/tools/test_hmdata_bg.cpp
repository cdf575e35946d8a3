// hmdata bg: a description becomes the three background sections, and each dumps as
// text; descriptions and files it cannot take are refused.
#include <string>

#include "support/hmdata_fixture.h"

namespace {

// Runs the bg command through the fixture, which is handed "bg " so that the tests name only what
// follows it. One test builds a scene into hm.mim, hm.map and hm.fda and reads each one back with
// dump. The other feeds in bad descriptions and files and checks exit status and message.
class hmdata_bg : public hmdata_fixture {
  protected:
    hmdata_bg() : hmdata_fixture("bg ") {}
};

// Picture position 0,0 lands at -160,-120 and the 32 x 32 back splits into four 16-pixel tiles, so
// the cover at 0,16 dumps as x -160, y -104. Its 500 and blend 1 come back as Depth 500 and mode
// 1.
const char SCENE[] = "palettes 1\nramp 0 1 4 4 4 4 28 28 28\n"
                     "picture 32 32\nchecker 0 0 0 32 32 16 1 2\n"
                     "back 0 0 0 32 32 0\ncover 0 0 16 16 16 0 500 blend 1\n"
                     "lower 0 0 0 32 32 0\n";

TEST_F(hmdata_bg, BuildsSectionsAndDumpsThem) {
    put("scene.txt", SCENE);
    std::string out;
    ASSERT_EQ(run("build scene.txt hm", &out), 0) << out;
    ASSERT_EQ(run("dump hm.mim", &out), 0) << out;
    EXPECT_EQ(out, "palettes 1 of 256 entries at 0,480 (kind 1)\n"
                   "image 0 at 0,0: 512 bytes a row, 256 rows\n"
                   "image 1 absent\n");
    ASSERT_EQ(run("dump hm.map", &out), 0) << out;
    // Texture positions follow on across layers: the back tiles take u 0 to 48 and the cover tile
    // 64.
    EXPECT_EQ(out, "BG Sprites\n"
                   "# 0: x -160, y-120, u0, v0, clut30720 Depth 32896\n"
                   "# 1: x -144, y-120, u16, v0, clut30720 Depth 32896\n"
                   "# 2: x -160, y-104, u32, v0, clut30720 Depth 32896\n"
                   "# 3: x -144, y-104, u48, v0, clut30720 Depth 32896\n"
                   "Cover data\n"
                   "# 4: x -160, y-104, u64, v0, clut30720 Depth 500\n"
                   "# 0: x -160, y-120, u0, v0, clut30720 Depth 32896\n");
    ASSERT_EQ(run("dump hm.fda", &out), 0) << out;
    EXPECT_NE(out.find("Background Data\n# 0: page 1 ,u 0.000000"), std::string::npos) << out;
    EXPECT_NE(out.find("Cover Data\n# 0: page 1 ,mode 1,u 0.000000, v0.000000, pal0, x-160, "
                       "y-104 Depth500 texture15"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Lower Plain Data\n# 0: page 1,mode 0,u 0, v 0, pal0, x-160, y-120 "
                       "Depth4096 texture1"),
              std::string::npos)
        << out;
    // SCENE has no upper statement, so its heading must not appear.
    EXPECT_EQ(out.find("Upper Plain Data"), std::string::npos) << out;
}

TEST_F(hmdata_bg, RefusesWhatItCannotTake) {
    struct bad {
        const char *text, *message;
    };
    // The second row fails on its left edge, 8, which is no multiple of 16.
    const bad cases[] = {
        {"picture 16 16\nback 0 0 0 16 16 0\n", "palette"},
        {"palettes 1\npicture 16 16\nback 0 8 0 16 16 0\n", "tile grid"},
        {"palettes 1\nfrobnicate 3\n", "line 2: unknown statement frobnicate"},
        {"palettes 1\npicture 16 16\nback 0 0 0 16 16 0 blend 1\n", "cannot blend"},
        {"palettes 1\n", "no tiles"},
    };
    for (const bad &c : cases) {
        SCOPED_TRACE(c.text);
        put("bad.txt", c.text);
        std::string out;
        // The reason goes to stderr, so it is merged into out for the search below.
        EXPECT_EQ(run("build bad.txt hm 2>&1", &out), 1);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    put("junk.fda", std::string(60, '\x7f'));
    std::string out;
    EXPECT_EQ(run("dump junk.fda 2>&1", &out), 1);
    EXPECT_NE(out.find("not a prebuilt background"), std::string::npos) << out;
    EXPECT_EQ(run("dump scene.xyz 2>&1", &out), 1);
    // An unknown command exits with 2, refused input with 1.
    EXPECT_EQ(run("frob 2>&1", &out), 2);
}

} // namespace
