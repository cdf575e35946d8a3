// Capability dumps and the derived device capability words.
#include "graphics/dx_caps.h"

#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_init.h"
#include "host/host_display.h"

namespace {

// Prints DirectDraw and Direct3D capability words as named lines and condenses part of them into
// two small masks. Each table below pairs a bit with its printed name, and print_flags walks a
// table, sending every row through caps_print_flag. caps_print_device is the outer call for a 3D
// device: it sets the debug output switch, prints the sections the description marks as valid, and
// passes the line and triangle parts to caps_print_primitive, which also derives the masks.
// Deriving does not depend on printing, so the masks come out the same when output is off. The
// driver and surface dumps only print.
struct named_flag {
    uint32_t bit;
    const char *name;
};

// Builds both halves of a row from one spelling: FLAG(DDCAPS_, BLT) becomes {HOST_DDCAPS_BLT,
// "DDCAPS_BLT"}. Operands of # and ## are not macro-expanded first, so a short name that some
// header also defines as a macro still comes through as written.
#define FLAG(prefix, name)                                                                         \
    { HOST_##prefix##name, #prefix #name }

// Written out by hand because these names print without their DDSCAPS_ prefix, which FLAG would
// add. Rows print in table order, here and in the tables below.
const named_flag surface_flags[] = {
    {HOST_DDSCAPS_3DDEVICE, "3DDEVICE"},
    {HOST_DDSCAPS_ALLOCONLOAD, "ALLOCONLOAD"},
    {HOST_DDSCAPS_ALPHA, "ALPHA"},
    {HOST_DDSCAPS_BACKBUFFER, "BACKBUFFER"},
    {HOST_DDSCAPS_COMPLEX, "COMPLEX"},
    {HOST_DDSCAPS_FLIP, "FLIP"},
    {HOST_DDSCAPS_FRONTBUFFER, "FRONTBUFFER"},
    {HOST_DDSCAPS_OFFSCREENPLAIN, "OFFSCREENPLAIN"},
    {HOST_DDSCAPS_OWNDC, "OWNDC"},
    {HOST_DDSCAPS_PALETTE, "PALETTE"},
    {HOST_DDSCAPS_PRIMARYSURFACE, "PRIMARYSURFACE"},
    {HOST_DDSCAPS_SYSTEMMEMORY, "SYSTEMMEMORY"},
    {HOST_DDSCAPS_TEXTURE, "TEXTURE"},
    {HOST_DDSCAPS_VIDEOMEMORY, "VIDEOMEMORY"},
    {HOST_DDSCAPS_VISIBLE, "VISIBLE"},
    {HOST_DDSCAPS_WRITEONLY, "WRITEONLY"},
    {HOST_DDSCAPS_ZBUFFER, "ZBUFFER"},
};

const named_flag driver_flags[] = {
    FLAG(DDCAPS_, 3D),
    FLAG(DDCAPS_, ALIGNBOUNDARYDEST),
    FLAG(DDCAPS_, ALIGNBOUNDARYSRC),
    FLAG(DDCAPS_, ALIGNSIZEDEST),
    FLAG(DDCAPS_, ALIGNSIZESRC),
    FLAG(DDCAPS_, ALIGNSTRIDE),
    FLAG(DDCAPS_, ALPHA),
    FLAG(DDCAPS_, BANKSWITCHED),
    FLAG(DDCAPS_, BLT),
    FLAG(DDCAPS_, BLTCOLORFILL),
    FLAG(DDCAPS_, BLTDEPTHFILL),
    FLAG(DDCAPS_, BLTFOURCC),
    FLAG(DDCAPS_, BLTQUEUE),
    FLAG(DDCAPS_, BLTSTRETCH),
    FLAG(DDCAPS_, CANBLTSYSMEM),
    FLAG(DDCAPS_, CANCLIP),
    FLAG(DDCAPS_, CANCLIPSTRETCHED),
    FLAG(DDCAPS_, COLORKEY),
    FLAG(DDCAPS_, COLORKEYHWASSIST),
    FLAG(DDCAPS_, GDI),
    FLAG(DDCAPS_, NOHARDWARE),
    FLAG(DDCAPS_, OVERLAY),
    FLAG(DDCAPS_, OVERLAYCANTCLIP),
    FLAG(DDCAPS_, OVERLAYFOURCC),
    FLAG(DDCAPS_, OVERLAYSTRETCH),
    FLAG(DDCAPS_, PALETTE),
    FLAG(DDCAPS_, PALETTEVSYNC),
    FLAG(DDCAPS_, READSCANLINE),
    FLAG(DDCAPS_, STEREOVIEW),
    FLAG(DDCAPS_, VBI),
    FLAG(DDCAPS_, ZBLTS),
    FLAG(DDCAPS_, ZOVERLAYS),
};

// These bits belong to the second driver word, caps2. Bit values are reused between the two words,
// so this table must not be run against caps.
const named_flag driver_flags2[] = {
    FLAG(DDCAPS2_, AUTOFLIPOVERLAY),
    FLAG(DDCAPS2_, CANBOBINTERLEAVED),
    FLAG(DDCAPS2_, CANBOBNONINTERLEAVED),
    FLAG(DDCAPS2_, CANDROPZ16BIT),
    FLAG(DDCAPS2_, CANFLIPODDEVEN),
    FLAG(DDCAPS2_, CERTIFIED),
    FLAG(DDCAPS2_, COLORCONTROLPRIMARY),
    FLAG(DDCAPS2_, COLORCONTROLOVERLAY),
    FLAG(DDCAPS2_, NO2DDURING3DSCENE),
    FLAG(DDCAPS2_, NONLOCALVIDMEM),
    FLAG(DDCAPS2_, NONLOCALVIDMEMCAPS),
    FLAG(DDCAPS2_, NOPAGELOCKREQUIRED),
    FLAG(DDCAPS2_, VIDEOPORT),
    FLAG(DDCAPS2_, WIDESURFACES),
};

// Serves both the depth and the alpha comparison word, which use the same bits.
const named_flag compare_flags[] = {
    FLAG(D3DPCMPCAPS_, NEVER),        FLAG(D3DPCMPCAPS_, LESS),    FLAG(D3DPCMPCAPS_, EQUAL),
    FLAG(D3DPCMPCAPS_, LESSEQUAL),    FLAG(D3DPCMPCAPS_, GREATER), FLAG(D3DPCMPCAPS_, NOTEQUAL),
    FLAG(D3DPCMPCAPS_, GREATEREQUAL), FLAG(D3DPCMPCAPS_, ALWAYS),
};

const named_flag raster_flags[] = {
    FLAG(D3DPRASTERCAPS_, DITHER),
    FLAG(D3DPRASTERCAPS_, ROP2),
    FLAG(D3DPRASTERCAPS_, XOR),
    FLAG(D3DPRASTERCAPS_, PAT),
    FLAG(D3DPRASTERCAPS_, ZTEST),
    FLAG(D3DPRASTERCAPS_, SUBPIXEL),
    FLAG(D3DPRASTERCAPS_, SUBPIXELX),
    FLAG(D3DPRASTERCAPS_, FOGVERTEX),
    FLAG(D3DPRASTERCAPS_, FOGTABLE),
    FLAG(D3DPRASTERCAPS_, STIPPLE),
    FLAG(D3DPRASTERCAPS_, ANTIALIASSORTDEPENDENT),
    FLAG(D3DPRASTERCAPS_, ANTIALIASSORTINDEPENDENT),
    FLAG(D3DPRASTERCAPS_, ANTIALIASEDGES),
    FLAG(D3DPRASTERCAPS_, MIPMAPLODBIAS),
    FLAG(D3DPRASTERCAPS_, ZBIAS),
    FLAG(D3DPRASTERCAPS_, ZBUFFERLESSHSR),
    FLAG(D3DPRASTERCAPS_, FOGRANGE),
    FLAG(D3DPRASTERCAPS_, ANISOTROPY),
};

// Serves both the source and the destination blend word.
const named_flag blend_flags[] = {
    FLAG(D3DPBLENDCAPS_, ZERO),
    FLAG(D3DPBLENDCAPS_, ONE),
    FLAG(D3DPBLENDCAPS_, SRCCOLOR),
    FLAG(D3DPBLENDCAPS_, INVSRCCOLOR),
    FLAG(D3DPBLENDCAPS_, SRCALPHA),
    FLAG(D3DPBLENDCAPS_, INVSRCALPHA),
    FLAG(D3DPBLENDCAPS_, DESTALPHA),
    FLAG(D3DPBLENDCAPS_, INVDESTALPHA),
    FLAG(D3DPBLENDCAPS_, DESTCOLOR),
    FLAG(D3DPBLENDCAPS_, INVDESTCOLOR),
    FLAG(D3DPBLENDCAPS_, SRCALPHASAT),
    FLAG(D3DPBLENDCAPS_, BOTHSRCALPHA),
    FLAG(D3DPBLENDCAPS_, BOTHINVSRCALPHA),
};

// The phong rows are only printed. The masks derived in caps_print_primitive look at the flat and
// gouraud alpha rows alone.
const named_flag shade_flags[] = {
    FLAG(D3DPSHADECAPS_, COLORFLATMONO),
    FLAG(D3DPSHADECAPS_, COLORFLATRGB),
    FLAG(D3DPSHADECAPS_, COLORGOURAUDMONO),
    FLAG(D3DPSHADECAPS_, COLORGOURAUDRGB),
    FLAG(D3DPSHADECAPS_, COLORPHONGMONO),
    FLAG(D3DPSHADECAPS_, COLORPHONGRGB),
    FLAG(D3DPSHADECAPS_, SPECULARFLATMONO),
    FLAG(D3DPSHADECAPS_, SPECULARFLATRGB),
    FLAG(D3DPSHADECAPS_, SPECULARGOURAUDMONO),
    FLAG(D3DPSHADECAPS_, SPECULARGOURAUDRGB),
    FLAG(D3DPSHADECAPS_, SPECULARPHONGMONO),
    FLAG(D3DPSHADECAPS_, SPECULARPHONGRGB),
    FLAG(D3DPSHADECAPS_, ALPHAFLATBLEND),
    FLAG(D3DPSHADECAPS_, ALPHAFLATSTIPPLED),
    FLAG(D3DPSHADECAPS_, ALPHAGOURAUDBLEND),
    FLAG(D3DPSHADECAPS_, ALPHAGOURAUDSTIPPLED),
    FLAG(D3DPSHADECAPS_, ALPHAPHONGBLEND),
    FLAG(D3DPSHADECAPS_, ALPHAPHONGSTIPPLED),
    FLAG(D3DPSHADECAPS_, FOGFLAT),
    FLAG(D3DPSHADECAPS_, FOGGOURAUD),
    FLAG(D3DPSHADECAPS_, FOGPHONG),
};

const named_flag texture_flags[] = {
    FLAG(D3DPTEXTURECAPS_, PERSPECTIVE), FLAG(D3DPTEXTURECAPS_, POW2),
    FLAG(D3DPTEXTURECAPS_, ALPHA),       FLAG(D3DPTEXTURECAPS_, TRANSPARENCY),
    FLAG(D3DPTEXTURECAPS_, BORDER),      FLAG(D3DPTEXTURECAPS_, SQUAREONLY),
};

const named_flag filter_flags[] = {
    FLAG(D3DPTFILTERCAPS_, NEAREST),          FLAG(D3DPTFILTERCAPS_, LINEAR),
    FLAG(D3DPTFILTERCAPS_, MIPNEAREST),       FLAG(D3DPTFILTERCAPS_, MIPLINEAR),
    FLAG(D3DPTFILTERCAPS_, LINEARMIPNEAREST), FLAG(D3DPTFILTERCAPS_, LINEARMIPLINEAR),
};

const named_flag texture_blend_flags[] = {
    FLAG(D3DPTBLENDCAPS_, DECAL),      FLAG(D3DPTBLENDCAPS_, MODULATE),
    FLAG(D3DPTBLENDCAPS_, DECALALPHA), FLAG(D3DPTBLENDCAPS_, MODULATEALPHA),
    FLAG(D3DPTBLENDCAPS_, DECALMASK),  FLAG(D3DPTBLENDCAPS_, MODULATEMASK),
    FLAG(D3DPTBLENDCAPS_, COPY),       FLAG(D3DPTBLENDCAPS_, ADD),
};

const named_flag address_flags[] = {
    FLAG(D3DPTADDRESSCAPS_, CLAMP),         FLAG(D3DPTADDRESSCAPS_, MIRROR),
    FLAG(D3DPTADDRESSCAPS_, WRAP),          FLAG(D3DPTADDRESSCAPS_, BORDER),
    FLAG(D3DPTADDRESSCAPS_, INDEPENDENTUV),
};

const named_flag device_flags[] = {
    FLAG(D3DDEVCAPS_, FLOATTLVERTEX),         FLAG(D3DDEVCAPS_, SORTINCREASINGZ),
    FLAG(D3DDEVCAPS_, SORTDECREASINGZ),       FLAG(D3DDEVCAPS_, SORTEXACT),
    FLAG(D3DDEVCAPS_, EXECUTESYSTEMMEMORY),   FLAG(D3DDEVCAPS_, EXECUTEVIDEOMEMORY),
    FLAG(D3DDEVCAPS_, TLVERTEXSYSTEMMEMORY),  FLAG(D3DDEVCAPS_, TLVERTEXVIDEOMEMORY),
    FLAG(D3DDEVCAPS_, TEXTURESYSTEMMEMORY),   FLAG(D3DDEVCAPS_, TEXTUREVIDEOMEMORY),
    FLAG(D3DDEVCAPS_, DRAWPRIMTLVERTEX),      FLAG(D3DDEVCAPS_, CANRENDERAFTERFLIP),
    FLAG(D3DDEVCAPS_, TEXTURENONLOCALVIDMEM),
};

const named_flag light_flags[] = {
    FLAG(D3DLIGHTCAPS_, POINT),
    FLAG(D3DLIGHTCAPS_, SPOT),
    FLAG(D3DLIGHTCAPS_, DIRECTIONAL),
    FLAG(D3DLIGHTCAPS_, PARALLELPOINT),
};

#undef FLAG

// Taking the array by reference lets the compiler deduce N, so a table can grow without a separate
// count. The result of each caps_print_flag call is dropped, so a caller that needs to know about
// a bit must test it itself.
template <size_t N> void print_flags(uint32_t flags, const named_flag (&list)[N]) {
    for (const named_flag &f : list)
        caps_print_flag(flags, f.bit, f.name);
}

// Bits by render_state_id.
const uint32_t ID_LINEAR = 1u << 2;
// Each mask is 1 shifted by the id, so id 3 gives 0x8 and id 16 gives 0x10000. Ids without a
// constant here, such as 5 to 8, 12 and 15, are never set by this dump. A 32-bit word has room for
// ids 0 to 31 only.
const uint32_t ID_PERSPECTIVE = 1u << 3;
const uint32_t ID_MODULATE = 1u << 4;
const uint32_t ID_DITHER = 1u << 9;
const uint32_t ID_BLEND = 1u << 10;
const uint32_t ID_ALPHA_TEST = 1u << 11;
const uint32_t ID_CULL = 1u << 13;
const uint32_t ID_NO_CULL = 1u << 14;
const uint32_t ID_Z_WRITE = 1u << 16;

} // namespace

// Prints the name, with an X in front when the bit is absent, and returns 1 or 0. The return value
// does not depend on whether anything was written, which lets callers derive capabilities with
// output switched off. If bit held several flags, any one of them would count as present.
int caps_print_flag(uint32_t flags, uint32_t bit, const char *name) {
    if (flags & bit) {
        debug_printf("  %s \n", name);
        return 1;
    }
    debug_printf("  X  %s \n", name);
    return 0;
}

void caps_print_surface(uint32_t caps) {
    print_flags(caps, surface_flags);
}

// A null pointer prints nothing at all, not even the headings.
void caps_print_driver(const host_ddcaps *caps) {
    if (!caps) return;
    debug_print("DRIVER CAPS\n");
    print_flags(caps->caps, driver_flags);
    debug_print("DRIVER CAPS 2\n");
    print_flags(caps->caps2, driver_flags2);
    debug_print("DRIVER PALETTE CAPS \n");
    // Only this one palette bit is reported, so it is named directly and has no table. The result
    // is not needed.
    caps_print_flag(caps->palette_caps, HOST_DDPCAPS_ALLOW256, "DDPCAPS_ALLOW256");
    // The casts give the arguments the int type that %d requires.
    debug_printf("  VIDEO MEMORY: TOTAL %d FREE %d \n", int(caps->video_memory_total),
                 int(caps->video_memory_free));
    debug_print("\n DRIVER SURFACE CAPS\n");
    // The surface word is nested in the driver record and uses the same table as a single
    // surface's caps.
    caps_print_surface(caps->surface_caps.caps);
    debug_print("\n");
}

int caps_print_compare(uint32_t caps) {
    print_flags(caps, compare_flags);
    return caps & HOST_D3DPCMPCAPS_NEVER ? 0 : 1;
}

// Prints one primitive section and derives two masks: ids, one bit per supported render state, and
// kinds, the CAPS_BLEND_ values. words must point to two elements or be null, in which case the
// section is only printed. With null caps the function returns early and leaves words as they
// were.
void caps_print_primitive(const host_d3d_prim_caps *caps, uint32_t *words) {
    if (!caps) return;
    uint32_t ids = 0, kinds = 0;

    debug_print(" MISC:\n");
    uint32_t misc = caps->misc_caps;
    caps_print_flag(misc, HOST_D3DPMISCCAPS_MASKPLANES, "D3DPMISCCAPS_MASKPLANES");
    // The call prints the row and answers the test at once, so removing the condition would also
    // remove a line from the dump.
    if (caps_print_flag(misc, HOST_D3DPMISCCAPS_MASKZ, "D3DPMISCCAPS_MASKZ")) ids |= ID_Z_WRITE;
    caps_print_flag(misc, HOST_D3DPMISCCAPS_LINEPATTERNREP, "D3DPMISCCAPS_LINEPATTERNREP");
    caps_print_flag(misc, HOST_D3DPMISCCAPS_CONFORMANT, "D3DPMISCCAPS_CONFORMANT");
    if (caps_print_flag(misc, HOST_D3DPMISCCAPS_CULLNONE, "D3DPMISCCAPS_CULLNONE"))
        ids |= ID_NO_CULL;
    // Both results are stored before they are combined. Joining the two calls with && would skip
    // the second one, and its printed row, whenever the first bit is missing.
    int cull_cw = caps_print_flag(misc, HOST_D3DPMISCCAPS_CULLCW, "D3DPMISCCAPS_CULLCW");
    int cull_ccw = caps_print_flag(misc, HOST_D3DPMISCCAPS_CULLCCW, "D3DPMISCCAPS_CULLCCW");
    // Culling counts as supported only when the device can cull both windings. Clockwise alone
    // leaves ID_CULL clear.
    if (cull_cw && cull_ccw) ids |= ID_CULL;

    debug_print(" RASTER:\n");
    // Tested straight from the word because print_flags returns nothing.
    if (caps->raster_caps & HOST_D3DPRASTERCAPS_DITHER) ids |= ID_DITHER;
    print_flags(caps->raster_caps, raster_flags);

    debug_print(" Z COMPARE:\n");
    // The result is ignored here: the depth comparison sets no id, while the alpha comparison
    // further down does.
    caps_print_compare(caps->z_cmp_caps);

    debug_print(" SOURCE BLEND:\n");
    print_flags(caps->src_blend_caps, blend_flags);
    debug_print(" DESTINATION BLEND:\n");
    print_flags(caps->dest_blend_caps, blend_flags);

    debug_print(" ALPHA COMPARE:\n");
    if (caps_print_compare(caps->alpha_cmp_caps)) ids |= ID_ALPHA_TEST;

    debug_print(" SHADING CAPS:\n");
    uint32_t shade = caps->shade_caps;
    print_flags(shade, shade_flags);
    // Any one of the four alpha modes is enough for ID_BLEND. The kinds below then record which
    // sort it was.
    if (shade & (HOST_D3DPSHADECAPS_ALPHAFLATBLEND | HOST_D3DPSHADECAPS_ALPHAFLATSTIPPLED |
                 HOST_D3DPSHADECAPS_ALPHAGOURAUDBLEND | HOST_D3DPSHADECAPS_ALPHAGOURAUDSTIPPLED))
        ids |= ID_BLEND;
    if (shade & HOST_D3DPSHADECAPS_ALPHAFLATBLEND) kinds |= CAPS_BLEND_FLAT;
    if (shade & HOST_D3DPSHADECAPS_ALPHAGOURAUDBLEND) kinds |= CAPS_BLEND_GOURAUD;
    // Flat and gouraud stippling share one kind. A device with ALPHAFLATBLEND and
    // ALPHAGOURAUDSTIPPLED, for example, gets kinds 1 | 4 = 5 together with ID_BLEND.
    if (shade & (HOST_D3DPSHADECAPS_ALPHAFLATSTIPPLED | HOST_D3DPSHADECAPS_ALPHAGOURAUDSTIPPLED))
        kinds |= CAPS_BLEND_STIPPLED;

    debug_print(" TEXTURE CAPS:\n");
    print_flags(caps->texture_caps, texture_flags);
    if (caps->texture_caps & HOST_D3DPTEXTURECAPS_PERSPECTIVE) ids |= ID_PERSPECTIVE;
    // The modulate id depends on the texture alpha bit, not on the MODULATE rows of the texture
    // blend word, which are only printed.
    if (caps->texture_caps & HOST_D3DPTEXTURECAPS_ALPHA) ids |= ID_MODULATE;

    debug_print(" TEXTURE FILTER:\n");
    print_flags(caps->texture_filter_caps, filter_flags);
    // Only the plain LINEAR bit counts. A device reporting nothing but the mipmapped linear
    // filters does not get ID_LINEAR.
    if (caps->texture_filter_caps & HOST_D3DPTFILTERCAPS_LINEAR) ids |= ID_LINEAR;

    debug_print(" TEXTURE BLEND:\n");
    print_flags(caps->texture_blend_caps, texture_blend_flags);
    debug_print(" TEXTURE ADDRESS:\n");
    print_flags(caps->texture_address_caps, address_flags);

    // The bits are ORed in, so earlier contents survive. The caller must zero the pair first if it
    // wants this device's capabilities alone.
    if (words) {
        words[0] |= ids;
        words[1] |= kinds;
    }
}

// The two expected values are parameters because the device colour model and the lighting model
// have separate constants. The comparison is for equality, not by bit, so a value combining both
// models prints as unknown with its number.
static void print_color_model(uint32_t model, uint32_t mono, uint32_t rgb) {
    if (model == mono)
        debug_print("  MONO COLOR MODEL \n");
    else if (model == rgb)
        debug_print("  RGB COLOR MODEL \n");
    else
        debug_printf("  UNKNOWN COLOR MODEL: %d \n", int(model));
}

// Prints one device description and fills the two pairs of words, either of which may be null.
// caps_option is applied to the debug output switch for the length of the dump.
void caps_print_device(int caps_option, const host_d3d_device_desc *desc, uint32_t *triangle_words,
                       uint32_t *line_words) {
    app_record *app = app_get();
    int saved = app_get_log_flag(app);
    app_set_debug_output(caps_option, app);
    // A null description skips the dump but still reaches the closing app_set_debug_output call.
    // An early return here would leave caps_option in force.
    if (desc) {
        // In a Direct3D device description the flags word says which members hold data, so the
        // sections below check their own bit before reading.
        uint32_t valid = desc->flags;
        debug_print("D3D DEVICE \n");
        if (valid & HOST_D3DDD_COLORMODEL)
            print_color_model(desc->color_model, HOST_D3DCOLOR_MONO, HOST_D3DCOLOR_RGB);
        if (valid & HOST_D3DDD_DEVCAPS) print_flags(desc->dev_caps, device_flags);
        if (valid & HOST_D3DDD_TRANSFORMCAPS) {
            debug_print("TRANSFORM:\n");
            caps_print_flag(desc->transform_caps.caps, HOST_D3DTRANSFORMCAPS_CLIP,
                            "D3DTRANSFORMCAPS_CLIP");
        }
        // && binds tighter than ?:, so this prints 1 only if the clipping member is marked valid
        // and is also nonzero. A 0 can therefore mean either no clipping or not reported.
        debug_printf("  CLIP 3D %d \n", (valid & HOST_D3DDD_BCLIPPING) && desc->clipping ? 1 : 0);
        if (valid & HOST_D3DDD_LIGHTINGCAPS) {
            debug_print("LIGHTING:\n");
            print_color_model(desc->lighting_caps.lighting_model, HOST_D3DLIGHTINGMODEL_MONO,
                              HOST_D3DLIGHTINGMODEL_RGB);
            print_flags(desc->lighting_caps.caps, light_flags);
            debug_printf("  MAXIMUM LIGHTS %d \n", int(desc->lighting_caps.num_lights));
        }
        // If the line or triangle bit is missing, the matching words are not touched and keep
        // whatever the caller put there.
        if (valid & HOST_D3DDD_LINECAPS) {
            debug_print("LINE:\n");
            caps_print_primitive(&desc->line_caps, line_words);
        }
        if (valid & HOST_D3DDD_TRICAPS) {
            debug_print("TRIANGLE:\n");
            caps_print_primitive(&desc->tri_caps, triangle_words);
        }
        debug_printf("  MAX B %d MAX V %d \n", int(desc->max_buffer_size),
                     int(desc->max_vertex_count));
        // Direct3D gives these depths as sets of flags, not as bit counts, so they go through
        // dx_pick_depth_bits before printing.
        debug_printf("  BITS R: %d Z: %d \n", dx_pick_depth_bits(desc->device_render_bit_depth),
                     dx_pick_depth_bits(desc->device_zbuffer_bit_depth));
    }
    app_set_debug_output(saved, app);
}
