// Float matrices and vectors (row-vector layout; "_t" operations in the transposed,
// column-vector layout; angles in degrees), matrix sets with their device matrix
// handles, the projection, the viewport and screen matrices, and point projection.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"

struct app_record;

float deg_to_rad(float degrees);
float rad_to_deg(float radians);

// Creation and resets.
float_matrix *mat_create(void);
int mat_free(float_matrix *m);
float_matrix *mat_identity(float_matrix *m);
void mat_identity33(float_matrix *m);
void mat_clear_row3(float_matrix *m);
void mat_clear_col3(float_matrix *m);
void mat_clear_translation(float_matrix *m);
void mat_scale_uniform(float s, float_matrix *out);
void mat_scale(const float_vector3 *v, float_matrix *out);
void mat_translation(const float_vector3 *v, float_matrix *out);
void mat_set_translation(const float_vector3 *v, float_matrix *m);
void mat_add_translation(const float_vector3 *v, float_matrix *m);
void mat_translation_t(const float_vector3 *v, float_matrix *out);
void mat_set_translation_t(const float_vector3 *v, float_matrix *m);
void mat_add_translation_t(const float_vector3 *v, float_matrix *m);

// Rotations from identity; the plain ones are counted in the frame statistics.
void mat_rotation_x(float degrees, float_matrix *out);
void mat_rotation_y(float degrees, float_matrix *out);
void mat_rotation_z(float degrees, float_matrix *out);
void mat_rotation_x_t(float degrees, float_matrix *out);
void mat_rotation_y_t(float degrees, float_matrix *out);
void mat_rotation_z_t(float degrees, float_matrix *out);

// Products; out must not be an input (the in-place forms copy first).
void mat_mul(const float_matrix *a, const float_matrix *b, float_matrix *out);
void mat_mul_in_place(const float_matrix *b, float_matrix *m);
void mat_mul_transposed(const float_matrix *a, const float_matrix *b, float_matrix *out);
void mat_mul33(const float_matrix *a, const float_matrix *b, float_matrix *out);
void mat_mul33_transposed(const float_matrix *a, const float_matrix *b, float_matrix *out);
void mat_mul43(const float_matrix *a, const float_matrix *b, float_matrix *out);
void mat_mul43_t(const float_matrix *a, const float_matrix *b, float_matrix *out);
void mat_mul_translation(const float_vector3 *v, const float_matrix *m, float_matrix *out);
void mat_translation_mul_t(const float_vector3 *v, const float_matrix *m, float_matrix *out);
// Axis 0, 1 or 2 (x, y, z).
void mat_rotate_axis_to(int axis, float degrees, const float_matrix *m, float_matrix *out);
void mat_rotate_axis(int axis, float degrees, float_matrix *m);
void mat_rotate_axis_t_to(int axis, float degrees, const float_matrix *m, float_matrix *out);
void mat_rotate_axis_t(int axis, float degrees, float_matrix *m);

// Transposes.
float_matrix *mat_transpose(const float_matrix *src, float_matrix *dst);
void mat_transpose_in_place(float_matrix *m);
void mat_transpose33(const float_matrix *src, float_matrix *dst);

// Point and vector transforms.
void vec_rotate(const float_matrix *m, const float_vector3 *v, float_vector3 *out);
void mat_transform4(const float_matrix *m, const float_vector3 *p, float_vector4 *out);
void mat_transform3(const float_matrix *m, const float_vector3 *p, float_vector3 *out);
void mat_transform_z(const float_matrix *m, const float_vector3 *p, float_vector3 *out);
void mat_apply4(const float_matrix *m, const float_vector4 *v, float_vector4 *out);
void mat_apply_t(const float_matrix *m, const float_vector3 *v, float_vector3 *out);
void mat_transform3_t(const float_matrix *m, const float_vector3 *p, float_vector3 *out);
void mat_transform4_t(const float_matrix *m, const float_vector3 *p, float_vector4 *out);
void mat_apply4_t(const float_matrix *m, const float_vector4 *v, float_vector4 *out);

// Perspective division; nothing is written (but w for vec_project_rhw) when w <= 0.
void vec_homogenize(float_vector4 *v);
void vec_project(const float_vector4 *v, float_vector4 *out);
void vec_project_w(const float_vector4 *v, float_vector4 *out);
void vec_project_rhw(const float_vector4 *v, screen_vertex *out);

// Inverse by cofactors; rows and columns of the minors count from 1.
int mat_invert(const float_matrix *src, float_matrix *out);
float mat_minor(int row, int column, const float_matrix *m);
float mat_cofactor(int row, int column, const float_matrix *m);
void mat_cofactor_row(int row, const float_matrix *m, float_matrix *out);
float vec4_dot(const float_vector4 *a, const float_vector4 *b);
void mat_scale_all(float k, float_matrix *m);
void mat_divide_all(float k, float_matrix *m);

// A drawable's world, view and projection matrices with their device handles. The
// first matrix given for a kind is adopted (it must come from mat_create); later ones
// are copied into it.
struct matrix_set {
    int32_t owns_arrays;
    int32_t count;
    uint8_t *flags;
    float_matrix *stored;
    float_matrix *world;
    float_matrix *view;
    float_matrix *projection;
    uint32_t world_handle;
    uint32_t view_handle;
    uint32_t projection_handle;
};

// Device matrix handles of the record's Direct3D device.
uint32_t d3d_matrix_create(app_record *app);
void d3d_matrix_delete(uint32_t handle, app_record *app);
void d3d_matrix_set(const float_matrix *m, uint32_t handle, app_record *app);
void d3d_matrix_get(float_matrix *out, uint32_t handle, app_record *app);

matrix_set *matrix_set_create(int32_t count);
matrix_set *matrix_set_create_empty(void);
void matrix_set_free(matrix_set *set);
// Kind 0 world, 1 view, 2 projection.
float_matrix *matrix_set_get(int kind, matrix_set *set);
void matrix_set_set_flag(int flag, int32_t index, matrix_set *set);
void matrix_set_store(int flag, int32_t index, const float_matrix *m, matrix_set *set);
void matrix_set_apply_stored(int kind, int32_t index, matrix_set *set, app_record *app);
void matrix_set_multiply(int kind, const float_matrix *m, matrix_set *set, app_record *app);
// Driver slot 18 of the Direct3D table.
void d3d_set_matrix(int kind, float_matrix *m, matrix_set *set, app_record *app);

// Projection: P x S from the field of view (degrees), planes and screen offsets.
void mat_projection(float aspect, float fov, float near_plane, float far_plane, float offset_x,
                    float offset_y, float width, float height, float_matrix *out);
void mat_projection_simple(float fov, float near_plane, float far_plane, float_matrix *out);

// World matrix and screen matrix.
void mat_set_world(const float_matrix *m, app_record *app);
void mat_mul_world(const float_matrix *m, app_record *app);
void gfx_set_view(float_matrix *m, app_record *app);
void gfx_set_projection(float fov, float near_plane, float far_plane, float offset_x,
                        float offset_y, float width, float height, app_record *app);
int gfx_update_screen_matrix(float_matrix *out);
void mat_viewport_matrix(float_matrix *out, app_record *app);
int mat_mul_screen(const float_matrix *m, float_matrix *out);
int mat_project_point(const float_matrix *m, const float_vector3 *point, float_vector4 *out4,
                      float_vector4 *out);
int mat_project_origin(const float_matrix *m, float_vector4 *out4, float_vector4 *out);
int mat_screen_matrix_cam(const float_matrix *m, float_matrix *out);
int mat_project_point_cam(const float_matrix *m, const float_vector3 *point, float_vector4 *out4,
                          float_vector4 *out);
int mat_clip_matrix_cam(const float_matrix *m, float_matrix *out);
int mat_project_world_point(const float_vector3 *point, float_vector4 *out4, float_vector4 *out);
int mat_project_world_point_cam(const float_vector3 *point, float_vector4 *out4,
                                float_vector4 *out);
