// What the menu benchmarks share: a record whose driver does nothing, the sample's menu
// pages, window.bin, kernel data and start state loaded as the game loads them (the pages
// in a menu archive of a data root of its own), and a count of the quads that batches
// submit on their way to the back end.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/init/init.h"
#include "battle/init/kernel_tables.h"
#include "file/lgp.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_init.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/instance.h"
#include "host/host_file.h"
#include "lgp_writer.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "sample.h"

namespace bench_menu_sample {

// The renderer skips an empty entry, except that a batch without set-up routines is not
// flushed at all and a scene that does not begin is not drawn.
inline void no_batch_draw(render_group *, prim_chunk *, app_record *) {}
inline int scene_begins(int, app_record *) {
    return 1;
}
// A texture that keeps its data in memory, with a palette page per texture palette.
inline texture *memory_texture(texture *, tex_data *data, tex_format *) {
    texture *tex = tex_alloc();
    tex->data = data;
    if (data->format.palettised && data->palette_count > 0)
        tex->palette = tex_palette_create(0, 8, 256, 256 * data->palette_count, nullptr);
    return tex;
}

inline app_record *no_device_app(void) {
    static app_record *app = [] {
        auto *a = new app_record();
        a->d3d2 = 1;
        a->driver_kind = 1; // palettes without a DirectDraw object
        a->width = 640;
        a->height = 480;
        driver_table *t = driver_table_alloc();
        t->group_buffers_alloc = d3d2_group_arrays_alloc;
        t->group_build = d3d2_group_array_build;
        t->tex_load = memory_texture;
        for (drv_batch_proc *setup :
             {&t->batch_setup_flat, &t->batch_setup_gouraud, &t->batch_setup_tex,
              &t->batch_setup_page, &t->batch_setup_pal})
            *setup = no_batch_draw;
        for (drv_batch_proc *draw : {&t->batch_draw_flat, &t->batch_draw_gouraud,
                                     &t->batch_draw_tex, &t->batch_draw_pages})
            *draw = no_batch_draw;
        t->begin_scene = scene_begins;
        a->driver_table = t;
        a->instances = instance_list_create(256);
        a->stats = stats_create();
        app_set(a);
        a->prim_batch_pool = prim_batch_pool_create(64, 64, 64, 1024, a);
        return a->prim_batch_pool ? a : static_cast<app_record *>(nullptr);
    }();
    if (app) app_set(app);
    return app;
}

// The sample's pieces, made once (the font pages are painted from an outline font).
struct sample_pieces {
    bool ok = false;
    std::vector<lgp_writer_file> menu_files;
    std::vector<uint8_t> window, kernel, save;
};
inline const sample_pieces &sample(void) {
    static const sample_pieces pieces = [] {
        sample_pieces p;
        std::string error;
        p.ok = sample_menu_files(&p.menu_files, &error) &&
               sample_btlmenu_files(&p.menu_files, &error) &&
               sample_window_bin(&p.window, &error) && sample_kernel_bin(&p.kernel, &error);
        p.save = sample_demo_save();
        return p;
    }();
    return pieces;
}

inline std::string &data_root(void) {
    static std::string root;
    return root;
}

// The menu archive in archive slot 4 of a fresh data root, then, as the kernel loading
// does, the glyph widths, the tables and the text sections, and the start state.
inline bool load_sample(void) {
    const sample_pieces &p = sample();
    if (!p.ok) return false;
    char pattern[] = "/tmp/hm_bench_menu_XXXXXX";
    if (!mkdtemp(pattern)) return false;
    data_root() = pattern;
    host_set_data_root(data_root().c_str());
    std::string error;
    const std::string archive = data_root() + "/menu_us.lgp";
    if (!lgp_write_file(archive.c_str(), p.menu_files, &error) || lgp_open("menu_us.lgp", 4) != 1)
        return false;
    menu_glyph_widths = glyph_width_table;
    reset_text_sections();
    unpack_window_sections(p.window.data(), int32_t(p.window.size()));
    unpack_kernel_sections(p.kernel.data(), int32_t(p.kernel.size()));
    memcpy(game_state, p.save.data() + 4, GAME_STATE_SIZE);
    return true;
}

inline void unload_sample(void) {
    lgp_close_all();
    reset_text_sections();
    menu_glyph_widths = nullptr;
    host_set_data_root(nullptr);
    std::filesystem::remove_all(data_root());
}

// --- counting the quads batches submit ----------------------------------------------------

struct hooked_batch {
    prim_batch *batch;
    drv_batch_proc setup;
};
inline std::vector<hooked_batch> &hooked(void) {
    static std::vector<hooked_batch> list;
    return list;
}
inline int64_t &submitted_quads(void) {
    static int64_t n;
    return n;
}

inline void counting_setup(render_group *group, prim_chunk *chunks, app_record *app) {
    prim_batch *batch = chunks ? chunks->batch : nullptr;
    for (prim_chunk *c = chunks; c; c = c->next)
        submitted_quads() += c->prim_count;
    for (const hooked_batch &h : hooked())
        if (h.batch == batch && h.setup) h.setup(group, chunks, app);
}

// The batch counts what it flushes and then goes on to its back end.
inline void hook_batch(prim_batch *b) {
    if (!b) return;
    for (const hooked_batch &h : hooked())
        if (h.batch == b) return;
    hooked().push_back({b, b->setup});
    b->setup = counting_setup;
}

// Every batch of the menu layer's table, the numbered slots among them.
inline void hook_menu_batches(void) {
    menu_texture_table &t = menu_textures;
    for (prim_batch *b :
         {t.win_page_a, t.win_page_b, t.win_page_c, t.win_page_d, t.win_page_a_half,
          t.win_page_a_add, t.win_page_b_add, t.win_page_c_add, t.win_page_d_add, t.font_page_a,
          t.font_page_b, t.gouraud_opaque, t.gouraud_half, t.gouraud_add, t.flat_add, t.flat_half,
          t.flat_add_spare, t.menu_fade_batch})
        hook_batch(b);
    for (int32_t slot = 0; slot <= MENU_SLOT_WIN_LO_ADD; slot++)
        hook_batch(menu_slot_batch(slot));
}

inline void unhook_batches(void) {
    for (const hooked_batch &h : hooked())
        h.batch->setup = h.setup;
    hooked().clear();
}

inline void wait_for_device(void) {
    host_surface_desc *desc = dx_lock_surface(1);
    if (desc) dx_unlock_surface(1);
}

// One measured frame, kept out of line so that an instruction counter can be switched
// on for it alone (valgrind --tool=callgrind --toggle-collect='*measured_frame*').
template <typename Frame> __attribute__((noinline)) void measured_frame(Frame &frame, bool wait) {
    frame();
    if (wait) wait_for_device();
}

// Times `frame` once per iteration (with the device's finish when `wait`) and reports the
// frame in milliseconds, that over `budget_ms` as counter `ratio_name`, and the quads the
// hooked batches submitted per frame.
template <typename Frame>
void time_frames(benchmark::State &state, Frame frame, bool wait, double budget_ms,
                 const char *ratio_name) {
    submitted_quads() = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        measured_frame(frame, wait);
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    const double frames = double(state.iterations() ? state.iterations() : 1);
    state.counters["frame_ms"] = benchmark::Counter(total_ms / frames);
    state.counters[ratio_name] = benchmark::Counter(total_ms / frames / budget_ms);
    state.counters["quads/frame"] = benchmark::Counter(double(submitted_quads()) / frames);
}

} // namespace bench_menu_sample
