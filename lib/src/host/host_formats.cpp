// The pixel formats of the host display: the display modes' formats and the texture
// formats the device offers.
#include "host/host_ddraw.h"

#include "host/host_display_internal.h"

// The palette flag is tested first, so a palettised format counts as one byte whatever its bit
// count says. Any other depth, such as 24, gives 0.
int host_format_bytes(const host_ddpixelformat *format) {
    if (format->flags & HOST_DDPF_PALETTEINDEXED8) return 1;
    uint32_t bits = format->rgb_bit_count;
    if (bits == 8 || bits == 16 || bits == 32) return int(bits / 8);
    return 0;
}

// The alpha flag is set only when the alpha mask is non-zero, so the two always agree.
static host_ddpixelformat format_rgb(uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                                     uint32_t a) {
    host_ddpixelformat f{};
    f.size = 32;
    f.flags = HOST_DDPF_RGB | (a ? uint32_t(HOST_DDPF_ALPHAPIXELS) : 0u);
    f.rgb_bit_count = bits;
    f.r_mask = r;
    f.g_mask = g;
    f.b_mask = b;
    f.a_mask = a;
    return f;
}

// Any depth but 32 gets 5-6-5, the layout host_gl.cpp transfers two-byte targets in. Neither
// format has an alpha mask.
host_ddpixelformat host_format_display(uint32_t bpp) {
    if (bpp == 32) return format_rgb(32, 0xFF0000, 0xFF00, 0xFF, 0);
    return format_rgb(16, 0xF800, 0x07E0, 0x001F, 0);
}

// The colour masks stay zero, as texels are palette indices.
static host_ddpixelformat format_palette8(void) {
    host_ddpixelformat f{};
    f.size = 32;
    f.flags = HOST_DDPF_RGB | HOST_DDPF_PALETTEINDEXED8;
    f.rgb_bit_count = 8;
    return f;
}

// The formats a texture surface may take: the device offers exactly these.
const host_ddpixelformat *host_texture_formats(int *count) {
    // Static, so the returned pointer stays valid and the caller must not free it.
    static const host_ddpixelformat formats[] = {
        format_palette8(),
        format_rgb(16, 0xF800, 0x07E0, 0x001F, 0),
        format_rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
        format_rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
        format_rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u),
    };
    *count = int(sizeof formats / sizeof formats[0]);
    return formats;
}

bool host_format_equal(const host_ddpixelformat *a, const host_ddpixelformat *b) {
    uint32_t pal = HOST_DDPF_PALETTEINDEXED8;
    if ((a->flags & pal) != (b->flags & pal)) return false;
    // Two palettised formats match on the flag alone; their masks and bit counts are ignored.
    if (a->flags & pal) return true;
    return a->rgb_bit_count == b->rgb_bit_count && a->r_mask == b->r_mask &&
           a->g_mask == b->g_mask && a->b_mask == b->b_mask && a->a_mask == b->a_mask;
}

// Alpha masks must match too: the 16-bit display format is found here, but the 32-bit one is not,
// its alpha mask being 0 against the table's 0xFF000000.
bool host_texture_format_known(const host_ddpixelformat *format) {
    int count = 0;
    const host_ddpixelformat *formats = host_texture_formats(&count);
    for (int i = 0; i < count; i++)
        if (host_format_equal(format, &formats[i])) return true;
    return false;
}
