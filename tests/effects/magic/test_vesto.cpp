// blue/vesto over the frame-log harness: eight missiles a target in shuffled volleys one a
// frame, the launch waiting for a busy record, the impact sound of each target's first and
// fourth missile, every target struck fifteen frames after the last launch; the missile
// machinery's trail ring and its arrival on passing the aim.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "effects/magic/missiles.h"
#include "effects/magic/vesto.h"
#include "host/host_rand.h"

namespace {

struct sound_at {
    int frame, id;
};
std::vector<sound_at> g_sounds;
int g_frame;

// What a run shows: the launches (frame, target actor) in order, the hits (frame, actor),
// the sounds and the frame the last task ended.
struct vesto_run {
    std::vector<std::pair<int, int>> launches, hits;
    std::vector<int> packets; // per frame
    int end = -1;
};

class Vesto : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        clear_effect_events();
        host_srand(1);
        g_sounds.clear();
        g_frame = 0;
        frames_run = 0;
        was.assign(VESTO_MISSILES, MISSILE_FREE);
        effect_sound_out = [](int32_t, int32_t id, int32_t, int32_t, int32_t) {
            g_sounds.push_back({g_frame, id});
        };
        // The caster on the party side, the targets spread across the far side.
        for (int a = 0; a < 10; a++) {
            fx_harness::fake_actor &f = fx_harness::actor(a);
            f.position = {int16_t(-3600 + 800 * a), 0, int16_t(a == 0 ? -3000 : 3000), 0};
            f.joint_positions[0] = {f.position.x, -600, f.position.z, 0};
            f.size = 300;
        }
        vesto_handle = nullptr;
    }
    void TearDown() override {
        effect_sound_out = nullptr;
        fx_harness::end();
    }
    int actor_at(const psx_svector &p) {
        for (int a = 0; a < 10; a++)
            if (fx_harness::actor(a).joint_positions[0].x == p.x) return a;
        return -1;
    }
    int frames_run = 0;
    std::vector<int> was;
    vesto_run run(int n) {
        vesto_run r;
        for (int i = 0; i < n; i++) {
            const int f = frames_run++;
            g_frame = f;
            fx_harness::frame();
            for (int i = 0; i < VESTO_MISSILES; i++) {
                const missile &m = vesto_missiles[i];
                if (was[size_t(i)] == MISSILE_FREE && m.state != MISSILE_FREE)
                    r.launches.push_back({f, actor_at(m.target)});
                was[size_t(i)] = m.state;
            }
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e))
                if (code == FX_EVENT_HIT) r.hits.push_back({f, e->word[0]});
            int packets = 0;
            for (const std::string &l : fx_harness::frame_lines(f + 1))
                packets += l.rfind("packet 3a", 0) == 0;
            r.packets.push_back(packets);
            if (r.end < 0 && effect_tasks.live == 0) r.end = f;
        }
        return r;
    }
};

std::vector<int> bits_of(int mask) {
    std::vector<int> out;
    for (int a = 0; a < 10; a++)
        if (mask & (1 << a)) out.push_back(a);
    return out;
}

TEST_F(Vesto, EveryTargetTakesEightMissilesInShuffledVolleysAndIsHitAfterTheLast) {
    // One target, three, six (48 missiles through 28 records) and nine: more than the
    // six a shorter target list would hold.
    for (int mask : {0x10, 0x70, 0x3F0, 0x3FE}) {
        SCOPED_TRACE(mask);
        TearDown();
        SetUp();
        EXPECT_EQ(start_fx_vesto(uint16_t(mask), 0), 0);
        const std::vector<int> targets = bits_of(mask);
        const vesto_run r = run(200);
        ASSERT_EQ(r.launches.size(), targets.size() * 8);
        for (size_t v = 0; v < 8; v++) {
            std::vector<int> volley;
            for (size_t i = 0; i < targets.size(); i++)
                volley.push_back(r.launches[v * targets.size() + i].second);
            std::sort(volley.begin(), volley.end());
            EXPECT_EQ(volley, targets) << "volley " << v << " visits every target once";
        }
        for (size_t i = 1; i < r.launches.size(); i++)
            EXPECT_GT(r.launches[i].first, r.launches[i - 1].first) << "one launch a frame";
        const int last = r.launches.back().first;
        std::vector<std::pair<int, int>> hits;
        for (int a : targets)
            hits.push_back({last + 15, a});
        EXPECT_EQ(r.hits, hits);
        // The opening sound, then the impact sound of each target's first and fourth.
        ASSERT_FALSE(g_sounds.empty());
        EXPECT_EQ(g_sounds[0].id, 130);
        EXPECT_EQ(g_sounds.size(), 1 + 2 * targets.size());
        EXPECT_GE(r.end, 0) << "every task ends";
    }
}

TEST_F(Vesto, ALaunchWaitsWhileItsRecordStillFlies) {
    start_fx_vesto(0x3F0, 0);
    const vesto_run r = run(200);
    ASSERT_EQ(r.launches.size(), 48u);
    // Records are used in turn: launch 28 reuses the first launch's record, which can
    // only be free once that missile has risen, homed and let its trail shrink.
    bool waited = false;
    for (size_t i = 1; i < r.launches.size(); i++)
        waited |= r.launches[i].first > r.launches[i - 1].first + 1;
    EXPECT_TRUE(waited) << "some launch waited for its record";
    EXPECT_GE(r.launches[28].first - r.launches[0].first, 12 + 1 + 5);
}

TEST_F(Vesto, TheShuffleFollowsTheGenerator) {
    auto orders = [&](unsigned seed) {
        TearDown();
        SetUp();
        host_srand(seed);
        start_fx_vesto(0x1F0, 0);
        std::vector<int> order;
        for (const auto &l : run(120).launches)
            order.push_back(l.second);
        return order;
    };
    const std::vector<int> a = orders(7), b = orders(7), c = orders(8);
    EXPECT_EQ(a, b) << "the same seed, the same volleys";
    EXPECT_NE(a, c);
    std::set<std::vector<int>> volleys;
    for (size_t v = 0; v < 8; v++)
        volleys.insert(std::vector<int>(a.begin() + long(v * 5), a.begin() + long(v * 5 + 5)));
    EXPECT_GT(volleys.size(), 1u) << "a fresh order each volley";
}

TEST_F(Vesto, TheFirstAndFourthMissileAtATargetSoundOnArrival) {
    start_fx_vesto(0x10, 0);
    // Arrival frames by launch: the frame its record starts shrinking (the impact).
    std::map<int, int> impact; // launch index -> frame
    std::vector<int> record_launch(VESTO_MISSILES, -1);
    int launches = 0;
    std::vector<int> was(VESTO_MISSILES, MISSILE_FREE);
    for (int f = 0; f < 80; f++) {
        g_frame = f;
        fx_harness::frame();
        for (int i = 0; i < VESTO_MISSILES; i++) {
            const int s = vesto_missiles[i].state;
            if (was[size_t(i)] == MISSILE_FREE && s != MISSILE_FREE)
                record_launch[size_t(i)] = launches++;
            if (was[size_t(i)] < MISSILE_SHRINKING && s >= MISSILE_SHRINKING)
                impact[record_launch[size_t(i)]] = f;
            was[size_t(i)] = s;
        }
    }
    ASSERT_EQ(impact.size(), 8u);
    std::vector<int> sounds;
    for (const sound_at &s : g_sounds)
        if (s.id == 250) sounds.push_back(s.frame);
    EXPECT_EQ(sounds, (std::vector<int>{impact[0], impact[3]}));
}

TEST_F(Vesto, WhilePausedTrailsStayAndNothingLaunchesOrCounts) {
    start_fx_vesto(0x30, 0);
    vesto_run before = run(6);
    const std::vector<std::pair<int, int>> launched = before.launches;
    fx_harness::set_paused(1);
    battle_running = 1; // the tasks' own pause test, with the pool still running them
    const vesto_run held = run(10);
    fx_harness::set_paused(0);
    EXPECT_TRUE(held.launches.empty());
    EXPECT_TRUE(held.hits.empty());
    for (int p : held.packets)
        EXPECT_EQ(p, held.packets[0]) << "the same trails every paused frame";
    EXPECT_GT(held.packets[0], 0);
    const vesto_run rest = run(200);
    EXPECT_EQ(launched.size() + rest.launches.size(), 16u);
    ASSERT_EQ(rest.hits.size(), 2u);
    EXPECT_EQ(rest.hits[0].first, rest.launches.back().first + 15);
}

TEST(Missiles, TheTrailRingKeepsItsNewestPoints) {
    missile m;
    missile_point trail[6];
    missile_clear(&m, trail, 6);
    for (int16_t i = 1; i <= 8; i++) {
        const psx_svector p = {i, 0, 0, 0};
        missile_push(&m, &p);
    }
    EXPECT_EQ(missile_trail_count(&m), 4) << "five points: the tail and four after it";
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(missile_trail_point(&m, k).x, 4 + k);
    // Shrinking drops the oldest a frame until none is left.
    m.state = MISSILE_SHRINKING;
    int frames = 0;
    while (m.state != MISSILE_DONE && frames < 10) {
        missile_step(&m, &VESTO_KIND, 0, 0);
        frames++;
    }
    EXPECT_EQ(frames, 5);
}

TEST(Missiles, AMissilePastItsAimArrivesWhereItWasDrawn) {
    missile m;
    missile_point trail[6];
    missile_clear(&m, trail, 6);
    m.state = MISSILE_HOMING;
    m.position = {0, 0, 1000, 0};
    m.aim = {0, 0, 0, 0}; // behind it: flying on takes it farther
    m.homing = {0, 0, 4096};
    m.side = {4096, 0, 0};
    m.swing = 4096;
    m.phase = 1024; // a quarter turn: the drawn point a full swing to the side
    m.speed = 100;
    m.last_distance = 1000 * 1000;
    m.threshold = 10;
    missile_step(&m, &VESTO_KIND, 20, 0);
    EXPECT_EQ(m.state, MISSILE_ARRIVED);
    EXPECT_EQ(m.target.z, 1100);
    EXPECT_EQ(m.target.x, 4096) << "at the drawn point, not the flight line";
}

} // namespace
