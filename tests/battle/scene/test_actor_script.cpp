// The actor-script interpreter over synthetic scripts on fake models whose animations
// have a known number of frames: animation yields, holds and waits, the idle speeds, the
// moves and their curves, returns, the transformation, the effect commands, and the
// indices a script gives that name nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/fx/dispatch.h"
#include "battle/fx/effect_thread.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/scratch_cells.h"
#include "battle/fx/task_pool.h"
#include "battle/init/battle_records.h"
#include "battle/models/battle_model.h"
#include "battle/scene/actor.h"
#include "battle/rules/gauges.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/playback.h"
#include "battle/scene/scene.h"
#include "battle/scene/scene_fx_hooks.h"
#include "battle/scene/scene_start.h"
#include "battle_model_writer.h"
#include "polygon/anm.h"
#include "support/capture.h"
#include "thread/thread.h"

namespace {

using bytes = std::vector<uint8_t>;

// A model whose animation i has frames[i] frames (0: an empty entry), its scripts in the
// header block as the writer lays them out.
struct fake_model {
    std::vector<anim> anims, limits;
    std::vector<anim *> anim_ptrs, limit_ptrs;
    bytes header;
    battle_model model{};

    fake_model(const std::vector<int> &frames, const std::vector<bytes> &scripts,
               const std::vector<int> &limit_frames = {}) {
        anims.resize(frames.size());
        for (size_t i = 0; i < frames.size(); i++) {
            anims[i] = {};
            anims[i].frame_count = frames[i];
            anim_ptrs.push_back(frames[i] ? &anims[i] : nullptr);
        }
        limits.resize(limit_frames.size());
        for (size_t i = 0; i < limit_frames.size(); i++) {
            limits[i] = {};
            limits[i].frame_count = limit_frames[i];
            limit_ptrs.push_back(&limits[i]);
        }
        battle_model_header h;
        h.size = 200;
        h.scripts = scripts;
        header = battle_model_header_bytes(h);
        model.header = header.data();
        model.header_size = int32_t(header.size());
        model.anim_count = int32_t(frames.size());
        model.anims = anim_ptrs.data();
        model.limit_anim_count = int32_t(limit_frames.size());
        model.limit_anims = limit_frames.empty() ? nullptr : limit_ptrs.data();
    }
};

// What the fake effect side saw.
struct effect_log {
    int busy_frames = 0;
    int preloads = 0, starts = 0, items = 0;
    std::vector<std::vector<int>> hits, lists, limit_hits, numbers;
    battle_model *transform = nullptr;
    int transform_form = -1;
} fx;

int32_t fake_busy() {
    return fx.busy_frames > 0;
}

void install_fakes() {
    fx = {};
    script_effects.thread_busy = fake_busy;
    script_effects.preload_action_effect = [](int32_t) { fx.preloads++; };
    script_effects.start_action_effect = [](int32_t) { fx.starts++; };
    script_effects.start_item_effect = [](int32_t) { fx.items++; };
    script_effects.schedule_hit_events = [](uint16_t m, int32_t d, int32_t i) {
        fx.hits.push_back({m, d, i});
    };
    script_effects.schedule_list_events = [](int32_t d, int32_t i) { fx.lists.push_back({d, i}); };
    script_effects.start_limit_hit = [](int32_t k, uint16_t m, int32_t a) {
        fx.limit_hits.push_back({k, m, a});
    };
    script_effects.spawn_damage_number = [](int32_t f, int32_t v, int32_t a) {
        fx.numbers.push_back({f, v, a});
    };
    script_effects.load_transform_model = [](int32_t form, int32_t) {
        fx.transform_form = form;
        return fx.transform;
    };
}

class ActorScript : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_battle_actors();
        reset_task_pools();
        reset_actor_script_state();
        reset_playback();
        install_fakes();
        memset(combatant_views, 0, sizeof combatant_views);
        for (int i = 0; i < SCENE_ACTORS; i++) {
            actor_start_defaults(i, 1, 0);
            battle_actors[i].script_flags = 0;
            combatant_views[i].pose = 58;
            actor_idle_script[i] = 58;
        }
        for (int32_t *cell : scene_scratch_slots)
            *cell = 0;
        scene_frame_counter = 0;
        battle_running = 1;
        look_at_actor = action_target = 4;
        acting_actor = 0;
        multi_target_flag = 0;
    }
    // The fake models die with the test: no actor or task may keep them.
    void TearDown() override {
        reset_playback_hooks();
        reset_script_effects();
        clear_battle_actors();
        reset_task_pools();
    }

    // Actor `actor` plays script 0 of `m` from its start.
    void start(int32_t actor, fake_model &m, int16_t script = 0) {
        battle_actor &a = battle_actors[actor];
        a.model = &m.model;
        a.script_id = script;
        a.script_flags |= SCRIPT_RESTART;
        a.action_done = 0;
    }
    void frame(int32_t actor, fake_model &m) {
        run_actor_script(actor, actor_scripts_of(&m.model));
        scene_frame_counter++;
    }
    // Frames until the actor reports done (the script reached a stop), at most `limit`.
    int frames_to_done(int32_t actor, fake_model &m, int limit = 50) {
        for (int f = 1; f <= limit; f++) {
            frame(actor, m);
            if (battle_actors[actor].action_done) return f;
        }
        return -1;
    }
};

TEST_F(ActorScript, AnAnimationYieldsUntilTheFrameAfterItsLast) {
    // Three frames: the first advance is in the call that starts it, the last frame in the
    // third, and the next command (the stop) is read in the fourth.
    fake_model m({3}, {{0x00, 0xF1}});
    start(0, m);
    EXPECT_EQ(frames_to_done(0, m), 4);
}

TEST_F(ActorScript, WaitHoldsTheScriptAndTheAnimation) {
    fake_model m({10}, {{0xF4, 0x03, 0xF3, 0xF1}});
    battle_actor &a = battle_actors[0];
    a.anim = 0;
    start(0, m);
    for (int f = 0; f < 3; f++) {
        frame(0, m);
        EXPECT_EQ(a.action_done, 0);
        EXPECT_EQ(a.frame, 0) << "the hold ends the frame before the idle step";
    }
    frame(0, m);
    EXPECT_EQ(a.action_done, 1) << "continues in the fourth frame";
}

TEST_F(ActorScript, BuiltInPreloadWaitsForTheThreadThenStartsOnce) {
    fake_model m({2}, {{0x00, 0xEE}});
    start(0, m, 52);
    fx.busy_frames = 1000;
    for (int f = 0; f < 5; f++)
        frame(0, m);
    EXPECT_EQ(fx.preloads, 1);
    EXPECT_EQ(fx.starts, 0);
    fx.busy_frames = 0;
    frame(0, m);
    EXPECT_EQ(fx.starts, 1) << "the first idle frame starts the effect";
    EXPECT_EQ(battle_actors[0].script_id, 58) << "and hands back to the idle script";
    for (int f = 0; f < 5; f++)
        frame(0, m);
    EXPECT_EQ(fx.starts, 1);
}

TEST_F(ActorScript, IdleSpeeds) {
    struct row {
        uint8_t speed;
        int32_t frame_after_four;
    } rows[] = {{0, 4}, {1, 8}, {2, 2}, {3, 0}};
    for (const row &r : rows) {
        SetUp();
        // The idle script itself: the speed applies.
        fake_model m({40}, {{0x00, 0xF1}});
        combatant_views[0].pose = 0;
        actor_idle_script[0] = 0;
        start(0, m);
        actor_draw_states[0].anim_speed = r.speed;
        scene_frame_counter = 1; // half speed advances on odd frames: this one
        frame(0, m);             // plays animation 0 and takes its first advances
        const int32_t first = battle_actors[0].frame;
        for (int f = 0; f < 4; f++)
            frame(0, m);
        EXPECT_EQ(battle_actors[0].frame - first, r.frame_after_four) << "speed " << int(r.speed);
    }
}

TEST_F(ActorScript, LimitAnimationsUseTheLimitTableAndIgnoreTheHold) {
    fake_model m({2}, {{0x2C, 0xF1}}, {3});
    combatant_views[0].pose = 0;
    actor_idle_script[0] = 0;
    actor_draw_states[0].anim_speed = 3; // holds main-table frames
    start(0, m);
    EXPECT_EQ(frames_to_done(0, m), 4);
    EXPECT_EQ(battle_actors[0].extra_anim, 1);
    EXPECT_EQ(battle_actors[0].anim_index, 0);
    // An enemy playing 44 reads the main table, which has no such animation.
    start(4, m);
    std::string log = capture_debug([&] { frame(4, m); });
    EXPECT_NE(log.find("ANM ERROR: TOTAL ANIMATIONS 1 CURRENT ANIMATION 44"), std::string::npos);
    EXPECT_EQ(battle_actors[4].anim_ended, 1);
}

TEST_F(ActorScript, MissingAnimationsEndAtOnceAndTheScriptGoesOn) {
    fake_model m({3, 0}, {{0x05, 0x01, 0xF1}});
    start(0, m);
    std::string log = capture_debug([&] { EXPECT_EQ(frames_to_done(0, m), 3); });
    EXPECT_NE(log.find("ANM ERROR: TOTAL ANIMATIONS 2 CURRENT ANIMATION 5"), std::string::npos);
    EXPECT_NE(log.find("ANM ERROR: ANIMATION == 0: TOTAL ANIMATIONS 2 CURRENT ANIMATION 1"),
              std::string::npos);
}

TEST_F(ActorScript, OffsetAnimationStartsByTheCounter) {
    fake_model m({40}, {{0xA9, 0x00, 0x00, 0xF1}});
    idle_offset_counter = 14;
    start(0, m);
    frame(0, m);
    // 14 + 3 = 17, 17 & 15 = 1 frame in, then the idle step's own advance.
    EXPECT_EQ(idle_offset_counter, 17);
    EXPECT_EQ(battle_actors[0].frame, 2);
}

TEST_F(ActorScript, OrdersReachOnlyPresentEnemies) {
    struct row {
        int16_t rel;
        int32_t ordered;
    } rows[] = {{-1, 4}, {-2, -1}, {4, 9}, {5, -1}};
    for (const row &r : rows) {
        SetUp();
        fake_model m({1}, {{0xC7, uint8_t(r.rel), uint8_t(r.rel >> 8), 0x07, 0xF1}});
        for (int i = 3; i < SCENE_ACTORS; i++)
            battle_actors[i].state_flags = ACTOR_PRESENT;
        start(5, m);
        frame(5, m);
        for (int i = 0; i < SCENE_ACTORS; i++)
            EXPECT_EQ(battle_actors[i].script_id == 7, i == r.ordered)
                << "rel " << r.rel << " actor " << i;
    }
}

TEST_F(ActorScript, ReturnToIdleNeedsTheLabelAndNoWait) {
    // With no wait the script hands over to the idle script; with a wait the 0xC0 byte is
    // read next as animation 192.
    fake_model m({1}, {{0xFE, 0xC0, 0xF1}, {0x00, 0xF1}});
    actor_idle_script[0] = 1;
    combatant_views[0].pose = 1;
    start(0, m);
    frame(0, m);
    EXPECT_EQ(battle_actors[0].script_id, 1);
    EXPECT_EQ(battle_actors[0].anim, 0);
    SetUp();
    fake_model m2({1}, {{0xF4, 0x02, 0xFE, 0xC0, 0xF1}});
    start(0, m2);
    frame(0, m2);
    EXPECT_EQ(battle_actors[0].script_id, 0);
    EXPECT_EQ(battle_actors[0].anim, 0xC0);
}

TEST_F(ActorScript, MoveToStopsInFrontOfTheLookAtActor) {
    // 0xD1 dist 100, cell 0, 4 frames: a = 2048 - face angle 0, r = 100 + size 200.
    fake_model m({1}, {{0xD1, 100, 0, 0, 0, 0x04, 0xF1}});
    battle_actors[4].root = {};
    battle_actors[4].root.tx = 1000;
    battle_actors[4].root.tz = 2000;
    battle_actors[4].size = 200;
    start(0, m);
    frame(0, m);
    for (int f = 0; f < 4; f++)
        run_actor_tasks();
    EXPECT_EQ(battle_actors[0].root.tx, 1000);
    EXPECT_EQ(battle_actors[0].root.tz, 1700);
    EXPECT_EQ(actor_tasks.live, 0);
}

// The y of the actor after each actor-task frame of one move command.
std::vector<int> heights(const bytes &script, int frames) {
    fake_model m({1}, {script});
    battle_actor &a = battle_actors[0];
    a.model = &m.model;
    a.script_id = 0;
    a.script_flags |= SCRIPT_RESTART;
    run_actor_script(0, actor_scripts_of(&m.model));
    std::vector<int> ys;
    for (int f = 0; f < frames; f++) {
        run_actor_tasks();
        ys.push_back(a.root.ty);
    }
    return ys;
}

TEST_F(ActorScript, HopJumpAndLeapCurves) {
    EXPECT_EQ(heights({0xD0, 0, 0, 0x01, 0xF1}, 6),
              (std::vector<int>{-100, -300, -300, -100, 0, 0}));
    SetUp();
    EXPECT_EQ(heights({0xD0, 0, 0, 0x05, 0xF1}, 8),
              (std::vector<int>{-100, -200, -300, -350, -300, -200, -100, 0}));
    SetUp();
    // Jump: top -1000, end 0, a 2, b 4: up in four steps, down in two.
    EXPECT_EQ(heights({0xCF, 0, 0, 0x18, 0xFC, 0, 0, 0x02, 0x04, 0xF1}, 7),
              (std::vector<int>{-250, -500, -750, -1000, -500, 0, 0}));
    SetUp();
    // Leap: up -100 for 3 frames, then toward 0 over 2.
    EXPECT_EQ(heights({0xD5, 0, 0, 0x9C, 0xFF, 0, 0, 0x03, 0x02, 0xF1}, 6),
              (std::vector<int>{-100, -200, -300, -150, 0, 0}));
    SetUp();
    // A hop row past the eight curves is ignored and the script stays in step.
    fake_model m({1}, {{0xD0, 0, 0, 0x08, 0xF1}});
    start(0, m);
    frame(0, m);
    EXPECT_EQ(actor_tasks.live, 0);
    EXPECT_EQ(battle_actors[0].action_done, 1);
}

TEST_F(ActorScript, ReturnHomeAfterItsDelay) {
    fake_model m({1}, {{0xA8, 0x02, 0x04, 0xF1}});
    actor_home_position[0] = {400, 0, -800};
    start(0, m);
    frame(0, m);
    run_actor_tasks();
    run_actor_tasks();
    EXPECT_EQ(battle_actors[0].root.tx, 0) << "still waiting";
    for (int f = 0; f < 4; f++)
        run_actor_tasks();
    EXPECT_EQ(battle_actors[0].root.tx, 400);
    EXPECT_EQ(battle_actors[0].root.tz, -800);
    // Home at once.
    SetUp();
    fake_model m2({1}, {{0xFD, 1, 0, 2, 0, 3, 0, 0xFA, 0xF1}});
    actor_home_position[0] = {7, 8, 9};
    start(0, m2);
    frame(0, m2);
    EXPECT_EQ(battle_actors[0].root.tx, 7);
    EXPECT_EQ(battle_actors[0].root.tz, 9);
}

TEST_F(ActorScript, AttachAndDetach) {
    fake_model m({1}, {{0xA0, 0x03, 0xF4, 0x01, 0xF3, 0xAE, 0xF1}});
    battle_actor &held = battle_actors[4];
    held.root.tx = 500, held.root.rot_y = 1024;
    actor_home_position[4] = {11, 12, 13};
    start(0, m);
    frame(0, m);
    EXPECT_EQ(held.root.parent, &battle_actors[0].bones[3]);
    EXPECT_EQ(held.root.tx, 0);
    EXPECT_EQ(held.root.rot_y, 0);
    EXPECT_EQ(held.root.rot_z, 2048);
    EXPECT_TRUE(held.state_flags & ACTOR_ATTACHED);
    EXPECT_TRUE(actor_draw_states[4].flags & DRAW_ATTACHED);
    frame(0, m);
    EXPECT_EQ(held.root.tx, 11);
    EXPECT_EQ(held.root.rot_z, 0);
    EXPECT_FALSE(held.state_flags & ACTOR_ATTACHED);
}

TEST_F(ActorScript, TransformationTakesTheNewModelAndEndsTheFrame) {
    fake_model m({1}, {{0xAC, 0x02, 0xA2, 0x05, 0xF1}});
    fake_model other({2}, {{0x00, 0xF1}});
    fx.transform = &other.model;
    battle_actors[0].state_flags |= ACTOR_SUSPENDED;
    start(0, m);
    frame(0, m);
    EXPECT_EQ(fx.transform_form, 2);
    EXPECT_EQ(battle_actors[0].model, &other.model);
    EXPECT_EQ(battle_actors[0].script_id, 5);
    EXPECT_EQ(actor_idle_script[0], 5);
    EXPECT_EQ(battle_actors[0].action_done, 0) << "the frame ended on the command";
    EXPECT_FALSE(battle_actors[0].state_flags & ACTOR_SUSPENDED);
    EXPECT_TRUE(battle_actors[0].script_flags & SCRIPT_RESTART);
    EXPECT_EQ(scene_models[0], &other.model) << "the slot holds the new model";
    scene_models[0] = nullptr;
}

TEST_F(ActorScript, TransformationReadsTheNewHeaderAndServesThePartyOnly) {
    fake_model m({3}, {{0x00, 0xA2, 0x05, 0xF1}});
    fake_model other({2}, {{0x00, 0xF1}});
    // The new form's size (header word 2) and first joint (byte 18).
    other.header[4] = 0x5E, other.header[5] = 0x01;
    other.header[18] = 9;
    fx.transform = &other.model;
    start(1, m);
    for (int f = 0; f < 4; f++)
        frame(1, m);
    const battle_actor &a = battle_actors[1];
    EXPECT_EQ(a.model, &other.model);
    EXPECT_EQ(scene_models[1], &other.model);
    EXPECT_EQ(a.size, 350);
    EXPECT_EQ(a.joints[0], 9);
    EXPECT_EQ(a.texture_x, 192);
    EXPECT_EQ(a.anim, 0);
    EXPECT_EQ(a.script_id, 5);
    scene_models[1] = nullptr;
    // A form that cannot be loaded keeps the old model, with one line.
    SetUp();
    fx.transform = nullptr;
    start(1, m);
    for (int f = 0; f < 3; f++)
        frame(1, m);
    const std::string log = capture_debug([&] { frame(1, m); });
    EXPECT_NE(log.find("ERROR: TRANSFORMATION 0 COULD NOT BE LOADED"), std::string::npos);
    EXPECT_EQ(battle_actors[1].model, &m.model);
    EXPECT_EQ(battle_actors[1].script_id, 5);
    // An enemy has no party slot to replace: the command is passed over.
    SetUp();
    fx.transform = &other.model;
    fake_model e({1}, {{0xA2, 0x05, 0xF1}});
    start(4, e);
    frame(4, e);
    EXPECT_EQ(fx.transform_form, -1);
    EXPECT_EQ(battle_actors[4].model, &e.model);
    EXPECT_EQ(battle_actors[4].action_done, 1);
}

std::vector<std::vector<int>> g_limit_hits;
template <int K> int32_t limit_hit_entry(uint16_t mask, int32_t actor) {
    g_limit_hits.push_back({K, mask, actor});
    return 0;
}

TEST_F(ActorScript, LimitHitsStartTheirEntriesWithTheMaskAndTheActingActor) {
    reset_script_effects();
    clear_effect_tables();
    start_fx_rova1_hit[0] = limit_hit_entry<1>;
    start_fx_rova1_hit[6] = limit_hit_entry<7>;
    g_limit_hits.clear();
    target_mask = 0x50;
    acting_actor = 2;
    // Hits 1, 2 (no entry), 7, and k 7 and 255, which name no hit.
    fake_model m({1}, {{0x9D, 0, 0x9D, 1, 0x9D, 6, 0x9D, 7, 0x9D, 255, 0xF1}});
    start(2, m);
    frame(2, m);
    EXPECT_EQ(g_limit_hits, (std::vector<std::vector<int>>{{1, 0x50, 2}, {7, 0x50, 2}}));
    EXPECT_EQ(battle_actors[2].action_done, 1);
    clear_effect_tables();
}

std::vector<std::string> g_effect_log;
int fake_thread_start(thread_desc *desc) {
    thread_set_state(THREAD_STATE_RUNNING, desc);
    desc->entry();
    thread_set_state(THREAD_STATE_DONE, desc);
    return 1;
}

TEST_F(ActorScript, ThePreloadTakesTheLoaderOfTheActionsIndexEntry) {
    // The real dispatch behind the scripts, a synchronous thread and one magic action
    // whose preload index entry names loader row 40.
    install_scene_fx_hooks();
    clear_effect_tables();
    magic_thread_ops = {thread_copy_desc, fake_thread_start};
    g_effect_log.clear();
    effect_preload_index[effect_preload_entry(MAGIC_TYPE, 3)] = 40;
    effect_preload_table[40] = [] { g_effect_log.push_back("load 40"); };
    effect_start_table[effect_start_row(MAGIC_TYPE, 3)] = [](uint16_t mask, int32_t actor) {
        g_effect_log.push_back("start " + std::to_string(mask) + " " + std::to_string(actor));
        return 0;
    };
    battle_actors[0].action_kind = MAGIC_TYPE;
    battle_actors[0].action_id = 3;
    target_mask = 0x30;
    fake_model m({1}, {{0x00, 0xEE}});
    start(0, m, 52);
    for (int f = 0; f < 4; f++)
        frame(0, m);
    EXPECT_EQ(g_effect_log, (std::vector<std::string>{"load 40", "start 48 0"}));
    EXPECT_EQ(battle_actors[0].script_id, 58);
    magic_thread_ops = magic_thread_real_ops;
    wait_magic_thread();
    clear_effect_tables();
    fx_played_reset();
}

TEST_F(ActorScript, EffectCommands) {
    target_mask = 0x30;
    fake_model m({1}, {{0xE8, 0xF7, 0x04, 0xA1, 0x02, 0x03, 0x9D, 0x06, 0x9D, 0x07, 0xEB, 0xF1}});
    start(0, m);
    fx.busy_frames = 1;
    frame(0, m);
    EXPECT_EQ(fx.preloads, 1);
    EXPECT_EQ(fx.hits, (std::vector<std::vector<int>>{{0x30, 4, 1}}));
    EXPECT_EQ(fx.lists, (std::vector<std::vector<int>>{{2, 3}}));
    EXPECT_EQ(fx.limit_hits, (std::vector<std::vector<int>>{{6, 0x30, 0}})) << "hit 8 is no hit";
    EXPECT_EQ(fx.items, 0) << "the busy thread holds the item start";
    EXPECT_EQ(battle_actors[0].action_done, 0);
    fx.busy_frames = 0;
    frame(0, m);
    EXPECT_EQ(fx.items, 1);
    EXPECT_EQ(battle_actors[0].action_done, 1);
    // The delayed start waits its frames, then for the thread.
    SetUp();
    fake_model d({1}, {{0xD6, 0x02, 0xF1}});
    start(0, d);
    frame(0, d);
    fx.busy_frames = 1;
    for (int f = 0; f < 4; f++)
        run_sequence_tasks();
    EXPECT_EQ(fx.starts, 0);
    fx.busy_frames = 0;
    run_sequence_tasks();
    EXPECT_EQ(fx.starts, 1);
    EXPECT_EQ(sequence_tasks.live, 0);
}

// Command 0xBF's bytes reach the rules: byte 0 stands time still, byte 12 is the scene
// state.
TEST_F(ActorScript, SceneStateBytesReachTheRules) {
    const int32_t saved_state = scene_state;
    scene_busy = 0;
    scene_state = 4;
    scene_wait = 0;
    battle_vars.battle_mode = 0;
    fake_model m({1}, {{0xBF, 0x00, 0x01, 0xBF, 0x0C, 0x05, 0xF1}});
    start(0, m);
    frame(0, m);
    EXPECT_EQ(scene_busy & 1, 1u);
    EXPECT_EQ(scene_state, 5);
    EXPECT_EQ(time_is_frozen(), 1);
    fake_model n({1}, {{0xBF, 0x00, 0x00, 0xF1}});
    start(0, n);
    frame(0, n);
    EXPECT_EQ(scene_busy & 1, 0u);
    scene_state = saved_state;
}

TEST_F(ActorScript, EffectWaitHoldsUntilTheTargetIsDone) {
    fake_model m({1}, {{0x9E, 0xF1}});
    action_target = 4;
    battle_actors[4].action_done = 0;
    start(0, m);
    frame(0, m);
    frame(0, m);
    EXPECT_EQ(battle_actors[0].action_done, 0);
    battle_actors[4].action_done = 1;
    frame(0, m);
    EXPECT_EQ(battle_actors[0].action_done, 1);
    EXPECT_EQ(battle_actors[0].script_pos, 1) << "continues after the byte next frame";
}

TEST_F(ActorScript, IndicesThatNameNothingAreSkipped) {
    // Each command with an index past its table, then a stop: nothing outside the tables
    // is written, and the operands are consumed so the stop is read as a stop.
    const bytes cases[] = {
        {0xBF, 16, 0x55, 0xF1},                // scene state byte 16
        {0xDC, 4, 0x34, 0x12, 0xF1},           // effect offset 4
        {0xA0, 49, 0xF1},                      // bone 49
        {0xAF, 200, 0xF1},                     // bone 200
        {0xAD, 16, 0, 0, 1, 1, 0xF1},          // joint 16
        {0xCB, 16, 0, 0, 1, 1, 1, 1, 1, 0xF1}, // joint 16
        {0xF8, 8, 0xF1},                       // timeline 8
        {0xF5, 1, 0xF1},                       // a party member has no enemy model slot
    };
    for (const bytes &c : cases) {
        SetUp();
        fake_model m({1}, {c});
        const uint8_t before[16] = {};
        battle_actor saved = battle_actors[1];
        start(0, m);
        frame(0, m);
        EXPECT_EQ(battle_actors[0].action_done, 1) << "command " << std::hex << int(c[0]);
        EXPECT_EQ(memcmp(scene_state_bytes, before, 16), 0);
        EXPECT_EQ(battle_actors[0].effect_offset[3], 0);
        EXPECT_EQ(battle_actors[4].root.parent, nullptr);
        EXPECT_EQ(memcmp(&saved, &battle_actors[1], sizeof saved), 0);
        EXPECT_EQ(sequence_tasks.live + effect_tasks.live, 0);
    }
}

TEST_F(ActorScript, BadScriptsStopInsteadOfRunningAway) {
    // A script id past the table, a script that runs off its end, and two scripts that only
    // hand over to each other: each ends the actor's part with a line, never a hang.
    fake_model m({1}, {{0x0F}});
    start(0, m, 80);
    std::string log = capture_debug([&] { frame(0, m); });
    EXPECT_EQ(battle_actors[0].action_done, 1);
    EXPECT_NE(log.find("ERROR: ACTOR 0 SCRIPT 80"), std::string::npos);
    // The block ends inside the wait's operand.
    fake_model off({1}, {{0xF4}});
    start(0, off);
    log = capture_debug([&] { frame(0, off); });
    EXPECT_EQ(battle_actors[0].action_done, 1);
    EXPECT_NE(log.find("READ PAST ITS END"), std::string::npos);
    fake_model loop({1}, {{0xEE}});
    actor_idle_script[0] = combatant_views[0].pose = 0;
    start(0, loop);
    log = capture_debug([&] { frame(0, loop); });
    EXPECT_NE(log.find("NEVER YIELDS"), std::string::npos);
    // A full 256-byte script without the label a skip looks for: the byte position wraps
    // round, and the scan still ends.
    bytes full(256, 0xF2);
    full[0] = 0xC1;
    fake_model wrap({1}, {full});
    start(0, wrap);
    log = capture_debug([&] { frame(0, wrap); });
    EXPECT_NE(log.find("NEVER YIELDS"), std::string::npos);
    // The stalled script ends the actor's part and stays stopped, reading nothing, until the
    // actor is given a script again.
    EXPECT_EQ(battle_actors[0].action_done, 1);
    battle_actors[0].action_done = 0;
    const uint8_t pos = battle_actors[0].script_pos;
    log = capture_debug([&] { frame(0, wrap); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(battle_actors[0].script_pos, pos);
    EXPECT_EQ(battle_actors[0].action_done, 1);
    start(0, wrap);
    log = capture_debug([&] { frame(0, wrap); });
    EXPECT_NE(log.find("NEVER YIELDS"), std::string::npos);
}

TEST_F(ActorScript, TextureTimelineRunsUntilANewerOneStarts) {
    // Timeline 0: set (u 4, v 1) for 2 frames, set (8, 2), jump back.
    bytes timeline = {0xFD, 4, 1, 2, 0xFD, 8, 2, 0, 0xFE};
    fake_model m({1}, {{0xF8, 0x00, 0xF1}});
    // Put the timeline after the header's scripts and point entry 0 at it.
    const uint32_t at = uint32_t(m.header.size());
    m.header.insert(m.header.end(), timeline.begin(), timeline.end());
    m.header[36] = uint8_t(at), m.header[37] = uint8_t(at >> 8);
    m.model.header = m.header.data();
    m.model.header_size = int32_t(m.header.size());
    start(0, m);
    frame(0, m);
    run_sequence_tasks();
    EXPECT_EQ(actor_draw_states[0].uv_offset, 0x0104);
    run_sequence_tasks();
    run_sequence_tasks();
    EXPECT_EQ(actor_draw_states[0].uv_offset, 0x0104);
    run_sequence_tasks();
    EXPECT_EQ(actor_draw_states[0].uv_offset, 0x0208);
    run_sequence_tasks();
    EXPECT_EQ(actor_draw_states[0].uv_offset, 0x0104) << "jumped back";
    actor_draw_states[0].uv_generation++;
    run_sequence_tasks();
    EXPECT_EQ(sequence_tasks.live, 0);
}

} // namespace
