// The battle-entry transition at 30 frames a second. Frames 0-2 show the grabbed picture
// still; from frame 3 the tiles spin faster and faster and grow, from swirl frame 47 they
// darken by 4 a frame, and on swirl frame 79 the hub is installed.
#include "battle/transition/transition.h"

#include <cstring>

#include "battle/fx/battle_layers.h"
#include "graphics/cycles.h"
#include "graphics/draw_list.h"
#include "graphics/dx_graph.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/sort_list.h"
#include "host/host_time.h"
#include "main/hub.h"
#include "main/main.h"

// Turns a grabbed picture into a spinning, growing sheet of textured tiles and then hands over to
// the hub. battle_entry_init builds the tile and corner tables and resets the module's state,
// battle_entry_main takes the four layers on frame 0 and runs one step per pass, or two when the
// last pass ran late, and battle_entry_exit gives the layers back. swirl_step turns and scales the
// corner grid and draw_tiles reads the resulting screen corners, so the record has to be built
// before the first step.
swirl_record battle_entry_swirl;

namespace {

constexpr int32_t ENTRY_SOUND = 43;
constexpr int32_t DARKEN_AFTER = 46;
constexpr int32_t HAND_OVER_AFTER = 78;

// The layers: A and B the picture's halves for the swirl (blended), C and D the same
// halves drawn opaque while the picture stands still.
struct layer_row {
    int32_t color_key, blend_mode, x;
};
constexpr layer_row LAYER_ROWS[4] = {{1, 0, 0}, {1, 0, 320}, {0, 4, 0}, {0, 4, 320}};

struct module_words {
    // Counts passes of battle_entry_main, not steps: a late pass runs two steps but adds 1.
    int32_t frame;
    int32_t swirling;
    int32_t handed_over;
    uint64_t frame_start;
    double period;
    int32_t late;
    // Cycles the late frame ran over, taken off the next wait.
    double overshoot;
    int32_t layers[4];
} g_entry = {0, 0, 0, 0, 0.0, 0, 0.0, {-1, -1, -1, -1}};

uint64_t cycles_now(void) {
    cycle_count now{};
    cycle_count_read(&now);
    return uint64_t(now.low) | uint64_t(uint32_t(now.high)) << 32;
}

// Holds the average rate by making the frame after a late one shorter. With a period of 100, a
// frame that takes 130 returns at once with overshoot 30, and the next one waits only until 70, so
// the two together take 200.
void pace(void) {
    const double elapsed = double(cycles_now() - g_entry.frame_start);
    if (g_entry.late) {
        // An overshoot longer than a period makes the difference negative; the test then fails,
        // nothing is waited for and the rest of the debt is dropped.
        if (elapsed < g_entry.period - g_entry.overshoot)
            host_wait_cycles_until(g_entry.frame_start +
                                   uint64_t(g_entry.period - g_entry.overshoot));
    } else if (elapsed > g_entry.period) {
        g_entry.overshoot = elapsed - g_entry.period;
        g_entry.late = 1;
        return;
    } else {
        host_wait_cycles_until(g_entry.frame_start + uint64_t(g_entry.period));
    }
    g_entry.late = 0;
    g_entry.overshoot = 0;
}

void take_layers(app_record *app) {
    for (int32_t i = 0; i < 4; i++) {
        render_layer_desc *desc = alloc_battle_layer(app);
        // A layer that could not be had keeps the -1 from battle_entry_init, which
        // battle_entry_exit skips.
        if (!desc) continue;
        const layer_row &row = LAYER_ROWS[i];
        desc->model_kind = RENDER_LAYER_NOTHING;
        desc->color_key = row.color_key;
        desc->batch_kind = 12;
        desc->blend_mode = row.blend_mode;
        desc->x = row.x;
        desc->y = 0;
        desc->width = 160;
        desc->height = 240;
        desc->x_step = 2;
        desc->y_step = 2;
        g_entry.layers[i] = desc->index;
    }
}

uint32_t tile_color(int32_t shade) {
    uint8_t c[4];
    psx_packet_color(shade, shade, shade, 64, c);
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

void draw_tiles(int32_t s) {
    const swirl_record &w = battle_entry_swirl;
    for (int32_t i = 0; i < SWIRL_ROWS; i++)
        for (int32_t j = 0; j < SWIRL_COLUMNS; j++) {
            // Layers 2 and 3 serve the still picture, 0 and 1 the swirl; columns 0-4 use the first
            // of the pair and 5-9 the second.
            const int32_t layer = (s ? 0 : 2) + (j < 5 ? 0 : 1);
            prim_batch *batch = battle_layer_object(g_entry.layers[layer]);
            if (!batch) continue;
            const swirl_tile &t = w.tiles[i * SWIRL_COLUMNS + j];
            // Corners lie 11 to a row, one more than the tiles: the tile in row 1, column 2 has p
            // 13 at its top left and q 24 below it. Neighbours share corners, so the sheet turns
            // without gaps.
            const int32_t p = i * (SWIRL_COLUMNS + 1) + j, q = p + SWIRL_COLUMNS + 1;
            psx_emit_tex_quad_2d(tile_color(t.shade), w.screen[p][0], w.screen[p][1],
                                 w.screen[p + 1][0], w.screen[p + 1][1], w.screen[q][0],
                                 w.screen[q][1], w.screen[q + 1][0], w.screen[q + 1][1], t.u0, t.v0,
                                 t.u1, t.v0, t.u0, t.v1, t.u1, t.v1, 0, 0.0f, 1.0f, batch);
        }
}

} // namespace

void swirl_build(int32_t width, int32_t height) {
    swirl_record &w = battle_entry_swirl;
    std::memset(&w, 0, sizeof w);
    // The sheet turns about a point 50 right of and below the middle: (370, 290) on a screen of
    // 640 by 480.
    w.centre_x = width / 2 + 50;
    w.centre_y = height / 2 + 50;
    for (int32_t i = 0; i < SWIRL_ROWS; i++)
        for (int32_t j = 0; j < SWIRL_COLUMNS; j++) {
            swirl_tile &t = w.tiles[i * SWIRL_COLUMNS + j];
            // The texels count from 0 again at column 5, where the second half begins: column 7
            // gives (448 - 320) / 2 = 64, so 64 to 95. Column 5 itself starts at 1 but still ends
            // at 31.
            int32_t u = j < 5 ? 32 * j : (64 * j - 320) / 2;
            t.u0 = int16_t(j == 5 ? 1 : u);
            t.u1 = int16_t(u + 31);
            t.v0 = int16_t(32 * i);
            t.v1 = int16_t(32 * i + 31);
            t.shade = 128;
        }
    for (int32_t i = 0; i <= SWIRL_ROWS; i++)
        for (int32_t j = 0; j <= SWIRL_COLUMNS; j++)
            w.grid[i * (SWIRL_COLUMNS + 1) + j] = {int16_t(64 * j - w.centre_x),
                                                   int16_t(64 * i - w.centre_y), 0, 0};
    // Slightly above 1.0 (4096), so even the still picture is enlarged: at width 640 the left
    // edge, -370 from the centre, becomes -376 and lands at x -6.
    w.scale = {4160, 4160, 4096};
    w.speed = 4;
    w.brightness = 128;
}

// The corners use the angle and scale left by the step before, which are advanced only afterwards,
// so the first swirling step still shows the resting pose. With s zero the angle, scale and k stay
// as they are.
int32_t swirl_step(int32_t s, int32_t draw) {
    swirl_record &w = battle_entry_swirl;
    int32_t hand_over = 0;
    if (s) w.k++;
    if (w.k > DARKEN_AFTER) {
        // From 128, 32 steps of 4 reach 0 at k 78, one step before the hand-over is reported.
        w.brightness = w.brightness - 4 < 0 ? 0 : w.brightness - 4;
        for (swirl_tile &t : w.tiles)
            t.shade = uint8_t(w.brightness);
        if (w.k > HAND_OVER_AFTER) hand_over = 1;
    }
    // The rotation's columns scaled in 32 bits: the zoom outgrows the 16-bit elements of a
    // console matrix before the tiles have left the screen.
    psx_matrix r{};
    psx_rot_matrix(&w.angles, &r);
    int32_t m[3][3];
    const int32_t scale[3] = {w.scale.x, w.scale.y, w.scale.z};
    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++)
            m[a][b] = int32_t((int64_t(r.m[a][b]) * scale[b]) >> 12);
    if (s) {
        // The scale grows by the speed from before this step's increase. At k 1 the angle drops by
        // 5, the scale goes from 4160 to 4164 and the speed from 4 to 12; at k 2 the scale gains
        // 12.
        const int32_t v = w.speed;
        w.angles.z = int16_t(w.angles.z - int32_t(0.75 * w.k + 5));
        w.speed += int32_t(0.1 * w.k + 8);
        w.scale.x += v;
        w.scale.y += v;
    }
    for (int32_t p = 0; p < SWIRL_POINTS; p++) {
        const psx_svector &g = w.grid[p];
        const int64_t x =
            (int64_t(m[0][0]) * g.x + int64_t(m[0][1]) * g.y + int64_t(m[0][2]) * g.z) >> 12;
        const int64_t y =
            (int64_t(m[1][0]) * g.x + int64_t(m[1][1]) * g.y + int64_t(m[1][2]) * g.z) >> 12;
        w.screen[p][0] = int16_t(x + w.centre_x);
        w.screen[p][1] = int16_t(y + w.centre_y);
    }
    if (draw) draw_tiles(s);
    return hand_over;
}

void battle_entry_init(app_record *app) {
    const int32_t mode = get_resolution_mode();
    const int32_t width = mode == 2 ? 640 : 320, height = mode == 2 ? 480 : 240;
    swirl_build(width, height);
    g_entry.frame = 0;
    g_entry.swirling = 0;
    g_entry.late = 0;
    g_entry.overshoot = 0;
    g_entry.period = (app ? app->cycles_per_second : double(HOST_CYCLES_PER_SECOND)) / 30.0;
    // The indices are forgotten, not freed, so an earlier run's layers must already have gone back
    // through battle_entry_exit.
    for (int32_t &i : g_entry.layers)
        i = -1;
    psx_set_matrix_layout(1);
    if (app) gfx_clear_viewport(0, 1, 1, app);
    g_entry.handed_over = 0;
}

void battle_entry_exit(app_record *app) {
    for (int32_t &i : g_entry.layers) {
        if (i == -1) continue;
        free_battle_layer(i);
        // Marks the layer as given back, so a second call does not free it again.
        i = -1;
    }
    main_state = MAIN_STATE_BATTLE;
}

void battle_entry_main(app_record *app) {
    if (!app) return;
    g_entry.frame_start = cycles_now();
    instance_pool_reset(app);
    app_prim_batch_pool_reset(app);
    sort_list_clear(app);
    draw_list_clear(app);
    if (g_entry.frame == 0) take_layers(app);
    step_battle_layers();
    if (gfx_begin_scene(0, app)) {
        if (g_entry.frame == 3) play_sound_exclusive(ENTRY_SOUND);
        auto step = [&](int32_t draw) {
            // swirl_step reports the hand-over again on each step past k 78; the flag keeps
            // hub_install to one call.
            if (swirl_step(g_entry.swirling, draw) && !g_entry.handed_over) {
                hub_install(app);
                g_entry.handed_over = 1;
            }
        };
        // After a late pass two steps run in this one: the first undrawn with the layers disabled,
        // then a shortened wait, then the second one drawn. The motion keeps its speed while one
        // picture is dropped.
        psx_set_layers_enabled(g_entry.late ? 0 : 1);
        step(!g_entry.late);
        if (g_entry.late) {
            pace();
            g_entry.late = 0;
            psx_set_layers_enabled(1);
            app->frame_count += 1.0;
            // Restarts the clock so that the pace at the end times the second step alone.
            g_entry.frame_start = cycles_now();
            step(1);
        }
        if (!g_entry.swirling) draw_battle_layers(0);
        gfx_set_render_mode(1, app);
        draw_list_flush(app);
        sort_list_draw(app);
        draw_battle_layers(1);
        // Set at the end of frame 2, so the swirl begins on frame 3 together with the sound.
        if (++g_entry.frame == 3) g_entry.swirling = 1;
        pace();
        gfx_end_scene(app);
    }
    // Repeated on each pass from the hand-over on, with black as the clear colour.
    if (g_entry.handed_over) {
        gfx_set_viewport(0, 0, 640, 480, app);
        gfx_set_clear_color(0.0f, 0.0f, 0.0f, 1.0f, app);
        gfx_clear_viewport(1, 1, 1, app);
    }
}

void battle_entry_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
}

void battle_entry_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}
