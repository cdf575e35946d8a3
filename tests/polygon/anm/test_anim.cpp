// Binary animation files, the record's channel setters, and animation text converted
// into binary files.
#include <gtest/gtest.h>

#include <cstring>

#include "anim_writer.h"
#include "file/file_fixture.h"
#include "polygon/anm.h"
#include "polygon/rsd.h"
#include "support/capture.h"
#include "tool_file.h"

namespace {

// Pins down one in-memory layout, a 24-byte root followed by 12 bytes per bone in every frame, and
// follows it through files and text conversion. The record test needs no disk. The fixture tests
// write files under a data root and read results back through either the test tools' own reader or
// the engine's loader, so that writer and loader are checked apart. Convert mode is process-wide
// state: writing and converting only produce files while it is nonzero, so the fixture sets it to
// 1 for each test and puts the old value back afterwards.
class anim_file_test : public data_root_test {
  protected:
    void SetUp() override {
        data_root_test::SetUp();
        saved_mode = rsd_get_convert_mode();
        rsd_set_convert_mode(1);
    }
    void TearDown() override {
        rsd_set_convert_mode(saved_mode);
        data_root_test::TearDown();
    }
    // The ASSERT here ends only this helper. The calling test runs on, with the failure recorded.
    void put_bytes(const std::string &name, const std::vector<uint8_t> &bytes) const {
        ASSERT_TRUE(tool_write_file(host(name).c_str(), bytes.data(), bytes.size()));
    }
    // Decodes with the test tools' reader instead of anim_read_file, so a mistake shared by the
    // engine's writer and loader can't cancel itself out. It returns a value, which rules out
    // ASSERT and leaves EXPECT.
    anim_writer_binary read_back(const std::string &name) const {
        std::vector<uint8_t> bytes;
        anim_writer_binary out;
        EXPECT_TRUE(tool_read_file(host(name).c_str(), &bytes));
        EXPECT_TRUE(anim_read_binary(bytes.data(), bytes.size(), &out));
        return out;
    }
    int32_t saved_mode = 1;
};

TEST(Anim, CreateSizesAndChannels) {
    const uint8_t order[4] = {2, 0, 1, 0};
    anim *a = anim_create(10, 3, order);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->version, 1);
    // Each frame takes 24 bytes of root and 3 x 12 bytes of bone rotations, 60 in all, so 10
    // frames make 600.
    EXPECT_EQ(anim_data_size(a), 600);
    EXPECT_EQ(anim_data_size(nullptr), 0);
    EXPECT_EQ(a->rotation_order[0], 2);
    // Frames lie back to back: frame 2 starts at 2 x 60 = 120, and its bones follow the 24-byte
    // root at 144.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(a->frame_index[2].root) - a->frame_data, 120);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(a->frame_index[2].bones) - a->frame_data, 144);

    // Six different values, rotations first and then moves, so that a channel copied to the wrong
    // field shows up.
    anim_root root = {1, 2, 3, 4, 5, 6};
    anim_set_root_value(ANIM_ROOT_TY, 1, &root, a);
    anim_set_root_value(ANIM_ROOT_RZ, 1, &root, a);
    // Channel 9 names no root field and must change nothing.
    anim_set_root_value(9, 1, &root, a);
    const anim_root *r = a->frame_index[1].root;
    EXPECT_EQ(r->move_y, 5.0f);
    EXPECT_EQ(r->rot_z, 3.0f);
    // The source values are all positive, so a zero sum proves that none of these four fields was
    // written.
    EXPECT_EQ(r->rot_x + r->rot_y + r->move_x + r->move_z, 0.0f);
    anim_set_root_value(ANIM_ROOT_ALL, 2, &root, a);
    EXPECT_EQ(a->frame_index[2].root->move_z, 6.0f);

    float_vector3 rot = {7, 8, 9};
    anim_set_bone_value(ANIM_BONE_RY, 0, 2, &rot, a);
    EXPECT_EQ(a->frame_index[0].bones[2].y, 8.0f);
    EXPECT_EQ(a->frame_index[0].bones[2].x, 0.0f);
    anim_set_bone_value(ANIM_BONE_ALL, 0, 1, &rot, a);
    EXPECT_EQ(a->frame_index[0].bones[1].z, 9.0f);
    // Bone 3 of frame 0 would begin at byte 24 + 3 x 12 = 60, which is already the root of frame
    // 1.
    anim_set_bone_value(ANIM_BONE_ALL, 0, 3, &rot, a); // no such bone: ignored

    anim_set_root_value(ANIM_ROOT_ALL, 0, &root, a);
    // Scaling touches moves but not angles: move_x goes from 4 to 8 while rot_x stays 1.
    anim_scale_translation(2.0f, a);
    EXPECT_EQ(a->frame_index[0].root->move_x, 8.0f);
    EXPECT_EQ(a->frame_index[0].root->rot_x, 1.0f);
    anim_free(a);

    EXPECT_EQ(anim_create(0, 3, nullptr), nullptr);
    EXPECT_EQ(anim_create(1, -1, nullptr), nullptr);
    // At 24 + 12 x 1000000 bytes a frame, 2000000 frames come to about 2.4e13 bytes.
    EXPECT_EQ(anim_create(2000000, 1000000, nullptr), nullptr); // beyond 32-bit sizes
}

TEST_F(anim_file_test, WriteAndReadRoundTrip) {
    const uint8_t order[4] = {1, 2, 0, 0};
    anim *a = anim_create(2, 1, order);
    anim_root root = {10, 20, 30, 1.5f, -2, 3};
    anim_set_root_value(ANIM_ROOT_ALL, 1, &root, a);
    float_vector3 rot = {-45, 0.25f, 90};
    anim_set_bone_value(ANIM_BONE_ALL, 1, 0, &rot, a);
    ASSERT_EQ(anim_write(a, "walk.a"), 1);
    anim_free(a);

    anim_writer_binary file = read_back("walk.a");
    EXPECT_EQ(file.frame_count, 2);
    EXPECT_EQ(file.bone_count, 1);
    EXPECT_EQ(file.order[0], 1);
    // The file's root floats keep the record's order, three rotations and then three moves, so
    // index 3 is the x move.
    EXPECT_EQ(file.frames[1].root[3], 1.5f);
    EXPECT_EQ(file.frames[1].bones[0], -45.0f);

    anim *b = anim_read_file("walk.a");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->cache_flag, 0);
    EXPECT_EQ(b->cache, nullptr);
    EXPECT_EQ(b->rotation_order[1], 2);
    EXPECT_EQ(b->frame_index[1].root->rot_y, 20.0f);
    EXPECT_EQ(b->frame_index[1].root->move_y, -2.0f);
    EXPECT_EQ(b->frame_index[1].bones[0].y, 0.25f);
    anim_free(b);

    // Convert mode 0 writes nothing and succeeds.
    rsd_set_convert_mode(0);
    a = anim_create(1, 0, nullptr);
    EXPECT_EQ(anim_write(a, "none.a"), 1);
    anim_free(a);
    EXPECT_FALSE(std::filesystem::exists(host("none.a")));
}

TEST_F(anim_file_test, BadFilesAreRefused) {
    anim_writer_binary good;
    good.frame_count = 2;
    good.bone_count = 3;
    good.frames.resize(2);
    struct row {
        const char *what;
        int32_t version, frames, bones;
        size_t keep; // bytes kept of the file
        const char *message;
    };
    // A 36-byte header and two frames of 24 + 3 x 12 = 60 bytes, 156 in total.
    const size_t whole = 36 + 2 * 60;
    // Version and counts replace only the header's claims, while keep cuts the real bytes. "Frames
    // cut short" thus has 155 bytes against the 156 its header asks for. A bad bone count is also
    // reported through the frame count, hence the 2 in the negative bone row.
    const row rows[] = {
        // With a debugger taking the debug lines, the refusal is not told twice.
        {"version 2", 2, 2, 3, whole, "ERROR: ANIMATION FILE bad.a HAS VERSION 2, NOT 1 \n"},
        {"no frames", 1, 0, 3, 36, ""},
        {"short header", 1, 2, 3, 20, "ERROR: ANIMATION FILE bad.a IS TOO SHORT FOR ITS HEADER \n"},
        {"frames cut short", 1, 2, 3, whole - 1,
         "ERROR: INVALID FRAME COUNT 2 IN ANIMATION FILE bad.a \n"},
        {"oversized frame count", 1, 0x7FFFFFFF, 3, whole,
         "ERROR: INVALID FRAME COUNT 2147483647 IN ANIMATION FILE bad.a \n"},
        {"negative bone count", 1, 2, -5, whole,
         "ERROR: INVALID FRAME COUNT 2 IN ANIMATION FILE bad.a \n"},
        // Their product passes 64 bits.
        {"huge frame and bone counts", 1, 0x3239000A, 0x7FFFFF61, whole,
         "ERROR: INVALID FRAME COUNT 842596362 IN ANIMATION FILE bad.a \n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        anim_writer_binary w = good;
        w.version = r.version;
        w.frame_count = r.frames;
        w.bone_count = r.bones;
        w.frames.clear(); // only the header is taken from it
        // The body comes from the good file, so its length doesn't follow the counts claimed in
        // the header.
        std::vector<uint8_t> bytes = anim_write_binary(good);
        bytes.resize(r.keep);
        std::vector<uint8_t> header = anim_write_binary(w);
        // The smaller of 36 and keep stops the copy at the end of the 20-byte "short header" file.
        std::copy(header.begin(), header.begin() + std::min<size_t>(36, r.keep), bytes.begin());
        put_bytes("bad.a", bytes);
        std::string text = capture_debug([] { EXPECT_EQ(anim_read_file("bad.a"), nullptr); });
        EXPECT_EQ(text, r.message);
    }
    put_bytes("good.a", anim_write_binary(good));
    // The unaltered file must load, which shows that the refusals above come from each row's
    // change.
    anim *a = anim_read_file("good.a");
    EXPECT_NE(a, nullptr);
    anim_free(a);

    // An axis past z is kept (the pose skips it) but told.
    anim_writer_binary odd = good;
    odd.order[1] = 0xFF;
    put_bytes("odd.a", anim_write_binary(odd));
    std::string text = capture_debug([&] { a = anim_read_file("odd.a"); });
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(text, "ERROR: ANIMATION FILE odd.a HAS ROTATION AXIS 255, NOT 0 TO 2 \n");
    anim_free(a);
}

TEST_F(anim_file_test, ConvertsTextWithResolutionOrderAndSections) {
    anim_writer_text t;
    t.frames = 2;
    t.bones = 2;
    t.order = "zxy";
    // Units per full turn: 1024 becomes 1024 / 4096 x 360 = 90 degrees. Moves are not scaled, so
    // 1.5 stays 1.5.
    t.resolution = "4096";
    t.root_channels = {{":TX", {"1.5", "-2"}}, {":RY", {"1024", "2048"}}};
    t.bone_names = {"hip", "chest"};
    t.bone_channels = {{{":RX", {"-1024", "0"}}}, {{":RZ", {"512", "x"}}, {":RY", {"1", "2"}}}};
    put("walk.txt", anim_write_text(t));
    ASSERT_EQ(anim_convert_text("walk.txt", "walk.a"), 1);
    anim_writer_binary a = read_back("walk.a");
    EXPECT_EQ(a.frame_count, 2);
    EXPECT_EQ(a.bone_count, 2);
    EXPECT_EQ(std::vector<int>(a.order, a.order + 4), (std::vector<int>{2, 0, 1, 0}));
    EXPECT_EQ(a.frames[0].root[3], 1.5f);
    EXPECT_EQ(a.frames[1].root[3], -2.0f);
    EXPECT_EQ(a.frames[0].root[1], 90.0f);
    EXPECT_EQ(a.frames[1].root[1], 180.0f);
    EXPECT_EQ(a.frames[0].root[0], 0.0f);
    EXPECT_EQ(a.frames[0].bones[0], -90.0f);
    // Bones hold three floats each, so index 5 is the second bone's z: 512 / 4096 x 360 = 45.
    EXPECT_EQ(a.frames[0].bones[5], 45.0f);
    EXPECT_EQ(a.frames[1].bones[5], 0.0f); // not a number: 0
    EXPECT_FLOAT_EQ(a.frames[1].bones[4], 2.0f / 4096.0f * 360.0f);

    // The default resolution is 256; without root_coordinate the first bone section
    // starts right after the header; "YX" gives 1, 0, 0.
    t = anim_writer_text();
    t.frames = 1;
    t.bones = 1;
    t.order = "YX";
    t.root = false;
    t.bone_names = {"hip"};
    t.bone_channels = {{{":RX", {"64"}}}};
    put("plain.txt", anim_write_text(t));
    ASSERT_EQ(anim_convert_text("plain.txt", "plain.a"), 1);
    a = read_back("plain.a");
    EXPECT_EQ(std::vector<int>(a.order, a.order + 3), (std::vector<int>{1, 0, 0}));
    // 64 / 256 x 360 = 90.
    EXPECT_EQ(a.frames[0].bones[0], 90.0f);
    for (float v : a.frames[0].root)
        EXPECT_EQ(v, 0.0f);
}

TEST_F(anim_file_test, ConversionFailures) {
    anim_writer_text t;
    t.frames = 0;
    t.bones = 1;
    put("zero.txt", anim_write_text(t));
    std::string text;
    text = capture_debug([] { EXPECT_EQ(anim_convert_text("zero.txt", "zero.a"), 0); });
    // A zero frame count fails without any debug line, unlike the bad resolution below.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(std::filesystem::exists(host("zero.a")));

    t.frames = 1;
    // Angles are divided by the resolution, so zero has to be refused.
    t.resolution = "0";
    put("res.txt", anim_write_text(t));
    text = capture_debug([] { EXPECT_EQ(anim_convert_text("res.txt", "res.a"), 0); });
    EXPECT_EQ(text, "INVALID ANIMATION DEGREE RESOLUTION \n");

    // Counts the words after the header cannot hold are refused before anything is made
    // for them: a short text must not ask for gigabytes of frames or bones.
    for (auto [frames, bones] : {std::pair{1 << 22, 0}, std::pair{1, 1 << 22}}) {
        // Starts afresh, since the resolution of "0" from the previous case would otherwise still
        // be set.
        t = anim_writer_text();
        t.frames = frames;
        t.bones = bones;
        t.root_channels = {{":TX", {"1"}}};
        put("huge.txt", anim_write_text(t));
        text = capture_debug([] { EXPECT_EQ(anim_convert_text("huge.txt", "huge.a"), 0); });
        EXPECT_EQ(text, "ERROR: ANIMATION TEXT huge.txt COUNTS EXCEED ITS WORDS \n");
        EXPECT_FALSE(std::filesystem::exists(host("huge.a")));
    }

    put("nohead.txt", ":FRAMES 1 :CHANNELS 0");
    EXPECT_EQ(anim_convert_text("nohead.txt", "nohead.a"), 0);

    text = capture_debug([] { EXPECT_EQ(anim_convert_text("missing.txt", "m.a"), 0); });
    // Searched for and not compared whole, so other debug lines may surround this one.
    EXPECT_NE(text.find("ERROR: COULD NOT LOAD ANIMATION FILE missing.txt\n"), std::string::npos);

    rsd_set_convert_mode(0);
    // The same missing source now counts as success, because mode 0 skips the conversion.
    EXPECT_EQ(anim_convert_text("missing.txt", "m.a"), 1);
}

} // namespace
