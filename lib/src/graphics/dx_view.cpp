// Viewports, clears and the background material, and the Direct3D 2 objects.
#include "graphics/dx_view.h"

#include <cstring>

#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "mem/mem.h"

// Creates, describes, applies and clears the viewports of two Direct3D interfaces, and handles the
// background material and the second interface's objects. The record's d3d2 flag picks the
// interface whenever a clear, a viewport change or a background colour arrives. A viewport change
// fills a description, makes sure a viewport exists, applies the description, then stores the
// rectangle in the record and resets the projection. The second interface has to be queried, and
// its device present, before its viewport can be made. Host calls report through dx_check, and a
// zero from it counts as failure.
static const char SRC[] = "lib/src/graphics/dx_view";

static int64_t cycles_now() {
    cycle_count c;
    cycle_count_read(&c);
    // The high word is widened to 64 bits before the shift, because shifting a 32-bit value by 32
    // is undefined. A high word of 1 and a low word of 5 give 4294967301.
    return int64_t((uint64_t(uint32_t(c.high)) << 32) | c.low);
}

// The surface drawn into: the back surface, or the front one without a back.
static host_surface *render_target(app_record *app) {
    return app->buffers > 1 && app->surfaces[1] ? app->surfaces[1] : app->surfaces[0];
}

// --- viewports of both interfaces ---------------------------------------------------

// The two interfaces keep their own viewport on their own device; these do the work
// for either.
static void viewport_delete_on(host_d3d_device *device, host_d3d_viewport **viewport) {
    if (!*viewport) return;
    // The viewport is detached from its device before the reference goes. A failed detach is only
    // reported; the release still follows, and d3d_release_ref nulls the caller's pointer.
    if (device) dx_check(host_device_delete_viewport(device, *viewport), SRC, __LINE__);
    d3d_release_ref(viewport);
}

// Replaces whatever viewport the slot holds. Without an interface or device the old one stays;
// once past that test it is deleted first, so a later failure leaves the slot null.
static host_d3d_viewport *viewport_create_on(host_d3d *d3d, host_d3d_device *device,
                                             host_d3d_viewport **viewport) {
    if (!d3d || !device) return nullptr;
    viewport_delete_on(device, viewport);
    host_d3d_viewport *vp = nullptr;
    if (!dx_check(host_d3d_create_viewport(d3d, &vp), SRC, __LINE__)) return nullptr;
    // The new viewport reaches the caller's slot only after the device has accepted it. Until then
    // the local pointer holds the sole reference taken here, so a refusal must release it.
    if (!dx_check(host_device_add_viewport(device, vp), SRC, __LINE__)) {
        host_release(vp);
        return nullptr;
    }
    *viewport = vp;
    return vp;
}

// --- first-interface viewport ------------------------------------------------------

void viewport_delete(app_record *app) {
    if (app) viewport_delete_on(app->d3d_device, &app->d3d_viewport);
}

host_d3d_viewport *viewport_create(app_record *app) {
    return app ? viewport_create_on(app->d3d, app->d3d_device, &app->d3d_viewport) : nullptr;
}

// Fills a first-interface description, scaled in pixels per unit from the centre. A nonzero
// projection_height in the global record replaces the height in the vertical scale, and max_y then
// shrinks or grows to match.
void viewport_desc(int x, int y, int width, int height, host_d3d_viewport_desc *desc) {
    if (!desc) return;
    app_record *app = app_get();
    int32_t override_height = app ? app->projection_height : 0;
    memset(desc, 0, sizeof *desc);
    // Eleven four-byte fields, this one included, make up the 44 bytes.
    desc->size = 44;
    desc->x = uint32_t(x);
    desc->y = uint32_t(y);
    desc->width = uint32_t(width);
    desc->height = uint32_t(height);
    desc->scale_x = float(width) / 2.0f;
    desc->scale_y = float(override_height ? override_height : height) / 2.0f;
    desc->max_x = 1.0f;
    desc->max_y = 1.0f;
    // For 640 by 360 with an override of 480, scale_y is 240 and max_y is 0.5625 / 0.75 = 0.75, so
    // the half height is still 180 pixels. The width test avoids dividing by zero.
    if (override_height && width) desc->max_y = (float(height) / float(width)) / 0.75f;
    desc->min_z = 0.0f;
    desc->max_z = 1.0f;
}

// A null record leaves the description untouched, so the caller must not count on it being filled.
void viewport_desc_full(host_d3d_viewport_desc *desc, app_record *app) {
    if (app) viewport_desc(0, 0, app->width, app->height, desc);
}

int viewport_apply(const host_d3d_viewport_desc *desc, app_record *app) {
    if (!app || !app->d3d_viewport || !desc) return 0;
    return dx_check(host_viewport_set(app->d3d_viewport, desc), SRC, __LINE__);
}

// Goes through the wrapper rather than viewport_apply, so that the record's rectangle and the
// projection change along with the device's viewport.
void viewport_set_full(app_record *app) {
    if (app && app->d3d_viewport) gfx_set_viewport(0, 0, app->width, app->height, app);
}

// --- second-interface viewport -----------------------------------------------------

void viewport2_delete(app_record *app) {
    if (app) viewport_delete_on(app->d3d_device2, &app->d3d_viewport2);
}

host_d3d_viewport *viewport2_create(app_record *app) {
    return app ? viewport_create_on(app->direct3d2, app->d3d_device2, &app->d3d_viewport2)
               : nullptr;
}

// Same rectangle and override as viewport_desc, but expressed as a clip volume: x runs from -1
// over a width of 2, and y starts at the top edge and extends downwards.
void viewport2_desc(int x, int y, int width, int height, host_d3d_viewport2_desc *desc) {
    if (!desc) return;
    app_record *app = app_get();
    int32_t override_height = app ? app->projection_height : 0;
    memset(desc, 0, sizeof *desc);
    desc->size = 44;
    desc->x = uint32_t(x);
    desc->y = uint32_t(y);
    desc->width = uint32_t(width);
    desc->height = uint32_t(height);
    desc->clip_x = -1.0f;
    desc->clip_width = 2.0f;
    desc->clip_height = 2.0f;
    // With the override, 640 by 360 gives 0.75 * 2 = 1.5 here and a clip_y of 0.75, which keeps
    // the volume centred on zero. Without it the values are 2 and 1.
    if (override_height && width) desc->clip_height = (float(height) / float(width)) / 0.75f * 2.0f;
    desc->clip_y = desc->clip_height / 2.0f;
    desc->min_z = 0.0f;
    desc->max_z = 1.0f;
}

void viewport2_desc_full(host_d3d_viewport2_desc *desc, app_record *app) {
    if (app) viewport2_desc(0, 0, app->width, app->height, desc);
}

int viewport2_apply(const host_d3d_viewport2_desc *desc, app_record *app) {
    if (!app || !app->d3d_viewport2 || !desc) return 0;
    return dx_check(host_viewport_set2(app->d3d_viewport2, desc), SRC, __LINE__);
}

// --- driver slots ------------------------------------------------------------------

void d3d_clear(int color, int depth, int viewport, app_record *app) {
    if (!app || (!color && !depth)) return;
    host_d3d_viewport *vp = app->d3d2 ? app->d3d_viewport2 : app->d3d_viewport;
    // The background material is required for a depth-only clear as well.
    if (!vp || !app->background) return;
    uint32_t flags = 0;
    if (color) flags |= HOST_D3DCLEAR_TARGET;
    // Depth is cleared only when a z-buffer is both wanted and present. A depth-only request
    // without one ends with no flags and returns before the host call.
    if (depth && app->zbuffer_wanted && app->zbuffer) flags |= HOST_D3DCLEAR_ZBUFFER;
    if (!flags) return;
    // The whole window, whatever the viewport.
    host_d3d_rect rect = {0, 0, app->width, app->height};
    // The counter is read right around the host call, so clear_cycles covers the clear alone and
    // holds the latest one, not a sum.
    int64_t before = cycles_now();
    dx_check(host_viewport_clear(vp, 1, &rect, flags), SRC, __LINE__);
    int64_t after = cycles_now();
    if (app->stats) app->stats->clear_cycles = after - before;
}

void d3d_clear_all(app_record *app) {
    // Calls back through the driver table's clear slot instead of d3d_clear, so whichever routine
    // the table holds does the work.
    gfx_clear_viewport(1, 1, 1, app);
}

void d3d_set_viewport(int x, int y, int width, int height, app_record *app) {
    if (!app) return;
    if (app->d3d2) {
        host_d3d_viewport2_desc desc;
        viewport2_desc(x, y, width, height, &desc);
        // The second interface keeps its viewport between calls and makes one only when there is
        // none; the first interface builds a new one on every call.
        if (!app->d3d_viewport2) viewport2_create(app);
        viewport2_apply(&desc, app);
        // Only the current viewport is selected here, the render target stays as it is. The
        // surface is still passed because d3d2_set_target refuses a null one whatever its flags
        // say.
        d3d2_set_target(0, 1, render_target(app), app->d3d_viewport2, app);
    } else {
        host_d3d_viewport_desc desc;
        viewport_desc(x, y, width, height, &desc);
        viewport_create(app);
        viewport_apply(&desc, app);
    }
    // The rectangle is recorded even if a host call failed, and the projection below is rebuilt
    // from the same width and height.
    app->viewport.x = x;
    app->viewport.y = y;
    app->viewport.width = width;
    app->viewport.height = height;
    const app_projection_params &p = app->projection_params;
    gfx_set_projection(p.fov, p.near_plane, p.far_plane, p.projection_offset_x,
                       p.projection_offset_y, float(width), float(height), app);
}

void d3d_set_background(const float *color, app_record *app) {
    if (!app || !color || !app->d3d_viewport || !app->background) return;
    host_d3d_material_desc desc;
    memset(&desc, 0, sizeof desc);
    desc.size = 80;
    desc.ramp_size = 1;
    // The colour goes into the diffuse part alone; the memset leaves ambient, specular and
    // emissive at zero.
    d3d_material_set_color(1, color, &desc);
    if (!dx_check(host_material_set(app->background, &desc), SRC, __LINE__)) return;
    uint32_t handle = 0;
    // The viewport refers to its background by handle, not by pointer, so the material needs a
    // handle on the device before it can be attached.
    if (!dx_check(host_material_get_handle(app->background, app->d3d_device, &handle), SRC,
                  __LINE__))
        return;
    host_d3d_viewport *vp = app->d3d2 ? app->d3d_viewport2 : app->d3d_viewport;
    if (!vp) return;
    dx_check(host_viewport_set_background(vp, handle), SRC, __LINE__);
}

// --- materials ---------------------------------------------------------------------

host_d3d_material *d3d_background_create(app_record *app) {
    if (!app || !app->d3d) return nullptr;
    host_d3d_material *m = nullptr;
    // The new material is handed to the caller and not stored in the record.
    if (!dx_check(host_d3d_create_material(app->d3d, &m), SRC, __LINE__)) return nullptr;
    return m;
}

host_d3d_material_desc *d3d_material_desc_create(void) {
    // The block comes zeroed, so all four colours start as black with zero alpha. Give it back
    // with d3d_material_desc_free.
    auto *desc = static_cast<host_d3d_material_desc *>(
        mem_calloc(1, sizeof(host_d3d_material_desc), SRC, __LINE__));
    if (!desc) return nullptr;
    desc->size = 80;
    desc->ramp_size = 1;
    return desc;
}

void d3d_material_desc_free(host_d3d_material_desc *desc) {
    if (desc) mem_free(desc, SRC, __LINE__);
}

void d3d_material_set_color(int which, const float *color, host_d3d_material_desc *desc) {
    if (!desc || !color) return;
    host_d3d_color_value *c = nullptr;
    switch (which) {
    case 0:
        c = &desc->ambient;
        break;
    case 1:
        c = &desc->diffuse;
        break;
    case 2:
        c = &desc->specular;
        break;
    case 3:
        c = &desc->emissive;
        break;
    default:
        return;
    }
    // Input is ordered blue, green, red, alpha, so the outer two swap: {0.1, 0.2, 0.9, 1} becomes
    // r 0.9, g 0.2, b 0.1, a 1. An unknown selector has already returned without a change.
    c->r = color[2];
    c->g = color[1];
    c->b = color[0];
    c->a = color[3];
}

// --- Direct3D 2 objects ------------------------------------------------------------

int d3d2_query(app_record *app) {
    if (!app || !app->d3d2 || !app->d3d) return 0;
    host_d3d *d3d2 = nullptr;
    if (!dx_check(host_d3d_query_d3d2(app->d3d, &d3d2), SRC, __LINE__)) return 0;
    app->direct3d2 = d3d2;
    return 1;
}

// Lets go of the viewport and device before the interface they came from. It must run while the
// record still holds d3d, since otherwise it returns before releasing anything. A repeated call
// finds null pointers and does nothing.
void d3d2_release(app_record *app) {
    if (!app || !app->d3d) return;
    d3d_release_ref(&app->d3d_viewport2);
    d3d_release_ref(&app->d3d_device2);
    d3d_release_ref(&app->direct3d2);
}

int d3d2_set_target(int set_target, int set_viewport, host_surface *surface,
                    host_d3d_viewport *viewport, app_record *app) {
    // Both pointers are required even when the matching flag is off. With neither flag set the
    // result is 1.
    if (!surface || !viewport || !app || !app->direct3d2 || !app->d3d_device2) return 0;
    int result = 1;
    if (set_target)
        result =
            dx_check(host_device_set_render_target(app->d3d_device2, surface, 0), SRC, __LINE__);
    if (set_viewport)
        result =
            dx_check(host_device_set_current_viewport(app->d3d_device2, viewport), SRC, __LINE__);
    return result;
}
