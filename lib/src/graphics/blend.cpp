// Blend-mode candidates and the device lookup of driver slot 22.
#include "graphics/blend.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_caps.h"
#include "host/host_display.h"

namespace {

// Chooses the blend description the Direct3D back end uses for a blend mode. Each mode has a table
// of candidates in order of preference, and d3d_get_blend_desc walks the table for the requested
// mode, testing each entry against the capability bits gathered in the application record. The
// first entry that passes is handed out by address.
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
// A device without ONE as a source factor falls to the SRCALPHA/ONE pair, and one that also lacks
// ONE as a destination falls to SRCALPHA/INVSRCALPHA.
blend_desc add_candidates[] = {
    {1, 0, 255, ONE, CAP_ONE, ONE, CAP_ONE, 0, 0},
    {1, 0, 128, SRCALPHA, CAP_SRCALPHA, ONE, CAP_ONE, 0, 0},
    {1, 1, 128, SRCALPHA, CAP_SRCALPHA, INVSRCALPHA, CAP_INVSRCALPHA, 0, 0},
};
// With a single candidate there is no fallback, so a device lacking either factor gets null for
// this mode.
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

// The index is the blend mode. The counts are written by hand and bound the search loop, so they
// must change together with the arrays above.
const candidate_list candidates[4] = {
    {half_candidates, 2}, {add_candidates, 3}, {subtract_candidates, 1}, {quarter_candidates, 1}};

} // namespace

// The result points into the static tables, so callers share one entry and must not free it.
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
        // All three tests must pass. For mode 1 with source caps of SRCALPHA only and destination
        // caps of ONE, entry 0 fails on its source and entry 1 is returned if its kind bit is set.
        if ((c->src_cap & src_caps) && (c->dest_cap & dest_caps) && (kinds & kind_needed)) return c;
    }
    return nullptr;
}
