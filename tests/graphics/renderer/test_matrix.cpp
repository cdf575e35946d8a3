// Float matrices and vectors: builders, products, transposed forms, inverse, projection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_stat.h"

namespace {

// Exercises the float matrix and vector routines in two layouts: row vectors with the translation
// in row 3, and the _t forms with column vectors and the translation in column 3. Most inputs come
// from this helper, which fills element r, c with base + 4r + c, so filled(1) holds 1 to 16 in
// reading order and expected sums can be worked out by hand. These small values are exact in
// float, which allows comparison with memcmp; rotations and inverses use a tolerance. The fixture
// at the end counts the operations through the current app's statistics.
float_matrix filled(float base) {
    float_matrix m;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m.m[r][c] = base + float(r * 4 + c);
    return m;
}

void expect_near_matrix(const float_matrix &a, const float_matrix &b, float eps) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << "element " << r << "," << c;
}

// The comparison is exact, so it suits matrices that were set to identity, not ones computed to be
// near it.
bool is_identity(const float_matrix &m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

} // namespace

TEST(Matrix, AngleConstantsAreTheExactDoubles) {
    // The product is formed in double and rounded once to float. The factor differs from pi / 180
    // in its late digits, so swapping in a more exact constant would change the double product.
    EXPECT_EQ(deg_to_rad(90.0f), float(90.0 * 0.017453292519944444));
    EXPECT_EQ(rad_to_deg(1.0f), float(57.29577951307855));
    EXPECT_EQ(deg_to_rad(180.0f), float(180.0 * 0.017453292519944444));
}

TEST(Matrix, CreateGivesIdentityAndFreeIgnoresNull) {
    float_matrix *m = mat_create();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(is_identity(*m));
    EXPECT_EQ(mat_free(m), 1);
    EXPECT_EQ(mat_free(nullptr), 0);
}

TEST(Matrix, PartialResetsTouchOnlyTheirParts) {
    float_matrix m = filled(1.0f);
    mat_identity33(&m);
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[0][1], 0.0f);
    // In filled(1), 4 sits at the end of row 0 and 13 at the start of row 3; both survive because
    // the reset covers just the upper 3x3.
    EXPECT_EQ(m.m[0][3], 4.0f);
    EXPECT_EQ(m.m[3][0], 13.0f);

    m = filled(1.0f);
    // Row 3 becomes 0, 0, 0, 1, so the corner changes from 16 to 1 while column 3 keeps its other
    // values.
    mat_clear_row3(&m);
    EXPECT_EQ(m.m[3][0], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][3], 4.0f);

    m = filled(1.0f);
    mat_clear_col3(&m);
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[3][0], 13.0f);

    m = filled(1.0f);
    // Clears the translation of both layouts at once, row 3 and column 3, and leaves the 3x3 part
    // alone.
    mat_clear_translation(&m);
    EXPECT_EQ(m.m[3][0], 0.0f);
    EXPECT_EQ(m.m[2][3], 0.0f);
    EXPECT_EQ(m.m[1][1], 6.0f);
}

TEST(Matrix, TranslationBuildersInBothLayouts) {
    float_vector3 v = {1, 2, 3};
    float_matrix m;
    mat_translation(&v, &m);
    float_vector3 p = {10, 20, 30}, out;
    mat_transform3(&m, &p, &out);
    EXPECT_EQ(out.x, 11.0f);
    EXPECT_EQ(out.y, 22.0f);
    EXPECT_EQ(out.z, 33.0f);
    mat_add_translation(&v, &m);
    // Adding works on what is there: z was 3 from the builder and becomes 6.
    EXPECT_EQ(m.m[3][2], 6.0f);

    mat_translation_t(&v, &m);
    EXPECT_EQ(m.m[0][3], 1.0f);
    // The builder rewrites the whole matrix. Row 3 held 2 in this place from the calls above and
    // is zero again.
    EXPECT_EQ(m.m[3][0], 0.0f);
    mat_transform3_t(&m, &p, &out);
    EXPECT_EQ(out.x, 11.0f);
    EXPECT_EQ(out.z, 33.0f);
    mat_add_translation_t(&v, &m);
    EXPECT_EQ(m.m[2][3], 6.0f);

    float_vector3 s = {2, 3, 4};
    mat_scale(&s, &m);
    mat_transform3(&m, &p, &out);
    EXPECT_EQ(out.x, 20.0f);
    EXPECT_EQ(out.y, 60.0f);
    EXPECT_EQ(out.z, 120.0f);
    mat_scale_uniform(5.0f, &m);
    EXPECT_EQ(m.m[2][2], 5.0f);
    // Uniform scaling covers the three axes and leaves the corner at 1, so w is not scaled.
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(Matrix, RotationsMapAxesInBothLayouts) {
    // Row vector (1,0,0,1) x rotation_z(90) = (0,1,0,1); the column form maps the
    // column likewise.
    float_matrix m;
    float_vector3 x = {1, 0, 0};
    float_vector4 out;
    mat_rotation_z(90.0f, &m);
    mat_transform4(&m, &x, &out);
    EXPECT_NEAR(out.x, 0.0f, 1e-6);
    EXPECT_NEAR(out.y, 1.0f, 1e-6);
    EXPECT_NEAR(out.w, 1.0f, 1e-6);
    mat_rotation_z_t(90.0f, &m);
    mat_transform4_t(&m, &x, &out);
    EXPECT_NEAR(out.x, 0.0f, 1e-6);
    EXPECT_NEAR(out.y, 1.0f, 1e-6);
    EXPECT_NEAR(out.w, 1.0f, 1e-6);

    // x rotation: y goes to z; y rotation: z goes to x.
    float_vector3 y = {0, 1, 0}, z = {0, 0, 1}, r;
    mat_rotation_x(90.0f, &m);
    vec_rotate(&m, &y, &r);
    EXPECT_NEAR(r.z, 1.0f, 1e-6);
    mat_rotation_y(90.0f, &m);
    vec_rotate(&m, &z, &r);
    EXPECT_NEAR(r.x, 1.0f, 1e-6);

    // The element layout of the y rotation.
    float c = float(std::cos(double(deg_to_rad(30.0f))));
    float s = float(std::sin(double(deg_to_rad(30.0f))));
    mat_rotation_y(30.0f, &m);
    EXPECT_EQ(m.m[0][0], c);
    // The minus sign is at [0][2] for row vectors and moves to [2][0] in the column form, since
    // one matrix is the transpose of the other.
    EXPECT_EQ(m.m[0][2], -s);
    EXPECT_EQ(m.m[2][0], s);
    mat_rotation_y_t(30.0f, &m);
    EXPECT_EQ(m.m[0][2], s);
    EXPECT_EQ(m.m[2][0], -s);
    mat_rotation_x_t(30.0f, &m);
    EXPECT_EQ(m.m[1][2], -s);
    EXPECT_EQ(m.m[2][1], s);
}

TEST(Matrix, FullProductsAndTransposedProduct) {
    float_matrix a = filled(1.0f), b = filled(-3.0f), out, bt, expect;
    mat_mul(&a, &b, &out);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            // Every sum here is a small whole number, so double and float agree and the order of
            // the additions cannot matter.
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += double(a.m[r][k]) * b.m[k][c];
            EXPECT_EQ(out.m[r][c], float(sum));
        }
    mat_transpose(&b, &bt);
    // The second operand is passed already transposed, so rows are multiplied with rows and the
    // result is still a times b.
    mat_mul_transposed(&a, &bt, &expect);
    EXPECT_EQ(memcmp(&out, &expect, sizeof(out)), 0);

    float_matrix m = a;
    // The matrix being changed is the left factor: m becomes m times b.
    mat_mul_in_place(&b, &m);
    EXPECT_EQ(memcmp(&out, &m, sizeof(out)), 0);
}

TEST(Matrix, PartialProductsLeaveTheirBordersAlone) {
    float_matrix a = filled(1.0f), b = filled(2.0f), out;
    // The value -100 cannot come out of these products of positive numbers, so finding it proves
    // that an element was not written.
    float_matrix sentinel;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            sentinel.m[r][c] = -100.0f;

    out = sentinel;
    mat_mul33(&a, &b, &out);
    // Row 0 of a (1, 2, 3) times column 0 of b (2, 6, 10) gives 2 + 12 + 30 = 44.
    EXPECT_EQ(out.m[0][0], 1 * 2 + 2 * 6 + 3 * 10.0f);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(out.m[3][i], -100.0f);
        EXPECT_EQ(out.m[i][3], -100.0f);
    }

    out = sentinel;
    mat_mul33_transposed(&a, &b, &out);
    // Here b is read as already transposed: row 0 of a meets row 1 of b (6, 7, 8).
    EXPECT_EQ(out.m[0][1], 1 * 6 + 2 * 7 + 3 * 8.0f);
    EXPECT_EQ(out.m[3][3], -100.0f);

    out = sentinel;
    mat_mul43(&a, &b, &out);
    // Row 3 = A's row 3 (13, 14, 15) times B's 3x3 plus B's row 3.
    EXPECT_EQ(out.m[3][0], 13 * 2 + 14 * 6 + 15 * 10 + 14.0f);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(out.m[i][3], -100.0f);

    out = sentinel;
    mat_mul43_t(&a, &b, &out);
    // Column 3 = A's 3x3 times B's column 3 plus A's column 3.
    EXPECT_EQ(out.m[0][3], 1 * 5 + 2 * 9 + 3 * 13 + 4.0f);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(out.m[3][i], -100.0f);
}

TEST(Matrix, TranslateAndRotateCompositions) {
    float_matrix m = filled(0.5f), out, t, expect;
    float_vector3 v = {4, -5, 6};
    // The translation is the right factor, so it applies after m for row vectors.
    mat_mul_translation(&v, &m, &out);
    mat_translation(&v, &t);
    mat_mul(&m, &t, &expect);
    EXPECT_EQ(memcmp(&out, &expect, sizeof(out)), 0);

    // In the column layout the translation moves to the left side, which again makes it the step
    // applied last.
    mat_translation_mul_t(&v, &m, &out);
    mat_translation_t(&v, &t);
    mat_mul(&t, &m, &expect);
    EXPECT_EQ(memcmp(&out, &expect, sizeof(out)), 0);

    float_matrix r;
    mat_rotation_x(25.0f, &r);
    mat_mul(&m, &r, &expect);
    // Axis 0 is x. The _to form writes to a separate matrix, and the in-place form below must
    // match it bit for bit.
    mat_rotate_axis_to(0, 25.0f, &m, &out);
    EXPECT_EQ(memcmp(&out, &expect, sizeof(out)), 0);
    float_matrix in_place = m;
    mat_rotate_axis(0, 25.0f, &in_place);
    EXPECT_EQ(memcmp(&in_place, &expect, sizeof(out)), 0);

    mat_rotation_y_t(40.0f, &r);
    mat_mul(&r, &m, &expect);
    // Axis 1 is y, and the column-layout rotation multiplies from the left.
    mat_rotate_axis_t_to(1, 40.0f, &m, &out);
    EXPECT_EQ(memcmp(&out, &expect, sizeof(out)), 0);
    in_place = m;
    mat_rotate_axis_t(1, 40.0f, &in_place);
    EXPECT_EQ(memcmp(&in_place, &expect, sizeof(out)), 0);
}

TEST(Matrix, Transposes) {
    float_matrix a = filled(1.0f), t;
    // The output pointer is returned, so the call can be used inside an expression.
    EXPECT_EQ(mat_transpose(&a, &t), &t);
    EXPECT_EQ(t.m[0][3], 13.0f);
    EXPECT_EQ(t.m[3][0], 4.0f);
    mat_transpose_in_place(&t);
    EXPECT_EQ(memcmp(&t, &a, sizeof(a)), 0);
    float_matrix d = filled(100.0f);
    mat_transpose33(&a, &d);
    EXPECT_EQ(d.m[0][2], 9.0f);
    // The target keeps its own border: 103 and 112 are the values filled(100) put there.
    EXPECT_EQ(d.m[0][3], 103.0f);
    EXPECT_EQ(d.m[3][0], 112.0f);
}

TEST(Matrix, PointTransformsInBothLayouts) {
    float_matrix m = filled(1.0f);
    float_vector3 p = {1, 2, 3}, out3 = {-1, -1, -1};
    float_vector4 out4, v4 = {1, 2, 3, 2};
    mat_transform4(&m, &p, &out4);
    // The point's w is taken as 1, so the translation 13 is added once. mat_apply4 below uses the
    // vector's own w of 2 and adds 26.
    EXPECT_EQ(out4.x, 1 + 10 + 27 + 13.0f);
    EXPECT_EQ(out4.w, 4 + 16 + 36 + 16.0f);
    mat_apply4(&m, &v4, &out4);
    EXPECT_EQ(out4.x, 1 + 10 + 27 + 26.0f);
    mat_transform_z(&m, &p, &out3);
    EXPECT_EQ(out3.x, -1.0f);
    // Column 2 gives 3 + 14 + 33 + 15 = 65. The x checked above still has its starting value
    // because z is the one component written.
    EXPECT_EQ(out3.z, 3 + 14 + 33 + 15.0f);
    mat_apply_t(&m, &p, &out3);
    // Row 0 gives 1 + 4 + 9 = 14. The translation 4 in column 3 is left out, so this form suits
    // directions.
    EXPECT_EQ(out3.x, 1 + 4 + 9.0f);
    mat_transform4_t(&m, &p, &out4);
    EXPECT_EQ(out4.y, 5 + 12 + 21 + 8.0f);
    EXPECT_EQ(out4.w, 13 + 28 + 45 + 16.0f);
    mat_apply4_t(&m, &v4, &out4);
    EXPECT_EQ(out4.x, 1 + 4 + 9 + 8.0f);
}

TEST(Matrix, PerspectiveDivisionNeedsPositiveW) {
    float_vector4 v = {2, 4, 8, 2}, out = {-1, -1, -1, -1};
    vec_project(&v, &out);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.z, 4.0f);
    // The three projections differ in w: vec_project stores 1, vec_project_w stores 1 / w, and
    // vec_project_rhw stores 1 / w in rhw and the original w beside it.
    EXPECT_EQ(out.w, 1.0f);
    vec_project_w(&v, &out);
    EXPECT_EQ(out.w, 0.5f);
    screen_vertex sv = {-1, -1, -1, -1, -1};
    vec_project_rhw(&v, &sv);
    EXPECT_EQ(sv.y, 2.0f);
    EXPECT_EQ(sv.rhw, 0.5f);
    EXPECT_EQ(sv.w, 2.0f);
    float_vector4 h = v;
    vec_homogenize(&h);
    EXPECT_EQ(h.x, 1.0f);
    EXPECT_EQ(h.w, 1.0f);

    // Zero and negative w are both refused, and the outputs keep their old values.
    for (float w : {0.0f, -3.0f}) {
        float_vector4 bad = {2, 4, 8, w}, o = {-1, -1, -1, -1};
        vec_project(&bad, &o);
        vec_project_w(&bad, &o);
        EXPECT_EQ(o.x, -1.0f);
        EXPECT_EQ(o.w, -1.0f);
        screen_vertex s = {-1, -1, -1, -1, -1};
        vec_project_rhw(&bad, &s);
        EXPECT_EQ(s.x, -1.0f);
        EXPECT_EQ(s.rhw, -1.0f);
        // The exception: w is stored in the screen vertex even when the division is refused, so a
        // caller can tell from it that the other fields are stale.
        EXPECT_EQ(s.w, w);
        float_vector4 hb = bad;
        vec_homogenize(&hb);
        EXPECT_EQ(hb.x, 2.0f);
    }

    // The reciprocal is rounded to float before it is multiplied in.
    float_vector4 odd = {1, 0, 0, 3};
    vec_project(&odd, &out);
    EXPECT_EQ(out.x, 1.0f * float(1.0 / 3.0));
}

TEST(Matrix, InverseOfTranslationAndGeneralMatrix) {
    float_vector3 v = {3, -7, 11}, nv = {-3, 7, -11};
    float_matrix t, inv, expect;
    mat_translation(&v, &t);
    ASSERT_EQ(mat_invert(&t, &inv), 1);
    mat_translation(&nv, &expect);
    expect_near_matrix(inv, expect, 1e-6f);

    float_matrix a, r, s, product, ident;
    mat_rotation_x(30.0f, &r);
    float_vector3 sc = {2, 3, 0.5f};
    mat_scale(&sc, &s);
    mat_mul(&r, &s, &a);
    mat_set_translation(&v, &a);
    // A value in column 3 makes the matrix no longer affine, so a shortcut that inverts just the
    // 3x3 part and the translation would fail here.
    a.m[0][3] = 0.25f;
    ASSERT_EQ(mat_invert(&a, &inv), 1);
    mat_mul(&a, &inv, &product);
    mat_identity(&ident);
    expect_near_matrix(product, ident, 1e-5f);
}

TEST(Matrix, SingularMatrixLeavesOutUntouched) {
    float_matrix a = filled(1.0f);
    // A zero row makes the determinant exactly zero, without rounding that might leave a tiny
    // nonzero value.
    a.m[2][0] = a.m[2][1] = a.m[2][2] = a.m[2][3] = 0.0f;
    float_matrix out = filled(50.0f), before = out;
    EXPECT_EQ(mat_invert(&a, &out), 0);
    EXPECT_EQ(memcmp(&out, &before, sizeof(out)), 0);
}

TEST(Matrix, MinorsAndCofactors) {
    float_matrix m;
    mat_identity(&m);
    m.m[0][0] = 2;
    m.m[1][1] = 3;
    m.m[2][2] = 4;
    m.m[3][3] = 5;
    m.m[0][1] = 1;
    // Indices count from 1: minor 1, 1 drops the first row and column and leaves 3 * 4 * 5 = 60.
    EXPECT_EQ(mat_minor(1, 1, &m), 60.0f);
    EXPECT_EQ(mat_minor(2, 1, &m), 20.0f); // rows 0,2,3 and columns 1,2,3
    // The sign is negative because 2 + 1 is odd.
    EXPECT_EQ(mat_cofactor(2, 1, &m), -20.0f);
    float_matrix out = filled(9.0f);
    // Row 5 is out of range and nothing is written.
    mat_cofactor_row(5, &m, &out);
    EXPECT_EQ(out.m[0][0], 9.0f);
    // Row 2 in the count from 1 lands in out.m[1]. Its second entry drops row 1 and column 1 of
    // the array, which leaves 2 * 4 * 5 = 40.
    mat_cofactor_row(2, &m, &out);
    EXPECT_EQ(out.m[1][0], -20.0f);
    EXPECT_EQ(out.m[1][1], 40.0f);
    EXPECT_EQ(out.m[0][0], 9.0f);

    float_vector4 a = {1, 2, 3, 4}, b = {5, 6, 7, 8};
    EXPECT_EQ(vec4_dot(&a, &b), 70.0f);
    float_matrix k = filled(1.0f);
    // Dividing by zero is skipped and the matrix keeps its values.
    mat_divide_all(0.0f, &k);
    EXPECT_EQ(k.m[3][3], 16.0f);
    mat_divide_all(2.0f, &k);
    EXPECT_EQ(k.m[3][3], 8.0f);
    mat_scale_all(3.0f, &k);
    EXPECT_EQ(k.m[0][0], 1.5f);
}

class MatrixStats : public ::testing::Test {
  protected:
    app_record app{};
    frame_stats *stats = nullptr;
    void SetUp() override {
        stats = stats_create();
        app.stats = stats;
        // The matrix functions take no app argument, so their counters are reached through the
        // current app. TearDown clears it before the statistics are freed.
        app_set(&app);
    }
    void TearDown() override {
        app_set(nullptr);
        stats_free(stats);
    }
};

TEST_F(MatrixStats, CountedOperationsAddToTheirClasses) {
    float_matrix a = filled(1.0f), b = filled(2.0f), out;
    mat_mul(&a, &b, &out);
    mat_mul_transposed(&a, &b, &out);
    mat_mul33(&a, &b, &out);
    mat_mul33_transposed(&a, &b, &out);
    mat_mul43(&a, &b, &out);
    mat_mul43_t(&a, &b, &out);
    mat_rotation_x(10, &out);
    mat_rotation_x_t(10, &out);     // not counted
    mat_rotate_axis(2, 10, &out);   // a rotation and a product
    mat_rotate_axis_t(2, 10, &out); // a product only
    // The four are mat_mul, mat_mul_transposed and the products inside the two axis rotations.
    EXPECT_EQ(stats->mul, 4);
    EXPECT_EQ(stats->mul33, 2);
    EXPECT_EQ(stats->mul43, 2);
    // One comes from mat_rotation_x and one from mat_rotate_axis; the _t builders add nothing.
    EXPECT_EQ(stats->rotations, 2);
    // The elapsed cycles vary from run to run, so the check asks just for a value that is not
    // negative.
    EXPECT_GE(stats->mul_cycles, 0);
    float_vector3 p = {1, 2, 3};
    float_vector3 o;
    mat_transform3(&a, &p, &o);
    // Transforming a point is not a matrix product and leaves the count at 4.
    EXPECT_EQ(stats->mul, 4);
}
