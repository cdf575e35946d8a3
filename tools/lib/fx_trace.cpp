#include "fx_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/task_pool.h"
#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle/rules/gauges.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/camera.h"
#include "battle/scene/scene_draw.h"
#include "battle/scene/scene_fx_hooks.h"
#include "battle/scene/scene_models.h"
#include "battle/scene/scene_places.h"
#include "battle/scene/stage_draw.h"
#include "effects/registry.h"
#include "file/lgp.h"
#include "graphics/draw_list.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_init.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/pixfmt.h"
#include "graphics/psxgraph.h"
#include "graphics/sw/sw_driver.h"
#include "host/host_rand.h"
#include "main/initpath.h"
#include "polygon/anm.h"
#include "polygon/anm_pose.h"
#include "sound/sound.h"
#include "stack/stack.h"

namespace {

// The battle's own effects, by the folder of their data.
int32_t own_hit_mark(uint16_t targets, int32_t) {
    load_fx_hitmark();
    for (int32_t i = 0; i < 10; i++)
        if (targets >> i & 1) show_hit_mark(i, 0);
    return 0;
}
int32_t own_aura(uint16_t, int32_t actor) {
    load_fx_limit();
    start_actor_aura(actor, 3);
    return 0;
}
struct own_effect {
    const char *folder;
    fx_trace_entry entry;
};
const own_effect OWN[] = {{"EFFECT/HITMARK", own_hit_mark}, {"MAGIC/LIMIT", own_aura}};

app_record *software_app(void) {
    static app_record *app = [] {
        auto *a = new app_record();
        a->width = 640;
        a->height = 480;
        a->driver_kind = 1;
        a->viewport = {0, 0, 640, 480, 639, 479};
        pixfmt_set(16, 0xF800, 0x07E0, 0x001F, 0, &a->display_format);
        pixfmt_build_channel_tables(a->red_table, a->green_table, a->blue_table,
                                    &a->display_format);
        a->red_table_zero = a->red_table + 2;
        a->green_table_zero = a->green_table + 2;
        a->blue_table_zero = a->blue_table + 2;
        a->projection_params = {90.0f, 5.0f, 2000.0f, 0.0f, 0.0f};
        app_set(a);
        a->driver_table = driver_table_build_sw(a);
        if (!a->driver_table || !sw_create(a)) return static_cast<app_record *>(nullptr);
        dx_matrix_initialize(a);
        gfx_set_viewport(0, 0, 640, 480, a);
        stack_record *stack = stack_create(32);
        for (int i = 0; i < 32; i++)
            stack->items[i] = mat_identity(mat_create());
        stack->count = 1;
        a->matrix_stacks[0] = stack;
        return a;
    }();
    if (app) app_set(app);
    return app;
}

// What the run counts: the frame the sounds belong to, the draws.
int32_t g_frame;
fx_trace_result *g_out;

void note(const char *format, int32_t a, int32_t b = 0, int32_t c = -1) {
    char line[96];
    if (c >= 0)
        snprintf(line, sizeof line, format, a, b, c);
    else
        snprintf(line, sizeof line, format, a, b);
    g_out->lines.emplace_back(line);
}

void sound_seen(int32_t id) {
    g_out->sounds++;
    note("frame %d sound %d", g_frame, id);
}

int32_t count_quad(const fx_quad *q) {
    g_out->draws++;
    return fx_renderer_target.quad(q);
}
int32_t count_model(const fx_model *m) {
    g_out->draws++;
    return fx_renderer_target.model(m);
}
void count_packet(const psx_prim_packet *p) {
    g_out->draws++;
    fx_renderer_target.packet(p);
}
void count_rsd(rsd_resource *m, const float_matrix *w) {
    g_out->draws++;
    fx_renderer_target.rsd(m, w);
}
const fx_draw_target COUNTING = {count_quad, count_model, count_packet, count_rsd};

bool g_ready;
battle_model *g_models[2];

// The data set once per process: archives, paths, the scene's hooks, 3-D data and stage,
// the party's and enemies' models in their places.
int set_up(const std::string &root, std::string *error) {
    if (g_ready) return 1;
    setenv("HARROWMERE_ROOT", root.c_str(), 1);
    setenv("HARROWMERE_REGISTRY", (root + "/harrowmere.reg").c_str(), 1);
    init_paths();
    const char *data = get_data_path();
    if (!data) {
        *error = "no data path under " + root;
        return 0;
    }
    for (auto [name, slot] :
         {std::pair<const char *, int>{"battle/bdemo.lgp", 2}, {"battle/mdemo.lgp", 3}}) {
        const std::string path = std::string(data) + name;
        if (lgp_open(path.c_str(), slot) != 1) {
            *error = path + ": cannot open";
            return 0;
        }
    }
    app_record *app = software_app();
    if (!app) {
        *error = "the software rasteriser did not start";
        return 0;
    }
    battle_dirs_start(data);
    install_scene_fx_hooks();
    install_scene_fx_world();
    const uint32_t posing = 0x8051;
    anm_set_flags(&posing);
    psx_set_matrix_layout(1);
    psx_set_screen_height(240.0);
    gfx_set_projection(90.0f, 250.0f, 64000.0f, 0.0f, 0.0f, 640.0f, 332.0f, app);
    create_b3d_data();
    if (!b3d) {
        *error = "no battle 3-D data";
        return 0;
    }
    b3d->stage = scene_load_stage(0);
    g_models[0] = scene_load_party_model(party_model_file(0), 0, 0);
    for (int32_t id = 0; id < 64 && !g_models[1]; id++)
        g_models[1] = scene_load_enemy_model(id);
    clear_battle_actors();
    stage_shape shape;
    scene_stage_shape(b3d->stage, &shape);
    set_up_battle_view_frames(shape.kind);
    battle_camera.eye = {0, -3200, 8400, 0};
    battle_camera.focus = {0, 0, 400, 0};
    enemy_count = 6;
    scene_state = 4;
    const int present[3] = {1, 1, 1}, back[3] = {0, 0, 0};
    party_placing places[3];
    place_party(present, back, 0, 0, places);
    for (int32_t i = 0; i < SCENE_ACTORS; i++) {
        battle_actor &a = battle_actors[i];
        actor_start_defaults(i, i != 3, 0x5);
        if (i == 3) continue;
        a.model = i < 3 ? g_models[0] : g_models[1];
        a.root.parent = &scene_frames[0];
        if (i < 3) {
            a.root.tx = places[i].x;
            a.root.tz = places[i].z;
            a.root.rot_y = places[i].facing;
        } else {
            // Two rows of three, as a six-enemy formation stands.
            const int32_t k = i - 4;
            a.root.tx = int16_t(-1800 + 1800 * (k % 3));
            a.root.tz = int16_t(k < 3 ? -1400 : -2800);
            int16_t home = 0;
            enemy_facing(0, a.root.tz, &home, &a.root.rot_y);
        }
        a.shadow_scale_x = a.shadow_scale_z = 4096;
        a.bone_count = int16_t(a.model && a.model->skel ? a.model->skel->bone_count : 0);
    }
    g_ready = true;
    return 1;
}

// One battle frame drawn: the actors are posed (their joints placed) and handed to the
// effects, the pools run, the render pool's objects count the frame.
void draw_frame(app_record *app, bool run_pools) {
    instance_pool_reset(app);
    app_prim_batch_pool_reset(app);
    update_b3d_packages();
    draw_list_clear(app);
    gfx_clear_viewport_all(app);
    if (!gfx_begin_scene(0, app)) return;
    begin_battle_scene_frame(1, app);
    build_battle_view();
    if (run_pools) {
        run_sequence_tasks();
        run_effect_tasks();
    }
    draw_battle_scene();
    gfx_set_render_mode(1, app);
    draw_list_flush(app);
    draw_battle_passes(app);
    gfx_end_scene(app);
}

} // namespace

fx_trace_entry fx_trace_find(const std::string &spec, std::string *error) {
    const size_t colon = spec.find(':');
    const std::string folder = spec.substr(0, colon);
    long n = 1;
    if (colon != std::string::npos) n = strtol(spec.c_str() + colon + 1, nullptr, 10);
    for (const own_effect &o : OWN)
        if (folder == o.folder && n == 1) return o.entry;
    const fx_module *m = fx_find_module(folder.c_str());
    // A module without a folder is named by its entries.
    for (int32_t i = 0; !m && i < fx_module_total(); i++) {
        const fx_module *at = fx_module_at(i);
        for (int32_t e = 0; e < at->entry_count; e++)
            if (!at->folder && folder == at->entries[e].name) {
                m = at;
                n = e + 1;
            }
    }
    if (!m) {
        *error = folder + ": no such module";
        return nullptr;
    }
    if (n < 1 || n > m->entry_count) {
        *error = spec + ": the module has " + std::to_string(m->entry_count) + " entries";
        return nullptr;
    }
    if (!m->entries[n - 1].start) {
        *error = spec + ": " + m->entries[n - 1].name + " is not built";
        return nullptr;
    }
    return m->entries[n - 1].start;
}

int fx_trace_run(fx_trace_entry entry, const fx_trace_request &request, fx_trace_result *out,
                 std::string *error) {
    *out = {};
    if (!entry) {
        *error = "no entry";
        return 0;
    }
    if (!set_up(request.root, error)) return 0;
    app_record *app = software_app();
    g_out = out;
    reset_task_pools();
    clear_effect_events();
    battle_running = 1;
    // The actors' joints are where the last drawn frame put them.
    draw_frame(app, false);
    hand_actors_to_fx();
    target_mask = request.targets;
    acting_actor = uint8_t(request.actor);
    host_srand(request.seed);
    sound_play_observer = sound_seen;
    fx_use_target(&COUNTING);
    g_frame = 0;
    entry(request.targets, request.actor);
    for (int32_t f = 0; f < request.frames; f++) {
        g_frame = f;
        draw_frame(app, true);
        effect_event *e = nullptr;
        while (uint32_t code = pop_effect_event(&e)) {
            if (code == FX_EVENT_HIT) {
                out->hits++;
                note("frame %d hit %d", f, e->word[0]);
            } else if (code == FX_EVENT_HIT_ALT || code == FX_EVENT_BARRIER_HIT ||
                       code == FX_EVENT_HIT_QUIET || code == FX_EVENT_HIT_INDEXED) {
                out->hits++;
                note("frame %d hit %d code %d", f, e->word[0], int32_t(code));
            }
        }
        if (out->end < 0 && effect_tasks.live == 0 && sequence_tasks.live == 0) {
            out->end = f;
            note("frame %d end", f);
        }
    }
    fx_use_target(nullptr);
    sound_play_observer = nullptr;
    reset_task_pools();
    char last[96];
    snprintf(last, sizeof last, "hits %d sounds %d end %d draws %d", out->hits, out->sounds,
             out->end, out->draws);
    out->lines.emplace_back(last);
    g_out = nullptr;
    return 1;
}
