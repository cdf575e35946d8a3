// The colour regions' blend, the screen fades and the depth colour ramp.
#include "wm/draw/wm_regions.h"

#include <cmath>

#include "graphics/dx_graph.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_models.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"
#include "wm/wm_random.h"

// Colours the world map by place and time: it blends light and sky toward colour regions, runs the
// screen fades and fills a depth ramp. wm_apply_regions turns the distance to each enabled region
// into a weight and passes the result to the terrain and sky setters, or gives them the defaults
// when no region reaches the point. wm_fades_frame moves the levels in wm_fades and draws through
// the wm_specials batches, with wm_flash_flag changing how channel 0 is drawn. The two steps share
// no state.
wm_ramp_entry wm_depth_ramp[WM_RAMP_ENTRIES];
int32_t wm_flash_flag;

namespace {

int32_t light_values[3] = {WM_REGION_DEFAULT_LIGHT, WM_REGION_DEFAULT_LIGHT,
                           WM_REGION_DEFAULT_LIGHT};

// The angle is in 4096ths of a turn and the mask wraps it; the result runs from -4096 to 4096,
// with 1024 giving 4096.
int32_t sin4096(int32_t angle) {
    return int32_t(std::lround(std::sin(double(angle & 4095) * (2.0 * M_PI / 4096.0)) * 4096.0));
}
int32_t cos4096(int32_t angle) {
    return sin4096(angle + 1024);
}

// d = 0 gives the region's value and d = f the default: with default 100, region 200 and d a
// quarter of f the result is 175. f must not be 0, which the caller's range test ensures.
uint8_t blend(int32_t def, int32_t region, int64_t d, int64_t f) {
    int64_t v = (int64_t(def) * d + (f - d) * region) / f;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

void full_screen(prim_batch *b, uint32_t colour, float u0, float v0, float u1, float v1) {
    if (!b) return;
    const float x0 = float(wm_screen_x), y0 = float(wm_screen_y);
    const float x1 = x0 + float(wm_screen_width), y1 = y0 + float(wm_screen_height);
    const host_d3d_tlvertex q[4] = {{x0, y0, 0.0f, 1.0f, colour, 0xFF000000u, u0, v0},
                                    {x1, y0, 0.0f, 1.0f, colour, 0xFF000000u, u1, v0},
                                    {x0, y1, 0.0f, 1.0f, colour, 0xFF000000u, u0, v1},
                                    {x1, y1, 0.0f, 1.0f, colour, 0xFF000000u, u1, v1}};
    wm_put_quad(b, q);
}

} // namespace

void wm_apply_regions(int32_t x, int32_t y, int32_t z) {
    int applied = 0;
    uint8_t sky[3], hz[3];
    for (const wm_colour_region &r : wm_colour_regions) {
        if (!r.enabled) continue;
        // Measured from the region's rim, so anywhere inside the radius counts as 0 and takes the
        // region's full colour. With radius 2 and fade 4, a distance of 4096 gives d = 2048 of f =
        // 4096, half way.
        int64_t d = int64_t(wm_wrapped_distance(x, y, z, r.x, r.y, r.z)) - int64_t(r.radius) * 1024;
        if (d < 0) d = 0;
        const int64_t f = int64_t(r.fade) * 1024;
        // Also skips a region with fade 0, which would otherwise divide by zero below.
        if (d >= f) continue;
        for (int i = 0; i < 3; i++) {
            // Each region blends from the defaults and not from the result so far, so where two
            // overlap the later index replaces the earlier. The region's light counts sevenfold:
            // 16 gives 112 inside the radius.
            light_values[i] =
                int32_t(WM_REGION_DEFAULT_LIGHT * d / f + (f - d) * r.light[i] * 7 / f);
            sky[i] = blend(WM_SKY_DEFAULT[i], r.sky[i], d, f);
            hz[i] = blend(WM_HORIZON_DEFAULT[i], r.horizon[i], d, f);
        }
        applied = 1;
    }
    if (applied) {
        wm_set_region_light_colour(light_values[0], light_values[1], light_values[2]);
        wm_set_terrain_light_mode(2);
        wm_sky_set_colours(sky, hz);
    } else {
        for (int32_t &v : light_values)
            v = WM_REGION_DEFAULT_LIGHT;
        wm_set_terrain_light_mode(3);
        wm_sky_set_colours(WM_SKY_DEFAULT, WM_HORIZON_DEFAULT);
    }
}

// The blended light values before they become the region colour; no step reads them
// back.
void wm_region_light_values(int32_t out[3]) {
    for (int i = 0; i < 3; i++)
        out[i] = light_values[i];
}

void wm_flash(void) {
    wm_flash_flag = 1;
}

void wm_clear_flash(void) {
    wm_flash_flag = 0;
}

void wm_fades_frame(void) {
    for (int32_t n = 0; n < 3; n++) {
        wm_fade_channel &c = wm_fades[n];
        const int32_t before = c.level;
        if (c.speed != 0) {
            // Channel 0 moves faster the higher its level: at speed 16 the step is 8 from level 0
            // and 16 from level 128. From level 0 a speed of 1 rounds to no step, and the channel
            // stops at once.
            const int32_t step = n == 0 ? (c.level + 128) * c.speed >> 8 : c.speed;
            c.level += step;
            if (c.level >= c.maximum) {
                c.level = c.maximum;
                c.speed = 0;
            } else if (c.level <= 0) {
                c.level = 0;
                c.speed = 0;
            }
        }
        // Tests the level after the step, so the update that brings a channel to 0 draws nothing.
        if (c.level != 0) {
            if (n == 0) {
                if (wm_flash_flag) {
                    const uint32_t g = uint32_t(c.level) & 0xFF;
                    full_screen(wm_specials.fade, 0xFF000000u | g * 0x010101u, 0, 0, 0, 0);
                    wm_flash_flag = 0;
                } else {
                    full_screen(wm_specials.fade, uint32_t(before & 0xFF) << 24, 0, 0, 0, 0);
                }
            } else if (prim_batch *b = wm_specials.snow[n - 1]) {
                // wm_vertex_colour doubles and caps each component, so levels from 128 to 255 all
                // draw at full brightness.
                const uint32_t g =
                    wm_vertex_colour(0x80000000u | uint32_t(before & 0xFF) * 0x010101u, 0xFF);
                // 256 screen pixels span the texture once, so a screen 640 wide covers 2.5
                // repeats.
                const float u = float(c.u), v = float(c.v);
                full_screen(b, g, u / 256.0f, v / 256.0f, (u + float(wm_screen_width)) / 256.0f,
                            (v + float(wm_screen_height)) / 256.0f);
            }
        }
        // The speed set here first acts on the next update. A timer of 0 never starts this
        // fade-out.
        if (c.timer > 0 && --c.timer == 0) c.speed = -16;
    }
    const int32_t tick = int32_t(wm_tick.load(std::memory_order_relaxed));
    // Set after drawing, so the new offsets show on the next update. The sideways swing repeats
    // every 256 ticks, and the cut to a byte wraps at one whole texture.
    wm_fades[1].u = uint8_t(sin4096(tick * 16) >> 3);
    wm_fades[1].v = uint8_t(wm_fades[1].timer * 8);
    wm_fades[2].u = uint8_t(cos4096(tick * 16) >> 4);
    wm_fades[2].v = uint8_t(wm_fades[2].timer * 4);
}

// Entries are stored before the step. Red reaches 0 at entry 94 and green at 187, while blue holds
// 255 through entry 128 and ends at 1.
void wm_build_depth_ramp(void) {
    int32_t r = 187, g = 187, b = 255;
    for (int32_t i = 0; i < WM_RAMP_ENTRIES; i++) {
        wm_ramp_entry &e = wm_depth_ramp[i];
        e.packed = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        e.rgba[0] = float(r);
        e.rgba[1] = float(g);
        e.rgba[2] = float(b);
        e.rgba[3] = 255.0f;
        if (g > 0) g--;
        if (i < 128)
            r = r >= 2 ? r - 2 : 0;
        else
            b = b >= 2 ? b - 2 : 0;
    }
}
