// The console-style fixed-point geometry layer. Every operation converts its operands to
// float matrices and vectors, lets the float matrix routines do the work and truncates
// the result back toward zero, so that the arithmetic (order of products, single
// precision stores) is that of the float pipeline.
#include "graphics/psx.h"

#include <cmath>
#include <cstring>

#include "bytes/bytes.h"
#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "mem/mem.h"
#include "stack/stack.h"

static const char SRC[] = "lib/src/graphics/psx";

namespace {

struct gte_state_record {
    float h;
    double screen_height;
    psx_matrix current;
    int32_t offset_x, offset_y;
    float offset_x_f, offset_y_f;
    int32_t center_x, center_y;
    int32_t layout;
    uint8_t back_color[4];
    uint8_t far_color[4];
    float last_z, last_w;
};

} // namespace

// The current matrix starts all zero, not identity.
static gte_state_record gte_state = {1.0f, 480.0, {}, 0, 0, 0.0f, 0.0f, 0, 0, 0, {}, {}, 0, 0};

uint8_t psx_scratch_area[4096];

uint8_t *psx_scratch(int32_t offset) {
    return psx_scratch_area + offset;
}

static const int PSX_STACK_SIZE = 20;

// ---- numeric helpers

int32_t psx_float_to_int(double v) {
    // What the processor's truncating conversion gives for NaN and out-of-range values.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return int32_t(v);
}

static int16_t wrap16(int32_t v) {
    return int16_t(uint16_t(uint32_t(v)));
}

static int32_t add32(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}

float psx_short_to_float(int16_t v) {
    return float(v);
}

float psx_int_to_float(int32_t v) {
    return float(v);
}

static float element_to_float(int16_t v) {
    return float(v) / 4096.0f;
}

static int16_t element_from_float(float f) {
    return wrap16(psx_float_to_int(double(f) * 4096.0));
}

void psx_svector_to_float(const psx_svector *v, float_vector3 *out) {
    *out = {float(v->x), float(v->y), float(v->z)};
}

void psx_vector_to_float(const psx_vector *v, float_vector3 *out) {
    *out = {float(v->x), float(v->y), float(v->z)};
}

void psx_vector12_to_float(const psx_vector *v, float_vector3 *out) {
    *out = {float(v->x) / 4096.0f, float(v->y) / 4096.0f, float(v->z) / 4096.0f};
}

void psx_vector12_from_float(psx_vector *v, const float_vector3 *f) {
    v->x = psx_float_to_int(double(f->x) * 4096.0);
    v->y = psx_float_to_int(double(f->y) * 4096.0);
    v->z = psx_float_to_int(double(f->z) * 4096.0);
}

void psx_vector_from_float(psx_vector *v, const float_vector3 *f) {
    v->x = psx_float_to_int(f->x);
    v->y = psx_float_to_int(f->y);
    v->z = psx_float_to_int(f->z);
}

// ---- matrix conversions

float_matrix *psx_matrix_to_float(const psx_matrix *m, float_matrix *f) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            f->m[i][j] = element_to_float(m->m[i][j]);
        f->m[i][3] = 0.0f;
        f->m[3][i] = float(m->t[i]);
    }
    f->m[3][3] = 1.0f;
    return f;
}

void psx_matrix_from_float(psx_matrix *m, const float_matrix *f) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            m->m[i][j] = element_from_float(f->m[i][j]);
        m->t[i] = psx_float_to_int(f->m[3][i]);
    }
}

float_matrix *psx_matrix_to_float_tcol(const psx_matrix *m, float_matrix *f) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            f->m[i][j] = element_to_float(m->m[i][j]);
        f->m[i][3] = float(m->t[i]);
        f->m[3][i] = 0.0f;
    }
    f->m[3][3] = 1.0f;
    return f;
}

void psx_matrix_from_float_tcol(psx_matrix *m, const float_matrix *f) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            m->m[i][j] = element_from_float(f->m[i][j]);
        m->t[i] = psx_float_to_int(f->m[i][3]);
    }
}

float_matrix *psx_matrix_to_float_transposed(const psx_matrix *m, float_matrix *f) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            f->m[i][j] = element_to_float(m->m[j][i]);
        f->m[i][3] = 0.0f;
        f->m[3][i] = float(m->t[i]);
    }
    f->m[3][3] = 1.0f;
    return f;
}

void psx_matrix_from_float_transposed(psx_matrix *m, const float_matrix *f) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            m->m[i][j] = element_from_float(f->m[j][i]);
        m->t[i] = psx_float_to_int(f->m[3][i]);
    }
}

// The conversions of the current layout.
static void layout_to_float(const psx_matrix *m, float_matrix *f) {
    if (gte_state.layout)
        psx_matrix_to_float_tcol(m, f);
    else
        psx_matrix_to_float(m, f);
}

static void layout_from_float(psx_matrix *m, const float_matrix *f) {
    if (gte_state.layout)
        psx_matrix_from_float_tcol(m, f);
    else
        psx_matrix_from_float(m, f);
}

// ---- current matrix and plain copies

psx_matrix *psx_get_matrix(void) {
    return &gte_state.current;
}

void psx_set_rot_matrix(const psx_matrix *m) {
    std::memcpy(gte_state.current.m, m->m, sizeof m->m);
}

void psx_set_trans_matrix(const psx_matrix *m) {
    for (int i = 0; i < 3; i++)
        gte_state.current.t[i] = m->t[i];
}

psx_matrix *psx_read_rot_matrix(psx_matrix *m) {
    std::memcpy(m->m, gte_state.current.m, sizeof m->m);
    return m;
}

psx_matrix *psx_identity_matrix(psx_matrix *m) {
    std::memset(m, 0, sizeof *m);
    m->m[0][0] = m->m[1][1] = m->m[2][2] = 4096;
    return m;
}

psx_matrix *psx_trans_matrix(psx_matrix *m, const psx_vector *v) {
    m->t[0] = v->x;
    m->t[1] = v->y;
    m->t[2] = v->z;
    return m;
}

// The rotation read as five little-endian words of two elements each (the fifth holds
// m[2][2] in its low half); all words are read before dst is written.
psx_matrix *psx_matrix_from_words(const psx_matrix *src, psx_matrix *dst) {
    uint8_t bytes[20];
    std::memcpy(bytes, src, sizeof bytes);
    uint32_t words[5];
    for (int w = 0; w < 5; w++)
        words[w] = le32(bytes + 4 * w);
    int16_t e[9];
    for (int k = 0; k < 9; k++)
        e[k] = int16_t(uint16_t(k & 1 ? words[k / 2] >> 16 : words[k / 2]));
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            dst->m[i][j] = e[j * 3 + i];
    return dst;
}

psx_matrix *psx_transpose_matrix(const psx_matrix *src, psx_matrix *dst) {
    int32_t t[3] = {src->t[0], src->t[1], src->t[2]};
    psx_matrix_from_words(src, dst);
    for (int i = 0; i < 3; i++)
        dst->t[i] = t[i];
    return dst;
}

void psx_set_matrix_layout(int layout) {
    gte_state.layout = layout;
}

// ---- screen and projection settings

void psx_set_geom_offset(int32_t x, int32_t y) {
    gte_state.offset_x = x;
    gte_state.offset_y = y;
    gte_state.offset_x_f = float(x);
    gte_state.offset_y_f = float(y);
}

void psx_get_geom_offset(int32_t *x, int32_t *y) {
    if (x) *x = gte_state.offset_x;
    if (y) *y = gte_state.offset_y;
}

void psx_set_screen_height(double height) {
    gte_state.screen_height = height;
}

// The projection rebuilt from the application's field of view, planes, offsets and
// viewport.
static void rebuild_projection(app_record *app) {
    const app_projection_params &p = app->projection_params;
    gfx_set_projection(p.fov, p.near_plane, p.far_plane, p.projection_offset_x,
                       p.projection_offset_y, float(app->viewport.width),
                       float(app->viewport.height), app);
}

void psx_set_geom_screen(int32_t h) {
    app_record *app = app_get();
    if (h == 0 || !app) {
        gte_state.h = 1.0f;
        return;
    }
    gte_state.h = float(h);
    app->projection_params.fov = psx_fov_from_distance(gte_state.screen_height, h);
    rebuild_projection(app);
}

int32_t psx_get_geom_screen(void) {
    return psx_float_to_int(gte_state.h);
}

void psx_set_proj_center(int32_t x, int32_t y) {
    app_record *app = app_get();
    if (!app) return;
    gte_state.center_x = x;
    gte_state.center_y = y;
    app->projection_params.projection_offset_x = float(x);
    app->projection_params.projection_offset_y = float(y);
}

void psx_set_proj_center_update(int32_t x, int32_t y) {
    app_record *app = app_get();
    if (!app) return;
    psx_set_proj_center(x, y);
    rebuild_projection(app);
}

void psx_get_proj_center(int32_t *x, int32_t *y) {
    if (x) *x = gte_state.center_x;
    if (y) *y = gte_state.center_y;
}

float psx_fov_from_distance(double height, double h) {
    float angle = float(2.0 * atan(height / (2.0 * h)));
    return rad_to_deg(angle);
}

double psx_distance_from_fov(double height, double fov) {
    return height / (2.0 * tan(double(deg_to_rad(float(fov))) / 2.0));
}

// ---- colour registers and the last projection

static void store_color(int r, int g, int b, uint8_t *out) {
    out[0] = uint8_t(b);
    out[1] = uint8_t(g);
    out[2] = uint8_t(r);
    out[3] = 255;
}

void psx_set_back_color(int r, int g, int b) {
    store_color(r, g, b, gte_state.back_color);
}

void psx_set_far_color(int r, int g, int b) {
    store_color(r, g, b, gte_state.far_color);
}

uint32_t psx_get_far_color(void) {
    return le32(gte_state.far_color);
}

float psx_get_last_z(void) {
    return gte_state.last_z;
}

float psx_get_last_w(void) {
    return gte_state.last_w;
}

// ---- matrix stack

void psx_matrix_stack_free(stack_record *stack) {
    if (!stack) return;
    for (int32_t i = 0; i < stack->capacity; i++)
        if (stack->items[i]) mem_free(stack->items[i], SRC, __LINE__);
    stack_destroy(stack);
}

// Twenty identity slots, allocated once; pushes reuse them.
stack_record *psx_matrix_stack_create(void) {
    stack_record *stack = stack_create(PSX_STACK_SIZE);
    if (!stack) return nullptr;
    for (int i = 0; i < PSX_STACK_SIZE; i++) {
        auto *m = static_cast<psx_matrix *>(mem_malloc(sizeof(psx_matrix), SRC, __LINE__));
        if (!m) {
            psx_matrix_stack_free(stack);
            return nullptr;
        }
        stack->items[i] = psx_identity_matrix(m);
    }
    return stack;
}

void psx_push_matrix(void) {
    app_record *app = app_get();
    if (!app || !app->psx_matrix_stack) return;
    // A full stack stays at its count and the top entry is overwritten.
    stack_push_empty(app->psx_matrix_stack);
    auto *top = static_cast<psx_matrix *>(stack_top(app->psx_matrix_stack));
    if (top) *top = gte_state.current;
}

void psx_pop_matrix(void) {
    app_record *app = app_get();
    if (!app || !app->psx_matrix_stack) return;
    auto *top = static_cast<psx_matrix *>(stack_pop(app->psx_matrix_stack));
    if (top) gte_state.current = *top;
}

// ---- products, rotations and scaling

psx_matrix *psx_comp_matrix(const psx_matrix *m0, const psx_matrix *m1, psx_matrix *m2) {
    float_matrix f0, f1, out;
    layout_to_float(m0, &f0);
    layout_to_float(m1, &f1);
    mat_mul(&f0, &f1, &out);
    layout_from_float(m2, &out);
    return m2;
}

// out.R = a.R x b.R; out's translation goes through a float unchanged.
static psx_matrix *rotation_product(const psx_matrix *a, const psx_matrix *b, psx_matrix *out) {
    float_matrix fa, fb, fo;
    layout_to_float(a, &fa);
    layout_to_float(b, &fb);
    layout_to_float(out, &fo);
    mat_mul33(&fa, &fb, &fo);
    layout_from_float(out, &fo);
    return out;
}

psx_matrix *psx_mul_matrix(psx_matrix *m0, const psx_matrix *m1) {
    return rotation_product(m0, m1, m0);
}

psx_matrix *psx_mul_matrix0(const psx_matrix *m0, const psx_matrix *m1, psx_matrix *m2) {
    return rotation_product(m0, m1, m2);
}

psx_matrix *psx_mul_matrix2(const psx_matrix *m0, psx_matrix *m1) {
    return rotation_product(m0, m1, m1);
}

psx_matrix *psx_mul_rot_matrix(psx_matrix *m) {
    psx_matrix current = gte_state.current;
    return rotation_product(&current, m, m);
}

psx_matrix *psx_mul_rot_matrix0(const psx_matrix *m0, psx_matrix *m1) {
    psx_matrix current = gte_state.current;
    return rotation_product(&current, m0, m1);
}

static float angle_to_degrees(int32_t angle) {
    return float(double(angle) * 0.087890625);
}

// The rotation about one axis (0 x, 1 y, 2 z) for the current layout: column-vector
// form in layout 1, its transpose (the row-vector form) in layout 0.
static void axis_rotation(int axis, int32_t angle, float_matrix *out) {
    float d = angle_to_degrees(angle);
    bool column = gte_state.layout != 0;
    switch (axis) {
    case 0:
        column ? mat_rotation_x_t(d, out) : mat_rotation_x(d, out);
        break;
    case 1:
        column ? mat_rotation_y_t(d, out) : mat_rotation_y(d, out);
        break;
    default:
        column ? mat_rotation_z_t(d, out) : mat_rotation_z(d, out);
        break;
    }
}

// Layout 1 multiplies the rotation on the left, layout 0 on the right.
static psx_matrix *rotate_about(int axis, int32_t angle, psx_matrix *m) {
    float_matrix f, r, out;
    layout_to_float(m, &f);
    axis_rotation(axis, angle, &r);
    out = f;
    if (gte_state.layout)
        mat_mul33(&r, &f, &out);
    else
        mat_mul33(&f, &r, &out);
    layout_from_float(m, &out);
    return m;
}

psx_matrix *psx_rot_matrix_x(int32_t angle, psx_matrix *m) {
    return rotate_about(0, angle, m);
}

psx_matrix *psx_rot_matrix_y(int32_t angle, psx_matrix *m) {
    return rotate_about(1, angle, m);
}

psx_matrix *psx_rot_matrix_z(int32_t angle, psx_matrix *m) {
    return rotate_about(2, angle, m);
}

// m.R = A(a) B(b) C(c) over the axes given, each product stored in single precision and
// the result truncated once; what m.R held is ignored.
static psx_matrix *composed_rotation(const int axes[3], const int32_t angles[3], psx_matrix *m) {
    float_matrix r0, r1, r2, ab, abc, f;
    axis_rotation(axes[0], angles[0], &r0);
    axis_rotation(axes[1], angles[1], &r1);
    axis_rotation(axes[2], angles[2], &r2);
    mat_mul33(&r0, &r1, &ab);
    mat_mul33(&ab, &r2, &abc);
    layout_to_float(m, &f);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            f.m[i][j] = abc.m[i][j];
    layout_from_float(m, &f);
    return m;
}

psx_matrix *psx_rot_matrix(const psx_svector *angles, psx_matrix *m) {
    const int axes[3] = {0, 1, 2};
    const int32_t a[3] = {angles->x, angles->y, angles->z};
    return composed_rotation(axes, a, m);
}

psx_matrix *psx_rot_matrix_yxz(const psx_svector *angles, psx_matrix *m) {
    const int axes[3] = {1, 0, 2};
    const int32_t a[3] = {angles->y, angles->x, angles->z};
    return composed_rotation(axes, a, m);
}

psx_matrix *psx_rot_matrix_zyx(const psx_svector *angles, psx_matrix *m) {
    const int axes[3] = {2, 1, 0};
    const int32_t a[3] = {angles->z, angles->y, angles->x};
    return composed_rotation(axes, a, m);
}

// columns: R x diag(v), else diag(v) x R.
static psx_matrix *scale_by(const psx_vector *v, bool columns, psx_matrix *m) {
    float_vector3 k;
    psx_vector12_to_float(v, &k);
    float_matrix f, s, out;
    layout_to_float(m, &f);
    mat_scale(&k, &s);
    out = f;
    if (columns)
        mat_mul33(&f, &s, &out);
    else
        mat_mul33(&s, &f, &out);
    layout_from_float(m, &out);
    return m;
}

psx_matrix *psx_scale_matrix(psx_matrix *m, const psx_vector *v) {
    return scale_by(v, true, m);
}

psx_matrix *psx_scale_matrix_l(psx_matrix *m, const psx_vector *v) {
    return scale_by(v, false, m);
}

// ---- trigonometry and roots

int32_t psx_rsin(int32_t angle) {
    float s = float(sin(double(deg_to_rad(angle_to_degrees(angle)))));
    return psx_float_to_int(double(s) * 4096.0);
}

int32_t psx_rcos(int32_t angle) {
    float c = float(cos(double(deg_to_rad(angle_to_degrees(angle)))));
    return psx_float_to_int(double(c) * 4096.0);
}

int32_t psx_rsin2(int32_t angle) {
    return psx_rsin(angle);
}

int32_t psx_rcos2(int32_t angle) {
    return psx_rcos(angle);
}

int32_t psx_ratan2(int32_t y, int32_t x) {
    float radians = float(atan2(double(y), double(x)));
    float scaled = rad_to_deg(radians) * 11.377778f;
    return psx_float_to_int(scaled);
}

int32_t psx_sqrt(int32_t a) {
    return psx_float_to_int(sqrt(double(a)));
}

int32_t psx_sqrt12(int32_t a) {
    return psx_float_to_int(sqrt(double(a) / 4096.0) * 4096.0);
}

// ---- empty console services

void psx_stub_flag(int flag) {}

void psx_stub_a(void) {}

void psx_stub_b(void) {}

void psx_system_error(int code, int detail) {}

void *psx_stub_identity(void *p) {
    return p;
}

int psx_stub_zero(void) {
    return 0;
}

// ---- rotate, translate and project

// R.v for the current layout (R^T.v in layout 0); the translation plays no part.
static void rotate_vector(const psx_matrix *m, const float_vector3 *v, float_vector3 *out) {
    float_matrix f;
    if (gte_state.layout) {
        psx_matrix_to_float_tcol(m, &f);
        mat_apply_t(&f, v, out);
    } else {
        psx_matrix_to_float(m, &f);
        vec_rotate(&f, v, out);
    }
}

static void store_vector(const float_vector3 *r, psx_vector *out) {
    psx_vector_from_float(out, r);
}

static void store_svector(const float_vector3 *r, psx_svector *out) {
    out->x = wrap16(psx_float_to_int(r->x));
    out->y = wrap16(psx_float_to_int(r->y));
    out->z = wrap16(psx_float_to_int(r->z));
}

psx_vector *psx_apply_matrix(const psx_matrix *m, const psx_svector *v, psx_vector *out) {
    float_vector3 f, r;
    psx_svector_to_float(v, &f);
    rotate_vector(m, &f, &r);
    store_vector(&r, out);
    return out;
}

psx_vector *psx_apply_matrix_lv(const psx_matrix *m, const psx_vector *v, psx_vector *out) {
    float_vector3 f, r;
    psx_vector_to_float(v, &f);
    rotate_vector(m, &f, &r);
    store_vector(&r, out);
    return out;
}

psx_svector *psx_apply_matrix_sv(const psx_matrix *m, const psx_svector *v, psx_svector *out) {
    float_vector3 f, r;
    psx_svector_to_float(v, &f);
    rotate_vector(m, &f, &r);
    store_svector(&r, out);
    return out;
}

psx_vector *psx_apply_rot_matrix(const psx_svector *v, psx_vector *out) {
    return psx_apply_matrix(&gte_state.current, v, out);
}

// The integer translation is added after the rotated part is truncated.
void psx_rot_trans(const psx_svector *v, psx_vector *out, int32_t *flag) {
    psx_vector r;
    psx_apply_matrix(&gte_state.current, v, &r);
    const psx_matrix &c = gte_state.current;
    out->x = add32(r.x, c.t[0]);
    out->y = add32(r.y, c.t[1]);
    out->z = add32(r.z, c.t[2]);
    if (flag) *flag = 0;
}

void psx_rot_trans_sv(const psx_svector *v, psx_svector *out, int32_t *flag) {
    psx_vector r;
    psx_rot_trans(v, &r, flag);
    out->x = wrap16(r.x);
    out->y = wrap16(r.y);
    out->z = wrap16(r.z);
}

// Console convention whatever the layout: (X, Y, Z) = R.v + t, then h/Z.
int32_t psx_rot_trans_pers(const psx_svector *v, int16_t *screen, int32_t *p, int32_t *flag) {
    float_matrix f;
    psx_matrix_to_float_tcol(&gte_state.current, &f);
    float_vector3 in, e;
    psx_svector_to_float(v, &in);
    mat_transform3_t(&f, &in, &e);
    if (p) *p = 0;
    if (flag) *flag = 0;
    if (e.z == 0.0f) return 0;
    double h = gte_state.h;
    if (screen) {
        screen[0] = wrap16(psx_float_to_int(double(e.x) * h / double(e.z) + gte_state.offset_x_f));
        screen[1] = wrap16(psx_float_to_int(double(e.y) * h / double(e.z) + gte_state.offset_y_f));
    }
    return psx_float_to_int(double(e.z) * 0.25);
}

// Through the renderer's screen matrix, so that the point lands where the renderer
// draws; the divided z and w are kept for screen-space primitives.
int32_t psx_rot_trans_pers_float(const psx_svector *v, int16_t *screen, int32_t *p, int32_t *flag) {
    float_matrix f;
    psx_matrix_to_float_transposed(&gte_state.current, &f);
    float_vector3 in;
    psx_svector_to_float(v, &in);
    if (p) *p = 0;
    if (flag) *flag = 0;
    float_vector4 h4, out;
    if (!mat_project_point(&f, &in, &h4, &out)) return 0;
    if (screen) {
        screen[0] = wrap16(psx_float_to_int(out.x));
        screen[1] = wrap16(psx_float_to_int(out.y));
    }
    gte_state.last_z = out.z;
    gte_state.last_w = out.w;
    return psx_float_to_int(double(h4.z) * 0.25);
}

int32_t psx_screen_to_world(int32_t sx, int32_t sy, int32_t otz, const psx_matrix *m, float *out,
                            psx_svector *world) {
    float z = float(int32_t(uint32_t(otz) << 2));
    double h = gte_state.h;
    float x = float((double(sx) - gte_state.offset_x_f) * z / h);
    float y = float(double(z) * (double(sy) - gte_state.offset_y_f) / h);
    float_vector3 d = {float(double(x) - float(m->t[0])), float(double(y) - float(m->t[1])),
                       float(double(z) - float(m->t[2]))};
    float_matrix f;
    psx_matrix_to_float_tcol(m, &f);
    mat_transpose_in_place(&f);
    float_vector3 r;
    mat_apply_t(&f, &d, &r);
    if (out) {
        out[0] = r.x;
        out[1] = r.y;
        out[2] = r.z;
    }
    if (world) store_svector(&r, world);
    return psx_float_to_int(r.z);
}

// Row vector (v, 1) times the application's world matrix, no 4.12 scaling.
void psx_rot_trans_world(const psx_svector *v, psx_vector *out, int32_t *flag) {
    if (flag) *flag = 0;
    app_record *app = app_get();
    if (!app) return;
    float_vector3 in, r;
    psx_svector_to_float(v, &in);
    mat_transform3(&app->scratch_matrix, &in, &r);
    store_vector(&r, out);
}

// Squared length and length of a float vector, each rounded to single precision.
static float length_squared(const float_vector3 *f) {
    return float(double(f->x) * f->x + double(f->y) * f->y + double(f->z) * f->z);
}

int32_t psx_vector_normal(const psx_vector *in, psx_vector *out) {
    float_vector3 f;
    psx_vector_to_float(in, &f);
    float l2 = length_squared(&f);
    float l = float(sqrt(double(l2)));
    if (l > 0.0f) {
        float k = float(4096.0 / double(l));
        out->x = psx_float_to_int(double(f.x) * k);
        out->y = psx_float_to_int(double(f.y) * k);
        out->z = psx_float_to_int(double(f.z) * k);
    } else {
        *out = {0, 0, 0};
    }
    return psx_float_to_int(l2);
}

static int32_t normal_short(const float_vector3 *f, psx_svector *out) {
    float l2 = length_squared(f);
    float l = float(sqrt(double(l2)));
    if (l > 0.0f) {
        float k = float(1.0 / double(l));
        out->x = wrap16(psx_float_to_int(double(f->x) * k * 4096.0));
        out->y = wrap16(psx_float_to_int(double(f->y) * k * 4096.0));
        out->z = wrap16(psx_float_to_int(double(f->z) * k * 4096.0));
    } else {
        out->x = out->y = out->z = 0;
    }
    return psx_float_to_int(l2);
}

int32_t psx_vector_normal_s(const psx_vector *in, psx_svector *out) {
    float_vector3 f;
    psx_vector_to_float(in, &f);
    return normal_short(&f, out);
}

int32_t psx_vector_normal_ss(const psx_svector *in, psx_svector *out) {
    float_vector3 f;
    psx_svector_to_float(in, &f);
    return normal_short(&f, out);
}

static void cross(const float_vector3 *a, const float_vector3 *b, float_vector3 *out) {
    *out = {float(double(a->y) * b->z - double(a->z) * b->y),
            float(double(a->z) * b->x - double(a->x) * b->z),
            float(double(a->x) * b->y - double(a->y) * b->x)};
}

void psx_outer_product0(const psx_vector *a, const psx_vector *b, psx_vector *out) {
    float_vector3 fa, fb, r;
    psx_vector_to_float(a, &fa);
    psx_vector_to_float(b, &fb);
    cross(&fa, &fb, &r);
    psx_vector_from_float(out, &r);
}

void psx_outer_product12(const psx_vector *a, const psx_vector *b, psx_vector *out) {
    float_vector3 fa, fb, r;
    psx_vector12_to_float(a, &fa);
    psx_vector12_to_float(b, &fb);
    cross(&fa, &fb, &r);
    psx_vector12_from_float(out, &r);
}
