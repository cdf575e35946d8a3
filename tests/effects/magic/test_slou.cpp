// MAGIC/SLOU over the frame-log harness: one sound, every target struck at frame 45, the
// face and its hand drawn for 60 frames; the start beside the camera on the side away
// from the targets, whatever matrix was current; the face's morph from its rest shape into
// the dial and on toward the stretched dial; the pause; a full pool; the shapes' bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect_log.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/slou.h"
#include "key_shape_model.h"

namespace {

using effect_log::frame_actor;

// Sources: the back's middle, a point of the first layer, of the middle row's far left,
// the front's middle, and one past the shapes.
const std::vector<int32_t> SOURCES = {0, 1, 137, SLOU_VERTICES - 1, SLOU_VERTICES};

class Slou : public effect_log::fixture {
  protected:
    fx_harness::fake_model hand;
    void SetUp() override {
        fixture::SetUp();
        slou_set = nullptr;
        psx_matrix &view = fx_harness::camera();
        psx_identity_matrix(&view);
        view.t[0] = 0, view.t[1] = -500, view.t[2] = 5000;
    }
    void TearDown() override {
        slou_set = nullptr;
        fixture::TearDown();
    }
    void give(rsd_resource *face, rsd_resource *late) {
        slou_set = set.model(face).model(late).model(&hand.model).model(&hand.model).done();
    }
    // The translation of the frame's first model ("... at (x,y,z)").
    static std::vector<double> place_of(const std::vector<std::string> &lines) {
        for (const std::string &l : lines)
            if (l.rfind("model", 0) == 0) {
                double x = 0, y = 0, z = 0;
                sscanf(l.c_str() + l.rfind(" at (") + 5, "%lf,%lf,%lf", &x, &y, &z);
                return {x, y, z};
            }
        return {};
    }
};

TEST_F(Slou, OneFaceForAllTargetsStrikesAtFrame45AndEndsAt60) {
    struct the_case {
        int mask;
        std::vector<int> struck;
    } cases[] = {{0x10, {4}}, {0x70, {4, 5, 6}}, {0, {}}, {0xFC00, {}}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        key_shape_model face(SOURCES), late(SOURCES);
        give(&face.model, &late.model);
        EXPECT_EQ(start_fx_slou(uint16_t(c.mask), 0), 0);
        effect_log::run_log r;
        effect_log::run(70, &r);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 65}}));
        std::vector<frame_actor> hits;
        for (int a : c.struck)
            hits.push_back({45, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(r.end, 60);
        for (int f = 0; f < 61; f++)
            EXPECT_EQ(r.models[size_t(f)], f < 60 ? 2 : 0) << "face and hand, frame " << f;
    }
}

TEST_F(Slou, ItStartsBesideTheCameraAwayFromTheTargetsWhateverMatrixWasCurrent) {
    // The camera sees the targets' centre 500 up (view y -500): the face starts 1000 down;
    // on the right it starts on the left and the other way round.
    struct the_case {
        int mask;
        int sx;
    } cases[] = {{0x40, -2000}, {0x10, 2000}};
    for (const the_case &c : cases) {
        for (bool stale : {false, true}) {
            SCOPED_TRACE(std::to_string(c.mask) + (stale ? " stale" : ""));
            restart();
            key_shape_model face(SOURCES), late(SOURCES);
            give(&face.model, &late.model);
            if (stale) {
                // A mirror left current by an earlier draw.
                psx_matrix m{};
                m.m[0][0] = m.m[1][1] = -4096;
                m.m[2][2] = 4096;
                m.t[1] = 9000;
                psx_set_rot_matrix(&m);
                psx_set_trans_matrix(&m);
            }
            start_fx_slou(uint16_t(c.mask), 0);
            effect_log::run_log r;
            effect_log::run(30, &r);
            const std::vector<double> first = place_of(r.lines[0]);
            const std::vector<double> last = place_of(r.lines[29]);
            ASSERT_EQ(first.size(), 3u);
            ASSERT_EQ(last.size(), 3u);
            const int cx = c.mask == 0x40 ? 1000 : -1000;
            // Frame 0 has taken one step of the thirty from view (sx, 1000, 0).
            EXPECT_NEAR(first[0], c.sx + (cx - c.sx) / 30, 1.0);
            EXPECT_NEAR(first[1], 1000 + (-1500 - 1000) / 30, 1.0);
            EXPECT_NEAR(first[2], 8000 / 30, 1.0);
            // Frame 29 is 1000 above the centre, less the steps' truncation.
            EXPECT_NEAR(last[0], cx, 30.0);
            EXPECT_NEAR(last[1], -500 - 1000, 30.0);
            EXPECT_NEAR(last[2], 8000, 30.0);
        }
    }
}

TEST_F(Slou, TheFaceMorphsFromRestIntoTheDialAndOnTowardTheStretchedDial) {
    const psx_svector *a = slou_shape(0), *b = slou_shape(1);
    // Two different rest shapes: the late face ends about half way from the dial to the
    // stretched dial from either.
    for (float offset : {0.0f, 700.0f}) {
        SCOPED_TRACE(offset);
        restart();
        std::vector<polygon_vector> rest;
        for (size_t j = 0; j < SOURCES.size(); j++)
            rest.push_back({offset + 10.0f * j, -20.0f * j, 5.0f});
        key_shape_model face(SOURCES, rest), late(SOURCES, rest);
        give(&face.model, &late.model);
        start_fx_slou(0x10, 0);
        for (size_t j = 0; j < SOURCES.size(); j++)
            EXPECT_FLOAT_EQ(face.vertices[j].x, rest[j].x) << "the rest shape put back";
        effect_log::run_log r;
        for (int f = 0; f < 45; f++) {
            effect_log::run(1, &r);
            const float w = float(std::min(f + 1, 30)) / 30.0f;
            for (size_t j = 0; j + 1 < SOURCES.size(); j++) {
                const psx_svector &s = a[SOURCES[j]];
                EXPECT_NEAR(face.vertices[j].x, rest[j].x + (s.x - rest[j].x) * w, 0.01) << f;
                EXPECT_NEAR(face.vertices[j].y, rest[j].y + (s.y - rest[j].y) * w, 0.01) << f;
                EXPECT_NEAR(face.vertices[j].z, rest[j].z + (s.z - rest[j].z) * w, 0.01) << f;
            }
            EXPECT_FLOAT_EQ(face.vertices[4].x, rest[4].x) << "the source past the shapes";
        }
        EXPECT_EQ(late.vertices[2].x, rest[2].x) << "the late face waits for frame 45";
        effect_log::run(15, &r);
        const float towards = (late.vertices[2].x - a[137].x) / float(b[137].x - a[137].x);
        EXPECT_NEAR(towards, 0.51, 0.02);
        EXPECT_NEAR(late.vertices[2].y, float(b[137].y), 0.01);
        EXPECT_FLOAT_EQ(late.vertices[4].x, rest[4].x);
    }
}

TEST_F(Slou, WhilePausedTheFaceAndHandHoldTheirPlaceAndShape) {
    key_shape_model face(SOURCES), late(SOURCES);
    give(&face.model, &late.model);
    start_fx_slou(0x10, 0);
    effect_log::run_log r;
    for (int stop : {20, 50}) {
        effect_log::run(stop - int(r.models.size()), &r);
        const int weight_a = slou_weight_a, weight_b = slou_weight_b;
        fx_harness::set_paused(1);
        battle_running = 1;
        effect_log::run(3, &r);
        fx_harness::set_paused(0);
        const size_t n = r.lines.size();
        EXPECT_EQ(r.lines[n - 1], r.lines[n - 3]) << stop;
        EXPECT_EQ(r.lines[n - 1].size(), 2u);
        EXPECT_EQ(slou_weight_a, weight_a);
        EXPECT_EQ(slou_weight_b, weight_b);
    }
    effect_log::run(30, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{48, 4}})) << "three frames late";
}

void idle(int32_t) {}

TEST_F(Slou, AFullPoolLeavesTheFaceOutButStillSounds) {
    while (fx_add_task(idle))
        ;
    start_fx_slou(0x10, 0);
    EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 65}}));
    effect_log::run_log r;
    effect_log::run(3, &r);
    EXPECT_EQ(r.models[0], 0);
}

TEST_F(Slou, TheShapesKeepTheirBounds) {
    const psx_svector *a = slou_shape(0), *b = slou_shape(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(slou_shape(2), nullptr);
    std::vector<int> layers;
    int widest = 0;
    for (int i = 0; i < SLOU_VERTICES; i++) {
        EXPECT_LE(a[i].x * a[i].x + a[i].y * a[i].y, 500 * 500) << i;
        EXPECT_LE(std::abs(a[i].z), 104);
        if (std::find(layers.begin(), layers.end(), a[i].z) == layers.end())
            layers.push_back(a[i].z);
        EXPECT_EQ(b[i].y, a[i].y);
        EXPECT_EQ(b[i].z, a[i].z);
        if (a[i].x) {
            const double k = double(b[i].x) / a[i].x;
            EXPECT_GE(k, 1.27) << i;
            EXPECT_LE(k, 2.06) << i;
        }
        widest = std::max(widest, std::abs(int(b[i].x)));
    }
    EXPECT_EQ(layers.size(), 17u);
    EXPECT_EQ(widest, 1021);

    // The callback reads no shape entry past the shapes.
    slou_weight_a = 30;
    slou_weight_b = 0;
    for (int source : {-1, SLOU_VERTICES, SLOU_VERTICES - 1}) {
        polygon_vector rest = {7, 8, 9};
        host_d3d_lvertex v = {7, 8, 9, 0, 0, 0, 0, 0};
        slou_morph_vertex(source, &rest, &v);
        EXPECT_EQ(v.z != 9.0f, source == SLOU_VERTICES - 1) << source;
    }
    slou_weight_a = 0;
}

} // namespace
