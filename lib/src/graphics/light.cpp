// Light records, vertex light records, lighting and fog passes, and the colour
// operations on the vertices of vertex groups.
#include "graphics/light.h"

#include <cmath>
#include <cstring>

#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_mesh.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "mem/mem.h"
#include "polygon/polygon.h"

// Folds three directional lights and an ambient colour into one matrix, so that lighting a vertex
// takes a single matrix-by-normal product, and edits the colour and specular words of locked
// device vertices. light_update builds `light` from the sources, light_transform or
// light_transform_direct turns it into `lighting`, and light_apply uses that on each vertex group.
// light_update does not touch `lighting`, so a transform call has to follow it before new sources
// show. The vertex operations work under a group_lock, some on the live colours and some from the
// base colours in the vertex_light records. Floats and bytes run blue, green, red, while matrix
// rows run red, green, blue, hence the recurring 2 - r.
static const char SRC[] = "lib/src/graphics/light";

static const float UNIT = 0.003921569f; // 1/255 as the colour conversions use it

// ---- rounding and bytes

// Nearest, ties to even (the default rounding mode).
static int32_t round_even(float v) {
    // lrintf follows the current rounding mode: by default 2.5 gives 2 and 3.5 gives 4.
    return int32_t(lrintf(v));
}

// The negated test sends NaN to 0 along with zero and negatives, so round_even sees only values
// between 0 and 255 and its result fits a byte.
static uint8_t round_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint8_t(round_even(v));
}

// Truncation, limited to a byte so that out-of-range floats cannot overflow the cast.
static uint8_t trunc_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    // The fraction is dropped: 127.9 gives 127, where round_byte would give 128.
    return uint8_t(v);
}

// Byte 0 is the word's low byte, blue, on a little-endian machine. The colour helpers depend on
// that order to agree with the shifts in color_unpack.
static uint8_t *bytes_of(uint32_t *word) {
    return reinterpret_cast<uint8_t *>(word);
}

// ---- colour conversions

void color_unpack(uint32_t argb, float *floats) {
    if (!floats) return;
    // Channel c sits at bit 8 * c, so 0xFF804020 unpacks to 32, 64, 128, 255.
    for (int c = 0; c < 4; c++)
        floats[c] = float((argb >> (8 * c)) & 0xFFu);
}

void color_unpack_opaque(uint32_t argb, float *floats) {
    color_unpack(argb, floats);
    // Has to follow color_unpack, which writes the word's own alpha here.
    if (floats) floats[3] = 255.0f;
}

void color_scale_unit(float *floats) {
    if (!floats) return;
    for (int c = 0; c < 4; c++)
        floats[c] *= UNIT;
}

void color_scale_unit_to(const float *source, float *dest) {
    if (!source || !dest) return;
    for (int c = 0; c < 4; c++)
        dest[c] = source[c] * UNIT;
}

// Expects 0.0-1.0 floats and truncates: 0.5 becomes 127.5 and is stored as 127. Values outside the
// range end at 0 or 255.
void color_pack(uint8_t *bytes, const float *unit) {
    if (!bytes || !unit) return;
    for (int c = 0; c < 4; c++)
        bytes[c] = trunc_byte(unit[c] * 255.0f);
}

void color_from_floats(uint8_t *bytes, const float *floats) {
    if (!bytes || !floats) return;
    for (int c = 0; c < 4; c++)
        bytes[c] = trunc_byte(floats[c]);
}

// Reads three floats only, so a blue, green, red array without alpha is enough; the alpha byte is
// set opaque.
void color_from_floats3(uint8_t *bytes, const float *floats) {
    if (!bytes || !floats) return;
    for (int c = 0; c < 3; c++)
        bytes[c] = trunc_byte(floats[c]);
    bytes[3] = 255;
}

// ---- light sources and records

light_source *light_source_alloc(void) {
    return static_cast<light_source *>(mem_calloc(1, sizeof(light_source), SRC, __LINE__));
}

void light_source_free(light_source *source) {
    if (source) mem_free(source, SRC, __LINE__);
}

light_source *light_source_create(uint32_t color, const float_vector3 *direction) {
    light_source *s = light_source_alloc();
    if (!s) return nullptr;
    s->kind = 0;
    s->color = color;
    if (direction) s->direction = *direction;
    // The unpacked 0-255 floats are scaled in place. light_update reads color_unit and not the
    // colour word, so a later change of `color` has no effect until these two calls are repeated.
    color_unpack(color, s->color_unit);
    color_scale_unit(s->color_unit);
    return s;
}

void light_update(light_record *light) {
    if (!light) return;
    mat_identity(&light->direction);
    mat_identity(&light->color);
    for (int j = 0; j < 3; j++) {
        const light_source *s = light->sources[j];
        if (!s) continue;
        light->direction.m[j][0] = s->direction.x;
        light->direction.m[j][1] = s->direction.y;
        light->direction.m[j][2] = s->direction.z;
        light->direction.m[j][3] = 0.0f;
        // Rows red, green, blue; the unit floats are blue, green, red.
        for (int r = 0; r < 3; r++)
            light->color.m[r][j] = s->color_unit[2 - r];
    }
    mat_identity(&light->light);
    // Entry (r, k) sums over the lights j colour r of light j times component k of its direction.
    // One light with red 0.5 along (0, 0, 1) gives a red row of (0, 0, 0.5). The lights are summed
    // before any clamping, so a light behind the surface subtracts from the others.
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++) {
            float sum = 0.0f;
            for (int j = 0; j < 3; j++)
                sum += light->color.m[r][j] * light->direction.m[j][k];
            light->light.m[r][k] = sum;
        }
}

// Ambient becomes the constant term that the lighting routines add after the normal's product. The
// floor routines also read it back from column 3, so it must stay unmixed with the directional
// part.
static void set_ambient_column(light_record *light) {
    for (int r = 0; r < 3; r++)
        light->lighting.m[r][3] = light->ambient_unit[2 - r];
    light->lighting.m[3][0] = light->lighting.m[3][1] = light->lighting.m[3][2] = 0.0f;
    light->lighting.m[3][3] = 1.0f;
}

// Positions and normals are row vectors here, so a world normal is n times m. Taking m->m[k][i]
// moves that rotation into the lighting matrix, and model normals can be used untransformed. Only
// the upper 3x3 is read: translation has no effect, but a uniform scale of 2 in m doubles the
// directional part.
void light_transform(const float_matrix *m, light_record *light) {
    if (!m || !light) return;
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++) {
            float sum = 0.0f;
            for (int i = 0; i < 3; i++)
                sum += light->light.m[r][i] * m->m[k][i];
            light->lighting.m[r][k] = sum;
        }
    set_ambient_column(light);
}

// Uses m without the transpose. For a pure rotation this equals light_transform with the inverse
// matrix.
void light_transform_direct(const float_matrix *m, light_record *light) {
    if (!m || !light) return;
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++) {
            float sum = 0.0f;
            for (int i = 0; i < 3; i++)
                sum += light->light.m[r][i] * m->m[i][k];
            light->lighting.m[r][k] = sum;
        }
    set_ambient_column(light);
}

light_record *light_record_create(light_source *s0, light_source *s1, light_source *s2,
                                  uint32_t ambient) {
    auto *l = static_cast<light_record *>(mem_calloc(1, sizeof(light_record), SRC, __LINE__));
    if (!l) return nullptr;
    // 9 is the lights pass (1) plus the ambient floor (8). Bit 1 is clear, so no fog is written
    // until a caller sets it, whatever the fog mode says.
    l->flags = 9;
    l->count = 3;
    l->sources[0] = s0;
    l->sources[1] = s1;
    l->sources[2] = s2;
    color_unpack(ambient, l->ambient);
    color_scale_unit_to(l->ambient, l->ambient_unit);
    l->ambient_color = ambient;
    // Must come before light_transform, which reads the `light` product built here. With the
    // identity matrix, `lighting` is then that product plus the ambient column.
    light_update(l);
    mat_identity(&l->matrix);
    // Lights as if unmoved until the first re-aim, rather than black.
    light_transform(&l->matrix, l);
    l->fog_color = 0xFF000000u;
    return l;
}

light_record *light_create3(const float_vector3 *d0, const float_vector3 *d1,
                            const float_vector3 *d2, uint32_t c0, uint32_t c1, uint32_t c2,
                            uint32_t ambient) {
    light_source *s0 = light_source_create(c0, d0);
    light_source *s1 = light_source_create(c1, d1);
    light_source *s2 = light_source_create(c2, d2);
    // All or nothing: if a source or the record fails, the sources that were made are released
    // below. light_record_create does not free them on failure, so there is no double release.
    light_record *l = s0 && s1 && s2 ? light_record_create(s0, s1, s2, ambient) : nullptr;
    if (!l) {
        light_source_free(s0);
        light_source_free(s1);
        light_source_free(s2);
        return nullptr;
    }
    fog_off(l);
    return l;
}

light_record *light_create_default(void) {
    // The three directions are close to unit length (squares of d0: 0.092 + 0.109 + 0.803 =
    // 1.004), so the strength of each light comes almost wholly from its colour.
    const float_vector3 d0 = {0.30322265625f, 0.330078125f, 0.896240234375f};
    const float_vector3 d1 = {0.09375f, 0.274658203125f, -0.958251953125f};
    const float_vector3 d2 = {-0.72119140625f, -0.357177734375f, -0.599853515625f};
    light_record *l =
        light_create3(&d0, &d1, &d2, 0xFFAB7071u, 0xFF6E393Bu, 0xFF4D4D4Du, 0xFF747372u);
    if (!l) return nullptr;
    // The record keeps no fog range of its own: the projection's planes bound the fog.
    app_record *app = app_get();
    // The planes are copied once, at creation, and later projection changes are not followed.
    // Without an app record both ends are 0, and fog_at_depth then gives the full fog colour to
    // every depth above 0.
    float start = app ? app->projection_params.near_plane : 0.0f;
    float end = app ? app->projection_params.far_plane : 0.0f;
    fog_set_table(start, end, nullptr, 0xFF808080u, l);
    return l;
}

// With free_sources set, the three slots must hold distinct sources that no other record uses,
// because each slot is freed on its own. Pass 0 when the sources are shared.
void light_free(int free_sources, light_record *light) {
    if (!light) return;
    if (free_sources)
        for (light_source *s : light->sources)
            light_source_free(s);
    mem_free(light, SRC, __LINE__);
}

void light_render_object(void *object, light_record *light) {
    // The render group is the sixth pointer-sized entry of the object, so its byte offset depends
    // on the pointer size: 20 with 32-bit pointers.
    if (!object) return;
    gfx_light_group(static_cast<render_group **>(object)[5], light);
}

void light_render_objects(light_object_list *list, light_record *light) {
    if (!list || !list->objects) return;
    for (int32_t i = 0; i < list->count; i++)
        light_render_object(list->objects[i], light);
}

// ---- vertex light records

vertex_light *light_vertex_normals(const polygon_group *range, const polygon_data *model) {
    if (!model) return nullptr;
    int32_t first_poly = range ? range->first_polygon : 0;
    int32_t poly_count = range ? range->polygon_count : model->polygon_count;
    int32_t first = range ? range->first_vertex : 0;
    int32_t count = range ? range->vertex_count : model->vertex_count;
    if (count <= 0 || first < 0) return nullptr;
    auto *records =
        static_cast<vertex_light *>(mem_calloc(size_t(count), sizeof(vertex_light), SRC, __LINE__));
    if (!records) return nullptr;
    if (!model->polygons || first_poly < 0 || poly_count < 0) return records;
    // The sum is taken in 64 bits so it cannot overflow. If the range starts past the last
    // polygon, the count turns negative and the loop below does not run.
    if (int64_t(first_poly) + poly_count > model->polygon_count)
        poly_count = model->polygon_count - first_poly;
    for (int32_t t = 0; t < poly_count; t++) {
        const polygon_record &p = model->polygons[first_poly + t];
        for (int k = 0; k < 3; k++) {
            int32_t v = p.vertex[k];
            if (v >= count) continue;
            vertex_light &r = records[v];
            if (model->normals) {
                if (r.normal) continue; // the first triangle's normal holds
                // A bad normal index leaves the record empty, so a later triangle sharing the
                // vertex can still fill it.
                if (p.normal[k] >= model->normal_count) continue;
                r.normal = &model->normals[p.normal[k]];
            }
            // Vertices beyond the colour array, or of a model without one, get a base colour of 0.
            int64_t c = int64_t(first) + v;
            uint32_t color =
                model->vertex_colors && c < model->vertex_color_count ? model->vertex_colors[c] : 0;
            r.base_color = color;
            color_unpack(color, r.base);
        }
    }
    return records;
}

// ---- fog settings

void fog_off(light_record *light) {
    if (!light) return;
    light->fog_mode = 0;
    light->fog_color = 0xFF000000u;
}

void fog_set_constant(uint32_t color, light_record *light) {
    if (!light) return;
    light->fog_mode = 1;
    light->fog_color = color;
}

// Used by mode 2 only, and it reaches the vertices once fog_update_fixed has turned it into the
// specular word; light_apply does that in each fog pass.
void fog_set_depth(float depth, light_record *light) {
    if (light) light->fog_depth = depth;
}

// Keeps the pointer, not a copy: the matrix must stay alive while mode 3 is in use, and changes to
// it show in the next fog pass.
void fog_set_matrix(float_matrix *m, light_record *light) {
    if (light) light->fog_matrix = m;
}

void fog_set_table(float start, float end, float_matrix *m, uint32_t color, light_record *light) {
    if (!light) return;
    // The table is a ramp from black to the fog colour with alpha kept at 255. For colour
    // 0x808080, entry 64 is 128 * 64 / 255 = 32.1, stored as 0xFF202020.
    for (int i = 0; i < 256; i++) {
        float d = float(i) / 255.0f;
        uint32_t entry = 0xFF000000u;
        for (int c = 0; c < 3; c++)
            entry |= uint32_t(trunc_byte(float((color >> (8 * c)) & 0xFFu) * d)) << (8 * c);
        light->fog_table[i] = entry;
    }
    light->fog_mode = 3;
    light->fog_color = color;
    light->fog_start = start;
    light->fog_end = end;
    light->fog_range = end - start;
    // An empty range never reaches the table: every depth is at or past one end.
    light->fog_inverse = light->fog_range != 0.0f ? 1.0f / light->fog_range : 0.0f;
    light->table_scale = light->fog_range != 0.0f ? 255.0f / light->fog_range : 0.0f;
    light->fog_matrix = m;
}

void fog_set_fixed(float depth, float start, float end, float_matrix *m, uint32_t color,
                   light_record *light) {
    if (!light) return;
    fog_set_table(start, end, m, color, light);
    // Set after fog_set_table, which leaves mode 3. The matrix is stored too, but mode 2 does not
    // read it.
    light->fog_mode = 2;
    light->fog_depth = depth;
}

uint32_t fog_at_depth(float d, const light_record *light) {
    // The negated test also catches NaN, before it could reach the integer conversion. Both ends
    // are settled before the table: with start 10 and end 110 the scale is 2.55, so depth 50 reads
    // entry 40 * 2.55 = 102, while depth 110 gets the fog colour itself.
    if (!(d > light->fog_start)) return 0xFF000000u;
    if (d >= light->fog_end) return light->fog_color;
    int32_t i = round_even((d - light->fog_start) * light->table_scale);
    if (i < 0) i = 0;
    if (i > 255) i = 255;
    return light->fog_table[i];
}

// Works out the one word that fog_depth_fixed then copies to every vertex. It must run again after
// the depth, range or table changes.
void fog_update_fixed(light_record *light) {
    if (light) light->fog_specular = fog_at_depth(light->fog_depth, light);
}

void fog_none(host_d3d_lvertex *vertex, const light_record *light) {
    vertex->specular = 0xFF000000u;
}

void fog_constant(host_d3d_lvertex *vertex, const light_record *light) {
    vertex->specular = light->fog_color;
}

void fog_depth_fixed(host_d3d_lvertex *vertex, const light_record *light) {
    vertex->specular = light->fog_specular;
}

void fog_depth_table(host_d3d_lvertex *vertex, const light_record *light) {
    const float_matrix *m = light->fog_matrix;
    float d = vertex->z;
    // Only the z of the transformed position is needed, so just the third column is multiplied;
    // there is no division by w. Without a matrix the vertex's own z is the depth.
    if (m)
        d = vertex->x * m->m[0][2] + vertex->y * m->m[1][2] + vertex->z * m->m[2][2] + m->m[3][2];
    vertex->specular = fog_at_depth(d, light);
}

void fog_keep(host_d3d_lvertex *vertex, const light_record *light) {}

using fog_proc = void (*)(host_d3d_lvertex *vertex, const light_record *light);
// Indexed by fog_mode, so the order is fixed. A new mode needs an entry here and a wider bound in
// fog_handler.
static const fog_proc fog_handlers[5] = {fog_none, fog_constant, fog_depth_fixed, fog_depth_table,
                                         fog_keep};

static fog_proc fog_handler(const light_record *light) {
    int32_t mode = light->fog_mode;
    // An unknown mode leaves the specular words alone.
    return mode >= 0 && mode < 5 ? fog_handlers[mode] : fog_keep;
}

// ---- per-vertex lighting

// Rows red, green, blue of I, and the bytes they land in (blue, green, red).
static void intensities(const float_matrix *m, const polygon_vector *n, float *out) {
    for (int r = 0; r < 3; r++)
        out[r] = m->m[r][0] * n->x + m->m[r][1] * n->y + m->m[r][2] * n->z + m->m[r][3];
}

static int byte_index(int row) {
    return 2 - row;
}

// Intensities above 1 may brighten the base until the byte saturates: 1.5 on a base of 100 gives
// 150, on 200 it gives 255. The alpha byte is not written.
void light_color_clamped(const float_matrix *m, const polygon_vector *normal, const float *base,
                         uint32_t base_color, uint8_t *dest) {
    float I[3];
    intensities(m, normal, I);
    for (int r = 0; r < 3; r++) {
        int c = byte_index(r);
        if (I[r] < 0.0f) {
            dest[c] = 0;
            continue;
        }
        float v = I[r] * base[c];
        dest[c] = v >= 255.0f ? 255 : round_byte(v);
    }
}

void light_color_tinted(uint32_t tint, const float *tint_unit, const float_matrix *m,
                        const polygon_vector *normal, const float *base, uint32_t base_color,
                        uint8_t *dest) {
    float I[3];
    intensities(m, normal, I);
    for (int r = 0; r < 3; r++) {
        int c = byte_index(r);
        if (I[r] < 0.0f) {
            dest[c] = 0;
            continue;
        }
        float v = I[r] * base[c];
        // The tint byte is the ceiling that replaces 255, which matches the scaled branch at full
        // strength. With a tint byte of 128, a lit value of 100 becomes 50 and a value of 300
        // becomes 128.
        dest[c] = v >= 255.0f ? uint8_t(tint >> (8 * c)) : round_byte(v * tint_unit[c]);
    }
}

void light_color_floor(const float_matrix *m, const polygon_vector *normal, const float *base,
                       uint32_t base_color, uint8_t *dest) {
    float I[3];
    intensities(m, normal, I);
    for (int r = 0; r < 3; r++) {
        int c = byte_index(r);
        float ambient = m->m[r][3];
        if (I[r] >= ambient) {
            float v = base[c] * I[r];
            dest[c] = v >= 255.0f ? 255 : round_byte(v);
        } else {
            dest[c] = round_byte(base[c] * ambient);
        }
    }
}

void light_color_floor_tinted(uint32_t tint, const float *tint_unit, const float_matrix *m,
                              const polygon_vector *normal, const float *base, uint32_t base_color,
                              uint8_t *dest) {
    float I[3];
    intensities(m, normal, I);
    for (int r = 0; r < 3; r++) {
        int c = byte_index(r);
        float ambient = m->m[r][3];
        // The floor is applied before the tint, so a surface facing away still shows ambient
        // light, scaled by the tint.
        float v = I[r] >= ambient ? base[c] * I[r] : base[c] * ambient;
        dest[c] = v >= 255.0f ? uint8_t(tint >> (8 * c)) : round_byte(v * tint_unit[c]);
    }
}

// The result is never brighter than the base: 1.5 on a base of 100 stays 100. Full light copies
// the byte from base_color, so that word and the base floats must describe the same colour.
void light_color_capped(const float_matrix *m, const polygon_vector *normal, const float *base,
                        uint32_t base_color, uint8_t *dest) {
    float I[3];
    intensities(m, normal, I);
    for (int r = 0; r < 3; r++) {
        int c = byte_index(r);
        if (I[r] < 0.0f)
            dest[c] = 0;
        else if (I[r] >= 1.0f)
            dest[c] = uint8_t(base_color >> (8 * c));
        else
            dest[c] = round_byte(I[r] * base[c]);
    }
}

// ---- locked vertex groups

namespace {
// One vertex group locked for the length of an operation.
struct group_lock {
    int index;
    render_group *group;
    app_record *app;
    vertex_lock *lock;
    host_d3d_lvertex *vertices;
    int32_t n; // never more than the device array holds

    // A refused group ends with null vertices and a count of 0, so callers can loop without
    // testing for failure. The render group itself must not be null: its model is read even when
    // the lock fails.
    group_lock(int i, render_group *g) : index(i), group(g), app(app_get()) {
        lock = render_group_lock_vertices(i, g, app);
        vertices = lock ? static_cast<host_d3d_lvertex *>(lock->vertices) : nullptr;
        // Unlit vertices hold normals where the colour words would be (execute buffers
        // have no vertex array to say so: their model's vertex mode does).
        const vertex_array *a = lock && g->arrays ? g->arrays[i] : nullptr;
        if (a && a->vertex_type == HOST_D3DVT_VERTEX) vertices = nullptr;
        if (!a && g->model && g->model->vertex_mode != 1 && g->model->vertex_mode != 2)
            vertices = nullptr;
        n = vertices ? lock->vertex_count : 0;
        // The smaller count wins: a lock reporting 100 vertices over an array of 80 gives 80.
        if (a && a->vertex_count < n) n = a->vertex_count;
        if (n < 0) n = 0;
    }
    ~group_lock() {
        // Tests the lock and not the vertices, because a group refused for its vertex type is
        // still locked and has to be released.
        if (lock) render_group_unlock_vertices(index, group, app);
    }
    int32_t count() const { return n; }
    // Null both for a refused group and for a lock without light records, so one test covers both
    // cases.
    vertex_light *colors() const { return vertices ? lock->colors : nullptr; }
    // A copy would unlock the same group a second time in its destructor.
    group_lock(const group_lock &) = delete;
    group_lock &operator=(const group_lock &) = delete;
};
} // namespace

static int64_t cycles_since(const cycle_count &start) {
    cycle_count now, delta;
    cycle_count_read(&now);
    cycle_count_sub(&now, &start, &delta);
    // The high half goes through uint32_t so that a negative value is neither sign-extended nor
    // shifted: high 1 and low 5 give 4294967301.
    return int64_t((uint64_t(uint32_t(delta.high)) << 32) | delta.low);
}

void light_apply(render_group *group, light_record *light) {
    if (!group || !light) return;
    uint32_t pass = light->flags & LIGHT_PASSES;
    if (pass == 0) return;
    bool tint = (light->flags & LIGHT_TINT) != 0;
    bool floor = (light->flags & LIGHT_FLOOR) != 0;
    // Done on every fog pass, so mode 2 picks up a depth or table changed since the last call.
    if (pass & 2) fog_update_fixed(light);
    fog_proc fog = fog_handler(light);
    for (int i = 0; i < group->group_count; i++) {
        group_lock g(i, group);
        vertex_light *src = g.colors();
        // Light records are needed even for a pass that only fogs; a group without them is left as
        // it is.
        if (!src) continue;
        cycle_count start;
        cycle_count_read(&start);
        float tint_unit[4];
        color_unpack(light->tint_color, tint_unit);
        color_scale_unit(tint_unit);
        const float_matrix *m = &light->lighting;
        for (int32_t j = 0; j < g.count(); j++) {
            host_d3d_lvertex &v = g.vertices[j];
            const vertex_light &s = src[j];
            // A vertex without a normal keeps its colour.
            if ((pass & 1) && s.normal) {
                uint8_t *dest = bytes_of(&v.color);
                // Both bits are tested together first, since either single test would also match
                // that case. The flags of a new record, 9, lead to light_color_floor.
                if (floor && tint)
                    light_color_floor_tinted(light->tint_color, tint_unit, m, s.normal, s.base,
                                             s.base_color, dest);
                else if (floor)
                    light_color_floor(m, s.normal, s.base, s.base_color, dest);
                else if (tint)
                    light_color_tinted(light->tint_color, tint_unit, m, s.normal, s.base,
                                       s.base_color, dest);
                else
                    light_color_clamped(m, s.normal, s.base, s.base_color, dest);
            }
            if (pass & 2) fog(&v, light);
        }
        // Counted per vertex group, not per call: three groups with light records add 3 passes.
        // The clock starts after the lock is taken and is read before it is released, so neither
        // is in the cycles.
        frame_stats *stats = g.app ? g.app->stats : nullptr;
        if (stats) {
            stats->light_passes++;
            stats->light_cycles += cycles_since(start);
        }
    }
}

// ---- colour helpers

void color_fade(float x, const float *base, uint8_t *bytes) {
    for (int c = 0; c < 3; c++)
        bytes[c] = round_byte(x * base[c]);
}

// The weights are independent and need not add up to 1. With a and b both 0.5, base 100 and target
// 200 give 150; sums past 255 are held there.
void color_blend(float a, float b, const float *target, const float *base, uint8_t *bytes) {
    for (int c = 0; c < 3; c++)
        bytes[c] = round_byte(a * base[c] + b * target[c]);
}

// Only red moves toward the target; blue and green are just scaled by a.
void color_blend_red(float a, float b, const float *target, const float *base, uint8_t *bytes) {
    bytes[0] = round_byte(a * base[0]);
    bytes[1] = round_byte(a * base[1]);
    bytes[2] = round_byte(a * base[2] + b * target[2]);
}

void color_add_clamped(const float *add, uint8_t *bytes) {
    for (int c = 0; c < 3; c++) {
        // The sum is made in the 0.0-1.0 range: byte 100 plus 0.2 gives 151. A negative addend
        // darkens, down to 0.
        float v = float(bytes[c]) * UNIT + add[c];
        if (v < 0.0f) v = 0.0f;
        if (v > 1.0f) v = 1.0f;
        bytes[c] = round_byte(v * 255.0f);
    }
}

void color_mul_unit(const float *unit, uint8_t *bytes) {
    for (int c = 0; c < 3; c++)
        bytes[c] = round_byte(unit[c] * (float(bytes[c]) * UNIT) * 255.0f);
}

// ---- colour operations on one vertex group

void vertex_group_set_color(uint32_t color, int i, render_group *group) {
    group_lock g(i, group);
    for (int32_t j = 0; j < g.count(); j++)
        g.vertices[j].color = color;
}

void vertex_group_set_alpha(uint8_t alpha, int i, render_group *group) {
    group_lock g(i, group);
    for (int32_t j = 0; j < g.count(); j++)
        g.vertices[j].color = (g.vertices[j].color & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
}

void vertex_group_brightness(int32_t k, int i, render_group *group) {
    group_lock g(i, group);
    vertex_light *src = g.colors();
    if (!src) return;
    for (int32_t j = 0; j < g.count(); j++) {
        uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; c++) {
            // k is meant for 0-255, where 255 keeps the colour and 128 turns 200 into 100. The
            // result is masked, not clamped: k 510 would turn 200 into 400, stored as 144.
            int32_t v = k * int32_t((src[j].base_color >> (8 * c)) & 0xFFu) / 255;
            out |= uint32_t(v & 0xFF) << (8 * c);
        }
        g.vertices[j].color = out;
    }
}

void vertex_group_apply(vertex_color_proc routine, int i, render_group *group) {
    if (!routine) return;
    group_lock g(i, group);
    for (int32_t j = 0; j < g.count(); j++)
        routine(&g.vertices[j], &g.vertices[j].color);
}

// The routine also receives the saved base colour word, so groups without light records are
// skipped, unlike in vertex_group_apply.
void vertex_group_apply_saved(vertex_saved_proc routine, int i, render_group *group) {
    if (!routine) return;
    group_lock g(i, group);
    vertex_light *src = g.colors();
    if (!src) return;
    for (int32_t j = 0; j < g.count(); j++)
        routine(&src[j].base_color, &g.vertices[j], &g.vertices[j].color);
}

void vertex_group_restore_colors(int i, render_group *group) {
    group_lock g(i, group);
    vertex_light *src = g.colors();
    if (!src) return;
    for (int32_t j = 0; j < g.count(); j++)
        g.vertices[j].color = src[j].base_color;
}

// Makes the present colours the new base, so lighting already written to the vertices is baked in
// and the next pass multiplies on top of it. Word and floats are stored together because some
// operations read one and some the other.
void vertex_group_save_colors(int i, render_group *group) {
    group_lock g(i, group);
    vertex_light *src = g.colors();
    if (!src) return;
    for (int32_t j = 0; j < g.count(); j++) {
        src[j].base_color = g.vertices[j].color;
        color_unpack(src[j].base_color, src[j].base);
    }
}

// Starts from the saved base and not the live colour, so repeated fades do not build up: 0.5 twice
// is still half of the base.
static void fade_vertices(float x, group_lock &g) {
    vertex_light *src = g.colors();
    if (!src) return;
    for (int32_t j = 0; j < g.count(); j++)
        color_fade(x, src[j].base, bytes_of(&g.vertices[j].color));
}

static void blend_vertices(float a, float b, const float *target, group_lock &g) {
    vertex_light *src = g.colors();
    if (!src || !target) return;
    for (int32_t j = 0; j < g.count(); j++)
        color_blend(a, b, target, src[j].base, bytes_of(&g.vertices[j].color));
}

void vertex_group_fade(float x, int i, render_group *group) {
    group_lock g(i, group);
    fade_vertices(x, g);
}

void vertex_group_blend(float a, float b, const float *target, int i, render_group *group) {
    group_lock g(i, group);
    blend_vertices(a, b, target, g);
}

// The texture's palette when the locked group has one.
static tex_palette *group_palette(const group_lock &g) {
    // Non-null vertices imply a lock, which is why they are tested before the lock is read.
    return g.vertices && g.lock->tex ? g.lock->tex->palette : nullptr;
}

// Writes the page's source colours to the device palette and shows the page.
static void show_page(int page, texture *tex) {
    tex_palette *p = tex->palette;
    int32_t first = page * p->entries_per_page;
    int32_t count = p->entries_per_page;
    // The last page may be short: with 100 entries and 64 per page, page 1 starts at 64 and writes
    // 36.
    if (first + count > p->entries) count = p->entries - first;
    gfx_palette_write(first, count, p->source, first, p);
    gfx_palette_select(page, tex);
}

void vertex_group_fade_palette(float x, int page, int i, render_group *group) {
    group_lock g(i, group);
    tex_palette *p = group_palette(g);
    // A group that could not be locked also lands here, and fade_vertices then does nothing.
    if (!p) {
        fade_vertices(x, g);
        return;
    }
    if (page < 0 || page >= p->pages) return;
    palette_page_fade(x, page, p);
    show_page(page, g.lock->tex);
}

void vertex_group_blend_palette(float a, float b, const float *target, int page, int i,
                                render_group *group) {
    group_lock g(i, group);
    tex_palette *p = group_palette(g);
    if (!p) {
        blend_vertices(a, b, target, g);
        return;
    }
    if (page < 0 || page >= p->pages || !target) return;
    // The page is changed before show_page, which uploads it and selects it on the texture.
    palette_page_blend(a, b, target, page, p);
    show_page(page, g.lock->tex);
}

void vertex_group_gray_from_blue(uint32_t mask, int i, render_group *group) {
    group_lock g(i, group);
    vertex_light *src = g.colors();
    if (!src) return;
    for (int32_t j = 0; j < g.count(); j++) {
        // Bits 8-15 of the mask choose which blue bits are kept. With mask 0xF000, blue 0x5A gives
        // 0x50, so 0xFF12345A becomes 0xFF50505A; blue keeps its full value. Only the records
        // change, so the result appears after a lighting pass or vertex_group_restore_colors.
        uint32_t b = src[j].base_color & 0xFFu & (mask >> 8);
        src[j].base_color = (src[j].base_color & 0xFF0000FFu) | (b << 8) | (b << 16);
        src[j].base[1] = src[j].base[2] = float(b);
    }
}

void vertex_group_touch(int i, render_group *group) {
    // The lock and its release are the whole effect; no vertex is written here.
    group_lock g(i, group);
}

// ---- whole render groups

template <class F> static void each_group(render_group *group, F f) {
    // This test protects the operations below, since group_lock reads the group without checking
    // it.
    if (!group) return;
    for (int i = 0; i < group->group_count; i++)
        f(i);
}

void render_group_set_color(uint32_t color, render_group *group) {
    each_group(group, [&](int i) { vertex_group_set_color(color, i, group); });
}

void render_group_set_alpha(uint8_t alpha, render_group *group) {
    each_group(group, [&](int i) { vertex_group_set_alpha(alpha, i, group); });
}

void render_group_fade(float x, render_group *group) {
    each_group(group, [&](int i) { vertex_group_fade(x, i, group); });
}

void render_group_blend(float a, float b, const float *target, render_group *group) {
    each_group(group, [&](int i) { vertex_group_blend(a, b, target, i, group); });
}

void render_group_restore_colors(render_group *group) {
    each_group(group, [&](int i) { vertex_group_restore_colors(i, group); });
}

void render_group_save_colors(render_group *group) {
    each_group(group, [&](int i) { vertex_group_save_colors(i, group); });
}

void render_group_touch(render_group *group) {
    each_group(group, [&](int i) { vertex_group_touch(i, group); });
}

void render_group_gray_from_blue(uint32_t mask, render_group *group) {
    if (group) vertex_group_gray_from_blue(mask, 0, group);
}

// Works on the live colours: it needs no light records, but repeated calls compound. The colour's
// alpha is ignored and the vertices keep theirs.
void render_group_mul_color(uint32_t color, render_group *group) {
    float unit[4];
    color_unpack(color, unit);
    color_scale_unit(unit);
    each_group(group, [&](int i) {
        group_lock g(i, group);
        for (int32_t j = 0; j < g.count(); j++)
            color_mul_unit(unit, bytes_of(&g.vertices[j].color));
    });
}

// Also cumulative on the live colours, until a channel reaches 0 or 255; after such a clamp,
// adding the opposite amount does not bring the old colour back.
void render_group_add_color(const float *add, render_group *group) {
    if (!add) return;
    each_group(group, [&](int i) {
        group_lock g(i, group);
        for (int32_t j = 0; j < g.count(); j++)
            color_add_clamped(add, bytes_of(&g.vertices[j].color));
    });
}
