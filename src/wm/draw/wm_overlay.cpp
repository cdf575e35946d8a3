// The world overlay map: its picture, the icons of the player and five creatures, and the
// camera's cone.
#include "wm/draw/wm_overlay.h"

#include <cmath>
#include <cstring>

#include "graphics/dx_graph.h"
#include "graphics/dx_spr.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"

// Draws a map picture in a small or large size, blinking icons for the player and certain models,
// and a triangle that shows where the camera faces. The mode is kept in wm_camera;
// wm_overlay_layout_now turns it into a unit size and an origin, and picture, icons and cone all
// take their places from that layout. One unit stands for 32768 world units, so a change to the
// layout moves everything together.
int32_t wm_overlay_remembered;

namespace {

// Entry 0 is the player, who is taken from wm_player_actor and not looked up by model.
// ICON_COLOURS runs in the same order.
constexpr int32_t ICON_MODELS[6] = {-1, 6, 5, 3, 13, 19};
constexpr uint32_t ICON_COLOURS[6] = {0x80800000u, 0x80006000u, 0x80006060u,
                                      0x80606060u, 0x80600060u, 0x80606000u};

// A null batch, whose texture is not there, draws nothing. Corners go top left, top right, bottom
// left, bottom right.
void textured(prim_batch *b, float x, float y, float w, float h, float depth, uint32_t colour,
              float u0, float v0, float u1, float v1, uint32_t specular) {
    if (!b) return;
    const host_d3d_tlvertex q[4] = {{x, y, depth, 1.0f, colour, specular, u0, v0},
                                    {x + w, y, depth, 1.0f, colour, specular, u1, v0},
                                    {x, y + h, depth, 1.0f, colour, specular, u0, v1},
                                    {x + w, y + h, depth, 1.0f, colour, specular, u1, v1}};
    wm_put_quad(b, q);
}

// The point sits at (cx, cy) and the far side is |n| away and |n| wide. A negative n opens it
// towards smaller y at yaw 0; yaw 1024, a quarter turn, then points it to larger x.
void cone(float cx, float cy, float n, int32_t yaw) {
    prim_batch *b = wm_specials.overlay_shading;
    // The vertices are written straight to the cursor, so the batch must have room first, and
    // prim_batch_advance follows the copy.
    if (!b || !prim_batch_begin(1, b) || !b->vertex_cursor) return;
    const double a = double(yaw & 4095) * (2.0 * M_PI / 4096.0);
    const float c = float(std::cos(a)), s = float(std::sin(a));
    auto turned = [&](float px, float py, float *x, float *y) {
        *x = cx + px * c - py * s;
        *y = cy + px * s + py * c;
    };
    float x1, y1, x2, y2;
    turned(n / 2, n, &x1, &y1);
    turned(-n / 2, n, &x2, &y2);
    const uint8_t alpha = wm_batch_alpha(b);
    const uint32_t near = wm_vertex_colour(0x80606000u, alpha),
                   far = wm_vertex_colour(0x80101000u, alpha);
    const host_d3d_tlvertex t[3] = {{cx, cy, 0.01f, 1.0f, near, 0xFF000000u, 0, 0},
                                    {x1, y1, 0.01f, 1.0f, far, 0xFF000000u, 0, 0},
                                    {x2, y2, 0.01f, 1.0f, far, 0xFF000000u, 0, 0}};
    memcpy(b->vertex_cursor, t, sizeof t);
    prim_batch_advance(b);
}

} // namespace

// The overlay keeps its mode in the camera record; no step outside it asks for the mode.
int32_t wm_overlay_mode(void) {
    return wm_camera.overlay_mode;
}

// Only mode 1 is replaced; the other modes stay as they are.
void wm_restore_overlay_mode(void) {
    if (wm_camera.overlay_mode == 1) wm_camera.overlay_mode = wm_overlay_remembered;
}

void wm_overlay_reset(void) {
    wm_camera.overlay_mode = 0;
    wm_overlay_remembered = 0;
}

// Returns 0 and leaves out untouched when the mode shows no overlay. A null out just asks whether
// there is one.
int wm_overlay_layout_now(wm_overlay_layout *out) {
    const int32_t mode = wm_camera.overlay_mode;
    if (mode >= 2) return 0;
    wm_overlay_layout l;
    // Mode 1 gives the large map in variant 0 only; other variants draw the small one.
    l.large = mode == 1 && wm_variant == 0;
    l.unit = (l.large ? 24 : 8) * wm_scale;
    // At scale 1 the small map has unit 8 and origin (316 - 88, 220 - 64) = (228, 156); the large
    // one has unit 24 and origin (52, 28).
    l.x0 = 316 * wm_scale - 11 * l.unit;
    l.y0 = 220 * wm_scale - 8 * l.unit;
    if (out) *out = l;
    return 1;
}

// The product is taken in 64 bits so that large positions do not overflow before the shift. The
// last term centres an icon 8 * wm_scale wide: at scale 1 on the small map, x = 98304 gives 24 +
// 228 - 4 = 248, plus wm_screen_x.
void wm_overlay_icon_at(const wm_overlay_layout &l, int32_t x, int32_t z, int32_t *sx,
                        int32_t *sy) {
    *sx = int32_t(int64_t(l.unit) * x >> 15) + l.x0 + wm_screen_x - 4 * wm_scale;
    *sy = int32_t(int64_t(l.unit) * z >> 15) + l.y0 + wm_screen_y - 4 * wm_scale;
}

// Gives the icon's top texture row: 4 or 20, or 4 or 36 when large. The player's icon changes
// every 16 ticks, the others every 32, staggered by 4 ticks per icon; icon 2 at tick 24 gives (32
// >> 1) & 16, so 20.
int32_t wm_overlay_blink_row(int32_t icon, uint32_t tick, int32_t large) {
    int32_t b = int32_t((tick + 4u * uint32_t(icon)) >> (icon > 0 ? 1 : 0)) & 16;
    if (large) b *= 2;
    return b | 4;
}

void wm_draw_overlay(int32_t yaw) {
    wm_overlay_layout l;
    if (!wm_overlay_layout_now(&l)) return;
    const wm_actor *player = wm_player_actor();
    const float s = wm_scale_f;
    const uint32_t tick = wm_tick.load(std::memory_order_relaxed);
    if (prim_batch *icons = wm_specials.radar)
        for (int32_t i = 0; i < 6; i++) {
            const wm_actor *a = player;
            if (i > 0) {
                // When the player is this model, icon 0 already marks the place.
                if (player && player->model == ICON_MODELS[i]) continue;
                a = wm_actor_of_model(ICON_MODELS[i]);
            }
            if (!a) continue;
            int32_t x, y;
            wm_overlay_icon_at(l, a->x, a->z, &x, &y);
            const float row = float(wm_overlay_blink_row(i, tick, l.large));
            textured(icons, float(x), float(y), 8 * s, 8 * s, 0.0f,
                     wm_vertex_colour(ICON_COLOURS[i], 0xFF), 1.0f / 32, row / 64, 3.0f / 32,
                     row / 64 + 1.0f / 8, 0xFF000000u);
        }
    if (player && (wm_camera.mode == 2 || wm_camera.mode == 3)) {
        // The same sum as for an icon but without the centring term, so the cone starts at the
        // middle of the player's icon.
        const float cx = float(int32_t(int64_t(l.unit) * player->x >> 15) + l.x0 + wm_screen_x);
        const float cy = float(int32_t(int64_t(l.unit) * player->z >> 15) + l.y0 + wm_screen_y);
        cone(cx, cy, (l.large ? -16 : -8) * s, yaw);
    }
    const uint32_t white = wm_vertex_colour(0x80FFFFFFu, 0xFF);
    const float x0 = float(l.x0 + wm_screen_x), y0 = float(l.y0 + wm_screen_y);
    // Both pictures cover 9 by 7 units, and 72 by 56 is that size at unit 8. The texture
    // coordinates start one texel in from the edge.
    if (l.large)
        textured(wm_specials.map, x0, y0, float(9 * l.unit), float(7 * l.unit), 0.001f, white,
                 1.0f / 256, 1.0f / 256, 215.0f / 256, 167.0f / 256, 0xFF000000u);
    else
        textured(wm_specials.overlay, x0, y0, 72 * s, 56 * s, 0.001f, white, 1.0f / 128, 1.0f / 64,
                 71.0f / 128, 55.0f / 64, 0xFF000000u);
}
