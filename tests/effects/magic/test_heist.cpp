// magic/heist over the frame-log harness: every target hit together at frame 20; the clock
// body's vertices rewritten from the three shapes in two whole steps, a vertex past the
// shape tables left alone; the four clocks round the one target or the group's middle; the
// flight windows; clocks that wait for a window when the camera is turned.
#include <gtest/gtest.h>

#include <memory>

#include "effect_log.h"
#include "effects/magic/heist.h"
#include "graphics/directx.h"
#include "graphics/dx_rend5.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

// The clock body: one vertex group of the shapes' 130 vertices by source index, and one
// vertex more whose source index lies past them.
struct body_model {
    static constexpr int COUNT = HEIST_VERTICES + 1;
    host_d3d_lvertex vertices[COUNT]{};
    int32_t sources[COUNT];
    vertex_array array{};
    vertex_array *arrays[1] = {&array};
    vertex_lock lock{};
    fx_harness::fake_model model;
    body_model() {
        for (int i = 0; i < COUNT; i++)
            sources[i] = i;
        vertices[HEIST_VERTICES].x = 7.0f;
        array.vertices = vertices;
        array.vertex_count = COUNT;
        lock.vertex_count = COUNT;
        lock.source_indices = sources;
        model.group.arrays = arrays;
        model.group.locks = &lock;
    }
};

class Heist : public effect_log::fixture {
  protected:
    std::unique_ptr<app_record> app = std::make_unique<app_record>();
    app_record *before = nullptr;
    fx_harness::fake_model hand;
    body_model body;
    void SetUp() override {
        fixture::SetUp();
        before = app_get();
        app_set(app.get());
    }
    void TearDown() override {
        heist_handle = nullptr;
        app_set(before);
        fixture::TearDown();
    }
    void give_data() { heist_handle = set.model(&hand.model).model(&body.model.model).done(); }
    // Which shape vertex i of the body shows (0-2), -1 for none.
    int shape_of(int i) const {
        for (int s = 0; s < 3; s++)
            if (body.vertices[i].x == heist_shapes[s][i].x &&
                body.vertices[i].y == heist_shapes[s][i].y)
                return s;
        return -1;
    }
};

TEST_F(Heist, EveryTargetIsHitTogetherAtFrame20) {
    struct the_case {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{20, 4}}},
        {0x70, {{20, 4}, {20, 5}, {20, 6}}},
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        run_log r;
        start_fx_heist(c.mask, 0);
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 83}}));
        // Every clock lines up at once under the still camera: they fly from 20 to 41.
        EXPECT_EQ(r.end, 42);
        EXPECT_EQ(r.models[0], 8) << "four bodies and four hands";
    }
}

TEST_F(Heist, TheBodyChangesShapeInTwoWholeSteps) {
    give_data();
    run_log r;
    start_fx_heist(0x10, 0);
    EXPECT_EQ(shape_of(0), 0) << "the entry sets the first shape";
    std::vector<int> shown;
    for (int f = 0; f < 16; f++) {
        effect_log::run(1, &r);
        shown.push_back(shape_of(5));
        ASSERT_GE(shown.back(), 0) << f;
        const psx_svector *want = heist_shapes[shown.back()];
        for (int i = 0; i < HEIST_VERTICES; i++) {
            ASSERT_EQ(body.vertices[i].x, want[i].x) << f << " " << i;
            ASSERT_EQ(body.vertices[i].y, want[i].y) << f << " " << i;
            ASSERT_EQ(body.vertices[i].z, want[i].z) << f << " " << i;
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(body.vertices[HEIST_VERTICES].x, 7.0f) << "a vertex past the tables stays put";
}

TEST_F(Heist, TheShapesHoldTheirOutline) {
    for (int s = 0; s < 3; s++) {
        SCOPED_TRACE(s);
        const psx_svector *v = heist_shapes[s];
        for (int i = 0; i < 128; i++)
            EXPECT_EQ(v[i].z, i < 64 ? 25 : -25) << i;
        EXPECT_EQ(v[128].z, -61);
        EXPECT_EQ(v[129].z, 61);
    }
    EXPECT_EQ(heist_shapes[0][5].x, 88);
    EXPECT_EQ(heist_shapes[0][5].y, -36);
    EXPECT_EQ(heist_shapes[1][4].x, 230);
    EXPECT_EQ(heist_shapes[2][2].y, 163);
}

TEST_F(Heist, TheClocksCircleTheTargetOrTheGroupsMiddle) {
    struct the_case {
        uint16_t mask;
        float x, y, z; // the first body's place at frame 0
    } cases[] = {
        {0x10, -1000 + 524, -500, 3000}, // size 300 + 224 from the hit joint
        {0x70, 1344, -896, 3000},        // the targets' middle, 896 up, 1344 out
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        run_log r;
        start_fx_heist(c.mask, 0);
        effect_log::run(1, &r);
        char want[64];
        std::snprintf(want, sizeof want, "at (%g,%g,%g)", c.x, c.y, c.z);
        EXPECT_NE(r.lines[0][0].find(want), std::string::npos) << r.lines[0][0];
    }
}

TEST_F(Heist, FlightWindows) {
    struct the_case {
        int angle, cross, mode;
    } cases[] = {
        {0, 0, 4},    {128, 0, 4},  {129, 0, 0},  {896, 0, 0},  {897, 0, 1},  {1152, 0, 1},
        {1000, 1, 3}, {1153, 0, 0}, {1920, 0, 0}, {1921, 0, 2}, {2048, 0, 2}, {600, 0, 0},
    };
    for (const the_case &c : cases)
        EXPECT_EQ(heist_flight_mode(c.angle, c.cross), c.mode) << c.angle << " " << c.cross;
}

TEST_F(Heist, ClocksWaitAtTheirFrame20ForAWindowWithinOneTurn) {
    // The camera turned an eighth of a turn: no clock lines up as it reaches frame 20.
    psx_matrix &view = fx_harness::camera();
    const psx_svector yaw = {0, 512, 0, 0};
    psx_rot_matrix_yxz(&yaw, &view);
    give_data();
    run_log r;
    start_fx_heist(0x10, 0);
    effect_log::run(80, &r);
    EXPECT_GT(r.end, 42);
    EXPECT_LE(r.end, 42 + 16);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{20, 4}}));
}

} // namespace
