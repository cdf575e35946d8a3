// The summon sequence's phases with a stub module and a stub model loader; the bystanders
// of layout 4; the extra-model effects; summons that play nothing or lose their end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/own/summon.h"
#include "battle/fx/task_pool.h"
#include "menu/game_state.h"

struct battle_model {
    std::string name;
    int resolved = 0;
};

namespace {

std::vector<std::string> g_calls;
battle_model g_models[4];
int g_next;
battle_model *g_extra;

battle_model *stub_load(int32_t blend, const char *name) {
    battle_model *m = &g_models[g_next++ % 4];
    *m = {name, 0};
    g_calls.push_back("load " + std::string(name) + " " + std::to_string(blend));
    return m;
}
void stub_set(battle_model *m) {
    g_extra = m;
}
battle_model *stub_extra(void) {
    return g_extra;
}
void stub_resolve(battle_model *m) {
    m->resolved = 1;
}
void stub_run(int32_t actor, battle_model *m) {
    g_calls.push_back("script " + std::to_string(actor) + " " + m->name);
}
int g_glides;
void stub_glide(void) {
    g_glides++;
}
// The module's timeline: it lives g_module_frames frames (0: ends on its first call).
int g_module_frames;
void stub_timeline(int32_t slot) {
    if (effect_tasks.slot[slot].word1++ >= g_module_frames) effect_tasks.slot[slot].word0 = -1;
}
int32_t stub_module(uint16_t targets, int32_t actor) {
    g_calls.push_back("module " + std::to_string(targets) + " " + std::to_string(actor));
    add_effect_task(stub_timeline);
    return 0;
}
// A module that could not add its tasks (the pool full).
int32_t stub_module_without_tasks(uint16_t, int32_t) {
    g_calls.push_back("module");
    return 0;
}
// A module whose first task is refused: the pool is full while it starts (the filler
// leaves with the start, so that nothing plays after it).
int32_t stub_module_refused(uint16_t, int32_t) {
    bool filled[EFFECT_TASK_SLOTS] = {};
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++)
        if (!effect_tasks.routine[i]) {
            effect_tasks.routine[i] = stub_timeline;
            effect_tasks.live++;
            filled[i] = true;
        }
    add_effect_task(stub_timeline);
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++)
        if (filled[i]) {
            effect_tasks.routine[i] = nullptr;
            effect_tasks.live--;
        }
    return 0;
}
// The hit events in the ring, by actor.
std::vector<int> hits(void) {
    std::vector<int> v;
    effect_event *e = nullptr;
    while (uint32_t code = pop_effect_event(&e))
        if (code == FX_EVENT_HIT) v.push_back(e->word[0]);
    return v;
}

class Summon : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        for (fx_actor &a : fx_actors)
            a = fx_actor{};
        extra_scene = {};
        cursor_hidden = 0;
        extra_scene.acting_actor = 1;
        extra_scene.target_mask = 0x20;
        g_calls.clear();
        g_extra = nullptr;
        g_next = 0; // the first load takes the first model
        extra_hooks = {};
        extra_hooks.load_model = stub_load;
        extra_hooks.set_extra_model = stub_set;
        extra_hooks.extra_model = stub_extra;
        extra_hooks.resolve_scripts = stub_resolve;
        extra_hooks.run_script = stub_run;
        extra_hooks.glide_camera = stub_glide;
        g_glides = 0;
        for (fx_start_entry &s : summon_module_starts)
            s = nullptr;
        summon_module_starts[7] = stub_module;
        g_module_frames = 0;
        clear_effect_events();
        for (int i = 0; i < 3; i++)
            gs_set_u8(GS_PARTY_SLOTS + i, uint8_t(i));
    }
    void TearDown() override {
        extra_hooks = {};
        fx_harness::end();
    }
};

TEST_F(Summon, FadesThePartyLoadsTheCreatureAndBringsThePartyBack) {
    extra_scene.action_id = 7;
    gs_set_u8(GS_PARTY_SLOTS + 2, 0xFF);
    start_summon_sequence();
    fx_harness::frame();
    EXPECT_EQ(fx_harness::frame_lines(1), (std::vector<std::string>{"sound 41 pan 64"}));
    for (int a = 0; a < 3; a++)
        EXPECT_TRUE(fx_actors[a].script_flags & ACTOR_FADE_OUT);
    EXPECT_FALSE(fx_actors[4].script_flags & ACTOR_FADE_OUT); // not layout 4
    fx_harness::frames(14);
    EXPECT_TRUE(g_calls.empty());
    fx_harness::frame(); // the 16th frame
    EXPECT_EQ(g_calls, (std::vector<std::string>{"load LIMIT/GRELDDAT.DAT 6", "module 32 1"}));
    EXPECT_EQ(g_extra, &g_models[0]);
    EXPECT_EQ(g_models[0].resolved, 1);
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_EQ(cursor_hidden, 1) << "the battle menu's pointer hides";
    EXPECT_EQ(fx_actors[EXTRA_ACTOR].state_flags, ACTOR_PRESENT | ACTOR_EXTRA_SHOWN);
    for (int a = 0; a < 3; a++)
        EXPECT_TRUE(fx_actors[a].state_flags & ACTOR_OFF_STAGE);

    // The creature's module ends with the closing task: it waits for the effect pool.
    const int16_t busy = add_effect_task([](int32_t s) { effect_tasks.slot[s].word0 = -1; });
    ASSERT_GE(busy, 0);
    add_sequence_task(end_extra_model_task);
    fx_harness::frame();
    EXPECT_FALSE(fx_actors[0].script_flags & ACTOR_FADE_IN); // the pool was not empty
    fx_harness::frame();
    for (int a = 0; a < 3; a++)
        EXPECT_TRUE(fx_actors[a].script_flags & ACTOR_FADE_IN);
    EXPECT_FALSE(fx_actors[0].state_flags & ACTOR_OFF_STAGE);
    EXPECT_TRUE(fx_actors[2].state_flags & ACTOR_OFF_STAGE); // the empty party slot
    fx_harness::frames(13);
    EXPECT_EQ(fx_actors[EXTRA_ACTOR].action_done, 0);
    fx_harness::frame();
    EXPECT_EQ(fx_actors[EXTRA_ACTOR].action_done, 1);
    EXPECT_EQ(cursor_hidden, 0) << "the battle menu's pointer shows again";
    EXPECT_EQ(sequence_tasks.live, 0);
}

TEST_F(Summon, LayoutFourHidesOnlyTheBystanders) {
    extra_scene.battle_layout = 4;
    extra_scene.target_mask = 1 << 5;
    for (int e = 4; e < 10; e++)
        fx_actors[e].home_x = int16_t(100 * e);
    fx_actors[6].home_x = fx_actors[5].home_x; // stands where the target stands
    fx_actors[7].state_flags = ACTOR_HIDDEN;   // already hidden
    start_summon_sequence();
    fx_harness::frame();
    std::vector<int> fading;
    for (int e = 4; e < 10; e++)
        if (fx_actors[e].script_flags & ACTOR_FADE_OUT) fading.push_back(e);
    EXPECT_EQ(fading, (std::vector<int>{4, 8, 9}));
}

// A summon that plays nothing (an id without a module, past the table, or a module that
// found no task slot) strikes its targets at once and brings the party back.
TEST_F(Summon, ASummonThatPlaysNothingStrikesAndBringsThePartyBack) {
    for (int id : {15, 19, 7}) {
        SCOPED_TRACE(id);
        SetUp();
        summon_module_starts[7] = stub_module_without_tasks;
        extra_scene.action_id = id;
        extra_scene.target_mask = 0x30;
        start_summon_sequence();
        fx_harness::frames(16);
        EXPECT_EQ(effect_tasks.live, 0);
        EXPECT_EQ(hits(), (std::vector<int>{4, 5}));
        fx_harness::frames(15);
        EXPECT_TRUE(fx_actors[0].script_flags & ACTOR_FADE_IN);
        EXPECT_EQ(fx_actors[EXTRA_ACTOR].action_done, 1);
        EXPECT_EQ(cursor_hidden, 0);
        EXPECT_EQ(sequence_tasks.live, 0);
        TearDown();
    }
}

// The module's start strikes its targets at once when its first task is refused; the
// sequence, finding nothing playing, does not strike them a second time.
TEST_F(Summon, AModuleWhoseFirstTaskIsRefusedStrikesEachTargetOnce) {
    summon_module_starts[7] = stub_module_refused;
    extra_scene.action_id = 7;
    extra_scene.target_mask = 0x30;
    start_summon_sequence();
    fx_harness::frames(16);
    EXPECT_EQ(hits(), (std::vector<int>{4, 5}));
}

// With the effect pool full the sequence itself cannot start: the blow lands all the same.
TEST_F(Summon, ASequenceWithoutATaskSlotStillStrikes) {
    while (add_effect_task([](int32_t) {}) >= 0) {
    }
    extra_scene.target_mask = 0x40;
    EXPECT_EQ(start_summon_sequence(), -1);
    EXPECT_EQ(hits(), (std::vector<int>{6}));
}

// A module that plays but whose creature never brings the closing task (its show task found
// no slot, its leave event was lost): once the module's tasks are done the party comes back.
TEST_F(Summon, APlayingSummonWithoutItsClosingTaskStillEnds) {
    extra_scene.action_id = 7;
    g_module_frames = 30;
    start_summon_sequence();
    fx_harness::frames(16);
    EXPECT_TRUE(hits().empty()) << "the module strikes, not the sequence";
    EXPECT_EQ(effect_tasks.live, 1);
    fx_harness::frames(25);
    EXPECT_FALSE(fx_actors[0].script_flags & ACTOR_FADE_IN) << "the module still plays";
    fx_harness::frames(40);
    EXPECT_TRUE(fx_actors[0].script_flags & ACTOR_FADE_IN);
    EXPECT_EQ(fx_actors[EXTRA_ACTOR].action_done, 1);
    EXPECT_EQ(cursor_hidden, 0);
    EXPECT_EQ(sequence_tasks.live, 0);
}

TEST_F(Summon, ExtraModelEffects) {
    extra_scene.action_kind = 2;
    extra_scene.action_id = 12;
    // During the scene's late effect start actor 3 is left as it is, but the model it
    // will play is resolved all the same.
    extra_scene.delayed_start = 1;
    fx_actors[EXTRA_ACTOR].x = 77;
    start_extra_model_effect(0x10, 9);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"load LIMIT/CONFDAT.DAT 6"}));
    EXPECT_EQ(g_extra->resolved, 1);
    EXPECT_EQ(fx_actors[EXTRA_ACTOR].x, 77);
    EXPECT_EQ(extra_actor_mode, 1);

    // Shown through the scene's task: placed (the camera glides from there), its script
    // run; faded out it stops acting.
    g_calls.clear();
    extra_scene.place_x = 500;
    const int16_t task = add_effect_task(run_extra_model_task);
    fx_harness::frame();
    EXPECT_EQ(fx_actors[EXTRA_ACTOR].x, 500);
    EXPECT_EQ(extra_scene.extra_model_state, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"script 3 LIMIT/CONFDAT.DAT"}));
    EXPECT_EQ(g_glides, 1);
    fx_harness::frame();
    EXPECT_EQ(g_glides, 1) << "only when actor 3 is placed";
    extra_scene.extra_model_state = 0xFF;
    fx_harness::frames(17);
    EXPECT_EQ(effect_tasks.routine[task], nullptr);
    EXPECT_TRUE(fx_actors[EXTRA_ACTOR].state_flags & ACTOR_OFF_STAGE);
    g_calls.clear();
    run_extra_model_script();
    EXPECT_TRUE(g_calls.empty());

    // A pair the table does not name loads nothing.
    extra_scene.action_id = 13;
    start_extra_model_effect(0, 0);
    EXPECT_TRUE(g_calls.empty());
}

} // namespace
