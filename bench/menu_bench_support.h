// The menu benchmarks' shared pieces: a driver table that does nothing, the sample's
// menu opened from the field, the quads each frame submits, and the measured loop.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/init/init.h"
#include "battle/init/kernel_tables.h"
#include "field/field.h"
#include "file/lgp.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "host/host_file.h"
#include "lgp_writer.h"
#include "main/hub.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "sample.h"
#include "wm/wm.h"

#include "support/back_ends.h"

namespace menu_bench {

using back_ends::d3d_app;
using back_ends::sw_app;

constexpr double BUDGET_MS = 16.0 / 20.0;

// --- a record whose driver does nothing ---------------------------------------------------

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

// --- the sample's menu, opened from the field --------------------------------------------

// A counter that never leaves time to wait: every read is a whole period past the last.
inline uint64_t g_count;
inline uint64_t counter_far_ahead(void) {
    return g_count += uint64_t(1) << 40;
}
inline void no_wait(uint64_t) {}
inline const menu_clock NO_PACING = {counter_far_ahead, no_wait};

inline std::string g_root;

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
        p.ok = sample_menu_files(&p.menu_files, &error) && sample_window_bin(&p.window, &error) &&
               sample_kernel_bin(&p.kernel, &error);
        p.save = sample_demo_save();
        return p;
    }();
    return pieces;
}

inline bool load_sample(void) {
    const sample_pieces &p = sample();
    if (!p.ok) return false;
    char pattern[] = "/tmp/hm_bench_menu_XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_root = pattern;
    host_set_data_root(g_root.c_str());
    std::string error;
    const std::string archive = g_root + "/menu_us.lgp";
    if (!lgp_write_file(archive.c_str(), p.menu_files, &error) || lgp_open("menu_us.lgp", 4) != 1)
        return false;
    // As the kernel loading does: glyph widths, then the tables and the text sections.
    menu_glyph_widths = glyph_width_table;
    reset_text_sections();
    unpack_window_sections(p.window.data(), int32_t(p.window.size()));
    unpack_kernel_sections(p.kernel.data(), int32_t(p.kernel.size()));
    memcpy(game_state, p.save.data() + 4, GAME_STATE_SIZE);
    return true;
}

// The main menu opened from the field on `app`, run until its windows have slid in.
inline bool open_main_menu(app_record *app) {
    if (!load_sample()) return false;
    menu_texture_table_clear();
    menu_render_states_create();
    menu_defaults_init();
    main_state = MAIN_STATE_MENU;
    field_request.reason = REASON_MAIN_MENU;
    field_request.parameter = 0;
    battle_outcome = 0;
    world_map_active = 0;
    menu_setup_done = 0;
    menu_leave_request = 0;
    menu_set_clock(&NO_PACING);
    menu_module_init(app);
    // The benchmark runs this more than once: the menu state of the last run goes.
    menu_state = MENU_STATE_OPENING;
    for (int32_t i = 0; i < 60 && menu_state != MENU_STATE_OPEN; i++)
        menu_module_main(app);
    // A few frames more, so that the frame measured is the steady one.
    for (int32_t i = 0; i < 4; i++)
        menu_module_main(app);
    return menu_state == MENU_STATE_OPEN && menu_transition == MENU_TRANSITION_MAIN &&
           !menu_leave_request;
}

inline void close_main_menu(app_record *app) {
    menu_module_exit(app);
    menu_setup_done = 0;
    menu_set_clock(nullptr);
    menu_render_states_free();
    lgp_close_all();
    reset_text_sections();
    menu_glyph_widths = nullptr;
    host_set_data_root(nullptr);
    std::filesystem::remove_all(g_root);
}

// --- counting the quads the frame submits -------------------------------------------------

struct hooked_batch {
    prim_batch *batch;
    drv_batch_proc setup;
};
inline std::vector<hooked_batch> g_hooked;
inline int64_t g_quads;

inline void counting_setup(render_group *group, prim_chunk *chunks, app_record *app) {
    prim_batch *batch = chunks ? chunks->batch : nullptr;
    for (prim_chunk *c = chunks; c; c = c->next)
        g_quads += c->prim_count;
    for (const hooked_batch &h : g_hooked)
        if (h.batch == batch && h.setup) h.setup(group, chunks, app);
}

// Every batch of the menu's table, the faces among them, counts what it flushes and then
// goes on to its back end.
inline void hook_menu_batches(void) {
    g_hooked.clear();
    menu_texture_table &t = menu_textures;
    std::vector<prim_batch *> batches = {
        t.win_page_a,     t.win_page_b,     t.win_page_c,     t.win_page_d,     t.win_page_a_half,
        t.win_page_a_add, t.win_page_b_add, t.win_page_c_add, t.win_page_d_add, t.font_page_a,
        t.font_page_b,    t.gouraud_opaque, t.gouraud_half,   t.gouraud_add,    t.flat_add,
        t.flat_half,      t.menu_fade_batch};
    for (int32_t slot = 0; slot <= MENU_SLOT_WIN_LO_ADD; slot++)
        batches.push_back(menu_slot_batch(slot));
    for (prim_batch *b : batches) {
        if (!b) continue;
        g_hooked.push_back({b, b->setup});
        b->setup = counting_setup;
    }
}

inline void unhook_menu_batches(void) {
    for (const hooked_batch &h : g_hooked)
        h.batch->setup = h.setup;
    g_hooked.clear();
}

inline void wait_for_device(void) {
    host_surface_desc *desc = dx_lock_surface(1);
    if (desc) dx_unlock_surface(1);
}

// `prepare` (when given) runs once the main menu is open and says whether what is to be
// measured could be set up.
inline void menu_frame_on(benchmark::State &state, app_record *app, bool wait,
                          bool (*prepare)(app_record *) = nullptr) {
    if (!app) {
        state.SkipWithError("no back end");
        return;
    }
    if (!open_main_menu(app) || (prepare && !prepare(app))) {
        close_main_menu(app);
        state.SkipWithError("the sample's menu did not open");
        return;
    }
    hook_menu_batches();
    g_quads = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        menu_module_main(app);
        if (wait) wait_for_device();
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    const double frames = double(state.iterations() ? state.iterations() : 1);
    state.counters["frame_ms"] = benchmark::Counter(total_ms / frames);
    state.counters["of_budget_20th"] = benchmark::Counter(total_ms / frames / BUDGET_MS);
    state.counters["quads/frame"] = benchmark::Counter(double(g_quads) / frames);
    unhook_menu_batches();
    close_main_menu(app);
}

} // namespace menu_bench
