// DirectDraw and Direct3D start-up and shutdown, the renderer's pools, present, lock
// and unlock, and the restore of lost surfaces.
#include "graphics/dx_init.h"

#include <cstring>

#include "file/registry.h"
#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_caps.h"
#include "graphics/dx_dbg.h"
#include "graphics/instance.h"
#include "graphics/psx.h"
#include "graphics/sort_list.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_sfx.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/dx_view.h"
#include "graphics/g_drv.h"
#include "host/host_result.h"
#include "list/list.h"
#include "mem/mem.h"
#include "stack/stack.h"

// Brings DirectDraw up through enumeration, adapter choice, display mode and surfaces, then adds a
// Direct3D device when use_d3d is set, keeping all handles in the app_record. The enumeration
// callbacks fill lists and counters there, and later steps choose from them. Slot 0 of the
// surfaces array is what the screen shows and slot 1 is the buffer drawn into; lock, unlock and
// flip all work on those slots. Shutdown undoes the work roughly in reverse, since surfaces and
// devices hang off the DirectDraw object and the old display mode can be restored only while that
// object lives.
static const char SRC[] = "lib/src/graphics/directx";

// Joins the two counter halves into one 64-bit value. The high half is made unsigned before the
// shift so that its sign cannot spread: high 1 and low 5 give 4294967301.
static int64_t cycles_now() {
    cycle_count c;
    cycle_count_read(&c);
    return int64_t((uint64_t(uint32_t(c.high)) << 32) | c.low);
}

// Wipes the whole record before stamping the sizes DirectDraw checks, so flags and dimensions must
// be filled in after this call, and a reused record needs it again before each query.
static void desc_header(host_surface_desc *desc) {
    memset(desc, 0, sizeof *desc);
    desc->size = 108;
    desc->pixel_format.size = 32;
}

// The nested capability records carry size fields of their own, so they are stamped one by one
// besides the outer size.
static void device_desc_header(host_d3d_device_desc *desc) {
    memset(desc, 0, sizeof *desc);
    desc->size = 204;
    desc->line_caps.size = 56;
    desc->tri_caps.size = 56;
    desc->transform_caps.size = 8;
    desc->lighting_caps.size = 16;
}

// --- small routines ----------------------------------------------------------------

int dx_pick_depth_bits(uint32_t depth_flags) {
    // The tests run in order of preference, not of size: a mask offering 16, 24 and 32 gives 16,
    // and 24 is chosen when none of the others is offered. A mask with none of these bits gives 0.
    if (depth_flags & HOST_DDBD_16) return 16;
    if (depth_flags & HOST_DDBD_32) return 32;
    if (depth_flags & HOST_DDBD_8) return 8;
    if (depth_flags & HOST_DDBD_24) return 24;
    return 0;
}

// Turns a bit count into its mask bit. An unlisted depth gives 0, which matches nothing in a
// device mask, so d3d_startup then falls back to dx_pick_depth_bits.
static uint32_t depth_flag(int bits) {
    switch (bits) {
    case 8:
        return HOST_DDBD_8;
    case 16:
        return HOST_DDBD_16;
    case 24:
        return HOST_DDBD_24;
    case 32:
        return HOST_DDBD_32;
    default:
        return 0;
    }
}

// The key is used for both the low and the high bound, so the range covers exactly one colour. A
// null surface returns 0, as a failed call does.
int dd_set_color_key(uint32_t key, host_surface *surface) {
    if (!surface) return 0;
    host_color_key ck = {key, key};
    return dx_check(host_surface_set_color_key(surface, HOST_DDCKEY_SRCBLT, &ck), SRC, __LINE__);
}

int dx_driver_init(app_record *app) {
    return 1;
}

void dx_driver_shutdown(app_record *app) {}

// The record comes zeroed, so desc starts out null and tex_format_destroy can tell whether there
// is a description to free.
tex_format *dx_alloc_texture_format(void) {
    return static_cast<tex_format *>(mem_calloc(1, sizeof(tex_format), SRC, __LINE__));
}

// Item destructor of the tex_formats list. A format owns its copied description, which therefore
// has to go before the format itself.
static void tex_format_destroy(void *item) {
    auto *format = static_cast<tex_format *>(item);
    if (!format) return;
    if (format->desc) mem_free(format->desc, SRC, __LINE__);
    mem_free(format, SRC, __LINE__);
}

// Positive while the new format belongs after the listed one: ascending bits per pixel,
// then alpha bits.
static int tex_format_compare(void *item, void *listed) {
    auto *a = static_cast<tex_format *>(item);
    auto *b = static_cast<tex_format *>(listed);
    if (b->format.bits_per_pixel != a->format.bits_per_pixel)
        return b->format.bits_per_pixel < a->format.bits_per_pixel;
    // Equal depths are decided by alpha: a 16-bit format with 4 alpha bits goes after a 16-bit one
    // with 1. Two formats equal in both give 0.
    return b->format.alpha_bits < a->format.alpha_bits;
}

// The list is created on the first add and gets the destructor with it, so from then on the list
// owns the formats put into it.
void dx_add_texture_format(tex_format *format, app_record *app) {
    if (!format || !app) return;
    if (!app->tex_formats) app->tex_formats = list_create(tex_format_destroy);
    if (app->tex_formats) list_insert_sorted(tex_format_compare, format, app->tex_formats);
}

// --- enumeration records -----------------------------------------------------------

static void dd_device_destroy(void *item) {
    // Besides serving the list, this is called directly by dd_enum_driver for an entry that never
    // got into the list. Either string may be null.
    auto *e = static_cast<dd_device_entry *>(item);
    if (!e) return;
    if (e->name) mem_free(e->name, SRC, __LINE__);
    if (e->description) mem_free(e->description, SRC, __LINE__);
    mem_free(e, SRC, __LINE__);
}

static void d3d_device_destroy(void *item) {
    auto *e = static_cast<d3d_device_entry *>(item);
    if (!e) return;
    if (e->name) mem_free(e->name, SRC, __LINE__);
    if (e->description) mem_free(e->description, SRC, __LINE__);
    mem_free(e, SRC, __LINE__);
}

// A missing GUID and one of sixteen zero bytes count as the same thing, and both enumeration
// callbacks skip such entries.
static bool guid_null(const host_guid *guid) {
    if (!guid) return true;
    for (uint8_t b : guid->bytes)
        if (b) return false;
    return true;
}

// Returns 1 on all paths, even when memory runs out, because 0 would end the DirectDraw
// enumeration early. GUID and strings are copied so that the entry outlives the callback.
static int dd_enum_driver(const host_guid *guid, const char *description, const char *name,
                          void *context) {
    auto *app = static_cast<app_record *>(context);
    // DirectDraw reports the primary display driver with a null GUID. Skipping it leaves
    // dd_devices with additional adapters, which is why dx_initialize reads an empty list as "use
    // the primary".
    if (guid_null(guid)) return 1;
    debug_printf("%s\n", name ? name : "");
    debug_printf("  %s\n", description ? description : "");
    auto *e = static_cast<dd_device_entry *>(mem_calloc(1, sizeof(dd_device_entry), SRC, __LINE__));
    if (!e) return 1;
    e->guid = *guid;
    e->name = mem_strdup(name ? name : "");
    e->description = mem_strdup(description ? description : "");
    if (!app->dd_devices) app->dd_devices = list_create(dd_device_destroy);
    // Until the list accepts the entry nobody else owns it, so a failure here has to destroy it on
    // the spot.
    if (!app->dd_devices || !list_prepend(e, app->dd_devices)) dd_device_destroy(e);
    return 1;
}

// Counts modes rather than storing them. With 640 by 480 at 16 bits requested, a 640 by 480 mode
// at 8 bits raises modes_enumerated but not modes_matched.
static int dd_enum_mode(const host_surface_desc *desc, void *context) {
    auto *app = static_cast<app_record *>(context);
    const uint32_t needed =
        HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PITCH | HOST_DDSD_PIXELFORMAT;
    // The flags say which fields the driver filled in. A mode lacking one of the four is skipped
    // uncounted, since its values would mean nothing.
    if ((desc->flags & needed) != needed) return 1;
    int rgb = (desc->pixel_format.flags & HOST_DDPF_RGB) ? 1 : 0;
    debug_printf("DD MODE: W %d H %d P %d RGB %d BPP %d \n", int(desc->width), int(desc->height),
                 int(desc->pitch), rgb, int(desc->pixel_format.rgb_bit_count));
    app->modes_enumerated++;
    if (int32_t(desc->width) == app->width && int32_t(desc->height) == app->height && rgb &&
        int32_t(desc->pixel_format.rgb_bit_count) == app->bpp) {
        app->modes_matched++;
        debug_print("DISPLAY MODE MATCH \n");
    }
    return 1;
}

// Copies no more than the source says it holds and no more than the target can take. A 172-byte
// source fills 172 bytes and the tail stays zero; a null source gives an all-zero record, which
// d3d_device_pick sees as having no flags.
static void copy_device_desc(host_d3d_device_desc *out, const host_d3d_device_desc *in) {
    memset(out, 0, sizeof *out);
    if (!in) return;
    uint32_t size = in->size < sizeof *out ? in->size : uint32_t(sizeof *out);
    memcpy(out, in, size);
}

// Both descriptions are kept because d3d_device_pick tells hardware from software devices by
// whether the hardware one has flags set. As in dd_enum_driver, all paths return 1 to keep the
// enumeration going.
static int d3d_enum_device(const host_guid *guid, const char *description, const char *name,
                           const host_d3d_device_desc *hw, const host_d3d_device_desc *emu,
                           void *context) {
    auto *app = static_cast<app_record *>(context);
    if (guid_null(guid)) return 1;
    debug_printf("%s\n", name ? name : "");
    debug_printf("  %s\n", description ? description : "");
    auto *e =
        static_cast<d3d_device_entry *>(mem_calloc(1, sizeof(d3d_device_entry), SRC, __LINE__));
    if (!e) return 1;
    e->guid = *guid;
    e->name = mem_strdup(name ? name : "");
    e->description = mem_strdup(description ? description : "");
    copy_device_desc(&e->hw_desc, hw);
    copy_device_desc(&e->emu_desc, emu);
    if (!app->d3d_devices) app->d3d_devices = list_create(d3d_device_destroy);
    if (!app->d3d_devices || !list_prepend(e, app->d3d_devices)) d3d_device_destroy(e);
    return 1;
}

static int d3d_enum_tex_format(const host_surface_desc *desc, void *context) {
    auto *app = static_cast<app_record *>(context);
    tex_format *format = dx_alloc_texture_format();
    if (!format) return 1;
    pixfmt_from_ddpf(&desc->pixel_format, &format->format);
    // The enumerator's description is good just for the duration of the callback, so the list
    // entry takes its own copy.
    format->desc = static_cast<host_surface_desc *>(mem_dup(sizeof(host_surface_desc), desc));
    dx_add_texture_format(format, app);
    return 1;
}

// list_visit passes one user pointer, so this record carries the settings in and the chosen entry
// out.
struct device_pick {
    app_record *app;
    d3d_device_entry *found;
};

static int d3d_device_pick(void *item, void *user) {
    auto *e = static_cast<d3d_device_entry *>(item);
    auto *pick = static_cast<device_pick *>(user);
    app_record *app = pick->app;
    bool fits;
    // A software device must have no hardware flags and an emulation colour model equal to the
    // requested one; for hardware, non-zero hardware flags are enough. The COLORMODEL flag is
    // tested first because it says whether color_model is valid.
    if (app->software_device) {
        uint32_t model = app->rgb_color_model ? HOST_D3DCOLOR_RGB : HOST_D3DCOLOR_MONO;
        fits = e->hw_desc.flags == 0 && (e->emu_desc.flags & HOST_D3DDD_COLORMODEL) &&
               e->emu_desc.color_model == model;
    } else {
        fits = e->hw_desc.flags != 0;
    }
    if (fits) {
        pick->found = e;
        return 0;
    }
    return 1;
}

static int print_tex_format(void *item, void *user) {
    auto *f = static_cast<tex_format *>(item);
    debug_printf("  PALETTE %d BITS %d RGBA %d:%d:%d:%d \n", f->format.palette_bits,
                 f->format.bits_per_pixel, f->format.red_bits, f->format.green_bits,
                 f->format.blue_bits, f->format.alpha_bits);
    return 1;
}

// --- the records the start-up fills ------------------------------------------------

template <typename T> static int alloc_record(T **slot) {
    // A slot that is already filled is kept, so calling this again neither leaks nor clears the
    // earlier record.
    if (!*slot) *slot = static_cast<T *>(mem_calloc(1, sizeof(T), SRC, __LINE__));
    return *slot != nullptr;
}

// The capability slots are untyped in app_record, so the caller supplies the byte size that
// alloc_record would take from its type.
static int alloc_void_record(void **slot, int32_t size) {
    if (!*slot) *slot = mem_calloc(1, size, SRC, __LINE__);
    return *slot != nullptr;
}

// Skips empty slots and nulls the ones it frees, which lets free_records clean up after an
// allocation that got only part of the way, and lets it run twice.
template <typename T> static void free_record(T **slot) {
    if (*slot) {
        mem_free(*slot, SRC, __LINE__);
        *slot = nullptr;
    }
}

// The descriptions and capability records the start-up reads into.
static int alloc_records(app_record *app) {
    // The results are gathered with &= instead of stopping at the first failure, so all slots are
    // tried and ok ends as 0 if one of them failed. dx_initialize then frees whatever was
    // obtained.
    int ok = 1;
    for (auto &desc : app->surface_descs)
        ok &= alloc_record(&desc);
    ok &= alloc_record(&app->display_mode);
    ok &= alloc_record(&app->primary_mode);
    ok &= alloc_void_record(&app->hw_dd_caps, sizeof(host_ddcaps));
    ok &= alloc_void_record(&app->emu_dd_caps, sizeof(host_ddcaps));
    ok &= alloc_void_record(&app->hw_device_desc, sizeof(host_d3d_device_desc));
    ok &= alloc_void_record(&app->emu_device_desc, sizeof(host_d3d_device_desc));
    return ok;
}

static void free_records(app_record *app) {
    for (auto &desc : app->surface_descs)
        free_record(&desc);
    free_record(&app->display_mode);
    free_record(&app->primary_mode);
    free_record(&app->hw_dd_caps);
    free_record(&app->emu_dd_caps);
    free_record(&app->hw_device_desc);
    free_record(&app->emu_device_desc);
}

// --- start-up ----------------------------------------------------------------------

// Steps 16 and on for the Direct3D device; returns the result, or -1 to return 0 at once.
static int d3d_startup(app_record *app, host_surface *target) {
    int result = 0;
    device_pick pick = {app, nullptr};
    list_visit(d3d_device_pick, &pick, app->d3d_devices);
    // Without a matching device the start-up ends here: on -1 dx_initialize returns 0 at once,
    // before dx_ready is set and before dx_matrix_initialize runs.
    if (!pick.found) return -1;
    d3d_device_entry *entry = pick.found;
    result = 1;
    // A hardware device that lists no depth formats is still usable: the request is dropped and
    // result stays 1, so the depth buffer block below is skipped.
    if (!app->software_device && entry->hw_desc.device_zbuffer_bit_depth == 0)
        app->zbuffer_wanted = 0;

    if (app->use_d3d && app->zbuffer_wanted) {
        // Failure is assumed until the depth surface has been both created and attached, so a
        // missing target also ends with 0.
        result = 0;
        if (target) {
            const host_d3d_device_desc &dev =
                app->software_device ? entry->emu_desc : entry->hw_desc;
            // The requested depth is kept if the device offers it. With 24 requested and a mask of
            // 16 and 32, depth_flag(24) finds no match and dx_pick_depth_bits returns 16.
            int depth = app->zbuffer_depth;
            if (!(dev.device_zbuffer_bit_depth & depth_flag(depth)))
                depth = dx_pick_depth_bits(dev.device_zbuffer_bit_depth);
            host_surface_desc desc;
            desc_header(&desc);
            desc.flags =
                HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_ZBUFFERBITDEPTH;
            desc.width = uint32_t(app->width);
            desc.height = uint32_t(app->height);
            // The depth buffer must sit in memory the chosen device can use: system memory for the
            // software rasteriser, video memory for hardware.
            desc.caps.caps =
                HOST_DDSCAPS_ZBUFFER |
                (app->software_device ? HOST_DDSCAPS_SYSTEMMEMORY : HOST_DDSCAPS_VIDEOMEMORY);
            desc.zbuffer_bit_depth = uint32_t(depth);
            // The attachment has to be in place before the device is created on the target below,
            // because Direct3D takes its depth buffer from the render target at that moment. If
            // creation fails, the attach is skipped.
            if (dx_check(host_dd_create_surface(app->ddraw, &desc, &app->zbuffer), SRC, __LINE__) &&
                dx_check(host_surface_add_attached(target, app->zbuffer), SRC, __LINE__)) {
                host_surface_desc got;
                desc_header(&got);
                dx_check(host_surface_get_desc(app->zbuffer, &got), SRC, __LINE__);
                debug_printf("%d-BIT Z BUFFER CREATED IN %s \n", depth,
                             app->software_device ? "SW" : "HW");
                result = 1;
            }
        }
    }

    if (result == 1) {
        // Querying the target surface for the device GUID is what creates the device in this
        // generation of Direct3D, so the device is tied to that surface.
        if (dx_check(host_surface_query_device(target, &entry->guid, &app->d3d_device), SRC,
                     __LINE__)) {
            auto *hw = static_cast<host_d3d_device_desc *>(app->hw_device_desc);
            auto *emu = static_cast<host_d3d_device_desc *>(app->emu_device_desc);
            // Both descriptions need their size fields set before the capabilities are read into
            // them.
            device_desc_header(hw);
            device_desc_header(emu);
            dx_check(host_device_get_caps(app->d3d_device, hw, emu), SRC, __LINE__);
            if (app->caps) debug_print("HAL \n");
            caps_print_device(app->caps, hw, app->caps_summary[CAPS_HW_TRIANGLE],
                              app->caps_summary[CAPS_HW_LINE]);
            if (app->caps) debug_print("HEL \n");
            caps_print_device(app->caps, emu, app->caps_summary[CAPS_EMU_TRIANGLE],
                              app->caps_summary[CAPS_EMU_LINE]);
            // Success must be earned again: a device whose texture formats cannot be enumerated is
            // refused, and d3d_device_record is set just when that step works.
            result = 0;
            if (dx_check(
                    host_device_enum_texture_formats(app->d3d_device, d3d_enum_tex_format, app),
                    SRC, __LINE__)) {
                debug_print("TEXTURE FORMATS: \n");
                list_visit(print_tex_format, nullptr, app->tex_formats);
                app->d3d_device_record = entry;
                result = 1;
            }
        }
    }

    // With d3d2 set, a second device is made through the Direct3D 2 interface on the same target
    // and GUID, next to the one already held in d3d_device.
    if (app->d3d2) {
        if (result == 1) {
            debug_print("INITIALIZE D3D 2 \n");
            if (!d3d2_query(app)) result = 0;
        }
        if (app->direct3d2)
            result = dx_check(
                host_d3d_create_device2(app->direct3d2, &entry->guid, target, &app->d3d_device2),
                SRC, __LINE__);
    }
    if (result == 0) return -1;

    debug_print("VIEWPORT INITIALIZE \n");
    host_d3d_viewport_desc desc1;
    // Both viewports go through the same order of create, describe and apply. The background is
    // made in between, after the first viewport has been applied.
    viewport_create(app);
    viewport_desc_full(&desc1, app);
    viewport_apply(&desc1, app);
    app->background = d3d_background_create(app);
    debug_print("VIEWPORT 2 INITIALIZE \n");
    host_d3d_viewport2_desc desc2;
    viewport2_create(app);
    viewport2_desc_full(&desc2, app);
    viewport2_apply(&desc2, app);
    // The Direct3D 2 device gets its target and viewport last, as d3d_viewport2 has to be set up
    // by then. Its result becomes the result of the whole routine.
    if (app->d3d2) result = d3d2_set_target(1, 1, app->surfaces[1], app->d3d_viewport2, app);
    return result;
}

// The stages build on one another: cooperative level, display mode, front surface, back buffers,
// Direct3D, then tables and first clear. A jump to finish still runs dx_matrix_initialize and
// returns 0, while the direct returns skip it.
int dx_initialize(app_record *app) {
    debug_print("INITIALIZE DD/D3D START \n");
    if (!app) return 0;
    if (app->driver_kind != 0 && app->driver_kind != 1) return 0;
    if (!alloc_records(app)) {
        free_records(app);
        return 0;
    }
    driver_table *table = nullptr;
    // The software driver also clears use_d3d, so the surfaces below are made without the 3D
    // capability and d3d_startup is not called.
    if (app->driver_kind == 0) {
        table = driver_table_build_d3d(app);
    } else {
        table = driver_table_build_sw(app);
        app->use_d3d = 0;
    }
    if (!table) return 0;
    app->driver_table = table;

    // Choosing an adapter other than the primary forces full screen. The setting stays even if the
    // enumeration below finds no such adapter and falls back to the primary.
    if (app->primary_device == 0) app->full_screen = 1;

    int result = 0;
    host_guid *device_guid = nullptr;
    if (dx_check(host_dd_enumerate(dd_enum_driver, app), SRC, __LINE__) && !app->primary_device) {
        // device_guid points into an entry owned by dd_devices, so the list must stay alive until
        // host_dd_create has used it. Left null, it makes DirectDraw open the primary display
        // driver.
        if (list_count(app->dd_devices) > 0)
            device_guid = &static_cast<dd_device_entry *>(app->dd_devices->head->item)->guid;
        else
            app->primary_device = 1;
    }

    // When another adapter does the drawing, the primary display is opened separately and its mode
    // recorded, so that dx_uninitialize can put it back.
    if (!app->primary_device && app->full_screen) {
        if (dx_check(host_dd_create(nullptr, &app->primary_ddraw), SRC, __LINE__)) {
            desc_header(app->primary_mode);
            if (dx_check(host_dd_get_display_mode(app->primary_ddraw, app->primary_mode), SRC,
                         __LINE__))
                app->primary_mode_known = 1;
            // The mode change on the primary is a best effort: its result is not looked at, and
            // start-up carries on with the chosen adapter if it is refused.
            if (host_dd_set_cooperative_level(app->primary_ddraw, app->window, HOST_DDSCL_NORMAL) ==
                HOST_DD_OK)
                host_dd_set_display_mode(app->primary_ddraw, uint32_t(app->width),
                                         uint32_t(app->height), uint32_t(app->bpp));
        }
    }

    host_ddcaps *hw_caps = static_cast<host_ddcaps *>(app->hw_dd_caps);
    host_ddcaps *emu_caps = static_cast<host_ddcaps *>(app->emu_dd_caps);
    if (!dx_check(host_dd_create(device_guid, &app->ddraw), SRC, __LINE__)) goto finish;
    if (app->full_screen) {
        // The current mode has to be read before the switch further down. display_mode_known tells
        // dx_uninitialize that there is a mode to restore.
        desc_header(app->display_mode);
        if (host_dd_get_display_mode(app->ddraw, app->display_mode) == HOST_DD_OK)
            app->display_mode_known = 1;
    }

    memset(hw_caps, 0, sizeof *hw_caps);
    memset(emu_caps, 0, sizeof *emu_caps);
    // DirectDraw reads the size field to learn which structure it is filling, so it is set after
    // the wipe and before the query.
    hw_caps->size = emu_caps->size = 364;
    dx_check(host_dd_get_caps(app->ddraw, hw_caps, emu_caps), SRC, __LINE__);
    if (app->caps) {
        debug_print("HAL \n");
        caps_print_driver(hw_caps);
        debug_print("HEL \n");
        caps_print_driver(emu_caps);
    }

    // The second DirectDraw interface is optional here: without it just the memory report is
    // skipped.
    if (dx_check(host_dd_query_dd2(app->ddraw, &app->ddraw2), SRC, __LINE__)) {
        debug_print("DIRECT DRAW 2 \n");
        if (!(hw_caps->caps & HOST_DDCAPS_NOHARDWARE)) {
            host_ddscaps caps = {HOST_DDSCAPS_OFFSCREENPLAIN};
            uint32_t total = 0, free_bytes = 0;
            host_dd_get_available_vid_mem(app->ddraw2, &caps, &total, &free_bytes);
            debug_printf("TOTAL %d FREE %d \n", int(total), int(free_bytes));
        }
    }

    // This has to come before the modes_matched test below. A count of zero leads to a message
    // there, not to a failure; the mode switch itself decides.
    dx_check(host_dd_enum_display_modes(app->ddraw, 0, nullptr, app, dd_enum_mode), SRC, __LINE__);

    // Fills d3d_devices for d3d_startup to pick from. A failure is not acted on here, since a
    // software driver needs no Direct3D device.
    if (dx_check(host_dd_query_d3d(app->ddraw, &app->d3d), SRC, __LINE__))
        dx_check(host_d3d_enum_devices(app->d3d, d3d_enum_device, app), SRC, __LINE__);

    if (app->full_screen) {
        if (app->modes_matched < 1) debug_print("NO REQUESTED DISPLAY MODES SUPPORTED \n");
        // DirectDraw allows flipping chains only in exclusive full-screen mode, so the level is
        // set before the mode and before any surface exists. A refused display mode ends the
        // start-up at once.
        if (dx_check(host_dd_set_cooperative_level(app->ddraw, app->window,
                                                   HOST_DDSCL_EXCLUSIVE | HOST_DDSCL_FULLSCREEN),
                     SRC, __LINE__)) {
            debug_print("EXCLUSIVE MODE \n");
            if (!dx_check(host_dd_set_display_mode(app->ddraw, uint32_t(app->width),
                                                   uint32_t(app->height), uint32_t(app->bpp)),
                          SRC, __LINE__))
                return 0;
        }
    } else {
        dx_check(host_dd_set_cooperative_level(app->ddraw, app->window, HOST_DDSCL_NORMAL), SRC,
                 __LINE__);
    }

    // With no acceleration at all, the front surface below is requested in system memory, whatever
    // the caller had set.
    if (hw_caps->caps & HOST_DDCAPS_NOHARDWARE) {
        debug_print("DIRECT DRAW: NO HARDWARE \n");
        app->system_memory = 1;
    }

    {
        // The count is forced into 1 to 3 to fit the surface slots: 0 becomes 1 and 5 becomes 3.
        if (app->buffers < 1) app->buffers = 1;
        if (app->buffers > 3) app->buffers = 3;
        host_surface_desc desc;
        desc_header(&desc);
        // Width and height are filled in below but not flagged, so DirectDraw ignores them: a
        // primary surface takes its size from the display mode.
        desc.flags = HOST_DDSD_CAPS;
        desc.width = uint32_t(app->width);
        desc.height = uint32_t(app->height);
        uint32_t caps = 0;
        // DirectDraw makes the whole flipping chain in one call, and the count leaves out the
        // front surface: 3 buffers ask for 2 back buffers. Windowed mode asks for no chain,
        // because its back buffers are created separately.
        if (app->full_screen && app->buffers > 1) {
            desc.flags |= HOST_DDSD_BACKBUFFERCOUNT;
            desc.back_buffer_count = uint32_t(app->buffers - 1);
            caps |= HOST_DDSCAPS_COMPLEX | HOST_DDSCAPS_FLIP;
        } else if (!app->full_screen) {
            caps |= HOST_DDSCAPS_FRONTBUFFER;
        }
        caps |= HOST_DDSCAPS_PRIMARYSURFACE;
        caps |= app->system_memory ? HOST_DDSCAPS_SYSTEMMEMORY : HOST_DDSCAPS_VIDEOMEMORY;
        if (app->use_d3d) caps |= HOST_DDSCAPS_3DDEVICE;
        desc.caps.caps = caps;
        if (!dx_check(host_dd_create_surface(app->ddraw, &desc, &app->surfaces[0]), SRC, __LINE__))
            goto finish;
        host_ddscaps got;
        if (app->caps && host_surface_get_caps(app->surfaces[0], &got) == HOST_DD_OK) {
            debug_print("DD FRONT SURFACE \n");
            caps_print_surface(got.caps);
        }
        desc_header(app->surface_descs[0]);
        dx_check(host_surface_get_desc(app->surfaces[0], app->surface_descs[0]), SRC, __LINE__);
    }

    if (!app->full_screen) {
        // In a window the front surface is the whole desktop, so the clipper keeps blits within
        // the visible part of this window.
        if (dx_check(host_dd_create_clipper(app->ddraw, 0, &app->clipper), SRC, __LINE__)) {
            dx_check(host_clipper_set_window(app->clipper, 0, app->window), SRC, __LINE__);
            dx_check(host_surface_set_clipper(app->surfaces[0], app->clipper), SRC, __LINE__);
        }
    }
    for (int i = 1; i < app->buffers; i++) {
        if (app->full_screen) {
            host_ddscaps caps = {HOST_DDSCAPS_BACKBUFFER};
            // Each back buffer is looked up from the surface before it, so slot 2 is reached
            // through slot 1 and the slots must be filled in ascending order.
            host_surface *from = app->surfaces[i - 1];
            if (!dx_check(host_surface_get_attached(from, &caps, &app->surfaces[i]), SRC,
                          __LINE__)) {
                result = 0;
                break;
            }
            host_ddscaps got;
            if (app->caps && host_surface_get_caps(app->surfaces[i], &got) == HOST_DD_OK) {
                debug_print("DD BACK SURFACE \n");
                caps_print_surface(got.caps);
            }
            dd_set_color_key(uint32_t(app->color_key), app->surfaces[i]);
            desc_header(app->surface_descs[i]);
            dx_check(host_surface_get_desc(app->surfaces[i], app->surface_descs[i]), SRC, __LINE__);
            result = 1;
        } else {
            host_surface_desc desc;
            desc_header(&desc);
            // These are independent surfaces that dx_flip copies to the screen, so unlike the
            // primary they need their size given and flagged.
            desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT;
            desc.width = uint32_t(app->width);
            desc.height = uint32_t(app->height);
            desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN |
                             (app->use_d3d ? HOST_DDSCAPS_3DDEVICE : 0u) |
                             (app->windowed_back_in_system_memory ? HOST_DDSCAPS_SYSTEMMEMORY
                                                                  : HOST_DDSCAPS_VIDEOMEMORY);
            if (!dx_check(host_dd_create_surface(app->ddraw, &desc, &app->surfaces[i]), SRC,
                          __LINE__)) {
                result = 0;
                break;
            }
            if (!dx_check(host_surface_set_clipper(app->surfaces[0], app->clipper), SRC,
                          __LINE__)) {
                result = 0;
                break;
            }
            desc_header(app->surface_descs[i]);
            dx_check(host_surface_get_desc(app->surfaces[i], app->surface_descs[i]), SRC, __LINE__);
            dd_set_color_key(uint32_t(app->color_key), app->surfaces[i]);
            result = 1;
        }
    }

    if (result == 1 && app->use_d3d) {
        // Direct3D renders into the back buffer when there is one, so that unfinished frames stay
        // off the screen.
        host_surface *target = app->buffers > 1 ? app->surfaces[1] : app->surfaces[0];
        result = d3d_startup(app, target);
        if (result < 0) return 0;
    }

    app->dx_ready = result;
    if (result == 1) {
        debug_print("LOCK UNLOCK TEST \n");
        // Surface 4 is the value for which dx_lock_surface also decodes the pixel layout into
        // display_format. The channel tables below are built from that record, so this lock must
        // stay ahead of them. Unlocking with 1 matches, since 4 maps to slot 1.
        if (gfx_lock_surface(4)) gfx_unlock_surface(1);
    }
    if (result == 1) {
        pixfmt_build_channel_tables(app->red_table, app->green_table, app->blue_table,
                                    &app->display_format);
        // The zero pointers sit two entries into their tables, so index -2 reaches the first entry
        // and slightly negative values stay in bounds.
        app->red_table_zero = app->red_table + 2;
        app->green_table_zero = app->green_table + 2;
        app->blue_table_zero = app->blue_table + 2;
        if (app->driver_table->create) app->driver_table->create(app);
        gfx_set_viewport(0, 0, app->width, app->height, app);
        gfx_set_clear_color(0.0f, 0.0f, 0.0f, 1.0f, app);
        // Clearing, flipping and clearing again covers the buffer just shown as well as the one
        // drawn next, so neither starts with leftover memory.
        gfx_clear_viewport_all(app);
        gfx_flip(app);
        gfx_clear_viewport_all(app);
    }

finish:
    // Reached on success and from the jumps above alike, so the pools exist even after a failed
    // surface creation; the return value still needs result to be 1.
    int matrices = dx_matrix_initialize(app);
    debug_print("INITIALIZE DD/D3D END \n");
    return result == 1 && matrices == 1;
}

// --- shutdown ----------------------------------------------------------------------

void dx_uninitialize(app_record *app) {
    debug_print("UNINITIALIZE DD \n");
    if (!app) return;
    // The screen is blanked first, while the driver table, the surfaces and the device these calls
    // may need are all still there.
    gfx_set_clear_color(0.0f, 0.0f, 0.0f, 1.0f, app);
    gfx_clear_viewport_all(app);
    gfx_flip(app);
    gfx_clear_viewport_all(app);
    dx_matrix_uninitialize(app);
    if (app->driver_table && app->driver_table->destroy) app->driver_table->destroy(app);
    // Makes the surface GDI draws on the visible one, so the desktop does not stay hidden behind a
    // flipped back buffer.
    if (app->primary_device && app->full_screen && app->ddraw)
        host_dd_flip_to_gdi_surface(app->ddraw);
    // Dependents are released before what they were made from: viewports and device first, then
    // the Direct3D interface, the surfaces, and the DirectDraw object last.
    d3d2_release(app);
    d3d_release_ref(&app->background);
    viewport_delete(app);
    d3d_release_ref(&app->d3d_device);
    d3d_release_ref(&app->d3d);
    d3d_release_ref(&app->zbuffer);
    if (app->full_screen) {
        // The back buffers belong to the flipping chain and go with the front surface, so their
        // slots are just nulled. In a window each surface was created on its own and is released
        // on its own.
        d3d_release_ref(&app->surfaces[0]);
        app->surfaces[1] = app->surfaces[2] = nullptr;
    } else {
        for (int i = 2; i >= 0; i--)
            d3d_release_ref(&app->surfaces[i]);
    }
    d3d_release_ref(&app->clipper);
    d3d_release_ref(&app->ddraw2);
    // Restoring the mode needs a live DirectDraw object, so it comes before the release below.
    // Clearing the flag keeps a second call from restoring again.
    if (app->display_mode_known && app->ddraw) {
        host_dd_set_cooperative_level(app->ddraw, app->window, HOST_DDSCL_NORMAL);
        host_dd_restore_display_mode(app->ddraw);
        app->display_mode_known = 0;
    }
    d3d_release_ref(&app->ddraw);
    // This object exists just when another adapter did the drawing. The primary display gets its
    // recorded mode back before the object is released.
    if (app->primary_ddraw) {
        if (app->primary_mode_known) {
            host_dd_set_cooperative_level(app->primary_ddraw, app->window, HOST_DDSCL_NORMAL);
            host_dd_restore_display_mode(app->primary_ddraw);
            app->primary_mode_known = 0;
        }
        d3d_release_ref(&app->primary_ddraw);
    }
    list_destroy_ref(&app->dd_devices);
    list_destroy_ref(&app->tex_formats);
    list_destroy_ref(&app->d3d_devices);
    // This pointed at an entry of d3d_devices, which the line above has just destroyed.
    app->d3d_device_record = nullptr;
    driver_table_free(app->driver_table);
    app->driver_table = nullptr;
    free_records(app);
    app->dx_ready = 0;
    debug_print("END UNINITIALIZE DD \n");
}

// --- the renderer's pools ----------------------------------------------------------

static void no_destructor(void *item) {}

// Every slot of a float-matrix stack holds its own matrix from the start: pushes take
// the next slot's matrix and write it in place, so an empty slot would be written
// through a null pointer.
static stack_record *create_matrix_stack(int32_t depth) {
    stack_record *stack = stack_create(depth);
    if (!stack) return nullptr;
    for (int32_t i = 0; i < depth; i++) {
        // Running out of memory ends the filling but keeps the stack with the matrices made so
        // far.
        float_matrix *m = mat_create();
        if (!m) break;
        stack->items[i] = mat_identity(m);
    }
    // The count covers the base identity alone, although the slots above it already hold matrices.
    // A stack of depth 32 starts with count 1 and 31 matrices waiting.
    stack->count = stack->items[0] ? 1 : 0;
    return stack;
}

// Walks the capacity and not the count, because matrices also sit in slots above the top. The
// count is zeroed before stack_destroy so that it gets a stack with no items left in use.
static void free_matrix_stack(stack_record **slot) {
    stack_record *stack = *slot;
    if (!stack) return;
    for (int32_t i = 0; i < stack->capacity; i++)
        mat_free(static_cast<float_matrix *>(stack->items[i]));
    stack->count = 0;
    stack_destroy(stack);
    *slot = nullptr;
}

// Returns 0 just for a null app; the results of the create calls are stored and not tested here.
int dx_matrix_initialize(app_record *app) {
    if (!app) return 0;
    // The group list merely refers to its items: its destructor does nothing, so destroying the
    // list leaves them alone.
    app->group_list = list_create(no_destructor);
    app->tex_registry = registry_create(tex_registry_item_free);
    state_groups_create(app);
    blend_states_create(app);
    render_camera_create(app);
    app->stats = stats_create();
    app->stats_second = stats_create();
    if (app->stats_second) memset(app->stats_second, 0, sizeof *app->stats_second);
    debug_print("MATRIX INITIALIZE \n");
    // A depth of zero or less leaves the matrix stack slots as they were.
    if (app->matrix_stack_depth > 0)
        for (auto &slot : app->matrix_stacks)
            slot = create_matrix_stack(app->matrix_stack_depth);
    mat_identity(&app->scratch_matrix);
    app->sort_list = sort_list_create(2048, 65536, 512);
    app->instances = instance_list_create(512);
    app->prim_batch_pool = prim_batch_pool_create(50, 256, 50, 256, app);
    app->psx_matrix_stack = psx_matrix_stack_create();
    app->rate_stamp = uint64_t(cycles_now());
    app->draw_list = draw_list_create(100);
    return 1;
}

void dx_matrix_uninitialize(app_record *app) {
    // dx_uninitialize calls this before it releases any surface or device, so the freeing routines
    // that take app still find them in place. Keep that order when adding a pool that holds
    // graphics objects.
    if (!app) return;
    draw_list_free(app->draw_list);
    app->draw_list = nullptr;
    sort_list_free(app->sort_list);
    app->sort_list = nullptr;
    blend_states_free(app);
    state_groups_free(app->state_groups, app);
    render_camera_free(app);
    stats_free(app->stats);
    app->stats = nullptr;
    stats_free(app->stats_second);
    app->stats_second = nullptr;
    psx_matrix_stack_free(app->psx_matrix_stack);
    app->psx_matrix_stack = nullptr;
    for (auto &slot : app->matrix_stacks)
        free_matrix_stack(&slot);
    instance_list_free(app->instances);
    app->instances = nullptr;
    prim_batch_pool_free(app->prim_batch_pool);
    app->prim_batch_pool = nullptr;
    list_destroy_ref(&app->group_list);
    registry_destroy(app->tex_registry);
    app->tex_registry = nullptr;
}

// --- per-frame routines ------------------------------------------------------------

int dx_restore_lost_surfaces(app_record *app) {
    if (!app) return 1;
    int ok = 1;
    // Each entry is tried even after an earlier one failed, and a single failure makes the result
    // 0. Restoring gives a surface its memory back but not its contents, so the picture has to be
    // drawn again.
    host_surface *surfaces[3] = {app->surfaces[0], app->surfaces[1], app->zbuffer};
    for (host_surface *s : surfaces) {
        if (s && host_surface_is_lost(s) == HOST_DDERR_SURFACELOST) {
            if (!dx_check(host_surface_restore(s), SRC, __LINE__)) ok = 0;
        }
    }
    return ok;
}

void dx_flip(app_record *app) {
    if (!app) return;
    if (app->full_screen) {
        if (app->surfaces[0]) {
            for (;;) {
                // The null target means the next buffer in the chain. Just the "still drawing"
                // answer loops round for another try; any other error drops the frame.
                uint32_t r = host_surface_flip(app->surfaces[0], nullptr, HOST_DDFLIP_WAIT);
                if (r == HOST_DD_OK) break;
                // A lost surface is restored and the frame is given up either way: a
                // surface that cannot be restored would otherwise be flipped forever.
                if (r == HOST_DDERR_SURFACELOST) {
                    host_surface_restore(app->surfaces[0]);
                    break;
                }
                if (r != HOST_DDERR_WASSTILLDRAWING) break;
            }
        }
    } else if (app->surfaces[0] && app->surfaces[1]) {
        // The source starts at the back buffer's origin and the target at the client area's place
        // on the desktop. A 640 by 480 client area at 100, 50 is copied to the rectangle 100, 50,
        // 740, 530.
        host_rect src = {0, 0, app->client_width, app->client_height};
        host_rect dest = {app->window_x, app->window_y, app->window_x + app->client_width,
                          app->window_y + app->client_height};
        // Both surfaces have to be usable for the copy, so one failed restore skips the blit and
        // the frame is not shown.
        int restored = 1;
        for (int i = 0; i < 2; i++)
            if (host_surface_is_lost(app->surfaces[i]) == HOST_DDERR_SURFACELOST &&
                !dx_check(host_surface_restore(app->surfaces[i]), SRC, __LINE__))
                restored = 0;
        if (restored) {
            host_blt_fx fx;
            memset(&fx, 0, sizeof fx);
            fx.size = 100;
            fx.effects = 8;
            dx_check(host_surface_blt(app->surfaces[0], &dest, app->surfaces[1], &src,
                                      HOST_DDBLT_WAIT, &fx),
                     SRC, __LINE__);
        }
    }
    // Runs whether or not the frame reached the screen, so dropped frames are measured too.
    app_measure_frame_rate(app);
}

host_surface_desc *dx_lock_surface(int surface) {
    app_record *app = app_get();
    // 4 is another name for the back buffer in slot 1 and additionally asks for the pixel layout
    // to be decoded below. 3 and other values outside the slots are turned away with null.
    int n = surface == 4 ? 1 : surface;
    if (!app || n < 0 || n > 2 || !app->surfaces[n] || !app->surface_descs[n]) return nullptr;
    // The caller gets a pointer to this shared record, not a copy. It stays owned by app, and the
    // next lock of the same slot overwrites it.
    host_surface_desc *desc = app->surface_descs[n];
    desc_header(desc);
    // In full screen the back buffers are lost and restored together with the front surface of
    // their chain, so that one is checked; in a window each surface stands for itself.
    host_surface *s = app->full_screen ? app->surfaces[0] : app->surfaces[n];
    if (host_surface_is_lost(s) == HOST_DDERR_SURFACELOST &&
        !dx_check(host_surface_restore(s), SRC, __LINE__))
        return nullptr;
    // The lock rectangle starts at the origin, so locking the whole surface gives the
    // same pointer without a degenerate rectangle for an empty client area.
    if (!dx_check(host_surface_lock(app->surfaces[n], nullptr, desc, HOST_DDLOCK_WAIT), SRC,
                  __LINE__))
        return nullptr;
    // There is one display_format for all slots, so it describes the latest successful lock. Pitch
    // is the byte distance between rows and can be larger than the visible row, so step by it and
    // not by width.
    pixel_format &pf = app->display_format;
    pf.width = int32_t(desc->width);
    pf.height = int32_t(desc->height);
    pf.pitch = desc->pitch;
    pf.pixels = desc->surface;
    // Locks by plain slot number keep the channel layout from the last lock of surface 4 and
    // refresh just size, pitch and address.
    if (surface == 4) pixfmt_from_ddpf(&desc->pixel_format, &pf);
    return desc;
}

int dx_unlock_surface(int surface) {
    app_record *app = app_get();
    int n = surface == 4 ? 1 : surface;
    if (!app || n < 0 || n > 2 || !app->surfaces[n] || !app->surface_descs[n]) return 0;
    // Hands back the address the lock stored in the slot's description, so that record must not be
    // cleared between lock and unlock. A surface locked as 4 can be unlocked as 4 or as 1.
    return dx_check(host_surface_unlock(app->surfaces[n], app->surface_descs[n]->surface), SRC,
                    __LINE__);
}
