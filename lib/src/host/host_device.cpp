// The host's Direct3D device: its default states, viewport list, render target,
// scenes, render and light states, transforms, matrices, and the checks before drawing.
#include "host/host_device.h"

#include <cstring>

#include "host/host_display_internal.h"

using guard = std::lock_guard<std::recursive_mutex>;

// Clearing the bytes gives 0.0f in each cell, so only the diagonal is left to write.
static void matrix_identity(float_matrix *m) {
    memset(m, 0, sizeof *m);
    for (int i = 0; i < 4; i++)
        m->m[i][i] = 1.0f;
}

// The target must be in place before this runs, because depth testing starts on only if the target
// has a depth buffer. Viewports, created matrices and the scene flag are not touched.
void host_device_defaults(host_d3d_device *dev) {
    memset(dev->states, 0, sizeof dev->states);
    uint32_t *s = dev->states;
    // The combined address state and its U and V parts start equal, the same agreement that
    // host_device_set_render_state restores when the combined one is written.
    s[HOST_D3DRS_TEXTUREADDRESS] = HOST_D3DTADDRESS_WRAP;
    s[HOST_D3DRS_TEXTUREADDRESSU] = HOST_D3DTADDRESS_WRAP;
    s[HOST_D3DRS_TEXTUREADDRESSV] = HOST_D3DTADDRESS_WRAP;
    s[HOST_D3DRS_TEXTUREPERSPECTIVE] = 1;
    s[HOST_D3DRS_ZENABLE] = dev->target && dev->target->zbuffer ? 1 : 0;
    s[HOST_D3DRS_FILLMODE] = HOST_D3DFILL_SOLID;
    s[HOST_D3DRS_SHADEMODE] = HOST_D3DSHADE_GOURAUD;
    s[HOST_D3DRS_ZWRITEENABLE] = 1;
    s[HOST_D3DRS_TEXTUREMAG] = HOST_D3DFILTER_NEAREST;
    s[HOST_D3DRS_TEXTUREMIN] = HOST_D3DFILTER_NEAREST;
    // ONE and ZERO together mean source * 1 + destination * 0, so a blended pixel simply replaces
    // the old one until the program chooses other factors.
    s[HOST_D3DRS_SRCBLEND] = HOST_D3DBLEND_ONE;
    s[HOST_D3DRS_DESTBLEND] = HOST_D3DBLEND_ZERO;
    s[HOST_D3DRS_TEXTUREMAPBLEND] = HOST_D3DTBLEND_MODULATE;
    s[HOST_D3DRS_CULLMODE] = HOST_D3DCULL_CCW;
    // Smaller or equal depth passes, so a second pass over the same geometry at the same depth is
    // still drawn.
    s[HOST_D3DRS_ZFUNC] = HOST_D3DCMP_LESSEQUAL;
    s[HOST_D3DRS_ALPHAFUNC] = HOST_D3DCMP_ALWAYS;
    s[HOST_D3DRS_PLANEMASK] = 0xFFFFFFFFu;
    s[HOST_D3DRS_LASTPIXEL] = 1;
    dev->ambient = 0;
    dev->material_handle = 0;
    matrix_identity(&dev->world);
    matrix_identity(&dev->view);
    matrix_identity(&dev->projection);
}

// Undoes host_device_add_viewport: the viewport leaves the list, stops being current, forgets its
// device and loses the reference the list held. For an unattached viewport it does nothing, so a
// second call is harmless. It takes no lock itself; host_device_delete_viewport calls it with the
// lock held.
void host_viewport_detach(host_d3d_viewport *vp) {
    host_d3d_device *dev = vp->device;
    if (!dev) return;
    for (size_t i = 0; i < dev->viewports.size(); i++)
        if (dev->viewports[i] == vp) {
            // Erasing moves the later entries down, so the loop stops at once. One match is
            // enough, because a viewport that already has a device cannot be added again.
            dev->viewports.erase(dev->viewports.begin() + long(i));
            break;
        }
    if (dev->current_viewport == vp) dev->current_viewport = nullptr;
    vp->device = nullptr;
    // The release comes last because it may drop the final reference, after which vp must not be
    // used.
    host_release(vp);
}

// A viewport belongs to at most one device, so one that is already attached is refused, even by
// its own device. The list entry counts as a reference, which keeps the viewport alive if the
// caller releases its own.
uint32_t host_device_add_viewport(host_d3d_device *device, host_d3d_viewport *viewport) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    if (!dev || !host_is_kind(viewport, HOST_OBJ_VIEWPORT) || viewport->device)
        return HOST_DDERR_INVALIDPARAMS;
    viewport->device = dev;
    viewport->obj.refs++;
    dev->viewports.push_back(viewport);
    return HOST_DD_OK;
}

uint32_t host_device_delete_viewport(host_d3d_device *device, host_d3d_viewport *viewport) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    // The viewport must belong to this very device; otherwise the detach would take it from
    // another device's list.
    if (!dev || !host_is_kind(viewport, HOST_OBJ_VIEWPORT) || viewport->device != dev)
        return HOST_DDERR_INVALIDPARAMS;
    host_viewport_detach(viewport);
    return HOST_DD_OK;
}

uint32_t host_device_set_current_viewport(host_d3d_device *device, host_d3d_viewport *viewport) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    if (!dev || !host_is_kind(viewport, HOST_OBJ_VIEWPORT)) return HOST_DDERR_INVALIDPARAMS;
    if (viewport->device != dev) return HOST_D3DERR_VIEWPORTHASNODEVICE;
    // No reference is added for the current viewport. The one held by the list covers it, and
    // host_viewport_detach clears this pointer before giving that reference up.
    dev->current_viewport = viewport;
    return HOST_DD_OK;
}

// Swaps the target outside a scene only, so one scene cannot be split over two surfaces. The
// render states stay as they are: HOST_D3DRS_ZENABLE is not worked out again for the new target.
uint32_t host_device_set_render_target(host_d3d_device *device, host_surface *target,
                                       uint32_t flags) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    host_surface *t = host_surface_of(target);
    if (!dev || !t) return HOST_DDERR_INVALIDPARAMS;
    if (!t->gl_target || !(t->caps & HOST_DDSCAPS_3DDEVICE)) return HOST_DDERR_INVALIDCAPS;
    if (dev->in_scene) return HOST_D3DERR_SCENE_IN_SCENE;
    // The new reference is taken before the old one is dropped, in case both are the same surface.
    // With one reference left the count goes 1, 2, 1; the other order would reach 0 and lose the
    // surface about to be stored.
    t->obj.refs++;
    host_release(dev->target);
    dev->target = t;
    return HOST_DD_OK;
}

// Opens the span in which drawing is allowed. Scenes do not nest: a second begin fails and leaves
// the first one open, so a single end still closes it.
uint32_t host_device_begin_scene(host_d3d_device *device) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    if (!dev) return HOST_DDERR_INVALIDPARAMS;
    if (dev->in_scene) return HOST_D3DERR_SCENE_IN_SCENE;
    dev->in_scene = 1;
    return HOST_DD_OK;
}

// Ending only clears the flag that draw_checked tests; nothing is drawn or shown from here.
uint32_t host_device_end_scene(host_d3d_device *device) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    if (!dev) return HOST_DDERR_INVALIDPARAMS;
    if (!dev->in_scene) return HOST_D3DERR_SCENE_NOT_IN_SCENE;
    dev->in_scene = 0;
    return HOST_DD_OK;
}

uint32_t host_device_set_render_state(host_d3d_device *device, uint32_t state, uint32_t value) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    // The state number is used directly as an array index, so it must lie from 1 to
    // HOST_D3DRS_COUNT - 1.
    if (!dev || state == 0 || state >= HOST_D3DRS_COUNT) return HOST_DDERR_INVALIDPARAMS;
    // The copy goes one way. Writing the combined state sets U and V, but writing U alone leaves
    // the combined value as it was, so code that needs the mode of one axis should read that axis.
    if (state == HOST_D3DRS_TEXTUREADDRESS) {
        dev->states[HOST_D3DRS_TEXTUREADDRESSU] = value;
        dev->states[HOST_D3DRS_TEXTUREADDRESSV] = value;
    }
    dev->states[state] = value;
    return HOST_DD_OK;
}

// Gives back the stored word as it is, whether it came from the defaults or from the program; on
// an error the caller's value is not written.
uint32_t host_device_get_render_state(host_d3d_device *device, uint32_t state, uint32_t *value) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    if (!dev || !value || state == 0 || state >= HOST_D3DRS_COUNT) return HOST_DDERR_INVALIDPARAMS;
    *value = dev->states[state];
    return HOST_DD_OK;
}

uint32_t host_device_set_light_state(host_d3d_device *device, uint32_t state, uint32_t value) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    if (!dev) return HOST_DDERR_INVALIDPARAMS;
    if (state == HOST_D3DLIGHTSTATE_MATERIAL)
        dev->material_handle = value;
    else if (state == HOST_D3DLIGHTSTATE_AMBIENT)
        dev->ambient = value;
    else if (state == 0 || state > 8)
        return HOST_DDERR_INVALIDPARAMS;
    return HOST_DD_OK;
}

// Maps a state number to the matrix inside the device, so that setting and getting cannot disagree
// about which one is meant. Null stands for an unknown number, which the callers turn into an
// error.
static float_matrix *transform_of(host_d3d_device *dev, uint32_t state) {
    switch (state) {
    case HOST_D3DTRANSFORMSTATE_WORLD:
        return &dev->world;
    case HOST_D3DTRANSFORMSTATE_VIEW:
        return &dev->view;
    case HOST_D3DTRANSFORMSTATE_PROJECTION:
        return &dev->projection;
    default:
        return nullptr;
    }
}

uint32_t host_device_set_transform(host_d3d_device *device, uint32_t state,
                                   const float_matrix *matrix) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    // The device is tested first because transform_of takes the address of a member and needs a
    // real device.
    float_matrix *m = dev ? transform_of(dev, state) : nullptr;
    if (!m || !matrix) return HOST_DDERR_INVALIDPARAMS;
    *m = *matrix;
    return HOST_DD_OK;
}

uint32_t host_device_get_transform(host_d3d_device *device, uint32_t state, float_matrix *matrix) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    float_matrix *m = dev ? transform_of(dev, state) : nullptr;
    if (!m || !matrix) return HOST_DDERR_INVALIDPARAMS;
    *matrix = *m;
    return HOST_DD_OK;
}

// A handle is the slot index plus one, which keeps 0 free to mean no matrix. Deleted slots are
// used again, lowest first: with handles 1, 2 and 3 made and 2 deleted, the next call returns 2,
// and the one after it 4.
uint32_t host_device_create_matrix(host_d3d_device *device, uint32_t *handle) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    if (!dev || !handle) return HOST_DDERR_INVALIDPARAMS;
    float_matrix m;
    matrix_identity(&m);
    for (size_t i = 0; i < dev->matrix_used.size(); i++)
        if (!dev->matrix_used[i]) {
            dev->matrix_used[i] = 1;
            // The slot still holds the deleted matrix, so it is set back to identity like a new
            // one.
            dev->matrices[i] = m;
            *handle = uint32_t(i + 1);
            return HOST_DD_OK;
        }
    // The two vectors must grow together, since matrix_of checks the handle against the size of
    // one and then indexes the other. After the push the size is already index + 1, which is the
    // handle.
    dev->matrices.push_back(m);
    dev->matrix_used.push_back(1);
    *handle = uint32_t(dev->matrices.size());
    return HOST_DD_OK;
}

// Turns a handle into a matrix, or null for no device, handle 0, a number past the end or a
// deleted slot. The range is tested before handle - 1 is used as an index. The pointer holds only
// until the vector grows, so callers use it at once under the lock and do not keep it.
static float_matrix *matrix_of(host_d3d_device *dev, uint32_t handle) {
    if (!dev || !handle || handle > dev->matrices.size() || !dev->matrix_used[handle - 1])
        return nullptr;
    return &dev->matrices[handle - 1];
}

uint32_t host_device_set_matrix(host_d3d_device *device, uint32_t handle,
                                const float_matrix *matrix) {
    guard lock(host_display().lock);
    float_matrix *m = matrix_of(host_device_of(device), handle);
    // A bad device, a bad handle and a null matrix all give this one code, so the caller cannot
    // tell them apart.
    if (!m || !matrix) return HOST_D3DERR_MATRIX_SETDATA_FAILED;
    *m = *matrix;
    return HOST_DD_OK;
}

uint32_t host_device_get_matrix(host_d3d_device *device, uint32_t handle, float_matrix *matrix) {
    guard lock(host_display().lock);
    float_matrix *m = matrix_of(host_device_of(device), handle);
    if (!m || !matrix) return HOST_D3DERR_MATRIX_GETDATA_FAILED;
    *matrix = *m;
    return HOST_DD_OK;
}

uint32_t host_device_delete_matrix(host_d3d_device *device, uint32_t handle) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    if (!matrix_of(dev, handle)) return HOST_DDERR_INVALIDPARAMS;
    // The slot is only marked free, because erasing it would shift the later matrices and change
    // what their handles mean. A second delete of the same handle fails until the slot is given
    // out again.
    dev->matrix_used[handle - 1] = 0;
    return HOST_DD_OK;
}

// The common path of both draw calls, run with the display lock held by the caller. It checks
// arguments, then scene and viewport, then indices, and nothing reaches hgl_draw until all have
// passed. A call that breaks several rules gets the code of the first one tested.
static uint32_t draw_checked(host_d3d_device *device, uint32_t primitive_type, uint32_t vertex_type,
                             const void *vertices, uint32_t vertex_count, int indexed,
                             const uint16_t *indices, uint32_t index_count, uint32_t flags) {
    host_d3d_device *dev = host_device_of(device);
    // A null vertex pointer is accepted only together with a count of zero.
    if (!dev || (!vertices && vertex_count)) return HOST_DDERR_INVALIDPARAMS;
    if (primitive_type < HOST_D3DPT_POINTLIST || primitive_type > HOST_D3DPT_TRIANGLEFAN)
        return HOST_D3DERR_INVALIDPRIMITIVETYPE;
    if (vertex_type < HOST_D3DVT_VERTEX || vertex_type > HOST_D3DVT_TLVERTEX)
        return HOST_D3DERR_INVALIDVERTEXTYPE;
    if (!dev->in_scene) return HOST_D3DERR_SCENE_NOT_IN_SCENE;
    if (!dev->current_viewport) return HOST_D3DERR_NOCURRENTVIEWPORT;
    // A 16-bit index reaches at most 65535, so 65536 vertices are the most that indices can
    // address. The same limit holds for draws without indices.
    if (vertex_count > 65536) return HOST_DDERR_INVALIDPARAMS;
    if (indexed) {
        if (!indices && index_count) return HOST_DDERR_INVALIDPARAMS;
        // Each index is checked before drawing starts, so a bad one near the end cannot leave a
        // half-drawn mesh. With 4 vertices the indices 0 to 3 pass and 4 is refused.
        for (uint32_t i = 0; i < index_count; i++)
            if (indices[i] >= vertex_count) return HOST_DDERR_INVALIDPARAMS;
    }
    // This is tested after the arguments, so a wrong argument keeps its own error code on
    // whichever thread the call is made.
    if (!hgl_on_thread()) return HOST_DDERR_GENERIC;
    return hgl_draw(dev, primitive_type, vertex_type, vertices, vertex_count, indexed, indices,
                    index_count, flags);
}

// Passes 0 for indexed, so the null index pointer and zero count are not examined and the vertices
// are used in the order given.
uint32_t host_device_draw_primitive(host_d3d_device *device, uint32_t primitive_type,
                                    uint32_t vertex_type, const void *vertices,
                                    uint32_t vertex_count, uint32_t flags) {
    guard lock(host_display().lock);
    return draw_checked(device, primitive_type, vertex_type, vertices, vertex_count, 0, nullptr, 0,
                        flags);
}

// Passes 1 for indexed even when index_count is 0, so an empty index list stays an indexed draw
// and does not turn into a plain one.
uint32_t host_device_draw_indexed_primitive(host_d3d_device *device, uint32_t primitive_type,
                                            uint32_t vertex_type, const void *vertices,
                                            uint32_t vertex_count, const uint16_t *indices,
                                            uint32_t index_count, uint32_t flags) {
    guard lock(host_display().lock);
    return draw_checked(device, primitive_type, vertex_type, vertices, vertex_count, 1, indices,
                        index_count, flags);
}
