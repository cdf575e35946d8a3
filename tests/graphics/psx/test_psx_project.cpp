// Rotating, translating and projecting fixed-point vectors: layout-dependent products,
// the fixed-point and float projections, back-projection, normalisation and cross
// products.
#include <gtest/gtest.h>

#include "graphics/dx_mat.h"
#include "graphics/psx/psx_fixture.h"

using namespace psx_test;

namespace {

class PsxProject : public psx_fixture {
  protected:
    // Overwrites the live matrix whole, translation included, through the pointer the library
    // hands out.
    void set_current(const psx_matrix &m) { *psx_get_matrix() = m; }
};

// Layout 1 treats the vector as a column and layout 0 as a row, which amounts to using the
// transpose: RX90 sends y to +z in one and to -z in the other. The translation of 99 must not
// appear, since these calls only rotate.
TEST_F(PsxProject, ApplyingAMatrixDependsOnTheLayout) {
    psx_matrix m = make_matrix(RX90, 99, 99, 99);
    psx_svector v = {0, 4096, 0, 0};
    psx_vector lv = {0, 4096, 0};
    for (int layout : {1, 0}) {
        SCOPED_TRACE(layout);
        psx_set_matrix_layout(layout);
        int32_t z = layout ? 4096 : -4096;
        psx_vector out = {1, 1, 1};
        EXPECT_EQ(psx_apply_matrix(&m, &v, &out), &out);
        EXPECT_EQ(out.x, 0);
        EXPECT_EQ(out.y, 0);
        EXPECT_EQ(out.z, z);
        out = {1, 1, 1};
        EXPECT_EQ(psx_apply_matrix_lv(&m, &lv, &out), &out);
        EXPECT_EQ(out.z, z);
        psx_svector sout = {1, 1, 1, 77};
        EXPECT_EQ(psx_apply_matrix_sv(&m, &v, &sout), &sout);
        EXPECT_EQ(sout.y, 0);
        EXPECT_EQ(sout.z, z);
        // The fourth member of the short vector is left as the caller had it.
        EXPECT_EQ(sout.pad, 77);
        set_current(m);
        out = {1, 1, 1};
        EXPECT_EQ(psx_apply_rot_matrix(&v, &out), &out);
        EXPECT_EQ(out.z, z);
    }
}

TEST_F(PsxProject, RotTransAddsTheTranslationAfterTruncating) {
    // -2867/4096 is about -0.7: it truncates to 0 before 5 is added.
    set_current(make_matrix({{{-2867, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}}, 5, -5, 40000));
    psx_svector v = {1, 0, 0, 0};
    psx_vector out;
    int32_t flag = 9;
    // The order shows in x: truncating -0.7 first gives 0 + 5 = 5, while adding first would give
    // 4.3 and then 4. The flag is an output that is cleared, whatever it held before.
    psx_rot_trans(&v, &out, &flag);
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, -5);
    EXPECT_EQ(out.z, 40000);
    EXPECT_EQ(flag, 0);

    psx_svector s;
    flag = 9;
    psx_rot_trans_sv(&v, &s, &flag);
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.z, -25536); // 40000 wraps in 16 bits
    EXPECT_EQ(flag, 0);
}

// Screen x is the offset plus view x times 500 over view z, so 100 at depth 1000 lands on 50, or
// on 210 with an offset of 160. The return value is a quarter of the view depth, truncated: 1003 /
// 4 gives 250.
TEST_F(PsxProject, FixedPointProjectionDividesByDepth) {
    install_app();
    psx_set_geom_screen(500);
    struct {
        int layout;
        rows r;
        int32_t tz, ox, oy;
        psx_svector v;
        int16_t sx, sy;
        int32_t depth;
    } cases[] = {
        {1, IDENTITY, 1000, 0, 0, {100, 50, 0, 0}, 50, 25, 250},
        {1, IDENTITY, 1000, 160, 120, {100, 50, 0, 0}, 210, 145, 250},
        // -0.5 and -1.5 truncate toward zero.
        {1, IDENTITY, 1000, 0, 0, {-1, -3, 0, 0}, 0, -1, 250},
        // Behind the eye: projected all the same, with a negative depth.
        {1, IDENTITY, -1000, 0, 0, {100, 50, 0, 0}, -50, -25, -250},
        // Column-vector convention in both layouts: R.v = (100, -50, 0).
        {1, RX90, 1000, 0, 0, {100, 0, 50, 0}, 50, -25, 250},
        {0, RX90, 1000, 0, 0, {100, 0, 50, 0}, 50, -25, 250},
        {1, IDENTITY, 1003, 0, 0, {0, 0, 0, 0}, 0, 0, 250},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.layout << " " << c.v.x << "," << c.v.y << " tz " << c.tz);
        psx_set_matrix_layout(c.layout);
        psx_set_geom_offset(c.ox, c.oy);
        set_current(make_matrix(c.r, 0, 0, c.tz));
        int16_t screen[2] = {7, 7};
        int32_t p = 5, flag = 5;
        EXPECT_EQ(psx_rot_trans_pers(&c.v, screen, &p, &flag), c.depth);
        EXPECT_EQ(screen[0], c.sx);
        EXPECT_EQ(screen[1], c.sy);
        EXPECT_EQ(p, 0);
        EXPECT_EQ(flag, 0);
    }
}

// The division is skipped when the view depth is zero, so callers keep their old screen position.
// The other two outputs are still cleared, and the return value of 0 is the only sign.
TEST_F(PsxProject, ZeroDepthLeavesTheScreenPositionUnwritten) {
    install_app();
    psx_set_geom_screen(500);
    set_current(make_matrix(IDENTITY, 0, 0, 0));
    psx_svector v = {10, 20, 0, 0};
    int16_t screen[2] = {7, 8};
    int32_t p = 5, flag = 5;
    EXPECT_EQ(psx_rot_trans_pers(&v, screen, &p, &flag), 0);
    EXPECT_EQ(screen[0], 7);
    EXPECT_EQ(screen[1], 8);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(flag, 0);
}

TEST_F(PsxProject, FloatProjectionUsesTheScreenMatrixAndKeepsTheDividedDepth) {
    // Without a record nothing is projected.
    psx_svector v = {100, 50, 0, 0};
    int16_t screen[2] = {7, 8};
    int32_t p = 5, flag = 5;
    EXPECT_EQ(psx_rot_trans_pers_float(&v, screen, &p, &flag), 0);
    EXPECT_EQ(screen[0], 7);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(flag, 0);

    // Screen matrix: x and y scaled by 500, z halved, w = view z.
    app_record *a = install_app();
    float_matrix s;
    mat_identity(&s);
    // With row vectors the point (100, 50, 1000) becomes (50000, 25000, 500, 1000). Dividing by
    // the last component gives the screen position (50, 25) and the kept depth 0.5, while the
    // returned 125 is a quarter of the undivided 500.
    s.m[0][0] = s.m[1][1] = 500.0f;
    s.m[2][2] = 0.5f;
    s.m[2][3] = 1.0f;
    s.m[3][3] = 0.0f;
    a->screen_matrix = s;
    // The record holds the screen matrix both ways round, so the two copies have to be filled
    // together to agree.
    mat_transpose(&s, &a->screen_matrix_t);

    set_current(make_matrix(IDENTITY, 0, 0, 1000));
    EXPECT_EQ(psx_rot_trans_pers_float(&v, screen, &p, &flag), 125);
    EXPECT_EQ(screen[0], 50);
    EXPECT_EQ(screen[1], 25);
    EXPECT_FLOAT_EQ(psx_get_last_z(), 0.5f);
    EXPECT_EQ(psx_get_last_w(), 1.0f);

    // The console rotation reaches the row-vector pipeline transposed: R.v = (100, -50, 0).
    psx_svector turned = {100, 0, 50, 0};
    set_current(make_matrix(RX90, 0, 0, 1000));
    EXPECT_EQ(psx_rot_trans_pers_float(&turned, screen, &p, &flag), 125);
    EXPECT_EQ(screen[0], 50);
    EXPECT_EQ(screen[1], -25);

    // Behind the eye (w <= 0): nothing written, the last depth kept.
    set_current(make_matrix(IDENTITY, 0, 0, -1000));
    // Fresh markers, because the earlier projections already wrote to these variables.
    screen[0] = screen[1] = 3;
    p = flag = 5;
    EXPECT_EQ(psx_rot_trans_pers_float(&v, screen, &p, &flag), 0);
    EXPECT_EQ(screen[0], 3);
    EXPECT_EQ(screen[1], 3);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(flag, 0);
    EXPECT_FLOAT_EQ(psx_get_last_z(), 0.5f);
    EXPECT_EQ(psx_get_last_w(), 1.0f);
}

// The depth argument is in the quarter units that the projection returns, so 250 means a view
// depth of 1000. Screen (50, -25) then scales by 1000 / 500 to (100, -50), the translation is
// subtracted, and the inverse of RX90 gives (100, 0, 50).
TEST_F(PsxProject, ScreenToWorldUndoesTheProjection) {
    install_app();
    psx_set_geom_screen(500);
    psx_matrix m = make_matrix(RX90, 0, 0, 1000);
    for (int offset : {0, 1}) {
        SCOPED_TRACE(offset);
        // The second pass moves both the offset and the screen position by the same amount, so the
        // world point must not change.
        psx_set_geom_offset(offset * 160, offset * 120);
        float world[3] = {};
        psx_svector s = {0, 0, 0, 55};
        EXPECT_EQ(psx_screen_to_world(50 + offset * 160, -25 + offset * 120, 250, &m, world, &s),
                  50);
        EXPECT_FLOAT_EQ(world[0], 100.0f);
        EXPECT_FLOAT_EQ(world[1], 0.0f);
        EXPECT_FLOAT_EQ(world[2], 50.0f);
        EXPECT_EQ(s.x, 100);
        EXPECT_EQ(s.y, 0);
        EXPECT_EQ(s.z, 50);
        EXPECT_EQ(s.pad, 55);
    }
}

TEST_F(PsxProject, RotTransWorldUsesTheWorldMatrixUnscaled) {
    psx_svector v = {10, 20, 30, 0};
    psx_vector out = {7, 7, 7};
    int32_t flag = 5;
    // Without a record there is no world matrix: the output vector stays as it was, but the flag
    // is still cleared.
    psx_rot_trans_world(&v, &out, &flag);
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(flag, 0);

    app_record *a = install_app();
    // The world matrix is the record's scratch matrix, in plain floats with no 4.12 scaling and
    // its translation in the last row. Here y is 20 * 2 - 2.5 = 37.5, so the sum is truncated
    // once, after the translation, to 37.
    mat_scale_uniform(2.0f, &a->scratch_matrix);
    a->scratch_matrix.m[3][0] = 1.0f;
    a->scratch_matrix.m[3][1] = -2.5f;
    a->scratch_matrix.m[3][2] = 3.0f;
    psx_rot_trans_world(&v, &out, &flag);
    EXPECT_EQ(out.x, 21);
    EXPECT_EQ(out.y, 37);
    EXPECT_EQ(out.z, 63);
}

// The return value is the squared length of the input, 9 + 16 = 25 for (3, 0, 4), not the length.
// The outputs are 3/5 and 4/5 of 4096, truncated from 2457.6 and 3276.8. A zero vector has no
// direction and yields zeros instead of a division by zero.
TEST(PsxNormal, UnitVectorsIn412) {
    struct {
        psx_vector in;
        psx_vector out;
        int32_t length2;
    } cases[] = {{{0, 0, 0}, {0, 0, 0}, 0},
                 {{3, 0, 4}, {2457, 0, 3276}, 25},
                 {{-3, 0, -4}, {-2457, 0, -3276}, 25},
                 {{0, 0, 8}, {0, 0, 4096}, 64}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        psx_vector out = {9, 9, 9};
        EXPECT_EQ(psx_vector_normal(&c.in, &out), c.length2);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.z, c.out.z);

        psx_svector s = {9, 9, 9, 9};
        EXPECT_EQ(psx_vector_normal_s(&c.in, &s), c.length2);
        EXPECT_EQ(s.x, c.out.x);
        EXPECT_EQ(s.z, c.out.z);
        EXPECT_EQ(s.pad, 9);

        // The table's values all fit in 16 bits, so the same cases serve the variant that takes
        // short input.
        psx_svector in16 = {int16_t(c.in.x), int16_t(c.in.y), int16_t(c.in.z), 0};
        s = {9, 9, 9, 9};
        EXPECT_EQ(psx_vector_normal_ss(&in16, &s), c.length2);
        EXPECT_EQ(s.x, c.out.x);
        EXPECT_EQ(s.z, c.out.z);
    }
}

// The first form keeps the raw integer products, for example x = 2 * 6 - 3 * 5 = -3. The second
// divides by 4096, so the product of two 4.12 vectors is again 4.12 and unit axes give a unit
// axis.
TEST(PsxCross, IntegerAnd412CrossProducts) {
    psx_vector out;
    psx_vector a = {1, 2, 3}, b = {4, 5, 6};
    psx_outer_product0(&a, &b, &out);
    EXPECT_EQ(out.x, -3);
    EXPECT_EQ(out.y, 6);
    EXPECT_EQ(out.z, -3);

    psx_vector x = {4096, 0, 0}, y = {0, 4096, 0};
    psx_outer_product12(&x, &y, &out);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 4096);
    // Swapping the operands reverses the sign of the result.
    psx_outer_product12(&y, &x, &out);
    EXPECT_EQ(out.z, -4096);
    // Half by half: 2048 x 2048 in 4.12 is 1024; a negative remainder truncates toward 0.
    psx_vector h = {2048, 0, 0}, k = {0, 2048, 0}, n = {0, -1, 0};
    psx_outer_product12(&h, &k, &out);
    EXPECT_EQ(out.z, 1024);
    // The raw product is -2048, or -0.5 after dividing by 4096; an arithmetic shift right by 12
    // would give -1 rather than 0.
    psx_outer_product12(&h, &n, &out);
    EXPECT_EQ(out.z, 0);
}

} // namespace
