// The world-map benchmarks' world: the sample data set written once, the world-map archive
// open with its graphics and tables, the terrain streamed in around the party at the start.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "file/lgp.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_init.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "host/host_file.h"
#include "sample.h"
#include "sample_wm.h"
#include "wm/draw/wm_draw.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_pass.h"

inline const std::string &wm_bench_sample_root(void) {
    static const std::string root = [] {
        char pattern[] = "/tmp/hm_bench_wm_XXXXXX";
        std::string r = mkdtemp(pattern) ? pattern : "";
        std::string error;
        if (!r.empty() && !sample_write_tree(r, &error)) r.clear();
        return r;
    }();
    return root;
}

// The party at the start with the ground around it loaded; null without the sample.
struct wm_bench_world {
    std::vector<uint8_t> cache;
    wm_actor *party = nullptr;

    wm_actor *open(app_record *app) {
        if (!app || wm_bench_sample_root().empty()) return nullptr;
        const std::string data = wm_bench_sample_root() + "/kv3/data";
        host_set_data_root(data.c_str());
        lgp_open("wm/world_us.lgp", WM_ARCHIVE_SLOT);
        cache.assign(size_t(WM_SECTION_SLOTS) * WM_SECTION_BYTES, 0);
        wm_section_cache = cache.data();
        wm_screen_x = wm_screen_y = 0;
        wm_screen_width = 640;
        wm_screen_height = 480;
        wm_scale = 2;
        wm_scale_f = 2.0f;
        wm_variant = 0;
        wm_terrain_file_number = 0;
        wm_texture_set = -1;
        wm_load_graphics(0, app);
        wm_read_tables(0);
        wm_stream_reset();
        wm_levels_reset();
        wm_actors_reset();
        party = wm_actor_create(0);
        wm_player = 0;
        party->x = SAMPLE_WM_START_X;
        party->z = SAMPLE_WM_START_Z;
        wm_load_initial_sections(party->x, party->z);
        wm_follow_view_centre(party->x, party->y, party->z, -1);
        return party;
    }
    // One frame: every actor's frame start, the terrain, the sky and what is drawn over the
    // terrain, the batches flushed (waiting for the back end when asked), then both pools
    // emptied as the module's frame starts. The terrain triangles drawn.
    int32_t frame(app_record *app, bool wait) {
        gfx_clear_viewport_all(app);
        for (int32_t i = 0; i < wm_actor_count; i++)
            wm_actor_frame_start(&wm_actors[wm_actor_list[i]]);
        wm_terrain_frame(0, 1);
        const int32_t triangles = wm_triangles_drawn;
        wm_sky_quad();
        wm_draw_frame(app);
        if (wait) {
            host_surface_desc *desc = dx_lock_surface(1);
            if (desc) dx_unlock_surface(1);
        }
        instance_pool_reset(app);
        app_prim_batch_pool_reset(app);
        return triangles;
    }
    void close(void) {
        wm_release_textures();
        wm_section_cache = nullptr;
        lgp_close(WM_ARCHIVE_SLOT);
    }
};
