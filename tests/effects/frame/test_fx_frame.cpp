// The modules' frame: the loader over a real render pool (loaded once, expired after its
// life, loaded again), the two pause conventions, where added tasks land and when they
// first run, the safe add on a full pool, sprite tasks without a table, the begin's
// targets and facing, the particle pool, the trail ring and the guarded remainder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_particles.h"
#include "effects/magic/magic.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "support/capture.h"

namespace {

uint8_t g_paused;
std::vector<std::string> g_log;

class Frame : public testing::Test {
  protected:
    void SetUp() override {
        fx_world_reset();
        reset_task_pools();
        battle_running = 1;
        g_paused = 0;
        fx_world.pause_shown = &g_paused;
        g_log.clear();
    }
    void TearDown() override {
        reset_task_pools();
        fx_world_reset();
    }
    // One battle frame of the pools: sequence first, then effect.
    static void frame() {
        run_sequence_tasks();
        run_effect_tasks();
    }
};

render_pool *g_pool;

TEST_F(Frame, TheLoaderLoadsOnceExpiresAfterItsLifeAndLoadsAgain) {
    g_pool = render_pool_create(8, nullptr);
    fx_world.effect_pool = [] { return g_pool; };
    fx_world.fx_path = [](const char *folder) { return folder; };
    fire_set = nullptr;
    capture_debug([] { load_fx_fire(); });
    ASSERT_NE(fire_set, nullptr);
    EXPECT_EQ(fire_set->life, 1500);
    EXPECT_EQ(fire_set->key, 0);
    EXPECT_EQ(fire_set->row_count, 2);
    render_object *first = fire_set;
    load_fx_fire();
    EXPECT_EQ(fire_set, first);
    EXPECT_EQ(g_pool->used, 1) << "the second run loads nothing";
    // Used at pool frame 0; expired at the first update that finds more than 1505 frames.
    render_object_get_model(0, fire_set);
    for (int f = 0; f < 1506 && fire_set; f++)
        render_pool_update(1, 0, g_pool);
    ASSERT_NE(fire_set, nullptr) << "kept while within its life and the draw frames";
    render_pool_update(1, 0, g_pool);
    EXPECT_EQ(fire_set, nullptr);
    EXPECT_EQ(g_pool->used, 0);
    capture_debug([] { load_fx_fire(); });
    EXPECT_NE(fire_set, nullptr) << "loaded anew";
    render_pool_free(g_pool);
    EXPECT_EQ(fire_set, nullptr);

    // No 3-D data: nothing; a folder the registry does not list: a line.
    fx_world.effect_pool = [] { return static_cast<render_pool *>(nullptr); };
    load_fx_fire();
    EXPECT_EQ(fire_set, nullptr);
    render_object *none = nullptr;
    const std::string said = capture_debug([&] { fx_load_module(&none, "MAGIC/NOSUCH"); });
    EXPECT_NE(said.find("MAGIC/NOSUCH"), std::string::npos);
    EXPECT_EQ(none, nullptr);
}

// A timeline that logs its acts; a draw task that logs its draws; both last 4 frames.
void timeline(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    g_log.push_back("act " + std::to_string(s.word1));
    if (++s.word1 >= 4) fx_end(s);
}
void drawer(int32_t) {
    task_slot &s = fx_running_slot();
    g_log.push_back("draw " + std::to_string(s.word1));
    fx_draw_advance(s, 4);
}

TEST_F(Frame, TimelinesTestThePauseFirstAndDrawersDrawThenTestIt) {
    fx_add_task(timeline);
    fx_add_task(drawer);
    frame();
    // The pause byte as a task sees it when the pool runs anyway.
    g_paused = 1;
    frame();
    frame();
    g_paused = 0;
    for (int f = 0; f < 4; f++)
        frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"act 0", "draw 0", "draw 1", "draw 1", "act 1",
                                               "draw 1", "act 2", "draw 2", "act 3", "draw 3"}));
    EXPECT_EQ(effect_tasks.live, 0);
}

void child(int32_t slot) {
    g_log.push_back("child " + std::to_string(slot));
    end_effect_task(slot);
}
void seq_child(int32_t slot) {
    g_log.push_back("seq child " + std::to_string(slot));
    end_sequence_task(slot);
}
void effect_parent(int32_t slot) {
    g_log.push_back("parent " + std::to_string(slot));
    fx_add_task(child);
    fx_add_task(seq_child, FX_SEQUENCE_POOL);
    end_effect_task(slot);
}
void seq_parent(int32_t slot) {
    g_log.push_back("seq parent " + std::to_string(slot));
    fx_add_task(child);
    end_sequence_task(slot);
}

TEST_F(Frame, AddedTasksLandAfterTheRunningSlotAndRunByPoolOrder) {
    // Within the effect pool: slots 0-2 taken, the parent at 3; its child takes 4 and runs
    // in the same pass. The sequence task it adds first runs in the next frame.
    for (int i = 0; i < 3; i++)
        fx_add_task([](int32_t) {});
    fx_add_task(effect_parent);
    // An effect task added by a sequence task runs in the same frame.
    fx_add_task(seq_parent, FX_SEQUENCE_POOL);
    frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"seq parent 0", "parent 3", "child 4", "child 5"}));
    g_log.clear();
    frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"seq child 0"}));
    // The new task's parent is the slot that added it, its counter and own bytes cleared.
    effect_tasks.running = 7;
    effect_tasks.slot[9].word1 = 33;
    effect_tasks.slot[9].bytes[5] = 9;
    for (int i = 3; i < 9; i++)
        effect_tasks.routine[i] = child;
    task_slot *s = fx_add_task(child);
    ASSERT_EQ(s, &effect_tasks.slot[9]);
    EXPECT_EQ(s->word0, 7);
    EXPECT_EQ(s->word1, 0);
    EXPECT_EQ(s->bytes[5], 0);
    effect_tasks.running = 0;
}

TEST_F(Frame, TheSafeAddOnAFullPoolGivesNullAndChangesNothing) {
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++)
        ASSERT_NE(fx_add_task(child), nullptr);
    struct own {
        int16_t a, b;
    };
    own *o = nullptr;
    const std::string said = capture_debug([&] { o = fx_add<own>(child); });
    EXPECT_EQ(o, nullptr);
    EXPECT_NE(said.find("EFFECT POOL FULL"), std::string::npos);
    EXPECT_EQ(effect_tasks.live, EFFECT_TASK_SLOTS);
    // A module started on a full pool starts nothing and writes no record.
    const task_slot before = effect_tasks.slot[EFFECT_TASK_SLOTS - 1];
    capture_debug([] { start_fx_fire(0x10, 0); });
    EXPECT_EQ(memcmp(&before, &effect_tasks.slot[EFFECT_TASK_SLOTS - 1], sizeof before), 0);
    for (int i = 0; i < SEQUENCE_TASK_SLOTS; i++)
        add_sequence_task(child);
    EXPECT_EQ(fx_add_task(child, FX_SEQUENCE_POOL), nullptr);
}

TEST_F(Frame, ASpriteTaskWithoutItsTableEndsAtOnce) {
    task_slot *s = fx_add_task(child);
    EXPECT_EQ(fx_sprite_advance(*s, nullptr), 0);
    EXPECT_EQ(s->word0, -1);
    EXPECT_EQ(fx_sprite_frames(nullptr), 0);
}

TEST_F(Frame, TheBeginsTargetsCentreAndFacing) {
    static psx_svector places[10];
    places[0] = {0, 0, -1500, 0};
    places[4] = {-800, 0, 1000, 0};
    places[6] = {400, 0, 2000, 0};
    fx_world.actor_place = [](int32_t a, psx_svector *p, psx_svector *angles) {
        *p = places[a];
        *angles = {};
    };
    fx_begin_state b;
    ASSERT_EQ(fx_begin_targets(0x50, 0, &b), 1);
    EXPECT_EQ(b.first, 4);
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.centre.x, -200);
    EXPECT_EQ(b.centre.z, 1500);
    EXPECT_EQ(b.angles.y, 0) << "the targets lie beyond the caster";
    EXPECT_EQ(int32_t(b.matrix.t[2]), 1500);
    EXPECT_EQ(b.matrix.m[0][0], 4096);
    // Cast from the enemies' side onto the party: a half turn.
    ASSERT_EQ(fx_begin_targets(0x01, 6, &b), 1);
    EXPECT_EQ(b.angles.y, 2048);
    EXPECT_EQ(b.matrix.m[0][0], -4096);
    // No actor 0-9 in the mask: nothing but the mask, first target 10.
    EXPECT_EQ(fx_begin_targets(0xFC00, 0, &b), 0);
    EXPECT_EQ(b.first, FX_NO_TARGET);
    EXPECT_EQ(b.count, 0);
    // The summons' origin is moved by their distance away from the caster's side.
    psx_svector angles;
    psx_matrix m;
    fx_summon_origin(&places[4], 0, 5000, 0, &angles, &m);
    EXPECT_EQ(int32_t(m.t[2]), 1000 - 5000);
    fx_summon_origin(&places[0], 6, 5000, 1, &angles, &m);
    EXPECT_EQ(angles.y, 2048);
    EXPECT_EQ(int32_t(m.t[2]), -1500 + 5000);
}

TEST_F(Frame, TheRemainderOfDataNeverDividesByZero) {
    struct mod_case {
        int32_t value, n, want;
    } cases[] = {{17, 5, 2}, {17, 0, 0}, {17, 1, 0}, {17, -5, 2}, {0, 0, 0}};
    for (const mod_case &c : cases)
        EXPECT_EQ(fx_safe_mod(c.value, c.n), c.want) << c.value << " % " << c.n;
    // The number is drawn whatever n is, so that a run repeats the same sequence.
    host_srand(1);
    const int first = host_rand(), second = host_rand();
    host_srand(1);
    EXPECT_EQ(fx_rand_mod(0), 0);
    EXPECT_EQ(fx_rand_mod(1000), second % 1000);
    (void)first;
}

// ---- particles and rings

std::vector<std::string> g_particles;
fx_particle_fn g_callbacks[3];
fx_particle g_states[3];
fx_particle_pool g_pool3 = {g_callbacks, g_states, 3};

void spark(fx_particle *p) {
    g_particles.push_back("spark " + std::to_string(p - g_states) + " " + std::to_string(p->frame));
    if (fx_paused()) return;
    if (++p->frame >= p->scale) p->end = -1;
}

TEST_F(Frame, TheParticlePoolFillsInSlotOrderRunsThroughThePauseAndEnds) {
    clear_particle_pool(&g_pool3);
    g_particles.clear();
    ASSERT_GE(start_particle_runner(&g_pool3), 0);
    fx_particle *a = add_particle(spark, &g_pool3);
    fx_particle *b = add_particle(spark, &g_pool3);
    fx_particle *c = add_particle(spark, &g_pool3);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b - a, 1);
    EXPECT_EQ(add_particle(spark, &g_pool3), nullptr) << "full: no particle";
    a->scale = 1;
    b->scale = 3;
    c->scale = 2;
    frame();
    EXPECT_EQ(live_particles(&g_pool3), 2);
    // A freed slot is the first taken again.
    fx_particle *d = add_particle(spark, &g_pool3);
    EXPECT_EQ(d, a);
    d->scale = 1;
    g_paused = 1;
    frame(); // the runner runs while paused; the particles draw and hold
    g_paused = 0;
    frame();
    frame();
    EXPECT_EQ(g_particles, (std::vector<std::string>{
                               "spark 0 0", "spark 1 0", "spark 2 0", "spark 0 0", "spark 1 1",
                               "spark 2 1", "spark 0 0", "spark 1 1", "spark 2 1", "spark 1 2"}));
    EXPECT_EQ(live_particles(&g_pool3), 0);
    EXPECT_EQ(effect_tasks.live, 0) << "no particle left and no other task: the runner ended";
}

TEST_F(Frame, TheRunnerWaitsForTheModulesOtherTasks) {
    clear_particle_pool(&g_pool3);
    start_particle_runner(&g_pool3);
    fx_add_task(timeline); // four frames
    frame();
    EXPECT_EQ(effect_tasks.live, 2) << "another task still runs";
    for (int f = 0; f < 4; f++)
        frame();
    EXPECT_EQ(effect_tasks.live, 0);
}

TEST(TrailRing, ItWrapsAndReadsBackNewestFirst) {
    fx_trail_ring<int16_t, 3> ring;
    ring.clear();
    for (int16_t v : {1, 2, 3, 4})
        ring.push(v);
    EXPECT_EQ(ring.write, 1);
    EXPECT_EQ(ring.back(0), 4);
    EXPECT_EQ(ring.back(1), 3);
    EXPECT_EQ(ring.back(2), 2) << "the 1 was overwritten";
    EXPECT_EQ(ring.back(3), 4) << "ages wrap";
    ring.write = 7; // a stray position is taken back to the start
    ring.push(9);
    EXPECT_EQ(ring.record[0], 9);
}

} // namespace
