// Effect matrices. Only the diagonal and the translation of the shared matrix are ever
// written, so whatever is drawn under it faces the camera.
#include "battle/fx/fx_matrix.h"

#include "battle/fx/fx_world.h"

namespace {

// Static storage starts it zeroed, which keeps the six off-diagonal terms at 0. effect_matrix_at
// returns a pointer to this one object, so each call overwrites the result of the call before.
psx_matrix g_effect_matrix;

// 4.12 product, taken in 64 bits so that it can't overflow before the shift: 2048 * 2048 gives
// 1024, a half times a half. The shift rounds down, so mul12(-1, 1) is -1, not 0.
int32_t mul12(int32_t a, int32_t b) {
    return int32_t((int64_t(a) * b) >> 12);
}

void make_camera_current(void) {
    const psx_matrix *camera = fx_camera();
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
}

// The point in view space, pushed along the line of sight.
psx_vector view_position(const psx_svector *point, int32_t push) {
    // psx_rot_trans works with the current matrices, so the camera has to go in first. It stays
    // current on return, and callers that draw with another matrix must set theirs afterwards.
    make_camera_current();
    psx_vector t;
    int32_t flag;
    psx_rot_trans(point, &t, &flag);
    if (push != 0) {
        psx_vector d;
        // In view space the camera is the origin, so the normalised position is the line of sight
        // itself. A point at (0, 0, 1000) with push 100 gives d.z 4096 and ends at z 1100.
        psx_vector_normal(&t, &d);
        t.x += mul12(push, d.x);
        t.y += mul12(push, d.y);
        t.z += mul12(push, d.z);
    }
    return t;
}

void set_translation(psx_matrix *m, const psx_vector &t) {
    m->t[0] = t.x;
    m->t[1] = t.y;
    m->t[2] = t.z;
}

psx_vector column(const psx_matrix *m, int j) {
    return {m->m[0][j], m->m[1][j], m->m[2][j]};
}

void set_column(psx_matrix *m, int j, const psx_vector &v) {
    m->m[0][j] = int16_t(v.x);
    m->m[1][j] = int16_t(v.y);
    m->m[2][j] = int16_t(v.z);
}

psx_vector normalised(psx_vector v) {
    psx_vector out;
    psx_vector_normal(&v, &out);
    return out;
}

psx_vector cross12(const psx_vector &a, const psx_vector &b) {
    psx_vector out;
    psx_outer_product12(&a, &b, &out);
    return out;
}

void scaled_local(const psx_svector *point, const psx_svector *angles, const psx_vector *scale,
                  int32_t push) {
    // This comes before the matrix is made current because view_position leaves the camera there.
    // The rotation below is built from the angles alone, without the camera's, so the angles are
    // relative to the view.
    const psx_vector t = view_position(point, push);
    psx_matrix m{};
    psx_rot_matrix_yxz(angles, &m);
    psx_scale_matrix(&m, scale);
    set_translation(&m, t);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

} // namespace

psx_matrix *effect_matrix_at(const psx_svector *point, int32_t scale, int32_t push) {
    // 4096 is a scale of 1. The cells are 16 bits wide, so scale has to stay within 32767.
    g_effect_matrix.m[0][0] = int16_t(scale);
    g_effect_matrix.m[1][1] = int16_t(scale);
    g_effect_matrix.m[2][2] = int16_t(scale);
    set_translation(&g_effect_matrix, view_position(point, push));
    psx_set_rot_matrix(&g_effect_matrix);
    psx_set_trans_matrix(&g_effect_matrix);
    return &g_effect_matrix;
}

psx_matrix *effect_matrix_into(const psx_svector *point, int32_t push, psx_matrix *out) {
    set_translation(out, view_position(point, push));
    return out;
}

void effect_matrix_scaled(const psx_svector *point, const psx_svector *angles, int32_t scale,
                          int32_t push) {
    const psx_vector s{scale, scale, scale};
    scaled_local(point, angles, &s, push);
}

void effect_matrix_scaled_xyz(const psx_svector *point, const psx_svector *angles,
                              const psx_vector *scale, int32_t push) {
    scaled_local(point, angles, scale, push);
}

psx_matrix *relative_matrix(const psx_matrix *a, const psx_matrix *b, psx_matrix *out) {
    // The result is built in locals and out is written last, so out may be the same matrix as a or
    // b.
    psx_matrix at;
    psx_matrix_from_words(a, &at);
    const psx_vector d{b->t[0] - a->t[0], b->t[1] - a->t[1], b->t[2] - a->t[2]};
    psx_vector t;
    // The offset has to be turned before the next call, which leaves its product in at.
    psx_apply_matrix_lv(&at, &d, &t);
    psx_mul_matrix(&at, b);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            out->m[i][j] = at.m[i][j];
    set_translation(out, t);
    return out;
}

void look_matrix(const psx_svector *direction, psx_matrix *out) {
    const psx_vector d = normalised({direction->x, direction->y, direction->z});
    // Swapping x and z with one sign changed gives a vector at right angles to d with no y part.
    // The direction therefore needs a non-zero x or z. For d (0, 0, 4096), s is (4096, 0, 0) and u
    // is (0, 4096, 0), the identity.
    const psx_vector s = normalised({d.z, 0, -d.x});
    const psx_vector u = normalised(cross12(d, s));
    set_column(out, 0, s);
    set_column(out, 1, u);
    set_column(out, 2, d);
}

psx_matrix *orthonormalize(psx_matrix *m) {
    const psx_vector c1 = normalised(column(m, 1));
    // Only column 1 is read; the old columns 0 and 2 are discarded. The new X axis is column 1
    // turned a quarter in the XY plane, so the Y axis must not lie along Z. A c1 of (0, 4096, 0)
    // gives back the identity.
    const psx_vector c0 = normalised({c1.y, -c1.x, 0});
    const psx_vector c2 = normalised(cross12(c0, c1));
    set_column(m, 0, c0);
    set_column(m, 1, c1);
    set_column(m, 2, c2);
    return m;
}

int32_t vector_angle(const psx_vector *a, const psx_vector *b, psx_vector *out) {
    const psx_vector c = cross12(*a, *b);
    // For unit vectors the cross product's length is the sine and the dot product the cosine. The
    // sine is not negative, which limits the angle to half a turn. For X and Y axes length2 is
    // 4096 and dot is 0, giving 1024. The sums are 32-bit, so longer inputs can overflow.
    const int32_t length2 = (c.x * c.x + c.y * c.y + c.z * c.z) >> 12;
    const int32_t dot = (a->x * b->x + a->y * b->y + a->z * b->z) >> 12;
    const int32_t angle = psx_ratan2(psx_sqrt12(length2), dot);
    *out = normalised(c);
    return angle;
}

void axis_angle_matrix(int32_t angle, psx_matrix *out, const psx_vector *axis) {
    const int32_t s = psx_rsin(angle);
    const int32_t c = psx_rcos(angle);
    const int32_t k = 4096 - c;
    const int32_t x = axis->x, y = axis->y, z = axis->z;
    const int32_t xx = mul12(x, x), yy = mul12(y, y), zz = mul12(z, z);
    const int32_t xy = mul12(x, y), xz = mul12(x, z), yz = mul12(y, z);
    // Each diagonal term is xx + (1 - xx) * cos, and each off-diagonal pair shares xy * (1 - cos)
    // and differs in the sign of the sine term. A quarter turn about Z (s 4096, c 0) gives m[1][0]
    // 4096 and m[0][1] -4096, so X turns onto Y.
    out->m[0][0] = int16_t(xx + mul12(4096 - xx, c));
    out->m[1][1] = int16_t(yy + mul12(4096 - yy, c));
    out->m[2][2] = int16_t(zz + mul12(4096 - zz, c));
    out->m[0][1] = int16_t(mul12(xy, k) - mul12(s, z));
    out->m[1][0] = int16_t(mul12(xy, k) + mul12(s, z));
    out->m[0][2] = int16_t(mul12(xz, k) + mul12(s, y));
    out->m[2][0] = int16_t(mul12(xz, k) - mul12(s, y));
    out->m[1][2] = int16_t(mul12(yz, k) - mul12(s, x));
    out->m[2][1] = int16_t(mul12(yz, k) + mul12(s, x));
}

// The toolkit offers it to the effect modules; none of them calls it.
psx_svector *project_to_plane(psx_svector *point, const psx_svector *plane_point,
                              const psx_vector *normal) {
    const int32_t dx = point->x - plane_point->x;
    const int32_t dy = point->y - plane_point->y;
    const int32_t dz = point->z - plane_point->z;
    // Signed distance from the plane along the normal. With normal (0, 4096, 0) and a point 50
    // above plane_point in y, t is 50 and the subtraction brings y back to the plane.
    const int32_t t = (dx * normal->x + dy * normal->y + dz * normal->z) >> 12;
    point->x = int16_t(point->x - mul12(t, normal->x));
    point->y = int16_t(point->y - mul12(t, normal->y));
    point->z = int16_t(point->z - mul12(t, normal->z));
    return point;
}

int16_t plane_intersection(const psx_svector *a, const psx_svector *b, const psx_vector *normal) {
    // Up is negative y, hence the sign. Both dot products and the divisor carry the same factor of
    // 4096, so the quotient is in world units: normal (0, -4096, 0), a.y 0 and b.y -100 give
    // 409600 / 4096 = 100.
    const int32_t divisor = -normal->y;
    if (divisor == 0) return 0;
    const int32_t bn = b->x * normal->x + b->y * normal->y + b->z * normal->z;
    const int32_t an = a->x * normal->x + a->y * normal->y + a->z * normal->z;
    return int16_t((bn - an) / divisor);
}
