// The same triangle workloads through both back ends, as primitive batches flushed
// through the driver table's batch slots at 640x480 in 16 bits (filled once, drawn each
// iteration): 10,000 small flat transformed-and-lit
// triangles, a screen of textured 64x64 quads, 10,000 small gouraud triangles and 10,000
// small half-blended ones. The Direct3D figures include waiting for OpenGL to finish (a
// lock of the back surface); the software ones draw into the rasteriser's own frame, and
// BM_sw_present_copy is the copy that presenting that frame adds. BM_span/... draws one
// 640x480 triangle part through a span member of the menu, field and battle frames, by
// the rasteriser's member and by its pixel-by-pixel form side by side.
//
// Run it twice to see Mesa's software OpenGL with one thread and with its default threads:
//   LP_NUM_THREADS=1 build/bench/bench_bench_swrast
//   build/bench/bench_bench_swrast
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_init.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/pixfmt.h"
#include "graphics/sw/pix.h"
#include "graphics/sw/span_reference.h"
#include "graphics/sw/sw_driver.h"
#include "graphics/sw/sw_span.h"
#include "graphics/sw/trans.h"
#include "host/host_display.h"
#include "host/host_window.h"
#include "mem/mem.h"

#include "bench_textures.h"
#include "support/back_ends.h"

namespace {

using back_ends::d3d_app;
using back_ends::sw_app;

void put(uint8_t *out, float x, float y, uint32_t color, float u = 0, float v = 0) {
    const host_d3d_tlvertex t = {x, y, 0.5f, 1.0f, color, 0xFF000000u, u, v};
    memcpy(out, &t, 32);
}

enum workload { SMALL_FLAT, TEXTURED_QUADS, SMALL_GOURAUD, SMALL_BLENDED };

struct job {
    prim_batch *batch = nullptr;
    int prims = 0;
};

// The batch of a workload, created once per back end.
job make_job(workload w, app_record *app) {
    render_setup setup;
    render_setup_init(&setup);
    job j;
    switch (w) {
    case SMALL_FLAT:
        j.batch = prim_batch_create(1, PRIM_TF2D, &setup, nullptr, app->prim_batch_pool);
        j.prims = 10000;
        break;
    case SMALL_GOURAUD:
        j.batch = prim_batch_create(1, PRIM_TG2D, &setup, nullptr, app->prim_batch_pool);
        j.prims = 10000;
        break;
    case SMALL_BLENDED:
        setup.blend_mode = 0;
        j.batch = prim_batch_create(1, PRIM_TF2D, &setup, nullptr, app->prim_batch_pool);
        j.prims = 10000;
        break;
    case TEXTURED_QUADS:
        setup.texture_data = bench_palettised_64();
        j.batch = prim_batch_create(1, PRIM_S2D, &setup, nullptr, app->prim_batch_pool);
        j.prims = 80;
        break;
    }
    return j;
}

// Reserves and fills the workload's primitives for this frame; each flush then draws them.
void fill(workload w, const job &j, app_record *app) {
    instance_pool_reset(app);
    if (!prim_batch_begin(j.prims, j.batch)) return;
    auto *out = static_cast<uint8_t *>(j.batch->vertex_cursor);
    srand(1);
    if (w == TEXTURED_QUADS) {
        for (int i = 0; i < j.prims; i++) {
            const float x = float(64 * (i % 10)), y = float(64 * (i / 10));
            uint8_t *q = out + 128 * i;
            put(q, x, y, 0xFFFFFFFFu, 0, 0);
            put(q + 32, x, y + 64, 0xFFFFFFFFu, 0, 1);
            put(q + 64, x + 64, y, 0xFFFFFFFFu, 1, 0);
            put(q + 96, x + 64, y + 64, 0xFFFFFFFFu, 1, 1);
        }
    } else {
        for (int i = 0; i < j.prims; i++) {
            const float x = float(rand() % 620), y = float(rand() % 460);
            const uint32_t c =
                (w == SMALL_BLENDED ? 0x80000000u : 0xFF000000u) | uint32_t(rand() & 0xFFFFFF);
            const uint32_t c2 = w == SMALL_GOURAUD ? c ^ 0x00FFFFFFu : c;
            uint8_t *t = out + 96 * i;
            // Screen-clockwise for both back ends' culling.
            put(t, x, y, c);
            put(t + 32, x, y + 12, c2);
            put(t + 64, x + 12, y, c);
        }
    }
}

void run(benchmark::State &state, app_record *app, workload w, bool wait) {
    if (!app) {
        state.SkipWithError("no back end");
        return;
    }
    job j = make_job(w, app);
    if (!j.batch) {
        state.SkipWithError("no batch");
        return;
    }
    gfx_clear_viewport_all(app);
    gfx_begin_scene(0, app);
    fill(w, j, app);
    for (auto _ : state) {
        prim_batch_flush(j.batch, app);
        if (wait) {
            host_surface_desc *desc = dx_lock_surface(1);
            if (desc) dx_unlock_surface(1);
        }
    }
    gfx_end_scene(app);
    prim_batch_destroy(j.batch);
    state.counters["prims/s"] =
        benchmark::Counter(double(j.prims), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_d3d_small_flat(benchmark::State &s) {
    run(s, d3d_app(), SMALL_FLAT, true);
}
void BM_sw_small_flat(benchmark::State &s) {
    run(s, sw_app(), SMALL_FLAT, false);
}
void BM_d3d_textured_quads(benchmark::State &s) {
    run(s, d3d_app(), TEXTURED_QUADS, true);
}
void BM_sw_textured_quads(benchmark::State &s) {
    run(s, sw_app(), TEXTURED_QUADS, false);
}
void BM_d3d_small_gouraud(benchmark::State &s) {
    run(s, d3d_app(), SMALL_GOURAUD, true);
}
void BM_sw_small_gouraud(benchmark::State &s) {
    run(s, sw_app(), SMALL_GOURAUD, false);
}
void BM_d3d_small_blended(benchmark::State &s) {
    run(s, d3d_app(), SMALL_BLENDED, true);
}
void BM_sw_small_blended(benchmark::State &s) {
    run(s, sw_app(), SMALL_BLENDED, false);
}

BENCHMARK(BM_d3d_small_flat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sw_small_flat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_d3d_textured_quads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sw_textured_quads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_d3d_small_gouraud)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sw_small_gouraud)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_d3d_small_blended)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sw_small_blended)->Unit(benchmark::kMillisecond)->UseRealTime();

// What presenting the software frame adds before the flip: the 640x480 copy.
void BM_sw_present_copy(benchmark::State &state) {
    app_record *app = sw_app();
    sw_state *s = sw_state_of(app);
    if (!s) {
        state.SkipWithError("no back end");
        return;
    }
    std::vector<uint8_t> back(640 * 480 * 2);
    for (auto _ : state)
        pix_copy_rect(640 * 2, 480, s->pitch - 640 * 2, 0, s->frame, back.data());
}
BENCHMARK(BM_sw_present_copy)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- span members on their own

struct span_frame {
    static const int W = 640, H = 480;
    std::vector<uint16_t> frame = std::vector<uint16_t>(W * H, 0x1234),
                          depth = std::vector<uint16_t>(W * H, 0xFFFF);
    std::vector<int32_t> red = std::vector<int32_t>(PIXFMT_TABLE_ENTRIES),
                         green = std::vector<int32_t>(PIXFMT_TABLE_ENTRIES),
                         blue = std::vector<int32_t>(PIXFMT_TABLE_ENTRIES);
    std::vector<uint8_t> indices = std::vector<uint8_t>(256 * 256),
                         direct = std::vector<uint8_t>(2 * 256 * 256);
    std::vector<uint32_t> palette = std::vector<uint32_t>(256);
    uint32_t *half = nullptr, *saturation = nullptr;

    span_frame() {
        pixel_format format{};
        pixfmt_set(16, 0xF800, 0x07E0, 0x001F, 0, &format);
        pixfmt_build_channel_tables(red.data(), green.data(), blue.data(), &format);
        half = trans_table_scaled(0.5f, 16, &format);
        saturation = trans_table_double(16, &format);
        srand(5);
        // Glyph-like texels: runs of the colour key between runs of colour.
        for (size_t i = 0; i < indices.size(); i++)
            indices[i] = (i / 5) % 5 < 2 ? 0 : uint8_t(1 + rand() % 255);
        for (size_t i = 0; i < indices.size(); i++) {
            const uint16_t texel = indices[i] ? uint16_t(rand() | 1) : 0;
            memcpy(&direct[2 * i], &texel, 2);
        }
        for (uint32_t &p : palette)
            p = uint32_t(rand());
    }
    ~span_frame() {
        trans_table_free(half);
        trans_table_free(saturation);
    }
};

struct span_case {
    const char *name;
    sw_span_proc fast, reference;
    int texture; // 0 none, 1 palettised, 2 direct
    double du;   // texels per pixel
    // Lines from 8 to 64 pixels, as the triangles of a background's tiles and a model's
    // faces have them, in place of lines across the frame.
    bool short_lines = false;
};

const FP_32 ONE = {0, 1};

FP_32 fp(double v) {
    return fp32_from(int64_t(v * 4294967296.0));
}

TRIANGLE span_part(span_frame &f, const span_case &c) {
    TRIANGLE t{};
    t.pitch = t.z_pitch = 2 * span_frame::W;
    t.screen_start = reinterpret_cast<uint8_t *>(f.frame.data());
    t.z_start = reinterpret_cast<uint8_t *>(f.depth.data());
    t.height = span_frame::H;
    t.left_x = {0, 0};
    t.right_x = {0, c.short_lines ? 8 : span_frame::W};
    if (c.short_lines) t.right_x_inc = fp(56.0 / span_frame::H);
    t.left_z = t.z = {0, 8192};
    t.dz_dx = fp(0.25);
    // A menu window's colours: blue-grey, falling across the line.
    t.left_r = t.r = {0, 40};
    t.left_g = t.g = {0, 90};
    t.left_b = t.b = {0, 200};
    t.dg_dx = fp(-0.1);
    t.db_dx = fp(-0.25);
    t.red_table = f.red.data() + 2;
    t.green_table = f.green.data() + 2;
    t.blue_table = f.blue.data() + 2;
    t.half_color_table = f.half;
    t.saturation_table = f.saturation;
    t.color = 0x39E7;
    if (c.texture) {
        t.texture_bit_width = 8;
        t.texture_width_mask = t.texture_height_mask = 255;
        t.texture_address = c.texture == 1 ? f.indices.data() : f.direct.data();
        t.palette_address = f.palette.data();
        t.du_dx = fp(c.du);
        t.left_v_inc = ONE;
    }
    return t;
}

void BM_span(benchmark::State &state, span_case c, bool reference) {
    static span_frame f;
    const TRIANGLE start = span_part(f, c);
    int64_t pixels = 0;
    for (auto _ : state) {
        TRIANGLE t = start;
        (reference ? c.reference : c.fast)(&t);
        pixels = t.pixel_total - start.pixel_total;
        benchmark::DoNotOptimize(f.frame.data());
    }
    state.counters["pixels/s"] =
        benchmark::Counter(double(pixels), benchmark::Counter::kIsIterationInvariantRate);
}

const int span_registered = [] {
    namespace ref = span_reference;
    const span_case cases[] = {
        {"window_gouraud", sw_span_opaque_no_z[1], ref::opaque_no_z[1], 0, 0},
        {"window_gouraud_average", sw_span_average_no_z[1], ref::average_no_z[1], 0, 0},
        {"model_gouraud_depth", sw_span_opaque[1], ref::opaque[1], 0, 0},
        {"glyphs_keyed", sw_span_tex_opaque[4], ref::tex_opaque[4], 1, 1.0},
        {"tiles_keyed_twice_size", sw_span_tex_opaque[4], ref::tex_opaque[4], 1, 0.5},
        {"sprites_direct_keyed", sw_span_tex_opaque[6], ref::tex_opaque[6], 2, 1.0},
        {"sprites_direct_additive", sw_span_tex_additive[6], ref::tex_additive[6], 2, 1.0},
        {"model_texels_depth", sw_span_tex_opaque[1], ref::tex_opaque[1], 1, 0.7},
        // The field's background tiles: keyed, twice their size, over the depth buffer.
        {"tiles_keyed_twice_size_depth", sw_span_tex_opaque[0], ref::tex_opaque[0], 1, 0.5},
        {"tiles_keyed_depth", sw_span_tex_opaque[0], ref::tex_opaque[0], 1, 1.0},
        {"tiles_keyed_depth_short", sw_span_tex_opaque[0], ref::tex_opaque[0], 1, 1.0, true},
        {"tiles_keyed_twice_size_depth_short", sw_span_tex_opaque[0], ref::tex_opaque[0], 1, 0.5,
         true},
        {"model_gouraud_depth_short", sw_span_opaque[1], ref::opaque[1], 0, 0, true},
    };
    for (const span_case &c : cases)
        for (bool reference : {true, false}) {
            const std::string name =
                std::string("BM_span/") + c.name + (reference ? "/pixel_by_pixel" : "/rasteriser");
            benchmark::RegisterBenchmark(name.c_str(), BM_span, c, reference)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    return 0;
}();

} // namespace
