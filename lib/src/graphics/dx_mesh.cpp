// Mesh drawing through transformed vertices, and palette page operations.
#include "graphics/dx_mesh.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/vertex_op.h"
#include "host/host_display.h"
#include "polygon/polygon.h"

// Puts model vertices through a matrix on the processor and draws them as already transformed
// vertices, and recolours single pages of a palette. A transformed draw copies the array's
// vertices to a shared scratch buffer, overwrites position and rhw there, then submits the copy
// through a loop that retries while the device is busy. The palette half is independent of this:
// restore, fade and blend clip a page to the palette and rewrite its packed source colours from
// the float or argb copies. They leave the device entries alone, so a changed page still has to be
// converted and uploaded.
static const char SRC[] = "lib/src/graphics/dx_mesh";

// Running total over both draw routines; nothing resets it, so callers compare two readings.
static int32_t wait_count = 0;

int32_t mesh_wait_count(void) {
    return wait_count;
}

// Calls again with the same context until the device gives some other result, so the vertices must
// stay valid and unchanged until this returns. Only that final result reaches dx_check; busy
// answers are counted, not reported.
static void draw_checked(uint32_t (*draw)(host_d3d_device *, const void *), host_d3d_device *device,
                         const void *context) {
    uint32_t r;
    while ((r = draw(device, context)) == HOST_DDERR_WASSTILLDRAWING)
        wait_count++;
    dx_check(r, SRC, __LINE__);
}

static uint32_t draw_array_indexed(host_d3d_device *device, const void *context) {
    const auto *a = static_cast<const vertex_array *>(context);
    return host_device_draw_indexed_primitive(device, a->primitive_type, HOST_D3DVT_TLVERTEX,
                                              a->vertices, uint32_t(a->vertex_count), a->indices,
                                              uint32_t(a->index_count), HOST_D3DDP_WAIT);
}

static uint32_t draw_one_triangle(host_d3d_device *device, const void *context) {
    return host_device_draw_primitive(device, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX, context,
                                      3, HOST_D3DDP_WAIT);
}

void mesh_draw_indexed(vertex_array *array, host_d3d_device *device, app_record *app) {
    if (!array || !device || !array->vertices || !array->indices || array->index_count <= 0) return;
    draw_checked(draw_array_indexed, device, array);
}

void mesh_draw_triangle(const void *vertices, host_d3d_device *device) {
    if (!vertices || !device) return;
    draw_checked(draw_one_triangle, device, vertices);
}

// Colours and texture coordinates in out are left as they were, so the caller fills them
// beforehand. With h = (320, 240, 5, 2) a vertex gets sx 160, sy 120, rhw 0.5 and sz 2.5; depth
// mode 1 adds mesh_depth to that sz, and mode 2 replaces it.
void mesh_project_vertices(const float_matrix *m, const polygon_vector *positions, int32_t count,
                           const vertex_op *options, host_d3d_tlvertex *out) {
    int depth_mode = options->mesh[1];
    for (int32_t j = 0; j < count; j++) {
        float_vector3 p = {positions[j].x, positions[j].y, positions[j].z};
        // The offset is added before the matrix is applied, so it is measured in the positions'
        // own space, not in pixels.
        if (options->mesh[0]) {
            p.x += options->mesh_offset[0];
            p.y += options->mesh_offset[1];
            p.z += options->mesh_offset[2];
        }
        float_vector4 h;
        mat_transform4(m, &p, &h);
        host_d3d_tlvertex &v = out[j];
        // The test keeps the divisions away from a zero or negative w; a NaN also fails it and
        // takes the else branch.
        if (h.w > 0.0f) {
            v.sx = h.x / h.w;
            v.sy = h.y / h.w;
            v.rhw = 1.0f / h.w;
            if (depth_mode == 1)
                v.sz = h.z / h.w + options->mesh_depth;
            else if (depth_mode == 2)
                v.sz = options->mesh_depth;
            else
                v.sz = h.z / h.w;
        } else {
            // Behind the eye: off screen.
            v.sx = v.sy = v.sz = v.rhw = -1.0f;
        }
    }
}

// The projected vertices go to a copy of the group's vertices: the array keeps its
// lit positions for the group's ordinary draws.
static std::vector<host_d3d_tlvertex> scratch;

void mesh_draw_transformed(float_matrix *world, vertex_array *array, render_group *group,
                           render_state *state, polygon_group *range, const vertex_op *options,
                           app_record *app) {
    if (!app || !app->d3d2 || !app->d3d_device2 || !world || !array || !group || !options) return;
    const polygon_data *model = group->model;
    if (!model || !model->vertices || !array->vertices || array->vertex_count <= 0) return;
    int32_t first = range ? range->first_vertex : 0;
    int32_t count = range ? range->vertex_count : model->vertex_count;
    // The sum is taken in 64 bits so that a huge first plus count cannot wrap round and pass.
    if (first < 0 || count < 0 || int64_t(first) + count > model->vertex_count) {
        debug_printf("ERROR: MESH VERTICES OUT OF RANGE \n");
        return;
    }
    // The scratch buffer holds array->vertex_count vertices, so projecting more would write past
    // its end.
    if (count > array->vertex_count) count = array->vertex_count;

    scratch.resize(size_t(array->vertex_count));
    // The whole array is copied, not just the projected part, because the indices may refer to any
    // of it and the colours and texture coordinates come from here.
    memcpy(scratch.data(), array->vertices, scratch.size() * sizeof(host_d3d_tlvertex));
    float_matrix m;
    mat_mul(world, &app->screen_matrix, &m);
    mesh_project_vertices(&m, model->vertices + first, count, options, scratch.data());
    // A shallow copy: indices, counts and primitive type are shared with the caller's array, and
    // only the vertex pointer is redirected.
    vertex_array projected = *array;
    projected.vertices = scratch.data();
    mesh_draw_indexed(&projected, app->d3d_device2, app);
}

// ---- palette pages

// The page's entries that lie inside the palette.
static bool page_range(int page, const tex_palette *p, int32_t *first, int32_t *count) {
    if (!p || !p->source || page < 0 || page >= p->pages) return false;
    *first = page * p->entries_per_page;
    *count = p->entries_per_page;
    // A last page may be partly filled: with 20 entries and 16 per page, page 1 starts at 16 and
    // is cut to 4.
    if (*first + *count > p->entries) *count = p->entries - *first;
    return *count > 0;
}

static uint8_t round_byte(float v) {
    // Written as a negated comparison so that NaN gives 0 as well as negative values do.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint8_t(lrintf(v));
}

static uint8_t trunc_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint8_t(v);
}

void palette_page_restore(int page, tex_palette *palette) {
    int32_t first, count;
    if (!page_range(page, palette, &first, &count)) return;
    for (int32_t k = first; k < first + count; k++) {
        // The argb copy is preferred since it is exact; with neither copy the entry keeps its
        // present colour.
        if ((palette->flags & 2) && palette->argb) {
            palette->source[k] = palette->argb[k];
        } else if (palette->floats) {
            const float *f = &palette->floats[4 * k];
            uint32_t w = 0;
            for (int c = 0; c < 4; c++)
                w |= uint32_t(trunc_byte(f[c])) << (8 * c);
            palette->source[k] = w;
        }
    }
}

void palette_page_fade(float x, int page, tex_palette *palette) {
    int32_t first, count;
    if (!page_range(page, palette, &first, &count) || !palette->floats) return;
    for (int32_t k = first; k < first + count; k++) {
        const float *f = &palette->floats[4 * k];
        // The top byte is kept from the current colour; only the three lower bytes are scaled. A
        // component of 200 at x = 0.25 becomes 50, and results above 255 are clamped. Scaling
        // starts from the float copy, so repeated fades do not accumulate error.
        uint32_t w = palette->source[k] & 0xFF000000u;
        for (int c = 0; c < 3; c++)
            w |= uint32_t(round_byte(x * f[c])) << (8 * c);
        palette->source[k] = w;
    }
}

void palette_page_blend(float a, float b, const float *target, int page, tex_palette *palette) {
    int32_t first, count;
    if (!target || !page_range(page, palette, &first, &count) || !palette->floats) return;
    for (int32_t k = first; k < first + count; k++) {
        const float *f = &palette->floats[4 * k];
        uint32_t w = palette->source[k] & 0xFF000000u;
        // Each component is a * copy + b * target, with target in the floats' order, lowest byte
        // first. For a = 0.75, b = 0.25, a copy of 100 and a target of 200 give 125.
        for (int c = 0; c < 3; c++)
            w |= uint32_t(round_byte(a * f[c] + b * target[c])) << (8 * c);
        palette->source[k] = w;
    }
}
