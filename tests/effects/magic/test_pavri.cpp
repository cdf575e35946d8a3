// magic/pavri and magic/pavra over the frame-log harness: pavri's beams, glows and rock
// for one target (which never bursts) and for several (which burst into the dish's faces,
// inner ones first, rising); pavra's rock under each target in turn with its own hit.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/frame/mesh.h"
#include "effects/magic/pavra.h"
#include "effects/magic/pavri.h"
#include "rock_log.h"

namespace {

using effect_log::frame_actor;

// Each case starts an effect, steps it a fixed number of frames and compares the log of hits,
// sounds, model draws and packets with windows worked out from start frames. The fixture supplies
// the data through global handles, so a case calls restart, then sets its handle, then starts the
// effect. The pavra case skips give_data and builds a handle holding one model. Fragment checks
// read the global pavri_fragments after the first frame and replay the shared random generator,
// while the mesh check needs no fixture.
class Pavri : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[3];
    void TearDown() override {
        // The handles are globals and outlive the test object that owns the models, so they must
        // not carry over into the next test.
        pavri_handle = nullptr;
        pavra_handle = nullptr;
        fixture::TearDown();
    }
    // Rows 0-5 textures, 6-8 the beams and the rock, 9-10 textures.
    void give_data() {
        // Rows are numbered by the order of these calls, so the three loops cannot be swapped: six
        // sprites, three models, then two sprites make eleven rows.
        for (int row = 0; row < 6; row++)
            set.sprite(fx_harness::batch(row), nullptr);
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        for (int row = 9; row < 11; row++)
            set.sprite(fx_harness::batch(row), nullptr);
        pavri_handle = set.done();
    }
};

TEST_F(Pavri, OneTargetSinksBackWholeWhileSeveralBurstIntoRisingFaces) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> sounds, hits;
        int end;
        // The fade frame counts from the beam's own start, and the beam is drawn for 8 frames
        // beyond it: {5, 26} is expected from frame 5 to 39.
        std::vector<std::pair<int, int>> beams; // start frame, fade frame
        std::vector<int> glows;
        int rock_from, rock_to; // frames the whole rock is drawn
        int burst;              // the first fragment frame, 0 none
    } cases[] = {
        {0x10, {{0, 64}}, {{36, 4}}, 43, {{1, 23}, {5, 26}}, {}, 18, 42, 0},
        {0x70,
         {{0, 212}},
         {{63, 4}, {63, 5}, {63, 6}},
         106,
         {{1, 23}, {5, 25}, {10, 26}, {14, 27}},
         {20, 26, 30},
         31,
         62,
         63},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        EXPECT_EQ(start_fx_pavri(c.mask, 0), 0);
        rock_log::frames r;
        rock_log::run(110, &r);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.log.hits, c.hits);
        EXPECT_EQ(r.log.end, c.end);
        for (int f = 0; f < 110; f++) {
            // The rock and the beams share one model count. With mask 0x10, frame 20 expects 3:
            // the rock (18-42) and both beams (1-32 and 5-39).
            int models = f >= c.rock_from && f <= c.rock_to;
            for (const auto &b : c.beams)
                models += f >= b.first && f <= b.first + b.second + 8;
            EXPECT_EQ(r.log.models[size_t(f)], models) << f;
            int glows = 0;
            for (int g : c.glows)
                glows += f >= g && f <= g + 3;
            // Fragments can also use code 0x2e, so this code identifies a glow only before the
            // burst at 63.
            EXPECT_EQ(r.count(size_t(f), {0x2e}) > 0 && f<63, glows> 0) << f;
            // A glow adds one 0x2e packet, which is taken off so that the remainder counts
            // fragments alone.
            const int fragments = r.count(size_t(f), {0x24, 0x26, 0x2c, 0x2e}) - glows;
            // A burst of 0 also acts as false here, so the single target must show no fragment in
            // any frame.
            EXPECT_EQ(fragments > 0, c.burst && f >= c.burst && f <= 105) << f;
        }
    }
}

TEST_F(Pavri, InnerFacesStartFirstAndEveryFaceRises) {
    give_data();
    start_fx_pavri(0x70, 0);
    rock_log::frames r;
    rock_log::run(1, &r);
    // Seeding again replays the values the effect drew at setup, one per face in index order; an
    // extra draw there would shift all later speeds.
    host_srand(1);
    for (int i = 0; i < PAVRI_FACES; i++) {
        const rock_fragment &f = pavri_fragments[i];
        // The delay grows with the squared distance from the axis. At 1000 units, 1000000 / 150416
        // gives 6, and the speed is 22 times 3 or 4, so 66 or 88.
        const int h = (f.cx * f.cx + f.cz * f.cz) / 150416;
        EXPECT_EQ(f.delay, h) << i;
        const int rr = host_rand();
        EXPECT_EQ(f.speed, (28 - h) * (3 + (rr & 1))) << i;
    }
    EXPECT_LT(pavri_fragments[0].delay, pavri_fragments[16].delay) << "the fan before the rim";
    // With the frame already run this reaches frame 104, still inside the fragments' last frame,
    // 105.
    rock_log::run(104, &r);
    // The faces rise: their offsets have gone up (negative y).
    for (int i = 0; i < PAVRI_FACES; i++)
        EXPECT_LT(pavri_fragments[i].fall, 0) << i;
    // While paused the started fragments stay as they are, drawn.
    restart();
    give_data();
    start_fx_pavri(0x70, 0);
    rock_log::frames p;
    // Frames 0-79 run normally, well past the burst at 63, so the paused frames are 80-82.
    rock_log::run(80, &p);
    rock_log::run(3, &p, 1);
    EXPECT_FALSE(p.lines[80].empty());
    EXPECT_EQ(p.lines[80], p.lines[82]);
}

TEST(PavriMesh, TheDishFollowsItsRings) {
    const mesh_blob *m = pavri_mesh();
    ASSERT_NE(m->vertices, nullptr);
    EXPECT_EQ(mesh_vertex_count(m), 97);
    // The 97 vertices are six rings of 16 plus a centre; 16 triangles join the centre to the
    // innermost ring and 80 quads fill the five bands between rings.
    EXPECT_EQ(m->sections[0].count, 16);
    EXPECT_EQ(m->sections[1].count, 80);
    EXPECT_EQ(m->sections[0].word, 0x2c);
    const int radius[] = {1896, 1839, 1663, 1525, 1100, 675};
    const int depth[] = {1, 220, 220, 506, 506, 852};
    for (int k = 0; k < 6; k++)
        for (int s = 0; s < 16; s++) {
            psx_svector v;
            mesh_get_vertex(m, 16 * k + s, &v);
            // Spokes start at -z and turn toward +x, so spoke 4 of the outer ring lies at x 1896,
            // z 0. The tolerance of 1 allows for integer coordinates.
            const double a = s * 2 * M_PI / 16;
            EXPECT_NEAR(v.x, radius[k] * std::sin(a), 1.0);
            EXPECT_NEAR(v.z, -radius[k] * std::cos(a), 1.0);
            EXPECT_EQ(v.y, depth[k]);
        }
    psx_svector c;
    mesh_get_vertex(m, 96, &c);
    // The centre is as deep as the innermost ring, so the dish has a flat floor.
    EXPECT_EQ(c.y, 852);
}

TEST_F(Pavri, PavraRaisesARockUnderEachTargetInTurn) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{14, 4}}, 23},
        {0x70, {{14, 4}, {15, 5}, {16, 6}}, 25},
        {0x3FF, {}, 0}, // filled below: ten targets, ten rocks
    };
    for (auto &c : cases) {
        if (c.mask == 0x3FF) {
            for (int a = 0; a < 10; a++)
                c.hits.push_back({14 + a, a});
            // Targets start one frame apart and the first alone ends at 23, so ten end at 23 + 9.
            c.end = 32;
        }
        SCOPED_TRACE(c.mask);
        restart();
        fx_harness::fake_model rock;
        set.model(&rock.model);
        pavra_handle = set.done();
        EXPECT_EQ(start_fx_pavra(c.mask, 0), 0);
        rock_log::frames r;
        rock_log::run(40, &r);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 71}}));
        EXPECT_EQ(r.log.hits, c.hits);
        EXPECT_EQ(r.log.end, c.end);
        const int n = int(c.hits.size());
        for (int f = 0; f < 40; f++) {
            int rocks = 0;
            // The k-th struck target's rock is drawn for 23 frames from frame k; with three
            // targets, frame 23 still shows two.
            for (int k = 0; k < n; k++)
                rocks += f >= k && f <= k + 22;
            EXPECT_EQ(r.log.models[size_t(f)], rocks) << f;
        }
    }
    restart();
    EXPECT_EQ(start_fx_pavra(0, 0), 0);
    EXPECT_TRUE(sounds.empty()) << "no target, nothing starts";
}

} // namespace
