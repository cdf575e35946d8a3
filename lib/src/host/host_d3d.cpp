// The host's Direct3D object: the devices it offers with their descriptions, and the
// creation of devices, viewports and materials.
#include "host/host_d3d.h"

#include <cstring>

#include "host/host_display_internal.h"

using guard = std::lock_guard<std::recursive_mutex>;

namespace {

// One offered device. The guid is what callers select it by, and hardware decides which of the two
// descriptions gets filled in.
struct device_info {
    host_guid guid;
    const char *description;
    const char *name;
    int hardware;
    uint32_t color_model;
};

// The position in this table is the device kind that device_create stores and device_descs indexes
// with, and also the order of enumeration. Each guid has to stay unique, because the lookup
// returns the first match.
const device_info DEVICES[] = {
    {{{0x48, 0x4d, 0x01, 0x00, 0x6d, 0x6f, 0x6e, 0x6f, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
       0x01}},
     "Mono software rasteriser",
     "Host mono software device",
     0,
     HOST_D3DCOLOR_MONO},
    {{{0x48, 0x4d, 0x02, 0x00, 0x72, 0x67, 0x62, 0x73, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
       0x02}},
     "RGB software rasteriser",
     "Host RGB software device",
     0,
     HOST_D3DCOLOR_RGB},
    {{{0x48, 0x4d, 0x03, 0x00, 0x68, 0x77, 0x67, 0x6c, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
       0x03}},
     "OpenGL hardware rasteriser",
     "Host hardware device",
     1,
     HOST_D3DCOLOR_RGB},
};
const int DEVICE_COUNT = int(sizeof DEVICES / sizeof DEVICES[0]);

// Clears the structure first, so a capability not set below reads as absent. Line and triangle
// capabilities both come from here and are therefore identical.
void fill_prim_caps(host_d3d_prim_caps *c) {
    memset(c, 0, sizeof *c);
    c->size = 56;
    c->misc_caps = HOST_D3DPMISCCAPS_MASKZ | HOST_D3DPMISCCAPS_CULLNONE | HOST_D3DPMISCCAPS_CULLCW |
                   HOST_D3DPMISCCAPS_CULLCCW;
    c->raster_caps = HOST_D3DPRASTERCAPS_DITHER | HOST_D3DPRASTERCAPS_ZTEST |
                     HOST_D3DPRASTERCAPS_SUBPIXEL | HOST_D3DPRASTERCAPS_FOGVERTEX;
    // Eight bits, one for each comparison, this time with "never" included.
    c->z_cmp_caps = 0xFF;
    // Every comparison but "never": the alpha test compares against a reference.
    c->alpha_cmp_caps = 0xFE;
    // Thirteen source blend bits against ten for the destination: the destination offers fewer
    // factors.
    c->src_blend_caps = 0x1FFF;
    c->dest_blend_caps = 0x3FF;
    c->shade_caps = HOST_D3DPSHADECAPS_COLORFLATRGB | HOST_D3DPSHADECAPS_COLORGOURAUDRGB |
                    HOST_D3DPSHADECAPS_SPECULARFLATRGB | HOST_D3DPSHADECAPS_SPECULARGOURAUDRGB |
                    HOST_D3DPSHADECAPS_ALPHAFLATBLEND | HOST_D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                    HOST_D3DPSHADECAPS_FOGFLAT | HOST_D3DPSHADECAPS_FOGGOURAUD;
    c->texture_caps = HOST_D3DPTEXTURECAPS_PERSPECTIVE | HOST_D3DPTEXTURECAPS_ALPHA |
                      HOST_D3DPTEXTURECAPS_TRANSPARENCY;
    c->texture_filter_caps = HOST_D3DPTFILTERCAPS_NEAREST | HOST_D3DPTFILTERCAPS_LINEAR;
    c->texture_blend_caps = HOST_D3DPTBLENDCAPS_DECAL | HOST_D3DPTBLENDCAPS_MODULATE |
                            HOST_D3DPTBLENDCAPS_DECALALPHA | HOST_D3DPTBLENDCAPS_MODULATEALPHA |
                            HOST_D3DPTBLENDCAPS_COPY | HOST_D3DPTBLENDCAPS_ADD;
    c->texture_address_caps = HOST_D3DPTADDRESSCAPS_WRAP | HOST_D3DPTADDRESSCAPS_MIRROR |
                              HOST_D3DPTADDRESSCAPS_CLAMP | HOST_D3DPTADDRESSCAPS_INDEPENDENTUV;
}

// Describes a working device. The colour model is the only input, so the RGB software device and
// the hardware device get the same description, and the mono one differs only in colour and
// lighting model.
void fill_device_desc(host_d3d_device_desc *desc, uint32_t color_model) {
    memset(desc, 0, sizeof *desc);
    desc->size = 204;
    desc->flags = 0x7FF;
    desc->color_model = color_model;
    desc->dev_caps = HOST_D3DDEVCAPS_FLOATTLVERTEX | HOST_D3DDEVCAPS_EXECUTESYSTEMMEMORY |
                     HOST_D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | HOST_D3DDEVCAPS_TEXTURESYSTEMMEMORY |
                     HOST_D3DDEVCAPS_TEXTUREVIDEOMEMORY | HOST_D3DDEVCAPS_DRAWPRIMTLVERTEX |
                     HOST_D3DDEVCAPS_CANRENDERAFTERFLIP;
    desc->transform_caps.size = 8;
    desc->transform_caps.caps = HOST_D3DTRANSFORMCAPS_CLIP;
    desc->clipping = 1;
    desc->lighting_caps.size = 16;
    desc->lighting_caps.caps = HOST_D3DLIGHTCAPS_POINT | HOST_D3DLIGHTCAPS_SPOT |
                               HOST_D3DLIGHTCAPS_DIRECTIONAL | HOST_D3DLIGHTCAPS_PARALLELPOINT;
    // The lighting model follows the colour model, so the two fields cannot disagree.
    desc->lighting_caps.lighting_model =
        color_model == HOST_D3DCOLOR_MONO ? HOST_D3DLIGHTINGMODEL_MONO : HOST_D3DLIGHTINGMODEL_RGB;
    desc->lighting_caps.num_lights = 8;
    fill_prim_caps(&desc->line_caps);
    fill_prim_caps(&desc->tri_caps);
    desc->device_render_bit_depth = HOST_DDBD_16 | HOST_DDBD_32;
    desc->device_zbuffer_bit_depth = HOST_DDBD_16 | HOST_DDBD_24 | HOST_DDBD_32;
    desc->max_buffer_size = 0;
    desc->max_vertex_count = 65535;
    desc->min_texture_width = desc->min_texture_height = 1;
    desc->max_texture_width = desc->max_texture_height = 2048;
}

// Fills whichever descriptions are asked for; either pointer may be null. kind is used as an index
// without a check, so it must come from device_kind_of or from a loop over the table.
void device_descs(int kind, host_d3d_device_desc *hw, host_d3d_device_desc *emu) {
    const device_info &info = DEVICES[kind];
    if (hw) {
        if (info.hardware) {
            fill_device_desc(hw, info.color_model);
        } else {
            // The side that does not apply is zeroed except for its size, so its colour model and
            // capabilities read as none. Kind 2 fills hw and blanks emu, kinds 0 and 1 do the
            // reverse.
            memset(hw, 0, sizeof *hw);
            hw->size = 204;
        }
    }
    if (emu) {
        if (info.hardware) {
            memset(emu, 0, sizeof *emu);
            emu->size = 204;
        } else {
            fill_device_desc(emu, info.color_model);
        }
    }
}

// Compares all 16 bytes and gives -1 for a null or unknown guid, which device_create turns into an
// invalid parameter error.
int device_kind_of(const host_guid *guid) {
    if (!guid) return -1;
    for (int i = 0; i < DEVICE_COUNT; i++)
        if (memcmp(guid->bytes, DEVICES[i].guid.bytes, 16) == 0) return i;
    return -1;
}

} // namespace

uint32_t host_dd_query_d3d(host_ddraw *dd, host_d3d **out) {
    guard lock(host_display().lock);
    if (!host_is_kind(dd, HOST_OBJ_DDRAW) || !out) return HOST_DDERR_INVALIDPARAMS;
    auto *d3d = new host_d3d();
    host_object_init(&d3d->obj, HOST_OBJ_D3D);
    d3d->dd = dd;
    // The new object points at the display object, so it takes a reference on it. Nothing after
    // this can fail, so the count needs no undoing.
    dd->obj.refs++;
    *out = d3d;
    return HOST_DD_OK;
}

// Hands back the same object with one more reference, not a second object, so each pointer
// obtained this way needs its own release.
uint32_t host_d3d_query_d3d2(host_d3d *d3d, host_d3d **out) {
    guard lock(host_display().lock);
    if (!host_is_kind(d3d, HOST_OBJ_D3D) || !out) return HOST_DDERR_INVALIDPARAMS;
    d3d->obj.refs++;
    *out = d3d;
    return HOST_DD_OK;
}

// Takes no display lock, so the callback does not run under one taken here. A callback that
// returns 0 ends the enumeration early, and the result is still success.
uint32_t host_d3d_enum_devices(host_d3d *d3d, host_d3d_enum_device_proc proc, void *context) {
    if (!host_is_kind(d3d, HOST_OBJ_D3D) || !proc) return HOST_DDERR_INVALIDPARAMS;
    for (int i = 0; i < DEVICE_COUNT; i++) {
        // Both descriptions live only for this turn of the loop; a callback that wants them later
        // has to copy them. The guid and the strings come from the static table and stay valid.
        host_d3d_device_desc hw, emu;
        device_descs(i, &hw, &emu);
        if (!proc(&DEVICES[i].guid, DEVICES[i].description, DEVICES[i].name, &hw, &emu, context))
            break;
    }
    return HOST_DD_OK;
}

// Shared by both ways of making a device. It does not lock, because each caller already holds the
// display lock.
static uint32_t device_create(const host_guid *guid, host_surface *target, host_d3d_device **out) {
    host_surface *t = host_surface_of(target);
    if (!t || !out) return HOST_DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The output has been set to null by now, so a failure from here on leaves the caller with no
    // stale device pointer. A bad target is refused earlier and leaves the output untouched.
    int kind = device_kind_of(guid);
    if (kind < 0) return HOST_DDERR_INVALIDPARAMS;
    // A device can only draw to a surface that is a GL target and also carries the 3D device
    // capability; having one of the two is not enough.
    if (!t->gl_target || !(t->caps & HOST_DDSCAPS_3DDEVICE)) return HOST_DDERR_INVALIDCAPS;
    auto *dev = new host_d3d_device();
    host_object_init(&dev->obj, HOST_OBJ_DEVICE);
    dev->device_kind = kind;
    dev->target = t;
    // The device keeps its target alive with a reference of its own, so the caller may release the
    // surface first.
    t->obj.refs++;
    host_device_defaults(dev);
    *out = dev;
    return HOST_DD_OK;
}

// Makes a device straight from the surface it will draw to, without needing a Direct3D object.
uint32_t host_surface_query_device(host_surface *surface, const host_guid *guid,
                                   host_d3d_device **out) {
    guard lock(host_display().lock);
    return device_create(guid, surface, out);
}

// The Direct3D object is only checked: it is not passed on, so the new device holds no reference
// to it.
uint32_t host_d3d_create_device2(host_d3d *d3d, const host_guid *guid, host_surface *target,
                                 host_d3d_device **out) {
    guard lock(host_display().lock);
    if (!host_is_kind(d3d, HOST_OBJ_D3D)) return HOST_DDERR_INVALIDPARAMS;
    return device_create(guid, target, out);
}

// The viewport starts out attached to no device, and neither it nor a material takes a reference
// on the Direct3D object.
uint32_t host_d3d_create_viewport(host_d3d *d3d, host_d3d_viewport **out) {
    guard lock(host_display().lock);
    if (!host_is_kind(d3d, HOST_OBJ_D3D) || !out) return HOST_DDERR_INVALIDPARAMS;
    auto *vp = new host_d3d_viewport();
    host_object_init(&vp->obj, HOST_OBJ_VIEWPORT);
    *out = vp;
    return HOST_DD_OK;
}

uint32_t host_d3d_create_material(host_d3d *d3d, host_d3d_material **out) {
    guard lock(host_display().lock);
    if (!host_is_kind(d3d, HOST_OBJ_D3D) || !out) return HOST_DDERR_INVALIDPARAMS;
    auto *m = new host_d3d_material();
    host_object_init(&m->obj, HOST_OBJ_MATERIAL);
    // The description starts zeroed apart from its size, so a caller reading it before setting it
    // sees a well-formed structure.
    m->desc.size = 80;
    *out = m;
    return HOST_DD_OK;
}

// Answers from the kind stored at creation, so the descriptions match what enumeration reported
// for the same guid. One of the two pointers may be null, but not both.
uint32_t host_device_get_caps(host_d3d_device *device, host_d3d_device_desc *hw,
                              host_d3d_device_desc *emu) {
    guard lock(host_display().lock);
    host_d3d_device *dev = host_device_of(device);
    if (!dev || (!hw && !emu)) return HOST_DDERR_INVALIDPARAMS;
    device_descs(dev->device_kind, hw, emu);
    return HOST_DD_OK;
}

// The device is only checked for validity; the format list does not depend on it. As with device
// enumeration, a callback returning 0 stops the loop and the call still succeeds.
uint32_t host_device_enum_texture_formats(host_d3d_device *device, host_d3d_enum_format_proc proc,
                                          void *context) {
    if (!host_device_of(device) || !proc) return HOST_DDERR_INVALIDPARAMS;
    int count = 0;
    const host_ddpixelformat *formats = host_texture_formats(&count);
    for (int i = 0; i < count; i++) {
        // Built afresh for each format, so anything the callback writes into it does not reach the
        // next one.
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_PIXELFORMAT;
        desc.caps.caps = HOST_DDSCAPS_TEXTURE;
        desc.pixel_format = formats[i];
        if (!proc(&desc, context)) break;
    }
    return HOST_DD_OK;
}
