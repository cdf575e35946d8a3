// The shared-edge table, built in one global list of unique edges (one build at a time),
// and the bounding-box helpers.
#include "edge/edge.h"

#include "dbg/dbg.h"
#include "mem/mem.h"

// Numbers the distinct edges of a polygon model and works out box extents and corners.
// edge_build_table walks the triangles group by group, looks each side up in a linked list,
// appends it when it is new, and at the end has edge_store pack the list into the model's array.
// An edge's number is its position in that list, so items are never removed singly; the list is
// emptied as a whole, after a store or a failed build. The list is file-level state without a
// lock, so builds must not overlap. The box helpers do not touch it.
static const char SRC[] = "lib/src/edge/edge";

namespace {

struct edge_item {
    uint16_t a;
    uint16_t b;
    edge_item *next;
};

// `count` is both the number of items and the index the next one gets. `tail` means something only
// while `head` is set; it saves walking the list at each append.
struct edge_table {
    edge_item *head;
    edge_item *tail;
    int32_t count;
};

edge_table g_edges;

} // namespace

// Also puts the count back to 0 when there is no head, so that edge_add numbers a fresh list from
// 0.
int edge_table_is_empty(void) {
    if (g_edges.head) return 0;
    g_edges.count = 0;
    return 1;
}

// The key packs one corner in the low 16 bits and the other in the high: corners 2 and 5 make
// 0x00050002. Duplicates are not looked for, so edge_find has to come first. Returns the new
// index, or -1 with the list unchanged when memory runs out.
int32_t edge_add(uint32_t key) {
    auto *item = static_cast<edge_item *>(mem_calloc(1, sizeof(edge_item), SRC, __LINE__));
    if (!item) return -1;
    item->a = uint16_t(key & 0xFFFF);
    item->b = uint16_t(key >> 16);
    if (edge_table_is_empty())
        g_edges.head = item;
    else
        g_edges.tail->next = item;
    g_edges.tail = item;
    return g_edges.count++;
}

// Matches either direction, since neighbouring triangles often run their common side opposite
// ways: 5-2 finds 2-5. "Not found" is the current count, one past the last index, and not -1.
int32_t edge_find(uint32_t key) {
    uint16_t a = uint16_t(key & 0xFFFF);
    uint16_t b = uint16_t(key >> 16);
    int32_t index = 0;
    for (edge_item *item = g_edges.head; item; item = item->next, index++)
        if ((item->a == a && item->b == b) || (item->a == b && item->b == a)) return index;
    return g_edges.count;
}

void edge_clear(void) {
    edge_item *item = g_edges.head;
    while (item) {
        // Read before the item is freed; afterwards its link is gone.
        edge_item *next = item->next;
        mem_free(item, SRC, __LINE__);
        item = next;
    }
    g_edges = {};
}

// The new array is allocated before the old one is freed, so a failure leaves the model as it was
// and the list still full, for the caller to clear. An empty list stores a null array and a count
// of 0.
int edge_store(polygon_data *polygon) {
    uint32_t *edges = nullptr;
    if (g_edges.count > 0) {
        edges = static_cast<uint32_t *>(mem_calloc(g_edges.count, sizeof(uint32_t), SRC, __LINE__));
        if (!edges) return 0;
        int32_t i = 0;
        for (edge_item *item = g_edges.head; item && i < g_edges.count; item = item->next)
            edges[i++] = uint32_t(item->a) | uint32_t(item->b) << 16;
    }
    // A model written twice would otherwise lose its first table.
    if (polygon->edges) mem_free(polygon->edges, SRC, __LINE__);
    polygon->edges = edges;
    polygon->edge_count = g_edges.count;
    edge_clear();
    return 1;
}

// Index of edge (a, b) in the list, added when new; -1 when it cannot be added.
static int32_t edge_index(uint32_t a, uint32_t b) {
    uint32_t key = (a & 0xFFFF) | (b & 0xFFFF) << 16;
    int32_t index = edge_find(key);
    if (index == g_edges.count) index = edge_add(key);
    return index;
}

// The model's edge array and edge count change only when the whole build succeeds.
int edge_build_table(polygon_data *polygon) {
    if (!polygon) return 0;
    if (polygon->group_count > 0 && !polygon->groups) {
        debug_print("ERROR: POLYGON MODEL HAS NO GROUPS \n");
        return 0;
    }
    for (int32_t g = 0; g < polygon->group_count; g++) {
        polygon_group *group = &polygon->groups[g];
        int32_t first = group->first_polygon;
        int32_t count = group->polygon_count;
        // Subtracting avoids the overflow that first + count could cause, and `first` is checked
        // beforehand so that the difference is not negative. With 10 polygons, first 8 and count
        // 3, 3 exceeds 2 and the group is refused.
        if (count > 0 && (!polygon->polygons || first < 0 || first > polygon->polygon_count ||
                          count > polygon->polygon_count - first)) {
            debug_printf("ERROR: GROUP %d POLYGONS OUT OF RANGE \n", g);
            edge_clear();
            return 0;
        }
        int32_t lowest = 0xFFFF;
        // Corners are stored relative to the group; adding its first vertex gives model-wide
        // numbers, so groups can share edges.
        uint32_t f = uint32_t(group->first_vertex);
        for (int32_t p = first; p < first + count; p++) {
            polygon_record *poly = &polygon->polygons[p];
            uint32_t v[3] = {poly->vertex[0] + f, poly->vertex[1] + f, poly->vertex[2] + f};
            for (int k = 0; k < 3; k++) {
                // Pairs corners 0-1, 1-2 and 2-0, so edge[k] starts at corner k.
                int32_t index = edge_index(v[k], v[(k + 1) % 3]);
                if (index < 0) {
                    edge_clear();
                    return 0;
                }
                poly->edge[k] = uint16_t(index);
                if (index < lowest) lowest = index;
            }
        }
        group->first_edge = lowest;
        // A second pass, because the lowest index is known only after the group's last triangle.
        // Indices 7, 4 and 9 give first_edge 4 and stored values 3, 0 and 5.
        for (int32_t p = first; p < first + count; p++)
            for (int k = 0; k < 3; k++)
                polygon->polygons[p].edge[k] = uint16_t(polygon->polygons[p].edge[k] - lowest);
    }
    if (!edge_store(polygon)) {
        edge_clear();
        return 0;
    }
    return 1;
}

// Fills the box at *box_index and moves the index on; a box of another kind returns 0 and changes
// neither. The caller must have room at that index, as it is not checked here.
int edge_add_bounding_box(int32_t point_count, const float *points, int32_t *box_index,
                          polygon_box *boxes) {
    polygon_box *box = &boxes[*box_index];
    if (box->kind != 0) return 0;
    // Without points the box stays at the origin rather than reading past the array.
    float max_x = 0.0f, max_y = 0.0f, max_z = 0.0f;
    float min_x = 0.0f, min_y = 0.0f, min_z = 0.0f;
    if (point_count > 0 && points) {
        // The first point seeds both extremes. Starting from 0 would be wrong for points on one
        // side of the origin: x values -5 and -2 must give a maximum of -2.
        max_x = min_x = points[0];
        max_y = min_y = points[1];
        max_z = min_z = points[2];
        for (int32_t i = 1; i < point_count; i++) {
            const float *p = points + 3 * i;
            if (p[0] > max_x) max_x = p[0];
            if (p[0] < min_x) min_x = p[0];
            if (p[1] > max_y) max_y = p[1];
            if (p[1] < min_y) min_y = p[1];
            if (p[2] > max_z) max_z = p[2];
            if (p[2] < min_z) min_z = p[2];
        }
    }
    box->max_x = max_x;
    box->max_y = max_y;
    box->max_z = max_z;
    box->min_x = min_x;
    box->min_y = min_y;
    box->min_z = min_z;
    (*box_index)++;
    return 1;
}

// Writes 24 floats: four corners at max_z, then four at min_z in the same order, so corner i + 4
// lies opposite corner i along z. Another kind leaves `out` untouched.
int edge_box_corners(int32_t kind, float max_x, float max_y, float max_z, float min_x, float min_y,
                     float min_z, float *out) {
    if (kind != 0) return 0;
    const float corners[8][3] = {
        {min_x, min_y, max_z}, {min_x, max_y, max_z}, {max_x, max_y, max_z}, {max_x, min_y, max_z},
        {min_x, min_y, min_z}, {min_x, max_y, min_z}, {max_x, max_y, min_z}, {max_x, min_y, min_z},
    };
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < 3; k++)
            out[3 * i + k] = corners[i][k];
    return 1;
}
