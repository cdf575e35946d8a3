// Blend-mode candidates, the device lookup of driver slot 22, and rectangle copies.
#include "graphics/blend.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_caps.h"
#include "host/host_display.h"

namespace {

const uint32_t ONE = HOST_D3DBLEND_ONE;
const uint32_t INVSRCCOLOR = HOST_D3DBLEND_INVSRCCOLOR;
const uint32_t SRCALPHA = HOST_D3DBLEND_SRCALPHA;
const uint32_t INVSRCALPHA = HOST_D3DBLEND_INVSRCALPHA;
const uint32_t CAP_ONE = HOST_D3DPBLENDCAPS_ONE;
const uint32_t CAP_INVSRCCOLOR = HOST_D3DPBLENDCAPS_INVSRCCOLOR;
const uint32_t CAP_SRCALPHA = HOST_D3DPBLENDCAPS_SRCALPHA;
const uint32_t CAP_INVSRCALPHA = HOST_D3DPBLENDCAPS_INVSRCALPHA;

// Candidates in order of preference, per blend mode 0-3.
blend_desc half_candidates[] = {
    {1, 1, 128, SRCALPHA, CAP_SRCALPHA, INVSRCALPHA, CAP_INVSRCALPHA, 0, 0},
    {1, 1, 128, SRCALPHA, CAP_SRCALPHA, SRCALPHA, CAP_SRCALPHA, 0, 0},
};
blend_desc add_candidates[] = {
    {1, 0, 255, ONE, CAP_ONE, ONE, CAP_ONE, 0, 0},
    {1, 0, 128, SRCALPHA, CAP_SRCALPHA, ONE, CAP_ONE, 0, 0},
    {1, 1, 128, SRCALPHA, CAP_SRCALPHA, INVSRCALPHA, CAP_INVSRCALPHA, 0, 0},
};
blend_desc subtract_candidates[] = {
    {1, 0, 255, INVSRCCOLOR, CAP_INVSRCCOLOR, ONE, CAP_ONE, 0, 0},
};
blend_desc quarter_candidates[] = {
    {1, 0, 64, SRCALPHA, CAP_SRCALPHA, ONE, CAP_ONE, 0, 0},
};

struct candidate_list {
    blend_desc *first;
    int count;
};

const candidate_list candidates[4] = {
    {half_candidates, 2}, {add_candidates, 3}, {subtract_candidates, 1}, {quarter_candidates, 1}};

} // namespace

blend_desc *d3d_get_blend_desc(int mode, app_record *app) {
    if (mode < 0 || mode > 3 || !app || !app->hw_device_desc) return nullptr;
    const auto *desc = static_cast<const host_d3d_device_desc *>(app->hw_device_desc);
    uint32_t src_caps = desc->tri_caps.src_blend_caps;
    uint32_t dest_caps = desc->tri_caps.dest_blend_caps;
    uint32_t kinds = app->caps_summary[CAPS_HW_TRIANGLE][1];
    const candidate_list &list = candidates[mode];
    for (int i = 0; i < list.count; i++) {
        blend_desc *c = &list.first[i];
        uint32_t kind_needed = c->stipple ? CAPS_BLEND_STIPPLED : CAPS_BLEND_FLAT;
        if ((c->src_cap & src_caps) && (c->dest_cap & dest_caps) && (kinds & kind_needed)) return c;
    }
    return nullptr;
}

// Rows are copied at their exact length: rounding the length down to whole words
// would drop the last pixel of odd-width 16-bit rows and shear every row after.
const void *pix_copy_rect(int32_t bytes_per_row, int32_t rows, int32_t src_skip, int32_t dest_skip,
                          const void *src, void *dest) {
    const auto *s = static_cast<const uint8_t *>(src);
    auto *d = static_cast<uint8_t *>(dest);
    if (bytes_per_row < 0 || !s || !d) return src;
    for (int32_t row = 0; row < rows; row++) {
        memcpy(d, s, size_t(bytes_per_row));
        s += bytes_per_row + src_skip;
        d += bytes_per_row + dest_skip;
    }
    return s;
}
