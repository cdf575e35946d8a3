// limit2/fendra over the frame-log harness: the launch sound at 25, the flares' swell sound
// once, every target struck at 62, the dark stage and the end; the sphere the flares are
// drawn with, every face drawn whatever its winding; the two layers' colours as they swell.
#include <cmath>

#include "bytes/bytes.h"
#include "effects/limit/fendra.h"
#include "graphics/psxgraph.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

class Fendra : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        fendra_handle = set({nullptr, nullptr});
        stage_fade_level = 0;
    }
    void TearDown() override {
        fendra_handle = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Fendra, FourFlaresSwellAndEveryTargetIsStruckAtSixtyTwo) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x3f0)}) {
        SCOPED_TRACE(mask);
        SetUp();
        start_fx_fendra(mask, 0);
        const run_log r = run(90);
        EXPECT_EQ(r.hits, hits_at(62, mask));
        ASSERT_EQ(r.sounds.size(), 2u);
        EXPECT_EQ(r.sounds[0], (at{25, 333}));
        // The first flare to reach its frame 20 alone: flare k waits k to k + 6 frames.
        EXPECT_EQ(r.sounds[1].value, 373);
        EXPECT_GE(r.sounds[1].frame, 45);
        EXPECT_LE(r.sounds[1].frame, 51);
        const struct {
            int frame, level;
        } stage[] = {{7, 0},     {8, 0},     {10, 768},  {15, 2688},
                     {16, 3072}, {65, 3072}, {66, 3072}, {73, 3072 - 7 * 384},
                     {74, 0}};
        for (const auto &s : stage)
            EXPECT_EQ(r.stage[s.frame], s.level) << s.frame;
        const std::vector<int> faces = r.per_frame("packet 26");
        EXPECT_EQ(r.total(std::vector<int>(faces.begin(), faces.begin() + 25)), 0);
        EXPECT_GT(r.first(faces), 24);
        EXPECT_LE(r.last(faces), 25 + 9 + 42);
        EXPECT_EQ(r.end, r.last(faces) + 1);
        TearDown();
    }
}

TEST_F(Fendra, TheSphereIsWholeAndFacesOutward) {
    const mesh_blob *m = fendra_flare_mesh();
    ASSERT_EQ(mesh_vertex_count(m), 162);
    ASSERT_EQ(m->sections[0].count, 320);
    EXPECT_EQ(m->sections[0].word, 0x00ac);
    for (int s = 1; s < 4; s++)
        EXPECT_EQ(m->sections[s].count, 0);
    for (int i = 0; i < 162; i++) {
        psx_svector v{};
        mesh_get_vertex(m, i, &v);
        const double l = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        EXPECT_GE(l, 808.0) << i;
        EXPECT_LT(l, 810.0) << i;
    }
    for (int i = 0; i < 320; i++) {
        const uint8_t *r = m->sections[0].records + 16 * i;
        EXPECT_EQ(le16(r + 6), 128);
        EXPECT_EQ(le16(r + 10), 16368);
        for (int at : {8, 9, 12, 13, 14, 15}) {
            EXPECT_GE(r[at], 26);
            EXPECT_LE(r[at], 227);
        }
    }
    // Drawn in front of the camera: every face, the far half too (the face value never
    // reports one turned away), in the colour of the record.
    psx_matrix view = fx_harness::camera();
    psx_set_rot_matrix(&view);
    psx_set_trans_matrix(&view);
    psx_update_transform();
    const fendra_flare_draw plain = {m, {128, 128, 128}, {0, 0, 0}, 0, 0};
    fx_harness::clear();
    fendra_draw_flare(&plain);
    std::vector<std::string> drawn;
    for (const std::string &line : fx_harness::pending())
        if (line.rfind("packet 26", 0) == 0) drawn.push_back(line);
    EXPECT_EQ(drawn.size(), 320u);
    // The faces nearest and farthest from the camera are among them (faces known by their
    // texture coordinates).
    auto uv_of = [&](int face) {
        const uint8_t *r = m->sections[0].records + 16 * face;
        char text[96];
        snprintf(text, sizeof text, "uv %d,%d) (0,0 808080 uv %d,%d) (0,0 808080 uv %d,%d)", r[8],
                 r[9], r[12], r[13], r[14], r[15]);
        return std::string(text);
    };
    int nearest = 0, farthest = 0;
    double near_z = 1e9, far_z = -1e9;
    for (int i = 0; i < 320; i++) {
        const uint8_t *r = m->sections[0].records + 16 * i;
        double z = 0;
        for (int k = 0; k < 3; k++) {
            psx_svector v{};
            mesh_get_vertex(m, int16_t(le16(r + 2 * k)) / 8, &v);
            z += v.z;
        }
        if (z < near_z) near_z = z, nearest = i;
        if (z > far_z) far_z = z, farthest = i;
    }
    auto drawn_face = [&](int face) {
        for (const std::string &line : drawn)
            if (line.find(uv_of(face)) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(drawn_face(nearest));
    EXPECT_TRUE(drawn_face(farthest));
}

TEST_F(Fendra, TheLayersGlowToRedAndFadeToBlack) {
    struct row {
        int f, layer;
        uint8_t a_grey, b_red;
        int a, b;
    };
    const row rows[] = {
        {0, 0, 128, 0, 0, 0},          {19, 1, 128, 0, 0, 0},      {20, 0, 128, 192, 0, 0},
        {20, 1, 96, 80, 0, 0},         {26, 0, 128, 192, 1116, 0}, {27, 1, 96, 80, 1302, 256},
        {42, 0, 128, 192, 4092, 4096},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.f * 10 + c.layer);
        const fendra_flare_draw d = fendra_flare_colours(c.f, c.layer);
        EXPECT_EQ(d.a_rgb[0], c.a_grey);
        EXPECT_EQ(d.a_rgb[2], c.a_grey);
        EXPECT_EQ(d.b_rgb[0], c.b_red);
        EXPECT_EQ(d.a, c.a);
        EXPECT_EQ(d.b, c.b);
    }
}

} // namespace
