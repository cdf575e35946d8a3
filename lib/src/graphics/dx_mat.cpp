// Float matrices and vectors, matrix sets, the projection and the screen matrix.
#include "graphics/dx_mat.h"

#include <cmath>
#include <cstring>

#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "graphics/group_build.h"
#include "host/host_display.h"
#include "mem/mem.h"

// Builds, multiplies, inverts and applies 4x4 float matrices, and keeps the camera's world, view
// and projection matrices in step with their Direct3D handles. The plain functions treat points as
// row vectors with translation in row 3; the _t forms are for column vectors with translation in
// column 3. A view or projection change goes into the matrix set of camera group 0, after which
// gfx_update_screen_matrix must run to refresh the screen matrix and its transpose cached in the
// app record. The mat_project_* functions read that cache, while the _cam forms rebuild the
// product from the set on each call. Matrix sets own the matrices they adopt, so callers have to
// check whether a matrix they handed over was taken.
static const char SRC[] = "lib/src/graphics/dx_mat";

// The product is formed in double and rounded once to float, so 180 degrees gives 3.1415927.
float deg_to_rad(float degrees) {
    return float(double(degrees) * 0.017453292519944444);
}

float rad_to_deg(float radians) {
    return float(double(radians) * 57.29577951307855);
}

// Times one counted operation into the global record's statistics, when it has them.
namespace {
struct op_clock {
    frame_stats *stats;
    cycle_count start;
    // start is filled only when there are statistics, so elapsed() may be called only after
    // testing stats, as the callers here do. With no app record or no statistics an operation runs
    // untimed.
    op_clock() {
        app_record *app = app_get();
        stats = app ? app->stats : nullptr;
        if (stats) cycle_count_read(&start);
    }
    int64_t elapsed() {
        cycle_count now, delta;
        cycle_count_read(&now);
        cycle_count_sub(&now, &start, &delta);
        // Joins the two 32-bit halves into one count. high passes through uint32_t so that its
        // sign bit is not spread before the shift; high 1 and low 5 give 4294967301.
        return int64_t((uint64_t(uint32_t(delta.high)) << 32) | delta.low);
    }
};
} // namespace

// ---- creation and resets

float_matrix *mat_create(void) {
    // The caller owns the result and releases it with mat_free, unless a matrix set adopts it.
    // Returns null when the allocation fails.
    auto *m = static_cast<float_matrix *>(mem_malloc(sizeof(float_matrix), SRC, __LINE__));
    return m ? mat_identity(m) : nullptr;
}

int mat_free(float_matrix *m) {
    // Null is accepted and reported as 0, which lets matrix_set_free pass kinds that were never
    // set.
    if (!m) return 0;
    mem_free(m, SRC, __LINE__);
    return 1;
}

float_matrix *mat_identity(float_matrix *m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m->m[r][c] = r == c ? 1.0f : 0.0f;
    return m;
}

// Resets only the upper-left 3x3 block; a translation in row 3 or column 3 survives.
void mat_identity33(float_matrix *m) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            m->m[r][c] = r == c ? 1.0f : 0.0f;
}

// Drops a row-vector translation and sets the corner to 1, so a transformed point keeps its w when
// column 3 is also clear.
void mat_clear_row3(float_matrix *m) {
    m->m[3][0] = m->m[3][1] = m->m[3][2] = 0.0f;
    m->m[3][3] = 1.0f;
}

void mat_clear_col3(float_matrix *m) {
    m->m[0][3] = m->m[1][3] = m->m[2][3] = 0.0f;
    m->m[3][3] = 1.0f;
}

void mat_clear_translation(float_matrix *m) {
    mat_clear_row3(m);
    mat_clear_col3(m);
}

void mat_scale_uniform(float s, float_matrix *out) {
    mat_identity(out);
    out->m[0][0] = out->m[1][1] = out->m[2][2] = s;
}

void mat_scale(const float_vector3 *v, float_matrix *out) {
    mat_identity(out);
    out->m[0][0] = v->x;
    out->m[1][1] = v->y;
    out->m[2][2] = v->z;
}

void mat_translation(const float_vector3 *v, float_matrix *out) {
    mat_identity(out);
    mat_set_translation(v, out);
}

// Overwrites only the three translation elements, leaving the rotation and scale in m as they
// were.
void mat_set_translation(const float_vector3 *v, float_matrix *m) {
    m->m[3][0] = v->x;
    m->m[3][1] = v->y;
    m->m[3][2] = v->z;
}

// Moves m by v after its own transform, as long as column 3 is (0, 0, 0, 1); this equals
// multiplying by a translation on the right without the full product.
void mat_add_translation(const float_vector3 *v, float_matrix *m) {
    m->m[3][0] += v->x;
    m->m[3][1] += v->y;
    m->m[3][2] += v->z;
}

void mat_translation_t(const float_vector3 *v, float_matrix *out) {
    mat_identity(out);
    mat_set_translation_t(v, out);
}

// Column-vector counterpart of mat_set_translation: the offset sits in column 3, rows 0 to 2.
void mat_set_translation_t(const float_vector3 *v, float_matrix *m) {
    m->m[0][3] = v->x;
    m->m[1][3] = v->y;
    m->m[2][3] = v->z;
}

void mat_add_translation_t(const float_vector3 *v, float_matrix *m) {
    m->m[0][3] += v->x;
    m->m[1][3] += v->y;
    m->m[2][3] += v->z;
}

// ---- rotations

// Identity with the 2x2 block at rows and columns i, j set to (c, s; -s, c), or its
// transpose when the rotation is for column vectors.
static void rotation(float degrees, int i, int j, bool column, float_matrix *out) {
    // The angle is already rounded to float here; only the sine and cosine are taken in double.
    // With i = 0, j = 1 and 90 degrees, row 0 becomes about (0, 1, 0, 0), so the row vector (1, 0,
    // 0) turns to (0, 1, 0).
    double a = deg_to_rad(degrees);
    float c = float(cos(a));
    float s = float(sin(a));
    mat_identity(out);
    out->m[i][i] = c;
    out->m[i][j] = column ? -s : s;
    out->m[j][i] = column ? s : -s;
    out->m[j][j] = c;
}

// Wraps rotation() for the row-vector forms so that they enter the statistics. The _t forms call
// rotation() directly and are not counted.
static void counted_rotation(float degrees, int i, int j, float_matrix *out) {
    op_clock clock;
    rotation(degrees, i, j, false, out);
    if (clock.stats) {
        stats_count_rotation();
        stats_time_rotation(clock.elapsed());
    }
}

void mat_rotation_x(float degrees, float_matrix *out) {
    counted_rotation(degrees, 1, 2, out);
}

// The y rotation's sine sits at (2,0) for row vectors: (0,2) = -s.
void mat_rotation_y(float degrees, float_matrix *out) {
    counted_rotation(degrees, 2, 0, out);
}

void mat_rotation_z(float degrees, float_matrix *out) {
    counted_rotation(degrees, 0, 1, out);
}

void mat_rotation_x_t(float degrees, float_matrix *out) {
    rotation(degrees, 1, 2, true, out);
}

void mat_rotation_y_t(float degrees, float_matrix *out) {
    rotation(degrees, 2, 0, true, out);
}

void mat_rotation_z_t(float degrees, float_matrix *out) {
    rotation(degrees, 0, 1, true, out);
}

// ---- products (terms summed left to right in double, each element stored as float)

static void mul_full(const float_matrix *a, const float_matrix *b, bool b_transposed,
                     float_matrix *out) {
    // The product is collected in a local and copied at the end, so out may be the same matrix as
    // a or b.
    float_matrix r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            double sum = 0.0;
            for (int k = 0; k < 4; k++)
                sum += double(a->m[i][k]) * double(b_transposed ? b->m[j][k] : b->m[k][j]);
            r.m[i][j] = float(sum);
        }
    *out = r;
}

// Writes only the upper-left 3x3 block of out. Row 3 and column 3 keep whatever they held, so the
// caller must have them filled if it goes on to use the whole matrix.
static void mul_3x3(const float_matrix *a, const float_matrix *b, bool b_transposed,
                    float_matrix *out) {
    float r[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            double sum = 0.0;
            for (int k = 0; k < 3; k++)
                sum += double(a->m[i][k]) * double(b_transposed ? b->m[j][k] : b->m[k][j]);
            r[i][j] = float(sum);
        }
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            out->m[i][j] = r[i][j];
}

// out = a * b. With row vectors a acts first and b second, which is why chains here read from
// object to screen: matrix, view, projection, viewport.
void mat_mul(const float_matrix *a, const float_matrix *b, float_matrix *out) {
    op_clock clock;
    mul_full(a, b, false, out);
    if (clock.stats) {
        stats_count_mul();
        stats_time_mul(clock.elapsed());
    }
}

// m becomes m * b, so b takes effect after what m already does.
void mat_mul_in_place(const float_matrix *b, float_matrix *m) {
    float_matrix copy = *m;
    mat_mul(&copy, b, m);
}

// out = a * transpose(b). When b already holds the transpose of some matrix M, the result is a *
// M, which is how mat_mul_screen uses it.
void mat_mul_transposed(const float_matrix *a, const float_matrix *b, float_matrix *out) {
    op_clock clock;
    mul_full(a, b, true, out);
    if (clock.stats) {
        stats_count_mul();
        stats_time_mul(clock.elapsed());
    }
}

void mat_mul33(const float_matrix *a, const float_matrix *b, float_matrix *out) {
    op_clock clock;
    mul_3x3(a, b, false, out);
    if (clock.stats) {
        stats_count_mul33();
        stats_time_mul33(clock.elapsed());
    }
}

void mat_mul33_transposed(const float_matrix *a, const float_matrix *b, float_matrix *out) {
    op_clock clock;
    mul_3x3(a, b, true, out);
    if (clock.stats) {
        stats_count_mul33();
        stats_time_mul33(clock.elapsed());
    }
}

// Product of two row-vector matrices whose column 3 is taken to be (0, 0, 0, 1). Column 3 of out
// is not written, so the caller has to set it before using out as a full matrix.
void mat_mul43(const float_matrix *a, const float_matrix *b, float_matrix *out) {
    op_clock clock;
    // Row 3 is worked out before mul_3x3 writes out. If out is the same matrix as b, the 3x3 block
    // needed here would otherwise be overwritten first.
    float row3[3];
    for (int j = 0; j < 3; j++) {
        double sum = 0.0;
        for (int k = 0; k < 3; k++)
            sum += double(a->m[3][k]) * double(b->m[k][j]);
        // The corner of a counts as 1, so b's translation is added unscaled. Translations (1, 0,
        // 0) and (2, 0, 0) with unit rotations give (3, 0, 0).
        sum += double(b->m[3][j]);
        row3[j] = float(sum);
    }
    // Calls mul_3x3 and not mat_mul33, so the operation is counted once, as a 43 product.
    mul_3x3(a, b, false, out);
    for (int j = 0; j < 3; j++)
        out->m[3][j] = row3[j];
    if (clock.stats) {
        stats_count_mul43();
        stats_time_mul43(clock.elapsed());
    }
}

// Column-vector form of mat_mul43: a's 3x3 block acts on b's column 3 and a's own column 3 is
// added. Here b is the transform applied first, and row 3 of out is left as it was.
void mat_mul43_t(const float_matrix *a, const float_matrix *b, float_matrix *out) {
    op_clock clock;
    float col3[3];
    for (int i = 0; i < 3; i++) {
        double sum = 0.0;
        for (int k = 0; k < 3; k++)
            sum += double(a->m[i][k]) * double(b->m[k][3]);
        sum += double(a->m[i][3]);
        col3[i] = float(sum);
    }
    mul_3x3(a, b, false, out);
    for (int i = 0; i < 3; i++)
        out->m[i][3] = col3[i];
    if (clock.stats) {
        stats_count_mul43();
        stats_time_mul43(clock.elapsed());
    }
}

// Appends the translation after m, so v is measured in the space m maps into and is not rotated by
// m.
void mat_mul_translation(const float_vector3 *v, const float_matrix *m, float_matrix *out) {
    float_matrix t;
    mat_translation(v, &t);
    mat_mul(m, &t, out);
}

// Same effect as mat_mul_translation for column vectors, where the later transform stands on the
// left.
void mat_translation_mul_t(const float_vector3 *v, const float_matrix *m, float_matrix *out) {
    float_matrix t;
    mat_translation_t(v, &t);
    mat_mul(&t, m, out);
}

static void axis_rotation(int axis, float degrees, float_matrix *out) {
    switch (axis) {
    case 0:
        mat_rotation_x(degrees, out);
        break;
    case 1:
        mat_rotation_y(degrees, out);
        break;
    case 2:
        mat_rotation_z(degrees, out);
        break;
    default:
        // An axis other than 0, 1 or 2 yields the identity, so the rotate functions then leave the
        // matrix value as it was.
        mat_identity(out);
        break;
    }
}

static void axis_rotation_t(int axis, float degrees, float_matrix *out) {
    switch (axis) {
    case 0:
        mat_rotation_x_t(degrees, out);
        break;
    case 1:
        mat_rotation_y_t(degrees, out);
        break;
    case 2:
        mat_rotation_z_t(degrees, out);
        break;
    default:
        mat_identity(out);
        break;
    }
}

// The rotation is multiplied on the right and so acts after m: it turns about the origin of the
// target space and swings the translation in row 3 as well.
void mat_rotate_axis_to(int axis, float degrees, const float_matrix *m, float_matrix *out) {
    float_matrix r;
    axis_rotation(axis, degrees, &r);
    mat_mul(m, &r, out);
}

void mat_rotate_axis(int axis, float degrees, float_matrix *m) {
    float_matrix copy = *m;
    mat_rotate_axis_to(axis, degrees, &copy, m);
}

// Column-vector form of mat_rotate_axis_to; the rotation goes on the left so that it still acts
// after m.
void mat_rotate_axis_t_to(int axis, float degrees, const float_matrix *m, float_matrix *out) {
    float_matrix r;
    axis_rotation_t(axis, degrees, &r);
    mat_mul(&r, m, out);
}

void mat_rotate_axis_t(int axis, float degrees, float_matrix *m) {
    float_matrix copy = *m;
    mat_rotate_axis_t_to(axis, degrees, &copy, m);
}

// ---- transposes

float_matrix *mat_transpose(const float_matrix *src, float_matrix *dst) {
    // The local lets src and dst be the same matrix; swapping straight into dst would read
    // elements already replaced.
    float_matrix r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = src->m[j][i];
    *dst = r;
    return dst;
}

void mat_transpose_in_place(float_matrix *m) {
    float_matrix copy = *m;
    mat_transpose(&copy, m);
}

// Transposes the rotation block only. For a pure rotation this is its inverse, but the translation
// in dst is not touched and has to be handled separately.
void mat_transpose33(const float_matrix *src, float_matrix *dst) {
    float r[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[i][j] = src->m[j][i];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            dst->m[i][j] = r[i][j];
}

// ---- point and vector transforms

// Element c of the row vector (x, y, z, w) times m; w == 0 drops row 3.
static float row_times(const float_matrix *m, double x, double y, double z, double w, int c) {
    double sum = x * m->m[0][c] + y * m->m[1][c] + z * m->m[2][c];
    // Row 3 is skipped for w == 0 and not multiplied by zero, so even an infinite or NaN element
    // there cannot reach the result.
    if (w != 0.0) sum += w * m->m[3][c];
    return float(sum);
}

// Element r of m times the column (x, y, z, w).
static float times_column(const float_matrix *m, double x, double y, double z, double w, int r) {
    double sum = m->m[r][0] * x + m->m[r][1] * y + m->m[r][2] * z;
    if (w != 0.0) sum += m->m[r][3] * w;
    return float(sum);
}

// Transforms a direction: w is 0, so the translation has no effect. v and out may be the same
// vector because all three results are ready before the copy.
void vec_rotate(const float_matrix *m, const float_vector3 *v, float_vector3 *out) {
    float_vector3 r = {row_times(m, v->x, v->y, v->z, 0, 0), row_times(m, v->x, v->y, v->z, 0, 1),
                       row_times(m, v->x, v->y, v->z, 0, 2)};
    *out = r;
}

// Treats p as a point with w = 1 and keeps the resulting w, which the projection functions need
// for their division.
void mat_transform4(const float_matrix *m, const float_vector3 *p, float_vector4 *out) {
    float_vector4 r = {row_times(m, p->x, p->y, p->z, 1, 0), row_times(m, p->x, p->y, p->z, 1, 1),
                       row_times(m, p->x, p->y, p->z, 1, 2), row_times(m, p->x, p->y, p->z, 1, 3)};
    *out = r;
}

// Drops the resulting w without dividing by it, so it suits matrices whose column 3 is (0, 0, 0,
// 1) and not a projection.
void mat_transform3(const float_matrix *m, const float_vector3 *p, float_vector3 *out) {
    float_vector3 r = {row_times(m, p->x, p->y, p->z, 1, 0), row_times(m, p->x, p->y, p->z, 1, 1),
                       row_times(m, p->x, p->y, p->z, 1, 2)};
    *out = r;
}

// Computes and writes z alone; out->x and out->y keep their old values.
void mat_transform_z(const float_matrix *m, const float_vector3 *p, float_vector3 *out) {
    out->z = row_times(m, p->x, p->y, p->z, 1, 2);
}

void mat_apply4(const float_matrix *m, const float_vector4 *v, float_vector4 *out) {
    float_vector4 r = {
        row_times(m, v->x, v->y, v->z, v->w, 0), row_times(m, v->x, v->y, v->z, v->w, 1),
        row_times(m, v->x, v->y, v->z, v->w, 2), row_times(m, v->x, v->y, v->z, v->w, 3)};
    *out = r;
}

// Column-vector form of vec_rotate: w is 0, so column 3 is ignored.
void mat_apply_t(const float_matrix *m, const float_vector3 *v, float_vector3 *out) {
    float_vector3 r = {times_column(m, v->x, v->y, v->z, 0, 0),
                       times_column(m, v->x, v->y, v->z, 0, 1),
                       times_column(m, v->x, v->y, v->z, 0, 2)};
    *out = r;
}

void mat_transform3_t(const float_matrix *m, const float_vector3 *p, float_vector3 *out) {
    float_vector3 r = {times_column(m, p->x, p->y, p->z, 1, 0),
                       times_column(m, p->x, p->y, p->z, 1, 1),
                       times_column(m, p->x, p->y, p->z, 1, 2)};
    *out = r;
}

void mat_transform4_t(const float_matrix *m, const float_vector3 *p, float_vector4 *out) {
    float_vector4 r = {
        times_column(m, p->x, p->y, p->z, 1, 0), times_column(m, p->x, p->y, p->z, 1, 1),
        times_column(m, p->x, p->y, p->z, 1, 2), times_column(m, p->x, p->y, p->z, 1, 3)};
    *out = r;
}

void mat_apply4_t(const float_matrix *m, const float_vector4 *v, float_vector4 *out) {
    float_vector4 r = {
        times_column(m, v->x, v->y, v->z, v->w, 0), times_column(m, v->x, v->y, v->z, v->w, 1),
        times_column(m, v->x, v->y, v->z, v->w, 2), times_column(m, v->x, v->y, v->z, v->w, 3)};
    *out = r;
}

// ---- perspective division

static float reciprocal(float w) {
    // Does not test for zero; the callers below check w or the divisor first.
    return float(1.0 / double(w));
}

void vec_homogenize(float_vector4 *v) {
    // Written as a negated test so that NaN is refused along with zero and negative w. The vector
    // is then left undivided; (2, 4, 6, 2) becomes (1, 2, 3, 1).
    if (!(v->w > 0.0f)) return;
    float r = reciprocal(v->w);
    *v = {v->x * r, v->y * r, v->z * r, 1.0f};
}

// When w is not above zero, out is not written at all, so the caller must test w before reading
// it, as project_with does.
void vec_project(const float_vector4 *v, float_vector4 *out) {
    if (!(v->w > 0.0f)) return;
    float r = reciprocal(v->w);
    *out = {v->x * r, v->y * r, v->z * r, 1.0f};
}

void vec_project_w(const float_vector4 *v, float_vector4 *out) {
    if (!(v->w > 0.0f)) return;
    float r = reciprocal(v->w);
    *out = {v->x * r, v->y * r, v->z * r, r};
}

void vec_project_rhw(const float_vector4 *v, screen_vertex *out) {
    float w = v->w;
    // On refusal only w is stored; the other fields keep their old contents. The caller can tell
    // the two cases apart by testing out->w > 0.
    if (!(w > 0.0f)) {
        out->w = w;
        return;
    }
    float r = reciprocal(w);
    *out = {v->x * r, v->y * r, v->z * r, r, w};
}

// ---- inverse

float mat_minor(int row, int column, const float_matrix *m) {
    // row and column count from 1, so mat_minor(1, 1, m) drops row 0 and column 0 and takes the
    // determinant of what is left. The elements are held in double to limit rounding in the
    // products.
    double a[3][3];
    int i = 0;
    for (int r = 0; r < 4; r++) {
        if (r == row - 1) continue;
        int j = 0;
        for (int c = 0; c < 4; c++) {
            if (c == column - 1) continue;
            if (i < 3 && j < 3) a[i][j] = m->m[r][c];
            j++;
        }
        i++;
    }
    // A row outside 1 to 4 removes nothing, so i ends at 4 and the result is 0. The bounds test in
    // the loop keeps that fourth row out of the array.
    if (i != 3) return 0.0f;
    // Expanded along the first remaining column.
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                 a[1][0] * (a[0][1] * a[2][2] - a[0][2] * a[2][1]) +
                 a[2][0] * (a[0][1] * a[1][2] - a[0][2] * a[1][1]);
    return float(det);
}

float mat_cofactor(int row, int column, const float_matrix *m) {
    float minor = mat_minor(row, column, m);
    // The sign alternates with the parity of row + column: (1, 2) sums to 3 and is negated, (2, 2)
    // sums to 4 and is not.
    return (row + column) & 1 ? -minor : minor;
}

// row counts from 1; other values leave out unchanged. Only that one row of out is written, which
// lets mat_invert build the cofactor matrix in two stages.
void mat_cofactor_row(int row, const float_matrix *m, float_matrix *out) {
    if (row < 1 || row > 4) return;
    float r[4];
    for (int c = 0; c < 4; c++)
        r[c] = mat_cofactor(row, c + 1, m);
    for (int c = 0; c < 4; c++)
        out->m[row - 1][c] = r[c];
}

float vec4_dot(const float_vector4 *a, const float_vector4 *b) {
    double sum =
        double(a->x) * b->x + double(a->y) * b->y + double(a->z) * b->z + double(a->w) * b->w;
    return float(sum);
}

void mat_scale_all(float k, float_matrix *m) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            m->m[i][j] *= k;
}

void mat_divide_all(float k, float_matrix *m) {
    // A zero divisor leaves the matrix as it was. Otherwise one reciprocal is taken and multiplied
    // in, so each element is rounded twice.
    if (k != 0.0f) mat_scale_all(reciprocal(k), m);
}

// Inverts by cofactors: transposed cofactor matrix divided by the determinant. src is last read
// before out is written, so both may be the same matrix. For diag(2, 1, 1, 1) the determinant is
// 2, the cofactors are diag(1, 2, 2, 2) and the result is diag(0.5, 1, 1, 1).
int mat_invert(const float_matrix *src, float_matrix *out) {
    float_matrix cof;
    mat_identity(&cof);
    mat_cofactor_row(1, src, &cof);
    float_vector4 row0 = {src->m[0][0], src->m[0][1], src->m[0][2], src->m[0][3]};
    float_vector4 crow = {cof.m[0][0], cof.m[0][1], cof.m[0][2], cof.m[0][3]};
    // Row 0 times its cofactors gives the determinant, so a singular matrix is found after four
    // minors instead of sixteen.
    float det = vec4_dot(&row0, &crow);
    // Only an exact zero counts as singular; a tiny determinant goes on and gives very large
    // elements. On return 0, out is untouched.
    if (det == 0.0f) return 0;
    for (int row = 2; row <= 4; row++)
        mat_cofactor_row(row, src, &cof);
    mat_transpose(&cof, out);
    mat_divide_all(det, out);
    return 1;
}

// ---- matrix sets

matrix_set *matrix_set_create(int32_t count) {
    // The zeroed block means no world, view or projection matrix and no handles yet. With a count
    // of zero or less the set has no stored array, and owns_arrays stays 0.
    auto *set = static_cast<matrix_set *>(mem_calloc(1, sizeof(matrix_set), SRC, __LINE__));
    if (!set) return nullptr;
    if (count > 0) {
        set->flags = static_cast<uint8_t *>(mem_calloc(count, 1, SRC, __LINE__));
        set->stored =
            static_cast<float_matrix *>(mem_calloc(count, sizeof(float_matrix), SRC, __LINE__));
        // Either allocation may have failed alone, so each is tested before it is released and no
        // partly built set is returned.
        if (!set->flags || !set->stored) {
            if (set->flags) mem_free(set->flags, SRC, __LINE__);
            if (set->stored) mem_free(set->stored, SRC, __LINE__);
            mem_free(set, SRC, __LINE__);
            return nullptr;
        }
        for (int32_t i = 0; i < count; i++)
            mat_identity(&set->stored[i]);
        set->count = count;
        set->owns_arrays = 1;
        // The handle is 0 when there is no app record or device; d3d_set_matrix then tries again
        // the first time a world matrix is set.
        set->world_handle = d3d_matrix_create(app_get());
    }
    return set;
}

matrix_set *matrix_set_create_empty(void) {
    return matrix_set_create(0);
}

// Also frees the world, view and projection matrices, since the set took ownership when it adopted
// them. A caller must not free or keep using such a pointer afterwards.
void matrix_set_free(matrix_set *set) {
    if (!set) return;
    if (set->owns_arrays) {
        mem_free(set->flags, SRC, __LINE__);
        mem_free(set->stored, SRC, __LINE__);
    }
    mat_free(set->world);
    mat_free(set->view);
    mat_free(set->projection);
    // Handles that were never created are 0, and d3d_matrix_delete ignores them.
    if (app_record *app = app_get()) {
        d3d_matrix_delete(set->world_handle, app);
        d3d_matrix_delete(set->view_handle, app);
        d3d_matrix_delete(set->projection_handle, app);
    }
    mem_free(set, SRC, __LINE__);
}

// Returns the address of the slot, not the matrix, so d3d_set_matrix can fill an empty one. Kinds
// are 0 world, 1 view, 2 projection; another value gives null.
static float_matrix **kind_matrix(int kind, matrix_set *set) {
    switch (kind) {
    case 0:
        return &set->world;
    case 1:
        return &set->view;
    case 2:
        return &set->projection;
    default:
        return nullptr;
    }
}

static uint32_t *kind_handle(int kind, matrix_set *set) {
    switch (kind) {
    case 0:
        return &set->world_handle;
    case 1:
        return &set->view_handle;
    case 2:
        return &set->projection_handle;
    default:
        return nullptr;
    }
}

float_matrix *matrix_set_get(int kind, matrix_set *set) {
    if (!set) return nullptr;
    float_matrix **slot = kind_matrix(kind, set);
    return slot ? *slot : nullptr;
}

// Guards each access to flags and stored. A set made with count 0 fails on owns_arrays, so its
// null arrays are never indexed.
static bool stored_index_ok(int32_t index, const matrix_set *set) {
    return set && set->owns_arrays && index >= 0 && index < set->count;
}

void matrix_set_set_flag(int flag, int32_t index, matrix_set *set) {
    if (stored_index_ok(index, set)) set->flags[index] = uint8_t(flag);
}

// Copies m, so the caller keeps ownership. The flag is cut to eight bits: 256 is stored as 0.
void matrix_set_store(int flag, int32_t index, const float_matrix *m, matrix_set *set) {
    if (!stored_index_ok(index, set) || !m) return;
    set->flags[index] = uint8_t(flag);
    set->stored[index] = *m;
}

void matrix_set_apply_stored(int kind, int32_t index, matrix_set *set, app_record *app) {
    if (!stored_index_ok(index, set) || !kind_matrix(kind, set)) return;
    // Slot 18 adopts a matrix only for a kind the set does not hold yet; otherwise it
    // copies, and a fresh copy handed over then would be lost.
    if (matrix_set_get(kind, set)) {
        gfx_set_matrix(kind, &set->stored[index], set, app);
        return;
    }
    // The set is about to keep the pointer, so it needs a separate heap matrix; a pointer into
    // stored would later be passed to mat_free.
    float_matrix *copy = mat_create();
    if (!copy) return;
    *copy = set->stored[index];
    gfx_set_matrix(kind, copy, set, app);
    // Whatever the call did, the copy now has one owner: the set if its slot points to it,
    // otherwise it is released here.
    if (matrix_set_get(kind, set) != copy) mat_free(copy);
}

void matrix_set_multiply(int kind, const float_matrix *m, matrix_set *set, app_record *app) {
    float_matrix *target = matrix_set_get(kind, set);
    if (!target || !m) return;
    mat_mul_in_place(m, target);
    // A non-null target proves that kind is valid, so kind_handle cannot return null. The new
    // value must be sent on because the device holds its own matrix behind the handle; with handle
    // 0 the call does nothing.
    d3d_matrix_set(target, *kind_handle(kind, set), app);
}

void d3d_set_matrix(int kind, float_matrix *m, matrix_set *set, app_record *app) {
    if (!set || !m) return;
    float_matrix **slot = kind_matrix(kind, set);
    if (!slot) return;
    // An empty slot adopts the pointer and with it the ownership, so m must then come from
    // mat_create. A filled slot takes only the values and m stays with the caller. When m is the
    // slot's own matrix the copy is skipped, but it is still sent to the device.
    if (!*slot)
        *slot = m;
    else if (*slot != m)
        **slot = *m;
    uint32_t *handle = kind_handle(kind, set);
    if (!*handle) *handle = d3d_matrix_create(app);
    d3d_matrix_set(*slot, *handle, app);
}

// ---- projection

void mat_projection(float aspect, float fov, float near_plane, float far_plane, float offset_x,
                    float offset_y, float width, float height, float_matrix *out) {
    // Negated tests refuse NaN as well. out is left unwritten in this case, so callers must have
    // given it a value or checked the planes first.
    if (!out || !(near_plane > 0.0f) || !(near_plane < far_plane)) return;
    app_record *app = app_get();
    bool fixed_height = app && app->projection_height != 0;
    float_matrix s, p;
    mat_identity(&s);
    mat_identity(&p);
    s.m[0][0] = fixed_height ? 0.75f : aspect;
    // Flips y here; mat_viewport_matrix flips it again, so in the final screen matrix y grows in
    // the same direction as in view space.
    s.m[1][1] = -1.0f;
    s.m[2][2] = 1.0f;
    if (width > 0.0f && height > 0.0f) {
        double k = fixed_height ? double(aspect) / 0.75 * 2.0 : 2.0;
        // The offset is in pixels and becomes clip units: 10 on a width of 640 is 0.03125, which
        // the viewport's factor of 320 turns back into 10. Placed in row 3 of s, it is multiplied
        // by w and so survives the perspective division unchanged.
        s.m[3][0] = float(double(offset_x) * 2.0 / double(width));
        s.m[3][1] = float(-(double(offset_y) * k) / double(height));
    }
    double n = near_plane, f = far_plane;
    double t = tan(double(deg_to_rad(fov)) / 2.0) * n;
    // Depth runs from 0 at the near plane to 1 at the far plane. With a field of view of 90, near
    // 1 and far 3, t is 1 and the terms are 1.5, 1 and -1.5: z = 1 gives 0 / 1 and z = 3 gives 3 /
    // 3.
    p.m[2][2] = float(t * f / ((f - n) * n));
    p.m[2][3] = float(t / n);
    p.m[3][2] = float(-t * f / (f - n));
    p.m[3][3] = 0.0f;
    mat_mul(&p, &s, out);
}

// Takes no aspect, offset or y flip. Depth runs the other way from mat_projection: with near 1 and
// far 3, z = 1 gives 1 / 1 and z = 3 gives 0 / 3.
void mat_projection_simple(float fov, float near_plane, float far_plane, float_matrix *out) {
    if (!out || !(near_plane > 0.0f) || !(near_plane < far_plane)) return;
    double n = near_plane, f = far_plane;
    double t = tan(double(deg_to_rad(fov)) / 2.0) * n;
    float_matrix p2, m;
    mat_identity(&m);
    m.m[0][0] = m.m[1][1] = float(f / t);
    mat_identity(&p2);
    p2.m[2][2] = float(n / (n - f));
    p2.m[2][3] = 1.0f;
    p2.m[3][2] = float(-n * f / (n - f));
    p2.m[3][3] = 0.0f;
    mat_mul(&p2, &m, out);
}

// ---- world matrix, camera and screen matrix

// The world matrix is the record's scratch matrix, an identity from start-up.
void mat_set_world(const float_matrix *m, app_record *app) {
    if (app && m) app->scratch_matrix = *m;
}

// m is applied after the world transform gathered so far.
void mat_mul_world(const float_matrix *m, app_record *app) {
    if (app && m) mat_mul_in_place(m, &app->scratch_matrix);
}

// The matrix set of camera group 0.
static matrix_set *camera_matrix_set(app_record *app, bool *has_camera) {
    *has_camera = app && app->render_camera[0];
    // The set can be null even though the camera exists, so callers get both answers and test the
    // one they need.
    return *has_camera ? app->render_camera[0]->matrices : nullptr;
}

void gfx_set_view(float_matrix *m, app_record *app) {
    bool has_camera;
    matrix_set *set = camera_matrix_set(app, &has_camera);
    if (!has_camera) return;
    gfx_set_matrix(1, m, set, app);
    // The cached screen matrix is derived from the view, so it has to be rebuilt after the change
    // or later projections would use the old one.
    gfx_update_screen_matrix(&app->screen_matrix);
}

void gfx_set_projection(float fov, float near_plane, float far_plane, float offset_x,
                        float offset_y, float width, float height, app_record *app) {
    bool has_camera;
    matrix_set *set = camera_matrix_set(app, &has_camera);
    if (!has_camera) return;
    if (set) {
        // An invalid near or far plane keeps the previous projection.
        if (near_plane > 0.0f && near_plane < far_plane) {
            float_matrix local;
            // A heap matrix is used only when the set has no projection, because the set then
            // keeps the pointer. Once it holds one, values are copied and a local is enough;
            // adopting the local would leave a dangling pointer.
            float_matrix *proj = set->projection ? &local : mat_create();
            if (proj) {
                mat_projection(gfx_viewport_aspect(app), fov, near_plane, far_plane, offset_x,
                               offset_y, width, height, proj);
                gfx_set_matrix(2, proj, set, app);
                if (proj != &local && set->projection != proj) mat_free(proj);
            }
        }
        // The parameters are recorded even if the planes were refused above, so they can differ
        // from the projection in use.
        app_projection_params &p = app->projection_params;
        p.fov = fov;
        p.near_plane = near_plane;
        p.far_plane = far_plane;
        p.projection_offset_x = offset_x;
        p.projection_offset_y = offset_y;
    }
    gfx_update_screen_matrix(&app->screen_matrix);
}

// Maps clip coordinates from -1 to 1 onto the viewport in pixels. For 640 by 480 at (0, 0), x = -1
// gives 0 and x = 1 gives 640, while y = 1 gives 0 and y = -1 gives 480.
void mat_viewport_matrix(float_matrix *out, app_record *app) {
    mat_identity(out);
    if (!app) return;
    const app_viewport &v = app->viewport;
    // A fixed projection height changes only the y scale; the centre in row 3 still comes from the
    // real viewport.
    int32_t h = app->projection_height ? app->projection_height : v.height;
    out->m[0][0] = float(v.width / 2);
    out->m[1][1] = -float(h / 2);
    out->m[3][0] = float(v.x + v.width / 2);
    out->m[3][1] = float(v.y + v.height / 2);
}

int gfx_update_screen_matrix(float_matrix *out) {
    app_record *app = app_get();
    bool has_camera;
    matrix_set *set = camera_matrix_set(app, &has_camera);
    // Without a view and a projection the cached matrices stay as they were and 0 is returned. A
    // non-null set also proves that app is not null.
    if (!set || !set->view || !set->projection || !out) return 0;
    float_matrix vp, port, result;
    mat_mul(set->view, set->projection, &vp);
    mat_viewport_matrix(&port, app);
    mat_mul(&vp, &port, &result);
    *out = result;
    // The cache is updated whatever out points to, so a caller asking for its own copy also
    // refreshes the shared matrix. The transpose must be renewed with it, since mat_mul_screen
    // reads only that one.
    app->screen_matrix = result;
    mat_transpose(&result, &app->screen_matrix_t);
    return 1;
}

int mat_mul_screen(const float_matrix *m, float_matrix *out) {
    app_record *app = app_get();
    if (!app || !m || !out) return 0;
    // Multiplying by the transpose of the stored transpose gives m * screen matrix. The result is
    // only as recent as the last gfx_update_screen_matrix.
    mat_mul_transposed(m, &app->screen_matrix_t, out);
    return 1;
}

static int project_with(const float_matrix *screen, const float_vector3 *point, float_vector4 *out4,
                        float_vector4 *out) {
    mat_transform4(screen, point, out4);
    // A point with w not above zero cannot be divided. out4 is filled even then, but out is not,
    // so the caller must check the result before using out.
    if (!(out4->w > 0.0f)) return 0;
    vec_project(out4, out);
    return 1;
}

int mat_project_point(const float_matrix *m, const float_vector3 *point, float_vector4 *out4,
                      float_vector4 *out) {
    float_matrix screen;
    if (!mat_mul_screen(m, &screen)) return 0;
    return project_with(&screen, point, out4, out);
}

int mat_project_origin(const float_matrix *m, float_vector4 *out4, float_vector4 *out) {
    float_matrix screen;
    if (!mat_mul_screen(m, &screen)) return 0;
    *out4 = {screen.m[3][0], screen.m[3][1], screen.m[3][2], screen.m[3][3]};
    if (!(out4->w > 0.0f)) return 0;
    vec_project(out4, out);
    return 1;
}

// (m mul43 view) with column 3 cleared, times the projection, and the viewport matrix
// when asked.
static int camera_matrix(const float_matrix *m, bool with_viewport, float_matrix *out) {
    app_record *app = app_get();
    bool has_camera;
    matrix_set *set = camera_matrix_set(app, &has_camera);
    if (!set || !set->view || !set->projection || !m || !out) return 0;
    float_matrix mv, clip;
    mat_identity(&mv);
    mat_mul43(m, set->view, &mv);
    // mat_mul43 fills only columns 0 to 2. With column 3 at (0, 0, 0, 1), the w after the next
    // product comes from the projection alone.
    mat_clear_col3(&mv);
    mat_mul(&mv, set->projection, &clip);
    if (with_viewport) {
        float_matrix port;
        mat_viewport_matrix(&port, app);
        mat_mul(&clip, &port, out);
    } else {
        *out = clip;
    }
    return 1;
}

int mat_screen_matrix_cam(const float_matrix *m, float_matrix *out) {
    return camera_matrix(m, true, out);
}

int mat_clip_matrix_cam(const float_matrix *m, float_matrix *out) {
    return camera_matrix(m, false, out);
}

// Counterpart of mat_project_point that uses the set's current view and projection, so it does not
// depend on the cached screen matrix.
int mat_project_point_cam(const float_matrix *m, const float_vector3 *point, float_vector4 *out4,
                          float_vector4 *out) {
    float_matrix screen;
    if (!mat_screen_matrix_cam(m, &screen)) return 0;
    return project_with(&screen, point, out4, out);
}

// Uses the world matrix kept by mat_set_world and mat_mul_world, so those calls must come first
// for it to hold the wanted transform.
int mat_project_world_point(const float_vector3 *point, float_vector4 *out4, float_vector4 *out) {
    app_record *app = app_get();
    return app ? mat_project_point(&app->scratch_matrix, point, out4, out) : 0;
}

int mat_project_world_point_cam(const float_vector3 *point, float_vector4 *out4,
                                float_vector4 *out) {
    app_record *app = app_get();
    return app ? mat_project_point_cam(&app->scratch_matrix, point, out4, out) : 0;
}

// ---- device matrix handles

uint32_t d3d_matrix_create(app_record *app) {
    // 0 stands for no handle throughout: it is returned without a device or on failure, and the
    // set, get and delete functions skip it.
    if (!app || !app->d3d_device) return 0;
    uint32_t handle = 0;
    if (!dx_check(host_device_create_matrix(app->d3d_device, &handle), SRC, __LINE__)) return 0;
    return handle;
}

void d3d_matrix_delete(uint32_t handle, app_record *app) {
    if (!handle || !app || !app->d3d_device) return;
    dx_check(host_device_delete_matrix(app->d3d_device, handle), SRC, __LINE__);
}

void d3d_matrix_set(const float_matrix *m, uint32_t handle, app_record *app) {
    if (!m || !handle || !app || !app->d3d_device) return;
    // The clock starts after the checks, so calls that send nothing are neither counted nor timed.
    op_clock clock;
    dx_check(host_device_set_matrix(app->d3d_device, handle, m), SRC, __LINE__);
    if (clock.stats) {
        stats_count_matrix_set();
        stats_time_matrix_set(clock.elapsed());
    }
}

void d3d_matrix_get(float_matrix *out, uint32_t handle, app_record *app) {
    if (!out || !handle || !app || !app->d3d_device) return;
    dx_check(host_device_get_matrix(app->d3d_device, handle, out), SRC, __LINE__);
}

// ---- render states and the camera

render_state *render_state_create(void) {
    // Zeroed first, so fields not set below start at 0. camera_state then sets value and, for pass
    // 1, replaces the two blend factors.
    auto *s = static_cast<render_state *>(mem_calloc(1, sizeof(render_state), SRC, __LINE__));
    if (!s) return nullptr;
    s->created = 1;
    s->compile = 1;
    s->mask = 0xFFFFFFFFu;
    s->shade_mode = 2;
    s->ambient = 0xFFFFFFFFu;
    s->src_blend = 2;
    s->dest_blend = 1;
    s->word2 = 2;
    s->blend_mode = 4;
    return s;
}

int render_state_free(render_state *state) {
    if (!state) return 0;
    mem_free(state, SRC, __LINE__);
    return 1;
}

// The base states of the opaque (0) and semi-transparent (1) passes.
static render_state *camera_state(int pass, app_record *app) {
    render_state *s = render_state_create();
    if (!s) return nullptr;
    // Bits shared by both passes. On a device that is not the software one the final value is
    // 0x3830C for pass 0 and 0x2850C for pass 1; a software device lacks bit 2, giving 0x38308 and
    // 0x28508.
    uint32_t v = 1u << 3 | 1u << 8 | 1u << 15 | 1u << 17;
    if (!app->software_device) v |= 1u << 2;
    if (pass == 0) {
        v |= 1u << 9 | 1u << 16;
    } else {
        v |= 1u << 10;
        s->src_blend = 5;
        s->dest_blend = 2;
    }
    s->value = v;
    return s;
}

// The set adopts the first matrix of a kind; one it did not take is freed.
static void camera_take_matrix(int kind, float_matrix *m, matrix_set *set, app_record *app) {
    if (!m) return;
    gfx_set_matrix(kind, m, set, app);
    if (matrix_set_get(kind, set) != m) mat_free(m);
}

int render_camera_create(app_record *app) {
    if (!app) return 0;
    render_state *opaque = camera_state(0, app);
    render_state *semi = camera_state(1, app);
    // Both states are needed before anything else is built; render_state_free accepts the one that
    // may be null.
    if (!opaque || !semi) {
        render_state_free(opaque);
        render_state_free(semi);
        return 0;
    }
    const app_projection_params &p = app->projection_params;
    matrix_set *set = matrix_set_create_empty();
    if (set) {
        // mat_create returns an identity, and that is what remains if the stored near and far
        // planes are refused by mat_projection.
        float_matrix *proj = mat_create();
        if (proj)
            mat_projection(gfx_viewport_aspect(app), p.fov, p.near_plane, p.far_plane,
                           p.projection_offset_x, p.projection_offset_y, float(app->viewport.width),
                           float(app->viewport.height), proj);
        camera_take_matrix(2, proj, set, app);
        float_matrix *view = mat_create();
        if (view) mat_rotation_y(0.0f, view);
        camera_take_matrix(1, view, set, app);
        float_matrix *world = mat_create();
        if (world) mat_rotation_z(0.0f, world);
        camera_take_matrix(0, world, set, app);
        if (app->d3d_viewport) gfx_set_viewport(0, 0, app->width, app->height, app);
    }
    render_setup setup;
    render_setup_init(&setup);
    // Only group 0 receives the matrix set. This is why camera_matrix_set looks at group 0 and
    // render_camera_free frees matrices for that group alone.
    render_group *groups[2] = {gfx_create_render_group(set, opaque, nullptr, &setup, app),
                               gfx_create_render_group(nullptr, semi, nullptr, &setup, app)};
    // A group that could not be built leaves its matrix set and state to nobody.
    if (!groups[0]) {
        matrix_set_free(set);
        render_state_free(opaque);
    }
    if (!groups[1]) render_state_free(semi);
    // If just one group was built it is still installed although the function returns 0;
    // render_camera_free skips the empty slot.
    for (int i = 0; i < 2; i++) {
        app->render_camera[i] = groups[i];
        render_group_register(groups[i], app);
    }
    // Has to come after the groups are installed, because gfx_set_projection returns early without
    // camera group 0. It also builds the first screen matrix.
    gfx_set_projection(p.fov, p.near_plane, p.far_plane, p.projection_offset_x,
                       p.projection_offset_y, float(app->viewport.width),
                       float(app->viewport.height), app);
    return groups[0] && groups[1];
}

void render_camera_free(app_record *app) {
    if (!app) return;
    for (int i = 0; i < 2; i++) {
        render_group *g = app->render_camera[i];
        if (!g) continue;
        // The group leaves the app's list before its parts are released, and its matrices and
        // states are read from g before g itself is freed. Clearing the slot makes a second call
        // harmless.
        render_group_unregister(g, app);
        if (i == 0) matrix_set_free(g->matrices);
        render_state_free(g->states);
        render_group_free(g);
        app->render_camera[i] = nullptr;
    }
}
