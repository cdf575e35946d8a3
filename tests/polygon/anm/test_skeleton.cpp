// Skeleton text, the traversal list, bone lengths and the bone-model operations.
#include <gtest/gtest.h>

#include "polygon/anm/anm_fixture.h"
#include "file/file_fixture.h"
#include "hrc_writer.h"
#include "support/capture.h"

using namespace anm_test;

namespace {

class hrc_test : public data_root_test {};

TEST_F(hrc_test, ReadsBonesModelsAndParents) {
    std::vector<hrc_writer_bone> bones = {
        {"hip", "root", 1.5f, {"HIPA", "HIPB"}},
        {"chest", "hip", 4.0f, {}},
        {"head", "chest", 2.0f, {"HEAD"}},
        {"tail", "Root", 1.0f, {}}, // another letter case: not a root bone, no such bone
    };
    put("skel/body.hrc", "# a comment line :BONES 9\n" + hrc_write_text("BODY", bones));
    skeleton *s = hrc_read_file("skel", "body.hrc");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->bone_count, 4);
    EXPECT_EQ(s->draw, 1);
    EXPECT_STREQ(s->bones[0].name, "hip");
    EXPECT_FLOAT_EQ(s->bones[0].length, -1.5f);
    ASSERT_EQ(s->bones[0].model_count, 2);
    EXPECT_STREQ(s->bones[0].model_names[1], "HIPB");
    EXPECT_EQ(s->bones[0].models[1].resource, nullptr);
    EXPECT_EQ(s->bones[0].parent, -1);
    EXPECT_EQ(s->bones[1].parent, 0);
    EXPECT_EQ(s->bones[2].parent, 1);
    EXPECT_EQ(s->bones[3].parent, 0);
    EXPECT_EQ(s->bones[1].models, nullptr);
    skeleton_free(s);
    // The folder is left as it was.
    put("top.hrc", hrc_write_text("TOP", {{"a", "root", 1.0f, {}}}));
    s = hrc_read_file(nullptr, "top.hrc");
    ASSERT_NE(s, nullptr);
    skeleton_free(s);
}

TEST_F(hrc_test, HeaderRules) {
    struct row {
        const char *text;
        int32_t bones; // -1: refused
    };
    const row rows[] = {
        // A bone count of 0 counts as 1; other keys are skipped with their value.
        {"junk words :HEADER_BLOCK 2 :BONES 0 :SKELETON X  a root 1 0", 1},
        {":HEADER_BLOCK 1 :CHANNELS 2  a root 1 0  b a 1 0", 2},
        // :HEADER_BLOCK inside the header sets the entry count again.
        {":HEADER_BLOCK 1 :HEADER_BLOCK 3 :FRAMES 7 :BONES 1  a root 1 0", 1},
        {"no header at all a root 1 0", -1},
        {":HEADER_BLOCK 1 :SKELETON X  a root 1 0", -1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        put("t.hrc", r.text);
        skeleton *s = hrc_read_file(nullptr, "t.hrc");
        if (r.bones < 0) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->bone_count, r.bones);
        skeleton_free(s);
    }
}

TEST_F(hrc_test, CountsBeyondTheFileAreRefusedWithOneLine) {
    struct row {
        const char *text;
        const char *message;
    };
    const row rows[] = {
        {":HEADER_BLOCK 1 :BONES 2000000000 a root 1 0",
         "ERROR: INVALID BONE COUNT 2000000000 IN SKELETON FILE t.hrc \n"},
        {":HEADER_BLOCK 1 :BONES 2 a root 1 0 b a 1", // the second bone is cut short
         "ERROR: INVALID BONE COUNT 2 IN SKELETON FILE t.hrc \n"},
        {":HEADER_BLOCK 1 :BONES 1 a root 1 100000 M1 M2",
         "ERROR: INVALID MODEL COUNT 100000 IN SKELETON FILE t.hrc \n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        put("t.hrc", r.text);
        std::string text =
            capture_debug([] { EXPECT_EQ(hrc_read_file(nullptr, "t.hrc"), nullptr); });
        EXPECT_EQ(text, r.message);
    }
    EXPECT_EQ(hrc_read_file(nullptr, "missing.hrc"), nullptr);
}

// A damaged word shifts the words after it; the reader says so rather than reading a
// model name as a count of 0 or dropping a bone from the walk unseen.
TEST_F(hrc_test, ShiftedOrBrokenWordsAreNamedWithOneLine) {
    struct row {
        const char *text;
        bool refused;
        const char *message;
    };
    const row rows[] = {
        {":HEADER_BLOCK 1 :BONES ? a root 1 0", true,
         "ERROR: NO BONES IN THE HEADER OF SKELETON FILE t.hrc \n"},
        // The second bone's length is lost: its model count is read as its length.
        {":HEADER_BLOCK 1 :BONES 2 a root 1 1 MA b a 1 MB c", true,
         "ERROR: BONE 1 OF SKELETON FILE t.hrc HAS NO NUMBER FOR ITS LENGTH OR MODEL COUNT \n"},
        {":HEADER_BLOCK 1 :BONES 1 a root x1 0", true,
         "ERROR: BONE 0 OF SKELETON FILE t.hrc HAS NO NUMBER FOR ITS LENGTH OR MODEL COUNT \n"},
        {":HEADER_BLOCK 1 :BONES 2 a root -1.5 0 b a 2e1 +0", false, ""},
        {":HEADER_BLOCK 1 :BONES 2 a root 1 0 b bgdy 1 0", false,
         "ERROR: BONE b OF SKELETON FILE t.hrc NAMES NO BONE bgdy AS ITS PARENT \n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        put("t.hrc", r.text);
        skeleton *s = nullptr;
        std::string text = capture_debug([&] { s = hrc_read_file(nullptr, "t.hrc"); });
        EXPECT_EQ(s == nullptr, r.refused);
        EXPECT_EQ(text, r.message);
        skeleton_free(s);
    }
}

TEST(Skeleton, TraversalVisitsParentsBeforeChildrenInBoneOrder) {
    skeleton *s = make_skeleton(
        {{"A", "root", 0}, {"B", "A", 0}, {"E", "A", 0}, {"D", "root", 0}, {"F", "B", 0}});
    render_setup setup;
    render_setup_init(&setup);
    setup.load_models = 0;
    setup.flags = 0x2000;
    skeleton_load_models(nullptr, s, &setup, nullptr);
    EXPECT_EQ(s->root_count, 2);
    EXPECT_EQ(s->flags, 0x2000u);
    std::vector<std::string> want = {"A+", "B+", "F+", "F-", "B-", "E+", "E-", "A-", "D+", "D-"};
    EXPECT_EQ(traversal_names(s), want);
    skeleton_free(s);

    // A bone without a parent name falls back to its parent index.
    s = make_skeleton({{"A", "root", 0}, {"B", "A", 0}});
    mem_free(s->bones[1].parent_name, "test", 0);
    s->bones[1].parent_name = nullptr;
    skeleton_load_models(nullptr, s, &setup, nullptr);
    EXPECT_EQ(traversal_names(s), (std::vector<std::string>{"A+", "B+", "B-", "A-"}));
    skeleton_free(s);
}

TEST(Skeleton, DuplicateNamesCannotLoopTheWalk) {
    // B names A as parent and A (the second) names B: each bone is entered once.
    skeleton *s = make_skeleton({{"A", "root", 0}, {"B", "A", 0}, {"A", "B", 0}});
    render_setup setup;
    render_setup_init(&setup);
    setup.load_models = 0;
    skeleton_load_models(nullptr, s, &setup, nullptr);
    EXPECT_EQ(traversal_names(s), (std::vector<std::string>{"A+", "B+", "A+", "A-", "B-", "A-"}));
    skeleton_free(s);
}

TEST(Skeleton, NoRootGivesNoTraversal) {
    skeleton *s = make_skeleton({{"A", "B", 0}, {"B", "A", 0}});
    skeleton_load_models(nullptr, s, nullptr, nullptr);
    EXPECT_EQ(s->root_count, 0);
    EXPECT_EQ(s->traversal, nullptr);
    skeleton_free(s);
    skeleton_load_models(nullptr, nullptr, nullptr, nullptr);
}

TEST(Skeleton, LengthsTakeTheVertexScale) {
    skeleton *s = make_skeleton({{"A", "root", -1.5f}});
    render_setup setup;
    render_setup_init(&setup);
    setup.vertex_scale = 2.0f;
    setup.load_models = 0;
    skeleton_load_models(nullptr, s, &setup, nullptr);
    EXPECT_FLOAT_EQ(s->bones[0].length, -3.0f);
    skeleton_scale_lengths(0.5f, s);
    EXPECT_FLOAT_EQ(s->bones[0].length, -1.5f);
    skeleton_free(s);
}

class skeleton_model_test : public anm_app_test {};

TEST_F(skeleton_model_test, GroupWordAndModelInfo) {
    skeleton *s = make_skeleton({{"A", "root", 0}, {"B", "A", 0}});
    rsd_resource *r = bare_model();
    attach(1, r, s);
    s->app = app;
    skeleton_set_group_word(0, s);
    EXPECT_EQ(r->group->enabled, 0);
    skeleton_set_group_word(1, s);
    EXPECT_EQ(r->group->enabled, 1);

    skeleton_model_info info{};
    EXPECT_EQ(skeleton_bone_model_info(0, s, &info), 0);
    EXPECT_EQ(skeleton_bone_model_info(5, s, &info), 0);
    float_matrix world;
    mat_identity(&world);
    world.m[3][1] = 7.0f;
    *matrix_set_get(0, r->matrices) = world;
    ASSERT_EQ(skeleton_bone_model_info(1, s, &info), 1);
    EXPECT_FLOAT_EQ(info.world.m[3][1], 7.0f);
    EXPECT_EQ(info.polygon, nullptr);
    skeleton_free(s); // frees the model with the skeleton's app record
}

TEST_F(skeleton_model_test, ModelsAreFreedWithoutAnAppRecord) {
    // The leak checker of the sanitizer build sees a model left behind.
    skeleton *s = make_skeleton({{"A", "root", 0}, {"B", "A", 0}});
    attach(0, bare_model(), s);
    attach(1, bare_model(), s);
    ASSERT_EQ(s->app, nullptr);
    skeleton_free(s);
}

} // namespace
