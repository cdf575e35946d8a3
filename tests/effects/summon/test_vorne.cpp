// SUMMON/VORNE over the frame-log harness: the strike, sounds, creature events and end for
// one and three targets and either facing; the stage colour sequence; the bolt tree and its
// triangles and the dome's phases; the fireballs' hops onto the blast point; a pause; the bomb
// shells' turn kept between plays; the ground picture's layer and its half-size coordinates; the
// enemies' ride on the wave, one beyond the outermost ring; a full pool; a spark without its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "effects/summon/vorne.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

std::vector<fx_floor_capture> g_claims;
std::vector<int> g_claim_frames;
std::vector<frame_actor> g_freed;
bool g_layer_free;

int32_t fake_capture(const fx_floor_capture *r) {
    if (!g_layer_free) return -1;
    g_layer_free = false;
    g_claims.push_back(*r);
    g_claim_frames.push_back(effect_log::g_frame);
    return 2;
}
void fake_free(int32_t i) {
    g_freed.push_back({effect_log::g_frame, i});
    g_layer_free = true;
}

void dummy_task(int32_t) {}

// The camera far back and above, so that the bolts, the dome and the blast point are in
// front of it.
const psx_matrix FAR_CAMERA = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 4000, 26000}};

class Vorne : public summon_log::fixture {
  protected:
    std::vector<psx_svector> enemy[10];
    std::vector<uint32_t> flags4;
    std::vector<int> hide;
    void SetUp() override {
        fixture::SetUp();
        vorne.set = nullptr;
        vorne.layer = -1;
        fx_world.capture_floor = fake_capture;
        fx_world.free_layer = fake_free;
        g_claims.clear(), g_claim_frames.clear(), g_freed.clear();
        g_layer_free = true;
        for (auto &v : enemy)
            v.clear();
        flags4.clear(), hide.clear();
    }
    void TearDown() override {
        vorne.set = nullptr;
        fixture::TearDown();
    }
    void after_frame(const run_log &) override {
        for (int a = 4; a < 10; a++)
            enemy[a].push_back({fx_actors[a].x, fx_actors[a].y, fx_actors[a].z, 0});
        flags4.push_back(fx_actors[4].state_flags);
        hide.push_back(stage_hide_flags);
    }
    // Model rows, sprite rows of four frames (the spark's of six, or none) and texture
    // rows as the file list has them; the sparks' common texture.
    void give_data(bool spark_table = true) {
        static fx_harness::fake_model model;
        for (int row = 0; row < 31; row++) {
            if (row < 7)
                set.model(&model.model);
            else if (row <= VORNE_ROW_SPARK)
                set.sprite(fx_harness::batch(100 + row), row < VORNE_ROW_SPARK
                                                             ? effect_log::sprite_table(4)
                                                         : spark_table ? effect_log::sprite_table(6)
                                                                       : nullptr);
            else
                set.sprite(fx_harness::batch(100 + row), nullptr);
        }
        vorne.set = set.done();
        fx_harness::set_common_texture(3, fx_harness::batch(99));
    }
    int nodes_with_parent() const {
        int n = 0;
        for (int i = 0; i < vorne.node_count; i++)
            n += fx_vorne_node_parent(i) >= 0;
        return n;
    }
};

// The first sound of each call.
const std::vector<frame_actor> SOUNDS = {{10, 623}, {90, 626}, {180, 629}, {268, 632}};

TEST_F(Vorne, TheTargetsAreStruckAt305) {
    struct {
        uint16_t mask;
        int caster_z;
        std::vector<frame_actor> hits;
        int blast_z, facing; // the creature's point and facing word
    } cases[] = {
        {0x10, 0, {{305, 4}}, -2000, 2048},
        {0x70, 0, {{305, 4}, {305, 5}, {305, 6}}, -2000, 2048},
        // Targets nearer than the caster turn the effect: the blast point lies toward him.
        {0x70, 9000, {{305, 4}, {305, 5}, {305, 6}}, 8000, 4096},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        EXPECT_EQ(start_fx_vorne(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0x08);
        run_log r;
        play(340, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, SOUNDS);
        EXPECT_EQ(creature, (std::vector<creature_event>{
                                {229, FX_EVENT_EXTRA_ENTER, 0, 0, c.blast_z, c.facing},
                                {333, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        EXPECT_EQ(fx_actors[3].scale, 3328);
        EXPECT_EQ(hide[334], 0x08);
        EXPECT_EQ(hide[335], 0);
        EXPECT_EQ(r.end, 335);
        EXPECT_EQ(effect_tasks.live, 0);
    }
}

// Yellow at once, then ice blue, fire red and black, each over five frames; the stage dims
// over frames 0-4 and comes back over 230-239.
TEST_F(Vorne, TheStageColourTurnsYellowBlueRedAndBlack) {
    start_fx_vorne(0x10, 0);
    run_log r;
    play(340, &r);
    using rgb = std::array<int, 3>;
    EXPECT_EQ(r.colour[0], (rgb{64, 64, 0}));
    EXPECT_EQ(r.colour[64], (rgb{64, 64, 0}));
    EXPECT_NE(r.colour[67], r.colour[64]);
    EXPECT_NE(r.colour[67], (rgb{0, 48, 128}));
    EXPECT_EQ(r.colour[70], (rgb{0, 48, 128}));
    EXPECT_EQ(r.colour[125], (rgb{128, 0, 0}));
    EXPECT_EQ(r.colour[170], (rgb{0, 0, 0}));
    EXPECT_EQ(r.stage[10], 2560);
    EXPECT_EQ(r.stage[229], 2560);
    EXPECT_GT(r.stage[234], 0);
    EXPECT_LT(r.stage[234], 2560);
    EXPECT_EQ(r.stage[245], 0);
}

// Ten bolts of fifteen nodes; node 0, the first bolt's root, is its child's parent like
// every other root, so 140 nodes have a parent and their two triangles fill all 280
// table entries; one spark node a bolt.
TEST_F(Vorne, TheBoltsGrowATreeOf150NodesThatBecomesTheDome) {
    for (vorne_table_entry &e : vorne.start)
        e = {0x7777, 0x7777, 0x7777, 0};
    fx_harness::camera() = FAR_CAMERA;
    start_fx_vorne(0x10, 0);
    run_log r;
    play(16, &r);
    EXPECT_EQ(vorne.node_count, VORNE_NODES);
    EXPECT_EQ(vorne.bolt_count, VORNE_BOLTS);
    EXPECT_EQ(nodes_with_parent(), 140);
    EXPECT_EQ(fx_vorne_node_parent(0), -1);
    EXPECT_EQ(fx_vorne_node_parent(1), 0);
    int sparks = 0;
    for (int i = 0; i < vorne.node_count; i++)
        sparks += vorne.nodes[i].spark != 0;
    EXPECT_EQ(sparks, VORNE_BOLTS);
    // Every node of a bolt lies 1000 below its parent until a branch bends it away.
    EXPECT_EQ(vorne.nodes[1].y, vorne.nodes[0].y + 1000);
    play(36, &r);
    for (int k = 0; k < VORNE_TRIANGLES; k++) {
        SCOPED_TRACE(k);
        EXPECT_NE(vorne.start[k].x, 0x7777);
        if (k & 1) {
            EXPECT_EQ(vorne.start[k].z, vorne.start[k - 1].z);
        }
    }
    // The first bolt's first segment is drawn with the rest.
    int most = 0;
    for (int f = 6; f < 50; f++)
        most = std::max(most, count(r, f, "packet 2e"));
    EXPECT_EQ(most, 140);
}

// Each ball hops three times, the last hop straight onto the blast point; ten balls leave
// 360 trail puffs in the ring of 160.
TEST_F(Vorne, TheFireballsHopOntoTheBlastPoint) {
    start_fx_vorne(0x10, 0);
    run_log r;
    play(212, &r);
    EXPECT_EQ(vorne.trail_next, 360 % VORNE_TRAIL);
    for (int back = 1; back <= 3; back++) {
        const vorne_trail_entry &e =
            vorne.trail[(vorne.trail_next - back + VORNE_TRAIL) % VORNE_TRAIL];
        EXPECT_LE(std::abs(e.x), 60);
        EXPECT_LE(std::abs(e.z - VORNE_BLAST_Z), 60);
    }
}

// A pause freezes the balls and the trail but keeps them drawn; the play then goes on to
// the same end, later by the paused frames.
TEST_F(Vorne, APauseFreezesTheFireballsAndTheirTrail) {
    give_data();
    fx_harness::camera() = FAR_CAMERA;
    start_fx_vorne(0x10, 0);
    run_log r;
    play(180, &r);
    vorne_trail_entry kept[VORNE_TRAIL];
    std::memcpy(kept, vorne.trail, sizeof kept);
    const int live = effect_tasks.live, next = vorne.trail_next;
    fx_harness::set_paused(1);
    battle_running = 1;
    play(5, &r);
    EXPECT_EQ(effect_tasks.live, live);
    EXPECT_EQ(vorne.trail_next, next);
    EXPECT_EQ(std::memcmp(kept, vorne.trail, sizeof kept), 0);
    EXPECT_FALSE(r.lines[183].empty());
    EXPECT_EQ(r.lines[184], r.lines[182]) << "every paused frame shows the same picture";
    fx_harness::set_paused(0);
    play(170, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{310, 4}}));
    EXPECT_EQ(r.end, 340);
}

// The shells turn 64 a frame for 30 frames and nothing resets them: a second play goes on
// from the first's turn.
TEST_F(Vorne, TheBombShellsKeepTheirTurnBetweenPlays) {
    // Square, as at program start: the turns of earlier cases' plays drift from square.
    for (psx_matrix &m : vorne.bombs)
        m = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, VORNE_BLAST_Z}};
    const psx_matrix before = vorne.bombs[0];
    start_fx_vorne(0x10, 0);
    run_log r;
    play(340, &r);
    const psx_matrix once = vorne.bombs[0];
    EXPECT_NE(std::memcmp(&once, &before, sizeof once), 0);
    restart();
    start_fx_vorne(0x10, 0);
    play(340, &r);
    // A turn of 1920 more about y from where the first play left it.
    const double a = std::atan2(double(once.m[0][2]), double(once.m[0][0])) +
                     2.0 * 3.14159265358979 * 1920.0 / 4096.0;
    EXPECT_NEAR(vorne.bombs[0].m[0][0], 4096.0 * std::cos(a), 60.0);
    EXPECT_EQ(int32_t(vorne.bombs[0].t[2]), VORNE_BLAST_Z);
    EXPECT_EQ(vorne.bombs[2].m[0][0], 4096);
}

// The floor picture is claimed at 260 (half size below 640x480) and given back at 335; the
// disc's texture coordinates are halved with it.
TEST_F(Vorne, TheGroundPictureIsClaimedAndGivenBack) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        restart();
        fx_harness::begin(scale);
        fx_world.capture_floor = fake_capture;
        fx_world.free_layer = fake_free;
        fx_harness::camera() = FAR_CAMERA;
        start_fx_vorne(0x10, 0);
        run_log r;
        play(340, &r);
        ASSERT_EQ(g_claims.size(), 1u);
        EXPECT_EQ(g_claim_frames[0], 260);
        EXPECT_EQ(g_claims[0].width, 128 * scale);
        EXPECT_EQ(g_claims[0].height, 128 * scale);
        EXPECT_EQ(g_claims[0].grab[1], 12);
        EXPECT_EQ(g_claims[0].mode, 4);
        EXPECT_EQ(g_freed, (std::vector<frame_actor>{{335, 2}}));
        EXPECT_EQ(vorne.layer, -1);
        int most_u = 0, packets = 0;
        for (const std::string &l : r.lines[300]) {
            if (l.rfind("packet 2c", 0) != 0) continue;
            packets++;
            for (size_t at = l.find(" uv "); at != std::string::npos; at = l.find(" uv ", at + 1))
                most_u = std::max(most_u, std::stoi(l.substr(at + 4)));
        }
        EXPECT_GT(packets, 100);
        EXPECT_EQ(most_u < 128, scale == 1) << most_u;
    }
}

// Every enemy slot rides the wave, targeted or not, its shadow left out while lifted, and
// is set back at 335; one 13000 from the blast point, past the outermost ring, rides that
// ring's height. No layer free: the wave still moves and lifts.
TEST_F(Vorne, EveryEnemyRidesTheWave) {
    for (bool layer : {true, false}) {
        SCOPED_TRACE(layer);
        restart();
        g_layer_free = layer;
        fx_actors[7].x = 0, fx_actors[7].z = int16_t(-2000 + 13000);
        start_fx_vorne(0x10, 0);
        run_log r;
        play(340, &r);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{305, 4}}));
        for (int a : {4, 5, 6, 7}) {
            SCOPED_TRACE(a);
            int lowest = 0, first = -1;
            for (int f = 260; f < 335; f++) {
                lowest = std::min<int>(lowest, enemy[a][size_t(f)].y);
                if (first < 0 && enemy[a][size_t(f)].y != 0) first = f;
            }
            EXPECT_LT(lowest, -20);
            EXPECT_GE(first, 273);
            EXPECT_EQ(enemy[a][335].y, 0);
        }
        EXPECT_EQ(flags4[300] & 0x10, 0x10u);
        EXPECT_EQ(flags4[335] & 0x10, 0u);
    }
}

TEST_F(Vorne, TheWaveHeightStopsAtTheOutermostRing) {
    for (int i = 0; i <= VORNE_WAVE_RINGS; i++)
        for (psx_svector &v : vorne.grid[i])
            v.y = int16_t(-10 * i);
    struct {
        int distance, height;
    } cases[] = {{0, 0}, {384, -10}, {576, -15}, {12000, -313}, {12288, -320}, {20000, -320}};
    for (const auto &c : cases)
        EXPECT_EQ(fx_vorne_wave_height(c.distance), c.height) << c.distance;
}

// A full pool makes no flicker, streak, ball or ray and writes nothing; the play goes on.
TEST_F(Vorne, AFullPoolSkipsTheSpawns) {
    start_fx_vorne(0x10, 0);
    for (int i = effect_tasks.live; i < EFFECT_TASK_SLOTS - 2; i++)
        add_effect_task(dummy_task);
    run_log r;
    play(340, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{305, 4}}));
}

// A spark lives as long as its table has frames; without the table it ends at once.
TEST_F(Vorne, ASparkWithoutItsTableEndsAtOnce) {
    int most[2] = {};
    for (bool with_table : {false, true}) {
        restart();
        give_data(with_table);
        fx_harness::camera() = FAR_CAMERA;
        start_fx_vorne(0x10, 0);
        run_log r;
        play(50, &r);
        for (int f = 20; f < 50; f++)
            most[with_table] = std::max(most[with_table], count(r, f, "quad"));
    }
    EXPECT_EQ(most[0], 0);
    EXPECT_GT(most[1], 0);
}

// The dome's phases by the packets and sprites of a frame: the fly-in's bolt pieces alone while f
// is 0, then both layers; the contraction's two layers until f reaches 0, then the ice alone; the
// whole dome, every face drawn (none is culled); the shatter's pieces with an explosion at every
// second one once f grows; the 140 converging explosions.
TEST_F(Vorne, TheDomeFliesInClosesStandsAndBursts) {
    give_data();
    fx_harness::camera() = FAR_CAMERA;
    start_fx_vorne(0x10, 0);
    run_log r;
    play(146, &r);
    struct {
        int from, to, semi, opaque, sprites;
    } phases[] = {
        {50, 57, 280, 0, -1},            // fly-in, f = 0: the bolt pieces
        {58, 64, 560, 0, 0},             // fly-in: bolt and ice cross-fade
        {65, 72, 560, 0, 0},             // contraction: ice and the last of the bolt layer
        {73, 79, 280, 0, 0},             // contraction: ice alone
        {80, 99, 0, VORNE_TRIANGLES, 0}, // the whole dome, both sides
        {100, 110, 280, 0, 0},           // shatter, f = 0
        {111, 119, 280, 0, 140},         // shatter with the explosions
        {120, 144, 0, 0, 140},           // converging explosions
    };
    for (const auto &p : phases)
        for (int f = p.from; f <= p.to; f++) {
            SCOPED_TRACE(f);
            EXPECT_EQ(count(r, f, "packet 26"), p.semi);
            EXPECT_EQ(count(r, f, "packet 24"), p.opaque);
            if (p.sprites >= 0) {
                EXPECT_EQ(count(r, f, "quad"), p.sprites);
            }
        }
}

} // namespace
