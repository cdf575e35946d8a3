#include "fx_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/task_pool.h"
#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle/module/battle_module.h"
#include "battle/rules/gauges.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/camera.h"
#include "battle/scene/scene_draw.h"
#include "battle/scene/scene_fx_hooks.h"
#include "battle/scene/scene_models.h"
#include "battle/scene/playback.h"
#include "battle/scene/scene_places.h"
#include "battle/scene/stage_draw.h"
#include "effects/effect_modules.h"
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
#include "graphics/sort_list.h"
#include "graphics/psx.h"
#include "graphics/render.h"
#include "graphics/render_layer.h"
#include "host/host_ddraw.h"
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

// The screen as a grab reads it: the frame the rasteriser drew last, which stands in for
// the front and the back surface alike (these runs present nothing). A layer's grab at a
// frame's start reads the frame before, and one that draws its model first reads that.
host_surface_desc g_screen;
host_surface_desc *lock_screen(int surface) {
    app_record *app = app_get();
    int32_t pitch = 0;
    uint8_t *address = nullptr;
    if (surface < 0 || surface > 4 || !app || !sw_frame_buffer_info(&pitch, &address, app) ||
        !address)
        return nullptr;
    g_screen = {};
    g_screen.size = sizeof g_screen;
    g_screen.width = uint32_t(app->width);
    g_screen.height = uint32_t(app->height);
    g_screen.pitch = pitch;
    g_screen.surface = address;
    g_screen.pixel_format.rgb_bit_count = 16;
    return &g_screen;
}
int unlock_screen(int) {
    return 1;
}

app_record *software_app(void) {
    static app_record *app = [] {
        auto *a = new app_record();
        a->width = 640;
        a->height = 480;
        a->driver_kind = 1;
        // As the game's record has it: without it every render state built here would
        // lose its depth test, and effects would paint over the stage and the actors.
        a->zbuffer_wanted = 1;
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
        a->driver_table->lock_surface = lock_screen;
        a->driver_table->unlock_surface = unlock_screen;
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

app_record *g_stage_app; // the back end the stage was set up on
// The battle camera over the two rows of enemies, as every run starts with it.
constexpr psx_svector STAGE_EYE = {0, -3200, 8400, 0};
constexpr psx_svector STAGE_FOCUS = {0, 0, 400, 0};
constexpr int16_t STAGE_PROJECTION = 512;
battle_model *g_models[3];

// A stage set up on another back end goes: its textures and models are that one's.
void take_down(void) {
    app_record *next = app_get();
    app_set(g_stage_app);
    end_effect_holds();
    reset_task_pools();
    clear_battle_actors();
    if (b3d) destroy_b3d_data(b3d);
    b3d = nullptr;
    scene_free_model(&g_models[0]);
    if (g_models[2] != g_models[1]) scene_free_model(&g_models[2]);
    scene_free_model(&g_models[1]);
    g_models[2] = nullptr;
    g_stage_app = nullptr;
    app_set(next);
}

// The party's three members and the six enemies in their battle places, posed afresh: what
// an effect did to an actor (lifted, hidden, scaled, moved) goes with it.
void place_actors(void) {
    clear_battle_actors();
    const int present[3] = {1, 1, 1}, back[3] = {0, 0, 0};
    party_placing places[3];
    restore_party_places();
    place_party(present, back, 0, 0, places);
    for (int32_t i = 0; i < SCENE_ACTORS; i++) {
        battle_actor &a = battle_actors[i];
        actor_start_defaults(i, i != 3, 0x5);
        if (i == 3) continue;
        a.model = i < 3 ? g_models[0] : i < 7 ? g_models[1] : g_models[2];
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
        // The actor's size as the battle takes it from the model header: effects scale by it.
        size_t header_size = 0;
        const uint8_t *h = a.model ? scene_model_header(a.model, &header_size) : nullptr;
        if (h && header_size >= 6) a.size = int16_t(h[4] | h[5] << 8);
        // Bit 7 of the header's flags: a weapon (a party model's) or an extra part (an
        // enemy's) posed in a second pass, whose matrix the auxiliary frame keeps on the
        // actor's root; effects that start at the weapon read that frame.
        if (h && header_size >= 3) a.model_flags = h[2];
        if (a.model_flags & 0x80) actor_aux_coords[i].coord.parent = &a.root;
    }
}

// The data set once per back end: archives, paths, the scene's hooks, 3-D data and stage,
// the party's and enemies' models in their places.
int set_up(const std::string &root, app_record *app, std::string *error) {
    if (g_stage_app == app) return 1;
    if (g_stage_app) take_down();
    setenv("HARROWMERE_ROOT", root.c_str(), 1);
    setenv("HARROWMERE_REGISTRY", (root + "/harrowmere.reg").c_str(), 1);
    init_paths();
    const char *data = get_data_path();
    if (!data) {
        *error = "no data path under " + root;
        return 0;
    }
    // The battle's two archives and the menu's, whose windows and fonts the battle loads.
    for (auto [name, slot] : {std::pair<const char *, int>{"battle/bdemo.lgp", 2},
                              {"battle/mdemo.lgp", 3},
                              {"menu/menu_us.lgp", 4}}) {
        const std::string path = std::string(data) + name;
        if (lgp_open(path.c_str(), slot) != 1) {
            *error = path + ": cannot open";
            return 0;
        }
    }
    if (!app) {
        *error = "no back end to draw on";
        return 0;
    }
    app_set(app);
    battle_dirs_start(data);
    install_scene_fx_hooks();
    install_scene_fx_world();
    const uint32_t posing = 0x8051;
    anm_set_flags(&posing);
    psx_set_matrix_layout(1);
    psx_set_screen_height(240.0);
    // The battle's 640x480 view: 332 rows of battle above the menu's.
    battle_view = {0, 74, 0, 0, 640, 480, 332, 2, 639, 331, 2};
    fx_view = {0, 0, 640, 332, 639, 331, 2};
    gfx_set_projection(90.0f, 250.0f, 64000.0f, 0.0f, 0.0f, 640.0f, 332.0f, app);
    create_b3d_data();
    if (!b3d) {
        *error = "no battle 3-D data";
        return 0;
    }
    b3d->stage = scene_load_stage(0);
    g_models[0] = scene_load_party_model(party_model_file(0), 0, 0);
    // The sample's two enemy kinds: the front row of the one, the back row of the other.
    g_models[1] = scene_load_enemy_model(100);
    g_models[2] = scene_load_enemy_model(101);
    if (!g_models[2]) g_models[2] = g_models[1];
    stage_shape shape;
    scene_stage_shape(b3d->stage, &shape);
    set_up_battle_view_frames(shape.kind);
    battle_camera.eye = STAGE_EYE;
    battle_camera.focus = STAGE_FOCUS;
    enemy_count = 6;
    scene_state = 4;
    place_actors();
    g_stage_app = app;
    return 1;
}

// One battle frame drawn as the battle module draws it: the actors are posed (their joints
// placed) and handed to the effects, the pools run, the render pool's objects count the
// frame, and the sorted list (the effects' translucent draws) goes last. A frame not `kept`
// is drawn without its pixels, unless a layer asked for in it grabs the screen at the next
// frame's start: each frame is cleared before it is drawn, so only such a grab reads the
// pixels of the frame before.
bool layer_asked_for(void) {
    for (int32_t i = 0; b3d && i < B3D_LAYERS; i++)
        if (b3d->layers[i].state == RENDER_LAYER_CREATE) return true;
    return false;
}

void draw_frame(app_record *app, bool run_pools, bool kept) {
    // Layers asked for last frame are built now; finished ones go.
    step_b3d_layers();
    instance_pool_reset(app);
    app_prim_batch_pool_reset(app);
    update_b3d_packages();
    draw_list_clear(app);
    sort_list_clear(app);
    const battle_view_record &v = battle_view;
    gfx_set_viewport(v.x, v.y, v.width, v.full_height, app);
    gfx_clear_viewport_all(app);
    if (!gfx_begin_scene(0, app)) return;
    psx_set_proj_center(v.centre_x, v.centre_y);
    app->projection_height = v.full_height;
    gfx_set_viewport(v.x, v.y, v.width, v.view_height, app);
    begin_battle_scene_frame(1, app);
    build_battle_view();
    if (run_pools) {
        run_sequence_tasks();
        run_effect_tasks();
    }
    sw_set_discard(!kept && !layer_asked_for(), app);
    draw_battle_scene();
    gfx_set_render_mode(1, app);
    draw_list_flush(app);
    draw_battle_passes(app);
    sort_list_draw(app);
    gfx_set_viewport(v.x, v.y, v.width, v.full_height, app);
    gfx_end_scene(app);
    sw_set_discard(0, app);
}

// The frame the software rasteriser drew, its 5-6-5 pixels widened to 8 bits a channel.
int keep_picture(app_record *app, int32_t frame, int32_t draws, fx_trace_result *out) {
    int32_t pitch = 0;
    uint8_t *address = nullptr;
    if (!sw_frame_buffer_info(&pitch, &address, app) || !address) return 0;
    fx_trace_picture p;
    p.frame = frame;
    p.draws = draws;
    p.width = app->width;
    p.height = app->height;
    p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
    uint8_t *to = p.rgb.data();
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            const uint8_t *at = address + size_t(y) * size_t(pitch) + size_t(x) * 2;
            const uint32_t v = uint32_t(at[0] | at[1] << 8);
            const uint32_t r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
            *to++ = uint8_t(r << 3 | r >> 2);
            *to++ = uint8_t(g << 2 | g >> 4);
            *to++ = uint8_t(b << 3 | b >> 2);
        }
    out->pictures.push_back(std::move(p));
    return 1;
}

bool wanted(const std::vector<int32_t> &frames, int32_t f) {
    for (int32_t w : frames)
        if (w == f) return true;
    return false;
}

bool wanted_after(const std::vector<int32_t> &frames, int32_t f) {
    for (int32_t w : frames)
        if (w > f) return true;
    return false;
}

// A run's start on the stage: as a battle starts it, with the request's targets, actor and
// seed; the entry comes next.
void begin_run(const fx_trace_request &request, app_record *app) {
    end_effect_holds();
    reset_task_pools();
    clear_effect_events();
    // The effects' data sets (key 0) go: the entry's loader reads its files again.
    if (b3d) render_pool_remove_key(0, b3d->pool);
    battle_running = 1;
    // Every run starts on the stage as a battle starts it: nothing an earlier run's effect
    // wrote into the stage's words carries over.
    stage_fade_level = 0;
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    stage_hide_flags = 0;
    camera_shake = 0;
    effect_busy = 0;
    battle_camera.eye = STAGE_EYE;
    battle_camera.focus = STAGE_FOCUS;
    battle_projection_distance = STAGE_PROJECTION;
    place_actors();
    // The actors' joints are where the last drawn frame put them.
    draw_frame(app, false, false);
    hand_actors_to_fx();
    target_mask = request.targets;
    acting_actor = uint8_t(request.actor);
    // One result a target, in actor order, as the rules leave an action's list.
    memset(damage_list, NO_DAMAGE_ENTRY, sizeof damage_list);
    for (int32_t a = 0, n = 0; a < 10; a++)
        if (request.targets & (1 << a)) damage_list[n++] = uint8_t(a);
    host_srand(request.seed);
}

} // namespace

const fx_module *fx_trace_module(const std::string &spec, int32_t *entry, std::string *error) {
    const size_t colon = spec.find(':');
    const std::string folder = spec.substr(0, colon);
    long n = 1;
    if (colon != std::string::npos) n = strtol(spec.c_str() + colon + 1, nullptr, 10);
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
    // Modules over one folder number their entries on from the first one's.
    for (int32_t i = 0, past = 0; n > m->entry_count && i < fx_module_total(); i++) {
        const fx_module *at = fx_module_at(i);
        if (at == m && !past) {
            past = 1;
            continue;
        }
        if (!past || !at->folder || strcmp(at->folder, m->folder) != 0) continue;
        n -= m->entry_count;
        m = at;
    }
    if (n < 1 || n > m->entry_count) {
        *error = spec + ": the module has " + std::to_string(m->entry_count) + " entries";
        return nullptr;
    }
    *entry = int32_t(n - 1);
    return m;
}

fx_trace_entry fx_trace_find(const std::string &spec, std::string *error) {
    const size_t colon = spec.find(':');
    const long first =
        colon == std::string::npos ? 1 : strtol(spec.c_str() + colon + 1, nullptr, 10);
    for (const own_effect &o : OWN)
        if (spec.compare(0, colon, o.folder) == 0 && first == 1) return o.entry;
    int32_t n = 0;
    const fx_module *m = fx_trace_module(spec, &n, error);
    if (!m) return nullptr;
    if (!m->entries[n].start) {
        *error = spec + ": " + m->entries[n].name + " is not built";
        return nullptr;
    }
    return m->entries[n].start;
}

int fx_trace_run(fx_trace_entry entry, const fx_trace_request &request, fx_trace_result *out,
                 std::string *error) {
    *out = {};
    if (!entry) {
        *error = "no entry";
        return 0;
    }
    app_record *app = software_app();
    if (!app) {
        *error = "the software rasteriser did not start";
        return 0;
    }
    if (!set_up(request.root, app, error)) return 0;
    g_out = out;
    begin_run(request, app);
    sound_play_observer = sound_seen;
    fx_use_target(&COUNTING);
    g_frame = 0;
    bool drawn = true;
    entry(request.targets, request.actor);
    for (int32_t f = 0; f < request.frames; f++) {
        g_frame = f;
        const int32_t drawn_before = out->draws;
        const bool kept = wanted(request.pictures, f);
        draw_frame(app, true, kept);
        if (out->draws > drawn_before) out->last_drawn = f;
        if (kept && !keep_picture(app, f, out->draws - drawn_before, out)) {
            *error = "the software rasteriser has no frame to read";
            drawn = false;
            break;
        }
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
        if (out->end < 0 && !fx_trace_running()) {
            out->end = f;
            note("frame %d end", f);
            if (request.until_end) break;
        }
        // Once nothing runs, nothing can start again: the frames after would draw the stage
        // alone, with no event and no effect draw to count, so only a picture keeps them.
        if (out->end >= 0 && !fx_trace_running() && !wanted_after(request.pictures, f)) break;
    }
    fx_use_target(nullptr);
    sound_play_observer = nullptr;
    // As a battle's end: what an effect cut off at the run's last frame holds is let go.
    end_effect_holds();
    reset_task_pools();
    char last[96];
    snprintf(last, sizeof last, "hits %d sounds %d end %d draws %d", out->hits, out->sounds,
             out->end, out->draws);
    out->lines.emplace_back(last);
    g_out = nullptr;
    return drawn ? 1 : 0;
}

app_record *fx_trace_stage(const std::string &root, app_record *app, std::string *error) {
    if (!app) app = software_app();
    if (!app) {
        *error = "the software rasteriser did not start";
        return nullptr;
    }
    if (!set_up(root, app, error)) return nullptr;
    app_set(app);
    battle_running = 1;
    draw_frame(app, false, true);
    hand_actors_to_fx();
    return app;
}

void fx_trace_frame(app_record *app) {
    if (app && app == g_stage_app) draw_frame(app, true, true);
}

int fx_trace_start(fx_trace_entry entry, const fx_trace_request &request, app_record *app) {
    if (!entry || !app || app != g_stage_app) return 0;
    app_set(app);
    begin_run(request, app);
    entry(request.targets, request.actor);
    return 1;
}

int fx_trace_running(void) {
    return effect_tasks.live != 0 || sequence_tasks.live != 0;
}
