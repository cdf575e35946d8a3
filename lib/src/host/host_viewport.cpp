// Viewports and materials of the host's Direct3D device.
#include "host/host_viewport.h"

#include "host/host_display_internal.h"

using guard = std::lock_guard<std::recursive_mutex>;

// Stores the first description form. A bad kind, a null pointer or an empty size is refused before
// the device is looked at, and a refusal leaves the stored description and its form as they were.
uint32_t host_viewport_set(host_d3d_viewport *viewport, const host_d3d_viewport_desc *desc) {
    // The mutex is recursive, so a thread that already holds the display lock can call in without
    // deadlock.
    guard lock(host_display().lock);
    if (!host_is_kind(viewport, HOST_OBJ_VIEWPORT) || !desc || desc->width == 0 ||
        desc->height == 0)
        return HOST_DDERR_INVALIDPARAMS;
    if (!viewport->device) return HOST_D3DERR_VIEWPORTHASNODEVICE;
    viewport->desc1 = *desc;
    // has_desc names the form set last, 1 or 2. Setting one form makes the getter of the other
    // fail until that form is set again.
    viewport->has_desc = 1;
    return HOST_DD_OK;
}

// Fails unless the first form was the last one set: nothing is converted between the two forms. No
// device is needed to read.
uint32_t host_viewport_get(host_d3d_viewport *viewport, host_d3d_viewport_desc *desc) {
    guard lock(host_display().lock);
    if (!host_is_kind(viewport, HOST_OBJ_VIEWPORT) || !desc || viewport->has_desc != 1)
        return HOST_DDERR_INVALIDPARAMS;
    *desc = viewport->desc1;
    return HOST_DD_OK;
}

uint32_t host_viewport_set2(host_d3d_viewport *viewport, const host_d3d_viewport2_desc *desc) {
    guard lock(host_display().lock);
    // Written as !(a > 0) so that NaN is refused along with zero and negatives;
    // host_viewport_mapping divides by both clip sizes.
    if (!host_is_kind(viewport, HOST_OBJ_VIEWPORT) || !desc || desc->width == 0 ||
        desc->height == 0 || !(desc->clip_width > 0.0f) || !(desc->clip_height > 0.0f))
        return HOST_DDERR_INVALIDPARAMS;
    if (!viewport->device) return HOST_D3DERR_VIEWPORTHASNODEVICE;
    viewport->desc2 = *desc;
    viewport->has_desc = 2;
    return HOST_DD_OK;
}

uint32_t host_viewport_get2(host_d3d_viewport *viewport, host_d3d_viewport2_desc *desc) {
    guard lock(host_display().lock);
    if (!host_is_kind(viewport, HOST_OBJ_VIEWPORT) || !desc || viewport->has_desc != 2)
        return HOST_DDERR_INVALIDPARAMS;
    *desc = viewport->desc2;
    return HOST_DD_OK;
}

// Keeps the handle, not the material, so a later host_material_set shows at the next clear. Handle
// 0 finds no material and is refused.
uint32_t host_viewport_set_background(host_d3d_viewport *viewport, uint32_t material_handle) {
    guard lock(host_display().lock);
    if (!host_is_kind(viewport, HOST_OBJ_VIEWPORT) || !host_material_by_handle(material_handle))
        return HOST_DDERR_INVALIDPARAMS;
    viewport->background = material_handle;
    return HOST_DD_OK;
}

// Fills the scale and origin that take clip coordinates to target pixels: x becomes ox + sx * x
// and y becomes oy - sy * y. Takes no lock itself.
void host_viewport_mapping(const host_d3d_viewport *vp, host_viewport_map *map) {
    float x0, x1, y0, y1;
    if (vp->has_desc == 2) {
        const host_d3d_viewport2_desc &d = vp->desc2;
        map->sx = float(d.width) / d.clip_width;
        map->sy = float(d.height) / d.clip_height;
        // Puts clip_x on the rectangle's left edge. With x 0, width 640, clip_x -1 and clip_width
        // 2, sx is 320 and ox is 320, so -1 lands on 0 and 1 on 640.
        map->ox = float(d.x) - d.clip_x * map->sx;
        map->oy = float(d.y) + d.clip_y * map->sy;
        map->min_z = d.min_z;
        map->max_z = d.max_z;
        map->rect_x = int32_t(d.x);
        map->rect_y = int32_t(d.y);
        map->rect_w = int32_t(d.width);
        map->rect_h = int32_t(d.height);
        x0 = d.clip_x;
        x1 = d.clip_x + d.clip_width;
        // clip_y is the top edge, so the volume reaches down from it by clip_height.
        y0 = d.clip_y - d.clip_height;
        y1 = d.clip_y;
    } else {
        const host_d3d_viewport_desc &d = vp->desc1;
        map->sx = d.scale_x;
        map->sy = d.scale_y;
        // This form has its origin at the centre of the rectangle and reaches max_x and max_y to
        // either side of it.
        map->ox = float(d.x) + float(d.width) / 2.0f;
        map->oy = float(d.y) + float(d.height) / 2.0f;
        map->min_z = d.min_z;
        map->max_z = d.max_z;
        map->rect_x = int32_t(d.x);
        map->rect_y = int32_t(d.y);
        map->rect_w = int32_t(d.width);
        map->rect_h = int32_t(d.height);
        x0 = -d.max_x;
        x1 = d.max_x;
        y0 = -d.max_y;
        y1 = d.max_y;
    }
    // The clip volume on the target, kept inside the viewport rectangle.
    float cx0 = map->ox + map->sx * x0, cx1 = map->ox + map->sx * x1;
    // Clip y grows upwards and target y downwards, so the upper bound y1 gives the smaller row.
    float cy0 = map->oy - map->sy * y1, cy1 = map->oy - map->sy * y0;
    auto clampi = [](float v, int32_t lo, int32_t hi) {
        // Adding a half before the cut rounds to the nearest pixel: 319.6 becomes 320.
        int32_t i = int32_t(v + 0.5f);
        return i < lo ? lo : (i > hi ? hi : i);
    };
    map->clip_x0 = clampi(cx0, map->rect_x, map->rect_x + map->rect_w);
    map->clip_x1 = clampi(cx1, map->rect_x, map->rect_x + map->rect_w);
    map->clip_y0 = clampi(cy0, map->rect_y, map->rect_y + map->rect_h);
    map->clip_y1 = clampi(cy1, map->rect_y, map->rect_y + map->rect_h);
}

uint32_t host_viewport_clear(host_d3d_viewport *viewport, uint32_t count,
                             const host_d3d_rect *rects, uint32_t flags) {
    guard lock(host_display().lock);
    if (!host_is_kind(viewport, HOST_OBJ_VIEWPORT) || (count && !rects))
        return HOST_DDERR_INVALIDPARAMS;
    host_d3d_device *dev = viewport->device;
    if (!dev) return HOST_D3DERR_VIEWPORTHASNODEVICE;
    // Nothing to clear counts as success, even on a thread where drawing would fail.
    if (!count || !(flags & (HOST_D3DCLEAR_TARGET | HOST_D3DCLEAR_ZBUFFER))) return HOST_DD_OK;
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // With no background material the clear colour stays opaque black; with one, only its diffuse
    // red, green and blue are taken and alpha stays 1.
    host_d3d_material *m = host_material_by_handle(viewport->background);
    if (m) {
        rgba[0] = m->desc.diffuse.r;
        rgba[1] = m->desc.diffuse.g;
        rgba[2] = m->desc.diffuse.b;
    }
    if (!hgl_on_thread()) return HOST_DDERR_GENERIC;
    return hgl_clear(dev->target, rects, count, flags, rgba, 1.0f) ? HOST_DD_OK
                                                                   : HOST_DDERR_GENERIC;
}

// Handles are positions counted from 1: handle 3 reads slot 2, and 0 or a number past the end
// gives null. Takes no lock, so the caller must hold the display lock.
host_d3d_material *host_material_by_handle(uint32_t handle) {
    host_display_state &d = host_display();
    if (!handle || handle > d.materials.size()) return nullptr;
    return d.materials[handle - 1];
}

uint32_t host_material_set(host_d3d_material *material, const host_d3d_material_desc *desc) {
    guard lock(host_display().lock);
    if (!host_is_kind(material, HOST_OBJ_MATERIAL) || !desc) return HOST_DDERR_INVALIDPARAMS;
    material->desc = *desc;
    return HOST_DD_OK;
}

uint32_t host_material_get(host_d3d_material *material, host_d3d_material_desc *desc) {
    guard lock(host_display().lock);
    if (!host_is_kind(material, HOST_OBJ_MATERIAL) || !desc) return HOST_DDERR_INVALIDPARAMS;
    *desc = material->desc;
    return HOST_DD_OK;
}

// Gives a material its handle on the first call and the same one afterwards. The device must be
// valid but is not recorded with the handle.
uint32_t host_material_get_handle(host_d3d_material *material, host_d3d_device *device,
                                  uint32_t *handle) {
    host_display_state &d = host_display();
    guard lock(d.lock);
    if (!host_is_kind(material, HOST_OBJ_MATERIAL) || !host_device_of(device) || !handle)
        return HOST_DDERR_INVALIDPARAMS;
    if (!material->handle) {
        d.materials.push_back(material);
        // The size is read after the push, so the first material gets 1. Removing an entry from
        // the list would shift the later handles onto other materials.
        material->handle = uint32_t(d.materials.size());
    }
    *handle = material->handle;
    return HOST_DD_OK;
}
