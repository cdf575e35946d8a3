// Polygon models: build lists, finishing, vertex merging and flat colours, and the
// polygon file (a 128-byte header, then the arrays), read with every count and index
// checked against the data. Reading and writing follow the same field lists.
#include "polygon/polygon.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "dbg/dbg.h"
#include "edge/edge.h"
#include "file/file.h"
#include "graphics/dx_rend.h"
#include "list/list.h"
#include "mem/mem.h"

// Builds, prepares, checks, saves and loads polygon models. New items are copied onto build lists,
// and polygon_finish turns those lists into the arrays that the rest of the code works on. Writing
// checks the model, merges equal vertices, makes flat colours, the bounding box and the edge
// table, then serialises header and arrays, so a write changes the model it is given. Reading
// takes the header, compares its counts with the file size, and only then allocates, fills and
// checks the arrays. The order of the 14 arrays is repeated in array_layout, arrays_fields and
// read_arrays, which must change together.
static const char SRC[] = "lib/src/polygon/polygon";

namespace {

// Accepts null so that optional arrays can be released without a test. The caller's pointer is not
// cleared, so a field that lives on must be nulled by the caller.
void free_block(void *block) {
    if (block) mem_free(block, SRC, __LINE__);
}

// Element sizes of the arrays in file order.
enum : int32_t {
    // These serve both as file sizes and as in-memory item sizes for polygon_finish and
    // read_arrays, so the structures must match them exactly. Render states are left out because
    // their two sizes differ.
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

// A missing colour reads as 0, so vertices without colours still compare equal when merging and
// add nothing to a flat colour.
uint32_t color_at(const polygon_data *p, int32_t i) {
    return p->vertex_colors && i >= 0 && i < p->vertex_color_count ? p->vertex_colors[i] : 0;
}

} // namespace

// ---- creation and freeing

polygon_data *polygon_create(int with_lists, int32_t value) {
    // Zeroed memory gives every count 0 and every array pointer null, which the freeing code
    // relies on. Only the fields that start otherwise are set below.
    auto *p = static_cast<polygon_data *>(mem_calloc(1, sizeof(polygon_data), SRC, __LINE__));
    if (!p) return nullptr;
    p->version = 1;
    p->created = 1;
    p->vertex_mode = value;
    p->source_index_flag = 1;
    // Freeing the bare record is enough here: a failed list creation has already released its own
    // lists, and no arrays exist yet.
    if (with_lists && !polygon_create_build_lists(p)) {
        mem_free(p, SRC, __LINE__);
        return nullptr;
    }
    return p;
}

// Leaves the model with all nine lists or with none.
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
        // Colours and source indices are stored in the list's pointer slot itself, not in
        // allocated blocks. Those two lists therefore get no item-freeing function, which would
        // treat a colour as an address.
        bool values = lists[i] == &b->vertex_colors || lists[i] == &b->source_indices;
        *lists[i] = list_create(values ? nullptr : list_free_item);
        ok = ok && *lists[i];
    }
    // Attached before the result is tested, so that polygon_free_build_lists can find and release
    // a partly made set.
    polygon->build_lists = b;
    if (!ok) {
        polygon_free_build_lists(polygon);
        return 0;
    }
    return 1;
}

// Skips null lists because it also cleans up after a partial creation. Clearing the pointer makes
// a second call harmless.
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

// With free_record 0 only the arrays go; the counts, the build lists and the record stay, and the
// caller must bring the counts back into line. Otherwise the lists and the record go too, and the
// pointer is dead afterwards.
void polygon_free_arrays(int free_record, polygon_data *polygon) {
    if (!polygon) return;
    // Holds the addresses of the pointer fields rather than their values, so that one loop can
    // both free each array and null its field.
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

// Returns a new block that the caller owns, or null for a size of 0 or less, a null source or a
// failed allocation. The file and line go to mem_malloc in place of this function's own position.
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

// The 32-bit value travels inside the pointer. This matches the lists created without a freeing
// function and the 0 passed for copy_items in polygon_finish.
static void append_value(uint32_t value, list_record *list) {
    if (list) list_append(reinterpret_cast<void *>(uintptr_t(value)), list);
}

// The lists are joined only by position, so a vertex's colour is looked up at the vertex's own
// index. If vertex 0 is added without a colour and vertex 1 with one, that colour lands at index 0
// and counts as vertex 0's. Give an optional part for all vertices or for none.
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

// Normals may outnumber vertices, since each polygon record holds its own normal indices, which
// count from the start of the model.
void polygon_add_normal(const polygon_vector *normal, polygon_data *polygon) {
    if (polygon && polygon->build_lists)
        append_copy(sizeof(polygon_vector), normal, polygon->build_lists->normals);
}

void polygon_add_render_state(const render_state *state, polygon_data *polygon) {
    if (polygon && polygon->build_lists)
        append_copy(sizeof(render_state), state, polygon->build_lists->render_states);
}

// The ranges in a group refer to the order in which polygons, vertices and coordinates were added.
// They are stored as given and not tested here; polygon_check does that.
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

// Replaces the model's arrays with ones made from the build lists, which stay attached. A list
// that cannot be turned into an array does not stop the others, but the result is then 0.
int polygon_finish(polygon_data *polygon) {
    if (!polygon || !polygon->build_lists) return 0;
    polygon_free_arrays(0, polygon);
    polygon_build_lists *b = polygon->build_lists;
    bool ok = true;
    // The &= operator does not short-circuit, so every list is taken even after an earlier failure
    // and each count matches its pointer.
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
    // These arrays have no build list and were freed above, so their counts must return to 0 to
    // agree with the null pointers.
    polygon->edge_count = 0;
    polygon->spare24_count = 0;
    polygon->spare3_count = 0;
    polygon->box_count = 0;
    if (polygon->source_index_flag) {
        // The model keeps no count for source indices: the file layout and the merging both use
        // vertex_count, so this one is dropped.
        int32_t count = 0;
        ok &= take_list(0, SIZE_INDEX, b->source_indices, &count, &polygon->source_indices);
    }
    return ok ? 1 : 0;
}

// ---- flat colours, merging, scaling

void polygon_flat_colors(polygon_data *polygon) {
    // Gives each polygon the average of its three vertex colours, one byte channel at a time.
    // Polygons that belong to no group keep the 0 from the zeroed allocation.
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
            // The index only rises within a group, so once it passes the end the rest of the group
            // would too.
            if (index < 0 || index >= polygon->polygon_count) break;
            const polygon_record &record = polygon->polygons[index];
            float sum[4] = {0, 0, 0, 0};
            for (uint16_t v : record.vertex) {
                // Vertex numbers in a record are relative to the group: with first_vertex 100,
                // number 3 means vertex 103 of the model.
                uint32_t c = color_at(polygon, group.first_vertex + v);
                for (int k = 0; k < 4; k++)
                    sum[k] += float((c >> (8 * k)) & 0xFF);
            }
            uint32_t packed = 0;
            for (int k = 0; k < 4; k++) {
                // Rounds to the nearest whole value: channel bytes 255, 255 and 0 add up to 510
                // and give 170. The cap keeps a channel from spilling into the next one when
                // packed.
                long byte = lrintf(sum[k] * 0.33333334f);
                if (byte > 255) byte = 255;
                packed |= uint32_t(byte) << (8 * k);
            }
            polygon->polygon_colors[index] = packed;
        }
    }
}

// Compares exactly, without a tolerance, so nearly equal positions stay apart and a NaN coordinate
// matches nothing. Colour takes part because each vertex has only one. Normals need no test, since
// polygon records index them separately.
int polygon_vertex_equal(const polygon_vector *a, const polygon_vector *b, uint32_t color_a,
                         uint32_t color_b) {
    return a->x == b->x && a->y == b->y && a->z == b->z && color_a == color_b;
}

int polygon_uv_equal(const polygon_uv *a, const polygon_uv *b) {
    return a->u == b->u && a->v == b->v;
}

// A group whose vertices (and coordinates) lie inside the model's arrays.
static bool group_in_range(const polygon_group &g, const polygon_data *p) {
    // Negative values are refused first, and the sum is taken in 64 bits: a start and a count of
    // 2000000000 each would overflow 32 bits and could slip under the limit.
    if (g.first_vertex < 0 || g.vertex_count < 0 ||
        int64_t(g.first_vertex) + g.vertex_count > p->vertex_count)
        return false;
    if (g.first_polygon < 0 || g.polygon_count < 0 ||
        int64_t(g.first_polygon) + g.polygon_count > p->polygon_count)
        return false;
    // Vertex j of a textured group uses coordinate first_uv + j, so the vertex count is also the
    // length of the coordinate range.
    if (g.textured && g.vertex_count > 0 &&
        (!p->uvs || g.first_uv < 0 || int64_t(g.first_uv) + g.vertex_count > p->uv_count))
        return false;
    return true;
}

void polygon_merge_vertices(polygon_data *polygon) {
    // Merges within each group only, since records number vertices from the group's start. It
    // marks duplicates and redirects records to the kept vertex, turns the marks into running
    // counts, renumbers records and groups from those counts, and last closes the gaps in the
    // arrays.
    if (!polygon || !polygon->vertices || !polygon->groups || polygon->vertex_count <= 0) return;
    const int32_t vertex_count = polygon->vertex_count;
    const int32_t uv_count = polygon->uv_count > 0 && polygon->uvs ? polygon->uv_count : 0;
    // Removed flags, then the number removed before each index.
    auto *vertex_gone = static_cast<int32_t *>(mem_calloc(vertex_count + 1, 4, SRC, __LINE__));
    // The extra element holds the total after the prefix step, and gives a valid block even when
    // there are no coordinates.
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
        // Without a map nothing in this group is marked, so it just keeps its duplicates.
        if (!map) continue;
        const int32_t f = g.first_vertex;
        for (int32_t j = 0; j < g.vertex_count; j++) {
            map[j] = uint16_t(j);
            // The search runs upward from the group's start, so a match is itself a kept vertex:
            // had k been a duplicate, its own earlier match would have been found first. Positions
            // A B A A give the map 0 1 0 0. The cost grows with the square of the group's vertex
            // count.
            for (int32_t k = 0; k < j; k++) {
                if (!polygon_vertex_equal(&v[f + j], &v[f + k], color_at(polygon, f + j),
                                          color_at(polygon, f + k)))
                    continue;
                // Equal positions with different texture coordinates must stay separate, because
                // one index selects both.
                if (g.textured &&
                    !polygon_uv_equal(&polygon->uvs[g.first_uv + j], &polygon->uvs[g.first_uv + k]))
                    continue;
                map[j] = uint16_t(k);
                vertex_gone[f + j] = 1;
                // The coordinate goes with its vertex, which keeps the two ranges of the group in
                // step.
                if (g.textured) uv_gone[g.first_uv + j] = 1;
                break;
            }
        }
        // Points records at the kept vertices while the old numbering still holds. A number beyond
        // the group is left alone, as it would read past the map.
        for (int32_t n = 0; n < g.polygon_count; n++)
            for (uint16_t &index : polygon->polygons[g.first_polygon + n].vertex)
                if (index < g.vertex_count) index = map[index];
        mem_free(map, SRC, __LINE__);
    }

    // Prefix counts: gone[i] becomes the number removed before i, gone[count] the total.
    auto prefix = [](int32_t count, int32_t *gone) {
        int32_t before = 0;
        for (int32_t i = 0; i <= count; i++) {
            // The flag is read before its slot is overwritten. Flags 0 1 0 1 become 0 0 1 1, with
            // the total 2 in the extra slot.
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
        // The model's counts are still the old ones here, so this test picks the same groups as
        // the first pass.
        if (!group_in_range(g, polygon) || g.vertex_count <= 0) continue;
        const int32_t f = g.first_vertex;
        // A number drops by the removals between the group's start and its vertex. For a group at
        // 4 with vertices 1 and 5 removed, number 2 means old vertex 6: the counts are 2 before it
        // and 1 before the group, so it becomes 1.
        for (int32_t n = 0; n < g.polygon_count; n++)
            for (uint16_t &index : polygon->polygons[g.first_polygon + n].vertex)
                if (index < g.vertex_count)
                    index = uint16_t(index - (vertex_gone[f + index] - vertex_gone[f]));
        // Taken before first_vertex and vertex_count change, since the running counts are indexed
        // by old positions. The same holds for first_uv in the next line.
        int32_t within = vertex_gone[f + g.vertex_count] - vertex_gone[f];
        if (g.textured) g.first_uv -= uv_gone[g.first_uv];
        g.first_vertex -= vertex_gone[f];
        g.vertex_count -= within;
    }

    int32_t colors_kept = 0, out = 0;
    // Compacting in place works because out never passes i, so only elements already handled are
    // overwritten.
    for (int32_t i = 0; i < vertex_count; i++) {
        if (removed(i, vertex_gone)) continue;
        v[out] = v[i];
        // Colours are counted on their own because the colour array may be absent or shorter than
        // the vertex array.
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
    // Coordinates outside textured groups are never marked, so they survive with their order
    // unchanged.
    if (polygon->uv_count > 0) polygon->uv_count -= uvs_removed;
    mem_free(vertex_gone, SRC, __LINE__);
    mem_free(uv_gone, SRC, __LINE__);
}

void polygon_scale(float factor, polygon_data *polygon) {
    // Only positions change. A bounding box made earlier does not follow; polygon_write makes a
    // new one.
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
        // Records hold 16-bit vertex numbers, 0 to 65535, so 65536 vertices are the most that one
        // group can address.
        if (!group_in_range(g, polygon) || g.vertex_count > 0x10000 ||
            (g.polygon_count > 0 && !p.polygons) || (g.vertex_count > 0 && !p.vertices)) {
            ok = false;
            break;
        }
        for (int32_t n = 0; ok && n < g.polygon_count; n++) {
            const polygon_record &r = p.polygons[g.first_polygon + n];
            for (int k = 0; k < 3; k++) {
                // The three kinds of index have different bases: vertices count from the group's
                // start, normals from the model's start and edges from first_edge. With first_edge
                // 10, edge number 5 needs an edge_count of at least 16.
                if (r.vertex[k] >= g.vertex_count) ok = false;
                if (p.normal_count > 0 && r.normal[k] >= p.normal_count) ok = false;
                if (check_edges && p.edge_count > 0 &&
                    (g.first_edge < 0 || int64_t(g.first_edge) + r.edge[k] >= p.edge_count))
                    ok = false;
            }
        }
    }
    // A model has either no render states or at least one for each group.
    if (ok && p.group_count > 0 && p.render_state_count > 0 && p.render_state_count < p.group_count)
        ok = false;
    // An edge packs two vertex numbers, one in each 16-bit half, and these count from the model's
    // start, not the group's: 0x00050002 joins vertices 2 and 5.
    for (int32_t i = 0; ok && check_edges && i < p.edge_count; i++)
        if (!p.edges || int32_t(p.edges[i] & 0xFFFF) >= p.vertex_count ||
            int32_t(p.edges[i] >> 16) >= p.vertex_count)
            ok = false;
    if (!ok) debug_printf("ERROR: POLYGON FILE %s HAS AN INDEX OUT OF RANGE \n", path ? path : "");
    return ok ? 1 : 0;
}

// ---- render states in file form

void polygon_state_to_bytes(const render_state *s, uint8_t *out) {
    // The output buffer must have room for POLYGON_STATE_SIZE bytes.
    byte_writer w(out, POLYGON_STATE_SIZE);
    io_fields(w, *s);
}

// The record is cleared first because reading skips the address words, which would otherwise keep
// whatever the caller's record held.
void polygon_state_from_bytes(const uint8_t *in, render_state *s) {
    *s = render_state{};
    byte_reader r(in, POLYGON_STATE_SIZE);
    io_fields(r, *s);
}

// ---- the file

namespace {

// The arrays in file order: count and element size.
struct array_desc {
    int32_t count;
    int32_t size;
};

// The output must have room for 14 entries. polygon_count appears twice, since flat colours have
// no count of their own, and source indices borrow vertex_count when their flag is set.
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
        // Four vertices, two polygons, one group and source indices, with all else empty, take 48
        // + 8 + 48 + 56 + 16 = 176 bytes. The 64-bit product keeps a huge count from wrapping to a
        // small size.
        total += int64_t(arrays[i].count) * arrays[i].size;
    }
    return total;
}

template <class Io, class T> void element_fields(Io &io, T &e) {
    if constexpr (std::is_arithmetic_v<std::remove_const_t<T>>)
        io.field(e);
    else
        io_fields(io, e);
}

// One array in file order; an array the model lacks is written as zeroed elements.
template <class Io, class T> void array_fields(Io &io, int32_t count, T *items) {
    // Stopping once the stream fails spares a long run through a large count when the data is
    // short.
    for (int32_t i = 0; i < count && io.ok(); i++) {
        if constexpr (Io::reading) {
            // The array must already have room for count elements, which read_arrays sees to.
            element_fields(io, items[i]);
        } else {
            const T e = items ? items[i] : T{};
            element_fields(io, e);
        }
    }
}

// Arrays of raw bytes travel whole.
template <class Io> void byte_array_fields(Io &io, int32_t count, int32_t size, uint8_t *bytes) {
    // Absent bytes are skipped rather than left out, so that the arrays after them stay where the
    // header's counts place them.
    if (count <= 0) return;
    size_t n = size_t(count) * size_t(size);
    if (bytes)
        io.raw(bytes, n);
    else
        io.skip(n);
}

// Every array after the header, in file order; the counts are the header's.
template <class Io, record_of<polygon_data> R> void arrays_fields(Io &io, R &p) {
    array_fields(io, p.vertex_count, p.vertices);
    array_fields(io, p.normal_count, p.normals);
    array_fields(io, p.vector_count, p.vectors);
    array_fields(io, p.uv_count, p.uvs);
    array_fields(io, p.vertex_color_count, p.vertex_colors);
    array_fields(io, p.polygon_count, p.polygon_colors);
    array_fields(io, p.edge_count, p.edges);
    array_fields(io, p.polygon_count, p.polygons);
    byte_array_fields(io, p.spare24_count, SIZE_SPARE24, p.spare24);
    byte_array_fields(io, p.spare3_count, SIZE_SPARE3, p.spare3);
    array_fields(io, p.render_state_count, p.render_states);
    array_fields(io, p.group_count, p.groups);
    array_fields(io, p.box_count, p.boxes);
    if (p.source_index_flag) array_fields(io, p.vertex_count, p.source_indices);
}

// Allocates every array of the header's counts and fills it from the data; 0 on
// allocation failure (the arrays made so far stay with the model) or short data.
int read_arrays(const uint8_t *in, int64_t size, polygon_data *p) {
    // Expects counts already compared with the data size, as polygon_read does, because the
    // allocations below follow them directly.
    array_desc arrays[14];
    array_layout(p, arrays);
    void **targets[14] = {
        (void **)&p->vertices, (void **)&p->normals,        (void **)&p->vectors,
        (void **)&p->uvs,      (void **)&p->vertex_colors,  (void **)&p->polygon_colors,
        (void **)&p->edges,    (void **)&p->polygons,       (void **)&p->spare24,
        (void **)&p->spare3,   (void **)&p->render_states,  (void **)&p->groups,
        (void **)&p->boxes,    (void **)&p->source_indices,
    };
    // Position 10 is the render states in both tables, so inserting an array earlier means
    // changing that number. The zeroed blocks matter too: skipped address words in render states
    // stay null.
    for (int i = 0; i < 14; i++) {
        if (arrays[i].count <= 0) continue;
        // The in-memory render state holds addresses, so it is larger than its file form.
        int32_t item = i == 10 ? int32_t(sizeof(render_state)) : arrays[i].size;
        *targets[i] = mem_calloc(arrays[i].count, item, SRC, __LINE__);
        if (!*targets[i]) return 0;
    }
    byte_reader r(in, size_t(size));
    arrays_fields(r, *p);
    return r.ok() ? 1 : 0;
}

} // namespace

int polygon_write(const char *path, polygon_data *polygon) {
    if (!polygon || !path) return 0;
    // Comes first because the steps below use the groups and indices. Edges are not checked, since
    // edge_build_table is called only later.
    if (!polygon_check(0, path, polygon)) return 0;
    // Merging must precede the box and the edge table, because it renumbers the vertices that
    // edges refer to. These changes stay in the model even if the write later fails.
    polygon_merge_vertices(polygon);
    polygon_flat_colors(polygon);

    free_block(polygon->boxes);
    polygon->box_count = 0;
    polygon->boxes = static_cast<polygon_box *>(mem_calloc(1, SIZE_BOX, SRC, __LINE__));
    // If the box could not be allocated, box_count stays 0 and the file has no box.
    if (polygon->boxes)
        edge_add_bounding_box(polygon->vertex_count, reinterpret_cast<float *>(polygon->vertices),
                              &polygon->box_count, polygon->boxes);
    if (!edge_build_table(polygon)) return 0;

    int64_t size = arrays_size(polygon);
    // The block and the file calls take 32-bit sizes, so header and arrays together must not
    // exceed INT32_MAX.
    if (size < 0 || size > INT32_MAX - POLYGON_HEADER_SIZE) return 0;
    auto *data =
        static_cast<uint8_t *>(mem_malloc(int32_t(POLYGON_HEADER_SIZE + size), SRC, __LINE__));
    if (!data) return 0;
    byte_writer w(data, size_t(POLYGON_HEADER_SIZE + size));
    io_fields(w, *polygon);
    arrays_fields(w, *polygon);

    // The file is created only after everything has been serialised in memory, so a failure before
    // this point leaves an existing file untouched.
    file_handle *file = w.ok() ? file_open(FILE_MODE_CREATE, path) : nullptr;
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
    data_file_reading reading(path);
    if (!mode || !path) return nullptr;
    // Returns a model the caller must release with polygon_free, or null on any failure. Lists are
    // not made here but at the end, once the file has proved readable.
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
        byte_reader r(header, sizeof header);
        // Overwrites the defaults, including the source index flag. Until the arrays are made, the
        // counts describe nothing; freeing is unaffected because it looks only at pointers.
        io_fields(r, *p);
        if (p->version != 1) {
            debug_printf("ERROR: INVALID VERSION IN POLYGON FILE %s \n", path);
            ok = false;
        }
    }
    if (ok) {
        size = arrays_size(p);
        // Done before anything is allocated from the file's counts: a 300-byte file can hold at
        // most 172 bytes of arrays. Extra bytes at the end are accepted. The limit also keeps the
        // 32-bit casts below in range.
        if (size < 0 || size > int64_t(file_bytes) - POLYGON_HEADER_SIZE) {
            debug_printf("ERROR: POLYGON FILE %s IS TOO SHORT FOR ITS COUNTS \n", path);
            ok = false;
        }
    }
    // A header whose counts are all 0 is a valid empty model, and data then stays null.
    if (ok && size > 0) {
        data = static_cast<uint8_t *>(mem_malloc(int32_t(size), SRC, __LINE__));
        ok = data && file_read(int32_t(size), data, file);
    }
    if (ok) ok = read_arrays(data, size, p) && polygon_check(1, path, p);
    // Kept as the file has it, but a position that is no number is damage, and told.
    for (int32_t i = 0; ok && i < p->vertex_count; i++) {
        const auto &v = p->vertices[i];
        // Only reported: the model is still returned, and the loop ends at the first such vertex
        // so that a file prints one line at most.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            debug_printf("ERROR: VERTEX %d OF POLYGON FILE %s IS NOT A FINITE NUMBER \n", int(i),
                         path);
            break;
        }
    }
    // The new lists are empty and do not hold the loaded items. Calling polygon_finish on this
    // model would replace the loaded arrays with whatever has been added since.
    if (ok && with_lists) ok = polygon_create_build_lists(p) != 0;
    // Reached on success and failure alike once the file is open. The model has its own arrays, so
    // it does not need the raw data any more.
    free_block(data);
    file_close(file);
    if (!ok) {
        polygon_free(p);
        return nullptr;
    }
    return p;
}
