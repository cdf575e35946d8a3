// hmdata's battle model commands: animation packs from text and back, model sets packed
// into folders and archives, descriptors dumped, archive names, raw parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/hmdata_fixture.h"

namespace {

// The names passed to put, get and run share the fixture's directory, so a file written by one
// command is an input of the next and the order inside each test matters.
class hmdata_models_test : public hmdata_fixture {};

TEST_F(hmdata_models_test, amp_pack_and_dump_round_trip) {
    // A frame line starts with three numbers and then carries three per rotation entry. Nine
    // numbers therefore give the 2 rotation entries the dump reports for animation 0, and the six
    // under shift 2 give one.
    const std::string text = "anim shift 0\n"
                             "frame 0 50 0  -1024 0 12  5 5 5\n"
                             "frame 3 -900 0  -1000 0 12  5 4 5\n"
                             "anim shift 2\n"
                             "frame 1 2 3  8 -8 400\n";
    // The rotations under shift 2 are 8, -8 and 400, all multiples of 4, so packing loses none of
    // their bits.
    put("a.txt", text);
    ASSERT_EQ(run("amp pack a.txt A.A00"), 0);
    std::string dump;
    ASSERT_EQ(run("amp dump A.A00", &dump), 0);
    EXPECT_NE(dump.find("# animation 0: 2 rotation entries, 2 frames (2 in its data)"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("frame 3 -900 0  -1000 0 12  5 4 5\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("anim shift 2\nframe 1 2 3  8 -8 400\n"), std::string::npos) << dump;
    // The dump packs again into the same file.
    put("b.txt", dump);
    ASSERT_EQ(run("amp pack b.txt B.A00"), 0);
    // Comparing whole files shows that the dump keeps what the packer needs, and that its "#
    // animation" lines are accepted as input.
    EXPECT_EQ(get("A.A00"), get("B.A00"));

    // Shift 2 leaves no room for the two low bits, so a rotation must divide by 1 << 2 = 4. The 3
    // here does not, and the command ends with 1 instead of rounding it. The 2>&1 brings the
    // message into the captured output.
    put("bad.txt", "anim shift 2\nframe 0 0 0  3 0 0\n");
    std::string error;
    EXPECT_EQ(run("amp pack bad.txt C.A00 2>&1", &error), 1);
    EXPECT_NE(error.find("not a multiple of 4"), std::string::npos) << error;
}

TEST_F(hmdata_models_test, model_set_packed_and_dumped) {
    ASSERT_EQ(run("bmodel box -10 -10 -10 10 10 10 200 40 40 BOX.P"), 0);
    put("a.txt", "anim shift 0\nframe 0 0 0  0 0 0  0 0 0\n");
    ASSERT_EQ(run("amp pack a.txt A.A00"), 0);
    // A bone line gives the parent, the length and optionally a part file. The root has parent -1,
    // and a # starts a comment, so the second bone has no part.
    put("set.txt", "name ENEMY012.DAT\nkind 0\nbone -1 0 BOX.P\nbone 0 -40  # no part\n"
                   "weapon BOX.P\nanims A.A00\n");
    ASSERT_EQ(run("bmodel pack set.txt out"), 0);
    for (const char *f : {"ENEMY012.D", "ENEMY012.P00", "ENEMY012.W00", "ENEMY012.A00"})
        EXPECT_TRUE(std::filesystem::exists(dir + "/out/" + f)) << f;
    // A part file takes the number of its bone. Bone 1 has no part, so P01 is not written, and a
    // part on a third bone would still be P02.
    EXPECT_FALSE(std::filesystem::exists(dir + "/out/ENEMY012.P01"));
    std::string dump;
    ASSERT_EQ(run("bmodel dump out/ENEMY012.D", &dump), 0);
    EXPECT_NE(dump.find("bones 2\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("bone 1 parent 0 length -40 parts 0\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("weapons 1\n"), std::string::npos) << dump;
    // The same list goes into an archive when the target ends in .lgp, and into a folder
    // otherwise.
    ASSERT_EQ(run("bmodel pack set.txt out.lgp"), 0);
    std::string names;
    // The command prints the archive name for each file name. A name it cannot map gives a dash,
    // and the exit code is still 0.
    ASSERT_EQ(run("bmodel name ENEMY012.P03 STAGE07.A00 NOBODY.D", &names), 0);
    EXPECT_EQ(names, "ENEMY012.P03 AMAP\nSTAGE07.A00 ONDA\nNOBODY.D -\n");
}

TEST_F(hmdata_models_test, shadow_and_marker_parts) {
    ASSERT_EQ(run("lmd shadow 120 KAGE.DAT"), 0);
    ASSERT_EQ(run("lmd marker 20 250 250 40 MARK.DAT"), 0);
    std::string dump;
    ASSERT_EQ(run("lmd dump KAGE.DAT", &dump), 0);
    EXPECT_NE(dump.find("vertices 9\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("triangles 8\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("polygons built 8\n"), std::string::npos) << dump;
    // The length 4 is needed because the string constructor would otherwise stop at the first zero
    // byte and write a file of one byte.
    put("BAD.DAT", std::string("\x40\0\0\0", 4));
    EXPECT_EQ(run("lmd dump BAD.DAT 2>/dev/null"), 1);
}

TEST_F(hmdata_models_test, raw_model_packed_dumped_and_converted) {
    // A textured quad on the TIM's page (x 0, four-bit) and a gouraud triangle.
    put("part.txt", "vertex 0 0 0\nvertex 10 0 0\nvertex 0 10 0\nvertex 10 10 0\ntpage 0\n"
                    "texquad 0 1 2 3  2 1  9 1  2 6  9 6  0x0000 64\n"
                    "tri 0 1 2  255 0 0  0 255 0  0 0 255 semi\n");
    ASSERT_EQ(run("lmd pack part.txt MARK.LMD"), 0);
    std::string lmd;
    ASSERT_EQ(run("lmd dump MARK.LMD", &lmd), 0);
    EXPECT_NE(lmd.find("textured quads 1\ntriangles 1\n"), std::string::npos) << lmd;
    // A quad line that ends after three vertex numbers is refused with exit code 1.
    put("bad.txt", "texquad 0 1 2\n");
    EXPECT_EQ(run("lmd pack bad.txt X.LMD 2>/dev/null"), 1);
    put("a.txt", "anim shift 0\nframe 0 50 0  0 0 0  0 0 0\nframe 0 40 0  8 0 0  0 0 0\n");
    // tail -c +17 starts at byte 17, so the first 16 bytes of the pack are dropped and the rest
    // serves as a bare animation section in the raw model.
    ASSERT_EQ(run("amp pack a.txt A.A00 && tail -c +17 A.A00 > A.AMP"), 0);
    ASSERT_EQ(run("tim make 0 16 16 T.TIM"), 0);
    put("HEAD.B", "header");
    // The lines from mdl to end make one section and each section line adds another, which gives 1
    // + 3 = 4. The model comes first, so it is section 0, the number handed to the dump below.
    put("list.txt", "mdl\nbone -1 0 MARK.LMD\nbone 0 -30  # bare\nend\nsection HEAD.B\n"
                    "section A.AMP\nsection T.TIM\n");
    ASSERT_EQ(run("rawmodel pack list.txt ENEMY003.DAT"), 0);
    std::string dump;
    ASSERT_EQ(run("rawmodel dump ENEMY003.DAT 0", &dump), 0);
    // The first section at 20 fits a four-byte count followed by four four-byte offsets: 4 + 4 * 4
    // = 20.
    EXPECT_NE(dump.find("sections 4\nsection 0 at 20 size "), std::string::npos) << dump;
    EXPECT_NE(dump.find("model section 0: bones 2 root part 0\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("bone 1 parent 0 length -30 part 0\n"), std::string::npos) << dump;

    std::string out;
    // The converter splits the raw file into the separate files that bmodel reads, named after the
    // input. The counts it prints match the list: one animation section, one texture and no
    // weapons.
    ASSERT_EQ(run("battlemodel convert enemy ENEMY003.DAT", &out), 0) << out;
    EXPECT_NE(out.find("bones 2\nanimations 1\nweapons 0\ntextures 1\n"), std::string::npos) << out;
    ASSERT_EQ(run("bmodel dump ENEMY003.D", &dump), 0);
    EXPECT_NE(dump.find("bone 1 parent 0 length -30 parts 0\n"), std::string::npos) << dump;
    // The header section comes through byte for byte, even though its content here is plain text.
    EXPECT_EQ(get("ENEMY003.B"), get("HEAD.B"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/ENEMY003.P00"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/ENEMY003.T00"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/ENEMY003.A00"));

    // A stage has no skeleton: after the header come its parts and then the texture. Two parts are
    // numbered from 0, so the last one is P01.
    put("stage.txt", "section HEAD.B\nsection MARK.LMD\nsection MARK.LMD\nsection T.TIM\n");
    ASSERT_EQ(run("rawmodel pack stage.txt STAGE04.DAT"), 0);
    ASSERT_EQ(run("battlemodel convert stage STAGE04.DAT", &out), 0) << out;
    EXPECT_EQ(out, "parts 2\ntextures 1\n");
    EXPECT_TRUE(std::filesystem::exists(dir + "/STAGE04.P01"));

    // The file is a first word of 9 with nothing behind it. Both the dump and the converter have
    // to refuse it with exit code 1.
    put("BAD.DAT", std::string("\x09\0\0\0", 4));
    EXPECT_EQ(run("rawmodel dump BAD.DAT 2>/dev/null"), 1);
    EXPECT_EQ(run("battlemodel convert enemy BAD.DAT 2>/dev/null"), 1);
}

} // namespace
