// The co-processor steps: the layer transform, projection into the slots and their
// depths, the ordering index, packed screen positions, and depth cueing.
#include <cmath>

#include "graphics/psxgraph/psxgraph_fixture.h"

using namespace psxgraph_test;

namespace {

// Checks the arithmetic between a console vertex and its packed screen position. A test sets the
// current matrix, which is combined with the screen matrix into one transform; projection calls
// then fill the vertex slots and return depths, from which the ordering index and the screen words
// are derived. The matrices, slots and last depth are shared by the calls, so the order of steps
// inside a test matters. The screen matrix set up here makes W equal to depth, which keeps the
// expected divisions easy to do by hand.
class PsxGte : public psxgraph_fixture {
  protected:
    void SetUp() override {
        psxgraph_fixture::SetUp();
        psx_set_matrix_layout(1);
        // W = view-space z: screen x, y come out as x/z, y/z.
        float_matrix &s = app->screen_matrix;
        mat_identity(&s);
        s.m[2][3] = 1.0f;
        s.m[3][3] = 0.0f;
        // Matrix entries are fixed point with 4096 as 1.0, so this is the identity without
        // translation.
        set_current({{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, 0, 0);
    }

    // Expects at most three rows of three entries, since nothing bounds the indices.
    void set_current(std::initializer_list<std::initializer_list<int16_t>> rows, int32_t tx,
                     int32_t ty, int32_t tz) {
        psx_matrix *m = psx_get_matrix();
        int i = 0;
        for (auto r : rows) {
            int j = 0;
            for (int16_t e : r)
                m->m[i][j++] = e;
            i++;
        }
        m->t[0] = tx;
        m->t[1] = ty;
        m->t[2] = tz;
        // Without this rebuild the projections would go on using the transform from before the
        // change.
        psx_update_transform();
    }

    // Reads four floats starting at x, so the vector's members must lie next to each other in x,
    // y, z, w order.
    static float_vector4 slot(int n) {
        float_vector4 v;
        psx_gte_get_vertex(n, &v.x);
        return v;
    }
};

TEST_F(PsxGte, SlotsAreTheVertexTimesTheViewAndScreenMatrices) {
    // 90 degrees about x: (x, y, z) -> (x, -z, y), then the translation.
    set_current({{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, 10, 20, 30);
    const psx_svector v = {1, 2, 3, 0};
    // The returned depth is view-space z: y of 2 turns into z, plus the translation of 30.
    EXPECT_EQ(psx_project_slot0(&v), 32);
    float_vector4 s = slot(0);
    EXPECT_FLOAT_EQ(s.x, 11);
    EXPECT_FLOAT_EQ(s.y, 17);
    EXPECT_FLOAT_EQ(s.z, 32);
    EXPECT_FLOAT_EQ(s.w, 32);

    // The projections use the transform built last, not the current matrix.
    psx_get_matrix()->t[2] = 1000;
    EXPECT_EQ(psx_project_slot1(&v), 32);
    // These two steps in this order do the work of psx_update_transform in separate parts.
    psx_update_view_matrix();
    psx_update_screen_transform();
    EXPECT_EQ(psx_project_slot1(&v), 1002);
    EXPECT_FLOAT_EQ(slot(1).w, 1002);
    EXPECT_FLOAT_EQ(slot(0).w, 32);

    // The screen matrix joins in: doubling it doubles the slot, not the depth.
    mat_scale_uniform(2.0f, &app->screen_matrix);
    psx_update_transform();
    EXPECT_EQ(psx_project_slot0(&v), 1002);
    EXPECT_FLOAT_EQ(slot(0).x, 22);
    // The scaling replaced the whole matrix, so W no longer follows z and is 1 again, while the
    // depth is still 1002.
    EXPECT_FLOAT_EQ(slot(0).w, 1.0f);
}

TEST_F(PsxGte, DepthsTruncateAndAverage) {
    auto at = [](int16_t z) { return psx_svector{0, 0, z, 0}; };
    const psx_svector a = at(100), b = at(200), c = at(301), d = at(399), n = at(-601);
    // 601 / 3 is 200.33, cut to 200; the quad below is 1000 / 4.
    EXPECT_EQ(psx_project_tri(&a, &b, &c), 200);
    EXPECT_EQ(psx_project_quad(&a, &b, &c, &d), 250);
    EXPECT_EQ(psx_project_tri(&n, &a, &a), -133); // -401 / 3 truncates toward zero
    // Slot 3 keeps its depth apart from the last depth.
    EXPECT_EQ(psx_project_slot3(&d), 399);
    int32_t otz = 0;
    psx_gte_store_otz(&otz);
    // The shift rounds down, unlike the average: -133 / 4 is -33.25 and becomes -34. The 399 of
    // slot 3 plays no part.
    EXPECT_EQ(otz, -34); // -133 >> 2

    const psx_svector t[3] = {at(100), at(200), at(300)}, four = at(1000);
    psx_gte_set_vertices3(&t[0], &t[1], &t[2]);
    psx_gte_set_vertex3(&four);
    EXPECT_EQ(psx_gte_project_vertices3(), 200);
    EXPECT_EQ(psx_gte_project_vertex3(), 1000);
    psx_gte_store_otz_avg(&otz);
    // 200 >> 2, so projecting the fourth vertex in between did not disturb the three-vertex
    // average.
    EXPECT_EQ(otz, 50);
    psx_gte_set_vertex0(&four);
    EXPECT_EQ(psx_gte_project_vertex0(), 1000);

    struct row {
        int16_t z;
        int32_t index;
    };
    // Negative depths round down, so -7 gives -2 and -1 gives -1 rather than 0.
    for (const row &r : {row{7, 1}, row{-7, -2}, row{-4, -1}, row{3, 0}, row{-1, -1}}) {
        SCOPED_TRACE(r.z);
        const psx_svector v = at(r.z);
        // Both start from odd values to show that the flag is cleared while the screen word is
        // left as it was.
        int32_t flag = 9, screen = 0x5A5A;
        EXPECT_EQ(psx_rot_trans_pers1(&v, &screen, &flag), r.index);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(screen, 0x5A5A);
        psx_gte_store_otz(&otz);
        EXPECT_EQ(otz, r.index);
    }
}

TEST_F(PsxGte, RegisterSteps) {
    int32_t v = 7;
    psx_gte_store_flag(&v);
    EXPECT_EQ(v, 0);
    psx_gte_store_nclip(&v);
    EXPECT_EQ(v, 1);
    // An index outside 0 to 3 gives null here, whereas the vertex setter and getter below fall
    // back to slot 0.
    EXPECT_EQ(psx_gte_screen_vertex(4), nullptr);
    EXPECT_EQ(psx_gte_screen_vertex(-1), nullptr);
    EXPECT_NE(psx_gte_screen_vertex(3), psx_gte_screen_vertex(0));

    const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    psx_gte_set_vertex(9, a); // slot 0
    psx_gte_set_vertex(2, b);
    EXPECT_FLOAT_EQ(slot(7).x, 1);
    EXPECT_FLOAT_EQ(slot(0).w, 4);
    EXPECT_FLOAT_EQ(slot(2).z, 7);

    // Rotation only: the translation is left out.
    set_current({{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, 10, 20, 30);
    const psx_svector p = {1, 2, 3, 0};
    psx_gte_set_vertex0(&p);
    psx_vector *r = psx_gte_rot_trans_vertex0();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, 1);
    // -z alone; with the translation of 20 it would be 17.
    EXPECT_EQ(r->y, -3);
    EXPECT_EQ(r->z, 2);
    psx_vector copy = {};
    // The result is kept after the call and can be copied out later.
    psx_gte_get_rot_trans(&copy);
    EXPECT_EQ(copy.y, -3);
}

TEST_F(PsxGte, PackedScreenPositions) {
    const psx_svector a = {300, -200, 100, 0}, b = {-50, 40, 20, 0}, c = {10, 10, -10, 0},
                      d = {0, 0, 50, 0};
    // The -1 values reveal whether a vertex behind the eye writes its screen slot.
    float_vector4 *s2 = psx_gte_screen_vertex(2);
    *s2 = {-1, -1, -1, -1};
    uint32_t w[4] = {1, 1, 1, 1};
    int32_t flag = 9, screen = 0x77;
    EXPECT_EQ(psx_rot_trans_pers3_sxy(&a, &b, &c, &w[0], &w[1], &w[2], &screen, &flag),
              int32_t(110 * 0.33333334f) >> 2);
    // y sits in the high half and x in the low half: 300 / 100 is 3, and -200 / 100 is -2, or
    // FFFE.
    EXPECT_EQ(w[0], 0xFFFE0003u);
    EXPECT_EQ(w[1], 0x0002FFFEu); // -2.5 truncates to -2
    EXPECT_EQ(w[2], 0u);          // behind the eye
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(screen, 0x77);
    const float_vector4 s0 = *psx_gte_screen_vertex(0);
    EXPECT_FLOAT_EQ(s0.x, 3);
    EXPECT_FLOAT_EQ(s0.y, -2);
    EXPECT_FLOAT_EQ(s0.z, 1);
    EXPECT_FLOAT_EQ(s0.w, 1);
    EXPECT_FLOAT_EQ(s2->x, -1); // not written

    // The second entries compute the same.
    uint32_t x[4] = {};
    EXPECT_EQ(psx_rot_average3_sxy(&a, &b, &c, &x[0], &x[1], &x[2], nullptr, nullptr),
              psx_rot_trans_pers3(&a, &b, &c, nullptr, nullptr));
    EXPECT_EQ(x[1], w[1]);
    // Depths 100, 20, -10 and 50 add up to 160, so a vertex behind the eye still counts in the
    // average.
    EXPECT_EQ(psx_rot_trans_pers4_sxy(&a, &b, &c, &d, &w[0], &w[1], &w[2], &w[3], nullptr, &flag),
              (160 / 4) >> 2);
    EXPECT_EQ(w[3], 0u); // (0, 0) packs to 0 as well
    EXPECT_EQ(psx_rot_average4_sxy(&a, &b, &c, &d, &x[0], &x[1], &x[2], &x[3], nullptr, nullptr),
              10);
    EXPECT_EQ(x[0], 0xFFFE0003u);
    EXPECT_EQ(psx_rot_average4(&a, &b, &c, &d, nullptr, nullptr), 10);
    EXPECT_EQ(psx_rot_average3(&a, &a, &a, nullptr, nullptr), 25);
    EXPECT_EQ(psx_rot_trans_pers1b(&b, nullptr, nullptr), 5);
    EXPECT_FLOAT_EQ(slot(1).x, -50);

    struct row {
        float x, y, w;
        uint32_t packed;
    };
    // x and y arrive already divided; w only decides whether they are packed, so w of 0.5 leaves
    // -1 and 1 alone. Zero, negative and NaN w give 0, and 70000 keeps just its low 16 bits.
    for (const row &r : {row{3.9f, -2.9f, 1, 0xFFFE0003u}, row{-1, 1, 0.5f, 0x0001FFFFu},
                         row{70000, 0, 1, 70000u & 0xFFFF}, row{5, 5, 0, 0}, row{5, 5, -2, 0},
                         row{5, 5, std::nanf(""), 0}}) {
        SCOPED_TRACE(r.x);
        uint32_t out = 1;
        psx_pack_sxy(r.x, r.y, r.w, &out);
        EXPECT_EQ(out, r.packed);
    }
}

TEST_F(PsxGte, DepthCueBlendsTowardTheFarColour) {
    psx_set_far_color(200, 100, 0);
    const uint8_t in[3] = {0, 100, 255};
    struct row {
        int32_t p;
        uint8_t out[3];
    };
    // Each channel moves by (far - in) * p / 4096, rounded to nearest: 255 at 1024 is 191.25,
    // stored as 191, and at 2048 is 127.5, stored as 128. Factors are held within 0 to 4096.
    const row rows[] = {{0, {0, 100, 255}},    {1024, {50, 100, 191}}, {2048, {100, 100, 128}},
                        {4096, {200, 100, 0}}, {5000, {200, 100, 0}},  {-4096, {0, 100, 255}}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.p);
        uint8_t out[4] = {1, 2, 3, 0xAB};
        psx_depth_cue(in, r.p, out);
        EXPECT_EQ(out[0], r.out[0]);
        EXPECT_EQ(out[1], r.out[1]);
        EXPECT_EQ(out[2], r.out[2]);
        EXPECT_EQ(out[3], 0xAB);
    }
    const uint8_t c1[3] = {200, 100, 0}, c2[3] = {100, 0, 100};
    uint8_t o0[3], o1[3], o2[3];
    psx_depth_cue3(in, c1, c2, 2048, o0, o1, o2);
    EXPECT_EQ(o0[2], 128);
    EXPECT_EQ(o1[0], 200);
    // Halfway from 100 to 200; one factor serves all three colours.
    EXPECT_EQ(o2[0], 150);
    EXPECT_EQ(o2[1], 50);

    const uint8_t stored[3] = {0, 0, 0};
    psx_set_cue_color(stored);
    psx_set_cue_factor(2048);
    // Blends the stored colour in place using the stored factor.
    psx_depth_cue_color();
    uint8_t got[3];
    psx_get_cue_color(got);
    EXPECT_EQ(got[0], 100);
    EXPECT_EQ(got[1], 50);
    EXPECT_EQ(got[2], 0);
}

} // namespace
