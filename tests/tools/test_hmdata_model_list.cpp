// hmdata modellist: a list packed from its text reads back as the game's parser sees it,
// dumps to the same text, and bad texts and short sections are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_model_list_writer.h"
#include "support/hmdata_fixture.h"

namespace {

using hmdata_model_list = hmdata_fixture;

const char *const LIST = "list 0 7\n"
                         "model hero 3 aaaa.hrc 4096\n"
                         "  light 255 128 0 0 4096 -4096\n"
                         "  light 1 2 3 4 5 6\n"
                         "  light 0 0 0 0 0 0\n"
                         "  ambient 40 50 60\n"
                         "  anim stand.a 1\n"
                         "  anim walk.a 259\n"
                         "model box -1 bbbb.hrc 2048\n"
                         "  light 0 0 0 0 0 0\n"
                         "  light 0 0 0 0 0 0\n"
                         "  light 0 0 0 0 0 0\n"
                         "  ambient 0 0 0\n";

TEST_F(hmdata_model_list, PacksItsTextAndDumpsTheSameText) {
    put("list.txt", std::string("# two models\n") + LIST);
    ASSERT_EQ(run("modellist pack list.txt list.bin"), 0);
    const std::string bytes = get("list.bin");
    field_model_list_input in;
    std::string error;
    ASSERT_EQ(field_model_list_read(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(),
                                    0, &in, &error),
              1)
        << error;
    ASSERT_EQ(in.models.size(), 2u);
    EXPECT_EQ(in.models[0].light_dir[0][2], -4096);
    EXPECT_EQ(in.models[0].anims[1].speed_factor, 259);
    EXPECT_EQ(in.models[1].value, -1);
    std::string text;
    ASSERT_EQ(run("modellist dump list.bin", &text), 0);
    EXPECT_EQ(text, LIST);

    // The loose form carries the skeleton as a path of its own length.
    put("loose.txt", "list 0 0\nmodel m 0 c:\\1d\\long\\path.hrc 4096\n  ambient 1 2 3\n");
    ASSERT_EQ(run("modellist pack -loose loose.txt loose.bin"), 0);
    ASSERT_EQ(run("modellist dump -loose loose.bin loose.out"), 0);
    EXPECT_NE(get("loose.out").find("model m 0 c:\\1d\\long\\path.hrc 4096"), std::string::npos);
}

TEST_F(hmdata_model_list, RefusesBadTextsAndShortSections) {
    const std::string bad[] = {
        "light 1 2 3 4 5 6\n",                       // before a model
        "model a 0 b 4096\n  light 256 0 0 0 0 0\n", // colour past a byte
        "model a 0 b 4096\n  anim x\n",              // no speed factor
        "model a 0 ninechars 4096\n",                // section skeletons hold 8
        "model a 0 b 4096\n  shade 1\n",             // unknown record
        "model a 0 b 4096\n" + std::string(4, ' ') +
            "light 0 0 0 0 0 0\n  light 0 0 0 0 0 0\n"
            "  light 0 0 0 0 0 0\n  light 0 0 0 0 0 0\n", // four lights
    };
    for (const std::string &text : bad) {
        put("bad.txt", text);
        EXPECT_NE(run("modellist pack bad.txt out 2>/dev/null"), 0) << text;
    }
    put("list.txt", LIST);
    ASSERT_EQ(run("modellist pack list.txt list.bin"), 0);
    put("short.bin", get("list.bin").substr(0, 40));
    EXPECT_NE(run("modellist dump short.bin 2>/dev/null"), 0);
    EXPECT_NE(run("modellist frob 2>/dev/null"), 0);
}

} // namespace
