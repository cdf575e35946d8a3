// SUMMON/WARDENS over the frame-log harness: the thirteen strikes, each one run of the
// damage list, the sounds and the stage; the partner enemies and the others; the lifted
// targets' sink, fall, hover and return; the camera player's last slot; the warden models
// loaded one by one and freed; a pause that only shifts the show; a warden skeleton smaller
// than the bones it names; a crowded pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../limit/indexed_hits.h"
#include "battle/fx/fx_prims.h"
#include "battle/fx/own/summon.h"
#include "battle/models/battle_model.h"
#include "effects/frame/camera_player.h"
#include "effects/summon/wardens.h"

namespace {

using effect_log::frame_actor;

// The strike frames of the thirteen wardens.
const int STRIKES[13] = {165, 219, 274, 324, 371, 401, 479, 519, 637, 703, 774, 835, 1007};

// Each call of the timeline's and the delayed sound tasks, first id of each.
const std::vector<frame_actor> SOUNDS = {
    {15, 689},  {15, 690},  {15, 691},  {105, 692}, {105, 693}, {105, 722}, {189, 694}, {189, 695},
    {233, 696}, {233, 697}, {233, 723}, {307, 698}, {307, 699}, {336, 700}, {336, 701}, {387, 702},
    {387, 703}, {429, 704}, {429, 705}, {429, 724}, {503, 706}, {503, 707}, {536, 708}, {536, 709},
    {667, 710}, {667, 711}, {738, 712}, {738, 713}, {809, 714}, {809, 715}, {850, 716}, {850, 717},
    {850, 718}, {900, 719}, {900, 720}, {900, 721}, {1080, 728}};

struct actor_state {
    int x, y, z;
    uint32_t flags;
};

// The models the fake loader hands out, and what it was asked.
battle_model g_models[13];
std::vector<std::string> g_loaded;
std::vector<battle_model *> g_freed;
int g_fail_first = 0;

battle_model *fake_load(int32_t, int32_t blend, const char *name, battle_model *previous) {
    EXPECT_EQ(blend, 6);
    EXPECT_EQ(previous, nullptr) << "each warden is its own model";
    g_loaded.push_back(name);
    const std::string n = name;
    const int k = std::stoi(n.substr(n.size() - 6, 2));
    if (k == 1 && g_fail_first) return nullptr;
    return &g_models[k - 1];
}

class Wardens : public indexed_hits::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    fx_model_loader saved_loader{};
    void (*saved_free)(battle_model *) = nullptr;
    std::vector<frame_actor> indexed, actors;
    std::vector<std::array<actor_state, 10>> state; // after each frame
    std::vector<int> hide, live, stage;
    fx_harness::fake_model fake_models[19];
    int end = -1;
    void SetUp() override {
        indexed_hits::fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        saved_loader = effect_model_loader;
        saved_free = extra_hooks.free_model;
        effect_model_loader = {fake_load, nullptr};
        extra_hooks.free_model = [](battle_model *m) { g_freed.push_back(m); };
        g_loaded.clear(), g_freed.clear();
        g_fail_first = 0;
        wardens.set = nullptr;
        for (battle_model *&m : wardens.models)
            m = nullptr;
        stage_hide_flags = 0;
        stage_fade_level = 0;
        camera_shake = 0;
        for (int a = 4; a < 10; a++) {
            fx_actors[a].state_flags = 0x80;
            fx_actors[a].x = fx_harness::actor(a).position.x;
            fx_actors[a].z = fx_harness::actor(a).position.z;
        }
        for (int a = 7; a < 10; a++)
            fx_actors[a].x = int16_t(3000 + 1000 * a), fx_actors[a].z = 9000;
        // The targets' hit joints 1000 above their feet.
        for (int a = 4; a < 10; a++) {
            psx_matrix m{};
            m.t[0] = fx_actors[a].x, m.t[1] = -1000, m.t[2] = fx_actors[a].z;
            fx_harness::place_bone(a, 0, m);
        }
        indexed.clear(), actors.clear(), state.clear(), hide.clear(), live.clear(), stage.clear();
        end = -1;
    }
    void TearDown() override {
        camera_script_out = {};
        effect_model_loader = saved_loader;
        extra_hooks.free_model = saved_free;
        wardens.set = nullptr;
        stage_hide_flags = 0;
        camera_shake = 0;
        indexed_hits::fixture::TearDown();
    }
    // `pause_from` .. `pause_to` (frames) held.
    void run(int n, int pause_from = -1, int pause_to = -1) {
        for (int f = 0; f < n; f++) {
            const int frame = int(state.size());
            effect_log::g_frame = frame;
            const int held = frame >= pause_from && frame < pause_to;
            fx_harness::set_paused(held);
            battle_running = !held;
            fx_harness::frame();
            effect_log::g_ran++;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e))
                if (code == FX_EVENT_HIT_INDEXED) {
                    indexed.push_back({frame, e->word[8]});
                    actors.push_back({frame, e->word[0]});
                }
            std::array<actor_state, 10> s;
            for (int a = 0; a < 10; a++)
                s[size_t(a)] = {fx_actors[a].x, fx_actors[a].y, fx_actors[a].z,
                                fx_actors[a].state_flags};
            state.push_back(s);
            hide.push_back(stage_hide_flags);
            stage.push_back(stage_fade_level);
            live.push_back(effect_tasks.live);
            if (end < 0 && effect_tasks.live == 0) end = frame;
        }
        fx_harness::set_paused(0);
        battle_running = 1;
    }
    const actor_state &at(int frame, int a) const { return state[size_t(frame)][size_t(a)]; }
    static std::vector<uint8_t> runs(const std::vector<uint8_t> &run, int times) {
        std::vector<uint8_t> out;
        for (int i = 0; i < times; i++)
            out.insert(out.end(), run.begin(), run.end());
        return out;
    }
};

TEST_F(Wardens, EachWardenStrikesOneRunOfTheDamageList) {
    const struct {
        uint16_t mask;
        std::vector<uint8_t> run;
    } cases[] = {{0x10, {4}}, {0x70, {4, 5, 6}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_list(runs(c.run, 13));
        stage_hide_flags = 0x20;
        EXPECT_EQ(start_fx_wardens(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0x28);
        run(1150);
        std::vector<frame_actor> expected;
        for (int s = 0; s < 13; s++)
            for (uint8_t a : c.run)
                expected.push_back({STRIKES[s], a});
        EXPECT_EQ(actors, expected);
        for (size_t i = 0; i < indexed.size(); i++)
            EXPECT_EQ(indexed[i].second, int(i));
        EXPECT_EQ(sounds, SOUNDS);
        // Toward black from 55 over 30 frames, hidden from 84, shown bright at 1040.
        EXPECT_EQ(stage[54], 0);
        EXPECT_GE(stage[90], 4000);
        EXPECT_EQ(stage[1040], 0);
        EXPECT_EQ(hide[83], 0x28);
        EXPECT_EQ(hide[84], 0x2f);
        EXPECT_EQ(hide[1040], 0x28);
        EXPECT_EQ(hide[1130], 0);
        EXPECT_EQ(camera_shake, 0);
        EXPECT_EQ(end, 1130) << "the timeline outlives every other task";
        EXPECT_EQ(g_freed.size(), 13u) << "the wardens are given back at the end";
    }
}

// One call reports one ascending run; a list that runs out leaves the later strikes
// without events.
TEST_F(Wardens, TheHitRunsSplitWhereTheActorsStopRising) {
    const struct {
        std::vector<uint8_t> list;
        std::vector<frame_actor> actors;
    } cases[] = {
        {{4, 5, 4}, {{165, 4}, {165, 5}, {219, 4}}},
        {{4, 4, 5}, {{165, 4}, {219, 4}, {219, 5}}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        restart();
        give_list(c.list);
        start_fx_wardens(0x30, 0);
        run(1150);
        EXPECT_EQ(actors, c.actors);
    }
}

// Enemy 7 shares target 4's place: it sinks and hovers with it and is not hidden; enemy 8
// stands apart and is hidden from 84 to 1040; every enemy stands where it stood at the end.
TEST_F(Wardens, APartnerSharesItsTargetsLiftTheOthersHide) {
    fx_actors[7].x = fx_actors[4].x, fx_actors[7].z = fx_actors[4].z;
    fx_actors[8].state_flags |= 0x04;
    start_fx_wardens(0x10, 0);
    run(1150);
    EXPECT_EQ(at(83, 9).flags & 0x04, 0u);
    EXPECT_EQ(at(84, 9).flags & 0x04, 0x04u);
    EXPECT_EQ(at(1039, 9).flags & 0x04, 0x04u);
    EXPECT_EQ(at(1040, 9).flags & 0x04, 0u) << "given back its own bit";
    EXPECT_EQ(at(1040, 8).flags & 0x04, 0x04u) << "it was hidden before";
    EXPECT_EQ(at(500, 7).flags & 0x04, 0u);
    for (int f = 84; f < 1039; f += 97)
        EXPECT_EQ(at(f, 7).y, at(f, 4).y) << f;
    EXPECT_EQ(at(1039, 7).flags & 0x04, 0x04u);
    for (int a : {4, 7}) {
        EXPECT_EQ(at(1114, a).y, 0);
        EXPECT_EQ(at(1114, a).flags, 0x80u);
    }
}

// A target sinks with the pit at its own distance from the centre, drops into it (the fall
// speed growing by 50 a frame), hovers 1000 down (its hit joint's height) bobbing by 50, is
// hidden at 1039 and put back at 1114 with its own shadow and hidden bits.
TEST_F(Wardens, TheTargetsSinkDropHoverAndComeBack) {
    fx_actors[4].x = 0, fx_actors[4].z = 3000;
    fx_actors[5].x = 3000, fx_actors[5].z = 3000, fx_actors[5].y = -700;
    fx_actors[5].state_flags |= 0x10;
    fx_harness::actor(4).position = {0, 0, 3000, 0};
    fx_harness::actor(5).position = {3000, 0, 3000, 0};
    for (int a : {4, 5}) {
        psx_matrix m{};
        m.t[0] = fx_actors[a].x, m.t[1] = fx_actors[a].y - 1000, m.t[2] = 3000;
        fx_harness::place_bone(a, 0, m);
    }
    start_fx_wardens(0x30, 0);
    run(1150);
    // Lift frame 38 is timeline frame 53; the pit has stopped sinking by then.
    EXPECT_EQ(at(53, 4).y, fx_wardens_floor_depth(0));
    EXPECT_EQ(at(53, 5).y, -700 + fx_wardens_floor_depth(3000));
    EXPECT_GT(fx_wardens_floor_depth(0), fx_wardens_floor_depth(3000))
        << "the centre sinks deepest; a target 3000 out takes its own ring";
    EXPECT_EQ(at(83, 4).y, std::min(25000, at(53, 4).y + 21750));
    for (int f = 84; f < 1039; f++) {
        EXPECT_GE(at(f, 4).y, 950) << f;
        EXPECT_LE(at(f, 4).y, 1050) << f;
        EXPECT_GE(at(f, 5).y, 950) << f;
    }
    EXPECT_EQ(at(60, 4).flags & 0x10, 0x10u) << "the scene draws no shadow while it lifts";
    EXPECT_EQ(at(1038, 4).flags & 0x04, 0u);
    EXPECT_EQ(at(1039, 4).flags & 0x04, 0x04u);
    EXPECT_EQ(at(1114, 4).flags, 0x80u);
    EXPECT_EQ(at(1114, 5).flags, 0x90u);
    EXPECT_EQ(at(1114, 5).y, -700) << "a flying enemy goes back to its height";
    EXPECT_EQ(at(1114, 5).x, 3000);
}

// The camera player runs last, in the pool's last slot; a task already there keeps it and
// the player takes another, and the pool's count comes back to what it was.
TEST_F(Wardens, TheCameraPlayerTakesTheLastSlotOnlyWhenItIsFree) {
    start_fx_wardens(0x10, 0);
    EXPECT_EQ(effect_tasks.routine[EFFECT_TASK_SLOTS - 1], play_camera_script);
    EXPECT_EQ(effect_tasks.live, 2);
    run(120);
    EXPECT_NE(eye.x, 0) << "the script drives the camera";
    restart();
    static int g_kept_runs;
    g_kept_runs = 0;
    effect_tasks.routine[EFFECT_TASK_SLOTS - 1] = [](int32_t) { g_kept_runs++; };
    effect_tasks.live = 1;
    start_fx_wardens(0x10, 0);
    EXPECT_EQ(effect_tasks.live, 3);
    run(1150);
    EXPECT_EQ(g_kept_runs, 1150);
    EXPECT_EQ(live[1140], 1);
    EXPECT_EQ(actors.size(), 0u);
}

// Each warden model is loaded on its own: one that fails is asked for again, not the
// twelve that loaded; all are given back at 1130 and loaded again by the next start.
TEST_F(Wardens, TheModelsLoadOneByOneAndGoBackAtTheEnd) {
    g_fail_first = 1;
    give_list(runs({4}, 13));
    start_fx_wardens(0x10, 0);
    EXPECT_EQ(g_loaded.size(), 14u);
    EXPECT_EQ(std::count(g_loaded.begin(), g_loaded.end(), "SUMMON/WARDENS/WARDEN01.DAT"), 2);
    EXPECT_EQ(g_loaded[12], "SUMMON/WARDENS/WARDEN13.DAT");
    EXPECT_EQ(wardens.models[0], nullptr);
    EXPECT_EQ(wardens.models[1], &g_models[1]);
    run(1150);
    EXPECT_EQ(actors.size(), 13u) << "a warden without its model still strikes";
    EXPECT_EQ(g_freed.size(), 12u);
    for (battle_model *m : wardens.models)
        EXPECT_EQ(m, nullptr);
    g_fail_first = 0;
    g_loaded.clear();
    start_fx_wardens(0x10, 0);
    EXPECT_EQ(g_loaded.size(), 13u);
}

// A pause only shifts the show: the strikes and sounds after it come as many frames later,
// and the pictures after it are those of an unpaused run, shifted.
TEST_F(Wardens, APauseShiftsTheShowWithoutChangingIt) {
    auto give_set = [this] {
        for (int row = 0; row < 19; row++)
            set.sprite(fx_harness::batch(7 + row), effect_log::sprite_table(6));
        wardens.set = set.done();
    };
    give_set();
    give_list(runs({4, 5}, 13));
    start_fx_wardens(0x30, 0);
    run(1150);
    const std::vector<frame_actor> plain_actors = actors, plain_sounds = sounds;
    std::vector<std::vector<std::string>> plain;
    for (int f : {300, 520, 700, 1050})
        plain.push_back(fx_harness::frame_lines(f + 1));
    restart();
    give_set();
    give_list(runs({4, 5}, 13));
    start_fx_wardens(0x30, 0);
    run(1170, 250, 270);
    for (size_t i = 0; i < plain_actors.size(); i++)
        EXPECT_EQ(actors[i].first, plain_actors[i].first + (plain_actors[i].first >= 250 ? 20 : 0))
            << i;
    ASSERT_EQ(sounds.size(), plain_sounds.size());
    for (size_t i = 0; i < sounds.size(); i++)
        EXPECT_EQ(sounds[i].first, plain_sounds[i].first + (plain_sounds[i].first >= 250 ? 20 : 0));
    int k = 0;
    for (int f : {300, 520, 700, 1050})
        EXPECT_EQ(fx_harness::frame_lines(f + 21), plain[size_t(k++)]) << f;
}

// A warden skeleton of ten bones under the thirty to forty-eight the module names: the
// trails, sparks and camera read its root; nothing runs off the table.
TEST_F(Wardens, ASmallSkeletonFallsBackToItsRoot) {
    fx_actors[3].joint_count = 10;
    psx_matrix root{};
    root.m[0][0] = root.m[1][1] = root.m[2][2] = 4096;
    root.t[2] = 8000;
    fx_harness::place_bone(3, 0, root);
    give_list(runs({4}, 13));
    start_fx_wardens(0x10, 0);
    run(1150);
    EXPECT_EQ(actors.size(), 13u);
    EXPECT_EQ(end, 1130);
}

// With the pool nearly full the show loses pictures and strikes, never its end.
TEST_F(Wardens, ACrowdedPoolStillEnds) {
    for (int i = 0; i < 95; i++)
        add_effect_task([](int32_t) {});
    give_list(runs({4}, 13));
    start_fx_wardens(0x70, 0);
    run(1150);
    EXPECT_EQ(*std::max_element(live.begin(), live.end()), 100);
    EXPECT_EQ(live[1140], 95);
}

// The floor is grabbed at frame 15 into a layer of 196 x 196 (colour-keyed, the floor's
// batch kind, opaque) and given back at 1130; without a layer the pit draws untextured and
// nothing is given back.
fx_floor_capture g_request;
int g_capture_frame, g_layer;
std::vector<frame_actor> g_layers_freed;

TEST_F(Wardens, TheFloorIsGrabbedIntoALayerAndGivenBack) {
    for (int layer : {2, -1}) {
        SCOPED_TRACE(layer);
        restart();
        g_layer = layer, g_capture_frame = -1, g_layers_freed.clear();
        fx_world.capture_floor = [](const fx_floor_capture *r) {
            g_request = *r;
            g_capture_frame = effect_log::g_frame;
            return g_layer;
        };
        fx_world.free_layer = [](int32_t i) { g_layers_freed.push_back({effect_log::g_frame, i}); };
        start_fx_wardens(0x10, 0);
        run(1150);
        EXPECT_EQ(g_capture_frame, 15);
        EXPECT_EQ(g_request.width, 196);
        EXPECT_EQ(g_request.height, 196);
        EXPECT_EQ(g_request.grab[0], 1);
        EXPECT_EQ(g_request.grab[1], 14);
        EXPECT_EQ(g_request.mode, 4);
        EXPECT_EQ(wardens.floor_layer, -1);
        const std::vector<frame_actor> freed =
            layer < 0 ? std::vector<frame_actor>{} : std::vector<frame_actor>{{1130, layer}};
        EXPECT_EQ(g_layers_freed, freed);
        // The sinking disc (16 rings of 32 quads a frame) among the fragments; then 32
        // black triangles, the fragments gone; from 84 nothing.
        const auto count = [](int frame, const std::string &head) {
            int n = 0;
            for (const std::string &l : fx_harness::frame_lines(frame + 1))
                n += l.rfind(head, 0) == 0;
            return n;
        };
        EXPECT_GE(count(30, "packet 3c"), 16 * 32);
        EXPECT_EQ(count(70, "packet 3c"), 0);
        EXPECT_EQ(count(70, "packet 20"), 32);
        EXPECT_EQ(count(84, "packet 20"), 0);
    }
}

// The tunnels and spheres turn as they play; a second play starts them where the first
// did.
TEST_F(Wardens, ASecondPlayDrawsTheSameTunnelsAndSpheres) {
    std::vector<std::vector<std::string>> first;
    for (int play = 0; play < 2; play++) {
        restart();
        for (int row = 0; row < 19; row++)
            set.model(&fake_models[row].model);
        wardens.set = set.done();
        start_fx_wardens(0x10, 0);
        run(620);
        for (int k = 0; k < 3; k++) {
            const std::vector<std::string> lines = fx_harness::frame_lines(300 + 150 * k + 1);
            if (play == 0)
                first.push_back(lines);
            else
                EXPECT_EQ(lines, first[size_t(k)]) << 300 + 150 * k;
        }
    }
    EXPECT_FALSE(first[2].empty());
}

// The shards' delays from their heights: 17 at the top of the sphere, 9 at its bottom.
TEST(WardensShards, DelaysRunFromTheTopDown) {
    EXPECT_EQ(fx_wardens_shard_delay(-3940), 17);
    EXPECT_EQ(fx_wardens_shard_delay(0), 13);
    EXPECT_EQ(fx_wardens_shard_delay(3940), 9);
}

} // namespace
