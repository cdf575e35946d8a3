// One battle frame drawn: a stage of four parts (a flat ground and three walls) and ten
// actors, each a seven-bone figure of boxes posed for its animation frame with its shadow,
// through the scene's own passes (the stage by its kind, the draw entries, the opaque and
// semi-transparent actor passes). Side by side in one run: the Direct3D back end on the
// headless display (waiting for the frame) and the software rasteriser.
//
// Counters: the frame in milliseconds and as a share of the battle's 67 ms frame (the
// targets: under 1/4 on Mesa's software OpenGL with one thread, under 1/20 on the software
// rasteriser).
//   LP_NUM_THREADS=1 build/bench/bench_bench_battle_scene
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "amp_writer.h"
#include "battle/fx/task_pool.h"
#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle/rules/gauges.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/scene_draw.h"
#include "battle/scene/scene_models.h"
#include "battle/scene/scene_places.h"
#include "battle_model_writer.h"
#include "file/lgp.h"
#include "graphics/draw_list.h"
#include "graphics/dx_mat.h"
#include "graphics/instance.h"
#include "graphics/psxgraph.h"
#include "host/host_file.h"
#include "lgp_writer.h"
#include "polygon/anm_pose.h"
#include "stack/stack.h"
#include "support/back_ends.h"
#include "battle/scene/actor.h"
#include "battle/scene/camera.h"
#include "battle/scene/stage_draw.h"

namespace {

constexpr double BATTLE_FRAME_MS = 1000.0 / 15.0;

// Builds an animation whose frames differ only in the second translation component: the eight
// frames asked for below run from -110 to -117, so successive frames give different poses. The
// count of rotations must be at least 1, because the first entry is written right after the list
// is sized.
amp_pack_entry still(int rotations, int frames) {
    amp_writer_anim a;
    for (int f = 0; f < frames; f++) {
        amp_writer_frame frame{};
        frame.translation[1] = int16_t(-110 - f);
        frame.rotations.assign(size_t(rotations), {0, 0, 0});
        frame.rotations[0][0] = 1024;
        a.frames.push_back(frame);
    }
    amp_pack_entry e;
    std::string error;
    amp_pack_entry_of(a, &e, &error);
    return e;
}

// The figure and the stage written as the battle archive's files into a fresh data root.
struct scene_files {
    std::string root;
    bool ok = false;
    // Every early return leaves ok false but still yields a complete object, so the destructor
    // runs after a failure as well. root stays empty until the directory exists, which tells the
    // destructor that there is nothing to remove.
    scene_files() {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array.
        char pattern[] = "/tmp/hm_bench_scene_XXXXXX";
        if (!mkdtemp(pattern)) return;
        root = pattern;
        host_set_data_root(root.c_str());
        std::string error;
        const uint8_t c[3] = {180, 60, 50};
        auto box = [&](float x0, float x1, float z0, float z1) {
            std::vector<uint8_t> part;
            battle_box_part({{{x0, -20, z0}, {x1, 20, z1}, {c[0], c[1], c[2]}}}, &part, &error);
            return part;
        };
        battle_model_set figure;
        figure.kind = 0;
        battle_model_header h;
        h.joints[0] = 2;
        figure.header = battle_model_header_bytes(h);
        // The first number of each entry is its parent's index, and parents come before their
        // children: entry 0 has none, entries 2 to 4 hang from entry 1, the last two from entry 0.
        // Entry 0 has an empty part, so seven bones carry six boxes.
        figure.bones = {{-1, 0.0f, {}},
                        {0, 100.0f, box(-36, 36, -8, 100)},
                        {1, 0.0f, box(-24, 24, 4, 60)},
                        {1, 0.0f, box(38, 58, -90, 4)},
                        {1, 0.0f, box(-58, -38, -90, 4)},
                        {0, 0.0f, box(5, 32, -110, 0)},
                        {0, 0.0f, box(-32, -5, -110, 0)}};
        figure.anims = {still(8, 8)};
        battle_model_set stage;
        stage.kind = 1;
        stage.has_skeleton = 0;
        stage.header = {1, 5, 0, 0};
        // Up is negative y: the floor's top lies at 0 and the walls rise from there to -1600. They
        // close the -z side and both x sides; the +z side stays open, since the camera looks in
        // from z 8400.
        battle_box floor = {{-4000, 0, -4000}, {4000, 40, 4000}, {70, 90, 60}};
        floor.flat = true;
        const uint8_t wall[3] = {110, 100, 90};
        for (const std::vector<battle_box> &p : std::vector<std::vector<battle_box>>{
                 {floor},
                 {{{-4000, -1600, -3800}, {4000, 0, -3600}, {wall[0], wall[1], wall[2]}}},
                 {{{-4000, -1600, -4000}, {-3800, 0, 4000}, {wall[0], wall[1], wall[2]}}},
                 {{{3800, -1600, -4000}, {4000, 0, 4000}, {wall[0], wall[1], wall[2]}}}}) {
            stage.stage_parts.emplace_back();
            battle_box_part(p, &stage.stage_parts.back(), &error);
        }
        std::vector<lgp_writer_file> files, more;
        // The numbers in these names must match the loads in frame_on: enemy model 12 and stage 0.
        if (!battle_model_set_files(figure, "ENEMY012.DAT", 1, &files, &error) ||
            !battle_model_set_files(stage, "STAGE00.DAT", 1, &more, &error))
            return;
        files.insert(files.end(), more.begin(), more.end());
        if (!lgp_write_file((root + "/bdemo.lgp").c_str(), files, &error)) return;
        // The archive is written by its full path but opened by its bare name, so this depends on
        // the data root set above.
        ok = lgp_open("bdemo.lgp", 2) == 1;
    }
    // The archives are closed and the data root is reset before the directory that holds them is
    // deleted.
    ~scene_files() {
        lgp_close_all();
        host_set_data_root(nullptr);
        if (!root.empty()) std::filesystem::remove_all(root);
    }
};

// Sets up the scene, times its frames and tears it down again, for either back end. The library
// may call a benchmark several times while it settles on an iteration count, so each call has to
// leave the shared battle state ready for the next.
void frame_on(benchmark::State &state, app_record *app, bool wait) {
    if (!app || !app->prim_batch_pool || !app->instances) {
        state.SkipWithError("no back end");
        return;
    }
    scene_files files;
    if (!files.ok) {
        state.SkipWithError("the scene's files could not be written");
        return;
    }
    // The stack stays with the app after this function returns, so only the first call on each app
    // builds it: 32 identity matrices with one entry counted as in use.
    if (!app->matrix_stacks[0]) {
        stack_record *stack = stack_create(32);
        for (int i = 0; i < 32; i++)
            stack->items[i] = mat_identity(mat_create());
        stack->count = 1;
        app->matrix_stacks[0] = stack;
    }
    const uint32_t posing = 0x8051;
    anm_set_flags(&posing);
    psx_set_matrix_layout(1);
    psx_set_screen_height(240.0);
    gfx_set_projection(90.0f, 250.0f, 64000.0f, 0.0f, 0.0f, 640.0f, 332.0f, app);
    install_scene_fx_world();

    // b3d is a global pointer to this object, hence the static storage. Being static, it also
    // keeps its contents between calls and is cleared before each load.
    static b3d_data data;
    data = {};
    data.stage = scene_load_stage(0);
    battle_model *model = scene_load_enemy_model(12);
    if (!data.stage || !model) {
        state.SkipWithError("the stage or the figure did not load");
        // Either of the two may be the one that did load, so both are released.
        scene_free_stage(&data.stage);
        scene_free_model(&model);
        return;
    }
    b3d = &data;
    clear_battle_actors();
    stage_shape shape;
    scene_stage_shape(data.stage, &shape);
    set_up_battle_view_frames(shape.kind);
    // The eye is 3200 above the ground and 8000 away from the focus along z, so the view slopes
    // down by about 22 degrees over the actors.
    battle_camera.eye = {0, -3200, 8400, 0};
    battle_camera.focus = {0, 0, 400, 0};
    enemy_count = 6;
    scene_state = 4;
    for (int32_t i = 0; i < SCENE_ACTORS; i++) {
        battle_actor &a = battle_actors[i];
        actor_start_defaults(i, i < 3, 0x5);
        // Slots 0 to 2 stand in one row at x -1600, 0 and 1600, and slots from 4 on face them 600
        // apart, starting at -1500. Slot 3 between the groups gets no model. These values follow
        // actor_start_defaults so that its defaults do not replace them.
        a.model = i == 3 ? nullptr : model;
        a.root.parent = &scene_frames[0];
        a.root.tx = int16_t(i < 3 ? -1600 + 1600 * i : -1500 + 600 * (i - 4));
        a.root.tz = int16_t(i < 3 ? 1700 : -1200);
        a.shadow_scale_x = a.shadow_scale_z = 4096;
        a.shadow_offset = -1;
        a.joints[0] = 2;
    }
    double total_ms = 0;
    int64_t frame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The pools and the draw list start empty in each frame, so the work of one frame does not
        // pile up on the last. The resets are inside the timed span.
        instance_pool_reset(app);
        app_prim_batch_pool_reset(app);
        draw_list_clear(app);
        gfx_clear_viewport_all(app);
        if (gfx_begin_scene(0, app)) {
            begin_battle_scene_frame(1, app);
            build_battle_view();
            // The figure's animation has 8 frames, so the remainder keeps the index within 0 to 7:
            // frame 7 shows pose 7 and frame 8 starts again at 0.
            for (battle_actor &a : battle_actors)
                a.prev_frame = int32_t(frame % 8);
            draw_battle_scene();
            gfx_set_render_mode(1, app);
            draw_list_flush(app);
            draw_battle_passes(app);
            gfx_end_scene(app);
        }
        // Without the lock the clock could stop while the back end is still drawing. The lock can
        // return null, and only a successful one is undone.
        if (wait) {
            host_surface_desc *desc = dx_lock_surface(1);
            if (desc) dx_unlock_surface(1);
        }
        frame++;
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    // With no iterations run, 1 stands in for the count to avoid dividing by zero.
    const double frames = double(state.iterations() ? state.iterations() : 1);
    state.counters["frame_ms"] = benchmark::Counter(total_ms / frames);
    state.counters["share_of_67ms"] = benchmark::Counter(total_ms / frames / BATTLE_FRAME_MS);
    // The actors and b3d are globals that outlive this call, so their pointers are cleared before
    // the model and the stage they refer to are freed.
    for (battle_actor &a : battle_actors)
        a.model = nullptr;
    b3d = nullptr;
    scene_free_model(&model);
    scene_free_stage(&data.stage);
    reset_task_pools();
}

void BM_battle_scene_d3d(benchmark::State &s) {
    frame_on(s, back_ends::d3d_app(), true);
}
void BM_battle_scene_sw(benchmark::State &s) {
    frame_on(s, back_ends::sw_app(), false);
}
// Wall time decides the iteration count, because time spent waiting for the drawing would not show
// up in this thread's CPU time.
BENCHMARK(BM_battle_scene_d3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_battle_scene_sw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
