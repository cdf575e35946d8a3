// hmdata walkmesh and encounter: sections packed from their texts and dumped back, the
// neighbours found from shared edges, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/hmdata_fixture.h"
#include "walkmesh_writer.h"

namespace {

using hmdata_walkmesh = hmdata_fixture;

// The two triangles share the edge between 0,100,0 and 100,0,5: edge 1 of the first and edge 0 of
// the second, run in opposite directions. The text names no neighbours, so pack has to find them.
// The dump prints the links behind a '#', so packing the dump must find them again to give equal
// bytes.
TEST_F(hmdata_walkmesh, PacksTrianglesWithTheirSharedEdgesAndDumpsThem) {
    put("mesh.txt", "# one square\n"
                    "tri 0,0,0 0,100,0 100,0,5\n"
                    "tri 100,0,5 0,100,0 100,100,5  # the second half\n");
    ASSERT_EQ(run("walkmesh pack mesh.txt mesh.id"), 0);
    std::string bytes = get("mesh.id");
    std::vector<walkmesh_tri> tris;
    std::vector<walkmesh_links> links;
    std::string error;
    ASSERT_EQ(walkmesh_read(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &tris,
                            &links, &error),
              1)
        << error;
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_EQ(tris[1].v[2], (walkmesh_point{100, 100, 5}));
    // Link i belongs to the edge from corner i to the next corner, and holds the neighbour's
    // index, or -1 where no triangle shares that edge.
    EXPECT_EQ(links[0], (walkmesh_links{-1, 1, -1}));
    EXPECT_EQ(links[1], (walkmesh_links{0, -1, -1}));

    std::string text;
    ASSERT_EQ(run("walkmesh dump mesh.id", &text), 0);
    EXPECT_NE(text.find("tri 100,0,5 0,100,0 100,100,5  # 1: links 0 -1 -1"), std::string::npos)
        << text;
    put("again.txt", text);
    ASSERT_EQ(run("walkmesh pack again.txt again.id"), 0);
    EXPECT_EQ(get("again.id"), bytes);

    ASSERT_EQ(run("walkmesh grid 3 2 50 grid.id"), 0);
    // A grid of 3 by 2 squares has two triangles to a square, 12 in all: 4 bytes, then 30 for each
    // triangle, make 364.
    EXPECT_EQ(get("grid.id").size(), 4u + 12 * 30);
}

TEST_F(hmdata_walkmesh, RefusesBadTrianglesAndShortSections) {
    // All three points lie on one line, so the triangle has no area.
    put("flat.txt", "tri 0,0,0 10,10,0 20,20,0\n");
    EXPECT_NE(run("walkmesh pack flat.txt out 2>/dev/null"), 0);
    // Seen from above, these corners run round the opposite way to those of the triangles in
    // mesh.txt, so the order of corners matters.
    put("wound.txt", "tri 0,0,0 100,0,0 0,100,0\n");
    EXPECT_NE(run("walkmesh pack wound.txt out 2>/dev/null"), 0);
    put("garbled.txt", "tri 0,0 1,1,1 2,2,2\n");
    EXPECT_NE(run("walkmesh pack garbled.txt out 2>/dev/null"), 0);
    // The length is explicit because a plain C string would stop at the first zero and leave one
    // byte. No triangle data follows these four.
    put("short.id", std::string("\x05\x00\x00\x00", 4));
    EXPECT_NE(run("walkmesh dump short.id 2>/dev/null"), 0);
}

TEST_F(hmdata_walkmesh, EncounterSetsRoundTrip) {
    put("enc.txt", "set 0\non 1\ndivisor 8\nnormal 1 100 16\nnormal 5 105 63\n"
                   "default 200 0\nspecial 3 300 2\nset 1\nword 11 0x1234\n");
    ASSERT_EQ(run("encounter pack enc.txt enc.bin"), 0);
    std::string bytes = get("enc.bin");
    // Two sets of 12 words, 2 bytes to a word.
    ASSERT_EQ(bytes.size(), 48u);
    encounter_set_words sets[2];
    std::string error;
    ASSERT_EQ(
        encounter_read(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), sets, &error),
        1);
    // Word 0 joins the on flag with the divisor, normal N lands in word N, and special 3 lands in
    // word 9. A word line sets a word by its index, which is how set 1 gets its word 11.
    EXPECT_EQ(sets[0][0], encounter_flags(true, 8));
    EXPECT_EQ(sets[0][1], encounter_battle(100, 16));
    EXPECT_EQ(sets[0][5], encounter_battle(105, 63));
    EXPECT_EQ(sets[0][9], encounter_battle(300, 2));
    EXPECT_EQ(sets[1][11], 0x1234);
    std::string text;
    ASSERT_EQ(run("encounter dump enc.bin", &text), 0);
    put("again.txt", text);
    ASSERT_EQ(run("encounter pack again.txt again.bin"), 0);
    EXPECT_EQ(get("again.bin"), bytes);
    // Normal 5 was taken above; 6 is already out of range.
    put("bad.txt", "set 0\nnormal 6 1 1\n");
    EXPECT_NE(run("encounter pack bad.txt out 2>/dev/null"), 0);
    put("short.bin", "0123");
    EXPECT_NE(run("encounter dump short.bin 2>/dev/null"), 0);
}

// Every section dump checks that it was given its own kind of section: another kind's
// is refused with one line that names the file, whatever its size.
TEST_F(hmdata_walkmesh, EachSectionDumpRefusesAnotherKindsSection) {
    ASSERT_EQ(run("walkmesh grid 3 2 50 walkmesh.bin"), 0);
    put("camera.txt", "rotation 4096 0 0 0 4096 0 0 0 4096\ntranslation 0 0 0\n"
                      "offset 0 0\ndistance 300\n");
    ASSERT_EQ(run("camera pack camera.txt camera.bin"), 0);
    // Set 1 is left out on purpose: a text that gives one set still packs, and the result must
    // dump at the end of this test.
    put("enc.txt", "set 0\non 1\n");
    ASSERT_EQ(run("encounter pack enc.txt enc.bin"), 0);
    const struct {
        const char *dump, *section;
    } cases[] = {
        {"camera", "walkmesh.bin"},  {"camera", "enc.bin"},         {"walkmesh", "camera.bin"},
        {"walkmesh", "enc.bin"},     {"encounter", "walkmesh.bin"}, {"encounter", "camera.bin"},
        {"mapinfo", "walkmesh.bin"}, {"modellist", "walkmesh.bin"}, {"modellist", "camera.bin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.dump) + " dump " + c.section);
        std::string out;
        EXPECT_EQ(run(std::string(c.dump) + " dump " + c.section, &out), 1);
        // One newline in all means that nothing of a dump was printed before the refusal.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        // With position 0, rfind can match only at the very start of the output.
        EXPECT_EQ(out.rfind(std::string("hmdata ") + c.dump + ": " + c.section, 0), 0u) << out;
    }
    // Each still dumps its own.
    for (const char *own :
         {"walkmesh dump walkmesh.bin", "camera dump camera.bin", "encounter dump enc.bin"})
        EXPECT_EQ(run(std::string(own) + " >/dev/null"), 0) << own;
}

} // namespace
