// Lights and vertex lighting: light records (three directional lights and an ambient
// colour folded into one lighting matrix, with fog settings and a fog table), the
// per-vertex light records of a model, the lighting and fog passes of driver slot 23,
// the colour operations on the vertices of vertex groups, and the colour conversions
// between ARGB words and floats.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"
#include "graphics/vertex_op.h"
#include "host/host_display.h"

struct polygon_data;
struct polygon_group;
struct polygon_vector;
struct render_group;

struct light_source {
    int32_t kind; // 0
    uint32_t color;
    float_vector3 direction;
    float color_unit[4]; // blue, green, red, alpha, 0.0-1.0
};

struct light_record {
    uint32_t flags; // bits 0-1 passes (1 lights, 2 fog, 3 both), bit 2 tint, bit 3 floor
    int32_t count;  // 3
    light_source *sources[3];
    float ambient[4];      // blue, green, red, alpha, 0.0-255.0
    float ambient_unit[4]; // the same 0.0-1.0
    uint32_t ambient_color;
    float_matrix direction; // rows 0-2: the lights' directions
    float_matrix color;     // column j of rows 0-2: light j's red, green, blue
    float_matrix light;     // colour x direction
    float_matrix lighting;  // light re-aimed by a model matrix, ambient in column 3
    int32_t spare0;
    float_matrix matrix; // identity at creation
    int32_t fog_mode;    // 0 none, 1 constant, 2 fixed depth, 3 depth per vertex, 4 keep
    uint32_t fog_color;
    float fog_depth;
    uint32_t fog_specular; // of mode 2
    float fog_start;
    float fog_end;
    float fog_range;
    float fog_inverse;
    float_matrix *fog_matrix; // positions to fog depth (its z)
    float table_scale;        // 255 / range
    uint32_t fog_table[256];
    int32_t spare1;
    uint32_t tint_color;
};

enum : uint32_t {
    LIGHT_PASSES = 3,
    LIGHT_TINT = 4,
    LIGHT_FLOOR = 8,
};

// One per vertex of a model group: the vertex's normal (null without one) and its base
// colour as floats and as a word.
struct vertex_light {
    polygon_vector *normal;
    float base[4]; // blue, green, red, alpha, 0.0-255.0
    uint32_t base_color;
};

// Light sources and records; null on failure.
light_source *light_source_alloc(void);
void light_source_free(light_source *source);
light_source *light_source_create(uint32_t color, const float_vector3 *direction);
light_record *light_record_create(light_source *s0, light_source *s1, light_source *s2,
                                  uint32_t ambient);
light_record *light_create3(const float_vector3 *d0, const float_vector3 *d1,
                            const float_vector3 *d2, uint32_t c0, uint32_t c1, uint32_t c2,
                            uint32_t ambient);
light_record *light_create_default(void);
void light_free(int free_sources, light_record *light);
// Rebuilds the direction, colour and light matrices from the sources.
void light_update(light_record *light);
// Lighting matrix := light matrix times the transpose of m's rotation (for a model's own
// normals under its world matrix), or the plain product; then the ambient column.
void light_transform(const float_matrix *m, light_record *light);
void light_transform_direct(const float_matrix *m, light_record *light);

// Slot 23 on the render group held in an object's sixth word, or of each of a list.
struct light_object_list {
    int32_t count;
    void **objects;
};
void light_render_object(void *object, light_record *light);
void light_render_objects(light_object_list *list, light_record *light);

// The light records of a model group (the whole model without a range); null without a
// model or memory. Allocated tracked: the vertex locks free them.
vertex_light *light_vertex_normals(const polygon_group *range, const polygon_data *model);

// Fog settings.
void fog_off(light_record *light);
void fog_set_constant(uint32_t color, light_record *light);
void fog_set_depth(float depth, light_record *light);
void fog_set_matrix(float_matrix *m, light_record *light);
void fog_set_table(float start, float end, float_matrix *m, uint32_t color, light_record *light);
void fog_set_fixed(float depth, float start, float end, float_matrix *m, uint32_t color,
                   light_record *light);

// Colour conversions; floats are blue, green, red, alpha.
void color_unpack(uint32_t argb, float *floats);
void color_unpack_opaque(uint32_t argb, float *floats);
void color_scale_unit(float *floats);
void color_scale_unit_to(const float *source, float *dest);
void color_pack(uint8_t *bytes, const float *unit);
void color_from_floats(uint8_t *bytes, const float *floats);
void color_from_floats3(uint8_t *bytes, const float *floats);

// Driver slot 23: lights and fogs every vertex group with light records by the record's
// flags.
void light_apply(render_group *group, light_record *light);

// Per-vertex lighting: I = lighting matrix x normal; writes blue, green, red of dest.
void light_color_clamped(const float_matrix *m, const polygon_vector *normal, const float *base,
                         uint32_t base_color, uint8_t *dest);
void light_color_tinted(uint32_t tint, const float *tint_unit, const float_matrix *m,
                        const polygon_vector *normal, const float *base, uint32_t base_color,
                        uint8_t *dest);
void light_color_floor(const float_matrix *m, const polygon_vector *normal, const float *base,
                       uint32_t base_color, uint8_t *dest);
void light_color_floor_tinted(uint32_t tint, const float *tint_unit, const float_matrix *m,
                              const polygon_vector *normal, const float *base, uint32_t base_color,
                              uint8_t *dest);
void light_color_capped(const float_matrix *m, const polygon_vector *normal, const float *base,
                        uint32_t base_color, uint8_t *dest);

// Fog routines by fog mode 0-4, writing the vertex's specular word.
void fog_none(host_d3d_lvertex *vertex, const light_record *light);
void fog_constant(host_d3d_lvertex *vertex, const light_record *light);
void fog_depth_fixed(host_d3d_lvertex *vertex, const light_record *light);
void fog_depth_table(host_d3d_lvertex *vertex, const light_record *light);
void fog_keep(host_d3d_lvertex *vertex, const light_record *light);
void fog_update_fixed(light_record *light);
// The fog specular word for depth d.
uint32_t fog_at_depth(float d, const light_record *light);

// Colour operations on vertex group i; a group that cannot be locked is skipped. Targets
// are three floats 0.0-255.0, blue, green, red.
void vertex_group_set_color(uint32_t color, int i, render_group *group);
void vertex_group_set_alpha(uint8_t alpha, int i, render_group *group);
void vertex_group_brightness(int32_t k, int i, render_group *group);
void vertex_group_apply(vertex_color_proc routine, int i, render_group *group);
void vertex_group_apply_saved(vertex_saved_proc routine, int i, render_group *group);
void vertex_group_restore_colors(int i, render_group *group);
void vertex_group_save_colors(int i, render_group *group);
void vertex_group_fade(float x, int i, render_group *group);
void vertex_group_blend(float a, float b, const float *target, int i, render_group *group);
// With a palettised texture these change the palette page instead of the vertices.
void vertex_group_fade_palette(float x, int page, int i, render_group *group);
void vertex_group_blend_palette(float a, float b, const float *target, int page, int i,
                                render_group *group);
void vertex_group_gray_from_blue(uint32_t mask, int i, render_group *group);
void vertex_group_touch(int i, render_group *group);

// The same over every vertex group (gray_from_blue: group 0 only).
void render_group_set_color(uint32_t color, render_group *group);
void render_group_set_alpha(uint8_t alpha, render_group *group);
void render_group_fade(float x, render_group *group);
void render_group_blend(float a, float b, const float *target, render_group *group);
void render_group_restore_colors(render_group *group);
void render_group_save_colors(render_group *group);
void render_group_touch(render_group *group);
void render_group_gray_from_blue(uint32_t mask, render_group *group);
void render_group_mul_color(uint32_t color, render_group *group);
// add: three floats 0.0-1.0, blue, green, red.
void render_group_add_color(const float *add, render_group *group);

// Colour helpers on the blue, green, red bytes.
void color_fade(float x, const float *base, uint8_t *bytes);
void color_blend(float a, float b, const float *target, const float *base, uint8_t *bytes);
void color_blend_red(float a, float b, const float *target, const float *base, uint8_t *bytes);
void color_add_clamped(const float *add, uint8_t *bytes);
void color_mul_unit(const float *unit, uint8_t *bytes);
