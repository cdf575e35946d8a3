// Effect dispatch by action kind, with a synchronous fake of the loading thread and with
// the real one: which loader row a preload takes, which start entry runs, the refusals,
// a thread that cannot start, and the file sets the worker builds apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "battle/fx/dispatch.h"
#include "battle/fx/effect_thread.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/own/summon.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/scratch_cells.h"
#include "battle/fx/task_pool.h"
#include "battle/rules/action_queue.h"
#include "graphics/render.h"
#include "support/capture.h"
#include "thread/thread.h"

namespace {

// The battle state the hooks hand to the code under test. SetUp points fx_played at these globals,
// so a test changes the played action by assigning g_kind, g_id or g_multi before the call.
// g_acting stays 1, which is the actor number in the expected log lines.
uint8_t g_kind, g_id, g_multi, g_acting = 1, g_hidden;
// Bits 4 and 5 are set, so the mask is 48 in decimal, the number the expected "start" lines carry.
uint16_t g_mask = 0b110000;
std::vector<std::string> g_log;

// Stands in for the lookup of an actor's chosen action. The actor argument is ignored, so whoever
// is asked about gets g_kind and g_id.
void actor_action(int32_t, uint8_t *kind, uint8_t *id) {
    *kind = g_kind;
    *id = g_id;
}

// Every row of every table writes its own name into the log.
template <int Row> int32_t started(uint16_t targets, int32_t actor) {
    // A line reads "start row mask actor": row 105 with mask 48 and actor 1 gives "start 105 48
    // 1". Tests compare these strings whole, so a change of format breaks their expectations.
    g_log.push_back("start " + std::to_string(Row) + " " + std::to_string(targets) + " " +
                    std::to_string(actor));
    // The result depends on the row, so a test can tell whose return value was stored: row 286
    // returns 1286.
    return 1000 + Row;
}
// Logs under "extra" so that a start taken from the extra table can't be mistaken for the ordinary
// row with the same number. The mask and actor are left out of the line.
template <int Row> int32_t started_extra(uint16_t, int32_t) {
    g_log.push_back("extra " + std::to_string(Row));
    return 0;
}
// Atomic because a loader writes it on the worker when the real thread ops are in use, while the
// test reads it on the main thread. 0 means no loader ran, which works because row 0 of the
// preload table is emptied in SetUp.
std::atomic<int> g_loaded_row{0};
template <int Row> void loaded(void) {
    g_loaded_row = Row;
}

// Expands the sequence 0, 1, 2... into one instantiation of started per row, so the number a
// function logs equals its index in effect_start_table.
template <int... Rows> void fill(std::integer_sequence<int, Rows...>) {
    const effect_start rows[] = {started<Rows>...};
    std::copy(std::begin(rows), std::end(rows), effect_start_table);
}
// The same expansion for the loaders: the function at index n of effect_preload_table stores n in
// g_loaded_row.
template <int... Rows> void fill_loaders(std::integer_sequence<int, Rows...>) {
    const effect_loader rows[] = {loaded<Rows>...};
    std::copy(std::begin(rows), std::end(rows), effect_preload_table);
}

// Runs the entry on the caller's own thread, between the RUNNING and DONE states, so the load is
// complete by the time it returns. The result 1 reports a successful start; tests of the dispatch
// tables use this to stay free of timing.
int fake_start(thread_desc *desc) {
    thread_set_state(THREAD_STATE_RUNNING, desc);
    desc->entry();
    thread_set_state(THREAD_STATE_DONE, desc);
    return 1;
}
// Starts and never finishes until the test says so.
int hanging_start(thread_desc *desc) {
    thread_set_state(THREAD_STATE_RUNNING, desc);
    return 1;
}
// Fails late: the state has already moved to STARTING when 0 is returned, so the caller has a
// half-started record to clean up.
int failing_start(thread_desc *desc) {
    thread_set_state(THREAD_STATE_STARTING, desc);
    return 0;
}
// Fails early: there is no record at all, and the start function has nothing to be called with.
thread_desc *failing_copy(const thread_template *) {
    return nullptr;
}

// Fixture that replaces the tables, hooks and thread ops with recording fakes. Tests put an action
// in the globals, call the dispatch code and compare g_log and g_loaded_row with the rows they
// expect.
class Dispatch : public testing::Test {
  protected:
    void SetUp() override {
        reset_task_pools();
        battle_running = 1;
        // The resets come before the assignments below; the other way round they would wipe the
        // hooks just installed.
        fx_world_reset();
        fx_played_reset();
        fx_played.actor_action = actor_action;
        fx_played.target_mask = &g_mask;
        fx_played.acting_actor = &g_acting;
        fx_played.multi_target_flag = &g_multi;
        fx_played.hit_damage_hidden = &g_hidden;
        fx_played.flush_packages = [] { g_log.push_back("flush"); };
        fx_played.party_action_done = [] { g_log.push_back("party done"); };
        fx_played.load_limit_anims = [](int32_t actor, const char *file) {
            g_log.push_back("limit anims " + std::to_string(actor) + " " + file);
        };
        // Entries not filled in afterwards stay empty, which is what lets a case such as blue 6
        // expect an empty log.
        clear_effect_tables();
        fill(std::make_integer_sequence<int, EFFECT_START_ROWS>{});
        fill_loaders(std::make_integer_sequence<int, EFFECT_PRELOAD_ROWS>{});
        // With row 0 empty, a g_loaded_row of 0 can't come from a loader that ran.
        effect_preload_table[0] = nullptr;
        // Gives index i the loader row i % 300 + 1, a value from 1 to 300 and so never the empty
        // row 0. Index 107 leads to row 108, and index 335 wraps to row 36.
        for (int i = 0; i < EFFECT_PRELOAD_INDEX; i++)
            effect_preload_index[i] = int16_t(i % 300 + 1);
        // 9035 is a number outside the ordinary rows used here, so the log shows when magic 35
        // takes this separate start instead of row 105.
        start_fx_thunder4 = started<9035>;
        extra_effect_start_table[5] = started_extra<5>;
        // 24 is where the weapon throw rows begin in this table, so this is the start for throw id
        // 3.
        extra_effect_start_table[24 + 3] = started_extra<27>;
        preload_enabled = 1;
        magic_thread_ops = {thread_copy_desc, fake_start};
        // Cleared last, along with the row, so that nothing logged during setup leaks into a test.
        g_log.clear();
        g_loaded_row = 0;
        g_multi = 0;
        // Starts at 1 so that a test can see a start bring it down to 0.
        g_hidden = 1;
    }
    void TearDown() override {
        // Must come before the ops are put back: a load still under way has to finish with the ops
        // it was started with.
        wait_magic_thread();
        magic_thread_ops = magic_thread_real_ops;
    }
    // The loader row a preload ran and the log of a start of kind/id.
    std::pair<int, std::vector<std::string>> play(uint8_t kind, uint8_t id, uint8_t multi) {
        // The action must be in the globals first, since both the preload and the start ask for it
        // through the actor_action hook.
        g_kind = kind;
        g_id = id;
        g_multi = multi;
        g_loaded_row = 0;
        preload_action_effect(1);
        wait_magic_thread();
        // The preload's thread start logs a "flush" of its own; clearing here leaves just the
        // lines of the start.
        g_log.clear();
        start_action_effect(1);
        return {g_loaded_row.load(), g_log};
    }
};

// Expected loaders follow from the index formula of SetUp: magic 35 is index 72 + 35 = 107, so row
// 108. Start rows have their own offsets: magic 35 is row 70 + 35 = 105, monster magic 64 is 124 +
// 64 = 188, limit 3 is 282 + 3 = 285. The multi-target flag diverts magic 35 but leaves magic 36
// on its usual rows. The last three cases guard the window ends: without a limit, item 100 would
// reach index 100, which belongs to magic 28, and magic 60 would reach index 132, which belongs to
// blue 4.
TEST_F(Dispatch, EachKindPreloadsItsWindowAndStartsItsRow) {
    using L = std::vector<std::string>;
    struct row {
        uint8_t kind, id, multi;
        int loader;
        L log;
    } cases[] = {
        {MAGIC_TYPE, 35, 1, 6, {"start 9035 48 1"}},
        {MAGIC_TYPE, 35, 0, (72 + 35) % 300 + 1, {"start 105 48 1"}},
        {MAGIC_TYPE, 36, 1, (72 + 36) % 300 + 1, {"start 106 48 1"}},
        {MAGIC_TYPE, 25, 0, (72 + 25) % 300 + 1, {"party done", "start 95 48 1"}},
        {ITEM_TYPE, 9, 0, 9 % 300 + 1, {}}, // items start through start_item_effect
        {MONSTERMAG_TYPE, 64, 0, (172 + 64) % 300 + 1, {"start 188 48 1"}},
        {LIMIT_TYPE, 3, 0, (332 + 3) % 300 + 1, {"start 285 48 1"}},
        {FIXED_THROW_TYPE, 0, 0, 221, {}},
        {BLUE_TYPE, 5, 0, (128 + 5) % 300 + 1, {"extra 5"}},
        {BLUE_TYPE, 6, 0, (128 + 6) % 300 + 1, {}},
        {WEAPON_THROW_TYPE, 3, 0, (412 + 3) % 300 + 1, {}},
        {1, 3, 0, 0, {}},
        // Ids past their kind's window reach no other kind's rows.
        {LIMIT_TYPE, 200, 0, 0, {}},
        {ITEM_TYPE, 100, 0, 0, {}},
        {MAGIC_TYPE, 60, 0, 0, {}},
    };
    // A mismatch prints kind and id, as the position in the table would not show in the failure.
    for (const row &c : cases) {
        const auto [loader, log] = play(c.kind, c.id, c.multi);
        EXPECT_EQ(loader, c.loader) << int(c.kind) << " " << int(c.id);
        EXPECT_EQ(log, c.log) << int(c.kind) << " " << int(c.id);
    }
}

// Four starts give two lines: item 13 takes ordinary row 13 and throw 3 takes extra row 24 + 3 =
// 27, while throw 200 and the magic kind log nothing. The actor logged is 1 although 0 is passed
// in, matching g_acting.
TEST_F(Dispatch, ItemStartsReadTheItemRowsAndTheWeaponThrowRows) {
    g_kind = ITEM_TYPE;
    g_id = 13;
    start_item_effect(0);
    g_kind = WEAPON_THROW_TYPE;
    g_id = 3;
    start_item_effect(0);
    g_id = 200;
    start_item_effect(0);
    g_kind = MAGIC_TYPE;
    start_item_effect(0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"start 13 48 1", "extra 27"}));
    EXPECT_EQ(g_hidden, 0) << "every start shows the damage again";
}

TEST_F(Dispatch, TheExtraModelRowsStartTheModuleOfThePlayedKindAndId) {
    // The rows of magic 7 and 8 and item 24 lead to the extra-model start, which finds its
    // module by the action just played, whatever kind played before it.
    effect_start_table[effect_start_row(MAGIC_TYPE, 7)] = start_extra_model_effect;
    effect_start_table[effect_start_row(MAGIC_TYPE, 8)] = start_extra_model_effect;
    effect_start_table[effect_start_row(ITEM_TYPE, 24)] = start_extra_model_effect;
    // The patched table is copied here and put back at the end, so the fake starts don't reach
    // later tests. The checks in between are EXPECTs, which don't leave the function, so the
    // restoring copy is reached even when one fails.
    extra_start_row kept[EXTRA_START_ROWS];
    std::copy(std::begin(extra_start_table), std::end(extra_start_table), kept);
    // Rows are found by their kind and id rather than by position, so the test doesn't depend on
    // the order of the table.
    for (extra_start_row &r : extra_start_table) {
        if (r.kind == MAGIC_TYPE && r.id == 7) r.start = started_extra<7>;
        if (r.kind == MAGIC_TYPE && r.id == 8) r.start = started_extra<8>;
        if (r.kind == ITEM_TYPE && r.id == 24) r.start = started_extra<24>;
    }
    // Plants a different action as the one played before. A start that trusted this leftover
    // instead of the current action would look up the wrong module.
    extra_scene.action_kind = SUMMON_TYPE;
    extra_scene.action_id = 0;
    EXPECT_EQ(play(MAGIC_TYPE, 7, 0).second, (std::vector<std::string>{"extra 7"}));
    EXPECT_EQ(play(MAGIC_TYPE, 8, 0).second, (std::vector<std::string>{"extra 8"}));
    EXPECT_EQ(extra_scene.acting_actor, 1);
    EXPECT_EQ(extra_scene.target_mask, g_mask);
    g_kind = ITEM_TYPE;
    g_id = 24;
    g_log.clear();
    start_item_effect(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"extra 24"}));
    std::copy(std::begin(kept), std::end(kept), extra_start_table);
}

// The start of limit 4 is row 286, whose fake returns 1286, and that value must end up in cell 0.
// For id 45 the cell ends at 0 instead of the row's 1327. The file named in limit_model_table is
// requested before the start runs.
TEST_F(Dispatch, ALimitKeepsItsResultInCellZeroSaveForTheListedIds) {
    limit_model_table[4] = "LIMIT4.DAT";
    EXPECT_EQ(play(LIMIT_TYPE, 4, 0).second,
              (std::vector<std::string>{"limit anims 1 LIMIT4.DAT", "start 286 48 1"}));
    EXPECT_EQ(*scene_scratch_slots[0], 1286);
    play(LIMIT_TYPE, 45, 0);
    EXPECT_EQ(*scene_scratch_slots[0], 0);
    *scene_scratch_slots[0] = 5;
    // Empties the row of limit 6, so there is no result to store and the 5 put in the cell must
    // survive.
    effect_start_table[282 + 6] = nullptr;
    play(LIMIT_TYPE, 6, 0);
    EXPECT_EQ(*scene_scratch_slots[0], 5) << "an empty row leaves the cell";
    // Limit 2's side: 0 when the acting actor is the target of result record 2.
    result_records[2].target = 1;
    // Target 1 equals g_acting, which gives variant 0; the target 7 further down differs from it
    // and gives 1.
    play(LIMIT_TYPE, 2, 0);
    EXPECT_EQ(limit_variant_byte, 0);
    result_records[2].target = 7;
    play(LIMIT_TYPE, 2, 0);
    EXPECT_EQ(limit_variant_byte, 1);
}

// The fake start leaves the record RUNNING, which holds the thread busy for as long as the test
// wants. The second request must print its error and be dropped without touching the first record;
// the row ending at 40 and not 41 proves that its loader didn't run.
TEST_F(Dispatch, ASecondPreloadWhileTheFirstRunsIsRefusedAndTheFirstGoesOn) {
    magic_thread_ops.start = hanging_start;
    preload_in_magic_thread(loaded<40>);
    ASSERT_NE(magic_thread_record, nullptr);
    EXPECT_EQ(magic_thread_busy, 1);
    EXPECT_EQ(capture_debug([] { preload_in_magic_thread(loaded<41>); }),
              "ERROR: MAGIC THREAD ALREADY IN USE \n");
    EXPECT_EQ(poll_magic_thread(), THREAD_STATE_RUNNING);
    EXPECT_EQ(magic_thread_busy, 1);
    // The first load finishes as the worker would.
    magic_thread_record->entry();
    thread_set_state(THREAD_STATE_DONE, magic_thread_record);
    // The poll that finds DONE reports it once and releases the record and the busy flag; the next
    // poll returns 0, meaning free.
    EXPECT_EQ(poll_magic_thread(), THREAD_STATE_DONE);
    EXPECT_EQ(g_loaded_row, 40);
    EXPECT_EQ(magic_thread_record, nullptr);
    EXPECT_EQ(magic_thread_busy, 0);
    EXPECT_EQ(poll_magic_thread(), 0);
}

// With preloading off the loader row stays 0 and the flush moves to the start, ahead of row 70 + 1
// = 71. With it on, the flush is logged by the preload call instead, which is why the log is
// cleared before the second half.
TEST_F(Dispatch, WithoutPreloadingNothingLoadsAheadAndEveryStartFlushesFirst) {
    preload_enabled = 0;
    const auto [loader, log] = play(MAGIC_TYPE, 1, 0);
    EXPECT_EQ(loader, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"flush", "start 71 48 1"}));
    preload_enabled = 1;
    g_log.clear();
    preload_action_effect(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"flush"})) << "each thread start flushes";
}

TEST_F(Dispatch, AThreadThatCannotStartLeavesNothingBusyAndLoadsAtOnce) {
    // Covers both points of failure, no record and a record that won't start. Either way the
    // loader must still have run by the time the call returns, with the record and busy flag
    // cleared so that a later wait can't hang.
    for (auto ops : {magic_thread_backend{failing_copy, fake_start},
                     magic_thread_backend{thread_copy_desc, failing_start}}) {
        magic_thread_ops = ops;
        g_loaded_row = 0;
        EXPECT_EQ(capture_debug([] { preload_in_magic_thread(loaded<12>); }),
                  "ERROR: COULD NOT START MAGIC THREAD \n");
        EXPECT_EQ(g_loaded_row, 12);
        EXPECT_EQ(magic_thread_record, nullptr);
        EXPECT_EQ(magic_thread_busy, 0);
        EXPECT_EQ(poll_magic_thread(), 0);
        wait_magic_thread(); // returns at once
    }
}

TEST_F(Dispatch, TheRealThreadRunsTheLoaderAndTheWaitEndsIt) {
    magic_thread_ops = magic_thread_real_ops;
    // Repeated to give the handover between threads several chances to go wrong, and to show that
    // the record is released well enough for the next start.
    for (int round = 0; round < 20; round++) {
        g_loaded_row = 0;
        preload_in_magic_thread(loaded<77>);
        wait_magic_thread();
        EXPECT_EQ(g_loaded_row, 77);
        EXPECT_EQ(magic_thread_record, nullptr);
        EXPECT_EQ(magic_thread_busy, 0);
    }
    // The whole road: preload, poll each frame until free, then start.
    g_kind = MAGIC_TYPE;
    g_id = 35;
    g_multi = 1;
    preload_action_effect(1);
    // DONE is not 0, so the loop takes one more poll after the one that sees the load finish, and
    // ends with the thread free.
    while (poll_magic_thread() != 0) {
    }
    EXPECT_EQ(g_loaded_row, 6);
    start_action_effect(1);
    // Looks at the last line alone, because flushes from the earlier thread starts are still in
    // the log.
    EXPECT_EQ(g_log.back(), "start 9035 48 1");
}

// The file sets an effect loads: on the worker they wait for the main thread.
render_pool *g_pool;
render_object *g_set_a, *g_set_b;
// Reads g_pool at the time of the call, so a test may free the pool and create another without
// installing the hook again.
render_pool *test_pool(void) {
    return g_pool;
}
void load_set_a(void) {
    load_effect_module(&g_set_a, "EFFECT/A", 0, nullptr);
}
void load_both(void) {
    load_effect_module(&g_set_a, "EFFECT/A", 0, nullptr);
    load_effect_module(&g_set_b, "EFFECT/B", 0, nullptr);
}

// Adds a render pool of eight places to the dispatch fixture, so tests can count the sets that
// reach it and follow their handles.
class EffectSets : public Dispatch {
  protected:
    void SetUp() override {
        Dispatch::SetUp();
        g_pool = render_pool_create(8, nullptr);
        // Has to follow Dispatch::SetUp, whose fx_world_reset would otherwise drop the hook.
        fx_world.effect_pool = test_pool;
        g_set_a = g_set_b = nullptr;
    }
    void TearDown() override {
        // The base class waits for the loading thread first; freeing the pool before that could
        // leave a finishing load without the pool its sets go into.
        Dispatch::TearDown();
        render_pool_free(g_pool);
        g_pool = nullptr;
    }
};

// Calling the entry by hand while the record is RUNNING plays the worker's part. Pool and handles
// stay untouched until a poll sees DONE, and that poll, on the main thread, adds both sets.
// Repeating the load of a set that is present leaves the count at 2.
TEST_F(EffectSets, TheWorkerBuildsApartAndThePollAddsTheSetsToThePool) {
    magic_thread_ops.start = hanging_start;
    preload_in_magic_thread(load_both);
    magic_thread_record->entry(); // the worker's part
    EXPECT_EQ(g_pool->used, 0);
    EXPECT_EQ(g_set_a, nullptr);
    thread_set_state(THREAD_STATE_DONE, magic_thread_record);
    poll_magic_thread();
    EXPECT_EQ(g_pool->used, 2);
    ASSERT_NE(g_set_a, nullptr);
    EXPECT_EQ(g_set_a->key, 0);
    EXPECT_EQ(g_set_a->life, 1500);
    EXPECT_STREQ(g_set_a->folder, "EFFECT/A");
    EXPECT_NE(g_set_b, nullptr);
    // Loaded already: a second load does nothing, on either thread.
    load_set_a();
    preload_in_magic_thread(load_set_a);
    magic_thread_record->entry();
    thread_set_state(THREAD_STATE_DONE, magic_thread_record);
    poll_magic_thread();
    EXPECT_EQ(g_pool->used, 2);
}

// The battle's own modules load the same way, with their own keys: the aura, barrier and
// hit-mark sets stay for the battle (key 1), the gun fire's expires (key 0).
TEST_F(EffectSets, TheBattlesOwnSetsAreBuiltByTheMainThreadWithTheirKeys) {
    // These handles are globals of the effect modules, and a set that counts as loaded is not
    // loaded again, so they are cleared to make the four loads real.
    aura_set = barrier_set = gun_set = hitmark_set = nullptr;
    magic_thread_ops.start = hanging_start;
    preload_in_magic_thread([] {
        load_fx_limit();
        load_fx_s_baria();
        load_fx_mgun();
        load_fx_hitmark();
    });
    magic_thread_record->entry(); // the worker's part
    EXPECT_EQ(g_pool->used, 0) << "nothing enters the pool from the worker";
    EXPECT_EQ(aura_set, nullptr);
    thread_set_state(THREAD_STATE_DONE, magic_thread_record);
    poll_magic_thread();
    EXPECT_EQ(g_pool->used, 4);
    struct set_case {
        render_object *set;
        int32_t key;
    } cases[] = {{aura_set, 1}, {barrier_set, 1}, {gun_set, 0}, {hitmark_set, 1}};
    for (const set_case &c : cases) {
        ASSERT_NE(c.set, nullptr);
        EXPECT_EQ(c.set->key, c.key);
        EXPECT_EQ(c.set->life, 1500);
    }
    EXPECT_STREQ(aura_set->folder, "MAGIC/LIMIT");
    // Afterwards a fresh pool is created because TearDown frees g_pool once more.
    render_pool_free(g_pool); // frees the sets and clears the handles
    g_pool = render_pool_create(8, nullptr);
    EXPECT_EQ(aura_set, nullptr);
}

TEST_F(EffectSets, OnTheMainThreadTheSetGoesStraightIntoThePoolAndNeedsThe3dData) {
    load_set_a();
    EXPECT_EQ(g_pool->used, 1);
    EXPECT_NE(g_set_a, nullptr);
    render_object *before = g_set_a;
    // With no pool to give, the load must leave its handle null and must not disturb the set
    // loaded earlier.
    fx_world.effect_pool = [] { return static_cast<render_pool *>(nullptr); };
    g_set_b = nullptr;
    load_effect_module(&g_set_b, "EFFECT/B", 0, nullptr);
    EXPECT_EQ(g_set_b, nullptr);
    EXPECT_EQ(g_set_a, before);
}

// No poll is called here: the wait itself must also move the finished sets into the pool.
TEST_F(EffectSets, WithTheRealThreadTheSetsAreThereAfterTheWait) {
    magic_thread_ops = magic_thread_real_ops;
    preload_in_magic_thread(load_both);
    wait_magic_thread();
    EXPECT_EQ(g_pool->used, 2);
    EXPECT_NE(g_set_a, nullptr);
    EXPECT_NE(g_set_b, nullptr);
}

TEST_F(EffectSets, AFlushKeepsTheSetsUsedInThisFrameOrTheLast) {
    load_both();
    render_object *a = g_set_a;
    a->current = 10;
    a->last_use = 9; // used last frame
    g_set_b->current = 10;
    g_set_b->last_use = 8;
    // Here 2 is the gap at which a set counts as idle: 10 - 9 = 1 keeps the first, 10 - 8 = 2
    // removes the second.
    render_pool_remove_idle_key(0, 2, g_pool);
    EXPECT_EQ(g_set_a, a);
    EXPECT_EQ(g_set_b, nullptr) << "an idle set goes and its handle is cleared";
    EXPECT_EQ(g_pool->used, 1);
}

} // namespace

namespace {

// The mask has bit 9 set, hence 512 in the log, and the marker hook must run before the module's
// start. SetUp emptied the task pools, so the one live sequence task is the sound task.
TEST_F(Dispatch, TheBossDeathMarksThePartyStartsItsModuleAndASoundTask) {
    fx_played.party_no_marker = [] { g_log.push_back("no marker"); };
    start_fx_lastboss = started<7000>;
    start_boss_death_effect(0b1000000000);
    EXPECT_EQ(g_log, (std::vector<std::string>{"no marker", "start 7000 512 1"}));
    EXPECT_EQ(sequence_tasks.live, 1);
    for (int f = 0; f < 2; f++)
        run_sequence_tasks();
    EXPECT_EQ(sequence_tasks.live, 0) << "the sound task ends after its two frames";
}

} // namespace
