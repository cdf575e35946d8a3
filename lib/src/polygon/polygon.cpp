// Polygon models: build lists, finishing, vertex merging and flat colours, and the
// polygon file (a 128-byte header, then the arrays), read with every count and index
// checked against the data.
#include "polygon/polygon.h"

#include <cmath>
#include <cstring>

#include "dbg/dbg.h"
#include "edge/edge.h"
#include "file/file.h"
#include "graphics/dx_rend.h"
#include "list/list.h"
#include "mem/mem.h"

static const char SRC[] = "lib/src/polygon/polygon";

namespace {

void put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t get32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

uint16_t get16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}

void putf(uint8_t *p, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    put32(p, v);
}

float getf(const uint8_t *p) {
    uint32_t v = get32(p);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

void free_block(void *block) {
    if (block) mem_free(block, SRC, __LINE__);
}

// Element sizes of the arrays in file order.
enum : int32_t {
    SIZE_VECTOR = 12,
    SIZE_UV = 8,
    SIZE_COLOR = 4,
    SIZE_EDGE = 4,
    SIZE_POLYGON = 24,
    SIZE_SPARE24 = 24,
    SIZE_SPARE3 = 3,
    SIZE_GROUP = 56,
    SIZE_BOX = 28,
    SIZE_INDEX = 4,
};

uint32_t color_at(const polygon_data *p, int32_t i) {
    return p->vertex_colors && i >= 0 && i < p->vertex_color_count ? p->vertex_colors[i] : 0;
}

} // namespace

// ---- creation and freeing

polygon_data *polygon_create(int with_lists, int32_t value) {
    auto *p = static_cast<polygon_data *>(mem_calloc(1, sizeof(polygon_data), SRC, __LINE__));
    if (!p) return nullptr;
    p->version = 1;
    p->created = 1;
    p->vertex_mode = value;
    p->source_index_flag = 1;
    if (with_lists && !polygon_create_build_lists(p)) {
        mem_free(p, SRC, __LINE__);
        return nullptr;
    }
    return p;
}

int polygon_create_build_lists(polygon_data *polygon) {
    if (!polygon) return 0;
    auto *b = static_cast<polygon_build_lists *>(
        mem_calloc(1, sizeof(polygon_build_lists), SRC, __LINE__));
    if (!b) return 0;
    list_record **lists[9] = {&b->vertices,      &b->normals,       &b->vectors,
                              &b->uvs,           &b->vertex_colors, &b->polygons,
                              &b->render_states, &b->groups,        &b->source_indices};
    bool ok = true;
    for (int i = 0; i < 9; i++) {
        bool values = lists[i] == &b->vertex_colors || lists[i] == &b->source_indices;
        *lists[i] = list_create(values ? nullptr : list_free_item);
        ok = ok && *lists[i];
    }
    polygon->build_lists = b;
    if (!ok) {
        polygon_free_build_lists(polygon);
        return 0;
    }
    return 1;
}

void polygon_free_build_lists(polygon_data *polygon) {
    if (!polygon || !polygon->build_lists) return;
    polygon_build_lists *b = polygon->build_lists;
    list_record *lists[9] = {b->vertices,      b->normals,       b->vectors,
                             b->uvs,           b->vertex_colors, b->polygons,
                             b->render_states, b->groups,        b->source_indices};
    for (list_record *l : lists)
        if (l) list_destroy(l);
    mem_free(b, SRC, __LINE__);
    polygon->build_lists = nullptr;
}

void polygon_free_arrays(int free_record, polygon_data *polygon) {
    if (!polygon) return;
    void **arrays[14] = {
        (void **)&polygon->vertices,      (void **)&polygon->normals,
        (void **)&polygon->vectors,       (void **)&polygon->uvs,
        (void **)&polygon->vertex_colors, (void **)&polygon->polygon_colors,
        (void **)&polygon->edges,         (void **)&polygon->polygons,
        (void **)&polygon->spare24,       (void **)&polygon->spare3,
        (void **)&polygon->render_states, (void **)&polygon->groups,
        (void **)&polygon->boxes,         (void **)&polygon->source_indices,
    };
    for (void **a : arrays) {
        free_block(*a);
        *a = nullptr;
    }
    if (!free_record) return;
    polygon_free_build_lists(polygon);
    mem_free(polygon, SRC, __LINE__);
}

void polygon_free(polygon_data *polygon) {
    polygon_free_arrays(1, polygon);
}

void *polygon_copy_block(int32_t size, const void *source, const char *file, int32_t line) {
    if (size <= 0 || !source) return nullptr;
    void *block = mem_malloc(size, file, line);
    if (block) memcpy(block, source, size_t(size));
    return block;
}

// ---- building

static void append_copy(int32_t size, const void *item, list_record *list) {
    if (!item || !list) return;
    void *copy = polygon_copy_block(size, item, SRC, __LINE__);
    if (copy) list_append(copy, list);
}

static void append_value(uint32_t value, list_record *list) {
    if (list) list_append(reinterpret_cast<void *>(uintptr_t(value)), list);
}

void polygon_add_vertex(int32_t source_index, const uint32_t *color, const polygon_uv *uv,
                        const polygon_vector *normal, const polygon_vector *position,
                        polygon_data *polygon) {
    if (!polygon || !polygon->build_lists) return;
    polygon_build_lists *b = polygon->build_lists;
    if (color) append_value(*color, b->vertex_colors);
    append_copy(sizeof(polygon_uv), uv, b->uvs);
    append_copy(sizeof(polygon_vector), normal, b->normals);
    append_copy(sizeof(polygon_vector), position, b->vertices);
    if (polygon->source_index_flag) append_value(uint32_t(source_index), b->source_indices);
}

void polygon_add_polygon(const polygon_record *record, polygon_data *polygon) {
    if (polygon && polygon->build_lists)
        append_copy(sizeof(polygon_record), record, polygon->build_lists->polygons);
}

void polygon_add_normal(const polygon_vector *normal, polygon_data *polygon) {
    if (polygon && polygon->build_lists)
        append_copy(sizeof(polygon_vector), normal, polygon->build_lists->normals);
}

void polygon_add_render_state(const render_state *state, polygon_data *polygon) {
    if (polygon && polygon->build_lists)
        append_copy(sizeof(render_state), state, polygon->build_lists->render_states);
}

void polygon_add_group(const polygon_group *group, polygon_data *polygon) {
    if (polygon && polygon->build_lists)
        append_copy(sizeof(polygon_group), group, polygon->build_lists->groups);
}

void polygon_add_vector(const polygon_vector *vector, const polygon_record *record,
                        polygon_data *polygon) {
    if (!polygon || !polygon->build_lists) return;
    append_copy(sizeof(polygon_vector), vector, polygon->build_lists->vectors);
    append_copy(sizeof(polygon_record), record, polygon->build_lists->polygons);
}

// The list as a new array; a count whose array could not be made becomes 0.
template <typename T>
static bool take_list(int copy_items, int32_t item_size, list_record *list, int32_t *count,
                      T **array) {
    *count = list_count(list);
    *array = *count > 0 ? static_cast<T *>(list_to_array(copy_items, item_size, list)) : nullptr;
    if (*count > 0 && !*array) {
        *count = 0;
        return false;
    }
    return true;
}

int polygon_finish(polygon_data *polygon) {
    if (!polygon || !polygon->build_lists) return 0;
    polygon_free_arrays(0, polygon);
    polygon_build_lists *b = polygon->build_lists;
    bool ok = true;
    ok &= take_list(1, SIZE_VECTOR, b->vertices, &polygon->vertex_count, &polygon->vertices);
    ok &= take_list(1, SIZE_VECTOR, b->normals, &polygon->normal_count, &polygon->normals);
    ok &= take_list(1, SIZE_VECTOR, b->vectors, &polygon->vector_count, &polygon->vectors);
    ok &= take_list(1, SIZE_UV, b->uvs, &polygon->uv_count, &polygon->uvs);
    ok &= take_list(0, SIZE_COLOR, b->vertex_colors, &polygon->vertex_color_count,
                    &polygon->vertex_colors);
    ok &= take_list(1, SIZE_POLYGON, b->polygons, &polygon->polygon_count, &polygon->polygons);
    ok &= take_list(1, int32_t(sizeof(render_state)), b->render_states,
                    &polygon->render_state_count, &polygon->render_states);
    ok &= take_list(1, SIZE_GROUP, b->groups, &polygon->group_count, &polygon->groups);
    polygon->edge_count = 0;
    polygon->spare24_count = 0;
    polygon->spare3_count = 0;
    polygon->box_count = 0;
    if (polygon->source_index_flag) {
        int32_t count = 0;
        ok &= take_list(0, SIZE_INDEX, b->source_indices, &count, &polygon->source_indices);
    }
    return ok ? 1 : 0;
}

// ---- flat colours, merging, scaling

void polygon_flat_colors(polygon_data *polygon) {
    if (!polygon) return;
    free_block(polygon->polygon_colors);
    polygon->polygon_colors = nullptr;
    if (polygon->polygon_count <= 0) return;
    polygon->polygon_colors =
        static_cast<uint32_t *>(mem_calloc(polygon->polygon_count, SIZE_COLOR, SRC, __LINE__));
    if (!polygon->polygon_colors || !polygon->groups || !polygon->polygons) return;
    for (int32_t g = 0; g < polygon->group_count; g++) {
        const polygon_group &group = polygon->groups[g];
        for (int32_t n = 0; n < group.polygon_count; n++) {
            int32_t index = group.first_polygon + n;
            if (index < 0 || index >= polygon->polygon_count) break;
            const polygon_record &record = polygon->polygons[index];
            float sum[4] = {0, 0, 0, 0};
            for (uint16_t v : record.vertex) {
                uint32_t c = color_at(polygon, group.first_vertex + v);
                for (int k = 0; k < 4; k++)
                    sum[k] += float((c >> (8 * k)) & 0xFF);
            }
            uint32_t packed = 0;
            for (int k = 0; k < 4; k++) {
                long byte = lrintf(sum[k] * 0.33333334f);
                if (byte > 255) byte = 255;
                packed |= uint32_t(byte) << (8 * k);
            }
            polygon->polygon_colors[index] = packed;
        }
    }
}

int polygon_vertex_equal(const polygon_vector *a, const polygon_vector *b, uint32_t color_a,
                         uint32_t color_b) {
    return a->x == b->x && a->y == b->y && a->z == b->z && color_a == color_b;
}

int polygon_uv_equal(const polygon_uv *a, const polygon_uv *b) {
    return a->u == b->u && a->v == b->v;
}

// A group whose vertices (and coordinates) lie inside the model's arrays.
static bool group_in_range(const polygon_group &g, const polygon_data *p) {
    if (g.first_vertex < 0 || g.vertex_count < 0 ||
        int64_t(g.first_vertex) + g.vertex_count > p->vertex_count)
        return false;
    if (g.first_polygon < 0 || g.polygon_count < 0 ||
        int64_t(g.first_polygon) + g.polygon_count > p->polygon_count)
        return false;
    if (g.textured && g.vertex_count > 0 &&
        (!p->uvs || g.first_uv < 0 || int64_t(g.first_uv) + g.vertex_count > p->uv_count))
        return false;
    return true;
}

void polygon_merge_vertices(polygon_data *polygon) {
    if (!polygon || !polygon->vertices || !polygon->groups || polygon->vertex_count <= 0) return;
    const int32_t vertex_count = polygon->vertex_count;
    const int32_t uv_count = polygon->uv_count > 0 && polygon->uvs ? polygon->uv_count : 0;
    // Removed flags, then the number removed before each index.
    auto *vertex_gone = static_cast<int32_t *>(mem_calloc(vertex_count + 1, 4, SRC, __LINE__));
    auto *uv_gone = static_cast<int32_t *>(mem_calloc(uv_count + 1, 4, SRC, __LINE__));
    if (!vertex_gone || !uv_gone) {
        free_block(vertex_gone);
        free_block(uv_gone);
        return;
    }
    polygon_vector *v = polygon->vertices;
    for (int32_t gi = 0; gi < polygon->group_count; gi++) {
        polygon_group &g = polygon->groups[gi];
        if (!group_in_range(g, polygon) || g.vertex_count <= 0) continue;
        auto *map = static_cast<uint16_t *>(mem_calloc(g.vertex_count, 2, SRC, __LINE__));
        if (!map) continue;
        const int32_t f = g.first_vertex;
        for (int32_t j = 0; j < g.vertex_count; j++) {
            map[j] = uint16_t(j);
            for (int32_t k = 0; k < j; k++) {
                if (!polygon_vertex_equal(&v[f + j], &v[f + k], color_at(polygon, f + j),
                                          color_at(polygon, f + k)))
                    continue;
                if (g.textured &&
                    !polygon_uv_equal(&polygon->uvs[g.first_uv + j], &polygon->uvs[g.first_uv + k]))
                    continue;
                map[j] = uint16_t(k);
                vertex_gone[f + j] = 1;
                if (g.textured) uv_gone[g.first_uv + j] = 1;
                break;
            }
        }
        for (int32_t n = 0; n < g.polygon_count; n++)
            for (uint16_t &index : polygon->polygons[g.first_polygon + n].vertex)
                if (index < g.vertex_count) index = map[index];
        mem_free(map, SRC, __LINE__);
    }

    // Prefix counts: gone[i] becomes the number removed before i, gone[count] the total.
    auto prefix = [](int32_t count, int32_t *gone) {
        int32_t before = 0;
        for (int32_t i = 0; i <= count; i++) {
            int32_t flag = i < count ? gone[i] : 0;
            gone[i] = before;
            before += flag;
        }
    };
    // Index i was removed when the count steps up after it.
    auto removed = [](int32_t i, const int32_t *before) { return before[i + 1] > before[i]; };
    prefix(vertex_count, vertex_gone);
    prefix(uv_count, uv_gone);
    const int32_t vertices_removed = vertex_gone[vertex_count];
    const int32_t uvs_removed = uv_gone[uv_count];
    if (vertices_removed == 0 && uvs_removed == 0) {
        mem_free(vertex_gone, SRC, __LINE__);
        mem_free(uv_gone, SRC, __LINE__);
        return;
    }

    for (int32_t gi = 0; gi < polygon->group_count; gi++) {
        polygon_group &g = polygon->groups[gi];
        if (!group_in_range(g, polygon) || g.vertex_count <= 0) continue;
        const int32_t f = g.first_vertex;
        for (int32_t n = 0; n < g.polygon_count; n++)
            for (uint16_t &index : polygon->polygons[g.first_polygon + n].vertex)
                if (index < g.vertex_count)
                    index = uint16_t(index - (vertex_gone[f + index] - vertex_gone[f]));
        int32_t within = vertex_gone[f + g.vertex_count] - vertex_gone[f];
        if (g.textured) g.first_uv -= uv_gone[g.first_uv];
        g.first_vertex -= vertex_gone[f];
        g.vertex_count -= within;
    }

    int32_t colors_kept = 0, out = 0;
    for (int32_t i = 0; i < vertex_count; i++) {
        if (removed(i, vertex_gone)) continue;
        v[out] = v[i];
        if (polygon->vertex_colors && i < polygon->vertex_color_count) {
            polygon->vertex_colors[out] = polygon->vertex_colors[i];
            colors_kept++;
        }
        if (polygon->source_indices) polygon->source_indices[out] = polygon->source_indices[i];
        out++;
    }
    polygon->vertex_count = out;
    polygon->vertex_color_count = colors_kept;
    out = 0;
    for (int32_t i = 0; i < uv_count; i++)
        if (!removed(i, uv_gone)) polygon->uvs[out++] = polygon->uvs[i];
    if (polygon->uv_count > 0) polygon->uv_count -= uvs_removed;
    mem_free(vertex_gone, SRC, __LINE__);
    mem_free(uv_gone, SRC, __LINE__);
}

void polygon_scale(float factor, polygon_data *polygon) {
    if (!polygon || !polygon->vertices) return;
    for (int32_t i = 0; i < polygon->vertex_count; i++) {
        polygon->vertices[i].x *= factor;
        polygon->vertices[i].y *= factor;
        polygon->vertices[i].z *= factor;
    }
}

// ---- checking

int polygon_check(int check_edges, const char *path, const polygon_data *polygon) {
    if (!polygon) return 0;
    const polygon_data &p = *polygon;
    bool ok = !(p.group_count > 0 && !p.groups);
    for (int32_t gi = 0; ok && gi < p.group_count; gi++) {
        const polygon_group &g = p.groups[gi];
        if (!group_in_range(g, polygon) || g.vertex_count > 0x10000 ||
            (g.polygon_count > 0 && !p.polygons) || (g.vertex_count > 0 && !p.vertices)) {
            ok = false;
            break;
        }
        for (int32_t n = 0; ok && n < g.polygon_count; n++) {
            const polygon_record &r = p.polygons[g.first_polygon + n];
            for (int k = 0; k < 3; k++) {
                if (r.vertex[k] >= g.vertex_count) ok = false;
                if (p.normal_count > 0 && r.normal[k] >= p.normal_count) ok = false;
                if (check_edges && p.edge_count > 0 &&
                    (g.first_edge < 0 || int64_t(g.first_edge) + r.edge[k] >= p.edge_count))
                    ok = false;
            }
        }
    }
    if (ok && p.group_count > 0 && p.render_state_count > 0 && p.render_state_count < p.group_count)
        ok = false;
    for (int32_t i = 0; ok && check_edges && i < p.edge_count; i++)
        if (!p.edges || int32_t(p.edges[i] & 0xFFFF) >= p.vertex_count ||
            int32_t(p.edges[i] >> 16) >= p.vertex_count)
            ok = false;
    if (!ok) debug_printf("ERROR: POLYGON FILE %s HAS AN INDEX OUT OF RANGE \n", path ? path : "");
    return ok ? 1 : 0;
}

// ---- render states in file form

void polygon_state_to_bytes(const render_state *s, uint8_t *out) {
    // Addresses (texture, material handle, execute-buffer slot) are not carried.
    const uint32_t words[25] = {
        uint32_t(s->created),
        uint32_t(s->compile),
        s->value,
        s->mask,
        uint32_t(s->owner_tag),
        0,
        uint32_t(s->spare[0]),
        uint32_t(s->spare[1]),
        uint32_t(s->spare[2]),
        s->shade_mode,
        s->ambient,
        uint32_t(s->unused0),
        0,
        s->src_blend,
        s->dest_blend,
        uint32_t(s->word2),
        s->alpha_ref,
        uint32_t(s->blend_mode),
        uint32_t(s->sort),
        uint32_t(s->sort_triangles),
        uint32_t(s->page_by_handle),
        uint32_t(s->unused1),
        0,
        uint32_t(s->alpha),
        s->blend_last,
    };
    for (int i = 0; i < 25; i++)
        put32(out + 4 * i, words[i]);
}

void polygon_state_from_bytes(const uint8_t *in, render_state *s) {
    auto w = [in](int i) { return get32(in + 4 * i); };
    *s = render_state{};
    s->created = int32_t(w(0));
    s->compile = int32_t(w(1));
    s->value = w(2);
    s->mask = w(3);
    s->owner_tag = int32_t(w(4));
    s->tex = nullptr;
    for (int k = 0; k < 3; k++)
        s->spare[k] = int32_t(w(6 + k));
    s->shade_mode = w(9);
    s->ambient = w(10);
    s->unused0 = int32_t(w(11));
    s->material_handle = nullptr;
    s->src_blend = w(13);
    s->dest_blend = w(14);
    s->word2 = int32_t(w(15));
    s->alpha_ref = w(16);
    s->blend_mode = int32_t(w(17));
    s->sort = int32_t(w(18));
    s->sort_triangles = int32_t(w(19));
    s->page_by_handle = int32_t(w(20));
    s->unused1 = int32_t(w(21));
    s->handle_slot = nullptr;
    s->alpha = int32_t(w(23));
    s->blend_last = w(24);
}

// ---- the file

namespace {

// The arrays in file order: count and element size.
struct array_desc {
    int32_t count;
    int32_t size;
};

int32_t array_layout(const polygon_data *p, array_desc *out) {
    const array_desc arrays[14] = {
        {p->vertex_count, SIZE_VECTOR},
        {p->normal_count, SIZE_VECTOR},
        {p->vector_count, SIZE_VECTOR},
        {p->uv_count, SIZE_UV},
        {p->vertex_color_count, SIZE_COLOR},
        {p->polygon_count, SIZE_COLOR},
        {p->edge_count, SIZE_EDGE},
        {p->polygon_count, SIZE_POLYGON},
        {p->spare24_count, SIZE_SPARE24},
        {p->spare3_count, SIZE_SPARE3},
        {p->render_state_count, POLYGON_STATE_SIZE},
        {p->group_count, SIZE_GROUP},
        {p->box_count, SIZE_BOX},
        {p->source_index_flag ? p->vertex_count : 0, SIZE_INDEX},
    };
    memcpy(out, arrays, sizeof arrays);
    return 14;
}

// Total bytes of the arrays; -1 for a negative count.
int64_t arrays_size(const polygon_data *p) {
    array_desc arrays[14];
    int64_t total = 0;
    for (int i = 0, n = array_layout(p, arrays); i < n; i++) {
        if (arrays[i].count < 0) return -1;
        total += int64_t(arrays[i].count) * arrays[i].size;
    }
    return total;
}

void write_vectors(int32_t count, const polygon_vector *v, uint8_t *&out) {
    for (int32_t i = 0; i < count; i++, out += SIZE_VECTOR) {
        polygon_vector e = v ? v[i] : polygon_vector{};
        putf(out, e.x);
        putf(out + 4, e.y);
        putf(out + 8, e.z);
    }
}

void write_words(int32_t count, const uint32_t *w, uint8_t *&out) {
    for (int32_t i = 0; i < count; i++, out += 4)
        put32(out, w ? w[i] : 0);
}

void write_bytes(int32_t count, int32_t size, const uint8_t *data, uint8_t *&out) {
    size_t n = size_t(count) * size_t(size);
    if (data)
        memcpy(out, data, n);
    else
        memset(out, 0, n);
    out += n;
}

void read_vectors(int32_t count, polygon_vector *v, const uint8_t *&in) {
    for (int32_t i = 0; i < count; i++, in += SIZE_VECTOR)
        v[i] = {getf(in), getf(in + 4), getf(in + 8)};
}

void read_words(int32_t count, uint32_t *w, const uint8_t *&in) {
    for (int32_t i = 0; i < count; i++, in += 4)
        w[i] = get32(in);
}

void write_header(const polygon_data *p, uint8_t *out) {
    memset(out, 0, POLYGON_HEADER_SIZE);
    const int32_t words[16] = {p->version,
                               p->created,
                               p->vertex_mode,
                               p->vertex_count,
                               p->normal_count,
                               p->vector_count,
                               p->uv_count,
                               p->vertex_color_count,
                               p->edge_count,
                               p->polygon_count,
                               p->spare24_count,
                               p->spare3_count,
                               p->render_state_count,
                               p->group_count,
                               p->box_count,
                               p->source_index_flag};
    for (int i = 0; i < 16; i++)
        put32(out + 4 * i, uint32_t(words[i]));
    // The address words (64-127) mean nothing outside this process: written as 0.
}

void read_header(const uint8_t *in, polygon_data *p) {
    int32_t *words[16] = {&p->version,
                          &p->created,
                          &p->vertex_mode,
                          &p->vertex_count,
                          &p->normal_count,
                          &p->vector_count,
                          &p->uv_count,
                          &p->vertex_color_count,
                          &p->edge_count,
                          &p->polygon_count,
                          &p->spare24_count,
                          &p->spare3_count,
                          &p->render_state_count,
                          &p->group_count,
                          &p->box_count,
                          &p->source_index_flag};
    for (int i = 0; i < 16; i++)
        *words[i] = int32_t(get32(in + 4 * i));
}

void write_arrays(const polygon_data *p, uint8_t *out) {
    write_vectors(p->vertex_count, p->vertices, out);
    write_vectors(p->normal_count, p->normals, out);
    write_vectors(p->vector_count, p->vectors, out);
    for (int32_t i = 0; i < p->uv_count; i++, out += SIZE_UV) {
        polygon_uv e = p->uvs ? p->uvs[i] : polygon_uv{};
        putf(out, e.u);
        putf(out + 4, e.v);
    }
    write_words(p->vertex_color_count, p->vertex_colors, out);
    write_words(p->polygon_count, p->polygon_colors, out);
    write_words(p->edge_count, p->edges, out);
    for (int32_t i = 0; i < p->polygon_count; i++) {
        polygon_record r = p->polygons ? p->polygons[i] : polygon_record{};
        const uint16_t *w = &r.zero;
        for (int k = 0; k < 12; k++, out += 2)
            put16(out, w[k]);
    }
    write_bytes(p->spare24_count, SIZE_SPARE24, p->spare24, out);
    write_bytes(p->spare3_count, SIZE_SPARE3, p->spare3, out);
    for (int32_t i = 0; i < p->render_state_count; i++, out += POLYGON_STATE_SIZE) {
        if (p->render_states)
            polygon_state_to_bytes(&p->render_states[i], out);
        else
            memset(out, 0, POLYGON_STATE_SIZE);
    }
    for (int32_t i = 0; i < p->group_count; i++) {
        polygon_group g = p->groups ? p->groups[i] : polygon_group{};
        const int32_t *w = &g.kind;
        for (int k = 0; k < 14; k++, out += 4)
            put32(out, uint32_t(w[k]));
    }
    for (int32_t i = 0; i < p->box_count; i++, out += SIZE_BOX) {
        polygon_box b = p->boxes ? p->boxes[i] : polygon_box{};
        put32(out, uint32_t(b.kind));
        const float f[6] = {b.max_x, b.max_y, b.max_z, b.min_x, b.min_y, b.min_z};
        for (int k = 0; k < 6; k++)
            putf(out + 4 + 4 * k, f[k]);
    }
    if (p->source_index_flag)
        write_words(p->vertex_count, reinterpret_cast<const uint32_t *>(p->source_indices), out);
}

// Allocates every array of the header's counts and fills it from `in`; 0 on allocation
// failure (the arrays made so far stay with the model).
int read_arrays(const uint8_t *in, polygon_data *p) {
    array_desc arrays[14];
    array_layout(p, arrays);
    void **targets[14] = {
        (void **)&p->vertices, (void **)&p->normals,        (void **)&p->vectors,
        (void **)&p->uvs,      (void **)&p->vertex_colors,  (void **)&p->polygon_colors,
        (void **)&p->edges,    (void **)&p->polygons,       (void **)&p->spare24,
        (void **)&p->spare3,   (void **)&p->render_states,  (void **)&p->groups,
        (void **)&p->boxes,    (void **)&p->source_indices,
    };
    for (int i = 0; i < 14; i++) {
        if (arrays[i].count <= 0) continue;
        // The in-memory render state holds addresses, so it is larger than its file form.
        int32_t size = i == 10 ? int32_t(sizeof(render_state)) : arrays[i].size;
        *targets[i] = mem_calloc(arrays[i].count, size, SRC, __LINE__);
        if (!*targets[i]) return 0;
    }
    read_vectors(p->vertex_count, p->vertices, in);
    read_vectors(p->normal_count, p->normals, in);
    read_vectors(p->vector_count, p->vectors, in);
    for (int32_t i = 0; i < p->uv_count; i++, in += SIZE_UV)
        p->uvs[i] = {getf(in), getf(in + 4)};
    read_words(p->vertex_color_count, p->vertex_colors, in);
    read_words(p->polygon_count, p->polygon_colors, in);
    read_words(p->edge_count, p->edges, in);
    for (int32_t i = 0; i < p->polygon_count; i++) {
        uint16_t *w = &p->polygons[i].zero;
        for (int k = 0; k < 12; k++, in += 2)
            w[k] = get16(in);
    }
    if (p->spare24_count > 0) memcpy(p->spare24, in, size_t(p->spare24_count) * SIZE_SPARE24);
    in += size_t(p->spare24_count) * SIZE_SPARE24;
    if (p->spare3_count > 0) memcpy(p->spare3, in, size_t(p->spare3_count) * SIZE_SPARE3);
    in += size_t(p->spare3_count) * SIZE_SPARE3;
    for (int32_t i = 0; i < p->render_state_count; i++, in += POLYGON_STATE_SIZE)
        polygon_state_from_bytes(in, &p->render_states[i]);
    for (int32_t i = 0; i < p->group_count; i++) {
        int32_t *w = &p->groups[i].kind;
        for (int k = 0; k < 14; k++, in += 4)
            w[k] = int32_t(get32(in));
    }
    for (int32_t i = 0; i < p->box_count; i++, in += SIZE_BOX) {
        polygon_box &b = p->boxes[i];
        b.kind = int32_t(get32(in));
        float *f[6] = {&b.max_x, &b.max_y, &b.max_z, &b.min_x, &b.min_y, &b.min_z};
        for (int k = 0; k < 6; k++)
            *f[k] = getf(in + 4 + 4 * k);
    }
    if (p->source_index_flag)
        read_words(p->vertex_count, reinterpret_cast<uint32_t *>(p->source_indices), in);
    return 1;
}

} // namespace

int polygon_write(const char *path, polygon_data *polygon) {
    if (!polygon || !path) return 0;
    if (!polygon_check(0, path, polygon)) return 0;
    polygon_merge_vertices(polygon);
    polygon_flat_colors(polygon);

    free_block(polygon->boxes);
    polygon->box_count = 0;
    polygon->boxes = static_cast<polygon_box *>(mem_calloc(1, SIZE_BOX, SRC, __LINE__));
    if (polygon->boxes)
        edge_add_bounding_box(polygon->vertex_count, reinterpret_cast<float *>(polygon->vertices),
                              &polygon->box_count, polygon->boxes);
    if (!edge_build_table(polygon)) return 0;

    int64_t size = arrays_size(polygon);
    if (size < 0 || size > INT32_MAX - POLYGON_HEADER_SIZE) return 0;
    auto *data =
        static_cast<uint8_t *>(mem_malloc(int32_t(POLYGON_HEADER_SIZE + size), SRC, __LINE__));
    if (!data) return 0;
    write_header(polygon, data);
    write_arrays(polygon, data + POLYGON_HEADER_SIZE);

    file_handle *file = file_open(FILE_MODE_CREATE, path);
    int ok = 0;
    if (file) {
        ok = file_write(POLYGON_HEADER_SIZE, data, file);
        if (ok && size > 0) ok = file_write(int32_t(size), data + POLYGON_HEADER_SIZE, file);
        file_close(file);
    }
    mem_free(data, SRC, __LINE__);
    return ok;
}

polygon_data *polygon_read(const file_mode *mode, int with_lists, const char *path) {
    if (!mode || !path) return nullptr;
    polygon_data *p = polygon_create(0, 0);
    if (!p) return nullptr;
    file_handle *file = file_open_mode(mode, path);
    if (!file) {
        polygon_free(p);
        return nullptr;
    }
    // Sized first: sizing an archive entry goes back to its start.
    int32_t file_bytes = file_size(file);
    uint8_t header[POLYGON_HEADER_SIZE];
    bool ok = file_read(POLYGON_HEADER_SIZE, header, file) != 0;
    uint8_t *data = nullptr;
    int64_t size = 0;
    if (ok) {
        read_header(header, p);
        if (p->version != 1) {
            debug_printf("ERROR: INVALID VERSION IN POLYGON FILE %s \n", path);
            ok = false;
        }
    }
    if (ok) {
        size = arrays_size(p);
        if (size < 0 || size > int64_t(file_bytes) - POLYGON_HEADER_SIZE) {
            debug_printf("ERROR: POLYGON FILE %s IS TOO SHORT FOR ITS COUNTS \n", path);
            ok = false;
        }
    }
    if (ok && size > 0) {
        data = static_cast<uint8_t *>(mem_malloc(int32_t(size), SRC, __LINE__));
        ok = data && file_read(int32_t(size), data, file);
    }
    if (ok) ok = read_arrays(data, p) && polygon_check(1, path, p);
    if (ok && with_lists) ok = polygon_create_build_lists(p) != 0;
    free_block(data);
    file_close(file);
    if (!ok) {
        polygon_free(p);
        return nullptr;
    }
    return p;
}
