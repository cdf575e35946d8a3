// The model list, the models built from it with fake loaders, and placement maths.
#include <gtest/gtest.h>

#include <cstring>

#include "field/event.h"
#include "field/field_models.h"
#include "field/field_random.h"
#include "field/field_words.h"
#include "field/model_list.h"
#include "field_model_list_writer.h"
#include "graphics/light.h"
#include "polygon/anm.h"
#include "polygon/anm_model.h"

namespace {

// A failed write is recorded as a test failure, but the function still returns whatever bytes it
// has. The loose flag goes straight to the writer.
std::vector<uint8_t> list_bytes(const field_model_list_input &in, int loose = 0) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(field_model_list_write(in, loose, &out, &error)) << error;
    return out;
}

field_model_list_input one_model(int anims) {
    field_model_list_input in;
    field_model_list_model m;
    m.name = "hero";
    m.skeleton = "aaaa.hrc";
    m.light_dir[0][1] = 4096;
    m.light_colour[0][0] = 255;
    // The factor 0x0103 has a non-zero high byte on purpose: a reader that kept the whole word
    // would give 259 where the tests expect 3.
    for (int a = 0; a < anims; a++)
        m.anims.push_back({"walk" + std::to_string(a) + ".a", uint16_t(0x0103)});
    in.models.push_back(m);
    return in;
}

// The loaders are plain functions with no object to keep results in, so they leave them here;
// SetUp clears both for each test.
int g_loads;
std::string g_report;
anim *fake_anim(render_setup *, const char *path) {
    // A path with "bad" in it fails before the counter, so g_loads holds successful loads only.
    if (strstr(path, "bad")) return nullptr;
    g_loads++;
    uint8_t order[4] = {0, 1, 2, 0};
    return anim_create(5, 1, order);
}
anim_model *fake_model(const char *, anim *first, render_setup *, app_record *, const char *,
                       const char *) {
    return new anim_model{};
}
void fake_free(anim_model *m) {
    delete m;
}
void fake_report(const char *text) {
    g_report = text;
}

class Models : public testing::Test {
  protected:
    void SetUp() override {
        field_model_loader = {fake_anim, fake_model, fake_free, fake_report};
        g_loads = 0;
        g_report.clear();
    }
    void TearDown() override {
        // The models must go while the fake loaders are still installed, because fake_free is the
        // match for the new in fake_model. The default loaders come back last.
        free_field_models();
        model_list_free();
        field_model_loader = field_default_model_loaders();
    }
};

TEST_F(Models, ListParsesEveryField) {
    auto bytes = list_bytes(one_model(2));
    ASSERT_TRUE(parse_model_list(bytes.data(), bytes.size(), 0));
    ASSERT_EQ(model_list_count, 1);
    const model_list_entry &e = model_list_entries[0];
    EXPECT_STREQ(e.name, "hero");
    EXPECT_STREQ(e.skeleton, "aaaa.hrc");
    EXPECT_STREQ(e.scale_text, "4096");
    EXPECT_EQ(e.anim_count, 2);
    EXPECT_STREQ(e.anim_names[1], "walk1.a");
    EXPECT_EQ(e.speed_factors[0], 3) << "only the low byte of the factor";
    EXPECT_EQ(e.light_dir[0][1], 4096);
}

TEST_F(Models, ListRefusals) {
    // Each of these four lists breaks one rule and is otherwise well formed: 17 models, a
    // 148-character animation name, a name that climbs out of its folder, and 65 animations. The
    // writer accepts them all, so the refusal comes from the parser.
    field_model_list_input many;
    many.models.assign(17, one_model(0).models[0]);
    field_model_list_input long_name = one_model(1);
    long_name.models[0].anims[0].name = std::string(148, 'a');
    field_model_list_input climbing = one_model(1);
    climbing.models[0].anims[0].name = "..\\x.a";
    field_model_list_input too_many_anims = one_model(65);
    for (const auto *in : {&many, &long_name, &climbing, &too_many_anims}) {
        auto bytes = list_bytes(*in);
        EXPECT_FALSE(parse_model_list(bytes.data(), bytes.size(), 0));
        EXPECT_EQ(model_list_count, 0);
        EXPECT_FALSE(model_list_loaded);
    }
    auto good = list_bytes(one_model(2));
    // The cuts start at 0, which covers empty input, and stay below the full size, so every one of
    // them is a truncated list.
    for (size_t cut = 0; cut < good.size(); cut += 7)
        EXPECT_FALSE(parse_model_list(good.data(), cut, 0)) << cut;
    field_model_list_input loose = one_model(0);
    // A non-zero reserved field is refused even when writer and parser are both given 1 as their
    // last flag.
    loose.reserved = 1;
    auto bytes = list_bytes(loose, 1);
    EXPECT_FALSE(parse_model_list(bytes.data(), bytes.size(), 1));
}

TEST_F(Models, PathRewrite) {
    set_model_base_path("C:\\game");
    struct row {
        // In the long rows the part from the second backslash on is kept and set behind the base
        // folder: d:\\abcdefgh\\tail\\x keeps \\tail\\x. A path with no backslash leaves just the
        // folder, and an empty one stays empty.
        const char *in, *out;
    } rows[] = {
        {"", ""},
        {"d:\\abcdefgh\\tail\\x", "C:\\game\\field\\char\\tail\\x"},
        {"d1d\\aaaaaaaaaaaa\\b\\c.hrc", "C:\\game\\field\\char\\b\\c.hrc"},
        {"d1d\\aaaaaaaaa\\cc.hrc", "C:\\game\\field\\char\\cc.hrc"},
        {"x", "C:\\game\\field\\char"},
    };
    for (const row &r : rows) {
        // The path is rewritten in place and can grow, as "x" does from 1 to 18 characters, so the
        // buffer needs room beyond its input.
        char path[256];
        snprintf(path, sizeof path, "%s", r.in);
        EXPECT_TRUE(rewrite_model_path(path, sizeof path));
        EXPECT_STREQ(path, r.out) << r.in;
    }
    // The kept tail would start with two steps up and leave the character folder.
    char up[256] = "d:\\abcdefgh\\..\\..\\x";
    EXPECT_FALSE(rewrite_model_path(up, sizeof up));
}

TEST_F(Models, BuildWithFakeLoaders) {
    auto bytes = list_bytes(one_model(2));
    ASSERT_TRUE(parse_model_list(bytes.data(), bytes.size(), 0));
    ASSERT_TRUE(create_field_models(nullptr, nullptr));
    ASSERT_EQ(field_model_count, 1);
    EXPECT_EQ(g_loads, 2);
    EXPECT_EQ(field_model_anim_count(0), 2);
    EXPECT_EQ(field_model_speed_factor(0, 1), 3);
    EXPECT_NE(field_models[0].model, nullptr);
    // The result is the frame count of the chosen animation, 5 from fake_anim. Index 2 is one past
    // the two animations and gives 0.
    EXPECT_EQ(set_model_animation(0, 1), 5);
    EXPECT_EQ(field_models[0].model->current, field_models[0].anims[1]);
    EXPECT_EQ(set_model_animation(0, 2), 0);
    light_record *light = field_light_slots[0];
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(field_vertex_scale(4096), 30.4309f, 1e-4);
    EXPECT_NEAR(field_vertex_scale(2048), 30.4309f / 2, 1e-4);
}

TEST_F(Models, NoAnimationsNoModelAndAFailedLoadIsReported) {
    auto none = list_bytes(one_model(0));
    // A model without animations is not an error: the build succeeds and leaves the model pointer
    // null.
    ASSERT_TRUE(parse_model_list(none.data(), none.size(), 0));
    ASSERT_TRUE(create_field_models(nullptr, nullptr));
    EXPECT_EQ(field_models[0].model, nullptr);
    field_model_list_input bad = one_model(1);
    bad.models[0].anims[0].name = "bad.a";
    auto bytes = list_bytes(bad);
    // The second list is parsed and built over the first without a free in between.
    ASSERT_TRUE(parse_model_list(bytes.data(), bytes.size(), 0));
    EXPECT_FALSE(create_field_models(nullptr, nullptr));
    EXPECT_EQ(g_report, "Fail to load bad.a");
}

TEST(Words, PageAndPaletteWords) {
    // The fields overlap in one word: 0x0100 >> 7 gives depth 2, 0x0040 >> 5 gives blend mode 2,
    // and 0x13 gives page 19, or 19 x 64 = 1216 across.
    tpage_fields f = decode_tpage_word(0x0800 | 0x0100 | 0x0040 | 0x0013);
    EXPECT_EQ(f.depth, 2);
    EXPECT_EQ(f.page_x, 0x13 * 64);
    EXPECT_EQ(f.page_y, 256 + 512);
    EXPECT_EQ(f.blend_mode, 2);
    EXPECT_EQ(decode_clut_word(481 * 64), 1);
    EXPECT_EQ(pack_two_bytes(0x34, 0x12), 0x1234);
}

} // namespace
