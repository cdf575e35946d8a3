// The console-style fixed-point geometry layer: 4.12 matrices and vectors, angles in
// 4096ths of a turn, one current matrix with projection distance, screen offset and
// colour registers, the 20-entry matrix stack of the application record, the scratch
// area, and the rotate/translate/project operations. Everything is computed through the
// float matrix routines and truncated back toward zero.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"

struct stack_record;

// Nine 4.12 rotation elements row by row, the translations directly after them.
#pragma pack(push, 1)
struct psx_matrix {
    int16_t m[3][3];
    int32_t t[3];
};
#pragma pack(pop)
static_assert(sizeof(psx_matrix) == 30, "psx_matrix is packed");

struct psx_svector {
    int16_t x, y, z, pad;
};
static_assert(sizeof(psx_svector) == 8, "effect vertex arrays use this stride");

struct psx_vector {
    int32_t x, y, z;
};

// The effects' working memory in place of the console's fast scratch memory.
extern uint8_t psx_scratch_area[4096];
uint8_t *psx_scratch(int32_t offset);

// ---- current matrix
psx_matrix *psx_get_matrix(void);
void psx_set_rot_matrix(const psx_matrix *m);
void psx_set_trans_matrix(const psx_matrix *m);
psx_matrix *psx_read_rot_matrix(psx_matrix *m);
psx_matrix *psx_identity_matrix(psx_matrix *m);
psx_matrix *psx_trans_matrix(psx_matrix *m, const psx_vector *v);
psx_matrix *psx_matrix_from_words(const psx_matrix *src, psx_matrix *dst);
psx_matrix *psx_transpose_matrix(const psx_matrix *src, psx_matrix *dst);
// 1: column vectors (p -> R.p + t); 0: row vectors.
void psx_set_matrix_layout(int layout);

// ---- conversions to and from float matrices
float_matrix *psx_matrix_to_float(const psx_matrix *m, float_matrix *f);
void psx_matrix_from_float(psx_matrix *m, const float_matrix *f);
float_matrix *psx_matrix_to_float_tcol(const psx_matrix *m, float_matrix *f);
void psx_matrix_from_float_tcol(psx_matrix *m, const float_matrix *f);
float_matrix *psx_matrix_to_float_transposed(const psx_matrix *m, float_matrix *f);
void psx_matrix_from_float_transposed(psx_matrix *m, const float_matrix *f);

float psx_short_to_float(int16_t v);
float psx_int_to_float(int32_t v);
// Truncation toward zero; NaN and values out of range give INT32_MIN.
int32_t psx_float_to_int(double v);
void psx_svector_to_float(const psx_svector *v, float_vector3 *out);
void psx_vector_to_float(const psx_vector *v, float_vector3 *out);
void psx_vector12_to_float(const psx_vector *v, float_vector3 *out);
void psx_vector12_from_float(psx_vector *v, const float_vector3 *f);
void psx_vector_from_float(psx_vector *v, const float_vector3 *f);

// ---- screen and projection settings
void psx_set_geom_offset(int32_t x, int32_t y);
void psx_get_geom_offset(int32_t *x, int32_t *y);
void psx_set_screen_height(double height);
void psx_set_geom_screen(int32_t h);
int32_t psx_get_geom_screen(void);
void psx_set_proj_center(int32_t x, int32_t y);
void psx_set_proj_center_update(int32_t x, int32_t y);
void psx_get_proj_center(int32_t *x, int32_t *y);
float psx_fov_from_distance(double height, double h);
double psx_distance_from_fov(double height, double fov);

// ---- colour registers and the last float projection
void psx_set_back_color(int r, int g, int b);
void psx_set_far_color(int r, int g, int b);
uint32_t psx_get_far_color(void);
float psx_get_last_z(void);
float psx_get_last_w(void);

// ---- matrix stack (the application record's psx_matrix_stack)
stack_record *psx_matrix_stack_create(void);
void psx_matrix_stack_free(stack_record *stack);
void psx_push_matrix(void);
void psx_pop_matrix(void);

// ---- products, rotations and scaling
psx_matrix *psx_comp_matrix(const psx_matrix *m0, const psx_matrix *m1, psx_matrix *m2);
psx_matrix *psx_mul_matrix(psx_matrix *m0, const psx_matrix *m1);
psx_matrix *psx_mul_matrix0(const psx_matrix *m0, const psx_matrix *m1, psx_matrix *m2);
psx_matrix *psx_mul_matrix2(const psx_matrix *m0, psx_matrix *m1);
psx_matrix *psx_mul_rot_matrix(psx_matrix *m);
psx_matrix *psx_mul_rot_matrix0(const psx_matrix *m0, psx_matrix *m1);
psx_matrix *psx_rot_matrix_x(int32_t angle, psx_matrix *m);
psx_matrix *psx_rot_matrix_y(int32_t angle, psx_matrix *m);
psx_matrix *psx_rot_matrix_z(int32_t angle, psx_matrix *m);
psx_matrix *psx_rot_matrix(const psx_svector *angles, psx_matrix *m);
psx_matrix *psx_rot_matrix_yxz(const psx_svector *angles, psx_matrix *m);
psx_matrix *psx_rot_matrix_zyx(const psx_svector *angles, psx_matrix *m);
psx_matrix *psx_scale_matrix(psx_matrix *m, const psx_vector *v);
psx_matrix *psx_scale_matrix_l(psx_matrix *m, const psx_vector *v);

// ---- trigonometry and roots
int32_t psx_rsin(int32_t angle);
int32_t psx_rcos(int32_t angle);
int32_t psx_rsin2(int32_t angle);
int32_t psx_rcos2(int32_t angle);
int32_t psx_ratan2(int32_t y, int32_t x);
int32_t psx_sqrt(int32_t a);
int32_t psx_sqrt12(int32_t a);

// ---- empty console services kept for their callers
void psx_stub_flag(int flag);
void psx_stub_a(void);
void psx_stub_b(void);
void psx_system_error(int code, int detail);
void *psx_stub_identity(void *p);
int psx_stub_zero(void);

// ---- rotate, translate and project
psx_vector *psx_apply_matrix(const psx_matrix *m, const psx_svector *v, psx_vector *out);
psx_vector *psx_apply_matrix_lv(const psx_matrix *m, const psx_vector *v, psx_vector *out);
psx_svector *psx_apply_matrix_sv(const psx_matrix *m, const psx_svector *v, psx_svector *out);
psx_vector *psx_apply_rot_matrix(const psx_svector *v, psx_vector *out);
void psx_rot_trans(const psx_svector *v, psx_vector *out, int32_t *flag);
void psx_rot_trans_sv(const psx_svector *v, psx_svector *out, int32_t *flag);
// screen receives x then y as 16-bit values.
int32_t psx_rot_trans_pers(const psx_svector *v, int16_t *screen, int32_t *p, int32_t *flag);
int32_t psx_rot_trans_pers_float(const psx_svector *v, int16_t *screen, int32_t *p, int32_t *flag);
int32_t psx_screen_to_world(int32_t sx, int32_t sy, int32_t otz, const psx_matrix *m, float *out,
                            psx_svector *world);
void psx_rot_trans_world(const psx_svector *v, psx_vector *out, int32_t *flag);
int32_t psx_vector_normal(const psx_vector *in, psx_vector *out);
int32_t psx_vector_normal_s(const psx_vector *in, psx_svector *out);
int32_t psx_vector_normal_ss(const psx_svector *in, psx_svector *out);
void psx_outer_product0(const psx_vector *a, const psx_vector *b, psx_vector *out);
void psx_outer_product12(const psx_vector *a, const psx_vector *b, psx_vector *out);
