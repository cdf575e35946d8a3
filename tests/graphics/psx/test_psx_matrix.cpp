// The fixed-point geometry state: conversions, matrix products and rotations in both
// layouts, trigonometry, the projection settings, colour registers, the matrix stack and
// the scratch area.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "graphics/dx_mat.h"
#include "graphics/psx/psx_fixture.h"
#include "stack/stack.h"
#include "support/capture.h"

using namespace psx_test;

namespace {

class PsxMatrix : public psx_fixture {};

// A full turn is 4096 units and results are 4.12. One unit gives sin 6.28 and cos 4095.99, hence 6
// and 4095; minus one unit gives -6, where rounding down would give -7. The last case is a full
// turn past 1024, so angles wrap.
TEST(PsxTrig, SineAndCosineTruncateTowardZero) {
    struct {
        int32_t angle, sin, cos;
    } cases[] = {{0, 0, 4096},      {1, 6, 4095},          {2, 12, 4095},    {256, 1567, 3784},
                 {512, 2896, 2896}, {1024, 4096, 0},       {2048, 0, -4096}, {3072, -4096, 0},
                 {-1, -6, 4095},    {4096 + 1024, 4096, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(psx_rsin(c.angle), c.sin);
        EXPECT_EQ(psx_rcos(c.angle), c.cos);
        EXPECT_EQ(psx_rsin2(c.angle), c.sin);
        EXPECT_EQ(psx_rcos2(c.angle), c.cos);
    }
}

// Takes y before x and answers in the same 4096-per-turn units, signed: (-1, -1) is -135 degrees,
// which is -1536. The origin, which has no direction, gives 0.
TEST(PsxTrig, ArcTangentCoversTheHalfTurns) {
    struct {
        int32_t y, x, angle;
    } cases[] = {{1, 0, 1024},    {0, -1, 2048}, {-1, 0, -1024}, {1, 1, 512},
                 {-1, -1, -1536}, {0, 0, 0},     {0, 5, 0},      {-100, 100, -512}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "," << c.x);
        EXPECT_EQ(psx_ratan2(c.y, c.x), c.angle);
    }
}

// The second root treats its argument as 4.12, which works out as 64 times the plain root with one
// truncation at the end. For 15 that is 64 * 3.873 = 247.9, so 247; scaling the already truncated
// root 3 would give 192.
TEST(PsxTrig, RootsTruncate) {
    struct {
        int32_t a, root, root12;
    } cases[] = {{0, 0, 0},
                 {1, 1, 64},
                 {15, 3, 247},
                 {16, 4, 256},
                 {4096, 64, 4096},
                 {1024, 32, 2048},
                 {INT_MAX, 46340, 2965820}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(psx_sqrt(c.a), c.root);
        EXPECT_EQ(psx_sqrt12(c.a), c.root12);
    }
    // Not a number, converted as the processor converts it.
    EXPECT_EQ(psx_sqrt(-1), INT_MIN);
    EXPECT_EQ(psx_sqrt12(-4096), INT_MIN);
}

// Values outside the 32-bit range and NaN all come back as INT_MIN, so that result cannot be told
// apart from a genuine -2147483648.
TEST(PsxConvert, ScalarConversionsTruncateAndSaturateLikeTheProcessor) {
    EXPECT_EQ(psx_float_to_int(-0.7), 0);
    EXPECT_EQ(psx_float_to_int(-1.9), -1);
    EXPECT_EQ(psx_float_to_int(2.9), 2);
    EXPECT_EQ(psx_float_to_int(NAN), INT_MIN);
    EXPECT_EQ(psx_float_to_int(3e9), INT_MIN);
    EXPECT_EQ(psx_float_to_int(-2147483648.0), INT_MIN);
    // A float holds 24 significant bits, so 2^24 + 1 falls halfway between two floats and rounds
    // to the even one.
    EXPECT_EQ(psx_int_to_float(16777217), 16777216.0f);
    EXPECT_EQ(psx_short_to_float(-32768), -32768.0f);
}

// Elements are divided by 4096 on the way out, so 2048 becomes 0.5, but translations are carried
// over unscaled. The three forms differ in where things land: translation in the last row,
// translation in the last column, or rotation transposed with the translation in the last row.
TEST(PsxConvert, EachLayoutPlacesRotationAndTranslation) {
    psx_matrix m = make_matrix({{{4096, 2048, 1024}, {-4096, 512, 0}, {8, -8, 40}}}, 7, -8, 9);
    float_matrix row, col, tr;
    psx_matrix_to_float(&m, &row);
    psx_matrix_to_float_tcol(&m, &col);
    psx_matrix_to_float_transposed(&m, &tr);
    EXPECT_EQ(row.m[0][1], 0.5f);
    EXPECT_EQ(col.m[0][1], 0.5f);
    EXPECT_EQ(tr.m[1][0], 0.5f);
    // This is element [1][0] of the source, -4096, seen across the diagonal.
    EXPECT_EQ(tr.m[0][1], -1.0f);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row.m[3][i], float(m.t[i]));
        EXPECT_EQ(row.m[i][3], 0.0f);
        EXPECT_EQ(col.m[i][3], float(m.t[i]));
        EXPECT_EQ(col.m[3][i], 0.0f);
        EXPECT_EQ(tr.m[3][i], float(m.t[i]));
    }
    EXPECT_EQ(row.m[3][3], 1.0f);
    EXPECT_EQ(col.m[3][3], 1.0f);
    EXPECT_EQ(tr.m[3][3], 1.0f);

    // Each way back reads where its way out wrote.
    psx_matrix back{};
    // The comparison can be exact because dividing a 16-bit element by 4096 only changes the
    // exponent of the float.
    psx_matrix_from_float(&back, &row);
    EXPECT_EQ(rotation_of(back), rotation_of(m));
    EXPECT_EQ(translation_of(back), translation_of(m));
    back = {};
    psx_matrix_from_float_tcol(&back, &col);
    EXPECT_EQ(rotation_of(back), rotation_of(m));
    EXPECT_EQ(translation_of(back), translation_of(m));
    back = {};
    psx_matrix_from_float_transposed(&back, &tr);
    EXPECT_EQ(rotation_of(back), rotation_of(m));
    EXPECT_EQ(translation_of(back), translation_of(m));
}

TEST(PsxConvert, GoingBackTruncatesTowardZeroAndWrapsElements) {
    float_matrix f;
    mat_identity(&f);
    // After scaling by 4096 this is -0.9, which truncates to 0; rounding down would give -1.
    f.m[0][0] = -0.9f / 4096.0f;
    f.m[0][1] = -1.5f / 4096.0f;
    f.m[0][2] = 8.0f; // 32768 wraps to -32768
    f.m[3][0] = -1.7f;
    f.m[3][1] = 2.7f;
    psx_matrix m{};
    psx_matrix_from_float(&m, &f);
    EXPECT_EQ(m.m[0][0], 0);
    EXPECT_EQ(m.m[0][1], -1);
    EXPECT_EQ(m.m[0][2], -32768);
    EXPECT_EQ(translation_of(m)[0], -1);
    EXPECT_EQ(translation_of(m)[1], 2);

    psx_vector v;
    float_vector3 g = {-0.5f / 4096.0f, 1.5f, -2.0f};
    // This conversion scales by 4096, so 1.5 becomes 6144, while the other vector conversion below
    // keeps whole units and turns the same 1.5 into 1.
    psx_vector12_from_float(&v, &g);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 6144);
    EXPECT_EQ(v.z, -8192);
    psx_vector_from_float(&v, &g);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 1);
    EXPECT_EQ(v.z, -2);
}

// Each setter touches one half of the current matrix, so both are needed to load a complete
// transform. The distinct source values make a swapped row, column or sign show up.
TEST_F(PsxMatrix, CopiesAndTransposes) {
    psx_matrix src = make_matrix({{{1, 2, 3}, {4, 5, -6}, {7, 8, -9}}}, 10, 20, 30);
    psx_set_rot_matrix(&src);
    psx_matrix *cur = psx_get_matrix();
    EXPECT_EQ(rotation_of(*cur), rotation_of(src));
    // Still the zeros from the fixture's set-up, as only the rotation has been copied so far.
    EXPECT_EQ(translation_of(*cur), (std::array<int32_t, 3>{0, 0, 0}));
    psx_set_trans_matrix(&src);
    EXPECT_EQ(translation_of(*cur), translation_of(src));

    psx_matrix out = make_matrix(IDENTITY, -1, -2, -3);
    // Only the rotation is read out; the caller's own translation survives.
    EXPECT_EQ(psx_read_rot_matrix(&out), &out);
    EXPECT_EQ(rotation_of(out), rotation_of(src));
    EXPECT_EQ(translation_of(out), (std::array<int32_t, 3>{-1, -2, -3}));

    const rows transposed = {{{1, 4, 7}, {2, 5, 8}, {3, -6, -9}}};
    psx_matrix dst = make_matrix(IDENTITY, 5, 6, 7);
    // Despite its name this call transposes the rotation, and it leaves the destination's
    // translation alone. The transpose call after it gives the same rotation but also copies the
    // source's translation.
    EXPECT_EQ(psx_matrix_from_words(&src, &dst), &dst);
    EXPECT_EQ(rotation_of(dst), transposed);
    EXPECT_EQ(translation_of(dst), (std::array<int32_t, 3>{5, 6, 7}));
    EXPECT_EQ(psx_transpose_matrix(&src, &dst), &dst);
    EXPECT_EQ(rotation_of(dst), transposed);
    EXPECT_EQ(translation_of(dst), translation_of(src));

    // In place.
    psx_matrix self = src;
    // Source and destination may be the same matrix, so an element must not be overwritten before
    // its mirror image has been read.
    psx_transpose_matrix(&self, &self);
    EXPECT_EQ(rotation_of(self), transposed);

    // 70000 does not fit in 16 bits, which shows that translations keep their full 32-bit range,
    // unlike rotation elements.
    psx_vector t = {-5, 0, 70000};
    EXPECT_EQ(psx_trans_matrix(&self, &t), &self);
    EXPECT_EQ(translation_of(self), (std::array<int32_t, 3>{-5, 0, 70000}));

    psx_matrix id;
    // The filler pattern makes any element that the identity call fails to write stand out.
    memset(&id, 0x55, sizeof id);
    psx_identity_matrix(&id);
    EXPECT_EQ(rotation_of(id), IDENTITY);
    EXPECT_EQ(translation_of(id), (std::array<int32_t, 3>{0, 0, 0}));
}

// The rotation starts with arbitrary numbers because the builders replace it rather than multiply
// into it. With zero angles the transposed and untransposed factors coincide, so both layouts must
// agree.
TEST_F(PsxMatrix, ZeroAnglesGiveTheIdentityAndKeepTheTranslation) {
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        psx_set_matrix_layout(layout);
        psx_svector zero = {0, 0, 0, 0};
        psx_matrix m = make_matrix({{{100, 200, 300}, {1, 2, 3}, {9, 9, 9}}}, 11, -22, 33);
        psx_rot_matrix(&zero, &m);
        EXPECT_EQ(rotation_of(m), IDENTITY);
        EXPECT_EQ(translation_of(m), (std::array<int32_t, 3>{11, -22, 33}));
        psx_rot_matrix_yxz(&zero, &m);
        EXPECT_EQ(rotation_of(m), IDENTITY);
        psx_rot_matrix_zyx(&zero, &m);
        EXPECT_EQ(rotation_of(m), IDENTITY);
    }
}

// These calls multiply into the matrix they are given, so starting from the identity exposes the
// factor itself. Layout 0 uses the transpose of the layout 1 factor, which shows as the sine terms
// changing sign.
TEST_F(PsxMatrix, SingleAxisRotationsOnTheIdentity) {
    struct {
        int layout, axis;
        int32_t angle;
        rows expected;
    } cases[] = {
        {1, 0, 1024, RX90},
        {1, 1, 1024, {{{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}}}},
        {1, 2, 1024, {{{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}}}},
        {0, 0, 1024, {{{4096, 0, 0}, {0, 0, 4096}, {0, -4096, 0}}}},
        {0, 2, 1024, {{{0, 4096, 0}, {-4096, 0, 0}, {0, 0, 4096}}}},
        // Negative elements truncate toward zero: 0.7071 * 4096 = 2896.3.
        {1, 0, 512, {{{4096, 0, 0}, {0, 2896, -2896}, {0, 2896, 2896}}}},
    };
    // Indexed by the axis column of the table: 0 is x, 1 is y and 2 is z.
    psx_matrix *(*const rotate[3])(int32_t, psx_matrix *) = {psx_rot_matrix_x, psx_rot_matrix_y,
                                                             psx_rot_matrix_z};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " axis " << c.axis << " " << c.angle);
        psx_set_matrix_layout(c.layout);
        psx_matrix m = make_matrix(IDENTITY, 1, 2, 3);
        EXPECT_EQ(rotate[c.axis](c.angle, &m), &m);
        EXPECT_EQ(rotation_of(m), c.expected);
        EXPECT_EQ(translation_of(m), (std::array<int32_t, 3>{1, 2, 3}));
    }
}

TEST_F(PsxMatrix, SingleAxisRotationsMultiplyOnTheLeftInLayoutOneAndTheRightInLayoutZero) {
    // x then y: Ry.Rx in layout 1, Rx^T.Ry^T = (Ry.Rx)^T in layout 0.
    const rows ry_rx = {{{0, 4096, 0}, {0, 0, -4096}, {-4096, 0, 0}}};
    psx_set_matrix_layout(1);
    psx_matrix m = make_matrix(IDENTITY);
    // The inner call runs first and returns its matrix, so the x turn is applied before the y
    // turn.
    psx_rot_matrix_y(1024, psx_rot_matrix_x(1024, &m));
    EXPECT_EQ(rotation_of(m), ry_rx);

    psx_set_matrix_layout(0);
    psx_matrix n = make_matrix(IDENTITY);
    psx_rot_matrix_y(1024, psx_rot_matrix_x(1024, &n));
    const rows ry_rx_t = {{{0, 0, -4096}, {4096, 0, 0}, {0, -4096, 0}}};
    EXPECT_EQ(rotation_of(n), ry_rx_t);

    // A non-quadrant angle truncates after each step.
    psx_set_matrix_layout(1);
    psx_matrix k = make_matrix(IDENTITY);
    // The first turn stores 3784 and 1567, already truncated from 3784.2 and 1567.5. The second
    // then sums to 2895.8 off the diagonal and stores 2895, where a single turn of 512 gives 2896.
    // Repeated small turns therefore drift.
    psx_rot_matrix_x(256, psx_rot_matrix_x(256, &k));
    EXPECT_EQ(rotation_of(k), (rows{{{4096, 0, 0}, {0, 2896, -2895}, {0, 2895, 2896}}}));
}

// The general builder gives Rx.Ry here, the yxz one Ry.Rx and the zyx one Rz.Ry, so the order of
// the factors follows the name from left to right. The initial fives must vanish, since the
// builders overwrite the rotation, while the translation 4, 5, 6 stays through all the calls.
TEST_F(PsxMatrix, ComposedBuildersMultiplyInTheirOrder) {
    psx_svector xy = {1024, 1024, 0, 0};
    psx_svector yz = {0, 1024, 1024, 0};
    psx_matrix m = make_matrix({{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}}, 4, 5, 6);
    psx_set_matrix_layout(1);
    psx_rot_matrix(&xy, &m);
    EXPECT_EQ(rotation_of(m), (rows{{{0, 0, 4096}, {4096, 0, 0}, {0, 4096, 0}}}));
    psx_rot_matrix_yxz(&xy, &m);
    EXPECT_EQ(rotation_of(m), (rows{{{0, 4096, 0}, {0, 0, -4096}, {-4096, 0, 0}}}));
    psx_rot_matrix_zyx(&yz, &m);
    EXPECT_EQ(rotation_of(m), (rows{{{0, -4096, 0}, {0, 0, 4096}, {-4096, 0, 0}}}));
    EXPECT_EQ(translation_of(m), (std::array<int32_t, 3>{4, 5, 6}));

    // Layout 0 takes the transposed factors in the same order: Rx^T.Ry^T.
    psx_set_matrix_layout(0);
    psx_rot_matrix(&xy, &m);
    EXPECT_EQ(rotation_of(m), (rows{{{0, 0, -4096}, {4096, 0, 0}, {0, -4096, 0}}}));

    // One truncation at the end: the step-by-step product would give 3389 and 3495.
    psx_set_matrix_layout(1);
    psx_svector turn = {256, 256, 300, 0};
    psx_rot_matrix_yxz(&turn, &m);
    EXPECT_EQ(rotation_of(m),
              (rows{{{3656, -1143, 1448}, {1680, 3390, -1567}, {-761, 1993, 3496}}}));
}

// In layout 1 the result's translation is the first rotation applied to the second translation,
// plus the first translation: RX90 turns (10, 20, 30) into (10, -30, 20), and adding (1, 2, 3)
// gives (11, -28, 23).
TEST_F(PsxMatrix, CompositionRotatesTheSecondTranslationInEachLayout) {
    psx_set_matrix_layout(1);
    psx_matrix m0 = make_matrix(RX90, 1, 2, 3);
    psx_matrix m1 = make_matrix(IDENTITY, 10, 20, 30);
    psx_matrix m2{};
    EXPECT_EQ(psx_comp_matrix(&m0, &m1, &m2), &m2);
    EXPECT_EQ(rotation_of(m2), RX90);
    EXPECT_EQ(translation_of(m2), (std::array<int32_t, 3>{11, -28, 23}));
    // In place on the first input.
    psx_comp_matrix(&m0, &m1, &m0);
    EXPECT_EQ(translation_of(m0), (std::array<int32_t, 3>{11, -28, 23}));

    psx_set_matrix_layout(0);
    psx_matrix a = make_matrix(RX90, 10, 20, 30);
    psx_matrix b = make_matrix(RX90, 1, 2, 3);
    // Under row vectors the first matrix's translation is the one that turns: (10, 20, 30) times
    // RX90 is (10, 30, -20), and adding (1, 2, 3) gives (11, 32, -17).
    psx_comp_matrix(&a, &b, &a);
    EXPECT_EQ(rotation_of(a), (rows{{{4096, 0, 0}, {0, -4096, 0}, {0, 0, -4096}}}));
    EXPECT_EQ(translation_of(a), (std::array<int32_t, 3>{11, 32, -17}));
}

// All five calls compute the same left-times-right product and, unlike the rotation builders,
// ignore the layout. They differ in where the left factor comes from and where the result goes,
// and the checked translations show that only the destination's rotation changes.
TEST_F(PsxMatrix, RotationProductsKeepTheirOrderInBothLayouts) {
    const rows ry90 = {{{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}}};
    const rows rx_ry = {{{0, 0, 4096}, {4096, 0, 0}, {0, 4096, 0}}};
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        psx_set_matrix_layout(layout);
        psx_matrix a = make_matrix(RX90, 1, 2, 3);
        psx_matrix b = make_matrix(ry90, 4, 5, 6);
        psx_matrix out = make_matrix(IDENTITY, 7, 8, 9);

        psx_matrix c = a;
        // The result replaces the left factor.
        EXPECT_EQ(psx_mul_matrix(&c, &b), &c);
        EXPECT_EQ(rotation_of(c), rx_ry);
        EXPECT_EQ(translation_of(c), (std::array<int32_t, 3>{1, 2, 3}));

        EXPECT_EQ(psx_mul_matrix0(&a, &b, &out), &out);
        EXPECT_EQ(rotation_of(out), rx_ry);
        EXPECT_EQ(translation_of(out), (std::array<int32_t, 3>{7, 8, 9}));

        psx_matrix d = b;
        // The result replaces the right factor, so it is the right factor's translation that
        // stays.
        EXPECT_EQ(psx_mul_matrix2(&a, &d), &d);
        EXPECT_EQ(rotation_of(d), rx_ry);
        EXPECT_EQ(translation_of(d), (std::array<int32_t, 3>{4, 5, 6}));

        // The next two calls take their left factor from the current matrix, so it has to be
        // loaded first. Skipping this would multiply by whatever rotation was left there.
        psx_set_rot_matrix(&a);
        psx_matrix e = b;
        EXPECT_EQ(psx_mul_rot_matrix(&e), &e);
        EXPECT_EQ(rotation_of(e), rx_ry);
        psx_matrix f = make_matrix(IDENTITY, 7, 8, 9);
        EXPECT_EQ(psx_mul_rot_matrix0(&b, &f), &f);
        EXPECT_EQ(rotation_of(f), rx_ry);
        EXPECT_EQ(translation_of(f), (std::array<int32_t, 3>{7, 8, 9}));
    }
}

// Even a product with the identity can alter a kept translation. Beyond 2^24 a float steps by 2,
// so 16777217 becomes 16777216 and -16777219 becomes -16777220, each tie going to the even
// neighbour; small values such as 5 are unaffected.
TEST_F(PsxMatrix, KeptTranslationsPassThroughSinglePrecision) {
    psx_matrix m = make_matrix(IDENTITY, 16777217, -16777219, 5);
    psx_matrix id = make_matrix(IDENTITY);
    psx_mul_matrix(&m, &id);
    EXPECT_EQ(translation_of(m), (std::array<int32_t, 3>{16777216, -16777220, 5}));
}

// The factors are 4.12 too: 4096 keeps a value, 2048 halves it and -1 turns 4096 into -1. The
// first call scales column j by component j, the second scales row i by component i. The bottom
// row is negative so that a mix-up of rows and columns cannot pass.
TEST_F(PsxMatrix, ScalingColumnsAndRows) {
    const rows ones = {{{4096, 4096, 4096}, {4096, 4096, 4096}, {-4096, -4096, -4096}}};
    psx_vector v = {4096, 2048, -1};
    psx_matrix m = make_matrix(ones, 1, 2, 3);
    EXPECT_EQ(psx_scale_matrix(&m, &v), &m);
    EXPECT_EQ(rotation_of(m), (rows{{{4096, 2048, -1}, {4096, 2048, -1}, {-4096, -2048, 1}}}));
    EXPECT_EQ(translation_of(m), (std::array<int32_t, 3>{1, 2, 3}));
    m = make_matrix(ones);
    EXPECT_EQ(psx_scale_matrix_l(&m, &v), &m);
    EXPECT_EQ(rotation_of(m), (rows{{{4096, 4096, 4096}, {2048, 2048, 2048}, {1, 1, 1}}}));
}

TEST_F(PsxMatrix, GeometryScreenSetsTheFieldOfViewOnlyWithARecord) {
    // Without a record the distance falls back to 1.
    psx_set_geom_screen(500);
    EXPECT_EQ(psx_get_geom_screen(), 1);

    app_record *a = install_app();
    psx_set_screen_height(240.0);
    psx_set_geom_screen(500);
    EXPECT_EQ(psx_get_geom_screen(), 500);
    // The field of view is twice the arc tangent of half the height over the distance. With height
    // 240 and distance 500 the ratio is 0.24, which gives about 27 degrees. The expression repeats
    // the double arithmetic and the final narrowing to float, since the comparison is exact.
    float expected = rad_to_deg(float(2.0 * atan(240.0 / 1000.0)));
    EXPECT_EQ(a->projection_params.fov, expected);
    EXPECT_NEAR(a->projection_params.fov, 27.0, 0.1);
    EXPECT_EQ(psx_fov_from_distance(240.0, 500.0), expected);
    EXPECT_NEAR(psx_distance_from_fov(240.0, expected), 500.0, 1e-3);

    // A zero distance would make the ratio infinite. It reads back as 1, and the field of view
    // from the last usable distance is left in place.
    psx_set_geom_screen(0);
    EXPECT_EQ(psx_get_geom_screen(), 1);
    EXPECT_EQ(a->projection_params.fov, expected);
}

TEST_F(PsxMatrix, ProjectionCentreNeedsARecord) {
    psx_set_proj_center(3, 4);
    int32_t x = -1, y = -1;
    psx_get_proj_center(&x, &y);
    // With no record there is nowhere to keep the centre, so the 3 just set must not come back.
    EXPECT_NE(x, 3);

    app_record *a = install_app();
    psx_set_proj_center(-160, 120);
    psx_get_proj_center(&x, &y);
    EXPECT_EQ(x, -160);
    EXPECT_EQ(y, 120);
    EXPECT_EQ(a->projection_params.projection_offset_x, -160.0f);
    EXPECT_EQ(a->projection_params.projection_offset_y, 120.0f);
    // A recognisable value, to show that the update call changes the offsets without recomputing
    // the field of view.
    a->projection_params.fov = 45.0f;
    psx_set_proj_center_update(7, 8);
    EXPECT_EQ(a->projection_params.projection_offset_x, 7.0f);
    EXPECT_EQ(a->projection_params.fov, 45.0f);

    // The geometry offset has its own setter and getter, and both components are signed.
    psx_set_geom_offset(160, -120);
    psx_get_geom_offset(&x, &y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, -120);
}

// The components are packed as red, green, blue under a top byte of 0xFF, so 0x12, 0x34, 0x56
// reads as 0xFF123456. The back colour is set last to show that it does not disturb the far
// colour.
TEST(PsxColor, FarColourReadsAsOpaqueRgbWord) {
    psx_set_far_color(0x12, 0x34, 0x56);
    EXPECT_EQ(psx_get_far_color(), 0xFF123456u);
    psx_set_far_color(0, 0, 0);
    EXPECT_EQ(psx_get_far_color(), 0xFF000000u);
    psx_set_back_color(1, 2, 3);
    EXPECT_EQ(psx_get_far_color(), 0xFF000000u);
}

// Pushing copies the current matrix into the next slot and popping copies the top slot back. At
// both limits an error is printed and execution goes on, so the count has to stay within 0 to 20.
TEST_F(PsxMatrix, StackOverflowReplacesTheTopAndUnderflowChangesNothing) {
    // Without a record both do nothing.
    psx_push_matrix();
    psx_pop_matrix();

    stack_record *stack = psx_matrix_stack_create();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->capacity, 20);
    EXPECT_EQ(stack->count, 0);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(rotation_of(*static_cast<psx_matrix *>(stack->items[i])), IDENTITY);

    std::string text = capture_debug([&] {
        // The stack is reached through the application record, so it is attached inside the
        // capture, where app_get() has to return one; the fixture's set-up leaves none installed.
        app_get()->psx_matrix_stack = stack;
        psx_matrix *cur = psx_get_matrix();
        // Pushes 0 to 19 fill the stack. The twenty-first finds it full and overwrites slot 19, so
        // value 19 is lost and 20 takes its place.
        for (int i = 0; i < 21; i++) {
            cur->t[0] = i;
            psx_push_matrix();
        }
        EXPECT_EQ(stack->count, 20);
        EXPECT_EQ(translation_of(*static_cast<psx_matrix *>(stack->items[18]))[0], 18);
        EXPECT_EQ(translation_of(*static_cast<psx_matrix *>(stack->items[19]))[0], 20);
        // A value that was never pushed, so the pop is seen to write the current matrix.
        cur->t[0] = -1;
        psx_pop_matrix();
        EXPECT_EQ(translation_of(*cur)[0], 20);
        psx_pop_matrix();
        EXPECT_EQ(translation_of(*cur)[0], 18);
    });
    EXPECT_EQ(text, "ERROR: STACK OVERFLOW \n");

    text = capture_debug([&] {
        app_get()->psx_matrix_stack = stack;
        // Two pops left 18 entries; clearing the count empties the stack without printing anything
        // into the captured text.
        stack->count = 0;
        psx_matrix *cur = psx_get_matrix();
        *cur = make_matrix(RX90, 9, 8, 7);
        psx_pop_matrix();
        EXPECT_EQ(rotation_of(*cur), RX90);
        EXPECT_EQ(translation_of(*cur), (std::array<int32_t, 3>{9, 8, 7}));
    });
    EXPECT_EQ(text, "ERROR: STACK UNDERFLOW \n");
    // The stack was created by the test, so the test frees it. Null is accepted and ignored.
    psx_matrix_stack_free(stack);
    psx_matrix_stack_free(nullptr);
}

// The function returns the address of a byte inside the shared array, so a write through one is
// visible through the other. Offset 4095 is the highest one exercised.
TEST(PsxScratch, OneBlockSharedWithTheBattle) {
    EXPECT_EQ(psx_scratch(0), &psx_scratch_area[0]);
    EXPECT_EQ(psx_scratch(4095), &psx_scratch_area[4095]);
    *psx_scratch(4095) = 0xA5;
    EXPECT_EQ(psx_scratch_area[4095], 0xA5);
    // The array outlives the test, so the byte is put back to zero.
    psx_scratch_area[4095] = 0;
}

TEST(PsxStubs, PlaceholdersDoNothing) {
    // Left uninitialised because only its address is passed and compared.
    int x;
    psx_stub_a();
    psx_stub_flag(1);
    psx_stub_b();
    psx_system_error(97, 1);
    EXPECT_EQ(psx_stub_identity(&x), &x);
    EXPECT_EQ(psx_stub_zero(), 0);
}

} // namespace
