// Effect primitive lists: the packets drawn by group, faces drawn whatever their winding, shading
// and depth cue, and lists that name vertices outside their block or stop short.
#include <gtest/gtest.h>

#include "battle/fx/fx_prims.h"
#include "battle/fx/harness/fx_harness.h"
#include "fx_prims_writer.h"
#include "graphics/psx.h"

namespace {

class FxPrims : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        psx_set_geom_screen(256);
        psx_set_far_color(0, 0, 0);
    }
    void TearDown() override { fx_harness::end(); }

    fx_prims_list list() {
        fx_prims_list l;
        l.vertices = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 0}};
        l.page_bits = 0x1FF;
        fx_prims_entry front;
        front.refs[0] = 0, front.refs[1] = 1, front.refs[2] = 2;
        front.shade = 90;
        front.words[0] = 0x12340201;
        fx_prims_entry back = front;
        back.refs[1] = 2, back.refs[2] = 1;
        fx_prims_entry outside = front;
        outside.refs[2] = 9;
        l.groups[0] = {front, back, outside};
        fx_prims_entry quad;
        quad.refs[0] = 0, quad.refs[1] = 1, quad.refs[2] = 2, quad.refs[3] = 3;
        quad.words[3] = 0x0707;
        l.groups[1] = {quad};
        fx_prims_entry g = front;
        g.words[0] = 0x300000FF, g.words[1] = 0x0000FF00, g.words[2] = 0x00FF0000;
        l.groups[2] = {g};
        fx_prims_entry gq = quad;
        gq.words[0] = gq.words[1] = gq.words[2] = gq.words[3] = 0x00808080;
        l.groups[3] = {gq};
        return l;
    }
};

TEST_F(FxPrims, GroupsDrawTheirPacketsWhateverTheirWinding) {
    const std::vector<uint8_t> bytes = fx_prims_bytes(list());
    psx_matrix m;
    psx_identity_matrix(&m);
    m.t[2] = 1000;
    effect_prim_draw d{bytes.data(), bytes.size(), 0, 40, 0, nullptr, 0};
    uint8_t buffer[4096];
    uint8_t *end = draw_effect_primitives(&d, &m, 12, buffer, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::string> got;
    for (const std::string &l : fx_harness::pending())
        got.push_back(l.substr(0, 9));
    // The back-facing triangle is drawn (the face value always reports a face as facing);
    // only the one with a vertex outside the block is skipped.
    EXPECT_EQ(got, (std::vector<std::string>{"packet 24", "packet 24", "packet 2c", "packet 30",
                                             "packet 38"}));
    EXPECT_EQ(end, buffer + 32 + 32 + 40 + 32 + 40);
    // The shade of the record (40 = 0x28) without the entries' own.
    EXPECT_NE(fx_harness::pending()[0].find(" 282828 uv"), std::string::npos);
    fx_harness::clear();

    // No back-face test, semi-transparent, the entries' own shade: all three front-group
    // entries with vertices in the block draw, with code 0x26.
    d.flags = EFFECT_PRIM_NO_CULL | EFFECT_PRIM_SEMI | EFFECT_PRIM_OWN_SHADE;
    d.shade = 0;
    draw_effect_primitives(&d, &m, 12, buffer, nullptr, nullptr, nullptr, nullptr);
    const std::vector<std::string> all = fx_harness::pending();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].substr(0, 9), "packet 26");
    EXPECT_NE(all[0].find(" 5a5a5a uv"), std::string::npos) << all[0];
    EXPECT_EQ(all[1].substr(0, 9), "packet 26");
    EXPECT_EQ(all[4].substr(0, 9), "packet 3a");
    EXPECT_NE(all[3].find("(0,0 ff0000) (0,0 00ff00) (0,0 0000ff)"), std::string::npos) << all[3];
}

TEST_F(FxPrims, CutListsDrawWhatIsWholeAndWalkReportsIt) {
    const std::vector<uint8_t> whole = fx_prims_bytes(list());
    int entries = 0;
    auto count = [](const effect_prim_entry *, void *n) { ++*static_cast<int *>(n); };
    EXPECT_EQ(effect_prim_walk(whole.data(), whole.size(), nullptr, count, &entries), 1);
    EXPECT_EQ(entries, 6);
    // Cut inside the gouraud triangle: the first two groups are read.
    const size_t cut = 4 + 32 + 4 + 3 * 16 + 4 + 20 + 4 + 10;
    entries = 0;
    EXPECT_EQ(effect_prim_walk(whole.data(), cut, nullptr, count, &entries), 0);
    EXPECT_EQ(entries, 4);
    // A vertex block longer than the list: nothing.
    std::vector<uint8_t> liar = whole;
    liar[2] = 0x7F;
    entries = 0;
    EXPECT_EQ(effect_prim_walk(liar.data(), liar.size(), nullptr, count, &entries), 0);
    EXPECT_EQ(entries, 0);
    effect_prim_draw d{liar.data(), liar.size(), EFFECT_PRIM_NO_CULL, 0, 0, nullptr, 0};
    uint8_t buffer[4096];
    EXPECT_EQ(draw_effect_primitives(&d, nullptr, 12, buffer, nullptr, nullptr, nullptr, nullptr),
              buffer);
    EXPECT_TRUE(fx_harness::pending().empty());
}

} // namespace
