// hmdata camera and hmdata mapinfo: sections packed from their text forms, read back,
// dumped to text again, and their refusals.
#include <gtest/gtest.h>

#include <string>

#include "map_info_writer.h"
#include "support/hmdata_fixture.h"

namespace {

using hmdata_map_info = hmdata_fixture;

// Packs a small text through the tool, then reads the section with map_info_parse directly, so the
// packer is checked against a reader other than its own dump command. A dump and second pack
// follow to cover the fields not checked one by one.
TEST_F(hmdata_map_info, MapInfoTextPacksTheSectionTheFieldReads) {
    put("info.txt", "# a small map\n"
                    "camera_height -120\n"
                    "limits -400 -300 400 300\n"
                    "limit_line 1\n"
                    "plain_size 256 128 0 0\n"
                    "gateway 2 -10 0 0 10 0 0 5 6 7 612 192\n"
                    "door 11 0 -5 0 0 5 0 3 4 2 1\n"
                    "arrow 2 1 0 0 0 1\n");
    ASSERT_EQ(run("mapinfo pack info.txt info.bin"), 0);
    std::string bytes = get("info.bin");
    // An assertion, not an expectation, so that a section of the wrong length ends the test before
    // its bytes are parsed.
    ASSERT_EQ(bytes.size(), MAP_INFO_WRITER_SIZE);

    map_info_spec info;
    std::string error;
    ASSERT_EQ(map_info_parse(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &info,
                             &error),
              1)
        << error;
    EXPECT_EQ(info.camera_height, -120);
    EXPECT_EQ(info.limits[1], -300);
    EXPECT_EQ(info.limit_line_mode, 1);
    EXPECT_EQ(info.plain_size[1], 128);
    // The first number of a gateway, door or arrow line is its slot, so "gateway 2 -10 ..." fills
    // gateways[2] with -10 as its first coordinate, and the last two numbers, 612 and 192, are the
    // destination map and direction.
    EXPECT_EQ(info.gateways[2].end1[0], -10);
    EXPECT_EQ(info.gateways[2].dest_map, 612);
    EXPECT_EQ(info.gateways[2].dest_direction, 192);
    // The text has no line for gateway 0, so this is the value the packer gives an unused slot;
    // trigger 0 below likewise gets 255, not zero.
    EXPECT_EQ(info.gateways[0].dest_map, 0x7FFF);
    EXPECT_EQ(info.triggers[11].door_byte, 3);
    EXPECT_EQ(info.triggers[11].kind, 2);
    EXPECT_EQ(info.triggers[0].door_byte, 255);
    EXPECT_EQ(info.arrows[2].shown, 1);
    EXPECT_EQ(info.arrows[2].kind, 1);

    // The dump packs to the same bytes.
    ASSERT_EQ(run("mapinfo dump info.bin again.txt"), 0);
    ASSERT_EQ(run("mapinfo pack again.txt again.bin"), 0);
    EXPECT_EQ(get("again.bin"), bytes);
    std::string printed;
    // With no output file named, the dump goes to standard output, where run captures it.
    ASSERT_EQ(run("mapinfo dump info.bin", &printed), 0);
    EXPECT_NE(printed.find("gateway 2 -10 0 0 10 0 0 5 6 7 612 192\n"), std::string::npos)
        << printed;
}

TEST_F(hmdata_map_info, CameraTextPacksTheSectionTheFieldReads) {
    put("camera.txt", "rotation 4096 0 0 0 -4096 0 0 0 4096\n"
                      "translation 1 -2 3000\n"
                      "offset 8 -6\n"
                      "distance 300\n");
    ASSERT_EQ(run("camera pack camera.txt camera.bin"), 0);
    std::string bytes = get("camera.bin");
    ASSERT_EQ(bytes.size(), CAMERA_WRITER_SIZE);
    camera_spec c;
    std::string error;
    ASSERT_EQ(
        camera_parse(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &c, &error), 1)
        << error;
    // The nine rotation values are stored flat in text order, so index 4 is the fifth, the middle
    // of the matrix.
    EXPECT_EQ(c.rotation[4], -4096);
    EXPECT_EQ(c.translation[2], 3000);
    EXPECT_EQ(c.offset_x, 8);
    EXPECT_EQ(c.offset_y, -6);
    EXPECT_EQ(c.distance, 300);
    ASSERT_EQ(run("camera dump camera.bin again.txt"), 0);
    ASSERT_EQ(run("camera pack again.txt again.bin"), 0);
    EXPECT_EQ(get("again.bin"), bytes);
}

TEST_F(hmdata_map_info, RefusesBadTextAndShortSections) {
    // Each text has one thing wrong. The gateway line has the full twelve numbers, as the good one
    // above does, so only its slot can cause the refusal.
    const char *texts[] = {
        "limits 1 2 3\n",                     // too few values
        "limits 1 2 3 4 5\n",                 // too many
        "gateway 12 0 0 0 0 0 0 0 0 0 0 0\n", // no slot 12
        "camera_height 40000\n",              // does not fit
        "colour 3\n",                         // unknown key
    };
    for (const char *text : texts) {
        put("bad.txt", text);
        EXPECT_NE(run("mapinfo pack bad.txt out.bin"), 0) << text;
    }
    put("short.bin", std::string(100, '\0'));
    EXPECT_NE(run("mapinfo dump short.bin"), 0);
    put("tiny.bin", std::string(37, '\0'));
    EXPECT_NE(run("camera dump tiny.bin"), 0);
    // A command with neither pack nor dump after it must fail too.
    EXPECT_NE(run("mapinfo"), 0);
}

} // namespace
